// Output streams of one run: the work file and standard output.
//
// Every line the program writes goes through a TextSink. The sinks know
// nothing about files: the driver gives the pass sinks that write to the
// work file and to standard output, tests give it sinks that collect text.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace discveil {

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
