// Formatted scanning of record fields.
//
// A field that does not parse ends the scan: it and every later field keep
// their previous values. Doubles are scanned as "%lf" is, with the correctly
// rounded value of strtod, so every platform reads the same bits. Integers are read as a 64-bit
// number and then cut to 32 bits, as glibc's "%d" and "%x" do with an
// out-of-range value, so every platform reads the same value.
#pragma once

namespace discveil {

// Scans up to `count` doubles, separated by white space, from `text` into
// values[0..count). Returns how many were converted.
int scanDoubles(const char* text, double* values, int count, const char** rest = nullptr);

// Scans one decimal ("%d") or hexadecimal ("%x") integer; false if none.
bool scanDecimal(const char* text, int& value);
bool scanHex(const char* text, int& value);

// A switch value as atoi and atof read it; out-of-range values are clamped.
int switchInteger(const char* text);
double switchNumber(const char* text);

}  // namespace discveil
