// Scanning of record fields and switch values.
#include "text/field_scan.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace discveil {
namespace {

struct DoublesCase {
    const char* text;
    int converted;
    double first, second, third;  // -7 stands for "kept"
};

TEST(ScanDoubles, StopsAtTheFirstFieldThatDoesNotParse) {
    const DoublesCase cases[] = {
        {" 1 2 3", 3, 1, 2, 3},
        {" 1 2", 2, 1, 2, -7},
        {" 1 2 x", 2, 1, 2, -7},
        {" 1 2 1e", 3, 1, 2, 1},  // "1e" reads as 1
        {" 0x1p3 -0 1e308", 3, 8, -0.0, 1e308},
        {"", 0, -7, -7, -7},
        {" x 2 3", 0, -7, -7, -7},
    };
    for (const DoublesCase& c : cases) {
        SCOPED_TRACE(c.text);
        double values[3] = {-7, -7, -7};
        EXPECT_EQ(scanDoubles(c.text, values, 3), c.converted);
        EXPECT_EQ(values[0], c.first);
        EXPECT_EQ(values[1], c.second);
        EXPECT_EQ(values[2], c.third);
    }
}

TEST(ScanDoubles, ReadsNonFiniteValues) {
    double values[3] = {0, 0, 0};
    EXPECT_EQ(scanDoubles(" nan inf -inf", values, 3), 3);
    EXPECT_TRUE(std::isnan(values[0]));
    EXPECT_EQ(values[1], INFINITY);
    EXPECT_EQ(values[2], -INFINITY);
}

TEST(ScanDoubles, ReadsTheCorrectlyRoundedValue) {
    // Decimals that a scan rounding twice through long double reads one bit off.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"11274.1888818292", 0x1.605182d479f9dp+13},
        {"9744.081673013", 0x1.3080a7442e3e7p+13},
        {"7726.652923131845", 0x1.e2ea725f86a13p+12},
        {"5988.093559465618", 0x1.76417f3835d0fp+12},
        {"-4102.725167505841", -0x1.006b9a493e1b5p+12},
    };
    for (const auto& c : cases) {
        double value = 0;
        ASSERT_EQ(scanDoubles(c.text, &value, 1), 1) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ScanDoubles, ValueAndReachAgreeWithTheScanAtItsEdges) {
    // "1e" and "1e+" are read as 1 and the scan goes past the "e"; "nan(1)"
    // is NaN and the scan stops after "nan".
    double values[2] = {0, 0};
    EXPECT_EQ(scanDoubles(" 1e+ 2", values, 2), 2);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(scanDoubles(" nan(1) 3", values, 2), 1);
    EXPECT_TRUE(std::isnan(values[0]));
}

struct IntCase {
    const char* text;
    bool hex;
    bool converted;
    int value;
};

TEST(ScanIntegers, ReadAs64BitThenCutTo32Bits) {
    const IntCase cases[] = {
        {"5", false, true, 5},
        {" -12abc", false, true, -12},
        {"", false, false, 7},
        {"x", false, false, 7},
        {"4294967297", false, true, 1},             // 2^32 + 1
        {"99999999999999999999", false, true, -1},  // clamped to 2^63 - 1, low bits all set
        {"ff", true, true, 255},
        {"0x1F", true, true, 31},
        {"-1", true, true, -1},
        {"g", true, false, 7},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.text);
        int value = 7;
        EXPECT_EQ(c.hex ? scanHex(c.text, value) : scanDecimal(c.text, value), c.converted);
        EXPECT_EQ(value, c.value);
    }
}

TEST(SwitchValues, ConvertLikeAtoiAndAtofWithClamping) {
    EXPECT_EQ(switchInteger("12x"), 12);
    EXPECT_EQ(switchInteger(" -3"), -3);
    EXPECT_EQ(switchInteger("x"), 0);
    EXPECT_EQ(switchInteger("99999999999"), INT_MAX);
    EXPECT_EQ(switchInteger("-99999999999"), INT_MIN);
    EXPECT_EQ(switchNumber("-2.5"), -2.5);
    EXPECT_EQ(switchNumber("x"), 0);
}

}  // namespace
}  // namespace discveil
