/*
 * Answers through statvfs how many bytes are left, with a failed call becoming none.
 */
#include "Files/FreeSpace.h"

#include <sys/statvfs.h>

namespace platform::files {

std::optional<std::uint64_t> SystemFreeSpace::availableBytes(
    const std::filesystem::path& path) const {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
    // f_bavail counts units of f_frsize; both are widened first so that the product is worked out
    // in 64 bits.
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

}  // namespace platform::files
