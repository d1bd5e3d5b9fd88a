// Scanning of record fields and switch values.
#include "text/field_scan.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace discveil {
namespace {

// Checks the number scanners against fixed cases and against the C library on random text.
// scanDoubles has to agree with sscanf on how far a field reaches and with strtod on its value;
// scanDecimal and scanHex have to agree with the 64-bit strtoll and strtoull, cut to 32 bits. In
// all of them a field that does not parse leaves its variable untouched, which the tests see by
// filling it with a marker value first. The switch converters differ: they clamp, and give 0 for
// text that is no number.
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
        // Slots from the failed field onwards must still hold -7: " 1 2 x" fills two and leaves
        // the third.
        double values[3] = {-7, -7, -7};
        EXPECT_EQ(scanDoubles(c.text, values, 3), c.converted);
        EXPECT_EQ(values[0], c.first);
        EXPECT_EQ(values[1], c.second);
        EXPECT_EQ(values[2], c.third);
    }
}

// Fields as "%lf" scans them, one after the other, with strtod's value: the
// reading every faster path must give.
int scanByScanf(const char* text, double* values, int count, const char** rest) {
    int converted = 0;
    const char* p = text;
    while (converted < count) {
        double value = 0;
        int consumed = 0;
        // %n stores the number of characters read but is not counted in the result, so 1 means
        // success. At the end of the text sscanf returns EOF, which ends the loop as well.
        if (std::sscanf(p, "%lf%n", &value, &consumed) != 1) break;
        // sscanf only decides whether there is a field and where it ends; its own value is dropped
        // in favour of strtod's.
        values[converted++] = std::strtod(p, nullptr);
        // The step follows sscanf and not strtod, and the two can differ: for "1e+" sscanf takes
        // all three characters, strtod only the "1". After a failed field p stays in front of it,
        // including its white space.
        p += consumed;
    }
    *rest = p;
    return converted;
}

TEST(ScanDoubles, ReadsWhatScanfReadsOnAnyText) {
    // Texts of number-like pieces: digits, signs, points, exponents, hex
    // prefixes, infinities, NaNs, white space and stray letters.
    const char* const parts[] = {"1",
                                 "23",
                                 ".",
                                 "-",
                                 "+",
                                 "e",
                                 "E",
                                 "x",
                                 "0x",
                                 "p",
                                 "-5",
                                 "1e",
                                 "e+",
                                 "1.",
                                 ".5",
                                 "inf",
                                 "nan",
                                 "nan(",
                                 ")",
                                 "ity",
                                 "a",
                                 " ",
                                 "  ",
                                 "\t",
                                 "\r",
                                 "7.25",
                                 "1e308",
                                 "1e-400",
                                 "0X1P-3",
                                 "infinity",
                                 "9999999999999999999999"};
    // The fixed seed makes each run try the same texts, so a failure can be repeated.
    std::mt19937 random(11);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // Up to eight pieces against seven slots also tests the limit: "-5" eight times in a row
        // is eight fields without a space, and both scans must stop after the seventh.
        const int n = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < n; ++k) text += parts[random() % (sizeof parts / sizeof parts[0])];
        double fast[7] = {-7, -7, -7, -7, -7, -7, -7};
        double slow[7] = {-7, -7, -7, -7, -7, -7, -7};
        const char* fastRest = nullptr;
        const char* slowRest = nullptr;
        const int fastCount = scanDoubles(text.c_str(), fast, 7, &fastRest);
        const int slowCount = scanByScanf(text.c_str(), slow, 7, &slowRest);
        // Equal counts have to be certain before the loop below compares slot by slot.
        ASSERT_EQ(fastCount, slowCount) << "'" << text << "'";
        // Both pointers lead into the same unchanged string, so equal addresses mean equal reach.
        ASSERT_EQ(fastRest, slowRest) << "'" << text << "'";
        for (int k = 0; k < fastCount; ++k) {
            // Comparing bytes tells -0 from 0, which == does not. NaN is the exception: any NaN
            // matches any other, whatever its bits.
            ASSERT_TRUE(std::memcmp(&fast[k], &slow[k], sizeof(double)) == 0 ||
                        (std::isnan(fast[k]) && std::isnan(slow[k])))
                << "'" << text << "' field " << k;
        }
    }
}

