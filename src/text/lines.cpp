#include "text/lines.h"

#include <cstring>

#include "text/invariant.h"
#include "text/line_feeds.h"

// The count may scan with the 32-byte compares of processors that have
// them, chosen when the program runs.
#if defined(__x86_64__) && defined(__SSE2__) && defined(__GNUC__) && !defined(_WIN32)
#define DISCVEIL_WIDE_SCAN 1
#include <immintrin.h>
// What the C library found as the program started, where it tells (its
// header is C that clang does not take as C++).
#if defined(__GLIBC__) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define DISCVEIL_LIBC_KNOWS_THE_PROCESSOR 1
#else
#include <cpuid.h>
#define DISCVEIL_LIBC_KNOWS_THE_PROCESSOR 0
#endif
#else
#define DISCVEIL_WIDE_SCAN 0
#endif

namespace discveil {
namespace {

// Lines a text may hold beyond its pieces: the rest of the block of line
// feeds in which the pieces pass the limit.
constexpr std::size_t kLinesPastTheLimit = kScanBlock;

}  // namespace

TextLines::TextLines(unsigned limit, LineEnds ends, const PassOver& passOver)
    : limit_(limit), keepsLines_(ends == LineEnds::Kept), passOver_(passOver) {}

namespace {

// The pieces of a line of 254 bytes or more, from `start` to its line feed
// at `at`. Out of line: such a line is rare, and its division would hold a
// register through the scan's loops.
__attribute__((noinline)) unsigned long long piecesOfALongLine(const char* text, std::size_t start,
                                                               std::size_t at) {
    std::size_t length = at - start;
    // The longest line of one piece: 253 characters and a CR.
    if (length == kPieceLength && text[at - 1] == '\r') return 1;
    if (text[at - 1] == '\r') --length;
    return piecesOf(length + 1);
}

// The pieces of the line from `start` to its line feed at `at`. A line of
// fewer than 254 bytes is one piece, with or without a CR.
unsigned long long piecesUpTo(std::string_view text, std::size_t start, std::size_t at) {
    if (at - start < kPieceLength) return 1;
    return piecesOfALongLine(text.data(), start, at);
}

// The bits set in a mask, without the instruction that not every x86-64
// processor has (nor a call in its place).
inline unsigned bitsSet(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
}

// Counts the lines and pieces of text[from, end) without keeping where the
// lines end. A block of 64 bytes adds a piece for each line feed in it, and
// only the first of them can end a line of 254 bytes or more: the others
// stand fewer than 64 bytes after the one before them. Stops after the
// block in which the pieces pass the limit.
void countLineFeeds(std::string_view text, std::size_t from, unsigned limit,
                    unsigned long long& pieces, std::size_t& start, std::size_t& count) {
    std::size_t at = from;
#if defined(__SSE2__)
    const char* const base = text.data();
    const std::size_t end = text.size();
    while (at + kScanBlock <= end && pieces <= limit) {
        const std::uint64_t mask = lineFeedMask(base + at);
        if (mask != 0) {
            const std::size_t first = at + static_cast<std::size_t>(__builtin_ctzll(mask));
            const unsigned feeds = (mask & (mask - 1)) == 0 ? 1 : bitsSet(mask);
            pieces += piecesUpTo(text, start, first) + (feeds - 1);
            count += feeds;
            start = at + kScanBlock - static_cast<std::size_t>(__builtin_clzll(mask));
        }
        at += kScanBlock;
    }
#endif
    forEachLineFeed(
        text, at,
        [&](std::size_t position) {
            pieces += piecesUpTo(text, start, position);
            ++count;
            start = position + 1;
        },
        [&] { return pieces <= limit; });
}

#if DISCVEIL_WIDE_SCAN
// Asked of the C library where it tells (it asked the processor as the
// program started), else of the processor once: a processor query costs
// microseconds on a virtual machine, and the compiler's own test asks a
// dozen of them as every program starts.
bool processorHasWideCompares() {
#if DISCVEIL_LIBC_KNOWS_THE_PROCESSOR
    return CPU_FEATURE_ACTIVE(AVX2);
#else
    static const bool has = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        // 32-byte compares need the processor's AVX2 and the system's
        // saving of the 32-byte registers (XCR0 bits 1 and 2).
        if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
        unsigned low = 0, high = 0;
        __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        if ((low & 6) != 6) return false;
        return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_AVX2) != 0;
    }();
    return has;
#endif
}
#endif

