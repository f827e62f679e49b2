/*
 * Picks the per-user folder for the analytics files from the environment and makes folders that
 * other accounts cannot enter. Choosing a path touches no disk, so whoever writes there calls the
 * folder maker first.
 */
#include "OrvoAnalytics/AnalyticsPaths.h"

#include "Files/Files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace OrvoAnalytics {
namespace fs = std::filesystem;

std::optional<fs::path> analyticsDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && fs::path(dataHome).is_absolute())
        return fs::path(dataHome) / "Orvo" / "Analytics";
    const char* home = std::getenv("HOME");
    if (home && fs::path(home).is_absolute()) {
        return fs::path(home) / ".local" / "share" / "Orvo" / "Analytics";
    }
    return std::nullopt;
}

// Walks up from the folder to the nearest existing ancestor, noting the missing ones deepest
// first, then creates them in reverse. With /home/u/.local present, a request for
// /home/u/.local/share/Orvo makes share, then Orvo.
void createOwnerOnlyFolders(const fs::path& folder) {
    std::vector<fs::path> missing;
    for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                throw platform::files::FileError("not a folder", p, ENOTDIR);
            }
            break;
        }
        missing.push_back(p);
        // The root is its own parent, so without this the walk would not end.
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) == 0) {
            // A umask can only narrow 0700, but an odd one could drop the
            // owner's own bits; set the mode outright.
            ::chmod(it->c_str(), 0700);
        } else if (errno != EEXIST) {
            // Saved first, because building the message may change errno.
            const int err = errno;
            throw platform::files::FileError(
                std::string("cannot create folder: ") + std::strerror(err), *it, err);
        }
    }
}

}  // namespace OrvoAnalytics
