/*
 * Runs the kit's buttons in real QML scenes and checks what they draw, how they react to keys and
 * clicks, and what they tell assistive technology. Each test loads inline QML into a harness,
 * finds items by their objectName, and then reads properties or the pixels of a grab. Overrides
 * such as the scheme or the scale are set before the scene is loaded. Counters on the root item
 * record activations, so a test can tell one from none or two. Expected fills come from the same
 * colour tokens as the kit's, blended over the white behind the scene.
 */
#include "ControlTestSupport.h"
#include "OrvoUI/DesignSystem/Components/ButtonFaces.h"
#include "OrvoUI/DesignSystem/Components/ButtonStyle.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/OrvoColor.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QColor>
#include <QImage>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

// `color` over the white the harness shows items on.
QColor buttonOverWhite(const RGBA& color) {
    // Blends one channel over white, which is 1: an opaque colour stays as it is, and alpha 0
    // gives white. Black at alpha 0.1 becomes 0.9.
    const auto mix = [&](double channel) { return channel * color.a + (1 - color.a); };
    return QColor::fromRgbF(static_cast<float>(mix(color.r)), static_cast<float>(mix(color.g)),
                            static_cast<float>(mix(color.b)));
}

// A plain sum from 0 to 765, good for telling which of two fills is lighter but no measure of
// perceived brightness.
int buttonLightness(const QColor& color) {
    return color.red() + color.green() + color.blue();
}

// The first four are named after their kind, so the test can look them up by it. The others are
// primary buttons held in one state by `forced`, so a single grab shows all states without a
// pointer or keys.
constexpr const char* allKinds = R"(
    import QtQuick
    import Orvo.DesignSystem
    Row {
        spacing: 10
        padding: 10
        OrvoButton { objectName: "primary"; kind: "primary"; text: "Save" }
        OrvoButton { objectName: "secondary"; kind: "secondary"; text: "Cancel" }
        OrvoButton { objectName: "destructive"; kind: "destructive"; text: "Delete" }
        OrvoButton { objectName: "borderless"; kind: "borderless"; text: "More" }
        OrvoButton { objectName: "hover"; kind: "primary"; forced: "hover"; text: "Save" }
        OrvoButton { objectName: "pressed"; kind: "primary"; forced: "pressed"; text: "Save" }
        OrvoButton { objectName: "focused"; kind: "primary"; forced: "focused"; text: "Save" }
        OrvoButton { objectName: "disabled"; kind: "primary"; forced: "disabled"; text: "Save" }
    })";

