// Windows side of the platform layer (see platform.h).
#ifdef _WIN32

#include "run/platform.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace discveil {

namespace {

// Renames `from` to `to`. Never replaces an existing `to`: unlike POSIX
// rename, a Windows rename onto an existing name fails, and we rely on that
// so that a file left behind by an earlier, interrupted run is never taken.
bool moveNoReplace(const wchar_t* from, const wchar_t* to) { return MoveFileExW(from, to, 0) != 0; }

}  // namespace

// The file system ignores the case of names, so the host's "jwc_temp.txt"
// and our "JWC_TEMP.TXT" are the same file; but a rename that only changes
// the case of the letters is not honoured everywhere (under Wine it leaves
// the old name). So the exchange file is moved through two other names:
//
//   <exchange file> -> "JWC_x2x2.$$" -> "JWC_x2x2.$$$" -> "JWC_TEMP.TXT"
//
// Every step is checked. An intermediate name may already be taken by a file
// that an interrupted run left behind; the step then fails (nothing is ever
// replaced), and the steps already done are undone in reverse order, so the
// user's fresh input ends up under the name it came with. A stale file is
// thus never renamed into "JWC_TEMP.TXT": the last step only ever moves the
// file that the steps before it have just moved.
void normaliseExchangeName() {
    // The exact stored name of the exchange file, whatever its case; this is
    // the name the first step moves and the name an undo restores.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(L"jwc_temp.txt", &found);
    if (search == INVALID_HANDLE_VALUE) return;  // no exchange file: nothing to do
    FindClose(search);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
    const wchar_t* original = found.cFileName;

    const wchar_t* const first = L"JWC_x2x2.$$";
    const wchar_t* const second = L"JWC_x2x2.$$$";
    const wchar_t* const exchange = L"JWC_TEMP.TXT";

    if (!moveNoReplace(original, first)) return;  // nothing moved yet
    if (!moveNoReplace(first, second)) {
        moveNoReplace(first, original);
        return;
    }
    if (!moveNoReplace(second, exchange)) {
        // Undo both steps; if an undo fails too, the input stays under an
        // intermediate name and the run then reports the exchange file missing
        // rather than working on the wrong data.
        if (moveNoReplace(second, first)) moveNoReplace(first, original);
    }
}

void keepStandardStreamsOpen() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (_get_osfhandle(descriptor) != -1) continue;
        const int opened = _open("NUL", descriptor == 0 ? _O_RDONLY : _O_WRONLY);
        if (opened == -1 || opened == descriptor) continue;
        _dup2(opened, descriptor);
        _close(opened);
    }
}

namespace {

// The volume and file index: the identity of an open file.
bool identity(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
    return GetFileInformationByHandle(file, &info) != 0;
}

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// True when the name still leads to the file held open as `held`.
bool nameLeadsTo(const wchar_t* name, HANDLE held) {
    BY_HANDLE_FILE_INFORMATION heldInfo, namedInfo;
    if (!identity(held, heldInfo)) return false;
    HANDLE named = CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    const bool same = identity(named, namedInfo) && sameFile(heldInfo, namedInfo);
    CloseHandle(named);
    return same;
}

enum class Opened { file, retry, unneeded, refused };

Opened openLockFile(const wchar_t* name, HANDLE& file) {
    // Deleted when the last run that has it open closes it. Never followed
    // through a link, never written.
    file = CreateFileW(
        name, GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A lock file on its way out (delete pending) refuses to be opened
        // until the runs that hold it have closed it.
        if (error == ERROR_SHARING_VIOLATION) return Opened::retry;
        if (error == ERROR_ACCESS_DENIED) {
            return GetFileAttributesW(name) == INVALID_FILE_ATTRIBUTES ? Opened::unneeded
                                                                       : Opened::retry;
        }
        if (error == ERROR_WRITE_PROTECT) return Opened::unneeded;
        return Opened::refused;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!identity(file, info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        CloseHandle(file);
        return Opened::refused;
    }
    return Opened::file;
}

LockOutcome tryLock(HANDLE file) {
    OVERLAPPED whole = {};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole))
        return LockOutcome::taken;
    // A file system without locks (some network shares): see the POSIX side.
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION)
        return LockOutcome::unavailable;
    return LockOutcome::busy;
}

}  // namespace

