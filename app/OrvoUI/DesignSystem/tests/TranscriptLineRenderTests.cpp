// Offscreen renders of the transcript line in its states and of the line
// still being spoken, light and dark. ORVO_WRITE_RENDERS=<folder> saves
// them there to look at.

#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <set>

namespace OrvoUI::DesignSystem {
namespace {

// Nothing hovers in a still render, so no row shows its toolbar and a separate LineActions stands
// in the column instead. The column starts at x 20 and y 28, which keeps the top left corner free
// for the background check. The last row has empty text and caption metrics, the smallest form of
// the partial line. Vietnamese text brings in accented letters, so this source must stay UTF-8.
constexpr const char* lineGridScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    Rectangle {
        width: 560; height: column.height + 40
        color: Tok.win
        Column {
            id: column
            x: 20; y: 28; width: 520; spacing: 10
            TranscriptLineView {
                width: parent.width
                line: ({id: "a", time: "00:12:34", text: "{Um, }the [roadmap] slips a week", language: "EN"})
            }
            TranscriptLineView {
                width: parent.width; showFiller: true
                lineState: ({cited: true, highlighted: true})
                line: ({id: "b", time: "00:12:51", text: "{Um, }we sign with the [vendor] on Friday", language: "EN"})
            }
            TranscriptLineView {
                width: parent.width
                lineState: ({highlighted: true})
                line: ({id: "c", time: "00:13:02", text: "Chúng ta cần thêm hai tuần cho [e-KYC]", language: "VI"})
            }
            TranscriptLineView {
                width: parent.width
                lineState: ({playing: true, bookmarked: true})
                line: ({id: "d", time: "01:02:05", text: "Then the rollout starts on the first of the month, region by region, once the checks are green", language: "EN"})
            }
            TranscriptLineView {
                width: parent.width
                lineState: ({bookmarked: true})
                metrics: TranscriptRules.compact
                line: ({id: "e", time: "00:14:10", text: "Compact layout, bookmarked", language: "EN"})
            }
            TranscriptLineView {
                width: parent.width
                lineState: ({editing: true})
                line: ({id: "f", time: "00:14:30", text: "A line being edited", language: "EN"})
            }
            TranscriptLineView {
                width: parent.width
                lineState: ({dimmed: true})
                line: ({id: "g", time: "00:14:42", text: "A dimmed line", language: "EN"})
            }
            LineActions { copyable: true; hasMore: true; lineState: ({bookmarked: true, highlighted: true}) }
            PartialLineView {
                width: parent.width
                time: "00:15:03"; text: "and the next thing we"
            }
            PartialLineView {
                width: parent.width; metrics: TranscriptRules.caption
                time: "00:15:03"; text: ""
            }
        }
    })";

// Renders the same grid once per scheme, each in a new harness so that no colour carries over. The
// checks are coarse and compare no stored image: they catch a blank page or a wrong background,
// while finer differences are left to the saved pictures. If the light pass fails an ASSERT, the
// dark one does not run.
TEST(TranscriptLineRender, StateGridInBothSchemes) {
    const QString folder = qEnvironmentVariable("ORVO_WRITE_RENDERS");
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Testing::QmlHarness harness;
        EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        // Holds the carets of the partial lines steady, so the picture does not depend on the
        // moment of the grab.
        environment.staticMotion = true;
        // Set before loading, so the scene's first bindings already see the chosen scheme.
        harness.setEnvironment(environment);
        ASSERT_NE(harness.loadInline(lineGridScene), nullptr);
        harness.settle();
        // The first frame is drawn and dropped; the checks and the saved file use the second.
        harness.grab();
        const QImage image = harness.grab();
        ASSERT_FALSE(image.isNull());
        // An unset variable gives an empty string and nothing is written. The file name carries
        // the scheme, so the second pass does not overwrite the first. The result of the save is
        // not checked, so a folder that cannot be written to does not fail the test.
        if (!folder.isEmpty())
            image.save(QDir(folder).filePath(scheme == ColorScheme::dark ? "lines-dark.png"
                                                                         : "lines-light.png"));
        // The window colour of the scheme fills the margins, and the rows
        // draw more than one colour on it.
        const QColor corner = image.pixelColor(2, 2);
        const QColor window = Tok::win().color(scheme);
        EXPECT_NEAR(corner.red(), window.red(), 2);
        EXPECT_NEAR(corner.blue(), window.blue(), 2);
        // Every third pixel in both directions is enough: a 560 wide image gives 187 samples a
        // row. An empty page would yield a single colour, while smoothed text, tints and icons
        // bring many shades, so more than 40 shows that the rows were drawn.
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 40u);
    }
}

// The line's menu follows the scheme: its items stand on the popover colour.
TEST(TranscriptLineRender, TheMenuInBothSchemes) {
    const QString folder = qEnvironmentVariable("ORVO_WRITE_RENDERS");
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Testing::QmlHarness harness;
        EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        harness.setEnvironment(environment);
        // The row sits at the top of a 240 high window, which leaves space below it for the menu.
        // With `tappable` set the menu also holds its play item.
        QObject* root = harness.loadInline(R"(
            import QtQuick
            import Orvo.DesignSystem
            Rectangle {
                width: 360; height: 240
                color: Tok.win
                property alias view: view
                TranscriptLineView {
                    id: view
                    width: parent.width; tappable: true
                    line: ({id: "a", time: "00:12:34", text: "the [roadmap] slips", language: "EN"})
                }
            })");
        ASSERT_NE(root, nullptr);
        auto* view = root->property("view").value<QQuickItem*>();
        // `openMenu` is a QML function, so it is called by name. This opens the menu without focus
        // or a key, and the keyboard route has its own test.
        QMetaObject::invokeMethod(view, "openMenu");
        harness.settle();
        harness.grab();
        const QImage image = harness.grab();
        if (!folder.isEmpty())
            image.save(QDir(folder).filePath(scheme == ColorScheme::dark ? "menu-dark.png"
                                                                         : "menu-light.png"));
        const QColor pop = Tok::pop().color(scheme);
        // Looks 20 in from the left and 60 below the row, so a row 30 high is sampled at y 90. The
        // point must lie inside the open menu and clear of its labels; a change to the menu's
        // position, padding or item height can move it off the plain surface.
        const QColor inside = image.pixelColor(20, static_cast<int>(view->height()) + 60);
        // The menu must match the popover token of the scheme in use, within 3 per channel. If it
        // did not open, the window colour would be read here instead.
        EXPECT_NEAR(inside.red(), pop.red(), 3);
        EXPECT_NEAR(inside.green(), pop.green(), 3);
        EXPECT_NEAR(inside.blue(), pop.blue(), 3);
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
