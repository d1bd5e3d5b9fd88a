#include "text/field_scan.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace discveil {

int scanDoubles(const char* text, double* values, int count, const char** rest) {
    int converted = 0;
    const char* p = text;
    while (converted < count) {
        double value = 0;
        int consumed = 0;
        if (std::sscanf(p, "%lf%n", &value, &consumed) != 1) break;
        // The scan decides what is a number and how far it reaches; the value
        // comes from strtod, which rounds correctly on every C library
        // (mingw's scanf rounds through long double and is sometimes a bit off).
        values[converted++] = std::strtod(p, nullptr);
        p += consumed;
    }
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

}  // namespace

bool scanDecimal(const char* text, int& value) {
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(text, &end, 10);
    if (end == text) return false;
    value = asInt(lowBits(static_cast<unsigned long long>(number)));
    return true;
}

bool scanHex(const char* text, int& value) {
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
