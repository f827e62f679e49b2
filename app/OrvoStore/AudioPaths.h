#pragma once
// Containment of the paths the audio operations move and remove. A meeting
// id or a stored relative path is outside input as far as the file system
// is concerned: nothing outside the library's Audio and Trash folders may
// ever be touched because of one.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace OrvoStore::audio_paths {

// Non-empty, not "." or "..", without "/" or NUL: usable as one folder name.
bool isPlainComponent(std::string_view name);

// `base`/`relative` with symbolic links resolved and "." and ".." removed,
// when that lies strictly inside `base` (resolved the same way), compared
// component by component; nothing otherwise (also for an absolute or empty
// `relative`, or one holding NUL).
std::optional<std::filesystem::path> contained(const std::filesystem::path& base,
                                               std::string_view relative);

// The path of `file` below `base` ("id/me.m4a"), both resolved as above;
// nothing unless the file lies strictly inside `base`. When a path could
// not be resolved at all (a drive gone, a loop of links), `failure` is set
// to why, so that the caller can tell that from a path outside.
std::optional<std::string> relativeInside(const std::filesystem::path& base,
                                          const std::filesystem::path& file,
                                          std::error_code* failure = nullptr);

}  // namespace OrvoStore::audio_paths
