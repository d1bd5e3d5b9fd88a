#include "run/mapped_input.h"

#if defined(_WIN32)

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>

namespace discveil {
namespace {

// The file's handle and mapping, kept open while the bytes are mapped.
HANDLE mappedFile = INVALID_HANDLE_VALUE;
HANDLE mappingObject = nullptr;

bool sameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x;
    BY_HANDLE_FILE_INFORMATION y;
    return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

void closeAll() {
    if (mappingObject != nullptr) CloseHandle(mappingObject);
    if (mappedFile != INVALID_HANDLE_VALUE) CloseHandle(mappedFile);
    mappingObject = nullptr;
    mappedFile = INVALID_HANDLE_VALUE;
}

}  // namespace

// The file is opened again by its name with a share mode that lets others
// read it but not write it while it is mapped (and a mapped file cannot be
// cut short): where someone holds it open for writing, the open fails and
// the file is read instead. It must be the file the descriptor reads.
bool MappedInput::map(int descriptor, const char* name, std::size_t size) {
    if (data_ != nullptr || mappedFile != INVALID_HANDLE_VALUE || size == 0) return false;
    mappedFile = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER length;
    const HANDLE open = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (mappedFile == INVALID_HANDLE_VALUE || !sameFile(open, mappedFile) ||
        !GetFileSizeEx(mappedFile, &length) ||
        static_cast<unsigned long long>(length.QuadPart) < size) {
        closeAll();
        return false;
    }
    mappingObject = CreateFileMappingA(mappedFile, nullptr, PAGE_READONLY, 0, 0, nullptr);
    void* view = mappingObject != nullptr ? MapViewOfFile(mappingObject, FILE_MAP_READ, 0, 0, size)
                                          : nullptr;
    if (view == nullptr) {
        closeAll();
        return false;
    }
    data_ = static_cast<const char*>(view);
    size_ = size;
    return true;
}

bool MappedInput::lost() const { return false; }

void MappedInput::unmap() {
    if (data_ == nullptr) return;
    UnmapViewOfFile(data_);
    closeAll();
    data_ = nullptr;
    size_ = 0;
}

}  // namespace discveil

#else

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

bool MappedInput::map(int descriptor, const char*, std::size_t size) {
    if (data_ != nullptr || guardedBase != nullptr || size == 0) return false;
    // Pages come in as the scan reaches them (no MAP_POPULATE: it measured
    // no faster, and a file the line count refuses early would be mapped
    // whole).
    const int flags = MAP_PRIVATE;
    // The file stays open beside the mapping, to be asked for its size.
    const int own = dup(descriptor);
    if (own < 0) return false;
    void* mapping = mmap(nullptr, size, PROT_READ, flags, own, 0);
    if (mapping == MAP_FAILED) {
        close(own);
        return false;
    }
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
        close(own);
        return false;
    }
    data_ = static_cast<const char*>(mapping);
    size_ = size;
    descriptor_ = own;
    return true;
}

// A page that went away faulted; a file cut short within its last page
// does not fault (the rest of that page reads as zeros), but its size tells.
bool MappedInput::lost() const {
    if (data_ == nullptr) return false;
    if (pageLost != 0) return true;
    struct stat status;
    return fstat(descriptor_, &status) != 0 || status.st_size < 0 ||
           static_cast<std::size_t>(status.st_size) < size_;
}

void MappedInput::unmap() {
    if (data_ == nullptr) return;
    sigaction(SIGBUS, &previousAction, nullptr);
    guardedBase = nullptr;
    guardedLength = 0;
    munmap(const_cast<char*>(data_), size_);
    close(descriptor_);
    data_ = nullptr;
    size_ = 0;
    descriptor_ = -1;
}

}  // namespace discveil

#endif
