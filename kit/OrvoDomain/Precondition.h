#pragma once
// Programming errors (a settings record whose invariant its user broke) stop
// the process with a message, in every build type.

#include <cstdio>
#include <cstdlib>

namespace OrvoDomain {

inline void precondition(bool holds, const char* message) {
    if (holds) return;
    std::fprintf(stderr, "precondition failed: %s\n", message);
    std::abort();
}

}  // namespace OrvoDomain