// A lock file rather than a lock on the exchange file: a run waiting on the
// exchange file would hold it open and so keep the run before it from
// replacing it. See the POSIX side for why the name is checked once the
// lock is held: here the file of a finished run may linger, on its way out,
// until every run that opened it has closed it.
LockOutcome acquireRunLock(RunLock& lock, int waitMilliseconds) {
    const wchar_t* const name = L"JWC_TEMP.LCK";
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(waitMilliseconds);
    for (DWORD delay = 1;; delay = delay < 16 ? delay * 2 : 16) {
        // Opened afresh for each try: a waiting run keeps no handle open in
        // between, so the file of the run before goes away when it closes it.
        HANDLE file = INVALID_HANDLE_VALUE;
        const Opened opened = openLockFile(name, file);
        if (opened == Opened::unneeded) return LockOutcome::unneeded;
        if (opened == Opened::refused) return LockOutcome::refused;
        if (opened == Opened::file) {
            const LockOutcome tried = tryLock(file);
            if (tried == LockOutcome::taken && nameLeadsTo(name, file)) {
                lock.handle = reinterpret_cast<std::intptr_t>(file);
                return LockOutcome::taken;
            }
            CloseHandle(file);
            if (tried == LockOutcome::unavailable) return tried;
        }
        if (GetTickCount64() >= deadline) return LockOutcome::busy;
        Sleep(delay);
    }
}

void releaseRunLock(RunLock& lock) {
    if (!lock.held()) return;
    HANDLE file = reinterpret_cast<HANDLE>(lock.handle);
    OVERLAPPED whole = {};
    UnlockFileEx(file, 0, 1, 0, &whole);
    CloseHandle(file);
    lock.handle = -1;
}

namespace {

bool toWide(const char* narrow, wchar_t (&wide)[MAX_PATH]) {
    return MultiByteToWideChar(CP_ACP, 0, narrow, -1, wide, MAX_PATH) != 0;
}

}  // namespace

bool nameReplaceable(const char* name) {
    wchar_t wideName[MAX_PATH];
    if (!toWide(name, wideName)) return false;
    const DWORD attributes = GetFileAttributesW(wideName);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    return (attributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// Windows keeps no permission bits: the result is a plain file.
unsigned exchangePermissions() { return 0666; }

std::FILE* createOwnFile(char (&name)[kOwnNameSize], unsigned) {
    const unsigned long process = GetCurrentProcessId();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::snprintf(name, sizeof name, "JWC_TEMP.%lu-%u.$$$", process, attempt);
        wchar_t wideName[MAX_PATH];
        if (!toWide(name, wideName)) return nullptr;
        // CREATE_NEW: fails on any existing name, a link included.
        HANDLE file = CreateFileW(wideName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS)
                continue;  // a stale one of a killed run
            return nullptr;
        }
        const int descriptor =
            _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
        if (descriptor == -1) {
            CloseHandle(file);
            DeleteFileW(wideName);
            return nullptr;
        }
        std::FILE* stream = _fdopen(descriptor, "wb");
        if (stream == nullptr) {
            _close(descriptor);
            DeleteFileW(wideName);
        }
        return stream;
    }
    return nullptr;
}

bool syncToDisk(int fileDescriptor) {
    if (fileDescriptor < 0) return false;
    const intptr_t handle = _get_osfhandle(fileDescriptor);
    if (handle == -1) return false;
    return FlushFileBuffers(reinterpret_cast<HANDLE>(handle)) != 0;
}

bool replaceFile(const char* source, const char* target) {
    // Our names are short ASCII names; MAX_PATH is ample for them.
    wchar_t wideSource[MAX_PATH];
    wchar_t wideTarget[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, source, -1, wideSource, MAX_PATH) == 0) return false;
    if (MultiByteToWideChar(CP_ACP, 0, target, -1, wideTarget, MAX_PATH) == 0) return false;
    // A target marked read-only is not replaced. Windows refuses it by
    // itself; the check makes every file system behave so (Wine's replaces
    // it), as the POSIX build refuses a file without write permission.
    const DWORD attributes = GetFileAttributesW(wideTarget);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return false;
    // One step that either leaves `target` as it was or gives it the whole of
    // `source`; WRITE_THROUGH returns only once the move is on the disk.
    return MoveFileExW(wideSource, wideTarget,
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool moveOnto(const char* source, const char* target) {
    wchar_t wideSource[MAX_PATH];
    wchar_t wideTarget[MAX_PATH];
    if (!toWide(source, wideSource) || !toWide(target, wideTarget)) return false;
    return MoveFileExW(wideSource, wideTarget,
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// MOVEFILE_WRITE_THROUGH has made each rename durable already.
void syncDirectory() {}

}  // namespace discveil

#endif  // _WIN32