TEST(OrvoButtonQml, KindsDrawTheirFillAndTextInBothSchemesAndScales) {
    struct Case {
        const char* kind;
        // Empty for a kind that draws no fill, where the white behind the scene must show through.
        std::optional<OrvoColor> fill;
        QColor text;
    };
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const double scale : {1.0, 1.3}) {
            // A new scene for each of the four combinations, with the environment set before
            // loading, so nothing carries over from the one before.
            Testing::QmlHarness harness;
            EnvironmentOverrides environment;
            environment.colorScheme = scheme;
            environment.uiScale = scale;
            harness.setEnvironment(environment);
            ASSERT_NE(harness.loadInline(allKinds), nullptr);
            // Built inside the loops because the text colours depend on the scheme. The fills stay
            // tokens and are resolved where they are compared.
            const std::vector<Case> cases{
                {"primary", Tok::accentButton(), Qt::white},
                {"secondary", Tok::elev(), toQColor(Tok::t1().rgba(scheme))},
                {"destructive", Tok::dangerFill(), Qt::white},
                {"borderless", std::nullopt, toQColor(Tok::accentText().rgba(scheme))},
            };
            const QImage image = harness.grab();
            const std::string where = std::string(scheme == ColorScheme::dark ? "dark" : "light") +
                                      " at " + std::to_string(scale);
            for (const Case& c : cases) {
                QQuickItem* button = harness.findItem(c.kind);
                ASSERT_NE(button, nullptr);
                // At scale 1.3 the height is 28 * 1.3 = 36.4. The product is not exact in floating
                // point, hence the small tolerance.
                EXPECT_NEAR(button->height(), 28 * scale, 1e-9);
                // Four points in from the left at half height: beside the label, not on it, and
                // away from the rounded corners.
                const QPointF probe = button->mapToScene(QPointF(4, button->height() / 2));
                // Translucent fills are blended over white in the dark scheme too, because the
                // harness shows items on white in both.
                expectPixelNear(image, probe,
                                c.fill ? buttonOverWhite(c.fill->rgba(scheme)) : QColor(Qt::white),
                                std::string(c.kind) + " fill, " + where);
                const auto look = button->property("look").value<ButtonLookFace>();
                // rgb() leaves the alpha out, so this compares red, green and blue alone.
                EXPECT_EQ(look.text.rgb(), c.text.rgb()) << c.kind << where;
                // The label's text is drawn in it: some pixel of the label is
                // near the text colour.
                bool inked = false;
                // The area between the two paddings at full height, moved into scene coordinates
                // because the grab is read in those. It takes the right padding to be as wide as
                // the left.
                const QRectF label = button->mapRectToScene(
                    QRectF(button->property("leftPadding").toReal(), 0,
                           button->width() - 2 * button->property("leftPadding").toReal(),
                           button->height()));
                // The inner break leaves one column only; the test of inked in this condition ends
                // the whole search.
                for (int x = static_cast<int>(label.left()); x < label.right() && !inked; ++x) {
                    for (int y = static_cast<int>(label.top()); y < label.bottom(); ++y) {
                        const QColor pixel = image.pixelColor(x, y);
                        // Glyphs are antialiased, so a pixel may miss the exact colour; 24 steps
                        // per channel still count as a hit.
                        if (std::abs(pixel.red() - c.text.red()) < 24 &&
                            std::abs(pixel.green() - c.text.green()) < 24 &&
                            std::abs(pixel.blue() - c.text.blue()) < 24) {
                            inked = true;
                            break;
                        }
                    }
                }
                EXPECT_TRUE(inked) << c.kind << " text, " << where;
            }
            // Reads the same spot as the probe above for any button by name, so two states are
            // compared at matching places in one grab.
            const auto fillAt = [&](const char* name) {
                QQuickItem* button = harness.findItem(name);
                return image.pixelColor(
                    button->mapToScene(QPointF(4, button->height() / 2)).toPoint());
            };
            // Checks the direction of the change and not its amount: hover is lighter than the
            // normal fill and pressed is darker.
            EXPECT_GT(buttonLightness(fillAt("hover")), buttonLightness(fillAt("primary")))
                << where;
            EXPECT_LT(buttonLightness(fillAt("pressed")), buttonLightness(fillAt("primary")))
                << where;
            // 14 * scale is half of the button's 28 * scale, so this is again the spot that fillAt
            // reads.
            expectPixelNear(image, harness.findItem("focused")->mapToScene(QPointF(4, 14 * scale)),
                            fillAt("primary"), "focused keeps the normal fill, " + where);
            // The ring is checked through the look handed to QML, not by searching for its pixels.
            EXPECT_TRUE(
                harness.findItem("focused")->property("look").value<ButtonLookFace>().focusRing);
            // The state drawn and its brightness reach QML too, though no
            // view of the kit draws from them.
            const auto pressed =
                harness.findItem("pressed")->property("look").value<ButtonLookFace>();
            EXPECT_EQ(pressed.state, "pressed") << where;
            EXPECT_DOUBLE_EQ(pressed.brightness, -0.08) << where;
            EXPECT_DOUBLE_EQ(harness.findItem("disabled")->opacity(), 0.4);
        }
    }
}

TEST(OrvoButtonQml, PrimaryPresetAtScaleOnePointThree) {
    Testing::QmlHarness harness;
    EnvironmentOverrides environment;
    environment.uiScale = 1.3;
    harness.setEnvironment(environment);
    QObject* button = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        OrvoButton { text: "Save" })");
    ASSERT_NE(button, nullptr);
    // Each measure is its base value times 1.3: height 28 gives 36.4, padding 12 gives 15.6, label
    // size 12.5 gives 16.25 and corner radius 7 gives 9.1.
    EXPECT_NEAR(button->property("height").toReal(), 36.4, 1e-9);
    EXPECT_NEAR(button->property("leftPadding").toReal(), 15.6, 1e-9);
    EXPECT_NEAR(button->property("rightPadding").toReal(), 15.6, 1e-9);
    EXPECT_NEAR(button->property("labelSize").toReal(), 16.25, 1e-9);
    EXPECT_NEAR(button->property("cornerRadius").toReal(), 9.1, 1e-9);
}

