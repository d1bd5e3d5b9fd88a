/*
 * Converts text between UTF-16 and UTF-8 one code at a time, each passing through a 32-bit value
 * between its decoding and its encoding. Decoding does not fail: malformed bytes yield the
 * replacement code and a length of one, so the loop over the bytes still moves on.
 */
#include "text/utf16.h"

#include <cstdint>

namespace discveil {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
        return;
    }
    // U+20BB7 leaves 0x10BB7, whose upper bits 0x42 and lower ten bits 0x3B7 give the units D842
    // DFB7.
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (code >> 10));
    out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
}

}  // namespace

char32_t decodeUtf8At(std::string_view bytes, std::size_t k, std::size_t& used) {
    // Set before any check, so each early return consumes one byte and decoding resumes at the
    // next. The caller must keep k below bytes.size().
    used = 1;
    const auto lead = static_cast<std::uint8_t>(bytes[k]);
    if (lead < 0x80) return lead;
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    // C0 and C1 could only begin overlong forms, and leads above F4 only codes beyond U+10FFFF, so
    // both fall through to the replacement.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return kReplacement;
    }
    if (k + length > bytes.size()) return kReplacement;
    for (std::size_t j = 1; j < length; ++j) {
        const auto next = static_cast<std::uint8_t>(bytes[k + j]);
        if ((next & 0xC0) != 0x80) return kReplacement;
        code = (code << 6) | (next & 0x3F);
    }
    // E0 80 80 has the right shape but decodes to 0, below the 0x800 that three bytes must reach.
    // Surrogate codes pass here, which lets a lone surrogate come back from its three-byte form.
    if (code < least || code > 0x10FFFF) return kReplacement;
    used = length;
    return code;
}

std::string utf8FromUtf16(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t k = 0; k < units.size(); ++k) {
        const char32_t unit = units[k];
        if (isHighSurrogate(unit) && k + 1 < units.size() && isLowSurrogate(units[k + 1])) {
            // Undoes the split in appendUtf16: D842 DFB7 gives 0x10000 + 0x10800 + 0x3B7 =
            // 0x20BB7.
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[k + 1] - 0xDC00));
            ++k;
        } else {
            appendUtf8(out, unit);  // a lone surrogate keeps its own code
        }
    }
    return out;
}

std::u16string utf16FromUtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t used = 0;
    for (std::size_t k = 0; k < bytes.size(); k += used) {
        appendUtf16(out, decodeUtf8At(bytes, k, used));
    }
    return out;
}

}  // namespace discveil
