/*
 * Checks the geometry that places the overlay: snapping a dropped rectangle to nearby edges,
 * reducing a rectangle to an anchor, turning an anchor back into a rectangle, and writing a frame
 * as text. Here y points up, so a rectangle's y is its bottom edge and its top gap is the frame's
 * maxY less y less the height. Tables of worked cases cover each step, and a random test joins
 * anchor and frame into a round trip. The tests share only the constant frames below, so their
 * order does not matter.
 */
#include "OrvoUI/Surfaces/Overlay/OverlayPlacement.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace OrvoUI::Surfaces {
namespace {

using H = OverlayAnchor::Horizontal;
using V = OverlayAnchor::Vertical;

// The primary display (0, 0, 800, 600) less a 25-point bar at its top, and a
// second display to its right.
const ScreenRect primaryVisible{0, 0, 800, 575};
// Its x starts at 800, so a calculation that forgets to add the frame's origin fails here though
// it would pass on the primary display.
const ScreenRect secondVisible{800, 0, 1920, 1080};

// std::to_string writes six decimals, so two rectangles that differ by less look alike in a
// failure message.
std::string describe(const ScreenRect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
           ", " + std::to_string(r.height) + ")";
}

struct SnapCase {
    const char* name;
    ScreenRect dropped;
    ScreenRect visible;
    ScreenRect expected;
};

// A gap below 32 becomes 12, and a gap of 32 stays. For the right edge, 800 - 669 - 100 = 31, so x
// becomes 800 - 100 - 12 = 688. When both opposite gaps are near, left and top win: a height of
// 530 at y = 20 leaves 20 below and 25 above, and lands at 575 - 530 - 12 = 33. A rectangle
// outside the frame is first pulled in to a gap of 0, which then counts as near.
TEST(OverlayPlacementSnap, MovesOnlyWhatIsNearAnEdge) {
    const std::vector<SnapCase> cases = {
        // y = 300 keeps the window far from the top (575 - 400 = 175) and the bottom.
        {"left gap 31 snaps", {31, 300, 100, 100}, primaryVisible, {12, 300, 100, 100}},
        {"left gap 32 stays", {32, 300, 100, 100}, primaryVisible, {32, 300, 100, 100}},
        {"right gap 31 snaps", {669, 300, 100, 100}, primaryVisible, {688, 300, 100, 100}},
        {"top gap 31 snaps", {300, 444, 100, 100}, primaryVisible, {300, 463, 100, 100}},
        {"bottom gap 31 snaps", {300, 31, 100, 100}, primaryVisible, {300, 12, 100, 100}},
        {"bottom gap 32 stays", {300, 32, 100, 100}, primaryVisible, {300, 32, 100, 100}},
        {"20 from top and right", {680, 455, 100, 100}, primaryVisible, {688, 463, 100, 100}},
        {"middle keeps fractions",
         {300.25, 200.75, 100, 100},
         primaryVisible,
         {300.25, 200.75, 100, 100}},
        {"partly off the left and bottom is pulled in, then snapped",
         {-50, -40, 100, 100},
         primaryVisible,
         {12, 12, 100, 100}},
        {"partly off the right is pulled in, then snapped",
         {760, 300, 100, 100},
         primaryVisible,
         {688, 300, 100, 100}},
        {"oversized is shrunk and lands at 12, 12 overhanging by 12",
         {-10, -10, 900, 700},
         primaryVisible,
         {12, -12, 800, 575}},
        {"under 64 wider snaps left", {20, 300, 750, 100}, primaryVisible, {12, 300, 750, 100}},
        {"under 64 taller snaps top", {300, 20, 100, 530}, primaryVisible, {300, 33, 100, 530}},
        {"on the second display", {830, 1000, 100, 60}, secondVisible, {812, 1008, 100, 60}},
    };
    for (const SnapCase& c : cases) {
        // The second call runs only on a failure, because gtest evaluates the streamed message
        // only then.
        EXPECT_EQ(OverlayPlacement::snapped(c.dropped, c.visible), c.expected)
            << c.name << ": got " << describe(OverlayPlacement::snapped(c.dropped, c.visible));
    }
}

struct AnchorCase {
    const char* name;
    ScreenRect frame;
    OverlayAnchor expected;
};

// The smaller gap on each axis names the edge: x = 500.5 leaves 500.5 on the left and 199.5 on the
// right, so trailing. Equal gaps go to leading and top. The overhanging case is the result of the
// oversized snap above: its right gap is 800 - 812 = -12, which is the smaller one and is stored
// as 0.
TEST(OverlayPlacementAnchor, NamesTheNearerEdgesWithTheExactGaps) {
    const std::vector<AnchorCase> cases = {
        {"snapped top-right", {688, 463, 100, 100}, {H::trailing, V::top, 12, 12}},
        {"bottom-left", {12, 12, 100, 100}, {H::leading, V::bottom, 12, 12}},
        {"fractions kept", {300.25, 200.75, 100, 100}, {H::leading, V::bottom, 300.25, 200.75}},
        {"nearer the right and the top", {500.5, 400, 100, 100}, {H::trailing, V::top, 199.5, 75}},
        {"exactly centred", {350, 237.5, 100, 100}, {H::leading, V::top, 350, 237.5}},
        {"overhanging gaps are never negative",
         {12, -12, 800, 575},
         {H::trailing, V::bottom, 0, 0}},
    };
    for (const AnchorCase& c : cases) {
        EXPECT_EQ(OverlayPlacement::anchor(c.frame, primaryVisible), c.expected) << c.name;
    }
}

struct FrameCase {
    const char* name;
    ScreenSize size;
    OverlayAnchor anchor;
    ScreenRect visible;
    ScreenRect expected;
};

// A trailing or top gap is measured back from the far edge, so the standard anchor gives x = 800 -
// 12 - 100 = 688. A result outside is clamped: a top gap of 900 gives 575 - 900 - 100 = -425,
// which becomes 0. For an oversized window the limits cross, since the largest x would be 800 -
// 900 = -100; the left and bottom edges must win. Unlike snapping, this step leaves the size
// alone.
TEST(OverlayPlacementFrame, PlacesByTheAnchorInsideTheVisibleFrame) {
    const std::vector<FrameCase> cases = {
        {"standard anchor",
         {100, 100},
         OverlayAnchor::standard(),
         primaryVisible,
         {688, 463, 100, 100}},
        {"bottom-leading",
         {100, 100},
         {H::leading, V::bottom, 40, 30},
         primaryVisible,
         {40, 30, 100, 100}},
        {"on the second display",
         {100, 60},
         {H::leading, V::top, 12, 12},
         secondVisible,
         {812, 1008, 100, 60}},
        // An anchor saved on the large display, read for the small one.
        {"stored anchor too large is clamped",
         {100, 100},
         {H::leading, V::top, 1500, 900},
         primaryVisible,
         {700, 0, 100, 100}},
        {"trailing anchor too large is clamped",
         {100, 100},
         {H::trailing, V::bottom, 1500, 900},
         primaryVisible,
         {0, 475, 100, 100}},
        {"oversized keeps its size at the left and bottom edges",
         {900, 700},
         OverlayAnchor::standard(),
         primaryVisible,
         {0, 0, 900, 700}},
    };
    for (const FrameCase& c : cases) {
        EXPECT_EQ(OverlayPlacement::frame(c.size, c.anchor, c.visible), c.expected)
            << c.name << ": got " << describe(OverlayPlacement::frame(c.size, c.anchor, c.visible));
    }
}

TEST(OverlayPlacementFrame, AnAnchorReproducesEveryRectangleInsideTheFrame) {
    // The fixed seed repeats the same rectangles on each run, so the index in a failure message
    // can be traced again.
    std::mt19937_64 random(20261218);
    // The third frame has a negative, fractional origin, which neither display above covers.
    const std::vector<ScreenRect> frames = {
        primaryVisible, secondVisible, {-300.5, 40.25, 640, 480}};
    for (int i = 0; i < 10000; ++i) {
        const ScreenRect& v = frames[i % frames.size()];
        std::uniform_real_distribution<double> width(0, v.width);
        std::uniform_real_distribution<double> height(0, v.height);
        ScreenRect f;
        // The size is drawn before the position, because the largest x and y that keep the
        // rectangle inside depend on it.
        f.width = width(random);
        f.height = height(random);
        f.x = std::uniform_real_distribution<double>(v.minX(), v.maxX() - f.width)(random);
        f.y = std::uniform_real_distribution<double>(v.minY(), v.maxY() - f.height)(random);
        const ScreenRect placed =
            OverlayPlacement::frame(f.size(), OverlayPlacement::anchor(f, v), v);
        // The gaps go through one subtraction and one addition.
        ASSERT_NEAR(placed.x, f.x, 1e-9) << i << " " << describe(f);
        ASSERT_NEAR(placed.y, f.y, 1e-9) << i << " " << describe(f);
        // The size passes through without arithmetic, so it must match exactly, unlike the
        // position.
        ASSERT_EQ(placed.size(), f.size()) << i;
    }
}

// The text measures y downwards from the top of the primary's full frame: 600 - 575 = 25 for the
// primary's visible frame, and 600 - 1080 = -480 for the taller display.
TEST(OverlayPlacementAutomation, WritesTheVisibleFrameFromThePrimaryTopLeft) {
    const ScreenRect primary{0, 0, 800, 600};
    EXPECT_EQ(OverlayPlacement::automationValue(
                  OverlayPlacement::automationFrame(primaryVisible, primary)),
              "0,25,800,575");
    EXPECT_EQ(OverlayPlacement::automationValue(
                  OverlayPlacement::automationFrame(secondVisible, primary)),
              "800,-480,1920,1080");
    // Halves round away from zero, so 12.5 gives 13, -12.5 gives -13 and 2.5 gives 3, not the even
    // 2. A value that rounds to zero from below is written 0, without a minus sign.
    const std::vector<std::pair<ScreenRect, std::string>> rounding = {
        {{12.5, -12.5, 0.4, -0.4}, "13,-13,0,0"},
        {{12.49, -12.51, 1.5, 2.5}, "12,-13,2,3"},
    };
    for (const auto& [rect, text] : rounding)
        EXPECT_EQ(OverlayPlacement::automationValue(rect), text) << text;
}

}  // namespace
}  // namespace OrvoUI::Surfaces
