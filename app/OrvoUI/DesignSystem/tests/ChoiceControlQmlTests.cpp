/*
 * Loads toggles, check boxes and radio buttons from inline QML, drives them with clicks and the
 * space key, and checks what they report, draw and tell a screen reader. The controls do not own
 * their value: they emit a signal, and the surrounding QML decides whether to write the new value
 * back. Each harness gets its environment overrides before its QML is loaded, so the controls
 * start under those settings. Inner parts are reached through properties that the controls expose,
 * and drawn results are read from grabbed pixels.
 */
#include "ControlTestSupport.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/OrvoColor.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QColor>
#include <QImage>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <string>

namespace OrvoUI::DesignSystem {
namespace {

// Reads an item out of a property, not out of the object tree, so `name` is a property name and
// not an `objectName`. A missing property gives null, and callers dereference the result at once,
// so renaming an exposed part breaks them.
QQuickItem* childNamed(QQuickItem* item, const char* name) {
    return item->property(name).value<QQuickItem*>();
}

// What a screen reader hears of a check box or switch: its checked state,
// and a description that says nothing the state does not.
void expectHeardChecked(QQuickItem* control, bool checked) {
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(control);
    // A fatal assertion leaves this helper but not the calling test, which goes on with its next
    // line.
    ASSERT_NE(access, nullptr);
    EXPECT_TRUE(access->state().checkable);
    EXPECT_EQ(access->state().checked, checked);
    EXPECT_EQ(access->text(QAccessible::Description), QString());
}

// Takes two hops, because the glyph is exposed by the inner box and not by the control.
QQuickItem* glyphOf(QQuickItem* box) {
    return childNamed(childNamed(box, "box"), "glyph");
}

// `isOn` is bound to the column's `value`, and the handler writes the reported value there, which
// closes the loop. The disabled toggle adds 10 instead of 1, so one stray activation would show as
// 12 where 2 is expected.
constexpr const char* toggles = R"(
    import QtQuick
    import Orvo.DesignSystem
    Column {
        property bool value: true
        property int flips: 0
        padding: 4
        spacing: 4
        OrvoToggle { objectName: "on"; isOn: parent.value; label: "Sync"; onToggled: (on) => { parent.value = on; parent.flips++ } }
        OrvoToggle { objectName: "off"; isOn: false; enabled: false; label: ""; onToggled: parent.flips += 10 }
    })";

// Runs the whole sequence with and without reduced motion, since the value must change the same
// way in both while the knob's position right after a click differs.
TEST(OrvoToggleQml, AClickWritesTheFlippedValueAndMotionFollowsTheSettings) {
    for (const bool reduceMotion : {false, true}) {
        Testing::QmlHarness harness;
        EnvironmentOverrides environment;
        environment.reduceMotion = reduceMotion;
        harness.setEnvironment(environment);
        QObject* root = harness.loadInline(toggles);
        ASSERT_NE(root, nullptr);
        QQuickItem* on = harness.findItem("on");
        expectHeardChecked(on, true);
        EXPECT_EQ(controlAccessible(on, "name").toString(), "Sync");
        EXPECT_EQ(controlAccessible(on, "role").toInt(), QAccessible::CheckBox);
        EXPECT_TRUE(controlAccessible(on, "checked").toBool());
        harness.click(on);
        // The click reported false and the handler stored it; exactly one flip shows that a single
        // click does not emit twice.
        EXPECT_FALSE(root->property("value").toBool());
        EXPECT_EQ(root->property("flips").toInt(), 1);
        expectHeardChecked(on, false);
        EXPECT_EQ(harness.findItem("on")
                      ->property("knobMotion")
                      .value<QObject*>()
                      ->property("enabled")
                      .toBool(),
                  !reduceMotion);
        EXPECT_EQ(harness.findItem("on")
                      ->property("trackMotion")
                      .value<QObject*>()
                      ->property("enabled")
                      .toBool(),
                  !reduceMotion);
        // Without motion the knob is at the leading end at once; with it,
        // it is still on its way from the trailing end.
        const auto knobX = [&] {
            return harness.findItem("on")->property("knob").value<QQuickItem*>()->x();
        };
        if (reduceMotion) {
            EXPECT_DOUBLE_EQ(knobX(), 2);
        } else {
            EXPECT_GT(knobX(), 2);
        }
        // Key events go to the item with active focus, so the toggle must take it before the space
        // key is sent.
        on->forceActiveFocus(Qt::TabFocusReason);
        harness.key(Qt::Key_Space);
        EXPECT_TRUE(root->property("value").toBool());
        // The trailing position, 14, is checked only without motion; otherwise the knob may still
        // be travelling when it is read.
        if (reduceMotion) {
            EXPECT_DOUBLE_EQ(knobX(), 14);
        }

        QQuickItem* off = harness.findItem("off");
        harness.click(off);
        off->forceActiveFocus(Qt::TabFocusReason);
        harness.key(Qt::Key_Space);
        // Two is one click plus one space press on the enabled toggle; the click and key aimed at
        // the disabled one added nothing.
        EXPECT_EQ(root->property("flips").toInt(), 2);
        EXPECT_DOUBLE_EQ(off->opacity(), 0.4);
        EXPECT_EQ(controlAccessible(off, "name").toString(), "");
    }
    // Static motion turns the knob's animation off by itself, with `reduceMotion` left at its
    // default.
    Testing::QmlHarness harness;
    EnvironmentOverrides environment;
    environment.staticMotion = true;
    harness.setEnvironment(environment);
    ASSERT_NE(harness.loadInline(toggles), nullptr);
    EXPECT_FALSE(harness.findItem("on")
                     ->property("knobMotion")
                     .value<QObject*>()
                     ->property("enabled")
                     .toBool());
}

// The `checked` values are fixed and no handler changes them, so a box that toggled itself would
// be noticed. Handlers on disabled controls add 10 to stand out from real presses.
constexpr const char* boxes = R"(
    import QtQuick
    import QtQuick.Controls
    import Orvo.DesignSystem
    Column {
        property int presses: 0
        padding: 4
        spacing: 4
        OrvoCheckbox { objectName: "square"; checked: true; size: 16; label: "Done"; onActivated: parent.presses++ }
        OrvoCheckbox { objectName: "round"; round: true; size: 20; label: "Round"; onActivated: parent.presses++ }
        OrvoCheckbox { objectName: "disabledBox"; enabled: false; size: 16; label: "Off"; onActivated: parent.presses += 10 }
        OrvoCheckboxLabel { objectName: "row"; label: "Microphone"; onActivated: parent.presses++ }
        OrvoCheckboxLabel { objectName: "detailed"; label: "System audio"; detail: "Calls"; iconName: "mic"; note: "Both"; checked: true }
        OrvoCheckboxLabel { objectName: "disabledRow"; label: "Off"; enabled: false; onActivated: parent.presses += 10 }
    })";

