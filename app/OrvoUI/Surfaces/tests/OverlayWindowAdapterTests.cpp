/*
 * Checks the conversion between Qt's rectangles, whose y grows downwards, and the overlay's
 * rectangles, whose y grows upwards from the primary display's bottom edge.
 */
#include "OrvoUI/Surfaces/Overlay/OverlayWindowAdapter.h"

#include <gtest/gtest.h>

#include <vector>

namespace OrvoUI::Surfaces {
namespace {

struct ConversionCase {
    const char* name;
    QRect primary;
    QRect qt;
    ScreenRect placed;
};

// Each case runs both ways. The new y is the primary's bottom less the rectangle's bottom: 600 -
// (37 + 80) = 483. With the primary at (1920, 200) its origin counts too: 200 + 800 - (212 + 80) =
// 708.
TEST(OverlayWindowAdapterCoordinates, MeasureFromThePrimaryBottomLeftWithYUp) {
    const std::vector<ConversionCase> cases = {
        {"the primary's top bar", {0, 0, 800, 600}, {0, 25, 800, 575}, {0, 0, 800, 575}},
        {"a window at the top-right", {0, 0, 800, 600}, {588, 37, 200, 80}, {588, 483, 200, 80}},
        {"a display to the right", {0, 0, 800, 600}, {800, 0, 1920, 1080}, {800, -480, 1920, 1080}},
        {"a primary not at the origin",
         {1920, 200, 1280, 800},
         {1920, 212, 200, 80},
         {0, 708, 200, 80}},
    };
    for (const ConversionCase& c : cases) {
        EXPECT_EQ(screenRect(c.qt, c.primary), c.placed) << c.name;
        EXPECT_EQ(qtRect(c.placed, c.primary), c.qt) << c.name;
    }
    // Whole pixels on the way back.
    EXPECT_EQ(qtRect({12.4, 483.6, 200, 80}, QRect(0, 0, 800, 600)), QRect(12, 36, 200, 80));
}

}  // namespace
}  // namespace OrvoUI::Surfaces
