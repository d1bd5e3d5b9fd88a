#include "text/lines.h"

#include <cstring>

#include "text/invariant.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace discveil {
namespace {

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

// Lines a text may hold beyond its pieces: the rest of the block of line
// feeds in which the pieces pass the limit.
constexpr std::size_t kLinesPastTheLimit = 32;

}  // namespace

TextLines::TextLines(unsigned limit)
    : limit_(limit),
      ends_(new std::uint32_t[static_cast<std::size_t>(limit) + 2 + kLinesPastTheLimit]) {}

bool TextLines::add(std::string_view text, std::size_t from) {
    if (overLimit()) return false;
    // The state in locals for the scan, written back at its end.
    unsigned long long pieces = pieces_;
    std::size_t start = lineStart_;
    std::size_t count = count_;
    std::uint32_t* const ends = ends_.get();
    const unsigned limit = limit_;
    forEachLineFeed(
        text, from,
        [&](std::size_t at) {
            std::size_t length = at - start;
            // A line of fewer than 254 bytes is one piece, with or without a CR.
            if (length < kPieceLength) {
                ++pieces;
            } else {
                if (text[at - 1] == '\r') --length;
                pieces += piecesOf(length + 1);
            }
            DISCVEIL_INVARIANT(count < static_cast<std::size_t>(limit) + 2 + kLinesPastTheLimit);
            ends[count++] = static_cast<std::uint32_t>(at);
            start = at + 1;
        },
        // Once over the limit nothing more is taken in: a line counts one
        // piece at least, so the lines kept stay within the limit and the
        // block that passes it.
        [&] { return pieces <= limit; });
    pieces_ = pieces;
    lineStart_ = start;
    count_ = count;
    // The whole pieces of an unfinished line count already, so a text
    // without line feeds is refused after what the limit needs.
    if (pieces_ + (text.size() - lineStart_) / kPieceLength > limit_) {
        pieces_ = limit_ + 1ull;
        return false;
    }
    return !overLimit();
}

void TextLines::finish(std::string_view text) {
    if (overLimit() || lineStart_ >= text.size()) return;
    pieces_ += piecesOf(text.size() - lineStart_);
    DISCVEIL_INVARIANT(count_ < static_cast<std::size_t>(limit_) + 2 + kLinesPastTheLimit);
    ends_[count_++] = static_cast<std::uint32_t>(text.size());
    lastUnended_ = true;
    lineStart_ = text.size();
}

void TextLines::index(std::string_view text) {
    add(text, 0);
    finish(text);
}

unsigned TextLines::pieces() const {
    return static_cast<unsigned>(pieces_ > limit_ ? limit_ + 1ull : pieces_);
}

unsigned countPieces(std::string_view text, unsigned limit) {
    TextLines lines(limit);
    lines.index(text);
    return lines.pieces();
}

void ByteBuffer::reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
}

char* ByteBuffer::room(std::size_t n) {
    if (capacity_ - size_ < n) reserve(size_ + n > 2 * capacity_ ? size_ + n : 2 * capacity_);
    return data_.get() + size_;
}

bool readLines(ByteSource& source, ByteBuffer& bytes, TextLines& lines) {
    constexpr std::size_t kChunk = 1 << 16;
    // One allocation for a file whose size is known: the size, and a spare
    // byte for the read that finds the end; no more than the count can need.
    const std::size_t most = bytesTheCountMayNeed(lines.limit());
    const std::size_t hint = source.sizeHint();
    if (hint > 0) bytes.reserve((hint < most ? hint : most) + 1);
    for (;;) {
        const std::size_t spare = bytes.spare();
        const std::size_t want = spare > 0 && spare < kChunk ? spare : kChunk;
        char* into = bytes.room(want);
        const long count = source.read(into, want);
        if (count < 0) return false;
        if (count == 0) break;
        const std::size_t before = bytes.view().size();
        bytes.commit(static_cast<std::size_t>(count));
        if (!lines.add(bytes.view(), before)) return true;
    }
    lines.finish(bytes.view());
    return true;
}

}  // namespace discveil
