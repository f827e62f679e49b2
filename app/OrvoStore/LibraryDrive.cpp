/*
 * Remembers, in one JSON file, which mount point held each library folder, and compares that with
 * the mount point the folder has now. A call to remember reads the whole map, changes the entry of
 * one folder and writes the map back; isAbsent reads the file afresh, so no copy of the map lives
 * between calls. Both spell the folder through the same key function, without which an entry would
 * not be found again.
 */
#include "OrvoStore/LibraryDrive.h"

#include "Files/Files.h"
#include "Files/MountTable.h"
#include "Log/Log.h"
#include "OrvoStore/OrvoStore.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <map>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace OrvoStore {

namespace {

using Drives = std::map<std::string, std::string>;  // library folder → mount point

// Works on the text of the path alone, so it needs no existing folder and follows no symbolic
// link: "/a/./b/../lib" becomes "/a/lib". If no absolute path can be made, the path is normalized
// as given.
std::string key(const fs::path& root) {
    std::error_code error;
    const fs::path absolute = fs::absolute(root, error);
    return (error ? root : absolute).lexically_normal().string();
}

// A file that cannot be read, is not valid JSON or holds no object gives an empty map.
Drives read(const fs::path& memory) {
    std::string text;
    try {
        text = platform::files::readFile(memory);
    } catch (const platform::files::FileError&) {
        return {};
    }
    // With exceptions off, a failed parse gives a discarded value, which the object test below
    // turns away.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    Drives drives;
    if (!json.is_object()) return drives;
    for (const auto& [root, point] : json.items())
        if (point.is_string()) drives.emplace(root, point.get<std::string>());
    return drives;
}

// Looks at the entry itself, so a symbolic link counts even when its target is gone.
bool holdsDatabase(const fs::path& root) {
    std::error_code error;
    const auto status = fs::symlink_status(root / OrvoStore::databaseName, error);
    // A drive failing under the folder fails the look: what opening then
    // says is the drive's own error.
    return error ? error.value() != ENOENT : fs::exists(status);
}

}  // namespace

platform::files::FileError LibraryDrive::unavailable(const std::string& what, const fs::path& path,
                                                     int errnoValue) {
    return platform::files::FileError(what, path, errnoValue,
                                      "The library's drive is not available.");
}

LibraryDrive::LibraryDrive(std::optional<fs::path> memory) : memory_(std::move(memory)) {}

std::optional<fs::path> LibraryDrive::defaultMemory() {
    const auto state = platform::files::userStateDirectory();
    if (!state) return std::nullopt;
    return *state / "Orvo" / "library-drives.json";
}

bool LibraryDrive::isAbsent(const fs::path& root) const {
    // A database in place settles the answer before the memory or mount table is read.
    if (!memory_ || holdsDatabase(root)) return false;
    const auto drives = read(*memory_);
    const auto kept = drives.find(key(root));
    if (kept == drives.end()) return false;
    const auto now = platform::files::mountPointOf(root);
    // With "/media/disk" kept, a folder now on "/" is absent; one still on "/media/disk" is not.
    // An unknown mount point never counts as absent.
    return now && *now != fs::path(kept->second);
}

bool LibraryDrive::isAbsent(const fs::path& root, const std::optional<Look>& looked) const {
    if (looked && looked->root == root) return looked->absent;
    return isAbsent(root);
}

void LibraryDrive::remember(const fs::path& root) const {
    if (!memory_) return;
    const auto point = platform::files::mountPointOf(root);
    if (!point) return;
    Drives drives = read(*memory_);
    const std::string folder = key(root);
    // An unchanged mount point ends here, sparing a rewrite at each opening.
    if (const auto kept = drives.find(folder);
        kept != drives.end() && fs::path(kept->second) == *point)
        return;
    drives[folder] = point->string();
    try {
        platform::files::ensureOwnerOnlyDirectory(memory_->parent_path());
        platform::files::writeAtomically(*memory_, nlohmann::json(drives).dump());
    } catch (const platform::files::FileError& error) {
        platform::appLogger("store").error(
            "the library's drive could not be kept: {}",
            platform::pub(platform::files::logDescription(error).value_or("")));
    }
}

}  // namespace OrvoStore