TEST(ScanDoubles, ReadsPlainDecimalsToTheBitStrtodGives) {
    // Up to 18 digits with a point anywhere: the short ones take the exact
    // division, the long ones strtod itself; both must give strtod's bits.
    std::mt19937 random(3);
    for (int round = 0; round < 200000; ++round) {
        std::string text = random() % 2 ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 18);
        // The range goes past the last digit on purpose. With 3 digits, 0 gives ".ddd", 2 gives
        // "dd.d", and 3 or 4 are never reached by k, so the number has no point.
        const int point = static_cast<int>(random() % (digits + 2));
        for (int k = 0; k < digits; ++k) {
            if (k == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        double value = -7;
        ASSERT_EQ(scanDoubles(text.c_str(), &value, 1), 1) << text;
        const double expected = std::strtod(text.c_str(), nullptr);
        // The byte comparison also catches a lost sign on texts such as "-0.0".
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
    }
}

TEST(ScanIntegers, ReadWhatStrtollAndStrtoullRead) {
    // Short and long numbers, signs, base prefixes, white space, stray letters.
    const char* const parts[] = {
        "0",  "7",  "12",      "999999999", "1000000000", "2147483648",
        "-",  "+",  " ",       "\t",        "x",          "0x",
        "0X", "ff", "FFFFFFF", "10000000",  "g",          "99999999999999999999",
        "a",  "-1"};
    std::mt19937 random(5);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int n = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < n; ++k) text += parts[random() % (sizeof parts / sizeof parts[0])];
        char* end = nullptr;
        // If nothing converts, strtoll sets end to the start of the text; that is how the test
        // knows whether scanDecimal should report a value.
        const long long decimal = std::strtoll(text.c_str(), &end, 10);
        int value = -7;
        ASSERT_EQ(scanDecimal(text.c_str(), value), end != text.c_str()) << "'" << text << "'";
        if (end != text.c_str()) {
            // Only the low 32 bits count: 2147483648 becomes 0x80000000, which is -2147483648 as
            // an int.
            ASSERT_EQ(value, static_cast<int>(static_cast<std::uint32_t>(decimal)))
                << "'" << text << "'";
        }
        // This call overwrites end, so the decimal checks have to be finished. A minus sign wraps
        // in 64 bits: "-1" becomes all ones, and its low half is -1 again.
        const unsigned long long hex = std::strtoull(text.c_str(), &end, 16);
        value = -7;
        ASSERT_EQ(scanHex(text.c_str(), value), end != text.c_str()) << "'" << text << "'";
        if (end != text.c_str()) {
            ASSERT_EQ(value, static_cast<int>(static_cast<std::uint32_t>(hex)))
                << "'" << text << "'";
        }
    }
}

TEST(ScanDoubles, ReadsNonFiniteValues) {
    double values[3] = {0, 0, 0};
    EXPECT_EQ(scanDoubles(" nan inf -inf", values, 3), 3);
    // NaN is not equal even to itself, so EXPECT_EQ cannot be used here.
    EXPECT_TRUE(std::isnan(values[0]));
    EXPECT_EQ(values[1], INFINITY);
    EXPECT_EQ(values[2], -INFINITY);
}

TEST(ScanDoubles, ReadsTheCorrectlyRoundedValue) {
    // Decimals that a scan rounding twice through long double reads one bit off.
    const struct {
        const char* text;
        // Hexadecimal constants spell out the bits of the double, so the expected value does not
        // depend on a decimal conversion.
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
        // The comparison is exact, with no tolerance, because a difference in the last bit is what
        // the test looks for.
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ScanDoubles, ValueAndReachAgreeWithTheScanAtItsEdges) {
    // "1e" and "1e+" are read as 1 and the scan goes past the "e"; "nan(1)"
    // is NaN and the scan stops after "nan".
    double values[2] = {0, 0};
    // If the scan went on from where strtod stops, the second field would begin at "e+" and the
    // count would be 1.
    EXPECT_EQ(scanDoubles(" 1e+ 2", values, 2), 2);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    // The second field would begin at "(1)", which is no number, so the 3 is never reached.
    EXPECT_EQ(scanDoubles(" nan(1) 3", values, 2), 1);
    EXPECT_TRUE(std::isnan(values[0]));
}

struct IntCase {
    const char* text;
    bool hex;
    bool converted;
    // 7 is the value set before the scan, so in a case that does not convert it means "kept".
    int value;
};

// 4294967297 is 2^32 + 1, and cutting off the upper half leaves 1. The clamp to 64 bits comes
// before the cut, which is why twenty nines end as -1 and not as the largest int.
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
    // Here the value is clamped to the int range. Cutting it to 32 bits, as scanDecimal does,
    // would give 1215752191.
    EXPECT_EQ(switchInteger("99999999999"), INT_MAX);
    EXPECT_EQ(switchInteger("-99999999999"), INT_MIN);
    EXPECT_EQ(switchNumber("-2.5"), -2.5);
    EXPECT_EQ(switchNumber("x"), 0);
}

}  // namespace
}  // namespace discveil
