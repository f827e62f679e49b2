/*
 * Writes an overlay anchor as a JSON object and reads it back strictly. The reader goes through
 * small helpers that look up a member, check its type and turn it into a case or a distance, so
 * that each failure is an OverlayDecodingError.
 */
#include "OrvoUI/Surfaces/Overlay/OverlayAnchor.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace OrvoUI::Surfaces {
namespace {

// The result refers into the given json and must not outlive it.
const nlohmann::json& member(const nlohmann::json& json, const char* name) {
    const auto found = json.find(name);
    if (found == json.end()) throw OverlayDecodingError(std::string("no \"") + name + "\"");
    return *found;
}

template <class E>
E caseNamed(const nlohmann::json& json, const char* name) {
    const nlohmann::json& value = member(json, name);
    // Checked first because get_ref on another type would throw the JSON library's own error.
    if (!value.is_string())
        throw OverlayDecodingError(std::string("\"") + name + "\" is not a text");
    const auto parsed = platform::fromRawValue<E>(value.get_ref<const std::string&>());
    if (!parsed) throw OverlayDecodingError(std::string("\"") + name + "\" names no case");
    return *parsed;
}

double distance(const nlohmann::json& json, const char* name) {
    const nlohmann::json& value = member(json, name);
    if (!value.is_number())
        throw OverlayDecodingError(std::string("\"") + name + "\" is not a number");
    // Whole numbers pass too: 12 reads as 12.0.
    const double d = value.get<double>();
    if (!std::isfinite(d))
        throw OverlayDecodingError(std::string("\"") + name + "\" is not finite");
    return d;
}

}  // namespace

void to_json(nlohmann::json& json, const OverlayAnchor& anchor) {
    json = nlohmann::json{{"horizontal", std::string(platform::rawValue(anchor.horizontal))},
                          {"vertical", std::string(platform::rawValue(anchor.vertical))},
                          {"dx", anchor.dx},
                          {"dy", anchor.dy}};
}

// Members are assigned one at a time, so after a throw the anchor may be half changed: a missing
// "dx" leaves both edges already overwritten.
void from_json(const nlohmann::json& json, OverlayAnchor& anchor) {
    if (!json.is_object()) throw OverlayDecodingError("an anchor is not an object");
    anchor.horizontal = caseNamed<OverlayAnchor::Horizontal>(json, "horizontal");
    anchor.vertical = caseNamed<OverlayAnchor::Vertical>(json, "vertical");
    anchor.dx = distance(json, "dx");
    anchor.dy = distance(json, "dy");
}

}  // namespace OrvoUI::Surfaces
