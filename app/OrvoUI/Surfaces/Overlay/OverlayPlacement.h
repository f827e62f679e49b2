#pragma once
// Where the floating overlay stands: the snap of a dropped window to the
// margin of its display's visible frame, the anchor that describes a place,
// and the place an anchor gives a window of some size. Pure geometry, in
// screen points with the origin at the bottom-left corner of the primary
// display and y growing upwards (the window adapter converts from Qt's
// top-left origin at the boundary).

#include "OrvoUI/Surfaces/Overlay/OverlayAnchor.h"

#include <string>

namespace OrvoUI::Surfaces {

struct ScreenSize {
    double width = 0;
    double height = 0;
    bool operator==(const ScreenSize&) const = default;
};

struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double maxX() const { return x + width; }
    double minY() const { return y; }
    double maxY() const { return y + height; }
    ScreenSize size() const { return {width, height}; }

    bool operator==(const ScreenRect&) const = default;
};

// One display as the window system reports it: its name, its full frame
// and its visible frame (the frame less panels and docks).
struct OverlayDisplay {
    std::string name;
    ScreenRect frame;
    ScreenRect visibleFrame;
    bool operator==(const OverlayDisplay&) const = default;
};

namespace OverlayPlacement {

// How far a snapped window stands from an edge.
inline constexpr double margin = 12;
// A window dropped nearer an edge than this snaps to it (strictly nearer).
inline constexpr double snapDistance = 32;

// The dropped window `frame` shrunk to fit `visible`, pulled fully inside
// it, then moved to the margin of a side and of the top or bottom it was
// dropped near; left wins over right and top over bottom when both are near.
ScreenRect snapped(const ScreenRect& frame, const ScreenRect& visible);
// The nearer side and the nearer top or bottom edge with the gaps to them
// (ties give leading and top); the gaps are not rounded.
OverlayAnchor anchor(const ScreenRect& frame, const ScreenRect& visible);
// A window of `size` placed by `anchor`, kept inside `visible` where it
// fits; the size never changes, and a window larger than `visible` stands
// at its left and bottom edges.
ScreenRect frame(const ScreenSize& size, const OverlayAnchor& anchor, const ScreenRect& visible);

// `rect` measured from the top-left corner of the primary display's frame
// `mainDisplay`, y growing downwards.
ScreenRect automationFrame(const ScreenRect& rect, const ScreenRect& mainDisplay);
// "x,y,width,height", each rounded to the nearest integer with halves away
// from zero: "0,25,800,575".
std::string automationValue(const ScreenRect& rect);

}  // namespace OverlayPlacement
}  // namespace OrvoUI::Surfaces
