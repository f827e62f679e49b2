/*
 * Swaps a staged app tree with the installed one and undoes that swap if the new build keeps
 * failing to start. install() writes the marker and calls exchange(), after which the old tree
 * sits at the path the staged one had; that path is the marker's oldFolder. On later starts
 * atStartup() reads the marker through pending(), sweeps leftover staging folders, then counts the
 * start, drops the marker or swaps back, while confirmStarted() ends the cycle. The object holds
 * only its options: what one run leaves for the next is in the marker, the failure record and the
 * folders themselves.
 */
#include "Updates/InstallSwap.h"

#include "Files/Files.h"
#include "Log/Log.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform::updates {

namespace {

using Kind = UpdatePackageErrorKind;
namespace fs = std::filesystem;

constexpr std::size_t maxStateFileBytes = 64 << 10;

const Logger& logger() {
    return appLogger("updates");
}

std::string errnoText(int number) {
    return std::strerror(number);
}

std::optional<nlohmann::json> readJson(const fs::path& path) {
    const auto text = platform::files::readRegularFile(path, maxStateFileBytes);
    if (!text) return std::nullopt;
    // With exceptions turned off, broken text gives a discarded value instead of a throw. Values
    // other than objects are dropped too, so the callers' at() can only fail on a missing key or a
    // wrong type, which they catch.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    return json;
}

// A failure is ignored because a staging folder that stays behind is found again by its prefix in
// the sweep of a later atStartup().
void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

}  // namespace

// liveFolder must come without a final slash: for "/opt/orvo/" parent_path() is "/opt/orvo" and
// filename() is empty, which would upset the staging prefix and each check made beside the
// installed folder.
InstallSwap::InstallSwap(Options options) : options_(std::move(options)) {}

std::optional<fs::path> InstallSwap::defaultStateFolder() {
    const auto state = platform::files::userStateDirectory();
    if (!state) return std::nullopt;
    return *state / "Orvo";
}

fs::path InstallSwap::markerPath() const {
    return options_.stateFolder / "update-pending.json";
}

// A file of its own, because the record has to outlast the marker, which atStartup() removes right
// after writing it.
fs::path InstallSwap::failurePath() const {
    return options_.stateFolder / "update-failed.json";
}

fs::path InstallSwap::executable() const {
    return options_.liveFolder / "bin" / "orvo";
}

void InstallSwap::checkWritable() const {
    const fs::path parent = options_.liveFolder.parent_path();
    // Renaming changes entries of the parent, which takes write and search permission there; the
    // staging folder is made in it as well.
    if (::access(parent.c_str(), W_OK | X_OK) != 0) {
        throw UpdatePackageError(
            Kind::cannotStage,
            "the folder above the installed one is not writable: " + errnoText(errno));
    }
    // Moving a folder under another parent rewrites its ".." entry, so the folder itself must be
    // writable, not just the one above.
    if (::access(options_.liveFolder.c_str(), W_OK) != 0) {
        throw UpdatePackageError(Kind::cannotStage,
                                 "the installed folder is not writable: " + errnoText(errno));
    }
}

void InstallSwap::exchange(const fs::path& a, const fs::path& b) const {
    // RENAME_EXCHANGE swaps the two names in one kernel step, so there is no moment without an
    // installed folder. Both paths must exist and lie on one file system.
    if (options_.atomicExchange &&
        ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
        return;
    }
    // These three codes mean that the kernel or the file system lacks the exchange, and the plain
    // renames below take over. Another error, such as a missing permission, ends the swap here.
    // errno is read only if the call was made.
    if (options_.atomicExchange && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        throw UpdatePackageError(Kind::installFailed,
                                 "cannot exchange the folders: " + errnoText(errno));
    }
    // Without an atomic exchange: b aside, a into b's place, then b's old
    // tree into a's; the first step is undone when the second fails.
    const fs::path aside = a.parent_path() / (".exchange-" + b.filename().string());
    // With a = "/opt/.orvo.staging-Ab12Cd/Orvo.app" and b = "/opt/orvo", the installed tree waits
    // as "/opt/.orvo.staging-Ab12Cd/.exchange-orvo". Until the second rename is done, nothing is
    // at b.
    if (::rename(b.c_str(), aside.c_str()) != 0) {
        throw UpdatePackageError(Kind::installFailed,
                                 "cannot move the installed folder aside: " + errnoText(errno));
    }
    if (::rename(a.c_str(), b.c_str()) != 0) {
        // Kept because the undoing rename may overwrite errno, and the exception should name the
        // first failure.
        const int error = errno;
        if (::rename(aside.c_str(), b.c_str()) != 0) {
            logger().fault("the installed folder stays beside its place after a failed swap: {}",
                           pub(errnoText(errno)));
        }
        throw UpdatePackageError(Kind::installFailed,
                                 "cannot move the new folder in place: " + errnoText(error));
    }
    if (::rename(aside.c_str(), a.c_str()) != 0) {
        // The new tree is live; only the old one's name is off.
        logger().error("the old tree keeps its interim name: {}", pub(errnoText(errno)));
    }
}

