#include "run/driver.h"

#include <cstdio>
#include <memory>
#include <string>

#include "pass/whole_pass.h"
#include "run/console.h"
#include "run/exchange_input.h"
#include "run/file_io.h"
#include "run/platform.h"
#include "run/switches.h"
#include "text/trace.h"

namespace discveil {
namespace {

// "he", two blanks, "number of elements exceeded" in Shift_JIS, four blanks.
constexpr const char* kOverflowMessage =
    "he  \x97\x76\x91\x66\x90\x94\x83\x49\x81\x5B\x83\x6F\x81\x5B    MAX=%u\n";

constexpr int kStatusFailed = 1;
constexpr int kStatusCannotOpen = -1;

void fail(const char* message) { std::fputs(message, stderr); }

// Standard error without buffering, so messages keep their order.
class StandardError : public TextSink {
  public:
    void write(const char* data, std::size_t size) override { std::fwrite(data, 1, size, stderr); }
};

// Takes in the exchange file whole, or as much of it as the line count
// needs, and finds its lines.
int readExchangeFile(ExchangeInput& input, TextLines& lines) {
    std::FILE* file = openForReading(kExchangeName);
    if (file == nullptr) {
        fail("Cannot open file: JWC_TEMP.TXT \n");
        return kStatusCannotOpen;
    }
    const bool read = takeInExchangeFile(file, kExchangeName, input, lines);
    std::fclose(file);
    if (!read) {
        fail("Cannot read file: JWC_TEMP.TXT \n");
        return kStatusFailed;
    }
    return 0;
}

// The work file as the run leaves it after a failure: kept at trace levels
// above 0, where it is the run's report, removed at level 0.
int abandonWorkFile(const Settings& settings, const char* message) {
    fail(message);
    if (settings.traceLevel == 0) std::remove(kWorkName);
    return kStatusFailed;
}

}  // namespace

int runProgram(int argc, char** argv) {
    // Someone asking for help or the version wants to read: answer and touch
    // no file. The host never passes these arguments.
    switch (consoleRequest(argc, argv)) {
        case ConsoleRequest::help:
            std::fputs(usageText(), stdout);
            return std::fflush(stdout) == 0 ? 0 : kStatusFailed;
        case ConsoleRequest::version:
            std::fputs(versionText(), stdout);
            return std::fflush(stdout) == 0 ? 0 : kStatusFailed;
        case ConsoleRequest::none:
            break;
    }

    auto out = std::make_unique<FileSink>(stdout, false);
    StandardError err;
    const Settings settings = readArguments(argc, argv, *out, err);
    NullSink noWorkFile;
    Trace(settings.traceLevel, {noWorkFile, *out})
        .print(TraceLine::DebugBanner, "#### debug #### \n");
    out->flush();

    normaliseExchangeName();
    ExchangeInput input;
    TextLines lines(lineLimitOf(settings), LineEnds::Counted);
    if (int status = readExchangeFile(input, lines); status != 0) return status;

    std::FILE* work = createWorkFile(kWorkName);
    if (work == nullptr) {
        fail("Cannot open file: JWC_TEMP.$$$ \n");
        return kStatusCannotOpen;
    }
    auto workSink = std::make_unique<FileSink>(work, true);

    if (lines.overLimit()) {
        workSink->print(kOverflowMessage, lineLimitOf(settings));
        if (!closeWorkFile(work, *workSink)) fail("Cannot write file: JWC_TEMP.$$$ \n");
        return kStatusFailed;
    }

    runWholePass(input.view(), lines, settings, EngineChoices(), {*workSink, *out});
    out->flush();
    if (input.lost()) {
        closeWorkFile(work, *workSink);
        return abandonWorkFile(settings, "Cannot read file: JWC_TEMP.TXT \n");
    }
    input.release();

    if (!closeWorkFile(work, *workSink)) {
        return abandonWorkFile(settings, "Cannot write file: JWC_TEMP.$$$ \n");
    }

    if (settings.traceLevel == 0 && !replaceFile(kWorkName, kExchangeName)) {
        fail("Cannot open file: JWC_TEMP.TXT \n");
        return kStatusCannotOpen;
    }
    return 0;
}

}  // namespace discveil
