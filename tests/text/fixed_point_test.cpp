// The fast "%.Nf" against the C library's, which prints the exact binary
// value rounded to nearest, ties to even.
#include "text/fixed_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace discveil {
namespace {

// Checks formatFixed by writing each value twice, once with it and once with snprintf, and
// comparing the texts. Fixed cases cover signs, carries and tiny values, then come generated ties
// and seeded random values. A last test covers the inputs formatFixed declines by returning 0,
// which the fast helper turns into "(none)"; since snprintf never prints that, a wrongly declined
// value fails the comparison too.
std::string library(double value, int decimals) {
    char buffer[400];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return std::string(buffer, static_cast<std::size_t>(length));
}

// The fast text, or "(none)" where it leaves the value to the library.
std::string fast(double value, int decimals) {
    // Eight bytes beyond kFixedTextSize keep buffer[length] inside the array even for a text of
    // full size; the '#' fill then shows whether the byte just after the text was touched.
    char buffer[kFixedTextSize + 8];
    std::memset(buffer, '#', sizeof buffer);
    const int length = formatFixed(value, decimals, buffer);
    if (length == 0) return "(none)";
    EXPECT_LE(length, kFixedTextSize);
    EXPECT_EQ(buffer[length], '#') << "wrote past its length";
    return std::string(buffer, static_cast<std::size_t>(length));
}

TEST(FormatFixed, AgreesOnTiesSignsAndCarries) {
    struct Case {
        double value;
        int decimals;
    };
    // Some cases only look like ties: 0.125 is exact and gives 0.12 at two decimals, 0.375 gives
    // 0.38, but 1.005 is stored slightly below and gives 1.00. Negative values that round to zero
    // keep their sign.
    const Case cases[] = {
        {0.5, 0},
        {1.5, 0},
        {2.5, 0},
        {-2.5, 0},
        {0.25, 1},
        {0.75, 1},
        {0.125, 2},
        {0.375, 2},
        {1.005, 2},
        {0.0001220703125, 12},
        {0.0, 12},
        {-0.0, 7},
        {-0.0000001, 6},
        {-1e-300, 12},
        {5e-324, 12},
        {9.9999999999995, 12},
        {999999999999999.9, 0},
        {999999999999999.9, 12},
        {0.9999999999999999, 12},
        {123456.000000000001, 12},
        {2.2250738585072014e-308, 12},
        {1e-12, 12},
        {5e-13, 12},
        {1.5e-12, 12},
        {2.5e-12, 12},
        {287.292591322899, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fast(c.value, c.decimals), library(c.value, c.decimals))
            << c.value << " with " << c.decimals << " decimals";
    }
}

// Exact ties at every precision: (2k + 1) / 2^(N + 1) lies halfway between
// two values of N decimals.
TEST(FormatFixed, RoundsEveryTieToEven) {
    std::mt19937_64 random(7);
    for (int decimals = 0; decimals <= 12; ++decimals) {
        for (int k = 0; k < 2000; ++k) {
            const double odd = static_cast<double>(2 * (random() % 1000000) + 1);
            // Both steps are exact, as odd stays below 2^21 and ldexp only changes the exponent.
            // With one decimal, odd 1 gives 0.25, which must become 0.2, and odd 3 gives 0.75,
            // which must become 0.8.
            const double value = std::ldexp(odd, -(decimals + 1));
            ASSERT_EQ(fast(value, decimals), library(value, decimals)) << value;
            ASSERT_EQ(fast(-value, decimals), library(-value, decimals)) << -value;
        }
    }
}

TEST(FormatFixed, AgreesOnRandomValuesOfEverySize) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> exponent(-30.0, 15.0);
    std::uniform_int_distribution<int> precision(0, 12);
    for (int k = 0; k < 300000; ++k) {
        const double magnitude = std::pow(10.0, exponent(random));
        const double value = (random() & 1) != 0 ? -magnitude : magnitude;
        // An exponent close to 15 may round up to 1e15 itself, which formatFixed declines.
        if (!(std::fabs(value) < 1e15)) continue;
        const int decimals = precision(random);
        ASSERT_EQ(fast(value, decimals), library(value, decimals)) << value << " " << decimals;
    }
    // Random bit patterns: every exponent the fast range holds, subnormals
    // included.
    for (int k = 0; k < 300000; ++k) {
        const std::uint64_t mantissa = random() & ((std::uint64_t{1} << 52) - 1);
        // Field 0 gives zero and subnormals. Field 1074 starts at 2^51, above 1e15, so the check
        // below drops the top values; infinities and NaNs need field 2047 and never arise.
        const std::uint64_t field = random() % 1075;  // exponent fields 0 to 1074
        const std::uint64_t sign = random() & (std::uint64_t{1} << 63);
        const std::uint64_t bits = sign | field << 52 | mantissa;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!(std::fabs(value) < 1e15)) continue;
        const int decimals = precision(random);
        ASSERT_EQ(fast(value, decimals), library(value, decimals)) << value << " " << decimals;
    }
}

// The bounds are a magnitude strictly below 1e15 and 0 to 12 decimals.
TEST(FormatFixed, LeavesWhatItCannotWriteToTheLibrary) {
    EXPECT_EQ(fast(1e15, 0), "(none)");
    EXPECT_EQ(fast(-1e15, 12), "(none)");
    EXPECT_EQ(fast(1e300, 3), "(none)");
    EXPECT_EQ(fast(std::nan(""), 3), "(none)");
    EXPECT_EQ(fast(INFINITY, 3), "(none)");
    EXPECT_EQ(fast(1.0, 13), "(none)");
    EXPECT_EQ(fast(1.0, -1), "(none)");
}

}  // namespace
}  // namespace discveil
