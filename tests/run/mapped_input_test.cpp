// The mapped exchange file: the bytes it shows, and a file cut short under
// the mapping while it is read.
#ifndef _WIN32

#include "run/mapped_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "run/exchange_input.h"

namespace discveil {
namespace {

class ScratchFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/discveil-mapped-XXXXXX";
        descriptor_ = mkstemp(pattern);
        ASSERT_GE(descriptor_, 0);
        path_ = pattern;
    }
    void TearDown() override {
        close(descriptor_);
        unlink(path_.c_str());
    }
    void fill(const std::string& bytes) {
        ASSERT_EQ(ftruncate(descriptor_, 0), 0);
        ASSERT_EQ(pwrite(descriptor_, bytes.data(), bytes.size(), 0),
                  static_cast<ssize_t>(bytes.size()));
    }
    int descriptor_ = -1;
    std::string path_;
};

std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>('a' + k % 23);
    return bytes;
}

TEST_F(ScratchFile, MapsTheFileAsItIs) {
    const std::string bytes = patterned(3 * 4096 + 123);
    fill(bytes);
    MappedInput input;
    ASSERT_TRUE(input.map(descriptor_, path_.c_str(), bytes.size()));
    EXPECT_EQ(input.view(), bytes);
    EXPECT_FALSE(input.lost());
    MappedInput second;  // one guarded mapping at a time
    EXPECT_FALSE(second.map(descriptor_, path_.c_str(), bytes.size()));
}

// Cut to one page, the file leaves the mapping's later pages without
// bytes: reading them gives zeros instead of a bus error, and the mapping
// says that its input was lost, even once the file has grown back. The page
// still in the file keeps its bytes.
TEST_F(ScratchFile, AFileCutShortUnderTheMappingReadsAsZerosAndIsLost) {
    const long page = sysconf(_SC_PAGESIZE);
    const std::string bytes = patterned(static_cast<std::size_t>(4 * page + 10));
    fill(bytes);
    {
        MappedInput input;
        ASSERT_TRUE(input.map(descriptor_, path_.c_str(), bytes.size()));
        ASSERT_EQ(ftruncate(descriptor_, page), 0);
        const std::string_view view = input.view();
        EXPECT_EQ(view.substr(0, static_cast<std::size_t>(page)),
                  std::string_view(bytes).substr(0, static_cast<std::size_t>(page)));
        std::size_t zeros = 0;
        for (std::size_t k = static_cast<std::size_t>(page); k < view.size(); ++k)
            zeros += view[k] == '\0';
        EXPECT_EQ(zeros, view.size() - static_cast<std::size_t>(page));
        // Grown back to its size, the file would pass for whole: the pages
        // that faulted are remembered.
        ASSERT_EQ(ftruncate(descriptor_, static_cast<off_t>(bytes.size())), 0);
        EXPECT_TRUE(input.lost());
    }
    // Unmapped, the guard is gone and a new mapping starts clean.
    fill(bytes);
    MappedInput again;
    ASSERT_TRUE(again.map(descriptor_, path_.c_str(), bytes.size()));
    EXPECT_EQ(again.view(), bytes);
    EXPECT_FALSE(again.lost());
}

// Cut short within its last page, the file does not fault: the rest of the
// page reads as zeros. Its size tells the mapping all the same.
TEST_F(ScratchFile, AFileCutShortWithinItsLastPageIsLostToo) {
    const long page = sysconf(_SC_PAGESIZE);
    const std::string bytes = patterned(static_cast<std::size_t>(2 * page - 100));
    fill(bytes);
    MappedInput input;
    ASSERT_TRUE(input.map(descriptor_, path_.c_str(), bytes.size()));
    EXPECT_FALSE(input.lost());
    ASSERT_EQ(ftruncate(descriptor_, page + 50), 0);
    EXPECT_EQ(input.view()[static_cast<std::size_t>(page + 60)], '\0');
    EXPECT_TRUE(input.lost());
}

// Taking in a file: mapped, with its lines counted, unless it is larger
// than the count can need; such a file is read, only as far as the count
// needs, and refused by the count all the same.
TEST_F(ScratchFile, TakesInSmallFilesMappedAndOversizedOnesRead) {
    fill("hq\r\nci 0 0 1\r\nlast");
    {
        std::FILE* file = fdopen(dup(descriptor_), "rb");
        ASSERT_NE(file, nullptr);
        ExchangeInput input;
        TextLines lines(50000);
        ASSERT_TRUE(takeInExchangeFile(file, path_.c_str(), input, lines));
        std::fclose(file);
        EXPECT_TRUE(input.mapped.mapped());
        EXPECT_EQ(input.view(), "hq\r\nci 0 0 1\r\nlast");
        EXPECT_EQ(lines.pieces(), 3u);
        EXPECT_FALSE(lines.overLimit());
    }
    const unsigned limit = 10;
    const std::string tooLarge((limit + 1) * 255 + (1u << 16) + 1, '\n');
    fill(tooLarge);
    std::FILE* file = fdopen(dup(descriptor_), "rb");
    ASSERT_NE(file, nullptr);
    ExchangeInput input;
    TextLines lines(limit);
    ASSERT_TRUE(takeInExchangeFile(file, path_.c_str(), input, lines));
    std::fclose(file);
    EXPECT_FALSE(input.mapped.mapped());
    EXPECT_TRUE(lines.overLimit());
    EXPECT_LT(input.view().size(), tooLarge.size());
}

}  // namespace
}  // namespace discveil

#endif
