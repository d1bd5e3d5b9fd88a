// Lines of the exchange file, as the program sees them.
//
// The whole file is held in memory (the line limit bounds what is read at
// about 12.7 MB) and its lines are found once, as it is read. A line is its
// characters up to its line feed; a CR directly before the line feed
// belongs to the line end, so CR LF and a bare LF both end a line, and any
// other CR is an ordinary byte. Every byte, NUL included, is kept.
//
// A line counts as one 254-character piece for every 254 characters (its
// line feed included) towards the line limit and the line index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace discveil {

// Characters that fit one read of the line buffer (255 bytes with the
// string end).
inline constexpr std::size_t kPieceLength = 254;

// The number of pieces a line of `length` characters (line feed included)
// counts for.
inline unsigned piecesOf(std::size_t length) {
    return static_cast<unsigned>((length + kPieceLength - 1) / kPieceLength);
}

struct Line {
    std::string_view text;  // without the line end
    bool ended = false;     // whether a line feed ended it (the last line may lack one)

    unsigned pieces() const { return piecesOf(text.size() + (ended ? 1 : 0)); }
};

// Whether a count of lines keeps where each line begins and ends, for
// line(), forEach() and the record filter, or only counts the lines and
// their pieces.
enum class LineEnds { Kept, Counted };

// Lines that a count keeping line ends may pass over without keeping
// them: a line of one piece, ended by CR LF, whose first byte is marked
// here (an empty line counts its CR as its first byte). Nothing is marked
// by default.
struct PassOver {
    bool byFirst[256] = {};
};

// A line the count kept: where it begins, where its line feed (or the end
// of the text) ends it, and the pieces of the lines before it.
struct KeptLine {
    std::uint32_t start;
    std::uint32_t end;
    std::uint32_t pieceIndex;
};

// The lines of a text, found as its bytes come in, and their pieces, counted
// up to a limit: once the pieces exceed it, nothing more is taken in.
class TextLines {
  public:
    explicit TextLines(unsigned limit, LineEnds ends = LineEnds::Kept,
                       const PassOver& passOver = PassOver());

    // Takes in text[from, end): the bytes that came in since the last call.
    // False once the pieces so far exceed the limit.
    bool add(std::string_view text, std::size_t from);
    // Ends the text: a last line without line feed is a line too.
    void finish(std::string_view text);

    // Finds every line of a text held in memory.
    void index(std::string_view text);

    // Calls each(line) for the lines in order while it returns true (a
    // count that kept every line: nothing passed over).
    template <typename Each>
    void forEach(std::string_view text, Each each) const {
        for (std::size_t k = 0; k < count_; ++k) {
            if (!each(line(text, k))) return;
        }
    }

    // min(pieces, limit + 1).
    unsigned pieces() const;
    bool overLimit() const { return pieces_ > limit_; }
    unsigned limit() const { return limit_; }
    std::size_t count() const { return count_; }
    // The k-th line (a count that kept every line: nothing passed over).
    Line line(std::string_view text, std::size_t k) const {
        const KeptLine& kept = kept_[k];
        std::size_t end = kept.end;
        const bool ended = !(lastUnended_ && k + 1 == count_);
        if (ended && end > kept.start && text[end - 1] == '\r') --end;
        // Within the text by construction: no bounds check needed.
        return {std::string_view(text.data() + kept.start, end - kept.start), ended};
    }

    // The lines kept, in order; the lines between two of them, and after
    // the last one up to endOfEnded(), were passed over.
    bool keepsLines() const { return keepsLines_; }
    const KeptLine* kept() const { return kept_.get(); }
    std::size_t keptCount() const { return keptCount_; }
    const PassOver& passOver() const { return passOver_; }
    // Where the lines that a line feed ends end, and their pieces (not cut
    // at the limit).
    std::size_t endOfEnded() const { return endOfEnded_; }
    unsigned long long piecesOfEnded() const { return piecesOfEnded_; }
    // Whether the last line kept is a last line without line feed.
    bool lastUnended() const { return lastUnended_; }

  private:
    unsigned limit_;
    unsigned long long pieces_ = 0;  // of the lines ended so far
    std::size_t lineStart_ = 0;      // where the line not yet ended begins
    // The lines kept, when kept, in room for keptRoom_ of them.
    bool keepsLines_;
    std::unique_ptr<KeptLine[]> kept_;
    std::size_t keptRoom_ = 0;
    std::size_t keptCount_ = 0;
    unsigned long long extraPieces_ = 0;  // of the lines kept: beyond the first of each
    std::size_t count_ = 0;
    std::size_t endOfEnded_ = 0;
    unsigned long long piecesOfEnded_ = 0;
    bool lastUnended_ = false;  // the last line has no line feed
    PassOver passOver_;
};

// Whether the count of kept line ends scans with the 32-byte compares:
// where the processor has them and they are allowed (the default; tests
// turn them off to check the 16-byte scan on the same machine).
void allowWideScan(bool allowed);
bool wideScanInUse();

// The pieces of a text held in memory: min(count, limit + 1).
unsigned countPieces(std::string_view text, unsigned limit);

// Where the bytes of a file come from.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Reads up to `capacity` bytes; returns the count, 0 at the end, -1 on error.
    virtual long read(char* buffer, std::size_t capacity) = 0;
    // How many bytes the source probably holds (0 when not known).
    virtual std::size_t sizeHint() const { return 0; }
};

// Bytes read from a file, held without being cleared first.
class ByteBuffer {
  public:
    std::string_view view() const { return {data_.get(), size_}; }
    void reserve(std::size_t capacity);
    // Room for at least `n` more bytes after the last; commit() takes them.
    char* room(std::size_t n);
    void commit(std::size_t n) { size_ += n; }
    std::size_t spare() const { return capacity_ - size_; }

  private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// The most bytes the count of lines can need to read before it knows that
// a text holds more than `limit` pieces: each piece takes at most 254
// characters and the CR of a CR LF, and one read block more.
inline std::size_t bytesTheCountMayNeed(unsigned limit) {
    return (static_cast<std::size_t>(limit) + 1) * (kPieceLength + 1) + (std::size_t{1} << 16);
}

// Reads `source` whole into `bytes`, finding its lines, but stops as soon as
// what it read holds more than the lines' limit of pieces: a file far beyond
// the limit costs only what the count needs. False on a read error.
bool readLines(ByteSource& source, ByteBuffer& bytes, TextLines& lines);

}  // namespace discveil
