// The Windows platform layer, run for real on the Windows file system (or
// Wine's, in CI): each case starts from a fresh folder holding the files of
// the case, calls the function and compares the whole folder afterwards,
// names with the exact case of their letters, and contents.
#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "run/platform.h"

namespace {

using Folder = std::map<std::string, std::string>;  // exact name -> contents

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::string narrow(const std::wstring& s) {
    std::string out;
    for (wchar_t c : s) out.push_back(static_cast<char>(c));
    return out;
}

void writeFile(const std::string& name, const std::string& contents) {
    // CREATE_NEW: a test folder with two names that the file system takes for
    // one would otherwise quietly turn into a different case.
    HANDLE h = CreateFileW(wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot create " << name;
    DWORD written = 0;
    ASSERT_TRUE(
        WriteFile(h, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr));
    CloseHandle(h);
}

std::string readFile(const std::wstring& name) {
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<cannot open>";
    std::string out;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
    CloseHandle(h);
    return out;
}

Folder listFolder() {
    Folder folder;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(L"*", &found);
    if (search == INVALID_HANDLE_VALUE) return folder;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        folder[narrow(name)] = readFile(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return folder;
}

// A fresh, empty folder below the test's working folder, made current for
// the life of the object.
class ScratchFolder {
  public:
    ScratchFolder() {
        wchar_t previous[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, previous);
        previous_ = previous;
        static int serial = 0;
        path_ = previous_ + L"\\platform_windows_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(++serial);
        CreateDirectoryW(path_.c_str(), nullptr);
        SetCurrentDirectoryW(path_.c_str());
    }
    ~ScratchFolder() {
        for (const auto& entry : listFolder()) {
            SetFileAttributesW(wide(entry.first).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(wide(entry.first).c_str());
        }
        SetCurrentDirectoryW(previous_.c_str());
        RemoveDirectoryW(path_.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

  private:
    std::wstring previous_;
    std::wstring path_;
};

// ---------------------------------------------------------------------------
// normaliseExchangeName

struct NameCase {
    const char* label;
    Folder before;
    Folder after;
    bool exchangeHeldOpen;  // another program holds the exchange file
    // What the program's next step, opening "JWC_TEMP.TXT", then reads.
    const char* exchangeReads;
};

const char* const kFresh = "fresh input\r\n";
const char* const kStale = "stale, from an interrupted run\r\n";
const char* const kOther = "another stale file\r\n";
const char* const kNothing = "<cannot open>";  // what readFile gives for no file

const std::vector<NameCase> kNameCases = {
    {"lower_case_name_gets_upper_case",
     {{"jwc_temp.txt", kFresh}},
     {{"JWC_TEMP.TXT", kFresh}},
     false,
     kFresh},
    {"mixed_case_name_gets_upper_case",
     {{"Jwc_Temp.Txt", kFresh}},
     {{"JWC_TEMP.TXT", kFresh}},
     false,
     kFresh},
    {"upper_case_name_stays",
     {{"JWC_TEMP.TXT", kFresh}},
     {{"JWC_TEMP.TXT", kFresh}},
     false,
     kFresh},
    {"no_exchange_file_changes_nothing", {}, {}, false, kNothing},
    // A stale second intermediate must not become the exchange file: the
    // second step fails and the first is undone.
    {"stale_second_intermediate_is_never_taken",
     {{"jwc_temp.txt", kFresh}, {"JWC_x2x2.$$$", kStale}},
     {{"jwc_temp.txt", kFresh}, {"JWC_x2x2.$$$", kStale}},
     false,
     kFresh},
    {"stale_first_intermediate_stops_the_chain",
     {{"Jwc_temp.TXT", kFresh}, {"JWC_x2x2.$$", kStale}},
     {{"Jwc_temp.TXT", kFresh}, {"JWC_x2x2.$$", kStale}},
     false,
     kFresh},
    {"both_intermediates_stale",
     {{"jwc_temp.txt", kFresh}, {"JWC_x2x2.$$", kStale}, {"JWC_x2x2.$$$", kOther}},
     {{"jwc_temp.txt", kFresh}, {"JWC_x2x2.$$", kStale}, {"JWC_x2x2.$$$", kOther}},
     false,
     kFresh},
    // Without an exchange file nothing is renamed into its name.
    {"lone_stale_second_intermediate_stays",
     {{"JWC_x2x2.$$$", kStale}},
     {{"JWC_x2x2.$$$", kStale}},
     false,
     kNothing},
    {"lone_stale_first_intermediate_stays",
     {{"JWC_x2x2.$$", kStale}},
     {{"JWC_x2x2.$$", kStale}},
     false,
     kNothing},
    // The first step cannot move a file that is open without delete sharing.
    {"exchange_file_in_use_stays",
     {{"jwc_temp.txt", kFresh}},
     {{"jwc_temp.txt", kFresh}},
     true,
     kFresh},
};

// Test names and failure messages show the case's label.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class NormaliseExchangeName : public testing::TestWithParam<NameCase> {};

TEST_P(NormaliseExchangeName, LeavesTheFolderAsExpected) {
    const NameCase& c = GetParam();
    ScratchFolder scratch;
    for (const auto& file : c.before) writeFile(file.first, file.second);

    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.exchangeHeldOpen) {
        held = CreateFileW(L"JWC_TEMP.TXT", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    discveil::normaliseExchangeName();
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);

    EXPECT_EQ(listFolder(), c.after);
    // Whatever happened, the program's next step opens "JWC_TEMP.TXT" (the
    // lookup ignores case, an exact match first): it must find the fresh input.
    EXPECT_EQ(readFile(L"JWC_TEMP.TXT"), c.exchangeReads);
}

INSTANTIATE_TEST_SUITE_P(Cases, NormaliseExchangeName, testing::ValuesIn(kNameCases),
                         [](const testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.label);
                         });

// ---------------------------------------------------------------------------
// replaceFile

struct ReplaceCase {
    const char* label;
    Folder before;
    bool targetHeldOpen;
    bool expectedResult;
    Folder after;
    bool targetReadOnly = false;  // the target carries the read-only attribute
};

const std::vector<ReplaceCase> kReplaceCases = {
    {"replaces_an_existing_target",
     {{"JWC_TEMP.$$$", "result"}, {"JWC_TEMP.TXT", "input"}},
     false,
     true,
     {{"JWC_TEMP.TXT", "result"}}},
    {"creates_a_missing_target",
     {{"JWC_TEMP.$$$", "result"}},
     false,
     true,
     {{"JWC_TEMP.TXT", "result"}}},
    {"missing_source_keeps_the_target",
     {{"JWC_TEMP.TXT", "input"}},
     false,
     false,
     {{"JWC_TEMP.TXT", "input"}}},
    {"target_in_use_keeps_both",
     {{"JWC_TEMP.$$$", "result"}, {"JWC_TEMP.TXT", "input"}},
     true,
     false,
     {{"JWC_TEMP.$$$", "result"}, {"JWC_TEMP.TXT", "input"}}},
    {"read_only_target_keeps_both",
     {{"JWC_TEMP.$$$", "result"}, {"JWC_TEMP.TXT", "input"}},
     false,
     false,
     {{"JWC_TEMP.$$$", "result"}, {"JWC_TEMP.TXT", "input"}},
     true},
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.label; }

// (windows.h makes "ReplaceFile" a macro, hence the suffix.)
class ReplaceFileTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceFileTest, GivesTheTargetAllOrNothing) {
    const ReplaceCase& c = GetParam();
    ScratchFolder scratch;
    for (const auto& file : c.before) writeFile(file.first, file.second);
    ASSERT_TRUE(!c.targetReadOnly ||
                SetFileAttributesW(L"JWC_TEMP.TXT", FILE_ATTRIBUTE_READONLY) != 0);
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.targetHeldOpen) {
        held = CreateFileW(L"JWC_TEMP.TXT", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    const bool result = discveil::replaceFile("JWC_TEMP.$$$", "JWC_TEMP.TXT");
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_EQ(result, c.expectedResult);
    EXPECT_EQ(listFolder(), c.after);
    if (c.targetReadOnly) {
        EXPECT_NE(GetFileAttributesW(L"JWC_TEMP.TXT") & FILE_ATTRIBUTE_READONLY, 0u)
            << "the target stays read-only";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceFileTest, testing::ValuesIn(kReplaceCases),
                         [](const testing::TestParamInfo<ReplaceCase>& info) {
                             return std::string(info.param.label);
                         });

// ---------------------------------------------------------------------------
// syncToDisk

// Flushing must neither move the file position nor close the descriptor: the
// writes before and after it all arrive, in order.
TEST(SyncToDisk, KeepsTheDescriptorUsable) {
    ScratchFolder scratch;
    const int fd = _open("synced", _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(_write(fd, "abc\r\n", 5), 5);
    discveil::syncToDisk(fd);
    ASSERT_EQ(_write(fd, "def", 3), 3);
    discveil::syncToDisk(fd);
    EXPECT_EQ(_close(fd), 0);
    EXPECT_EQ(listFolder(), (Folder{{"synced", "abc\r\ndef"}}));
}

// ---------------------------------------------------------------------------
// createOwnFile

std::string ownName(unsigned attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "JWC_TEMP.%lu-%u.$$$",
                  static_cast<unsigned long>(GetCurrentProcessId()), attempt);
    return name;
}

// Every call makes a new file; a name that exists (a stale file of a killed
// run with the same process number, or anything else) is never opened.
TEST(CreateOwnFile, MakesANewFileAndNeverOpensAnExistingName) {
    ScratchFolder scratch;
    writeFile(ownName(0), "someone else's");
    char first[discveil::kOwnNameSize];
    std::FILE* mine = discveil::createOwnFile(first, 0666);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(std::string(first), ownName(1));
    ASSERT_GE(std::fputs("mine", mine), 0);
    char second[discveil::kOwnNameSize];
    std::FILE* next = discveil::createOwnFile(second, 0666);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(std::string(second), ownName(2));
    std::fclose(next);
    std::fclose(mine);
    EXPECT_EQ(listFolder(),
              (Folder{{ownName(0), "someone else's"}, {ownName(1), "mine"}, {ownName(2), ""}}));
}

// ---------------------------------------------------------------------------
// acquireRunLock

// LockFileEx locks belong to a handle: a second acquisition in this process
// stands for a second run.
TEST(RunLock, ASecondRunWaitsItsTimeThenGivesUp) {
    ScratchFolder scratch;
    discveil::RunLock first, second;
    ASSERT_EQ(discveil::acquireRunLock(first, 1000), discveil::LockOutcome::taken);
    const ULONGLONG started = GetTickCount64();
    EXPECT_EQ(discveil::acquireRunLock(second, 300), discveil::LockOutcome::busy);
    EXPECT_GE(GetTickCount64() - started, 250u);
    EXPECT_FALSE(second.held());
    discveil::releaseRunLock(first);
    EXPECT_EQ(listFolder(), Folder{}) << "the lock file goes with the last run";
    ASSERT_EQ(discveil::acquireRunLock(second, 1000), discveil::LockOutcome::taken);
    discveil::releaseRunLock(second);
}

// ---------------------------------------------------------------------------
// Two runs of the program started together in one folder

std::wstring programPath() {
    std::string path = DISCVEIL_PROGRAM;
    if (!path.empty() && path[0] == '/') path = "Z:" + path;  // Wine's view of the host's root
    for (char& c : path)
        if (c == '/') c = '\\';
    return wide(path);
}

HANDLE startProgram() {
    const std::wstring program = programPath();
    std::wstring command = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return INVALID_HANDLE_VALUE;
    CloseHandle(process.hThread);
    return process.hProcess;
}

DWORD finish(HANDLE process) {
    WaitForSingleObject(process, 60000);
    DWORD status = 0xDEAD;
    GetExitCodeProcess(process, &status);
    CloseHandle(process);
    return status;
}

std::string stackedCircles() {
    std::string text = "hq\r\n";
    for (int k = 0; k < 12; ++k) text += "ci " + std::to_string(3 * k) + " 0 5\r\n";
    // Long enough that two runs started together overlap: 40000 lines, 9 MB.
    const std::string filler(200, 'x');
    for (int k = 0; k < 40000; ++k) text += "echo line " + std::to_string(k) + filler + "\r\n";
    return text;
}

// The second run waits for the first: in the end the exchange file holds
// what two runs one after the other give, whole, and nothing else is left.
TEST(TwoRuns, OneAfterTheOtherNeverInterleaved) {
    ScratchFolder scratch;
    const std::string input = stackedCircles();
    writeFile("JWC_TEMP.TXT", input);
    ASSERT_EQ(finish(startProgram()), 0u);
    const std::string once = readFile(L"JWC_TEMP.TXT");
    ASSERT_EQ(finish(startProgram()), 0u);
    const std::string twice = readFile(L"JWC_TEMP.TXT");
    ASSERT_NE(once, input);
    ASSERT_NE(twice, once);
    for (int pair = 0; pair < 8; ++pair) {
        SCOPED_TRACE(pair);
        ASSERT_NE(DeleteFileW(L"JWC_TEMP.TXT"), 0) << GetLastError();
        writeFile("JWC_TEMP.TXT", input);
        HANDLE a = startProgram();
        HANDLE b = startProgram();
        ASSERT_NE(a, INVALID_HANDLE_VALUE);
        ASSERT_NE(b, INVALID_HANDLE_VALUE);
        EXPECT_EQ(finish(a), 0u);
        EXPECT_EQ(finish(b), 0u);
        EXPECT_EQ(listFolder(), (Folder{{"JWC_TEMP.TXT", twice}}));
    }
}

}  // namespace

#endif  // _WIN32
