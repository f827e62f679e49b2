#pragma once
// The overlay's saved anchors, one per display, kept in the settings as the
// JSON text {"byDisplay": {<display key>: <anchor>, ...}} under
// "OrvoOverlayPositions". A stored value that does not read back reads as
// an empty table, so every display falls back to the standard anchor and the
// next save replaces it.

#include "OrvoUI/Model/Settings.h"
#include "OrvoUI/Surfaces/Overlay/OverlayAnchor.h"
#include "OrvoUI/Surfaces/Overlay/OverlayPlacement.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace OrvoUI::Surfaces {

struct OverlayPositions {
    std::map<std::string, OverlayAnchor> byDisplay;

    static constexpr std::string_view defaultsKey = "OrvoOverlayPositions";

    // Never fails: no value, a value that is not a text or a text that does
    // not decode all give an empty table.
    static OverlayPositions load(const Model::Settings& settings);
    // Replaces the stored value; stores nothing when a distance is not
    // finite (JSON has no such number).
    void save(Model::Settings& settings) const;

    // The JSON text; none when a distance is not finite.
    std::optional<std::string> encoded() const;
    // Strict: "byDisplay" and every anchor's four members are required,
    // other members ignored. Throws OverlayDecodingError or
    // nlohmann::json::exception.
    static OverlayPositions decoded(std::string_view text);

    // The key of a display: Linux has no display numbers, so it is the
    // display's name, "-", and its full frame's width "x" height with the
    // fractions dropped ("Studio-800x600").
    static std::string key(const OverlayDisplay& display);

    bool operator==(const OverlayPositions&) const = default;
};

}  // namespace OrvoUI::Surfaces
