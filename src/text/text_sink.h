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

// Copies n bytes, Size <= n <= 2 * Size, as two moves of Size bytes that
// overlap in the middle; both are read before either is written.
template <std::size_t Size>
inline void copyTwoBlocks(char* to, const char* from, std::size_t n) {
    char a[Size];
    char b[Size];
    std::memcpy(a, from, Size);
    std::memcpy(b, from + n - Size, Size);
    std::memcpy(to, a, Size);
    std::memcpy(to + n - Size, b, Size);
}

// Copies n bytes without a call for the short lengths most records have
// (the compiler turns fixed-size copies into single loads and stores).
inline void copyBytes(char* to, const char* from, std::size_t n) {
    if (n > 64) {
        std::memcpy(to, from, n);
    } else if (n > 32) {
        copyTwoBlocks<32>(to, from, n);
    } else if (n >= 16) {
        copyTwoBlocks<16>(to, from, n);
    } else if (n >= 8) {
        copyTwoBlocks<8>(to, from, n);
    } else if (n >= 4) {
        copyTwoBlocks<4>(to, from, n);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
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

    // Writes whole lines as the exchange file held them, each ending in
    // CR LF (the CR counted in `size`): a sink that writes its line ends as
    // CR LF takes them as they are, in one copy; any other writes each line
    // with its own line end.
    void writeCrLfLines(const char* data, std::size_t size) {
        if (crlf_ && size <= static_cast<std::size_t>(end_ - next_)) {
            std::memcpy(next_, data, size);
            next_ += size;
            return;
        }
        writeCrLfLinesSlowly(data, size);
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

    // Lines that do not fit the room, or a sink whose line ends are not
    // CR LF: line by line.
    virtual void writeCrLfLinesSlowly(const char* data, std::size_t size);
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
