#include "run/file_io.h"

#include <cstring>

#include "run/platform.h"

#if defined(_WIN32)
#include <io.h>
#define DISCVEIL_FILENO _fileno
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define DISCVEIL_FILENO fileno
#endif

namespace discveil {

long FileSource::read(char* buffer, std::size_t capacity) {
    const std::size_t count = std::fread(buffer, 1, capacity, file_);
    if (count == 0 && std::ferror(file_)) return -1;
    return static_cast<long>(count);
}

void FileSink::emit(const char* data, std::size_t size) {
    if (size > sizeof buffer_ - used_ && !flush()) return;
    if (size > sizeof buffer_) {
        if (std::fwrite(data, 1, size, file_) != size) ok_ = false;
        return;
    }
    std::memcpy(buffer_ + used_, data, size);
    used_ += size;
}

void FileSink::write(const char* data, std::size_t size) {
    if (!ok_) return;
    if (!crlf_) {
        emit(data, size);
        return;
    }
    const char* end = data + size;
    while (data < end) {
        const void* feed = std::memchr(data, '\n', static_cast<std::size_t>(end - data));
        if (feed == nullptr) {
            emit(data, static_cast<std::size_t>(end - data));
            return;
        }
        const char* lf = static_cast<const char*>(feed);
        emit(data, static_cast<std::size_t>(lf - data));
        emit("\r\n", 2);
        data = lf + 1;
    }
}

bool FileSink::flush() {
    if (ok_ && used_ > 0 && std::fwrite(buffer_, 1, used_, file_) != used_) ok_ = false;
    used_ = 0;
    if (ok_ && std::fflush(file_) != 0) ok_ = false;
    return ok_;
}

std::FILE* openBinary(const char* name, const char* mode) {
    char binaryMode[4] = {mode[0], 'b', '\0', '\0'};
    return std::fopen(name, binaryMode);
}

std::FILE* openForReading(const char* name) {
    std::FILE* file = openBinary(name, "r");
#if !defined(_WIN32)
    // POSIX opens a directory for reading and fails only at the first read;
    // Windows refuses to open it. Refuse it here as well, so both report it alike.
    struct stat status;
    if (file != nullptr && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
#endif
    return file;
}

std::FILE* createWorkFile(const char* name) {
#if defined(_WIN32)
    return openBinary(name, "w");
#else
    const int descriptor = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
    if (descriptor < 0) return nullptr;
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) close(descriptor);
    return file;
#endif
}

bool closeWorkFile(std::FILE* file, FileSink& sink) {
    bool ok = sink.flush();
    if (ok) syncToDisk(DISCVEIL_FILENO(file));
    if (std::fclose(file) != 0) ok = false;
    return ok;
}

}  // namespace discveil
