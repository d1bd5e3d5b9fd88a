// The work file's sink: what reaches the file, and in what blocks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "run/file_io.h"

namespace discveil {
namespace {

constexpr long kBlock = 1 << 16;

long sizeOnDisk(std::FILE* file) {
    struct stat status;
    return fstat(fileno(file), &status) == 0 ? static_cast<long>(status.st_size) : -1;
}

std::string contents(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return text;
}

enum class Way { Line, Write, CrLfRun };

struct Piece {
    Way way;  // writeLine, write, or writeCrLfLines (text: whole lines ending in CR LF)
    std::string text;
};

// Lines as the exchange file holds them, each ending in CR LF.
std::string crLfRun(int lines, std::size_t length, char fill) {
    std::string run;
    for (int k = 0; k < lines; ++k) run += std::string(length + k % 7, fill) + "\r\n";
    return run;
}

// Lines of many lengths, a line longer than a block, a write of several
// blocks at once and runs of echoed lines short and long: before the flush
// the file only ever grows by whole blocks, whatever the lengths, and at the
// end it holds every byte with each line feed as CR LF and each run as it
// was.
TEST(FileSink, WritesWholeBlocksOnlyAndEveryByteInOrder) {
    std::vector<Piece> pieces;
    for (int k = 0; k < 3000; ++k)
        pieces.push_back({Way::Line, std::string(k % 300, 'a' + k % 26)});
    pieces.push_back({Way::Line, std::string(3 * kBlock + 17, 'L')});
    pieces.push_back({Way::Write, "x\ny\n"});
    pieces.push_back({Way::CrLfRun, crLfRun(40, 30, 'r')});
    pieces.push_back({Way::Write, std::string(2 * kBlock + 5, 'W') + "\n"});
    pieces.push_back({Way::CrLfRun, crLfRun(5000, 60, 'R')});  // several blocks
    for (int k = 0; k < 500; ++k) pieces.push_back({Way::Line, std::string(k, 'b')});

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::setvbuf(file, nullptr, _IONBF, 0);
    std::string expected;
    {
        FileSink sink(file, true);
        for (const Piece& piece : pieces) {
            switch (piece.way) {
                case Way::Line:
                    sink.writeLine(piece.text.data(), piece.text.size());
                    expected += piece.text + "\r\n";
                    break;
                case Way::Write:
                    sink.write(piece.text.data(), piece.text.size());
                    for (char c : piece.text)
                        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
                    break;
                case Way::CrLfRun:
                    sink.writeCrLfLines(piece.text.data(), piece.text.size());
                    expected += piece.text;
                    break;
            }
            const long size = sizeOnDisk(file);
            ASSERT_EQ(size % kBlock, 0) << "after " << expected.size() << " bytes";
            ASSERT_LE(size, static_cast<long>(expected.size()));
            ASSERT_GT(size + kBlock, static_cast<long>(expected.size()));
        }
        ASSERT_TRUE(sink.flush());
    }
    EXPECT_EQ(contents(file), expected);
    std::fclose(file);
}

// Without CR LF a line feed stays one byte; a block boundary inside the
// line end changes nothing.
TEST(FileSink, SplitsALineEndAcrossTwoBlocksUnchanged) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::setvbuf(file, nullptr, _IONBF, 0);
    const std::string first(kBlock - 1, 'q');
    {
        FileSink sink(file, true);
        sink.writeLine(first.data(),
                       first.size());  // its CR ends the block, its LF starts the next
        EXPECT_EQ(sizeOnDisk(file), kBlock);
        sink.writeLine("z", 1);
        ASSERT_TRUE(sink.flush());
    }
    EXPECT_EQ(contents(file), first + "\r\nz\r\n");
    std::fclose(file);

    // Without CR LF line ends, echoed runs lose their CRs.
    file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        FileSink sink(file, false);
        sink.writeLine(first.data(), first.size());
        sink.write("a\nb", 3);
        sink.writeCrLfLines("c\r\n\r\nd\r\r\n", 9);
        ASSERT_TRUE(sink.flush());
    }
    EXPECT_EQ(contents(file), first + "\na\nbc\n\nd\r\n");
    std::fclose(file);
}

}  // namespace
}  // namespace discveil
