// The mapped exchange file on Windows (or Wine, in CI): writers are kept out
// while it is mapped, readers are not, and a file someone holds open for
// writing is read instead of mapped.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "run/exchange_input.h"
#include "run/platform.h"

namespace discveil {
namespace {

const char* const kName = "discveil-mapped-test.txt";

void writeFile(const std::string& bytes) {
    std::FILE* file = std::fopen(kName, "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    ASSERT_EQ(std::fclose(file), 0);
}

TEST(MappedInputWindows, KeepsWritersOutWhileMappedAndReadsAFileHeldForWriting) {
    // Two short lines and one of 5002 characters: with its line feed 5003,
    // 20 pieces of 254 (19 hold 4826). 22 pieces in all.
    const std::string bytes = "hq\r\nci 0 0 1\r\n# " + std::string(5000, 'x') + "\r\n";
    writeFile(bytes);
    {
        std::FILE* file = std::fopen(kName, "rb");
        ASSERT_NE(file, nullptr);
        ExchangeInput input;
        TextLines lines(50000, LineEnds::Counted);
        ASSERT_TRUE(takeInExchangeFile(file, kName, input, lines));
        std::fclose(file);
        EXPECT_TRUE(input.mapped.mapped());
        EXPECT_EQ(input.view(), bytes);
        EXPECT_EQ(lines.pieces(), 22u);
        std::FILE* writer = std::fopen(kName, "r+b");
        EXPECT_EQ(writer, nullptr) << "a writer got in while the file was mapped";
        if (writer != nullptr) std::fclose(writer);
        std::FILE* reader = std::fopen(kName, "rb");
        EXPECT_NE(reader, nullptr) << "a reader was kept out";
        if (reader != nullptr) std::fclose(reader);
        // Let go of, the file can be replaced, as the run replaces it.
        input.release();
        std::FILE* other = std::fopen("discveil-mapped-other.txt", "wb");
        ASSERT_NE(other, nullptr);
        std::fputs("result\r\n", other);
        std::fclose(other);
        ASSERT_TRUE(replaceFile("discveil-mapped-other.txt", kName));
        writeFile(bytes);
    }
    std::FILE* writer = std::fopen(kName, "r+b");
    ASSERT_NE(writer, nullptr) << "writers still kept out after the mapping ended";
    std::FILE* file = std::fopen(kName, "rb");
    ASSERT_NE(file, nullptr);
    {
        ExchangeInput input;
        TextLines lines(50000, LineEnds::Counted);
        ASSERT_TRUE(takeInExchangeFile(file, kName, input, lines));
        EXPECT_FALSE(input.mapped.mapped());
        EXPECT_EQ(input.view(), bytes);
        EXPECT_EQ(lines.pieces(), 22u);
    }
    std::fclose(file);
    std::fclose(writer);
    std::remove(kName);
}

}  // namespace
}  // namespace discveil

#endif
