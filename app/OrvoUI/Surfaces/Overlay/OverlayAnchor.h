#pragma once
// Where the overlay sits on one display: the side and the top or bottom edge
// of the display's visible frame it keeps its distances to, and those
// distances in points.

#include "Error/Error.h"
#include "RawValue/RawValue.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace OrvoUI::Surfaces {

struct OverlayAnchor {
    // leading is the left edge, trailing the right one.
    enum class Horizontal { leading, trailing };
    enum class Vertical { top, bottom };

    Horizontal horizontal = Horizontal::trailing;
    Vertical vertical = Vertical::top;
    double dx = 12;
    double dy = 12;

    // The top-right corner with a 12-point margin: where the overlay stands
    // on a display nothing was saved for.
    static constexpr OverlayAnchor standard() { return {}; }

    bool operator==(const OverlayAnchor&) const = default;
};

constexpr auto rawValueTable(OverlayAnchor::Horizontal) {
    return platform::rawValues<OverlayAnchor::Horizontal>({
        {OverlayAnchor::Horizontal::leading, "leading"},
        {OverlayAnchor::Horizontal::trailing, "trailing"},
    });
}

constexpr auto rawValueTable(OverlayAnchor::Vertical) {
    return platform::rawValues<OverlayAnchor::Vertical>({
        {OverlayAnchor::Vertical::top, "top"},
        {OverlayAnchor::Vertical::bottom, "bottom"},
    });
}

// Stored anchors that do not read back: the text names the member.
class OverlayDecodingError : public platform::Error {
  public:
    explicit OverlayDecodingError(const std::string& what)
        : platform::Error("overlay positions: " + what) {}
};

// The members "horizontal", "vertical", "dx" and "dy". Reading needs all
// four, the texts exactly as the raw values and finite numbers, and throws
// OverlayDecodingError otherwise; other members are ignored.
void to_json(nlohmann::json& json, const OverlayAnchor& anchor);
void from_json(const nlohmann::json& json, OverlayAnchor& anchor);

}  // namespace OrvoUI::Surfaces
