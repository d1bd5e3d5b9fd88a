// Number formats of the written records and trace lines.
#include "text/text_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace discveil {
namespace {

TEST(TextSinkPrint, WritesTheFixedFormatsOfTheRecords) {
    StringSink s;
    s.print("ci %.12f %.12f %.12f\n", 10.0, 20.0, 5.0);
    s.print("%.6f|%.2f|%.1f|%.0f|%.4f|%.7f|%.8f\n", 0.5, 1.005, 0.25, 2.5, 1e-5, -0.0, 36.0);
    s.print("lg%x ly%x lt%d %u %s %%\n", 20u, 255u, -3, 50000u, "ok");
    EXPECT_EQ(s.text,
              "ci 10.000000000000 20.000000000000 5.000000000000\n"
              "0.500000|1.00|0.2|2|0.0000|-0.0000000|36.00000000\n"
              "lg14 lyff lt-3 50000 ok %\n");
}

TEST(TextSinkPrint, SpellsNonFiniteValuesTheSameOnEveryPlatform) {
    StringSink s;
    s.print("%.12f %.1f %.6f %.2f\n", std::nan(""), -std::nan(""), INFINITY, -INFINITY);
    EXPECT_EQ(s.text, "nan -nan inf -inf\n");
}

TEST(TextSinkPrint, WritesTheDigitsOfHugeValues) {
    StringSink s;
    s.print("%.12f", 1e23);
    EXPECT_EQ(s.text, "99999999999999991611392.000000000000");
}

// Every length a line can have up to well past the fixed-size moves: the
// bytes arrive in order and nothing around them is touched.
TEST(CopyBytes, CopiesExactlyTheBytesAskedForAtEveryLength) {
    char from[160];
    for (int k = 0; k < 160; ++k) from[k] = static_cast<char>('A' + k % 53);
    for (std::size_t n = 0; n <= 130; ++n) {
        char to[160];
        std::memset(to, '.', sizeof to);
        copyBytes(to + 8, from + 3, n);
        SCOPED_TRACE(n);
        EXPECT_EQ(std::string(to + 8, n), std::string(from + 3, n));
        EXPECT_EQ(std::string(to, 8), std::string(8, '.'));
        EXPECT_EQ(std::string(to + 8 + n, sizeof to - 8 - n), std::string(sizeof to - 8 - n, '.'));
    }
}

}  // namespace
}  // namespace discveil
