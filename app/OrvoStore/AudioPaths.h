#pragma once
// Containment of the paths the audio operations move and remove. A meeting
// id or a stored relative path is outside input as far as the file system
// is concerned: nothing outside the library's Audio and Trash folders may
// ever be touched because of one.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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
// nothing unless the file lies strictly inside `base`.
std::optional<std::string> relativeInside(const std::filesystem::path& base,
                                          const std::filesystem::path& file);

}  // namespace OrvoStore::audio_paths
