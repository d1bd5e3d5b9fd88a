// Lines and pieces of the exchange file.
#include "text/lines.h"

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
    long read(char* buffer, std::size_t capacity) override {
        std::size_t count = std::min({chunk_, capacity, bytes_.size() - offset_});
        bytes_.copy(buffer, count, offset_);
        offset_ += count;
        return static_cast<long>(count);
    }

  private:
    std::string bytes_;
    std::size_t chunk_;
    std::size_t offset_ = 0;
};

class FailingSource : public ByteSource {
  public:
    long read(char*, std::size_t) override { return -1; }
};

// Reads bytes through a source in chunks, finding the lines.
struct Read {
    ByteBuffer bytes;
    TextLines lines{50000};
    bool ok = false;
};

void read(ByteSource& source, Read& r) { r.ok = readLines(source, r.bytes, r.lines); }

// The lines of bytes read in chunks, each written back with one line feed
// where it had a line end.
std::vector<std::string> readAll(const std::string& bytes, std::size_t chunk) {
    ChunkedSource source(bytes, chunk);
    Read r;
    read(source, r);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.bytes.view(), bytes);
    EXPECT_EQ(r.lines.pieces(), countPieces(bytes, 50000));
    std::vector<std::string> lines;
    for (std::size_t k = 0; k < r.lines.count(); ++k) {
        const Line line = r.lines.line(r.bytes.view(), k);
        lines.push_back(std::string(line.text) + (line.ended ? "\n" : ""));
    }
    return lines;
}

struct LineCase {
    const char* why;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(TextLines, TurnsCrLfIntoOneLineFeedAndKeepsEveryOtherByte) {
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
        for (std::size_t chunk : {1u, 2u, 3u, 1000u}) {
            SCOPED_TRACE(std::string(c.why) + ", chunk " + std::to_string(chunk));
            EXPECT_EQ(readAll(c.bytes, chunk), c.lines);
        }
    }
}

TEST(ReadLines, ReportsAReadError) {
    FailingSource source;
    Read r;
    read(source, r);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.bytes.view(), "");
}

TEST(ReadLines, StopsReadingOnceTheLimitIsPassed) {
    // A source that would go on for ever; the count must stop at limit + 1.
    class Endless : public ByteSource {
      public:
        explicit Endless(char filler) : filler_(filler) {}
        long read(char* buffer, std::size_t capacity) override {
            for (std::size_t k = 0; k < capacity; ++k) buffer[k] = k % 2 ? filler_ : 'z';
            reads += capacity;
            return static_cast<long>(capacity);
        }
        std::size_t reads = 0;

      private:
        char filler_;
    };
    for (char filler : {'\n', 'y'}) {
        SCOPED_TRACE(filler == '\n' ? "short lines" : "no line feed at all");
        Endless endless(filler);
        Read r;
        read(endless, r);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.lines.pieces(), 50001u);
        EXPECT_TRUE(r.lines.overLimit());
        // 50001 lines of two bytes, or 50001 pieces of 254 characters, and
        // at most one read of 64 KiB more.
        const std::size_t needed = filler == '\n' ? 2 * 50001 : 254 * 50001;
        EXPECT_LE(endless.reads, needed + 65536) << "read only what the count needs";
        EXPECT_EQ(r.bytes.view().size(), endless.reads);
    }
}

TEST(ReadLines, TakesAFileWhoseSizeIsKnownInOneAllocation) {
    class Sized : public ChunkedSource {
      public:
        Sized(std::string bytes) : ChunkedSource(bytes, 1000), size_(bytes.size()) {}
        std::size_t sizeHint() const override { return size_; }

      private:
        std::size_t size_;
    };
    const std::string text(200000, 'q');
    Sized source(text + "\n");
    Read r;
    read(source, r);
    const char* where = r.bytes.view().data();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.bytes.view().size(), text.size() + 1);
    EXPECT_EQ(r.bytes.spare(), 1u) << "the one spare byte for the read that finds the end";
    EXPECT_EQ(r.lines.count(), 1u);
    EXPECT_EQ(r.lines.line(r.bytes.view(), 0).text.data(), where);
}

