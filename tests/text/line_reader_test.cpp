// Lines and pieces of the exchange file.
#include "text/line_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace discveil {
namespace {

// Hands out the bytes in chunks of a fixed size, so line ends fall across
// reads.
class ChunkedSource : public ByteSource {
  public:
    ChunkedSource(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
    // Returns the smallest of chunk size, buffer size and bytes left; once everything is handed
    // out that is 0, the sign for the end of the data.
    long read(char* buffer, std::size_t capacity) override {
        std::size_t count = std::min({chunk_, capacity, bytes_.size() - offset_});
        bytes_.copy(buffer, count, offset_);
        offset_ += count;
        return static_cast<long>(count);
    }

  private:
    std::string bytes_;
    std::size_t chunk_;
    // Never exceeds bytes_.size(), so the subtraction in read cannot wrap and copy gets a valid
    // position.
    std::size_t offset_ = 0;
};

class FailingSource : public ByteSource {
  public:
    // A negative count reports a read error, as opposed to 0 for the end.
    long read(char*, std::size_t) override { return -1; }
};

std::vector<std::string> readAll(const std::string& bytes, std::size_t chunk) {
    ChunkedSource source(bytes, chunk);
    LineReader reader(source);
    std::vector<std::string> lines;
    // The lines keep their line feed, so a last line without one can be told apart in the result.
    for (std::string line; reader.next(line);) lines.push_back(line);
    return lines;
}

struct LineCase {
    const char* why;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(LineReader, TurnsCrLfIntoOneLineFeedAndKeepsEveryOtherByte) {
    const LineCase cases[] = {
        {"CR LF", "ab\r\ncd\r\n", {"ab\n", "cd\n"}},
        {"bare LF", "ef\ngh\n", {"ef\n", "gh\n"}},
        {"lone CR is a byte", "ij\rkl\r\n", {"ij\rkl\n"}},
        {"only the last CR collapses", "mn\r\r\n", {"mn\r\n"}},
        {"Ctrl-Z is a byte", "op\r\n\x1aqr\r\n", {"op\n", "\x1aqr\n"}},
        {"NUL bytes pass", std::string("a\0b\r\n", 5), {std::string("a\0b\n", 4)}},
        {"no final line end", "st\r\nuv", {"st\n", "uv"}},
        {"CR at the very end", "w\r", {"w\r"}},
        {"empty lines", "\r\n\n", {"\n", "\n"}},
        {"empty input", "", {}},
    };
    for (const LineCase& c : cases) {
        // With chunk 1 every CR and its LF arrive in separate reads, so the reader has to remember
        // a CR until it has seen the next byte. With 1000 each input comes in one read.
        for (std::size_t chunk : {1u, 2u, 3u, 1000u}) {
            SCOPED_TRACE(std::string(c.why) + ", chunk " + std::to_string(chunk));
            EXPECT_EQ(readAll(c.bytes, chunk), c.lines);
        }
    }
}

TEST(LineReader, ReportsAReadError) {
    FailingSource source;
    LineReader reader(source);
    std::string line;
    EXPECT_FALSE(reader.next(line));
    // next returns false at the end of the input as well; only failed tells the two apart.
    EXPECT_TRUE(reader.failed());
}

struct PieceCase {
    std::size_t characters;  // before the line end
    unsigned pieces;
};

// With the line feed, n characters take (n + 1) / 254 pieces, rounded up: 253 makes 254 and fits
// one piece, 254 makes 255 and needs two, and 100000 needs 394.
TEST(CountPieces, CountsOnePieceForEvery254Characters) {
    // The line feed belongs to the line; CR LF counts as one character.
    const PieceCase cases[] = {{0, 1},   {252, 1}, {253, 1}, {254, 2},     {255, 2},
                               {300, 2}, {507, 2}, {508, 3}, {100000, 394}};
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.characters);
        const std::string line = std::string(c.characters, 'x') + "\r\n";
        MemorySource source(line);
        // Starting with true shows that countPieces itself clears the flag.
        bool failed = true;
        EXPECT_EQ(countPieces(source, 50000, failed), c.pieces);
        EXPECT_FALSE(failed);
        // piecesOf expects a length that already includes the line feed.
        EXPECT_EQ(piecesOf(c.characters + 1), c.pieces);
    }
}

TEST(CountPieces, CountsALastLineWithoutLineEnd) {
    const std::string twoLines = "a\nbc", onePiece(254, 'y'), nothing;
    MemorySource one(twoLines);
    bool failed = false;
    EXPECT_EQ(countPieces(one, 50000, failed), 2u);
    MemorySource exact(onePiece);
    // 254 characters fill a piece exactly, and the end of the input must not open another, empty
    // one.
    EXPECT_EQ(countPieces(exact, 50000, failed), 1u);
    MemorySource empty(nothing);
    EXPECT_EQ(countPieces(empty, 50000, failed), 0u);
}

TEST(CountPieces, CrLfSplitAcrossReadsCountsLikeOneLineFeed) {
    // If the CR were counted, it would be character 254 and fill the piece, and the LF would start
    // a second one.
    const std::string line = std::string(253, 'x') + "\r\n";
    ChunkedSource source(line, 254);  // the CR ends the first read
    bool failed = false;
    EXPECT_EQ(countPieces(source, 50000, failed), 1u);
}

TEST(CountPieces, StopsReadingOnceTheLimitIsPassed) {
    // A source that would go on for ever; the count must stop at limit + 1.
    class Endless : public ByteSource {
      public:
        long read(char* buffer, std::size_t capacity) override {
            // Each "z" and line feed form a piece of two bytes, so 50001 pieces take 100002 bytes,
            // well below the 262144 allowed further down.
            for (std::size_t k = 0; k < capacity; ++k) buffer[k] = k % 2 ? '\n' : 'z';
            // Adds up the bytes delivered, not the number of calls.
            reads += capacity;
            return static_cast<long>(capacity);
        }
        std::size_t reads = 0;
    } endless;
    bool failed = false;
    EXPECT_EQ(countPieces(endless, 50000, failed), 50001u);
    EXPECT_LT(endless.reads, 4u * 65536u) << "read only what the count needs";
}

// Character by character, as a line buffer of 255 bytes reads the text after
// CR LF became LF: a piece ends at a line feed or after 254 characters.
unsigned piecesOneByOne(const std::string& bytes) {
    unsigned pieces = 0;
    std::size_t inPiece = 0;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        // Only a CR directly before an LF is skipped; any other CR takes up a place in the piece.
        if (bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') continue;
        // The increment must stay on the left, where it runs for every byte. A line feed that is
        // itself character 254 closes one piece, not two.
        if (++inPiece == 254 || bytes[k] == '\n') {
            ++pieces;
            inPiece = 0;
        }
    }
    // A started piece at the end of the input counts as a whole one.
    return pieces + (inPiece > 0);
}

TEST(CountPieces, AgreesWithACharacterByCharacterCount) {
    std::mt19937 random(17);
    const char alphabet[] = {'a', '\r', '\n', '\0'};
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        // At most 39 runs of at most 799 bytes make 31161 bytes, and so fewer pieces than the
        // limit of 50000, which therefore never cuts a count short. Zero runs test the empty
        // input.
        const int runs = static_cast<int>(random() % 40);
        for (int r = 0; r < runs; ++r) {
            // Runs of one byte, long enough to cross piece and read boundaries,
            // often ending right at a piece's end.
            const unsigned kind = random() % 3;
            // The second kind gives 250 to 257 bytes, close to the 254 where a piece ends.
            const std::size_t length = kind == 0   ? random() % 800
                                       : kind == 1 ? 250 + random() % 8
                                                   : random() % 4;
            bytes.append(length, alphabet[random() % sizeof alphabet]);
        }
        const std::size_t chunk = 1 + random() % 300;
        ChunkedSource source(bytes, chunk);
        bool failed = true;
        ASSERT_EQ(countPieces(source, 50000, failed), piecesOneByOne(bytes)) << "round " << round;
        EXPECT_FALSE(failed);
    }
}

TEST(CountPieces, ExactlyTheLimitIsNotTooMany) {
    std::string lines;
    for (int k = 0; k < 50000; ++k) lines += "z\r\n";
    MemorySource atLimit(lines);
    bool failed = false;
    EXPECT_EQ(countPieces(atLimit, 50000, failed), 50000u);
    lines += "z\r\n";
    MemorySource over(lines);
    // One piece more returns limit + 1, the result that tells a caller there are too many.
    EXPECT_EQ(countPieces(over, 50000, failed), 50001u);
}

}  // namespace
}  // namespace discveil
