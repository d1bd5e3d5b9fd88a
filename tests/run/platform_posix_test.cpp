// Finding the exchange file on a file system that tells case apart, and
// replacing it.
#ifndef _WIN32

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "run/platform.h"

namespace discveil {
namespace {

using Folder = std::map<std::string, std::string>;  // name -> contents

// Gives each test an empty folder of its own as the current folder, because the functions under
// test work on relative names there. A test fills it with create, calls the platform function and
// compares contents with the folder it expects, so a file wrongly left, lost or renamed shows up.
class ScratchFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/discveil-platform-XXXXXX";
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        path_ = pattern;
        ASSERT_EQ(getcwd(previous_, sizeof previous_), previous_);
        ASSERT_EQ(chdir(path_.c_str()), 0);
    }
    void TearDown() override {
        // The process leaves the folder before it is deleted; if that fails, the assertion returns
        // and nothing is removed.
        ASSERT_EQ(chdir(previous_), 0);
        std::system(("rm -rf '" + path_ + "'").c_str());
    }
    static void create(const Folder& files) {
        // Each stream is a temporary that closes at the end of its statement, so the bytes are in
        // the file before the next step looks at it.
        for (const auto& [name, contents] : files)
            std::ofstream(name, std::ios::binary) << contents;
    }
    // The map sorts by name, so the order in which readdir delivers the entries has no effect on
    // the comparison.
    static Folder contents() {
        Folder folder;
        DIR* d = opendir(".");
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::ifstream in(name, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            folder[name] = text.str();
        }
        closedir(d);
        return folder;
    }

  private:
    std::string path_;
    // getcwd returns null for a path that does not fit, which the assertion in SetUp catches.
    char previous_[4096];
};

struct NameCase {
    const char* why;
    Folder before;
    Folder after;
};

// Byte order puts capitals first: 'J' is 0x4A and 'j' is 0x6A, so "Jwc_temp.txt" is taken before
// "jwc_temp.txt".
TEST_F(ScratchFolder, GivesTheExchangeFileItsUpperCaseName) {
    const NameCase cases[] = {
        {"exact name stays", {{"JWC_TEMP.TXT", "a"}}, {{"JWC_TEMP.TXT", "a"}}},
        {"lower case", {{"jwc_temp.txt", "b"}}, {{"JWC_TEMP.TXT", "b"}}},
        {"mixed case", {{"Jwc_Temp.Txt", "c"}}, {{"JWC_TEMP.TXT", "c"}}},
        {"exact name wins over other cases",
         {{"JWC_TEMP.TXT", "d"}, {"jwc_temp.txt", "e"}},
         {{"JWC_TEMP.TXT", "d"}, {"jwc_temp.txt", "e"}}},
        {"first in byte order is taken",
         {{"jwc_temp.txt", "f"}, {"Jwc_temp.txt", "g"}},
         {{"JWC_TEMP.TXT", "g"}, {"jwc_temp.txt", "f"}}},
        {"stale intermediate names are left alone",
         {{"jwc_temp.txt", "h"}, {"JWC_x2x2.$$$", "stale"}, {"JWC_x2x2.$$", "old"}},
         {{"JWC_TEMP.TXT", "h"}, {"JWC_x2x2.$$$", "stale"}, {"JWC_x2x2.$$", "old"}}},
        {"similar names are not taken",
         {{"jwc_temp.txt2", "i"}, {"jwc_temp", "j"}},
         {{"jwc_temp.txt2", "i"}, {"jwc_temp", "j"}}},
        {"nothing there", {}, {}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.why);
        // All cases share one folder, as SetUp runs once per test and not once per case. The
        // second pattern covers names with a leading dot.
        std::system("rm -f ./* ./.??* 2>/dev/null");
        create(c.before);
        normaliseExchangeName();
        EXPECT_EQ(contents(), c.after);
    }
}

