// Files and standard streams of the driver, in binary mode on every platform:
// the line-end translation is the program's own, so a 0x1A byte or a lone
// CR reads the same on Windows as on POSIX.
#pragma once

#include <cstdio>

#include "run/platform.h"
#include "text/lines.h"
#include "text/text_sink.h"

namespace discveil {

// Bytes of an open file.
class FileSource : public ByteSource {
  public:
    explicit FileSource(std::FILE* file) : file_(file) {}
    long read(char* buffer, std::size_t capacity) override;
    std::size_t sizeHint() const override;

  private:
    std::FILE* file_;
};

// Writes into an open file. With crlf set every line feed becomes CR LF.
// A failed write is remembered; ok() tells whether everything went out.
// Nothing reaches the file before flush() but whole blocks of the buffer's
// size (64 KiB): a line that does not fit the block is split at its end.
class FileSink : public TextSink {
  public:
    FileSink(std::FILE* file, bool crlf) : file_(file) {
        crlf_ = crlf;
        next_ = buffer_;
        end_ = buffer_ + sizeof buffer_;
    }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void write(const char* data, std::size_t size) override;

    // Writes out what is buffered; false if any write failed so far.
    bool flush();
    bool ok() const { return ok_; }

  protected:
    void writeLineSlowly(const char* data, std::size_t size) override;
    void writeCrLfLinesSlowly(const char* data, std::size_t size) override;

  private:
    void emit(const char* data, std::size_t size);
    // Writes out what is buffered, without flushing the stream.
    bool spill();
    void fail();
    std::size_t room() const { return static_cast<std::size_t>(end_ - next_); }

    std::FILE* file_;
    bool ok_ = true;
    // What is written goes into this buffer (from the base's room) and out
    // in writes of the whole buffer.
    char buffer_[1 << 16];
};

// Opens a file in binary mode; nullptr on failure.
std::FILE* openBinary(const char* name, const char* mode);

// Opens a regular file for reading in binary mode; nullptr when it cannot
// be opened or is anything else (a directory, a FIFO, a socket, a device,
// a link to one of them). Never waits for a FIFO's writer.
std::FILE* openForReading(const char* name);

// Creates the run's own work file, a new one (see createOwnFile), for the
// writes of a FileSink; its name goes into `name`.
std::FILE* createWorkFile(char (&name)[kOwnNameSize], unsigned permissions);

// Flushes, syncs and closes the work file; false when any of it failed.
bool closeWorkFile(std::FILE* file, FileSink& sink);

}  // namespace discveil
