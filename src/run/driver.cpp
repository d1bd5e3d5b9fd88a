#include "run/driver.h"

#include <cstdio>
#include <memory>
#include <new>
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

// How long a run waits for another one in the same directory to finish. A
// run at the line limit takes well under a second; one that holds the lock
// for this long is stuck, and the host is told rather than kept waiting.
constexpr int kLockWaitMilliseconds = 10000;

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

// The run's lock on its directory, held until the run ends.
class HeldLock {
  public:
    HeldLock() = default;
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock() { releaseRunLock(lock_); }
    // False when another run keeps the directory or the lock cannot be had.
    bool take() {
        const LockOutcome outcome = acquireRunLock(lock_, kLockWaitMilliseconds);
        return outcome == LockOutcome::taken || outcome == LockOutcome::unneeded ||
               outcome == LockOutcome::unavailable;
    }

  private:
    RunLock lock_;
};

// The run's own file, which nobody else has a name for: the result is
// written into it and it is renamed into place whole, or removed.
class OwnFile {
  public:
    OwnFile() = default;
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;
    ~OwnFile() { discard(); }

    bool create() {
        file_ = createWorkFile(name_, exchangePermissions());
        if (file_ == nullptr) return false;
        sink_ = std::make_unique<FileSink>(file_, true);
        return true;
    }
    FileSink& sink() { return *sink_; }
    // Writes out, syncs and closes; false when any of it failed.
    bool finish() {
        const bool ok = closeWorkFile(file_, *sink_);
        file_ = nullptr;
        return ok;
    }
    // Renames the finished file onto `target` (see replaceFile and moveOnto).
    bool replace(const char* target) { return placed(replaceFile(name_, target)); }
    bool moveOnto(const char* target) { return placed(discveil::moveOnto(name_, target)); }

  private:
    bool placed(bool renamed) {
        if (renamed) {
            name_[0] = '\0';
            syncDirectory();
        }
        return renamed;
    }
    void discard() {
        if (file_ != nullptr) std::fclose(file_);
        file_ = nullptr;
        if (name_[0] != '\0') std::remove(name_);
        name_[0] = '\0';
    }

    std::FILE* file_ = nullptr;
    std::unique_ptr<FileSink> sink_;
    char name_[kOwnNameSize] = {};
};

// After a failure the exchange file keeps its input. What was written is
// kept as the work file at trace levels above 0, where it is the run's
// report, and removed at level 0.
int abandonWork(const Settings& settings, OwnFile& work, const char* message) {
    fail(message);
    if (settings.traceLevel != 0) work.moveOnto(kWorkName);
    return kStatusFailed;
}

// The overflow message, alone, as the work file.
int refuseOverflow(const Settings& settings, OwnFile& work) {
    work.sink().print(kOverflowMessage, lineLimitOf(settings));
    if (!work.finish()) return abandonWork(settings, work, "Cannot write file: JWC_TEMP.$$$ \n");
    if (!work.moveOnto(kWorkName)) fail("Cannot open file: JWC_TEMP.$$$ \n");
    return kStatusFailed;
}

// Puts the finished result in place: over the exchange file at level 0,
// as the work file at the other levels. A result that cannot replace the
// exchange file is left as the work file.
int placeResult(const Settings& settings, OwnFile& work) {
    if (settings.traceLevel != 0) {
        if (work.moveOnto(kWorkName)) return 0;
        fail("Cannot open file: JWC_TEMP.$$$ \n");
        return kStatusCannotOpen;
    }
    if (work.replace(kExchangeName)) {
        // A report of an earlier traced run goes, as the work file always
        // does at this level; only its name (never a link: see
        // nameReplaceable) is removed.
        std::remove(kWorkName);
        return 0;
    }
    work.moveOnto(kWorkName);
    fail("Cannot open file: JWC_TEMP.TXT \n");
    return kStatusCannotOpen;
}

int runOnce(int argc, char** argv) {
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

    // From before the exchange file is found and read until the result is
    // in place, no other run works in this directory.
    HeldLock lock;
    if (!lock.take()) {
        fail("Cannot open file: JWC_TEMP.TXT \n");
        return kStatusCannotOpen;
    }
    normaliseExchangeName();
    ExchangeInput input;
    TextLines lines = countOfLinesFor(settings);
    if (int status = readExchangeFile(input, lines); status != 0) return status;

    OwnFile work;
    if (!nameReplaceable(kWorkName) || !work.create()) {
        fail("Cannot open file: JWC_TEMP.$$$ \n");
        return kStatusCannotOpen;
    }
    if (lines.overLimit()) return refuseOverflow(settings, work);

    runWholePass(input.view(), lines, settings, EngineChoices(), {work.sink(), *out});
    out->flush();
    // The exchange file changed under the run while it read it: the result
    // is not the input's.
    if (input.lost()) {
        work.finish();
        return abandonWork(settings, work, "Cannot read file: JWC_TEMP.TXT \n");
    }
    input.release();

    if (!work.finish()) return abandonWork(settings, work, "Cannot write file: JWC_TEMP.$$$ \n");
    return placeResult(settings, work);
}

}  // namespace

int runProgram(int argc, char** argv) {
    keepStandardStreamsOpen();
    // Out of memory ends the run like any other failure: what the run made
    // is removed on the way out, the lock given up, the input kept.
    try {
        return runOnce(argc, argv);
    } catch (const std::bad_alloc&) {
        fail("Not enough memory \n");
        return kStatusFailed;
    }
}

}  // namespace discveil