bool wideScanAllowed = true;

}  // namespace

void allowWideScan(bool allowed) { wideScanAllowed = allowed; }

bool wideScanInUse() {
#if DISCVEIL_WIDE_SCAN
    return wideScanAllowed && processorHasWideCompares();
#else
    return false;
#endif
}

namespace {

// The most lines a count keeps: a line counts one piece at least, so the
// limit bounds them, with the lines of the block in which it is passed.
std::size_t mostKeptLines(unsigned limit) {
    return static_cast<std::size_t>(limit) + 2 + kLinesPastTheLimit;
}

// Room for `wanted` kept lines at least: the room doubles as the text
// grows (most files keep few lines), never beyond what the limit lets the
// count keep.
void growRoom(std::unique_ptr<KeptLine[]>& kept, std::size_t& room, std::size_t used,
              std::size_t wanted, unsigned limit) {
    const std::size_t most = mostKeptLines(limit);
    if (wanted > most) wanted = most;
    if (room >= wanted) return;
    std::size_t grown = 2 * room > wanted ? 2 * room : wanted;
    if (grown > most) grown = most;
    std::unique_ptr<KeptLine[]> larger(new KeptLine[grown]);
    if (used > 0) std::memcpy(larger.get(), kept.get(), used * sizeof(KeptLine));
    kept = std::move(larger);
    room = grown;
}

// The place of the lowest bit set in a mask (not 0). On x86-64 by the count
// of trailing zeros itself: the compiler's is an int, widened with a sign by
// one instruction more and its register cleared by another. Its encoding is
// the bit scan's with a prefix, which a processor without the count runs as
// the bit scan: the same place for a mask that is not 0 (the plain bit scan
// is several times slower on some processors).
inline std::size_t lowestBit(std::uint64_t mask) {
#if defined(__x86_64__) && defined(__GNUC__)
    std::uint64_t place;
    __asm__("rep bsf %1, %0" : "=r"(place) : "r"(mask) : "cc");
    return static_cast<std::size_t>(place);
#else
    return static_cast<unsigned>(__builtin_ctzll(mask));
#endif
}

// The count that keeps line ends, in locals while it scans.
struct KeptCount {
    std::string_view text;
    KeptLine* next;           // where the next line kept goes
    const KeptLine* roomEnd;  // the end of the room for them
    const bool* passOver;
    unsigned long long pieces;
    std::size_t start;
    // The pieces beyond the first of every line: the lines are pieces - extra.
    unsigned long long extra;
    unsigned limit;

    void lineFeedAt(std::size_t at) {
        const std::size_t length = at - start;  // a CR before the line feed included
        if (length - 1 < kPieceLength && text[at - 1] == '\r' &&
            passOver[static_cast<unsigned char>(text[start])]) {
            ++pieces;
        } else {
            DISCVEIL_INVARIANT(next < roomEnd);
            *next++ = {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(at),
                       static_cast<std::uint32_t>(pieces)};
            const unsigned long long added = piecesUpTo(text, start, at);
            pieces += added;
            extra += added - 1;
        }
        start = at + 1;
    }
    // The line feeds of one block of the scan at `at` (bit k: a line feed
    // at at + k).
    void walk(std::size_t at, std::uint64_t mask) {
        for (; mask != 0; mask &= mask - 1) lineFeedAt(at + lowestBit(mask));
    }
    // The same, false once the pieces are over the limit.
    bool block(std::size_t at, std::uint64_t mask) {
        walk(at, mask);
        return pieces <= limit;
    }
    // How far the scan may go without asking the limit (the pieces are
    // within it now): a line of k pieces takes k bytes at least, so the
    // lines that end before start + (limit - pieces) keep the pieces within
    // the limit. The bound only grows as lines are counted (a line's pieces
    // never exceed the bytes by which it moves the start), so a scan that
    // reached it may ask again and go on.
    std::size_t unlimitedUpTo(std::size_t end) const {
        DISCVEIL_INVARIANT(pieces <= limit);
        const unsigned long long reach = start + (limit - pieces);
        return reach < end ? static_cast<std::size_t>(reach) : end;
    }
};

#if DISCVEIL_WIDE_SCAN
// The mask of one block from the compares of its two halves.
__attribute__((target("avx2"))) inline std::uint64_t bits(__m256i low, __m256i high) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(low))) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

