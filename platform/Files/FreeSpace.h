#pragma once
// How much room the file system under a folder has left for this process,
// behind an interface so that a caller's reaction to a filling disk can be
// driven without filling one.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace platform::files {

class FreeSpace {
  public:
    virtual ~FreeSpace() = default;
    // Bytes an unprivileged writer may still use on the file system that
    // holds `path`; none when the file system cannot be asked.
    virtual std::optional<std::uint64_t> availableBytes(
        const std::filesystem::path& path) const = 0;
};

// The kernel's answer (statvfs): blocks available to non-root writers.
class SystemFreeSpace final : public FreeSpace {
  public:
    std::optional<std::uint64_t> availableBytes(const std::filesystem::path& path) const override;
};

}  // namespace platform::files
