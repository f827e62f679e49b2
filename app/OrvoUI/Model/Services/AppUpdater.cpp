/*
 * Turns a build's channel name into an update channel and an updater's state into the line the
 * user reads. Channel parsing falls back to release whenever the name is absent, blank or unknown.
 * Each status factory starts from a default status of its kind and fills only the fields that kind
 * uses, and `text` later picks its wording from the kind and, while installing, from the phase.
 */
#include "OrvoUI/Model/Services/AppUpdater.h"

#include <cmath>

#ifndef ORVO_APP_CHANNEL
// A build that defines no channel is stamped dev, whereas a missing value passed to
// `updateChannel` means release.
#define ORVO_APP_CHANNEL "dev"
#endif

namespace OrvoUI::Model {

std::string_view label(UpdateChannel channel) {
    switch (channel) {
        case UpdateChannel::release:
            return "Release";
        case UpdateChannel::beta:
            return "Beta";
        case UpdateChannel::dev:
            return "Dev";
    }
    return "Release";
}

UpdateChannel updateChannel(std::optional<std::string_view> infoValue) {
    if (!infoValue) return UpdateChannel::release;
    std::string_view text = *infoValue;
    const auto first = text.find_first_not_of(" \t");
    // Blank text leaves here, so the trimming below can rely on at least one character that is
    // neither space nor tab.
    if (first == std::string_view::npos) return UpdateChannel::release;
    // For " Beta\t" the first kept index is 1 and the last is 4, so 4 - 1 + 1 = 4 characters
    // remain: "Beta", which the loop turns into "beta".
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    std::string lower(text);
    for (char& c : lower) {
        // Only ASCII letters are lowered, so the result does not depend on the locale; other bytes
        // pass unchanged and must match a raw value as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return fromRawValue<UpdateChannel>(lower).value_or(UpdateChannel::release);
}

UpdateChannel buildUpdateChannel() {
    return updateChannel(std::string_view(ORVO_APP_CHANNEL));
}

// The fields not set here keep their defaults. The defaulted equality compares every field, so a
// stray value in an unused one would make two equal offers differ.
AppUpdateStatus AppUpdateStatus::available(std::string version, std::int64_t build) {
    auto status = withKind(Kind::available);
    status.version = std::move(version);
    status.build = build;
    return status;
}

AppUpdateStatus AppUpdateStatus::needsNewerMacOS(std::string version, std::string minimumSystem) {
    auto status = withKind(Kind::needsNewerMacOS);
    status.version = std::move(version);
    status.minimumSystem = std::move(minimumSystem);
    return status;
}

AppUpdateStatus AppUpdateStatus::updating(std::string version) {
    auto status = withKind(Kind::updating);
    status.version = std::move(version);
    return status;
}

AppUpdateStatus AppUpdateStatus::installing(std::string version, InstallPhase phase,
                                            std::optional<double> progress) {
    auto status = withKind(Kind::installing);
    status.version = std::move(version);
    status.phase = phase;
    status.progress = progress;
    return status;
}

AppUpdateStatus AppUpdateStatus::failed(std::string message) {
    auto status = withKind(Kind::failed);
    status.message = std::move(message);
    return status;
}

// A version is also stored for other kinds, such as one that needs a newer system, but only an
// available one is offered for installing.
std::optional<std::string> AppUpdateStatus::installableVersion() const {
    if (kind == Kind::available) return version;
    return std::nullopt;
}

std::string AppUpdateStatus::text() const {
    switch (kind) {
        case Kind::notChecked:
            return "Not checked yet";
        case Kind::checking:
            return "Checking\u2026";
        case Kind::upToDate:
            return "Up to date";
        case Kind::available:
            return "Version " + version + " available";
        case Kind::needsNewerMacOS:
            return "Version " + version + " needs " + minimumSystem;
        case Kind::updating:
            return "Updating to " + version + "\u2026";
        case Kind::installing:
            switch (phase) {
                case InstallPhase::downloading: {
                    std::string line = "Downloading " + version + "\u2026";
                    // A progress that is no number shows as unknown.
                    if (progress && std::isfinite(*progress)) {
                        // The fraction becomes a whole percent, rounded to nearest: 0.426 gives
                        // 42.6 and shows as "43%". Without a progress the line ends at the
                        // ellipsis.
                        line += " " + std::to_string(std::llround(*progress * 100)) + "%";
                    }
                    return line;
                }
                case InstallPhase::extracting:
                    return "Preparing " + version + "\u2026";
                case InstallPhase::installing:
                    return "Restarting to finish\u2026";
            }
            // A phase outside the enumerators leaves the inner switch and ends at the final
            // return, which gives `message`, empty for a status built by `installing`.
            break;
        case Kind::failed:
            return message;
    }
    return message;
}

std::string AppUpdater::versionDescription() const {
    return currentVersion() + " (" + std::to_string(currentBuild()) + ")";
}

}  // namespace OrvoUI::Model