// Each button raises its own counter on the column, so a key or click that reaches the wrong
// button shows up as well.
constexpr const char* keyboardButtons = R"(
    import QtQuick
    import Orvo.DesignSystem
    Column {
        property int first: 0
        property int second: 0
        property int disabled: 0
        padding: 10
        spacing: 10
        OrvoButton { objectName: "first"; text: "One"; onActivated: parent.first++ }
        OrvoButton { objectName: "second"; text: "Two"; onActivated: parent.second++ }
        OrvoButton { objectName: "off"; text: "Off"; enabled: false; onActivated: parent.disabled++ }
    })";

TEST(OrvoButtonQml, KeyboardFocusDrawsTheRingAndSpaceActsOnce) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(keyboardButtons);
    ASSERT_NE(root, nullptr);
    QQuickItem* first = harness.findItem("first");
    EXPECT_FALSE(first->property("showsFocusRing").toBool());
    // Nothing has been focused yet, so the first Tab lands on the first button, and with a focus
    // gained by key the ring must appear.
    harness.key(Qt::Key_Tab);
    EXPECT_TRUE(first->hasActiveFocus());
    EXPECT_TRUE(first->property("showsFocusRing").toBool());
    // The key must act once. If press and release both acted, the counter would be 2 here and not
    // 1. Return then adds exactly one more.
    harness.key(Qt::Key_Space);
    EXPECT_EQ(root->property("first").toInt(), 1);
    harness.key(Qt::Key_Return);
    EXPECT_EQ(root->property("first").toInt(), 2);
    EXPECT_EQ(controlAccessible(first, "name").toString(), "One");
    EXPECT_EQ(controlAccessible(first, "role").toInt(), QAccessible::Button);

    // A click focuses without a ring.
    QQuickItem* second = harness.findItem("second");
    harness.click(second);
    EXPECT_EQ(root->property("second").toInt(), 1);
    EXPECT_FALSE(second->property("showsFocusRing").toBool());

    QQuickItem* off = harness.findItem("off");
    harness.click(off);
    // Focus is forced as Tab would give it, so that the keys have every chance to reach the
    // disabled button. The click, Space and Return together must still leave the counter at 0.
    off->forceActiveFocus(Qt::TabFocusReason);
    harness.key(Qt::Key_Space);
    harness.key(Qt::Key_Return);
    EXPECT_EQ(root->property("disabled").toInt(), 0);
    EXPECT_DOUBLE_EQ(off->opacity(), 0.4);
}

