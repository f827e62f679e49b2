#pragma once
// Puts a staged update in place of the installed folder in one step and
// returns to the old one when the new build cannot get started. A pending
// marker, written before the swap, names the old tree and counts the new
// build's starts until the app confirms that it came up; the process entry
// asks atStartup() first thing, and the main window's first frame calls
// confirmStarted().

#include "Updates/UpdatePackage.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform::updates {

// "update-pending.json": what a swap that is not yet confirmed left.
struct PendingUpdate {
    std::filesystem::path liveFolder;
    // The old tree, inside the staging folder the new one came from.
    std::filesystem::path oldFolder;
    std::int64_t previousBuild = 0;
    std::int64_t newBuild = 0;
    int startAttempts = 0;

    bool operator==(const PendingUpdate&) const = default;
};

// "update-failed.json": a build that never got started and was replaced by
// the one before it, for the updater's status.
struct UpdateFailure {
    std::int64_t failedBuild = 0;
    std::int64_t restoredBuild = 0;

    bool operator==(const UpdateFailure&) const = default;
};

enum class StartupAction {
    run,               // go on starting this build
    relaunchPrevious,  // the old build is back in place: exec it instead
};

class InstallSwap {
  public:
    struct Options {
        // The installed folder (the root holding bin/orvo).
        std::filesystem::path liveFolder;
        // Where the marker lives; defaultStateFolder() in the app.
        std::filesystem::path stateFolder;
        // Off only in tests, to take the two-rename path that file systems
        // without an atomic exchange get.
        bool atomicExchange = true;
        // The start of the new build that returns to the old one.
        int failingStart = 3;
    };

    explicit InstallSwap(Options options);

    // $XDG_STATE_HOME/Orvo when absolute, else ~/.local/state/Orvo; nothing
    // without an absolute home.
    static std::optional<std::filesystem::path> defaultStateFolder();

    const std::filesystem::path& liveFolder() const { return options_.liveFolder; }
    std::filesystem::path markerPath() const;
    std::filesystem::path failurePath() const;
    // <live>/bin/orvo, the program a relaunch runs.
    std::filesystem::path executable() const;

    // Throws UpdatePackageError (cannotStage) unless the folder above the
    // installed one can take a staging folder and the swap; asked before a
    // download starts.
    void checkWritable() const;

    // Writes the marker, then exchanges the staged app folder with the
    // installed one; the old tree stays in the staging folder until
    // confirmStarted(). Throws UpdatePackageError (installFailed) with the
    // installed folder and the marker as they were.
    void install(const StagedUpdate& staged, std::int64_t currentBuild);

    // Removes staging folders no marker names, then acts on the marker: a
    // start of the new build is counted, and its `failingStart`th start
    // swaps the old tree back, records the failure and asks for a relaunch;
    // a marker of another build removes the tree it names.
    StartupAction atStartup(std::int64_t currentBuild);

    // The new build is up: the old tree and the marker go.
    void confirmStarted(std::int64_t currentBuild);

    std::optional<PendingUpdate> pending() const;
    // The recorded failure, removed as it is read.
    std::optional<UpdateFailure> takeFailure();

  private:
    void exchange(const std::filesystem::path& a, const std::filesystem::path& b) const;
    bool ownsStaging(const std::filesystem::path& folder) const;
    void removeMarker() const;

    Options options_;
};

// Replaces this process with <root>/bin/orvo, no arguments but its name.
// Returns only when that fails, with the errno.
int relaunch(const std::filesystem::path& executable);

}  // namespace platform::updates