// Lines found as chunks come in are the lines of the whole, wherever the
// chunks end (a CR LF split between two of them included).
TEST(TextLines, FindsTheSameLinesWhereverTheChunksEnd) {
    const std::string samples[] = {std::string(253, 'x') + "\r\n" + std::string(300, 'y'),
                                   "a\r\nb\r\r\nc\r", std::string(508, 'z') + "\n\n"};
    for (const std::string& bytes : samples) {
        TextLines whole(1u << 30);
        whole.index(bytes);
        for (std::size_t chunk : {1u, 2u, 15u, 16u, 17u, 253u, 254u, 255u, 1000u}) {
            TextLines lines(1u << 30);
            for (std::size_t at = 0; at < bytes.size(); at += chunk) {
                lines.add(std::string_view(bytes).substr(0, at + chunk), at);
            }
            lines.finish(bytes);
            EXPECT_EQ(lines.pieces(), whole.pieces()) << "chunk " << chunk;
            ASSERT_EQ(lines.count(), whole.count()) << "chunk " << chunk;
            for (std::size_t k = 0; k < lines.count(); ++k) {
                EXPECT_EQ(lines.line(bytes, k).text, whole.line(bytes, k).text);
                EXPECT_EQ(lines.line(bytes, k).ended, whole.line(bytes, k).ended);
            }
        }
    }
}

struct PieceCase {
    std::size_t characters;  // before the line end
    unsigned pieces;
};

TEST(CountPieces, CountsOnePieceForEvery254Characters) {
    // The line feed belongs to the line; CR LF counts as one character.
    const PieceCase cases[] = {{0, 1},   {252, 1}, {253, 1}, {254, 2},     {255, 2},
                               {300, 2}, {507, 2}, {508, 3}, {100000, 394}};
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.characters);
        const std::string line = std::string(c.characters, 'x') + "\r\n";
        EXPECT_EQ(countPieces(line, 50000), c.pieces);
        EXPECT_EQ(piecesOf(c.characters + 1), c.pieces);
    }
}

TEST(CountPieces, CountsALastLineWithoutLineEnd) {
    EXPECT_EQ(countPieces("a\nbc", 50000), 2u);
    EXPECT_EQ(countPieces(std::string(254, 'y'), 50000), 1u);
    EXPECT_EQ(countPieces("", 50000), 0u);
}

// Character by character, as a line buffer of 255 bytes reads the text after
// CR LF became LF: a piece ends at a line feed or after 254 characters.
unsigned piecesOneByOne(const std::string& bytes) {
    unsigned pieces = 0;
    std::size_t inPiece = 0;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') continue;
        if (++inPiece == 254 || bytes[k] == '\n') {
            ++pieces;
            inPiece = 0;
        }
    }
    return pieces + (inPiece > 0);
}

TEST(CountPieces, AgreesWithACharacterByCharacterCount) {
    std::mt19937 random(17);
    const char alphabet[] = {'a', '\r', '\n', '\0'};
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        const int runs = static_cast<int>(random() % 40);
        for (int r = 0; r < runs; ++r) {
            // Runs of one byte, long enough to cross piece and read boundaries,
            // often ending right at a piece's end.
            const unsigned kind = random() % 3;
            const std::size_t length = kind == 0   ? random() % 800
                                       : kind == 1 ? 250 + random() % 8
                                                   : random() % 4;
            bytes.append(length, alphabet[random() % sizeof alphabet]);
        }
        ASSERT_EQ(countPieces(bytes, 50000), piecesOneByOne(bytes)) << "round " << round;
    }
}

// Lines split by hand, byte by byte, each with one line feed where it had
// a line end.
std::vector<std::string> splitOneByOne(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : bytes) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line + "\n");
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The same lines as the count finds them, each with one line feed where it
// had a line end.
std::vector<std::string> splitByTheCount(const std::string& bytes) {
    TextLines lines(50000);
    lines.index(bytes);
    std::vector<std::string> found;
    for (std::size_t k = 0; k < lines.count(); ++k) {
        const Line line = lines.line(bytes, k);
        found.push_back(std::string(line.text) + (line.ended ? "\n" : ""));
    }
    return found;
}

