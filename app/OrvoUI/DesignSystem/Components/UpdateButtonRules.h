#pragma once
// What the update button shows for one update status: whether it is shown
// at all, its short title, tooltip and accessible texts, whether it can be
// clicked, the glyph or the progress ring with its arc, and the bar under
// the ring. QML only lays it out and runs its animations.

#include "OrvoUI/Model/Services/AppUpdater.h"

#include <optional>
#include <string>

namespace OrvoUI::DesignSystem {

struct UpdateButtonLook {
    enum class Content { glyph, ring };
    enum class Bar { none, determinate, indeterminate };

    std::string title;
    std::string tooltip;
    std::string accessibleName;
    std::string accessibleValue;
    // Offered: the only state in which a click installs, and the hover
    // tile shows.
    bool offered = false;
    Content content = Content::glyph;
    Bar bar = Bar::none;
    // The download's fraction when known (finite), else none: the arc then
    // spins at its resting length.
    std::optional<double> progress;
    double arcFraction = 0.28;

    bool operator==(const UpdateButtonLook&) const = default;
};

// Shown while an update is available or being installed.
bool updateButtonIsShown(const Model::AppUpdateStatus& status);
// "Update to 2.1", "Downloading 42%", …; empty where the button has no title.
std::string updateButtonTitle(const Model::AppUpdateStatus& status);
// An update the running system cannot take is shown but not offered: its
// status line says why.
UpdateButtonLook updateButtonLook(const Model::AppUpdateStatus& status);
// The ring's line width: a tenth of the side, never thinner than 2.
double updateRingWidth(double size);

}  // namespace OrvoUI::DesignSystem