TEST_F(ScratchFolder, ReplacesTheExchangeFileInOneStep) {
    create({{"JWC_TEMP.TXT", "input"}, {"JWC_TEMP.$$$", "result"}});
    EXPECT_TRUE(replaceFile("JWC_TEMP.$$$", "JWC_TEMP.TXT"));
    EXPECT_EQ(contents(), (Folder{{"JWC_TEMP.TXT", "result"}}));
    // The first call used up the source, so this one has to fail and leave the earlier result in
    // place.
    EXPECT_FALSE(replaceFile("JWC_TEMP.$$$", "JWC_TEMP.TXT")) << "nothing left to move";
    EXPECT_EQ(contents(), (Folder{{"JWC_TEMP.TXT", "result"}}));
}

// Without any write permission bit the exchange file is read-only, even for
// root, and keeps its input; otherwise the result takes over its bits.
TEST_F(ScratchFolder, ReplacesOnlyAWritableExchangeFileAndKeepsItsPermissions) {
    // A mode counts as writable if mode & 0222 is not zero: 0555 gives 0 and is refused, while
    // 0020 passes although the owner has no write bit.
    const struct {
        mode_t mode;
        bool replaced;
    } cases[] = {{0444, false}, {0400, false}, {0555, false}, {0000, false},
                 {0600, true},  {0640, true},  {0666, true},  {0604, true},
                 {0200, true},  {0020, true},  {0002, true},  {0751, true}};
    for (const auto& c : cases) {
        create({{"JWC_TEMP.TXT", "input"}, {"JWC_TEMP.$$$", "result"}});
        // No case uses 0644, so a target that ended up with the source's bits would be noticed
        // below.
        ASSERT_EQ(chmod("JWC_TEMP.$$$", 0644), 0);
        ASSERT_EQ(chmod("JWC_TEMP.TXT", c.mode), 0);
        EXPECT_EQ(replaceFile("JWC_TEMP.$$$", "JWC_TEMP.TXT"), c.replaced) << std::oct << c.mode;
        struct stat status;
        ASSERT_EQ(stat("JWC_TEMP.TXT", &status), 0);
        // The mask drops the file type bits that st_mode also carries.
        EXPECT_EQ(status.st_mode & 07777, c.mode) << std::oct << c.mode;
        // Only after the mode has been checked may it change; contents could not read a file of
        // mode 0000 or 0200 as an ordinary user.
        chmod("JWC_TEMP.TXT", 0600);
        EXPECT_EQ(contents(), c.replaced
                                  ? (Folder{{"JWC_TEMP.TXT", "result"}})
                                  : (Folder{{"JWC_TEMP.TXT", "input"}, {"JWC_TEMP.$$$", "result"}}))
            << std::oct << c.mode;
        // The next round must create both files anew, and after a successful replacement the
        // second call simply finds nothing.
        std::remove("JWC_TEMP.TXT");
        std::remove("JWC_TEMP.$$$");
    }
}

std::string ownName(unsigned attempt) {
    return "JWC_TEMP." + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".$$$";
}

// A new file every time, under a name nothing has: a stale file of a killed
// run with the same process number, or a link placed under the name, is
// never opened, so nothing is written through it.
TEST_F(ScratchFolder, CreatesTheRunsOwnFileOnlyUnderAFreeName) {
    create({{ownName(0), "stale"}, {"victim", "unrelated"}});
    ASSERT_EQ(symlink("victim", ownName(1).c_str()), 0);
    ASSERT_EQ(link("victim", ownName(2).c_str()), 0);
    char name[kOwnNameSize];
    std::FILE* file = createOwnFile(name, 0640);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::string(name), ownName(3));
    EXPECT_GE(std::fputs("mine", file), 0);
    EXPECT_EQ(std::fclose(file), 0);
    const Folder after = contents();
    EXPECT_EQ(after.at(ownName(0)), "stale");
    EXPECT_EQ(after.at("victim"), "unrelated");
    EXPECT_EQ(after.at(ownName(2)), "unrelated");
    EXPECT_EQ(after.at(ownName(3)), "mine");
}

