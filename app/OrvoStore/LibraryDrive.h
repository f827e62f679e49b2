#pragma once
// Where a library's drive was: the mount point of the file system that held
// the library's folder when it was last opened, kept outside the library in
// a small file of the app's own. A launch that finds the folder without its
// database tells with it a library whose drive is not mounted now (an empty
// mount point, or no folder at all where the drive was) from a library to be
// made: nothing of the library is made on whatever is at its place, so that
// the drive finds the library as it left it.

#include "Files/Files.h"

#include <filesystem>
#include <optional>
#include <string>

namespace OrvoStore {

class LibraryDrive {
  public:
    // What one look found at a library's folder, handed on to a later step
    // of the same launch that would otherwise read the memory and the mount
    // table again.
    struct Look {
        std::filesystem::path root;
        bool absent = false;
    };

    // The error of a library, or of its Audio folder, at `path` whose drive
    // is not there: `what` and `errnoValue` for the log, and for the user
    // "The library's drive is not available.".
    static platform::files::FileError unavailable(const std::string& what,
                                                  const std::filesystem::path& path,
                                                  int errnoValue);

    // `memory`: the file that keeps the drives; none keeps nothing, and no
    // library is ever said to be absent.
    explicit LibraryDrive(std::optional<std::filesystem::path> memory);
    // $XDG_STATE_HOME/Orvo/library-drives.json, else ~/.local/state/...;
    // none without a home folder.
    static std::optional<std::filesystem::path> defaultMemory();

    // Whether `root` holds no library while the library last opened there
    // was on a file system that does not hold `root` now. A library whose
    // folder was removed from a drive that is there is not absent: it may
    // be made again.
    bool isAbsent(const std::filesystem::path& root) const;
    // The same, as a look to hand on.
    Look look(const std::filesystem::path& root) const { return {root, isAbsent(root)}; }
    // What `looked` found when it looked at `root`, else a look of its own.
    bool isAbsent(const std::filesystem::path& root, const std::optional<Look>& looked) const;
    // Keeps the drive of the library open at `root`. A failure to keep it
    // is logged and otherwise changes nothing.
    void remember(const std::filesystem::path& root) const;

  private:
    std::optional<std::filesystem::path> memory_;
};

}  // namespace OrvoStore
