/*
 * Loads three accent-filled controls for each pairing of a colour scheme with a UI scale, focuses
 * them one by one as the Tab key would, and measures colour contrast in a grabbed picture of the
 * scene. The environment has to be set before the scene loads, and the focus change has to settle
 * before the grab, or the picture could miss the ring. Samples are taken at fixed distances from a
 * control's left edge, so the result rests on pixels and not on the colours the style meant to
 * use.
 */
#include "ContrastRatio.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <string>

namespace OrvoUI::DesignSystem {
namespace {

// Accent-filled controls on the window's colour, each at a whole-pixel
// left edge, with room for the ring around it.
constexpr const char* accentControls = R"(
    import QtQuick
    import Orvo.DesignSystem
    Rectangle {
        width: 260
        height: 60
        color: Tok.win
        OrvoButton { objectName: "primary"; x: 20; y: 16; kind: "primary"; text: "Continue" }
        OrvoToggle { objectName: "switch"; x: 150; y: 22; isOn: true; label: "Sync" }
        OrvoCheckbox { objectName: "checkbox"; x: 210; y: 22; checked: true; label: "Summary" }
    })";

TEST(FocusRingQml, ShowsOnAccentFilledControlsInBothSchemes) {
    struct Case {
        const char* control;
        // How far in from the left edge the control's fill is sure to show.
        double fillInset;
    };
    // The insets are in the control's own coordinates, counted rightwards from its left edge,
    // while the ring is sampled at negative ones.
    const Case cases[] = {{"primary", 4}, {"switch", 3}, {"checkbox", 2}};
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const double scale : {1.0, 1.3}) {
            Testing::QmlHarness harness;
            EnvironmentOverrides environment;
            environment.colorScheme = scheme;
            environment.uiScale = scale;
            harness.setEnvironment(environment);
            ASSERT_NE(harness.loadInline(accentControls), nullptr);
            for (const Case& c : cases) {
                const std::string where = std::string(c.control) + ", " +
                                          (scheme == ColorScheme::dark ? "dark" : "light") +
                                          " at " + std::to_string(scale);
                QQuickItem* control = harness.findItem(c.control);
                ASSERT_NE(control, nullptr) << where;
                // The Tab reason matters: a focus ring may depend on how focus arrived, and a
                // plain focus call would not stand for the keyboard.
                control->forceActiveFocus(Qt::TabFocusReason);
                harness.settle();
                ASSERT_TRUE(Testing::showsFocusRing(control)) << where;
                const QImage image = harness.grab();
                // Along the control's middle row, leftwards from its edge:
                // its fill, two pixels of gap, two of ring, the background.
                const double middle = control->height() / 2 - 0.5;
                // With a control at x 20, -1 and -2 read scene columns 19 and 18, -3 and -4 read
                // 17 and 16, and -10 reads column 10.
                const auto at = [&](double x) {
                    return image.pixelColor(control->mapToScene(QPointF(x, middle)).toPoint());
                };
                const QColor fill = at(c.fillInset);
                const QColor background = at(-10);
                // The gap has to part the ring from the fill, as both may be the accent colour.
                for (const double x : {-1.0, -2.0}) {
                    EXPECT_GE(contrastRatio(at(x), fill), 3.0)
                        << where << ": gap " << x << " against the fill";
                }
                for (const double x : {-3.0, -4.0}) {
                    EXPECT_GE(contrastRatio(at(x), background), 3.0)
                        << where << ": ring " << x << " against the background";
                    EXPECT_GE(contrastRatio(at(x), at(-1)), 3.0)
                        << where << ": ring " << x << " against the gap";
                }
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
