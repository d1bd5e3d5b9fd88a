// POSIX side of the file operations: a file system that tells the case of
// names apart.
#if !defined(_WIN32)

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "run/platform.h"

namespace discveil {
namespace {

bool sameIgnoringAsciiCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return *a == *b;
}

}  // namespace

// The host writes the name in any mix of cases. An exact "JWC_TEMP.TXT" is
// used as it is; otherwise the first regular file in byte order whose name
// matches ignoring ASCII case is renamed to it directly (no intermediate
// names, which could overwrite an unrelated file). Anything else under such
// a name (a directory, a FIFO, a device) is not an exchange file and keeps
// its name.
void normaliseExchangeName() {
    struct stat status;
    if (lstat(kExchangeName, &status) == 0) return;
    DIR* directory = opendir(".");
    if (directory == nullptr) return;
    std::string chosen;
    while (const dirent* entry = readdir(directory)) {
        if (!sameIgnoringAsciiCase(entry->d_name, kExchangeName)) continue;
        struct stat candidate;
        if (stat(entry->d_name, &candidate) != 0 || !S_ISREG(candidate.st_mode)) continue;
        if (chosen.empty() || std::strcmp(entry->d_name, chosen.c_str()) < 0)
            chosen = entry->d_name;
    }
    closedir(directory);
    if (!chosen.empty()) std::rename(chosen.c_str(), kExchangeName);
}

void keepStandardStreamsOpen() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one: those below it are open.
        const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        if (opened != -1 && opened != descriptor) close(opened);
    }
}

namespace {

void pause(long milliseconds) {
    timespec interval{0, milliseconds * 1000000L};
    while (nanosleep(&interval, &interval) != 0 && errno == EINTR) {
    }
}

long millisecondsSince(const timespec& start) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Waits for flock on `descriptor` until `waitMilliseconds` after `start`.
LockOutcome waitForFlock(int descriptor, const timespec& start, int waitMilliseconds) {
    for (long delay = 1;; delay = delay < 16 ? delay * 2 : 16) {
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return LockOutcome::taken;
        // Some network file systems keep no locks. Refusing every run there
        // would make the program useless; it works as it did before it
        // locked, its results still written only into files of its own.
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOTSUP || errno == ENOSYS)
            return LockOutcome::unavailable;
        if (errno != EWOULDBLOCK && errno != EINTR) return LockOutcome::refused;
        if (millisecondsSince(start) >= waitMilliseconds) return LockOutcome::busy;
        pause(delay);
    }
}

}  // namespace

// Why a lock file, and not a lock on the exchange file itself: a run at
// level 0 replaces the exchange file by renaming its result onto the name,
// so a run waiting on the old file would, once it got the lock, read the
// input that has just been replaced. (On Windows a waiting run's open
// handle would even keep the first one from replacing the file.) The lock
// file is never written; only its lock counts.
//
// The holder removes the lock file before it lets go of it, so a killed run
// is the only one to leave it behind (harmless: a flock dies with its
// process). A run that was waiting on the removed file then holds a lock
// that no longer guards the name, and a third run may already have made a
// new lock file and locked that. So the lock counts only when, once it is
// held, the name still leads to the locked file; otherwise the run starts
// again with whatever file now has the name.
LockOutcome acquireRunLock(RunLock& lock, int waitMilliseconds) {
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        const int descriptor =
            open(kLockName, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EINTR) continue;
            // In a directory where the run cannot create a file it cannot
            // write a result either: there is nothing for a lock to guard.
            if (errno == EACCES || errno == EROFS || errno == EPERM) return LockOutcome::unneeded;
            return LockOutcome::refused;
        }
        struct stat held;
        if (fstat(descriptor, &held) != 0 || !S_ISREG(held.st_mode)) {
            close(descriptor);
            return LockOutcome::refused;
        }
        const LockOutcome waited = waitForFlock(descriptor, start, waitMilliseconds);
        if (waited != LockOutcome::taken) {
            // Where no run can lock, no run holds the file: it is not left behind.
            if (waited == LockOutcome::unavailable) unlink(kLockName);
            close(descriptor);
            return waited;
        }
        struct stat named;
        if (lstat(kLockName, &named) == 0 && sameFile(named, held)) {
            lock.handle = descriptor;
            return LockOutcome::taken;
        }
        close(descriptor);
        if (millisecondsSince(start) >= waitMilliseconds) return LockOutcome::busy;
    }
}

void releaseRunLock(RunLock& lock) {
    if (!lock.held()) return;
    unlink(kLockName);
    close(static_cast<int>(lock.handle));
    lock.handle = -1;
}

bool nameReplaceable(const char* name) {
    struct stat status;
    if (lstat(name, &status) != 0) return errno == ENOENT;
    return S_ISREG(status.st_mode);
}

unsigned exchangePermissions() {
    struct stat status;
    if (stat(kExchangeName, &status) != 0) return 0666;
    return static_cast<unsigned>(status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
}

std::FILE* createOwnFile(char (&name)[kOwnNameSize], unsigned permissions) {
    const unsigned long process = static_cast<unsigned long>(getpid());
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::snprintf(name, sizeof name, "JWC_TEMP.%lu-%u.$$$", process, attempt);
        const int descriptor =
            open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            if (errno == EEXIST || errno == EINTR) continue;  // a stale one of a killed run
            return nullptr;
        }
        // The bits exactly, whatever the umask. A file system without bits
        // of its own (FAT) may refuse; the file is still the run's own.
        fchmod(descriptor, static_cast<mode_t>(permissions));
        std::FILE* file = fdopen(descriptor, "wb");
        if (file == nullptr) {
            close(descriptor);
            unlink(name);
        }
        return file;
    }
    return nullptr;
}

bool syncToDisk(int fileDescriptor) {
    while (fsync(fileDescriptor) != 0) {
        if (errno == EINTR) continue;
        // A file system or device that cannot sync at all has nothing to
        // report; EIO, ENOSPC and EDQUOT mean the data did not get there.
        return errno == EINVAL || errno == ENOTSUP;
    }
    return true;
}

// A target without any write permission bit is read-only, whoever runs the
// program (root included): it is not replaced, as Windows does not replace
// a file marked read-only. Otherwise the result takes over the target's
// permission bits, so replacing it changes its contents only.
bool replaceFile(const char* source, const char* target) {
    struct stat existing;
    if (stat(target, &existing) == 0) {
        constexpr mode_t permissions = S_IRWXU | S_IRWXG | S_IRWXO;
        if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
        if (chmod(source, existing.st_mode & permissions) != 0) {
            // A file system without permission bits of its own (FAT, for
            // one) may refuse the change; the result is fine if it already
            // has the target's bits.
            struct stat result;
            if (stat(source, &result) != 0 ||
                (result.st_mode & permissions) != (existing.st_mode & permissions))
                return false;
        }
    }
    return std::rename(source, target) == 0;
}

bool moveOnto(const char* source, const char* target) { return std::rename(source, target) == 0; }

void syncDirectory() {
    const int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return;
    fsync(directory);
    close(directory);
}

}  // namespace discveil

#endif
