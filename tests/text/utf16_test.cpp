#include "text/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Byte and unit values worked out by hand from the encodings' bit layouts.
struct RoundTrip {
    const char* what;
    std::u16string units;
    std::string bytes;
};

class Utf16RoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(Utf16RoundTrip, BothWaysGiveTheOther) {
    const RoundTrip& c = GetParam();
    EXPECT_EQ(discveil::utf8FromUtf16(c.units), c.bytes) << c.what;
    EXPECT_EQ(discveil::utf16FromUtf8(c.bytes), c.units) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Text, Utf16RoundTrip,
    ::testing::Values(
        RoundTrip{"empty", u"", ""}, RoundTrip{"ASCII", u"JWC_TEMP.TXT", "JWC_TEMP.TXT"},
        RoundTrip{"two bytes", u"\u00e9", "\xc3\xa9"},
        RoundTrip{"three bytes (a kanji)", u"\u5186", "\xe5\x86\x86"},
        RoundTrip{"a space and kanji", u"\u7530\u4e2d \u592a\u90ce",
                  "\xe7\x94\xb0\xe4\xb8\xad \xe5\xa4\xaa\xe9\x83\x8e"},
        RoundTrip{"surrogate pair: four bytes", u"\U00020bb7.svg", "\xf0\xa0\xae\xb7.svg"},
        RoundTrip{"highest code", u"\U0010ffff", "\xf4\x8f\xbf\xbf"},
        RoundTrip{"lone high surrogate", std::u16string(1, u'\xd842') + u"x", "\xed\xa1\x82x"},
        RoundTrip{"lone low surrogate", std::u16string(1, u'\xdfb7'), "\xed\xbe\xb7"},
        RoundTrip{"low before high is no pair", std::u16string{u'\xdfb7', u'\xd842'},
                  "\xed\xbe\xb7\xed\xa1\x82"}));

struct BadBytes {
    const char* what;
    std::string bytes;
    std::u16string units;
};

class Utf16BadBytes : public ::testing::TestWithParam<BadBytes> {};

TEST_P(Utf16BadBytes, EachBadByteBecomesTheReplacementCharacter) {
    const BadBytes& c = GetParam();
    EXPECT_EQ(discveil::utf16FromUtf8(c.bytes), c.units) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Text, Utf16BadBytes,
    ::testing::Values(BadBytes{"stray continuation byte",
                               "a\x80"
                               "b",
                               u"a\ufffdb"},
                      BadBytes{"overlong slash", "\xc0\xaf", u"\ufffd\ufffd"},
                      BadBytes{"truncated kanji", "\xe5\x86", u"\ufffd\ufffd"},
                      BadBytes{"kanji cut by an ASCII byte", "\xe5\x86Z", u"\ufffd\ufffdZ"},
                      BadBytes{"above U+10FFFF", "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
                      BadBytes{"Shift_JIS bytes of a kanji", "\x89\x7e", u"\ufffd~"}));

}  // namespace
