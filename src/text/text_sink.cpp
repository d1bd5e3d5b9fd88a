#include "text/text_sink.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "text/fixed_point.h"

namespace discveil {
namespace {

// "%.Nf" of one double. The C libraries disagree on the spelling of NaN
// (glibc writes "-nan" for a NaN with its sign bit set, mingw "nan"), so
// non-finite values are spelled here.
void putFixed(TextSink& sink, double value, int decimals) {
    if (std::isnan(value)) {
        sink.put(std::signbit(value) ? "-nan" : "nan");
        return;
    }
    if (std::isinf(value)) {
        sink.put(value < 0 ? "-inf" : "inf");
        return;
    }
    // The largest double in "%.12f" takes 309 digits, a sign, a point and 12
    // decimals; decimals are at most 12 in every format of the program.
    char buffer[400];
    int length = formatFixed(value, decimals, buffer);
    if (length == 0) length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    if (length > 0) sink.write(buffer, static_cast<std::size_t>(length));
}

void putInteger(TextSink& sink, const char* conversion, unsigned long long bits, bool isSigned) {
    char buffer[32];
    int length =
        isSigned ? std::snprintf(buffer, sizeof buffer, "%lld",
                                 static_cast<long long>(static_cast<int>(bits)))
                 : std::snprintf(buffer, sizeof buffer, conversion, static_cast<unsigned>(bits));
    if (length > 0) sink.write(buffer, static_cast<std::size_t>(length));
}

}  // namespace

void TextSink::writeCrLfLinesSlowly(const char* data, std::size_t size) {
    const char* const end = data + size;
    while (data < end) {
        const char* feed =
            static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
        // Every line ends in CR LF: the last byte is a line feed.
        if (feed == nullptr) feed = end - 1;
        writeLine(data, static_cast<std::size_t>(feed - 1 - data));
        data = feed + 1;
    }
}

void TextSink::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprint(format, args);
    va_end(args);
}

void TextSink::vprint(const char* format, va_list args) {
    const char* literal = format;
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            ++p;
            continue;
        }
        if (p > literal) write(literal, static_cast<std::size_t>(p - literal));
        ++p;
        switch (*p) {
            case 'd':
                putInteger(*this, "%d", static_cast<unsigned>(va_arg(args, int)), true);
                break;
            case 'u':
                putInteger(*this, "%u", va_arg(args, unsigned), false);
                break;
            case 'x':
                putInteger(*this, "%x", va_arg(args, unsigned), false);
                break;
            case 's':
                put(va_arg(args, const char*));
                break;
            case '%':
                put("%");
                break;
            case '.': {
                int decimals = 0;
                ++p;
                while (*p >= '0' && *p <= '9') decimals = decimals * 10 + (*p++ - '0');
                // *p is 'f': the only precision conversion the formats use.
                putFixed(*this, va_arg(args, double), decimals);
                break;
            }
            default:
                break;
        }
        if (*p != '\0') ++p;
        literal = p;
    }
    if (p > literal) write(literal, static_cast<std::size_t>(p - literal));
}

}  // namespace discveil
