#include "run/file_io.h"

#include <sys/stat.h>

#include <cstring>

#include "run/platform.h"

#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
#define DISCVEIL_FILENO _fileno
#else
#include <fcntl.h>
#include <unistd.h>
#define DISCVEIL_FILENO fileno
#endif

namespace discveil {

long FileSource::read(char* buffer, std::size_t capacity) {
    const std::size_t count = std::fread(buffer, 1, capacity, file_);
    if (count == 0 && std::ferror(file_)) return -1;
    return static_cast<long>(count);
}

std::size_t FileSource::sizeHint() const {
#if defined(_WIN32)
    struct _stat64 status;
    if (_fstat64(DISCVEIL_FILENO(file_), &status) != 0 || status.st_size < 0) return 0;
#else
    struct stat status;
    if (fstat(DISCVEIL_FILENO(file_), &status) != 0 || status.st_size < 0) return 0;
#endif
    return static_cast<std::size_t>(status.st_size);
}

// Everything goes out in whole blocks of the buffer's size, as the file
// system takes them best: what does not fit fills the buffer to its end,
// the buffer goes out, whole blocks of the rest go out straight from the
// caller's bytes, and the tail starts the next block.
void FileSink::emit(const char* data, std::size_t size) {
    if (size <= room()) {
        std::memcpy(next_, data, size);
        next_ += size;
        return;
    }
    const std::size_t first = room();
    std::memcpy(next_, data, first);
    next_ += first;
    data += first;
    size -= first;
    if (!spill()) return;
    const std::size_t whole = size - size % sizeof buffer_;
    if (whole > 0 && std::fwrite(data, 1, whole, file_) != whole) {
        fail();
        return;
    }
    std::memcpy(next_, data + whole, size - whole);
    next_ += size - whole;
}

bool FileSink::spill() {
    const std::size_t used = static_cast<std::size_t>(next_ - buffer_);
    if (ok_ && used > 0 && std::fwrite(buffer_, 1, used, file_) != used) fail();
    next_ = buffer_;
    return ok_;
}

// After a failure nothing more is written: no room for the fast path.
void FileSink::fail() {
    ok_ = false;
    next_ = buffer_;
    end_ = next_;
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

// A line's characters hold no line feed: no scan for one is needed.
void FileSink::writeLineSlowly(const char* data, std::size_t size) {
    if (!ok_) return;
    emit(data, size);
    emit(crlf_ ? "\r\n" : "\n", crlf_ ? 2 : 1);
}

// Lines that end in CR LF as the file's own do: their bytes as they are.
void FileSink::writeCrLfLinesSlowly(const char* data, std::size_t size) {
    if (!crlf_) {
        TextSink::writeCrLfLinesSlowly(data, size);
        return;
    }
    if (ok_) emit(data, size);
}

bool FileSink::flush() {
    if (spill() && std::fflush(file_) != 0) fail();
    return ok_;
}

std::FILE* openBinary(const char* name, const char* mode) {
    char binaryMode[4] = {mode[0], 'b', '\0', '\0'};
    return std::fopen(name, binaryMode);
}

namespace {

// Only a regular file can be an exchange or work file. A FIFO, a socket or
// a device would block the run, or feed it or swallow bytes without end.
bool isRegularFile(int descriptor) {
#if defined(_WIN32)
    // The 64-bit form, so that no file size can make the query fail.
    struct _stat64 status;
    return _fstat64(descriptor, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat status;
    return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
#endif
}

#if !defined(_WIN32)
// A regular file ignores O_NONBLOCK; it is taken off all the same, so the
// stream reads and writes as it always does.
bool blocking(int descriptor) {
    const int flags = fcntl(descriptor, F_GETFL);
    return flags != -1 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != -1;
}

std::FILE* streamOnRegularFile(int descriptor, const char* mode) {
    if (!isRegularFile(descriptor) || !blocking(descriptor)) {
        close(descriptor);
        return nullptr;
    }
    std::FILE* file = fdopen(descriptor, mode);
    if (file == nullptr) close(descriptor);
    return file;
}
#endif

}  // namespace

std::FILE* openForReading(const char* name) {
#if defined(_WIN32)
    // Windows refuses to open a directory; anything else that is not a
    // regular file (a device, a pipe) is refused once it is open.
    std::FILE* file = openBinary(name, "r");
    if (file != nullptr && !isRegularFile(_fileno(file))) {
        std::fclose(file);
        return nullptr;
    }
    return file;
#else
    // Opened without blocking, so a FIFO cannot hold the run up waiting for
    // a writer; what was opened is then checked before anything is read.
    const int descriptor = open(name, O_RDONLY | O_NONBLOCK);
    if (descriptor < 0) return nullptr;
    return streamOnRegularFile(descriptor, "rb");
#endif
}

std::FILE* createWorkFile(char (&name)[kOwnNameSize], unsigned permissions) {
    std::FILE* file = createOwnFile(name, permissions);
    // FileSink buffers what the run writes and hands it over in large
    // blocks; a second buffer in the stream would only split those writes.
    if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

bool closeWorkFile(std::FILE* file, FileSink& sink) {
    bool ok = sink.flush();
    if (ok && !syncToDisk(DISCVEIL_FILENO(file))) ok = false;
    if (std::fclose(file) != 0) ok = false;
    return ok;
}

}  // namespace discveil
