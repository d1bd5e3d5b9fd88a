// The command line: which argument lists are accepted and what they set.
// (Running the real program on files is checked by view_cli_check.py.)
#include "view_cli.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using discveil::view::ViewArgs;

namespace {

// One command line and what parsing it must give. A refused row is checked only for ok and
// errorPart, so its empty strings and zero sizes are never compared. An accepted row never has its
// errorPart read.
struct ArgCase {
    const char* name;
    std::vector<std::string> args;
    bool ok;
    const char* input;
    const char* result;  // nullptr: no RESULT
    const char* output;
    // Compared exactly, which whole numbers allow. Rows without --size expect 800 by 600, while
    // "--size=300X200" expects 300 and 200, so a capital X separates the numbers too.
    double width, height;
    const char* errorPart;  // a part of the message when refused
};

std::vector<ArgCase> argCases() {
    return {
        {"InputOnly", {"in.txt", "-o", "a.svg"}, true, "in.txt", nullptr, "a.svg", 800, 600, ""},
        {"InputAndResult",
         {"in.txt", "out.txt", "-o", "a.svg"},
         true,
         "in.txt",
         "out.txt",
         "a.svg",
         800,
         600,
         ""},
        {"OutputFirst",
         {"-o", "a.svg", "in.txt", "out.txt"},
         true,
         "in.txt",
         "out.txt",
         "a.svg",
         800,
         600,
         ""},
        {"OutputJoined", {"in.txt", "-oa.svg"}, true, "in.txt", nullptr, "a.svg", 800, 600, ""},
        {"LongOutput",
         {"in.txt", "--output", "a.svg"},
         true,
         "in.txt",
         nullptr,
         "a.svg",
         800,
         600,
         ""},
        {"Size",
         {"in.txt", "-o", "a.svg", "--size", "1024x768"},
         true,
         "in.txt",
         nullptr,
         "a.svg",
         1024,
         768,
         ""},
        {"SizeJoined",
         {"--size=300X200", "in.txt", "-o", "a.svg"},
         true,
         "in.txt",
         nullptr,
         "a.svg",
         300,
         200,
         ""},
        {"DashedFileAfterDoubleDash",
         {"-o", "a.svg", "--", "-in.txt"},
         true,
         "-in.txt",
         nullptr,
         "a.svg",
         800,
         600,
         ""},
        {"NoOutput", {"in.txt"}, false, "", nullptr, "", 0, 0, "-o FILE.svg"},
        {"OutputWithoutName", {"in.txt", "-o"}, false, "", nullptr, "", 0, 0, "needs a file name"},
        {"OutputTwice",
         {"in.txt", "-o", "a.svg", "-o", "b.svg"},
         false,
         "",
         nullptr,
         "",
         0,
         0,
         "twice"},
        {"NoInput", {"-o", "a.svg"}, false, "", nullptr, "", 0, 0, "no INPUT"},
        {"Nothing", {}, false, "", nullptr, "", 0, 0, "no INPUT"},
        {"ThreeFiles",
         {"a", "b", "c", "-o", "x.svg"},
         false,
         "",
         nullptr,
         "",
         0,
         0,
         "too many files"},
        {"UnknownOption",
         {"in.txt", "-o", "a.svg", "-x"},
         false,
         "",
         nullptr,
         "",
         0,
         0,
         "unknown option '-x'"},
        {"BadSize",
         {"in.txt", "-o", "a.svg", "--size", "80x600"},
         false,
         "",
         nullptr,
         "",
         0,
         0,
         "--size"},
        {"SizeNotANumber",
         {"in.txt", "-o", "a.svg", "--size", "wide"},
         false,
         "",
         nullptr,
         "",
         0,
         0,
         "--size"},
        {"SizeMissing",
         {"in.txt", "-o", "a.svg", "--size"},
         false,
         "",
         nullptr,
         "",
         0,
         0,
         "--size"},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ArgCase. Without it a failing case would be shown as raw bytes instead of its name.
void PrintTo(const ArgCase& c, std::ostream* os) { *os << c.name; }

class ArgCases : public ::testing::TestWithParam<ArgCase> {};

// Runs once per row. The ASSERT ends a row whose verdict is wrong, so the branch below sees only
// rows refused as expected and the checks after it only accepted ones.
TEST_P(ArgCases, ParsesTheCommandLine) {
    const ArgCase& k = GetParam();
    ViewArgs a;
    std::string error;
    const bool ok = discveil::view::parseViewArgs(k.args, a, error);
    ASSERT_EQ(ok, k.ok) << error;
    if (!ok) {
        // A substring search, so the rest of the wording may change freely. An empty errorPart
        // would match whatever the message says, so a refused row needs a real one.
        EXPECT_NE(error.find(k.errorPart), std::string::npos) << error;
        return;
    }
    EXPECT_FALSE(a.help);
    EXPECT_EQ(a.input, k.input);
    EXPECT_EQ(a.hasResult, k.result != nullptr);
    // The null pointer that stands for no RESULT is replaced by an empty string, because comparing
    // a string with a null pointer is undefined.
    EXPECT_EQ(a.result, k.result != nullptr ? k.result : "");
    EXPECT_EQ(a.output, k.output);
    EXPECT_EQ(a.page.width, k.width);
    EXPECT_EQ(a.page.height, k.height);
}

// The row name becomes the end of the test name, as in
// View/ArgCases.ParsesTheCommandLine/SizeJoined. GoogleTest therefore needs names that are unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(View, ArgCases, ::testing::ValuesIn(argCases()),
                         [](const ::testing::TestParamInfo<ArgCase>& i) { return i.param.name; });

TEST(ViewCli, HelpPrintsUsageAndSucceeds) {
    std::ostringstream out, err;
    EXPECT_EQ(discveil::view::runView({"--help"}, out, err), discveil::view::kExitOk);
    EXPECT_NE(out.str().find("usage: discveil-view INPUT [RESULT] -o FILE.svg"), std::string::npos);
    EXPECT_TRUE(err.str().empty());
}

TEST(ViewCli, DashAsOutputWritesThePictureToStandardOutput) {
    const std::string input = ::testing::TempDir() + "discveil-view-stdout.txt";
    {
        // Binary mode keeps the CR LF pairs as written on every platform. The inner block closes
        // and flushes the file before runView reads it.
        std::ofstream f(input, std::ios::binary);
        f << "ci 0 0 10\r\nci 10 0 10\r\n";
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{input, "-o", "-"}, std::vector<std::string>{input, "-o-"}}) {
        // New streams for each spelling, so the picture from "-o -" cannot satisfy the checks for
        // "-o-".
        std::ostringstream out, err;
        EXPECT_EQ(discveil::view::runView(args, out, err), discveil::view::kExitOk) << err.str();
        // rfind with position 0 can match only at the very start, which makes this a "begins with"
        // test.
        EXPECT_EQ(out.str().rfind("<?xml", 0), 0u) << out.str().substr(0, 80);
        EXPECT_NE(out.str().find("</svg>\n"), std::string::npos);
        EXPECT_TRUE(err.str().empty()) << err.str();
    }
    // Looks in the working directory once both runs are over. A file of that name left there
    // earlier would also fail this check.
    std::ifstream dash("-");
    EXPECT_FALSE(dash.good()) << "no file named '-' may be written";
    std::remove(input.c_str());
}

TEST(ViewCli, AFailedWriteToStandardOutputFails) {
    std::ostringstream out, err;
    // With badbit set, every insertion into out fails, which imitates a full disk or closed pipe.
    // The input file below is well formed, leaving the output as the cause of the failure.
    out.setstate(std::ios::badbit);
    const std::string input = ::testing::TempDir() + "discveil-view-bad-stdout.txt";
    {
        std::ofstream f(input, std::ios::binary);
        f << "ci 0 0 10\r\n";
    }
    EXPECT_EQ(discveil::view::runView({input, "-o", "-"}, out, err), discveil::view::kExitFailed);
    EXPECT_NE(err.str().find("standard output"), std::string::npos) << err.str();
    std::remove(input.c_str());
}

// Uses the argument list that row NoOutput refuses, and checks how runView reports it: nothing on
// out, and on err a message that begins with the program name and includes the usage text.
TEST(ViewCli, UsageErrorGoesToStandardError) {
    std::ostringstream out, err;
    EXPECT_EQ(discveil::view::runView({"in.txt"}, out, err), discveil::view::kExitUsage);
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(err.str().rfind("discveil-view: ", 0), 0u) << err.str();
    EXPECT_NE(err.str().find("usage:"), std::string::npos);
}

}  // namespace
