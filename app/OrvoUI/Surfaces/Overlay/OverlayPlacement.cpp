/*
 * Computes window places from the four gaps between a rectangle and the visible frame. A drop goes
 * through snapped, anchor reduces a place to its nearer edges and the gaps to them, and frame
 * turns such an anchor back into a rectangle. Nothing is stored between calls, and rounding
 * happens only in the text of automationValue.
 */
#include "OrvoUI/Surfaces/Overlay/OverlayPlacement.h"

#include <algorithm>
#include <cmath>

namespace OrvoUI::Surfaces::OverlayPlacement {
namespace {

// The gaps are positive inside the visible frame and negative past its edge.
double leftGap(const ScreenRect& r, const ScreenRect& v) {
    return r.minX() - v.minX();
}
double rightGap(const ScreenRect& r, const ScreenRect& v) {
    return v.maxX() - r.maxX();
}
double bottomGap(const ScreenRect& r, const ScreenRect& v) {
    return r.minY() - v.minY();
}
double topGap(const ScreenRect& r, const ScreenRect& v) {
    return v.maxY() - r.maxY();
}

std::string rounded(double value) {
    // llround takes halves away from zero, and an integer never prints "-0".
    const long long n = std::llround(value);
    return std::to_string(n);
}

}  // namespace

ScreenRect snapped(const ScreenRect& frame, const ScreenRect& visible) {
    ScreenRect s;
    // Shrinking comes first: with the size no larger than the visible frame, the clamps below
    // always have a valid range.
    s.width = std::min(visible.width, frame.width);
    s.height = std::min(visible.height, frame.height);
    s.x = std::min(visible.maxX() - s.width, std::max(frame.x, visible.minX()));
    s.y = std::min(visible.maxY() - s.height, std::max(frame.y, visible.minY()));
    // In a visible frame of 1000x800 at the origin, a 200x100 window dropped at x 980 is clamped
    // to 800; its right gap is then 0, so it goes to 1000 - 200 - 12 = 788.
    if (leftGap(s, visible) < snapDistance) {
        s.x = visible.minX() + margin;
    } else if (rightGap(s, visible) < snapDistance) {
        s.x = visible.maxX() - s.width - margin;
    }
    // The horizontal snap moves x only, so the vertical gaps are still those
    // of the clamped rectangle.
    if (topGap(s, visible) < snapDistance) {
        s.y = visible.maxY() - s.height - margin;
    } else if (bottomGap(s, visible) < snapDistance) {
        s.y = visible.minY() + margin;
    }
    return s;
}

OverlayAnchor anchor(const ScreenRect& frame, const ScreenRect& visible) {
    const double left = leftGap(frame, visible);
    const double right = rightGap(frame, visible);
    const double top = topGap(frame, visible);
    const double bottom = bottomGap(frame, visible);
    OverlayAnchor a;
    a.horizontal =
        left > right ? OverlayAnchor::Horizontal::trailing : OverlayAnchor::Horizontal::leading;
    a.vertical = top > bottom ? OverlayAnchor::Vertical::bottom : OverlayAnchor::Vertical::top;
    // A window hanging over an edge has a negative gap, which is stored as 0. The window at (788,
    // 400) from above gives trailing and top with dx 12 and dy 300, and frame leads back to the
    // same place.
    a.dx = std::max(0.0, std::min(left, right));
    a.dy = std::max(0.0, std::min(top, bottom));
    return a;
}

ScreenRect frame(const ScreenSize& size, const OverlayAnchor& anchor, const ScreenRect& visible) {
    const double x = anchor.horizontal == OverlayAnchor::Horizontal::trailing
                         ? visible.maxX() - anchor.dx - size.width
                         : visible.minX() + anchor.dx;
    const double y = anchor.vertical == OverlayAnchor::Vertical::top
                         ? visible.maxY() - anchor.dy - size.height
                         : visible.minY() + anchor.dy;
    // The inner max keeps the upper limit from falling below the near edge: a window 1200 wide in
    // a frame from 0 to 1000 would have the limit -200, and gets 0.
    return {std::min(std::max(visible.minX(), visible.maxX() - size.width),
                     std::max(x, visible.minX())),
            std::min(std::max(visible.minY(), visible.maxY() - size.height),
                     std::max(y, visible.minY())),
            size.width, size.height};
}

ScreenRect automationFrame(const ScreenRect& rect, const ScreenRect& mainDisplay) {
    // The x needs no shift because the primary display starts at x 0. On a display 600 high, a
    // rectangle at y 0 with height 575 gets y 25.
    return {rect.minX(), mainDisplay.maxY() - rect.maxY(), rect.width, rect.height};
}

std::string automationValue(const ScreenRect& rect) {
    return rounded(rect.minX()) + "," + rounded(rect.minY()) + "," + rounded(rect.width) + "," +
           rounded(rect.height);
}

}  // namespace OrvoUI::Surfaces::OverlayPlacement
