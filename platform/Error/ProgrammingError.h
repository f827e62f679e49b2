#pragma once
// Programming errors (a broken invariant of a settings record, a missing
// filterbank, an unloaded network) stop the process with a message in every
// build type: no caller could handle them, and going on would corrupt data.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace platform {

// Writes the parts as one line to stderr and aborts.
template <class... Parts>
[[noreturn]] void programmingError(const Parts&... parts) {
    (std::fwrite(std::string_view(parts).data(), 1, std::string_view(parts).size(), stderr), ...);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

inline void precondition(bool holds, std::string_view message) {
    if (!holds) programmingError("precondition failed: ", message);
}

}  // namespace platform
