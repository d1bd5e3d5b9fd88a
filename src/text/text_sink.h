// Output streams of one run: the work file and standard output.
//
// Every line the program writes goes through a TextSink. The sinks know
// nothing about files: the driver gives the pass sinks that write to the
// work file and to standard output, tests give it sinks that collect text.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace discveil {

// Copies n bytes without a call for the short lengths most records have:
// two moves of a fixed size that overlap in the middle (the compiler turns
// fixed-size copies into single loads and stores).
inline void copyBytes(char* to, const char* from, std::size_t n) {
    if (n > 32 && n <= 64) {
        char a[32];
        char b[32];
        std::memcpy(a, from, 32);
        std::memcpy(b, from + n - 32, 32);
        std::memcpy(to, a, 32);
        std::memcpy(to + n - 32, b, 32);
        return;
    }
    if (n <= 32) {
        if (n >= 16) {
            char a[16];
            char b[16];
            std::memcpy(a, from, 16);
            std::memcpy(b, from + n - 16, 16);
            std::memcpy(to, a, 16);
            std::memcpy(to + n - 16, b, 16);
        } else if (n >= 8) {
            char a[8];
            char b[8];
            std::memcpy(a, from, 8);
            std::memcpy(b, from + n - 8, 8);
            std::memcpy(to, a, 8);
            std::memcpy(to + n - 8, b, 8);
        } else if (n >= 4) {
            char a[4];
            char b[4];
            std::memcpy(a, from, 4);
            std::memcpy(b, from + n - 4, 4);
            std::memcpy(to, a, 4);
            std::memcpy(to + n - 4, b, 4);
        } else if (n > 0) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        }
        return;
    }
    std::memcpy(to, from, n);
}

class TextSink {
  public:
    virtual ~TextSink() = default;
    virtual void write(const char* data, std::size_t size) = 0;

    void put(std::string_view text) { write(text.data(), text.size()); }

    // printf-style output for the program's fixed formats. Supports %d, %u,
    // %x, %s, %% and %.Nf. Non-finite doubles are written as "nan", "-nan",
    // "inf" and "-inf" on every platform; finite ones exactly as the C
    // library's "%.Nf" writes them.
    void print(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void vprint(const char* format, va_list args);

    // Writes a line's characters and one line end: the path of every echoed
    // record, so a sink with a buffer of its own lets it write straight in.
    void writeLine(const char* data, std::size_t size) {
        char* to = next_;
        const bool crlf = crlf_;
        if (size + 2 <= static_cast<std::size_t>(end_ - to)) {
            copyBytes(to, data, size);
            to += size;
            if (crlf) *to++ = '\r';
            *to++ = '\n';
            next_ = to;
            return;
        }
        writeLineSlowly(data, size);
    }

  protected:
    // The room of a buffering sink: [next_, end_) is free, and line ends are
    // written as CR LF when crlf_ is set. None by default.
    char* next_ = nullptr;
    char* end_ = nullptr;
    bool crlf_ = false;

    // A line that does not fit the room, or a sink without one.
    virtual void writeLineSlowly(const char* data, std::size_t size) {
        write(data, size);
        write("\n", 1);
    }
};

// Collects everything written into a string (tests, buffered trace lines).
class StringSink : public TextSink {
  public:
    void write(const char* data, std::size_t size) override { text.append(data, size); }
    std::string text;
};

// Discards everything.
class NullSink : public TextSink {
  public:
    void write(const char*, std::size_t) override {}
};

// The two streams a run writes to.
struct Sinks {
    TextSink& workFile;
    TextSink& standardOutput;
};

}  // namespace discveil
