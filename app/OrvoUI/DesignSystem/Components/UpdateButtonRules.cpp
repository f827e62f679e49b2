/*
 * Turns one updater status into the texts and drawing state of the update button, keeping nothing
 * between calls. updateButtonLook takes its title from updateButtonTitle, and both read the
 * fraction through downloadProgress, so title, arc and bar agree on when progress is known. Fields
 * that a status does not touch keep the defaults of UpdateButtonLook, which is where the resting
 * arc and the absent bar come from.
 */
#include "OrvoUI/DesignSystem/Components/UpdateButtonRules.h"

#include <algorithm>
#include <cmath>

namespace OrvoUI::DesignSystem {

namespace {

using Kind = Model::AppUpdateStatus::Kind;
using Model::InstallPhase;

// A progress that is no number counts as unknown.
std::optional<double> downloadProgress(const Model::AppUpdateStatus& status) {
    if (status.kind != Kind::installing || status.phase != InstallPhase::downloading)
        return std::nullopt;
    if (!status.progress || !std::isfinite(*status.progress)) return std::nullopt;
    return status.progress;
}

}  // namespace

bool updateButtonIsShown(const Model::AppUpdateStatus& status) {
    return status.kind == Kind::available || status.isInstalling();
}

std::string updateButtonTitle(const Model::AppUpdateStatus& status) {
    switch (status.kind) {
        case Kind::available:
            return "Update to " + status.version;
        case Kind::updating:
            return "Updating\u2026";
        case Kind::installing:
            switch (status.phase) {
                case InstallPhase::downloading:
                    if (const auto progress = downloadProgress(status)) {
                        // Rounded to the nearest whole percent: 0.426 becomes 42.6 and reads 43%.
                        return "Downloading " + std::to_string(std::llround(*progress * 100)) + "%";
                    }
                    return "Downloading\u2026";
                case InstallPhase::extracting:
                    return "Preparing\u2026";
                case InstallPhase::installing:
                    return "Restarting\u2026";
            }
            break;
        default:
            break;
    }
    return {};
}

UpdateButtonLook updateButtonLook(const Model::AppUpdateStatus& status) {
    UpdateButtonLook look;
    look.title = updateButtonTitle(status);
    look.offered = status.kind == Kind::available;
    const bool busy = status.isInstalling();
    if (look.offered) {
        look.tooltip = look.title + " \u00B7 installs and restarts Orvo";
        look.accessibleName = look.title;
        look.accessibleValue = "Available";
    } else {
        // Set before the two accessible texts, which copy it.
        look.tooltip = status.text();
        look.accessibleName = look.tooltip;
        look.accessibleValue = busy ? "Installing" : look.tooltip;
    }
    if (busy) {
        look.content = UpdateButtonLook::Content::ring;
        look.progress = downloadProgress(status);
        // The floor keeps a sliver of arc visible at the start: 0.01 is drawn as 0.04, while 0.5
        // stays 0.5. Without progress the default length remains.
        if (look.progress) look.arcFraction = std::clamp(*look.progress, 0.04, 1.0);
        // Busy states other than downloading keep the ring but leave the bar at none.
        if (status.kind == Kind::installing && status.phase == InstallPhase::downloading) {
            look.bar = look.progress ? UpdateButtonLook::Bar::determinate
                                     : UpdateButtonLook::Bar::indeterminate;
        }
    }
    return look;
}

// A side of 16 gives 1.6, raised to 2; a side of 30 gives 3.
double updateRingWidth(double size) {
    return std::max(size * 0.1, 2.0);
}

}  // namespace OrvoUI::DesignSystem
