#pragma once
// The update installer's part in starting an installed Orvo.app: before
// anything else, the start is counted against a swap not yet confirmed (and
// a build that cannot get started is replaced by the one before it); after
// the main window's first frame, the swap is confirmed. A program run from
// a build folder, not from an Orvo.app, does neither.

#include "Updates/InstallSwap.h"

#include <cstdint>
#include <filesystem>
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

}  // namespace Orvo::UpdateStartup
