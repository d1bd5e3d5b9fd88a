// Finding the exchange file on a file system that tells case apart, and
// replacing it.
#ifndef _WIN32

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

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

}  // namespace
}  // namespace discveil

#endif
