#pragma once
// The update installer's part in starting an installed Orvo.app: before
// anything else, the start is counted against a swap not yet confirmed (and
// a build that cannot get started is replaced by the one before it); after
// the main window's first frame, the swap is confirmed. A program run from
// a build folder, not from an Orvo.app, does neither.

#include "Updates/InstallSwap.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace Orvo::UpdateStartup {

// The swap of the installed folder holding `executable` (<root>/bin/orvo)
// when <root> is a folder whose extension is exactly "app" and a state
// folder is known; nothing otherwise.
std::optional<platform::updates::InstallSwap> installed(const std::filesystem::path& executable);

// The steps for this process (/proc/self/exe, this build's number). A
// start that returns to the previous build replaces the process with it
// and does not return, unless that exec fails.
void atStartup();
void confirmStarted();

// The update engine's relaunch hook for the app: the hook keeps the new
// program and asks the app to quit through its own path (`quit`); once the
// event loop has ended, the app replaces the process with that program.
class Relaunch {
  public:
    std::function<void(const std::filesystem::path& executable)> hook(std::function<void()> quit);
    std::optional<std::filesystem::path> requested() const { return *requested_; }
    // Returns only when no relaunch was asked for or the exec failed.
    void execIfRequested() const;

  private:
    std::shared_ptr<std::optional<std::filesystem::path>> requested_ =
        std::make_shared<std::optional<std::filesystem::path>>();
};

}  // namespace Orvo::UpdateStartup
