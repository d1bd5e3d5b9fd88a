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

// Bytes the scan looks at together.
inline constexpr std::size_t kScanBlock = 64;

#if defined(__SSE2__)
// The line feeds among the 64 bytes at p: bit k set for a line feed at p[k].
inline std::uint64_t lineFeedMask(const char* p) {
    const __m128i feed = _mm_set1_epi8('\n');
    auto quarter = [&](int k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        return static_cast<std::uint64_t>(
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed))));
    };
    return quarter(0) | quarter(1) << 16 | quarter(2) << 32 | quarter(3) << 48;
}
#endif

#if defined(__SSE2__)
// Whether any of the 64 bytes at p is a line feed: one mask for the four
// quarters, which most blocks of a text of long lines need alone.
inline bool anyLineFeed(const char* p) {
    const __m128i feed = _mm_set1_epi8('\n');
    auto quarter = [&](int k) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)), feed);
    };
    const __m128i any =
        _mm_or_si128(_mm_or_si128(quarter(0), quarter(1)), _mm_or_si128(quarter(2), quarter(3)));
    return _mm_movemask_epi8(any) != 0;
}
#endif

// Calls found(position) for every line feed in text[from, end), in order,
// while keepGoing() holds; it is asked before every block of 64 bytes, so
// up to 63 line feeds more than it allows may be found.
template <typename Found, typename KeepGoing>
void forEachLineFeed(std::string_view text, std::size_t from, Found found, KeepGoing keepGoing) {
    const char* const base = text.data();
    std::size_t at = from;
    const std::size_t end = text.size();
#if defined(__SSE2__)
    while (at + kScanBlock <= end && keepGoing()) {
        if (anyLineFeed(base + at)) {
            for (std::uint64_t mask = lineFeedMask(base + at); mask != 0; mask &= mask - 1)
                found(at + static_cast<std::size_t>(__builtin_ctzll(mask)));
        }
        at += kScanBlock;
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
