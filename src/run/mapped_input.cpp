#include "run/mapped_input.h"

#if defined(_WIN32)

namespace discveil {

// Windows reads the exchange file: a mapping there would need the file
// opened with a share mode that keeps writers out while it is mapped.
MappedInput::~MappedInput() = default;
bool MappedInput::map(int, std::size_t) { return false; }
bool MappedInput::lost() const { return false; }

}  // namespace discveil

#else

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>

namespace discveil {
namespace {

// The one guarded mapping of the process, as the signal handler sees it.
char* volatile guardedBase = nullptr;
volatile std::size_t guardedLength = 0;
volatile sig_atomic_t pageLost = 0;
struct sigaction previousAction;

// A bus error inside the mapping is a page beyond the file's new end: a
// private page of zeros takes its place and the access is made again. Any
// other bus error is left to the action that was there before.
void onBusError(int signal, siginfo_t* info, void* context) {
    char* const at = static_cast<char*>(info->si_addr);
    char* const base = guardedBase;
    if (base != nullptr && at >= base && at < base + guardedLength) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        char* const start = base + static_cast<std::size_t>(at - base) / page * page;
        if (mmap(start, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            pageLost = 1;
            return;
        }
    }
    if (previousAction.sa_flags & SA_SIGINFO) {
        previousAction.sa_sigaction(signal, info, context);
        return;
    }
    if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signal);
        return;
    }
    // Back to the default action: the access, made again, ends the process.
    sigaction(SIGBUS, &previousAction, nullptr);
}

}  // namespace

bool MappedInput::map(int descriptor, std::size_t size) {
    if (data_ != nullptr || guardedBase != nullptr || size == 0) return false;
    int flags = MAP_PRIVATE;
#if defined(MAP_POPULATE)
    // The pages the file system holds are mapped at once, not one fault each.
    flags |= MAP_POPULATE;
#endif
    void* mapping = mmap(nullptr, size, PROT_READ, flags, descriptor, 0);
    if (mapping == MAP_FAILED) return false;
    struct sigaction action = {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    guardedBase = static_cast<char*>(mapping);
    guardedLength = size;
    pageLost = 0;
    if (sigaction(SIGBUS, &action, &previousAction) != 0) {
        guardedBase = nullptr;
        munmap(mapping, size);
        return false;
    }
    data_ = static_cast<const char*>(mapping);
    size_ = size;
    return true;
}

bool MappedInput::lost() const { return data_ != nullptr && pageLost != 0; }

MappedInput::~MappedInput() {
    if (data_ == nullptr) return;
    sigaction(SIGBUS, &previousAction, nullptr);
    guardedBase = nullptr;
    guardedLength = 0;
    munmap(const_cast<char*>(data_), size_);
}

}  // namespace discveil

#endif
