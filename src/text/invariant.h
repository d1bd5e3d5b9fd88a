// Checks of what cannot happen, active in debug and sanitizer builds.
//
// Where the code relies on a bound it proved (a fixed array that the limits
// cannot overflow), it says so with DISCVEIL_INVARIANT(condition) right
// after filling the array, and then takes the safe way on: an optimised
// build never aborts on it, a debug or sanitizer build does, so a test that
// breaks the bound fails loudly instead of silently losing a piece.
#pragma once

namespace discveil {

[[noreturn]] void invariantFailed(const char* condition, const char* file, int line);

}  // namespace discveil

#if !defined(NDEBUG) || defined(DISCVEIL_CHECK_INVARIANTS)
#define DISCVEIL_INVARIANT(condition) \
    ((condition) ? void(0) : ::discveil::invariantFailed(#condition, __FILE__, __LINE__))
namespace discveil {
// Whether this build checks its invariants (tests that break one expect the
// abort only then).
inline constexpr bool kInvariantsChecked = true;
}  // namespace discveil
#else
#define DISCVEIL_INVARIANT(condition) void(0)
namespace discveil {
inline constexpr bool kInvariantsChecked = false;
}  // namespace discveil
#endif
