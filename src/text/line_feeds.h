// The one scan for line feeds, shared by the line count and the record
// filter's pass over the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace discveil {

// Calls found(position) for every line feed in text[from, end), in order,
// while keepGoing() holds; it is asked after every block of 32 bytes, so up
// to 31 line feeds more than it allows may be found.
template <typename Found, typename KeepGoing>
void forEachLineFeed(std::string_view text, std::size_t from, Found found, KeepGoing keepGoing) {
    const char* const base = text.data();
    std::size_t at = from;
    const std::size_t end = text.size();
#if defined(__SSE2__)
    // Thirty-two bytes at a time: a compare and a mask for each half, one
    // bit per line feed in them.
    const __m128i feed = _mm_set1_epi8('\n');
    while (at + 32 <= end && keepGoing()) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at + 16));
        std::uint32_t mask =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, feed))) |
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, feed))) << 16;
        while (mask != 0) {
            found(at + static_cast<std::size_t>(__builtin_ctz(mask)));
            mask &= mask - 1;
        }
        at += 32;
    }
#endif
    while (at < end && keepGoing()) {
        const void* lf = std::memchr(base + at, '\n', end - at);
        if (lf == nullptr) return;
        const std::size_t position = static_cast<std::size_t>(static_cast<const char*>(lf) - base);
        found(position);
        at = position + 1;
    }
}

}  // namespace discveil