TEST(TextLines, AgreeWithASplitByHandAcrossTheBlocksOfTheScan) {
    std::mt19937 random(23);
    const char alphabet[] = {'a', '\r', '\n', '\0', 'b'};
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const int runs = static_cast<int>(random() % 30);
        for (int r = 0; r < runs; ++r) {
            // Often about one or two blocks of the scan long (32 and 64 bytes).
            const unsigned kind = random() % 4;
            const std::size_t length = kind == 0   ? 30 + random() % 5
                                       : kind == 1 ? 62 + random() % 5
                                                   : random() % 140;
            bytes.append(length, alphabet[random() % sizeof alphabet]);
        }
        ASSERT_EQ(splitByTheCount(bytes), splitOneByOne(bytes)) << "round " << round;
    }
}

// Counting alone takes a block of the scan at once: its pieces, lines and
// refusal at a limit must be those of the count that keeps every line end,
// whatever the chunks the bytes come in and wherever the limit falls.
TEST(TextLines, CountingAloneAgreesWithKeepingTheLineEnds) {
    std::mt19937 random(29);
    const char alphabet[] = {'a', '\r', '\n', '\n', 'b'};
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const int runs = static_cast<int>(random() % 40);
        for (int r = 0; r < runs; ++r) {
            const unsigned kind = random() % 4;
            const std::size_t length = kind == 0   ? 240 + random() % 30
                                       : kind == 1 ? random() % 600
                                                   : random() % 6;
            bytes.append(length, alphabet[random() % sizeof alphabet]);
        }
        const unsigned limit = 1 + static_cast<unsigned>(random() % 60);
        const std::size_t chunk = 1 + random() % 300;
        TextLines kept(limit, LineEnds::Kept);
        TextLines counted(limit, LineEnds::Counted);
        bool keptGoes = true;
        bool countedGoes = true;
        for (std::size_t at = 0; at < bytes.size(); at += chunk) {
            const std::string_view soFar = std::string_view(bytes).substr(0, at + chunk);
            if (keptGoes) keptGoes = kept.add(soFar, at);
            if (countedGoes) countedGoes = counted.add(soFar, at);
            ASSERT_EQ(countedGoes, keptGoes) << "round " << round << " at " << at;
        }
        kept.finish(bytes);
        counted.finish(bytes);
        ASSERT_EQ(counted.pieces(), kept.pieces()) << "round " << round;
        ASSERT_EQ(counted.overLimit(), kept.overLimit()) << "round " << round;
        ASSERT_EQ(counted.count(), kept.count()) << "round " << round;
    }
}

// The wide scan off for one scope.
struct NarrowScan {
    NarrowScan() { allowWideScan(false); }
    ~NarrowScan() { allowWideScan(true); }
};

// The lines a count passing over `passOver` must keep, found by hand:
// every line but those of one piece (253 characters at most) ended by
// CR LF whose first byte (the CR of an empty line) is marked.
std::vector<KeptLine> keptByHand(const std::string& bytes, const PassOver& passOver,
                                 unsigned long long& piecesOfEnded, std::size_t& endOfEnded) {
    std::vector<KeptLine> kept;
    std::size_t start = 0;
    unsigned long long pieces = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] != '\n') continue;
        const bool crlf = at > start && bytes[at - 1] == '\r';
        const std::size_t characters = at - start - (crlf ? 1 : 0);
        const unsigned linePieces = piecesOf(characters + 1);
        const bool passed =
            crlf && characters <= 253 && passOver.byFirst[static_cast<unsigned char>(bytes[start])];
        if (!passed) {
            kept.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(at),
                            static_cast<std::uint32_t>(pieces)});
        }
        pieces += linePieces;
        start = at + 1;
    }
    piecesOfEnded = pieces;
    endOfEnded = start;
    if (start < bytes.size()) {
        kept.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(bytes.size()),
                        static_cast<std::uint32_t>(pieces)});
    }
    return kept;
}

std::string keptText(const TextLines& lines) {
    std::string text;
    for (std::size_t k = 0; k < lines.keptCount(); ++k) {
        const KeptLine& line = lines.kept()[k];
        text += std::to_string(line.start) + "-" + std::to_string(line.end) + "@" +
                std::to_string(line.pieceIndex) + " ";
    }
    return text;
}

std::string keptText(const std::vector<KeptLine>& kept) {
    std::string text;
    for (const KeptLine& line : kept) {
        text += std::to_string(line.start) + "-" + std::to_string(line.end) + "@" +
                std::to_string(line.pieceIndex) + " ";
    }
    return text;
}