// Two blocks at a time with the 32-byte compares from `at` while at <=
// last, where no line can pass the limit: no test of it. Out of line, in
// registers of its own. Returns where it stopped.
__attribute__((target("avx2"), noinline)) std::size_t keepTwoBlocksUpTo(KeptCount& state,
                                                                        std::size_t at,
                                                                        std::size_t last) {
    KeptCount c = state;
    const char* const base = c.text.data();
    const __m256i feed = _mm256_set1_epi8('\n');
    do {
        const auto* p = reinterpret_cast<const __m256i*>(base + at);
        const __m256i a = _mm256_cmpeq_epi8(_mm256_loadu_si256(p), feed);
        const __m256i b = _mm256_cmpeq_epi8(_mm256_loadu_si256(p + 1), feed);
        const __m256i d = _mm256_cmpeq_epi8(_mm256_loadu_si256(p + 2), feed);
        const __m256i e = _mm256_cmpeq_epi8(_mm256_loadu_si256(p + 3), feed);
        const __m256i first = _mm256_or_si256(a, b);
        const __m256i second = _mm256_or_si256(d, e);
        const __m256i any = _mm256_or_si256(first, second);
        // A block without a line feed costs one test of its compares
        // joined, not the forming of its mask.
        if (!_mm256_testz_si256(any, any)) {
            if (!_mm256_testz_si256(first, first)) c.walk(at, bits(a, b));
            if (!_mm256_testz_si256(second, second)) c.walk(at + kScanBlock, bits(d, e));
        }
        at += 2 * kScanBlock;
    } while (at <= last);
    // What the bound promised.
    DISCVEIL_INVARIANT(c.pieces <= c.limit);
    state = c;
    return at;
}

// Two blocks at a time with the 32-byte compares, as long as two whole
// blocks are left: the blocks and the stop after the one that passes the
// limit are those of forEachLineFeed. Returns where it stopped.
__attribute__((target("avx2"))) std::size_t keepTwoBlocksAtATime(KeptCount& state, std::size_t at) {
    KeptCount c = state;
    const char* const base = c.text.data();
    const std::size_t end = c.text.size();
    const __m256i feed = _mm256_set1_epi8('\n');
    while (at + 2 * kScanBlock <= end) {
        const std::size_t reach = c.unlimitedUpTo(end);
        if (at + 2 * kScanBlock <= reach) {
            at = keepTwoBlocksUpTo(c, at, reach - 2 * kScanBlock);
            continue;
        }
        const auto* p = reinterpret_cast<const __m256i*>(base + at);
        const __m256i a = _mm256_cmpeq_epi8(_mm256_loadu_si256(p), feed);
        const __m256i b = _mm256_cmpeq_epi8(_mm256_loadu_si256(p + 1), feed);
        const __m256i d = _mm256_cmpeq_epi8(_mm256_loadu_si256(p + 2), feed);
        const __m256i e = _mm256_cmpeq_epi8(_mm256_loadu_si256(p + 3), feed);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(d, e));
        if (!_mm256_testz_si256(any, any)) {
            if (!c.block(at, bits(a, b))) {
                at += kScanBlock;
                break;
            }
            if (!c.block(at + kScanBlock, bits(d, e))) {
                at += 2 * kScanBlock;
                break;
            }
        }
        at += 2 * kScanBlock;
    }
    state = c;
    return at;
}
#endif

#if defined(__SSE2__)
// The mask of a block from the compares of its quarters.
inline std::uint64_t quarters(__m128i a, __m128i b, __m128i d, __m128i e) {
    auto quarter = [](__m128i q) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(q)));
    };
    return quarter(a) | quarter(b) << 16 | quarter(d) << 32 | quarter(e) << 48;
}

// One block at a time with the 16-byte compares from `at` while at <= last,
// where no line can pass the limit: no test of it. Out of line, in
// registers of its own. Returns where it stopped.
__attribute__((noinline)) std::size_t keepOneBlockUpTo(KeptCount& state, std::size_t at,
                                                       std::size_t last) {
    KeptCount c = state;
    const char* const base = c.text.data();
    const __m128i feed = _mm_set1_epi8('\n');
    do {
        const auto* p = reinterpret_cast<const __m128i*>(base + at);
        const __m128i a = _mm_cmpeq_epi8(_mm_loadu_si128(p), feed);
        const __m128i b = _mm_cmpeq_epi8(_mm_loadu_si128(p + 1), feed);
        const __m128i d = _mm_cmpeq_epi8(_mm_loadu_si128(p + 2), feed);
        const __m128i e = _mm_cmpeq_epi8(_mm_loadu_si128(p + 3), feed);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(d, e))) != 0)
            c.walk(at, quarters(a, b, d, e));
        at += kScanBlock;
    } while (at <= last);
    // What the bound promised.
    DISCVEIL_INVARIANT(c.pieces <= c.limit);
    state = c;
    return at;
}

