/*
 * Reports a broken invariant on stderr and aborts, flushing first because abort need not.
 */
#include "text/invariant.h"

#include <cstdio>
#include <cstdlib>

namespace discveil {

void invariantFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace discveil
