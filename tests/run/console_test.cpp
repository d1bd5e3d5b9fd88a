// Help and version requests at the console, told apart from switches.
#include "run/console.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace discveil {
namespace {

// Hands argument lists to consoleRequest in the form main receives them, then checks the fixed
// texts that answer a version or help request. The table expects a request to be recognised by
// exact spelling at any position, with the first one on the line deciding.
ConsoleRequest request(std::vector<const char*> arguments) {
    // The program name takes slot 0 and counts towards argc, so an empty case still passes one
    // argument. The vector is a copy, which leaves the table's list as it was for the failure
    // message.
    arguments.insert(arguments.begin(), "discveil");
    return consoleRequest(static_cast<int>(arguments.size()), arguments.data());
}

TEST(ConsoleRequest, OnlyTheExactArgumentsAskForHelpOrVersion) {
    const struct {
        std::vector<const char*> arguments;
        ConsoleRequest expected;
        const char* why;
    } cases[] = {
        {{"--help"}, ConsoleRequest::help, "long form"},
        {{"-?"}, ConsoleRequest::help, "dash question mark"},
        {{"/?"}, ConsoleRequest::help, "slash question mark"},
        {{"--version"}, ConsoleRequest::version, "long form"},
        {{"-V"}, ConsoleRequest::version, "capital V"},
        {{}, ConsoleRequest::none, "no argument: a normal run"},
        {{"-help"}, ConsoleRequest::none, "the h switch with the value \"elp\""},
        {{"-h"}, ConsoleRequest::none, "the h switch alone"},
        {{"-v"}, ConsoleRequest::none, "the illegal switch v"},
        {{"/V"}, ConsoleRequest::none, "the illegal switch v after a slash"},
        {{"/v"}, ConsoleRequest::none, "the illegal switch v after a slash"},
        {{"--HELP"}, ConsoleRequest::none, "letter case counts"},
        {{"--help=x"}, ConsoleRequest::none, "nothing may follow"},
        {{"--versions"}, ConsoleRequest::none, "nothing may follow"},
        {{"-??"}, ConsoleRequest::none, "nothing may follow"},
        {{"?"}, ConsoleRequest::none, "no switch character"},
        {{"help"}, ConsoleRequest::none, "an ordinary, ignored argument"},
        {{"-V1"}, ConsoleRequest::none, "the illegal switch v with a value"},
        {{"-t1", "--help"}, ConsoleRequest::help, "anywhere on the line"},
        {{"--help", "-V"}, ConsoleRequest::help, "the first request decides"},
        {{"-V", "/?"}, ConsoleRequest::version, "the first request decides"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const char* a : c.arguments) line += std::string(" ") + a;
        // The message repeats the whole command line, for example "discveil -t1 --help", since
        // several cases share one reason.
        EXPECT_EQ(request(c.arguments), c.expected) << "discveil" << line << ": " << c.why;
    }
}

TEST(ConsoleRequest, VersionTextNamesTheProgramAndTheBuildVersion) {
    EXPECT_EQ(std::string(versionText()), std::string("discveil ") + DISCVEIL_TEST_VERSION + "\n");
}

TEST(ConsoleRequest, UsageTextCoversWhatAUserNeeds) {
    const std::string text = usageText();
    // Each part may stand anywhere in the text; neither order nor layout is checked.
    for (const char* part : {"JWC_TEMP.TXT", "JWC_TEMP.$$$", "hN", "aX", "cN", "tC", "50000", "15",
                             "30 entries", "Exit status", "255", "--version"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    // Plain ASCII, lines that fit a default console window.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // This must stop the test: npos + 1 wraps round to 0, and the loop would start again at
        // the first line without end.
        ASSERT_NE(end, std::string::npos) << "the text ends with a line feed";
        // The line feed is not counted, so a line may hold 79 characters.
        EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
        start = end + 1;
    }
    // As unsigned char, a byte such as 0xE9 is printed as 233 and not as a negative number. Tabs
    // and carriage returns fail as well.
    for (unsigned char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
}

}  // namespace
}  // namespace discveil