// Clicking or pressing space only raises `activated`; the drawn and spoken state stays as it was
// until the owner changes `checked`.
TEST(OrvoCheckboxQml, ActivationReportsAndLeavesTheDrawnState) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(boxes);
    ASSERT_NE(root, nullptr);
    QQuickItem* square = harness.findItem("square");
    harness.click(square);
    EXPECT_EQ(root->property("presses").toInt(), 1);
    EXPECT_TRUE(square->property("checked").toBool());
    expectHeardChecked(square, true);
    QQuickItem* round = harness.findItem("round");
    round->forceActiveFocus(Qt::TabFocusReason);
    harness.key(Qt::Key_Space);
    EXPECT_EQ(root->property("presses").toInt(), 2);
    EXPECT_FALSE(round->property("checked").toBool());
    expectHeardChecked(round, false);
    // A round box has a radius of half its size, 20 / 2 = 10; the square one of size 16 has
    // corners of 4.
    EXPECT_DOUBLE_EQ(childNamed(round, "box")->property("radius").toReal(), 10);
    EXPECT_DOUBLE_EQ(childNamed(square, "box")->property("radius").toReal(), 4);
    EXPECT_DOUBLE_EQ(glyphOf(round)->opacity(), 0);
    // An unchecked glyph is hidden by opacity 0 while the item itself stays visible, so tests for
    // a missing tick must look at opacity.
    EXPECT_TRUE(glyphOf(round)->isVisible());
    EXPECT_DOUBLE_EQ(glyphOf(square)->opacity(), 1);
    // Unchecked: only the edge; the middle is the white behind it.
    const QImage image = harness.grab();
    const QPointF centre = round->mapToScene(QPointF(10, 10));
    EXPECT_EQ(image.pixelColor(centre.toPoint()).rgb(), QColor(Qt::white).rgb());

    QQuickItem* disabledBox = harness.findItem("disabledBox");
    harness.click(disabledBox);
    // A bare check box does not dim itself when disabled, whereas a disabled `OrvoCheckboxLabel`
    // row drops to 0.4 as a whole.
    EXPECT_DOUBLE_EQ(disabledBox->opacity(), 1);
    EXPECT_EQ(root->property("presses").toInt(), 2);
}

