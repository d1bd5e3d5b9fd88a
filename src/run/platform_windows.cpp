// Windows side of the platform layer (see platform.h).
#ifdef _WIN32

#include "run/platform.h"

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <io.h>
#include <windows.h>

#include <cstdint>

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

void syncToDisk(int fileDescriptor) {
    if (fileDescriptor < 0) return;
    const intptr_t handle = _get_osfhandle(fileDescriptor);
    if (handle == -1) return;
    FlushFileBuffers(reinterpret_cast<HANDLE>(handle));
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

}  // namespace discveil

#endif  // _WIN32
