#pragma once
// Where the analytics keep their files, and how their folders are made.

#include <filesystem>
#include <optional>

namespace OrvoAnalytics {

// $XDG_DATA_HOME/Orvo/Analytics, else ~/.local/share/Orvo/Analytics; nothing
// when neither variable gives an absolute folder.
std::optional<std::filesystem::path> analyticsDataFolder();

// Creates the folder with its missing parents, each new one owner-only
// (0700); folders that exist keep their permissions. Throws
// platform::files::FileError.
void createOwnerOnlyFolders(const std::filesystem::path& folder);

}  // namespace OrvoAnalytics