// Random texts of CR LF lines of every length about one piece, long runs
// without a line feed (whole blocks of the wide scan) and runs of line
// feeds, counted in random chunks, passing over a random set of first
// bytes: the lines kept are those found by hand, and the wide and the
// 16-byte scan keep, count and refuse alike at every limit.
TEST(TextLines, PassOverExactlyTheMarkedLinesOfOnePieceWithEitherScan) {
    std::mt19937 random(31);
    const char firsts[] = {'#', 'z', 'c', ' ', '\r', 'p'};
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        const int lines = static_cast<int>(random() % 60);
        for (int k = 0; k < lines; ++k) {
            const unsigned kind = random() % 5;
            const std::size_t length = kind == 0   ? 250 + random() % 8
                                       : kind == 1 ? random() % 700
                                                   : random() % 12;
            std::string line(length, 'a');
            if (length > 0) line[0] = firsts[random() % sizeof firsts];
            const unsigned end = random() % 6;
            line += end == 0 ? "\n" : end == 1 ? "" : "\r\n";
            bytes += line;
        }
        PassOver passOver;
        for (char c : firsts) passOver.byFirst[static_cast<unsigned char>(c)] = random() % 2 == 0;
        const unsigned limit = round % 2 == 0 ? 50000 : 1 + static_cast<unsigned>(random() % 40);
        const std::size_t chunk = 1 + random() % 400;
        auto count = [&](bool wide) {
            allowWideScan(wide);
            TextLines lines(limit, LineEnds::Kept, passOver);
            for (std::size_t at = 0; at < bytes.size(); at += chunk) {
                if (!lines.add(std::string_view(bytes).substr(0, at + chunk), at)) break;
            }
            lines.finish(bytes);
            allowWideScan(true);
            return lines;
        };
        const TextLines wide = count(true);
        const TextLines narrow = count(false);
        TextLines counted(limit, LineEnds::Counted);
        counted.index(bytes);
        const std::string label = "round " + std::to_string(round);
        ASSERT_EQ(keptText(wide), keptText(narrow)) << label;
        ASSERT_EQ(wide.count(), narrow.count()) << label;
        ASSERT_EQ(wide.pieces(), narrow.pieces()) << label;
        ASSERT_EQ(wide.pieces(), counted.pieces()) << label;
        ASSERT_EQ(wide.overLimit(), counted.overLimit()) << label;
        ASSERT_EQ(wide.endOfEnded(), narrow.endOfEnded()) << label;
        ASSERT_EQ(wide.piecesOfEnded(), narrow.piecesOfEnded()) << label;
        if (wide.overLimit()) continue;
        unsigned long long piecesOfEnded = 0;
        std::size_t endOfEnded = 0;
        const std::vector<KeptLine> byHand = keptByHand(bytes, passOver, piecesOfEnded, endOfEnded);
        ASSERT_EQ(keptText(wide), keptText(byHand)) << label;
        ASSERT_EQ(wide.piecesOfEnded(), piecesOfEnded) << label;
        ASSERT_EQ(wide.endOfEnded(), endOfEnded) << label;
        ASSERT_EQ(wide.lastUnended(), endOfEnded < bytes.size()) << label;
    }
}

// The lines split by hand, found by the 16-byte scan as by the wide one.
TEST(TextLines, AgreeWithASplitByHandWithTheNarrowScan) {
    NarrowScan narrow;
    std::mt19937 random(37);
    for (int round = 0; round < 1000; ++round) {
        std::string bytes;
        const int runs = static_cast<int>(random() % 30);
        for (int r = 0; r < runs; ++r) bytes.append(random() % 200, "a\r\n\0b"[random() % 5]);
        ASSERT_EQ(splitByTheCount(bytes), splitOneByOne(bytes)) << "round " << round;
    }
}

