#pragma once
// A tmpfs of a few megabytes mounted on a private folder, so a test can fill
// a real file system and see what its writers do when the disk is full.
// Mounting needs the right to mount (root on the CI machines); a test asks
// `mounted()` and skips when it could not.

#include "testing/TemporaryFolder.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform::testing {

class SmallFileSystem {
  public:
    SmallFileSystem(const std::string& prefix, std::uint64_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    // Why mounting failed, for the skip message.
    const std::string& problem() const { return problem_; }
    const std::filesystem::path& path() const { return folder_.path(); }

    // Writes a file of zeros until the file system refuses more bytes, and
    // leaves `spare` bytes of it unwritten (by truncating that much off).
    std::filesystem::path fill(std::uint64_t spare = 0) const;

  private:
    TemporaryFolder folder_;
    bool mounted_ = false;
    std::string problem_;
};

}  // namespace platform::testing