// The bits are the exchange file's, whatever the umask.
TEST_F(ScratchFolder, GivesTheOwnFileTheBitsAsked) {
    const mode_t previous = umask(077);
    for (unsigned bits : {0600u, 0644u, 0666u, 0440u, 0751u}) {
        char name[kOwnNameSize];
        std::FILE* file = createOwnFile(name, bits);
        ASSERT_NE(file, nullptr);
        std::fclose(file);
        struct stat status;
        ASSERT_EQ(stat(name, &status), 0);
        EXPECT_EQ(status.st_mode & 07777, bits) << std::oct << bits;
        std::remove(name);
    }
    umask(previous);
}

// flock belongs to an open file: a second acquisition in this process
// stands for a second run in the directory.
TEST_F(ScratchFolder, ASecondRunWaitsItsTimeThenGivesUp) {
    RunLock first, second;
    ASSERT_EQ(acquireRunLock(first, 1000), LockOutcome::taken);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(acquireRunLock(second, 300), LockOutcome::busy);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(290));
    EXPECT_FALSE(second.held());
    releaseRunLock(first);
    EXPECT_EQ(contents(), Folder{}) << "the holder removes the lock file";
    ASSERT_EQ(acquireRunLock(second, 1000), LockOutcome::taken);
    releaseRunLock(second);
}

// A run that waited on the lock file of a run that has finished holds a
// lock on a file without a name: it must start again on the file now
// under the name, or a third run could lock that one beside it.
TEST_F(ScratchFolder, AWaitingRunEndsUpHoldingTheFileUnderTheName) {
    RunLock first, second;
    ASSERT_EQ(acquireRunLock(first, 1000), LockOutcome::taken);
    LockOutcome waited = LockOutcome::refused;
    std::thread waiter([&] { waited = acquireRunLock(second, 5000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    releaseRunLock(first);
    waiter.join();
    ASSERT_EQ(waited, LockOutcome::taken);
    struct stat held, named;
    ASSERT_EQ(fstat(static_cast<int>(second.handle), &held), 0);
    ASSERT_EQ(lstat(kLockName, &named), 0) << "the lock file is there while a run holds it";
    EXPECT_EQ(held.st_ino, named.st_ino);
    RunLock third;
    EXPECT_EQ(acquireRunLock(third, 100), LockOutcome::busy);
    releaseRunLock(second);
}

// Links in the lock file's place: a symbolic link is refused, a hard link
// is only locked and its name removed, the other file untouched.
TEST_F(ScratchFolder, NeverWritesThroughTheLockFile) {
    create({{"victim", "unrelated"}});
    ASSERT_EQ(symlink("victim", kLockName), 0);
    RunLock lock;
    EXPECT_EQ(acquireRunLock(lock, 100), LockOutcome::refused);
    ASSERT_EQ(unlink(kLockName), 0);
    ASSERT_EQ(link("victim", kLockName), 0);
    EXPECT_EQ(acquireRunLock(lock, 100), LockOutcome::taken);
    releaseRunLock(lock);
    EXPECT_EQ(contents(), (Folder{{"victim", "unrelated"}}));
}

TEST_F(ScratchFolder, TellsWhichNamesTheResultMayReplace) {
    create({{"regular", "x"}});
    ASSERT_EQ(link("regular", "hard"), 0);
    ASSERT_EQ(symlink("regular", "symbolic"), 0);
    ASSERT_EQ(mkdir("directory", 0755), 0);
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    EXPECT_TRUE(nameReplaceable("absent"));
    EXPECT_TRUE(nameReplaceable("regular"));
    EXPECT_TRUE(nameReplaceable("hard"));
    EXPECT_FALSE(nameReplaceable("symbolic"));
    EXPECT_FALSE(nameReplaceable("directory"));
    EXPECT_FALSE(nameReplaceable("fifo"));
}

}  // namespace
}  // namespace discveil

#endif