// One block at a time with the 16-byte compares, each compared once: the
// blocks and the stop after the one that passes the limit are those of
// forEachLineFeed. Returns where it stopped.
std::size_t keepOneBlockAtATime(KeptCount& state, std::size_t at) {
    KeptCount c = state;
    const char* const base = c.text.data();
    const std::size_t end = c.text.size();
    const __m128i feed = _mm_set1_epi8('\n');
    while (at + kScanBlock <= end) {
        const std::size_t reach = c.unlimitedUpTo(end);
        if (at + kScanBlock <= reach) {
            at = keepOneBlockUpTo(c, at, reach - kScanBlock);
            continue;
        }
        const auto* p = reinterpret_cast<const __m128i*>(base + at);
        const __m128i a = _mm_cmpeq_epi8(_mm_loadu_si128(p), feed);
        const __m128i b = _mm_cmpeq_epi8(_mm_loadu_si128(p + 1), feed);
        const __m128i d = _mm_cmpeq_epi8(_mm_loadu_si128(p + 2), feed);
        const __m128i e = _mm_cmpeq_epi8(_mm_loadu_si128(p + 3), feed);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(d, e))) != 0) {
            if (!c.block(at, quarters(a, b, d, e))) {
                at += kScanBlock;
                break;
            }
        }
        at += kScanBlock;
    }
    state = c;
    return at;
}
#endif

void keepLineFeeds(KeptCount& state, std::size_t from) {
    std::size_t at = from;
#if DISCVEIL_WIDE_SCAN
    // Not a 32-byte instruction for a text shorter than two blocks.
    if (at + 2 * kScanBlock <= state.text.size() && wideScanInUse()) {
        at = keepTwoBlocksAtATime(state, at);
        if (state.pieces > state.limit) return;
    }
#endif
#if defined(__SSE2__)
    at = keepOneBlockAtATime(state, at);
    if (state.pieces > state.limit) return;
#endif
    KeptCount c = state;
    forEachLineFeed(
        c.text, at, [&](std::size_t position) { c.lineFeedAt(position); },
        // Once over the limit nothing more is taken in: a line counts one
        // piece at least, so the lines kept stay within the limit and the
        // block that passes it.
        [&] { return c.pieces <= c.limit; });
    state = c;
}

}  // namespace

bool TextLines::add(std::string_view text, std::size_t from) {
    if (overLimit()) return false;
    if (!keepsLines_) {
        countLineFeeds(text, from, limit_, pieces_, lineStart_, count_);
    } else {
        // A line takes a byte at least: room for as many lines as bytes.
        growRoom(kept_, keptRoom_, keptCount_, text.size() + 1, limit_);
        KeptCount kept{text,
                       kept_.get() + keptCount_,
                       kept_.get() + keptRoom_,
                       passOver_.byFirst,
                       pieces_,
                       lineStart_,
                       extraPieces_,
                       limit_};
        keepLineFeeds(kept, from);
        pieces_ = kept.pieces;
        lineStart_ = kept.start;
        extraPieces_ = kept.extra;
        count_ = static_cast<std::size_t>(kept.pieces - kept.extra);
        keptCount_ = static_cast<std::size_t>(kept.next - kept_.get());
    }
    endOfEnded_ = lineStart_;
    piecesOfEnded_ = pieces_;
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
    if (keepsLines_) {
        growRoom(kept_, keptRoom_, keptCount_, keptCount_ + 1, limit_);
        kept_[keptCount_++] = {static_cast<std::uint32_t>(lineStart_),
                               static_cast<std::uint32_t>(text.size()),
                               static_cast<std::uint32_t>(pieces_)};
    }
    pieces_ += piecesOf(text.size() - lineStart_);
    ++count_;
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
    TextLines lines(limit, LineEnds::Counted);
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