// A click acts but leaves the keys where they were: Space after clicking
// the rate or a filter toggle is the app's Play/Pause, not that control
// again. Tab still reaches each control, and then shows its ring.
TEST(KitControlsQml, AClickLeavesTheKeysWhereTheyWereAndTabStillReachesTheControl) {
    // Each string is one control placed into the scene below. All share the objectName that the
    // test looks up and raise the same counter, through onToggled for the toggle and onActivated
    // for the others.
    const char* const controls[] = {
        R"(OrvoButton { objectName: "control"; text: "1x"; onActivated: acted++ })",
        R"(IconButton { objectName: "control"; iconName: "search"; onActivated: acted++ })",
        R"(ToolbarTextButton { objectName: "control"; title: "Filler words"; onActivated: acted++ })",
        R"(OrvoToggle { objectName: "control"; label: "On"; onToggled: acted++ })",
        R"(OrvoCheckbox { objectName: "control"; label: "Done"; onActivated: acted++ })",
        R"(OrvoCheckboxLabel { objectName: "control"; label: "Done"; onActivated: acted++ })",
        R"(LinkButton { objectName: "control"; title: "More"; onActivated: acted++ })",
    };
    for (const char* control : controls) {
        SCOPED_TRACE(control);
        Testing::QmlHarness harness;
        // The control is joined in as the last child of the column, and the final brace closes it.
        // The keeper comes before it, so one Tab from the keeper reaches the control.
        QObject* root = harness.loadInline(QByteArray(R"(
            import QtQuick
            import Orvo.DesignSystem
            Column {
                property int acted: 0
                property int keeperSpaces: 0
                padding: 10
                spacing: 10
                Item {
                    objectName: "keeper"
                    width: 10; height: 10
                    focus: true
                    activeFocusOnTab: true
                    Keys.onSpacePressed: parent.keeperSpaces++
                }
                )") + control + "\n}");
        ASSERT_NE(root, nullptr);
        QQuickItem* keeper = harness.findItem("keeper");
        QQuickItem* clicked = harness.findItem("control");
        // The keeper has to hold the focus before the click, or the checks after it would not show
        // that the click left the focus alone.
        keeper->forceActiveFocus();
        ASSERT_TRUE(keeper->hasActiveFocus());
        harness.click(clicked);
        EXPECT_EQ(root->property("acted").toInt(), 1);
        EXPECT_FALSE(clicked->hasActiveFocus());
        EXPECT_TRUE(keeper->hasActiveFocus());
        // The two counters show where the key went: acted must stay at the 1 from the click, while
        // the keeper counts its first Space.
        harness.key(Qt::Key_Space);
        EXPECT_EQ(root->property("acted").toInt(), 1) << "Space went to the clicked control";
        EXPECT_EQ(root->property("keeperSpaces").toInt(), 1);
        // The control refuses focus from a click but must accept it from Tab, and then also report
        // it as visible focus.
        harness.key(Qt::Key_Tab);
        EXPECT_TRUE(clicked->hasActiveFocus());
        EXPECT_TRUE(clicked->property("visualFocus").toBool());
    }
}

TEST(IconButtonQml, SelectedDrawsTheHoverWashAndTheFrameDoesNotScale) {
    Testing::QmlHarness harness;
    EnvironmentOverrides environment;
    environment.uiScale = 1.3;
    harness.setEnvironment(environment);
    ASSERT_NE(harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Row {
            IconButton { objectName: "selected"; iconName: "search"; size: 16; frame: 28; selected: true; help: "Find" }
            IconButton { objectName: "plain"; iconName: "search"; size: 16; frame: 28; help: "Find" }
        })"),
              nullptr);
    QQuickItem* selected = harness.findItem("selected");
    // The frame stays 28 at scale 1.3, while the glyph inside it grows from 16 to 20.8.
    EXPECT_DOUBLE_EQ(selected->width(), 28);
    EXPECT_DOUBLE_EQ(selected->height(), 28);
    EXPECT_NEAR(selected->property("glyphSide").toReal(), 16 * 1.3, 1e-9);
    // An icon button has no text of its own, so its help text serves as the accessible name.
    EXPECT_EQ(controlAccessible(selected, "name").toString(), "Find");
    const QImage image = harness.grab();
    // Selected and hovered share this one colour, so the same value is expected for both below.
    const QColor wash = buttonOverWhite(hoverWash().rgba(ColorScheme::light));
    // Three points in from the left edge, beside the glyph. The row has no spacing, so the second
    // button starts at x = 28.
    expectPixelNear(image, QPointF(3, 14), wash, "selected");
    expectPixelNear(image, QPointF(28 + 3, 14), Qt::white, "plain");
    // The centre of the second button. The grab above was taken before the move, so a new one is
    // needed to see the hover.
    QTest::mouseMove(harness.window(), QPoint(28 + 14, 14));
    harness.settle();
    expectPixelNear(harness.grab(), QPointF(28 + 3, 14), wash, "hovered");
}

