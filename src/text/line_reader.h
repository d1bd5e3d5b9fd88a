// Lines of the exchange file, as the program sees them.
//
// A line is everything up to and including its line feed (or up to the end
// of the file). A CR directly before the line feed is dropped, so CR LF and
// a bare LF both end a line; any other CR is an ordinary byte. Every byte,
// NUL included, is kept.
//
// A line longer than 253 characters still counts as one 254-character piece
// for every 254 characters towards the line limit and the line index.
#pragma once

#include <cstddef>
#include <string>

namespace discveil {

// Characters that fit one read of the line buffer (255 bytes with the
// string end).
inline constexpr std::size_t kPieceLength = 254;

// The number of pieces a line of `length` characters (line feed included)
// counts for.
inline unsigned piecesOf(std::size_t length) {
    return static_cast<unsigned>((length + kPieceLength - 1) / kPieceLength);
}

// Where the bytes come from: a file for the program, memory for tests.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Reads up to `capacity` bytes; returns the count, 0 at the end, -1 on error.
    virtual long read(char* buffer, std::size_t capacity) = 0;
};

// Bytes of a string held in memory.
class MemorySource : public ByteSource {
  public:
    // The string must outlive the source.
    explicit MemorySource(const std::string& bytes) : bytes_(bytes) {}
    explicit MemorySource(std::string&&) = delete;
    long read(char* buffer, std::size_t capacity) override;

  private:
    const std::string& bytes_;
    std::size_t offset_ = 0;
};

class LineReader {
  public:
    explicit LineReader(ByteSource& source) : source_(source) {}

    // Reads the next line into `line`; false at the end of the input or on a
    // read error (see failed()).
    bool next(std::string& line);
    bool failed() const { return failed_; }

  private:
    bool refill();

    ByteSource& source_;
    char buffer_[1 << 16];
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
};

// Counts pieces without keeping the lines, and stops reading as soon as the
// count exceeds `limit`: a file far beyond the limit costs only what the
// count needs. Returns min(count, limit + 1); `failed` reports a read error.
unsigned countPieces(ByteSource& source, unsigned limit, bool& failed);

}  // namespace discveil
