// "%.Nf" of a double without the C library's arbitrary-precision path.
//
// The C library prints the exact binary value rounded to N decimals, ties to
// even. For values below 1e15 in magnitude and N up to 12 the exact value
// times 10^N is an integer below 2^93 shifted right by the exponent, so the
// same rounding takes one 128-bit product, a shift and a compare.
#pragma once

namespace discveil {

// The longest text formatFixed writes: a sign, 15 integer digits, the
// point and 12 decimals.
inline constexpr int kFixedTextSize = 1 + 15 + 1 + 12;

// Writes `value` with `decimals` digits after the point into `out` (at
// least kFixedTextSize bytes, no terminator) as "%.*f" does, and returns the
// length; returns 0, writing nothing, when the value is not finite, its
// magnitude is 1e15 or more, or `decimals` is outside 0 to 12.
int formatFixed(double value, int decimals, char* out);

}  // namespace discveil
