// The few file operations whose behaviour differs between POSIX and Windows.
#pragma once

#include <cstdint>
#include <cstdio>

namespace discveil {

inline constexpr const char* kExchangeName = "JWC_TEMP.TXT";
inline constexpr const char* kWorkName = "JWC_TEMP.$$$";
// The lock of the runs in one directory; see acquireRunLock.
inline constexpr const char* kLockName = "JWC_TEMP.LCK";

// Opens the null device on each of the standard descriptors 0 to 2 that is
// closed, so that no file the run opens later takes one of their numbers
// (and receives the console's lines). Called before any other file is opened.
void keepStandardStreamsOpen();

// Gives the exchange file in the current directory its exact name
// "JWC_TEMP.TXT", whatever the case of the letters the host wrote it with.
// Never replaces an existing file and never loses the exchange file: when a
// step fails, the file keeps the user's input under a name it can be found by.
void normaliseExchangeName();

// The exclusive lock that one run holds on its directory's exchange file
// from before it reads it until its result is in place, so that a second
// run in the same directory waits instead of interleaving with it.
struct RunLock {
    std::intptr_t handle = -1;
    bool held() const { return handle != -1; }
};

enum class LockOutcome {
    taken,        // the lock is held
    unneeded,     // no lock file can be created: nothing can be written here either
    busy,         // another run held it for the whole wait
    refused,      // the lock file's name is taken by something else
    unavailable,  // the file system has no locks: the run goes on without
};

// Waits at most `waitMilliseconds` for the lock.
LockOutcome acquireRunLock(RunLock& lock, int waitMilliseconds);

// Gives the lock up (and removes the lock file while still holding it).
void releaseRunLock(RunLock& lock);

// True when `name` is free for a file of the run's own to be renamed onto:
// absent, or a regular file (which a rename replaces, the file itself left
// as it is under any other name). Anything else there (a directory, a
// FIFO, a socket, a device, a symbolic link) was put there by someone and
// is not the run's to replace.
bool nameReplaceable(const char* name);

// The permission bits that the result takes over from the exchange file.
unsigned exchangePermissions();

// Size of the name buffer of createOwnFile, the final NUL included.
inline constexpr int kOwnNameSize = 48;

// Creates a new file of the run's own in the current directory under a
// name that no entry has (written into `name`), exclusively: nothing that
// exists is ever opened, so nothing is written through a link. It has the
// permission bits `permissions` where the file system keeps them. Returns
// the stream for writing in binary mode, or nullptr.
std::FILE* createOwnFile(char (&name)[kOwnNameSize], unsigned permissions);

// Flushes the file's data to the disk; false when the device reports that
// it could not (an I/O error, a full disk or quota).
bool syncToDisk(int fileDescriptor);

// Replaces `target` by `source` in one atomic step; false when that fails.
// A read-only target is not replaced.
bool replaceFile(const char* source, const char* target);

// Renames `source` onto `target`, replacing whatever regular file has that
// name; false when that fails.
bool moveOnto(const char* source, const char* target);

// Makes the renames done in the current directory durable (best effort).
void syncDirectory();

}  // namespace discveil
