#include "text/field_scan.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace discveil {

namespace {

bool isScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A character of a plain decimal number as strtod and "%lf" both read it.
bool isPlainNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E' ||
           isScanSpace(c);
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A plain decimal number at p (leading white space, a sign, digits with at
// most one point, 15 digits at most and no exponent) that white space or the
// string end follows. Its digits make an integer m below 2^53 and it has k
// <= 15 digits after the point, so m and 10^k are exact doubles and m / 10^k
// is rounded once: the correctly rounded value, as strtod gives it. False
// for anything else, which strtod reads.
bool readPlainDecimal(const char*& p, double& value) {
    const char* c = p;
    while (isScanSpace(*c)) ++c;
    const bool negative = *c == '-';
    if (*c == '-' || *c == '+') ++c;
    std::uint64_t digits = 0;
    int count = 0;
    int afterPoint = -1;  // digits after the point; -1 without a point
    for (;; ++c) {
        if (*c >= '0' && *c <= '9') {
            if (++count > 15) return false;
            digits = digits * 10 + static_cast<std::uint64_t>(*c - '0');
            if (afterPoint >= 0) ++afterPoint;
        } else if (*c == '.' && afterPoint < 0) {
            afterPoint = 0;
        } else {
            break;
        }
    }
    if (count == 0 || !(*c == '\0' || isScanSpace(*c))) return false;
    double number = static_cast<double>(digits);
    if (afterPoint > 0) number = number / kExactPowersOfTen[afterPoint];
    value = negative ? -number : number;
    p = c;
    return true;
}

// One "%lf" conversion at p: false when there is none. The value comes from
// strtod, which rounds correctly on every C library (mingw's scanf rounds
// through long double and is sometimes a bit off). Where strtod read a plain
// decimal number that ends at white space or at the string end, "%lf" reads
// exactly those characters; anywhere else (a number running into letters
// as in "1e" or "1.2.3", hexadecimal numbers, infinities, NaNs) the scan
// decides how far the number reaches.
bool scanDouble(const char*& p, double& value) {
    if (readPlainDecimal(p, value)) return true;
    char* end = nullptr;
    const double parsed = std::strtod(p, &end);
    if (end != p && (*end == '\0' || isScanSpace(*end))) {
        const char* c = p;
        while (c < end && isPlainNumberCharacter(*c)) ++c;
        if (c == end) {
            value = parsed;
            p = end;
            return true;
        }
    }
    double scanned = 0;
    int consumed = 0;
    if (std::sscanf(p, "%lf%n", &scanned, &consumed) != 1) return false;
    value = std::strtod(p, nullptr);
    p += consumed;
    return true;
}

}  // namespace

int scanDoubles(const char* text, double* values, int count, const char** rest) {
    int converted = 0;
    const char* p = text;
    while (converted < count && scanDouble(p, values[converted])) ++converted;
    if (rest != nullptr) *rest = p;
    return converted;
}

namespace {

std::uint32_t lowBits(unsigned long long value) { return static_cast<std::uint32_t>(value); }

int asInt(std::uint32_t bits) {
    return bits > static_cast<std::uint32_t>(INT_MAX)
               ? static_cast<int>(bits - 0x80000000u) + INT_MIN
               : static_cast<int>(bits);
}

// Nine decimal or seven hexadecimal digits at most, after optional white
// space and without a sign or a base prefix, followed by no further digit:
// the number strtoll or strtoull reads, without the call. False otherwise.
bool readShortUnsigned(const char* text, int base, int& value) {
    const char* c = text;
    while (isScanSpace(*c)) ++c;
    if (base == 16 && c[0] == '0' && (c[1] == 'x' || c[1] == 'X')) return false;
    std::uint32_t number = 0;
    int count = 0;
    for (;; ++c) {
        int digit = -1;
        if (*c >= '0' && *c <= '9') {
            digit = *c - '0';
        } else if (base == 16 && *c >= 'a' && *c <= 'f') {
            digit = *c - 'a' + 10;
        } else if (base == 16 && *c >= 'A' && *c <= 'F') {
            digit = *c - 'A' + 10;
        }
        if (digit < 0) break;
        if (++count > (base == 16 ? 7 : 9)) return false;
        number = number * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    if (count == 0) return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace

bool scanDecimal(const char* text, int& value) {
    if (readShortUnsigned(text, 10, value)) return true;
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(text, &end, 10);
    if (end == text) return false;
    value = asInt(lowBits(static_cast<unsigned long long>(number)));
    return true;
}

bool scanHex(const char* text, int& value) {
    if (readShortUnsigned(text, 16, value)) return true;
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(text, &end, 16);
    if (end == text) return false;
    value = asInt(lowBits(number));
    return true;
}

int switchInteger(const char* text) {
    const long long number = std::strtoll(text, nullptr, 10);
    if (number > INT_MAX) return INT_MAX;
    if (number < INT_MIN) return INT_MIN;
    return static_cast<int>(number);
}

double switchNumber(const char* text) { return std::strtod(text, nullptr); }

}  // namespace discveil
