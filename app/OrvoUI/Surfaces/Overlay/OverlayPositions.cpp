/*
 * Converts the table of anchors to and from JSON text and keeps that text in the settings. Saving
 * goes through encoded and loading through decoded, whose exceptions end in load.
 */
#include "OrvoUI/Surfaces/Overlay/OverlayPositions.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace OrvoUI::Surfaces {
namespace {

constexpr const char* byDisplayMember = "byDisplay";

// Drops the fraction, so 1279.6 gives "1279". A value that long long cannot hold gives "0", since
// casting it would be undefined; the limit itself becomes 2^63 as a double, hence the >=.
std::string truncated(double value) {
    if (!std::isfinite(value)) return "0";
    const double t = std::trunc(value);
    if (std::abs(t) >= static_cast<double>(std::numeric_limits<long long>::max())) return "0";
    return std::to_string(static_cast<long long>(t));
}

}  // namespace

// One anchor that cannot be read discards the whole table, not just its own entry.
OverlayPositions OverlayPositions::load(const Model::Settings& settings) {
    const std::optional<std::string> text = settings.string(defaultsKey);
    if (!text) return {};
    try {
        return decoded(*text);
    } catch (const OverlayDecodingError&) {
        return {};
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

void OverlayPositions::save(Model::Settings& settings) const {
    // Without a text the earlier stored value stays as it was.
    if (const std::optional<std::string> text = encoded()) settings.setString(defaultsKey, *text);
}

std::optional<std::string> OverlayPositions::encoded() const {
    // Begins as an object, so that an empty table is written as {} and not as null, which decoded
    // would reject.
    nlohmann::json displays = nlohmann::json::object();
    for (const auto& [key, anchor] : byDisplay) {
        // The JSON library would write such a number as null, and the text could not be read back.
        if (!std::isfinite(anchor.dx) || !std::isfinite(anchor.dy)) return std::nullopt;
        displays[key] = anchor;
    }
    return nlohmann::json{{byDisplayMember, std::move(displays)}}.dump();
}

OverlayPositions OverlayPositions::decoded(std::string_view text) {
    const nlohmann::json json = nlohmann::json::parse(text);
    if (!json.is_object()) throw OverlayDecodingError("the table is not an object");
    const auto displays = json.find(byDisplayMember);
    if (displays == json.end()) throw OverlayDecodingError("no \"byDisplay\"");
    if (!displays->is_object()) throw OverlayDecodingError("\"byDisplay\" is not an object");
    OverlayPositions positions;
    for (const auto& [key, anchor] : displays->items())
        positions.byDisplay.emplace(key, anchor.get<OverlayAnchor>());
    return positions;
}

// Displays with the same name and the same whole-number size share one key, and so one anchor.
std::string OverlayPositions::key(const OverlayDisplay& display) {
    return display.name + "-" + truncated(display.frame.width) + "x" +
           truncated(display.frame.height);
}

}  // namespace OrvoUI::Surfaces
