#pragma once
// A copy of one file that a stop can cut short between chunks, so that a
// copy of gigabytes does not hold up a cancel or a quit until its end.

#include "Files/Files.h"

#include <filesystem>
#include <functional>
#include <stop_token>

namespace platform::files {

// Copies `source` to `target` (made, or emptied, with mode 0644 less the
// umask), in chunks the kernel moves where it can, and syncs it. `copied`
// hears the bytes written so far after each chunk. Throws FileError naming
// the file at fault with the system's reason, or platform::CancellationError
// once `stop` fires; either way the partial target is removed.
void copyFile(const std::filesystem::path& source, const std::filesystem::path& target,
              std::stop_token stop = {},
              const std::function<void(std::uint64_t copied)>& copied = {});

}  // namespace platform::files