TEST(ToolbarTextButtonQml, TitleIconAndIconOnly) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Row {
            ToolbarTextButton { objectName: "titleOnly"; title: "Share"; iconOnly: true }
            ToolbarTextButton { objectName: "iconOnly"; title: "Share"; iconName: "search"; iconOnly: true }
            ToolbarTextButton { objectName: "iconName"; iconName: "search" }
            ToolbarTextButton { objectName: "empty" }
        })"),
              nullptr);
    QQuickItem* titleOnly = harness.findItem("titleOnly");
    // With no icon to show, iconOnly is not followed and the title stays, since the button would
    // otherwise be blank. A visible title needs no tooltip.
    EXPECT_TRUE(titleOnly->property("showsTitle").toBool());
    EXPECT_EQ(titleOnly->property("tooltip").toString(), "");
    QQuickItem* iconOnly = harness.findItem("iconOnly");
    // Here the icon replaces the title, which lives on as the tooltip and as the accessible name.
    EXPECT_FALSE(iconOnly->property("showsTitle").toBool());
    EXPECT_EQ(iconOnly->property("tooltip").toString(), "Share");
    EXPECT_EQ(controlAccessible(iconOnly, "name").toString(), "Share");
    // Without a title the name of the icon is what assistive technology gets.
    EXPECT_EQ(controlAccessible(harness.findItem("iconName"), "name").toString(), "search");
    QQuickItem* empty = harness.findItem("empty");
    // With neither title nor icon the button keeps a size of 16 by 26 and has an empty name.
    EXPECT_DOUBLE_EQ(empty->width(), 16);
    EXPECT_DOUBLE_EQ(empty->height(), 26);
    EXPECT_EQ(controlAccessible(empty, "name").toString(), "");
}

// Reaches the inner items through properties of the record button itself, because they are not
// looked up by objectName. A scene with an item named "record" must be loaded first; a property
// that holds no item gives null.
QQuickItem* recordPart(Testing::QmlHarness& harness, const char* part) {
    return harness.findItem("record")->property(part).value<QQuickItem*>();
}

TEST(RecordButtonQml, LoadingShowsTheSpinnerAndIgnoresClicks) {
    // Loading must block clicks and show the spinner whether or not motion is allowed; only the
    // turning differs.
    for (const bool staticMotion : {false, true}) {
        Testing::QmlHarness harness;
        EnvironmentOverrides environment;
        environment.staticMotion = staticMotion;
        harness.setEnvironment(environment);
        QObject* root = harness.loadInline(R"(
            import QtQuick
            import Orvo.DesignSystem
            Item {
                property int presses: 0
                width: 200; height: 60
                RecordButton { x: 10; y: 10; objectName: "record"; title: "Record"; large: true; loading: true; onActivated: parent.presses++ }
            })");
        ASSERT_NE(root, nullptr);
        QQuickItem* button = recordPart(harness, "button");
        EXPECT_DOUBLE_EQ(button->height(), 40);
        EXPECT_TRUE(recordPart(harness, "spinner")->isVisible());
        EXPECT_FALSE(recordPart(harness, "dot")->isVisible());
        EXPECT_DOUBLE_EQ(button->opacity(), 0.4);
        // The button is visible and is hit by the click, but while loading it must not count a
        // press.
        harness.click(button);
        EXPECT_EQ(root->property("presses").toInt(), 0);
        // With static motion the spinner is still shown but stands still.
        EXPECT_EQ(recordPart(harness, "spinner")->property("turning").toBool(), !staticMotion);
        EXPECT_EQ(controlAccessible(button, "name").toString(), "Record");
    }
    // The counterpart without loading and without large: the height is 32 instead of 40, the dot
    // is shown, and a click counts once. That also shows that the clicks above were ignored
    // because of loading and not because they missed.
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Item {
            property int presses: 0
            width: 200; height: 60
            RecordButton { objectName: "record"; x: 10; y: 10; title: "Record"; onActivated: parent.presses++ }
        })");
    ASSERT_NE(root, nullptr);
    EXPECT_DOUBLE_EQ(recordPart(harness, "button")->height(), 32);
    EXPECT_TRUE(recordPart(harness, "dot")->isVisible());
    EXPECT_DOUBLE_EQ(recordPart(harness, "dot")->width(), 9);
    harness.click(recordPart(harness, "button"));
    EXPECT_EQ(root->property("presses").toInt(), 1);
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