TEST(OrvoCheckboxLabelQml, RowNamesTooltipAndDisabledDimming) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(boxes);
    ASSERT_NE(root, nullptr);
    QQuickItem* row = harness.findItem("row");
    // This row sets neither icon nor detail, so both parts must be hidden instead of left empty.
    EXPECT_FALSE(childNamed(row, "iconView")->isVisible());
    EXPECT_FALSE(childNamed(row, "detailText")->isVisible());
    EXPECT_TRUE(childNamed(row, "titleText")->isVisible());
    EXPECT_EQ(controlAccessible(row, "name").toString(), "Microphone");
    EXPECT_EQ(attachedOf(row, "ToolTip.text").toString(), "");
    QQuickItem* noted = harness.findItem("detailed");
    EXPECT_EQ(attachedOf(noted, "ToolTip.text").toString(), "Both");
    harness.click(row);
    EXPECT_EQ(root->property("presses").toInt(), 1);
    EXPECT_FALSE(row->property("checked").toBool());
    // The row is as tall as the larger of the 16-point box and the title, plus 6. A title of 15
    // gives 22, one of 18 gives 24, so the check holds for different font metrics.
    EXPECT_DOUBLE_EQ(row->height(), 16 + 6 > childNamed(row, "titleText")->height() + 6
                                        ? 22
                                        : childNamed(row, "titleText")->height() + 6);

    QQuickItem* detailed = harness.findItem("detailed");
    // The spoken name joins label and detail with a comma; the note appears in the tooltip and is
    // not part of the name.
    EXPECT_EQ(controlAccessible(detailed, "name").toString(), "System audio, Calls");
    EXPECT_TRUE(childNamed(detailed, "iconView")->isVisible());
    expectHeardChecked(detailed, true);

    QQuickItem* disabledRow = harness.findItem("disabledRow");
    EXPECT_DOUBLE_EQ(disabledRow->opacity(), 0.4);
    harness.click(disabledRow);
    EXPECT_EQ(root->property("presses").toInt(), 1);
}

// Samples single pixels in both colour schemes. The radios are 16 wide with no gap, so the second
// starts at x = 16 and its centre column is 16 + 8. A hole of 7 leaves (16 - 7) / 2 = 4.5 on each
// side for the selected ring.
TEST(OrvoRadioQml, RingWidthsBySelection) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Testing::QmlHarness harness;
        EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        harness.setEnvironment(environment);
        ASSERT_NE(harness.loadInline(R"(
            import QtQuick
            import Orvo.DesignSystem
            Rectangle {
                width: 32; height: 16
                color: Tok.win
                Row {
                    OrvoRadio { selected: true }
                    OrvoRadio { selected: false }
                }
            })"),
                  nullptr);
        const QImage image = harness.grab();
        const QColor accent = toQColor(Tok::accentButton().rgba(scheme));
        const QRgb hole = toQColor(Tok::win().rgba(scheme)).rgb();
        // Selected: the band 1.5 to 4.5 in from the edge is the ring, the
        // middle the 7-point hole.
        const QColor ring = image.pixelColor(8, 3);
        // Each channel may be off by 6 of 255 levels, while the hole must match the window colour
        // exactly because nothing is painted over it.
        EXPECT_NEAR(ring.red(), accent.red(), 6);
        EXPECT_NEAR(ring.green(), accent.green(), 6);
        EXPECT_NEAR(ring.blue(), accent.blue(), 6);
        EXPECT_EQ(image.pixelColor(8, 8).rgb(), hole);
        // Not selected: 3 in from the edge is already the hole.
        EXPECT_EQ(image.pixelColor(16 + 8, 3).rgb(), hole);
        // The outermost row must differ from the background, otherwise an unselected radio with no
        // ring at all would pass.
        EXPECT_NE(image.pixelColor(16 + 8, 0).rgb(), hole);
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
