/*
 * Connects the running program to the install swap of the app folder it sits in. Both startup
 * steps resolve the process's own executable, derive the swap from its path and do nothing when
 * either is absent; the build number then tells the swap which build is reporting. Relaunch
 * carries the chosen program from the hook to the end of the event loop through a shared slot.
 */
#include "Orvo/UpdateStartup.h"

#include "Orvo/ModelBundleInstaller.h"

#include "Log/Log.h"

#include <cstring>
#include <system_error>

namespace Orvo::UpdateStartup {

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> ownExecutable() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return executable;
}

}  // namespace

std::optional<platform::updates::InstallSwap> installed(const fs::path& executable) {
    // For /opt/Orvo.app/bin/orvo the root is /opt/Orvo.app; /opt/build/bin/orvo has a root without
    // the extension and gives nothing.
    const fs::path root = executable.parent_path().parent_path();
    if (executable.parent_path().filename() != "bin" || root.extension() != ".app") {
        return std::nullopt;
    }
    const auto state = platform::updates::InstallSwap::defaultStateFolder();
    if (!state) return std::nullopt;
    return platform::updates::InstallSwap({root, *state});
}

void atStartup() {
    const auto executable = ownExecutable();
    if (!executable) return;
    auto swap = installed(*executable);
    if (!swap) return;
    if (swap->atStartup(ModelBundleInstaller::appBuild()) !=
        platform::updates::StartupAction::relaunchPrevious) {
        return;
    }
    // A successful exec does not come back, so what follows runs only on failure, and the start
    // then goes on with the current build.
    const int error = platform::updates::relaunch(swap->executable());
    platform::appLogger("updates").fault("cannot start the previous build again: {}",
                                         platform::pub(std::strerror(error)));
}

void confirmStarted() {
    const auto executable = ownExecutable();
    if (!executable) return;
    if (auto swap = installed(*executable)) swap->confirmStarted(ModelBundleInstaller::appBuild());
}

std::function<void(const fs::path&)> Relaunch::hook(std::function<void()> quit) {
    // The hook shares ownership of the slot, so it may outlive the Relaunch object. The path is
    // stored before quit runs, because execIfRequested reads it once the app has quit.
    return [requested = requested_, quit = std::move(quit)](const fs::path& executable) {
        *requested = executable;
        if (quit) quit();
    };
}

void Relaunch::execIfRequested() const {
    if (!*requested_) return;
    const int error = platform::updates::relaunch(**requested_);
    platform::appLogger("updates").fault("cannot start the new build: {}",
                                         platform::pub(std::strerror(error)));
}

}  // namespace Orvo::UpdateStartup