// Compares paths as text, without touching the disk. For "/opt/orvo" a folder
// "/opt/.orvo.staging-Ab12Cd" is accepted, while the same name under "/tmp" is not.
bool InstallSwap::ownsStaging(const fs::path& folder) const {
    return folder.parent_path() == options_.liveFolder.parent_path() &&
           folder.filename().string().starts_with(
               UpdatePackage::stagingPrefix(options_.liveFolder));
}

namespace {

// All five keys are required. One that is missing or of the wrong type discards the whole marker,
// so a half-filled one is never returned.
std::optional<PendingUpdate> readMarker(const fs::path& path) {
    const auto json = readJson(path);
    if (!json) return std::nullopt;
    try {
        PendingUpdate marker;
        marker.liveFolder = json->at("liveFolder").get<std::string>();
        marker.oldFolder = json->at("oldFolder").get<std::string>();
        marker.previousBuild = json->at("previousBuild").get<std::int64_t>();
        marker.newBuild = json->at("newBuild").get<std::int64_t>();
        marker.startAttempts = json->at("startAttempts").get<int>();
        return marker;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<PendingUpdate> InstallSwap::pending() const {
    auto marker = readMarker(markerPath());
    // A marker naming a folder that is no staging folder of ours is not
    // acted on: it could name anything for removal.
    if (!marker || marker->liveFolder != options_.liveFolder ||
        !ownsStaging(marker->oldFolder.parent_path())) {
        return std::nullopt;
    }
    return marker;
}

void InstallSwap::removeMarker() const {
    std::error_code ignored;
    fs::remove(markerPath(), ignored);
}

namespace {

// The keys must stay the same as those readMarker() asks for. The folder is made first, since the
// state folder need not exist before the first update.
void writeMarker(const fs::path& path, const PendingUpdate& marker) {
    nlohmann::ordered_json json;
    json["liveFolder"] = marker.liveFolder.string();
    json["oldFolder"] = marker.oldFolder.string();
    json["previousBuild"] = marker.previousBuild;
    json["newBuild"] = marker.newBuild;
    json["startAttempts"] = marker.startAttempts;
    platform::files::ensureOwnerOnlyDirectory(path.parent_path());
    platform::files::writeAtomically(path, json.dump(2));
}

}  // namespace

void InstallSwap::install(const StagedUpdate& staged, std::int64_t currentBuild) {
    // The same test pending() applies later: a marker for a folder that fails it would be ignored
    // at the next start, and the old tree could not be brought back.
    if (!ownsStaging(staged.staging)) {
        throw UpdatePackageError(Kind::installFailed,
                                 "the staged folder is not beside the live one");
    }
    // The marker comes first: a crash after the swap must still find it, and
    // one before the swap finds a marker of another build, which cleans up.
    PendingUpdate marker{options_.liveFolder, staged.app(), currentBuild, staged.info.build, 0};
    try {
        writeMarker(markerPath(), marker);
    } catch (const Error& error) {
        throw UpdatePackageError(Kind::installFailed,
                                 std::string("cannot write the pending marker: ") + error.what());
    }
    try {
        exchange(staged.app(), options_.liveFolder);
    } catch (...) {
        removeMarker();
        throw;
    }
    logger().info("build {} is in place of build {}", pub(staged.info.build), pub(currentBuild));
}

StartupAction InstallSwap::atStartup(std::int64_t currentBuild) {
    const auto marker = pending();
    if (!marker) {
        // An unreadable marker, or one naming no staging folder of ours, is
        // dropped; one of another installation is left to that one.
        const auto raw = readMarker(markerPath());
        if (!raw || raw->liveFolder == options_.liveFolder) removeMarker();
    }
    const fs::path parent = options_.liveFolder.parent_path();
    std::error_code error;
    const std::string stagingPrefix = UpdatePackage::stagingPrefix(options_.liveFolder);
    // Runs with or without a marker, so staging folders of interrupted downloads go too. An error
    // while listing ends the sweep but not the start.
    for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        if (!path.filename().string().starts_with(stagingPrefix)) continue;
        // This folder holds the tree the marker may still need for the way back.
        if (marker && path == marker->oldFolder.parent_path()) continue;
        logger().info("removing a staging folder an earlier run left");
        removeQuietly(path);
    }
    if (!marker) return StartupAction::run;

    if (marker->newBuild != currentBuild) {
        // The new build is not the one running: the swap never happened or
        // was undone, and the tree the marker names is the unused one.
        removeQuietly(marker->oldFolder.parent_path());
        removeMarker();
        return StartupAction::run;
    }
    PendingUpdate counted = *marker;
    counted.startAttempts += 1;
    // With failingStart at 3, the first start stores 1 and the second stores 2; the third reaches
    // 3, fails this test and goes on to the swap back.
    if (counted.startAttempts < options_.failingStart) {
        try {
            writeMarker(markerPath(), counted);
        } catch (const Error& error) {
            // A start that cannot be counted still goes ahead; the marker just keeps its former
            // number.
            logger().error("cannot count a start of the new build: {}", pub(error.what()));
        }
        return StartupAction::run;
    }
    try {
        // The same two paths as in install(), so a second exchange undoes the first.
        exchange(marker->oldFolder, options_.liveFolder);
    } catch (const Error& error) {
        logger().fault("cannot return to build {}: {}", pub(marker->previousBuild),
                       pub(error.what()));
        // The marker keeps its old count, so the next start reaches this point and tries the swap
        // again.
        return StartupAction::run;
    }
    logger().error("build {} did not get started; build {} is back", pub(marker->newBuild),
                   pub(marker->previousBuild));
    try {
        nlohmann::ordered_json failure;
        failure["failedBuild"] = marker->newBuild;
        failure["restoredBuild"] = marker->previousBuild;
        platform::files::writeAtomically(failurePath(), failure.dump(2));
    } catch (const Error& error) {
        logger().error("cannot record the failed update: {}", pub(error.what()));
    }
    removeMarker();
    // After the exchange this folder holds the failed build, no longer the old one.
    removeQuietly(marker->oldFolder.parent_path());
    // The running process still belongs to the failed build, so the caller has to relaunch to get
    // the restored one.
    return StartupAction::relaunchPrevious;
}

void InstallSwap::confirmStarted(std::int64_t currentBuild) {
    const auto marker = pending();
    // A start of a build other than the marker's new one confirms nothing and leaves the marker
    // for atStartup().
    if (!marker || marker->newBuild != currentBuild) return;
    removeQuietly(marker->oldFolder.parent_path());
    removeMarker();
    logger().info("build {} started; the old tree is gone", pub(currentBuild));
}

std::optional<UpdateFailure> InstallSwap::takeFailure() {
    const auto json = readJson(failurePath());
    std::error_code ignored;
    // Removed before its content is judged, so a broken record is dropped as well and a failure is
    // reported at most once.
    fs::remove(failurePath(), ignored);
    if (!json) return std::nullopt;
    try {
        return UpdateFailure{json->at("failedBuild").get<std::int64_t>(),
                             json->at("restoredBuild").get<std::int64_t>()};
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

int relaunch(const fs::path& executable) {
    // argv points into this string, so it must live until execv() has taken over or failed.
    const std::string program = executable.string();
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(program.c_str(), argv);
    return errno;
}

}  // namespace platform::updates
