// POSIX side of the file operations: a file system that tells the case of
// names apart.
#if !defined(_WIN32)

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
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

void syncToDisk(int fileDescriptor) { fsync(fileDescriptor); }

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

}  // namespace discveil

#endif