// Texts whose line feeds fall on the edges of the scan's blocks (bytes 63,
// 64, 127 and 128 of a block, a CR as a block's last byte with its line feed
// in the next), long enough that the scan runs far without asking the limit,
// counted against every limit near their pieces: the wide, the 16-byte and
// the counting scan stop at the same place, keep the same lines and refuse
// alike, and the lines kept are those found by hand.
TEST(TextLines, StopAtTheSamePlaceWhereverTheLimitFallsNearTheBlockEdges) {
    const PassOver passOver = [] {
        PassOver p;
        p.byFirst[static_cast<unsigned char>('#')] = true;
        return p;
    }();
    // A line of `length` bytes with its line end ("\r\n" or "\n").
    auto line = [](std::size_t length, const char* end, char first) {
        const std::size_t ending = std::string(end).size();
        std::string text(length - ending, 'x');
        if (!text.empty()) text[0] = first;
        return text + end;
    };
    std::vector<std::string> texts;
    // Line feeds at bytes 63 and 127 of every 128, then at 64 and 128.
    for (const std::size_t shift : {0, 1}) {
        std::string text(shift, 'x');
        for (int k = 0; k < 600; ++k) text += line(64, "\r\n", "#c"[k % 3 == 0]);
        texts.push_back(text);
    }
    // A CR as the last byte of a block, its line feed the first of the next.
    {
        std::string text;
        for (int k = 0; k < 400; ++k) text += line(128, "\r\n", k % 5 == 0 ? 'c' : '#');
        texts.push_back(std::string(64, 'x') + "\n" + text);
    }
    // Bare line feeds, a piece for every byte, among a few short lines.
    {
        std::string text;
        for (int k = 0; k < 3000; ++k) text += k % 97 == 0 ? line(70, "\r\n", '#') : "\n";
        texts.push_back(text);
    }
    // Lines of several pieces and runs of empty lines between short ones.
    {
        std::mt19937 random(41);
        std::string text;
        while (text.size() < 40000) {
            const unsigned kind = random() % 4;
            const std::size_t length = kind == 0   ? 250 + random() % 10
                                       : kind == 1 ? 2 + random() % 900
                                       : kind == 2 ? 2
                                                   : 62 + random() % 6;
            text += line(length, random() % 4 == 0 ? "\n" : "\r\n", "#c"[random() % 2]);
        }
        texts.push_back(text);
    }
    for (std::size_t t = 0; t < texts.size(); ++t) {
        const std::string& bytes = texts[t];
        const unsigned total = countPieces(bytes, 1u << 30);
        for (unsigned limit = total > 300 ? total - 300 : 1; limit <= total + 1; ++limit) {
            auto count = [&](bool wide, LineEnds ends) {
                allowWideScan(wide);
                TextLines lines(limit, ends, passOver);
                const bool taken = lines.add(bytes, 0);
                allowWideScan(true);
                if (taken) lines.finish(bytes);
                return lines;
            };
            const TextLines wide = count(true, LineEnds::Kept);
            const TextLines narrow = count(false, LineEnds::Kept);
            const TextLines counted = count(true, LineEnds::Counted);
            const std::string label =
                "text " + std::to_string(t) + " limit " + std::to_string(limit);
            ASSERT_EQ(wide.overLimit(), limit < total) << label;
            ASSERT_EQ(keptText(wide), keptText(narrow)) << label;
            for (const TextLines* other : {&narrow, &counted}) {
                ASSERT_EQ(wide.pieces(), other->pieces()) << label;
                ASSERT_EQ(wide.count(), other->count()) << label;
                ASSERT_EQ(wide.endOfEnded(), other->endOfEnded()) << label;
                ASSERT_EQ(wide.piecesOfEnded(), other->piecesOfEnded()) << label;
            }
            if (wide.overLimit()) {
                // Stopped after the block of 64 bytes in which the pieces
                // passed the limit: within it, at its end or at the text's.
                ASSERT_GT(wide.piecesOfEnded(), limit) << label;
                continue;
            }
            unsigned long long piecesOfEnded = 0;
            std::size_t endOfEnded = 0;
            const std::vector<KeptLine> byHand =
                keptByHand(bytes, passOver, piecesOfEnded, endOfEnded);
            ASSERT_EQ(keptText(wide), keptText(byHand)) << label;
            ASSERT_EQ(wide.piecesOfEnded(), piecesOfEnded) << label;
            ASSERT_EQ(wide.endOfEnded(), endOfEnded) << label;
        }
    }
}

TEST(CountPieces, ExactlyTheLimitIsNotTooMany) {
    std::string lines;
    for (int k = 0; k < 50000; ++k) lines += "z\r\n";
    EXPECT_EQ(countPieces(lines, 50000), 50000u);
    lines += "z\r\n";
    EXPECT_EQ(countPieces(lines, 50000), 50001u);
}

}  // namespace
}  // namespace discveil
