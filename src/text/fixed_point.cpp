#include "text/fixed_point.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace discveil {
namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kPowersOfTen[13] = {
    1,        10,        100,        1000,        10000,        100000,       1000000,
    10000000, 100000000, 1000000000, 10000000000, 100000000000, 1000000000000};

// |value| * 10^decimals rounded to the nearest integer, ties to even, for a
// finite |value| below 1e15 (so below 2^50: the exponent is negative).
Wide scaledAndRounded(std::uint64_t bits, int decimals) {
    const int field = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (field != 0) mantissa |= std::uint64_t{1} << 52;
    // |value| = mantissa * 2^-shift, shift >= 3 below 2^50.
    const int shift = field != 0 ? 1075 - field : 1074;
    const Wide product = static_cast<Wide>(mantissa) * kPowersOfTen[decimals];
    // The product is below 2^93: from a shift of 94 on it is below half a
    // unit and rounds to 0.
    if (shift > 93) return 0;
    const Wide quotient = product >> shift;
    const Wide remainder = product - (quotient << shift);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    const bool up = remainder > half || (remainder == half && (quotient & 1) != 0);
    return quotient + (up ? 1 : 0);
}

// The decimal digits of n, most significant first; returns the count.
int putDigits(std::uint64_t n, int least, char* out) {
    char reversed[20];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0 || count < least);
    for (int k = 0; k < count; ++k) out[k] = reversed[count - 1 - k];
    return count;
}

}  // namespace

int formatFixed(double value, int decimals, char* out) {
    if (decimals < 0 || decimals > 12 || !(std::fabs(value) < 1e15)) return 0;
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const Wide scaled = scaledAndRounded(bits, decimals);
    const std::uint64_t unit = kPowersOfTen[decimals];
    const std::uint64_t whole = static_cast<std::uint64_t>(scaled / unit);
    const std::uint64_t fraction = static_cast<std::uint64_t>(scaled % unit);
    int length = 0;
    // The sign of a negative value, and of -0, even where it rounds to 0.
    if ((bits >> 63) != 0) out[length++] = '-';
    length += putDigits(whole, 1, out + length);
    if (decimals > 0) {
        out[length++] = '.';
        length += putDigits(fraction, decimals, out + length);
    }
    return length;
}

}  // namespace discveil
