// The title bar's double-click rule and gestures, and the shortcut hints
// the toolbars show.

#include "ControlTestSupport.h"
#include "OrvoUI/DesignSystem/Components/WindowActions.h"
#include "OrvoUI/DesignSystem/ShortcutHint.h"
#include "OrvoUI/DesignSystem/TitleBarDoubleClick.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "OrvoUI/Testing/WindowActionsLog.h"

#include <QKeySequence>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

TEST(TitleBarDoubleClick, TheDesktopSettingNamesTheAction) {
    struct Case {
        std::optional<QString> setting;
        DoubleClick action;
    };
    // An absent setting and an empty one differ: the first falls back to zoom, the second is an
    // unknown word and does nothing. Maximising in one direction counts as a full zoom, and
    // matching is case-sensitive, so "Minimize" is unknown too.
    const std::vector<Case> cases{
        {std::nullopt, DoubleClick::zoom},
        {QStringLiteral("toggle-maximize"), DoubleClick::zoom},
        {QStringLiteral("toggle-maximize-horizontally"), DoubleClick::zoom},
        {QStringLiteral("toggle-maximize-vertically"), DoubleClick::zoom},
        {QStringLiteral("minimize"), DoubleClick::minimize},
        {QStringLiteral("none"), DoubleClick::none},
        {QStringLiteral("lower"), DoubleClick::none},
        {QStringLiteral("menu"), DoubleClick::none},
        {QStringLiteral("toggle-shade"), DoubleClick::none},
        {QStringLiteral("Minimize"), DoubleClick::none},
        {QStringLiteral(""), DoubleClick::none},
        {QStringLiteral("zoom?!"), DoubleClick::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doubleClickAction(c.setting), c.action)
            << (c.setting ? c.setting->toStdString() : std::string("absent"));
    }
}

TEST(ShortcutHint, KeysReadInTheLinuxKeyNamesAfterTwoSpaces) {
    struct Case {
        QKeySequence keys;
        const char* hint;
    };
    // The two spaces are what hintLabel and hintKeys later split at, so they belong to the format
    // and must go when there are no keys to show.
    const std::vector<Case> cases{
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), "Search  Ctrl+Shift+F"},
        {QKeySequence(Qt::CTRL | Qt::META | Qt::Key_S), "Search  Ctrl+Meta+S"},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I), "Search  Ctrl+Alt+I"},
        {QKeySequence(Qt::CTRL | Qt::Key_Comma), "Search  Ctrl+,"},
        {QKeySequence(Qt::CTRL | Qt::Key_1), "Search  Ctrl+1"},
        // Unbound: the label alone.
        {QKeySequence(), "Search"},
        // Glyphs are no keys.
        {QKeySequence(static_cast<int>(0x2318)), "Search"},
        {QKeySequence::fromString(QString::fromUtf8("⌘⇧F")), "Search"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortcutHint(QStringLiteral("Search"), c.keys), QString::fromUtf8(c.hint))
            << c.hint;
    }
    // From QML, a sequence's text reads the same.
    EXPECT_EQ(keyText(keySequenceOf(QStringLiteral("Ctrl+Shift+F"))), "Ctrl+Shift+F");
    // A value that is no key sequence gives an empty one, and with it no text.
    EXPECT_EQ(keyText(keySequenceOf(QVariant(42))), "");
}

TEST(ShortcutHint, AHintSplitsIntoItsLabelAndItsKeys) {
    struct Case {
        const char* hint;
        const char* label;
        const char* keys;
    };
    // Only a double space parts label from keys, so the single one in "Back 10s" stays in the
    // label. When no keys follow, the hint is returned whole as the label, its trailing spaces
    // included.
    const std::vector<Case> cases{
        {"Settings  Ctrl+,", "Settings", "Ctrl+,"},
        {"Back 10s  Left", "Back 10s", "Left"},
        {"Expand sidebar  Ctrl+Meta+S", "Expand sidebar", "Ctrl+Meta+S"},
        {"Search", "Search", ""},
        {"", "", ""},
        // Two spaces with nothing after them are no keys.
        {"Search  ", "Search  ", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hintLabel(QString::fromUtf8(c.hint)), QString::fromUtf8(c.label)) << c.hint;
        EXPECT_EQ(hintKeys(QString::fromUtf8(c.hint)), QString::fromUtf8(c.keys)) << c.hint;
    }
}

// The colour a translucent tone has once painted on white: each channel becomes top * alpha + (1 -
// alpha). A channel of 0.5 at alpha 0.8 gives 0.4 + 0.2 = 0.6; at alpha 1 the colour is unchanged.
QColor chromeOverWhite(const QColor& color) {
    const auto mix = [&](double top) { return top * color.alphaF() + (1 - color.alphaF()); };
    return QColor::fromRgbF(static_cast<float>(mix(color.redF())),
                            static_cast<float>(mix(color.greenF())),
                            static_cast<float>(mix(color.blueF())));
}

void chromeDrag(QQuickWindow* window, QPoint from, QPoint by) {
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    // Moves in quarters, so that a drag is seen and not one jump. Multiplying before dividing
    // lands the last step exactly on from + by: for 40 points the steps are 10, 20, 30 and 40.
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(window, from + by * step / 4);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + by);
}

// The strip is 28 high in a scene of 60, so its bottom row of pixels is y 27.
constexpr const char* stripScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    Item {
        width: 300; height: 60
        TitleBarArea { objectName: "strip"; width: parent.width; height: 28 }
    })";

TEST(TitleBarArea, ADragMovesTheWindowAndADoubleClickDoesWhatTheSettingSaysEachTime) {
    // Both are declared before the harness and so destroyed after it, as its engine is given
    // references to them.
    Testing::WindowActionsLog actions;
    Testing::TitleBarSettingsScript settings;
    Testing::QmlHarness harness;
    attachWindowActions(harness.engine(), actions);
    attachTitleBarSettings(harness.engine(), settings);
    ASSERT_NE(harness.loadInline(stripScene), nullptr);
    harness.settle();

    chromeDrag(harness.window(), QPoint(150, 14), QPoint(40, 0));
    harness.settle();
    // One entry for four moves: the window is asked to move once per drag, not at each step.
    EXPECT_EQ(actions.log, std::vector<std::string>{"move"});

    // Read anew at every double click: a change counts at the next one.
    const std::vector<std::pair<std::optional<QString>, std::vector<std::string>>> clicks{
        {std::nullopt, {"zoom"}},
        {QStringLiteral("minimize"), {"minimise"}},
        {QStringLiteral("toggle-shade"), {}},
        {QStringLiteral("toggle-maximize"), {"zoom"}},
    };
    int reads = 0;
    for (const auto& [value, expected] : clicks) {
        actions.log.clear();
        settings.value = value;
        QTest::mouseDClick(harness.window(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
        harness.settle();
        EXPECT_EQ(actions.log, expected) << (value ? value->toStdString() : "absent");
        // Exactly one read for each double click, even when the answer is to do nothing. As the
        // count starts from zero here, the drag before must not have read the setting either.
        EXPECT_EQ(settings.reads, ++reads);
    }

    // A single click does nothing.
    actions.log.clear();
    harness.click(harness.findItem(QStringLiteral("strip")));
    EXPECT_TRUE(actions.log.empty());
}

TEST(TitleBarArea, WithoutSettingsADoubleClickZoomsAndWithoutActionsNothingHappens) {
    Testing::WindowActionsLog actions;
    {
        // The block ends the first harness before the second is made, so the two windows do not
        // exist side by side.
        Testing::QmlHarness harness;
        attachWindowActions(harness.engine(), actions);
        ASSERT_NE(harness.loadInline(stripScene), nullptr);
        harness.settle();
        QTest::mouseDClick(harness.window(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
        harness.settle();
        // With no settings attached the result is the same as for an absent setting.
        EXPECT_EQ(actions.log, std::vector<std::string>{"zoom"});
    }
    Testing::QmlHarness harness;  // no window actions: nothing, and no warning
    ASSERT_NE(harness.loadInline(stripScene), nullptr);
    harness.settle();
    QTest::mouseDClick(harness.window(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    harness.settle();
}

TEST(TitleBarArea, DrawsTheSidebarToneWithAHairlineAlongItsBottom) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Testing::QmlHarness harness;
        EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        harness.setEnvironment(environment);
        ASSERT_NE(harness.loadInline(stripScene), nullptr);
        harness.settle();
        const QImage image = harness.grab();
        const bool dark = scheme == ColorScheme::dark;
        const QColor side = chromeOverWhite(Tok::side().color(scheme));
        const std::string what = dark ? "dark" : "light";
        // Compared with a tolerance, since the expected colour is computed here and rounds on its
        // own; pixels of the same image are compared exactly below.
        expectPixelNear(image, QPointF(150, 10), side, what + " strip");
        // The hairline is the border at 70 %, over the strip.
        const QColor line = image.pixelColor(150, 27);
        EXPECT_NE(line, image.pixelColor(150, 26)) << what;
        EXPECT_EQ(image.pixelColor(150, 26), image.pixelColor(150, 10)) << what;
        // Assistive tools skip it.
        EXPECT_TRUE(attachedOf(harness.findItem(QStringLiteral("strip")),
                               QStringLiteral("Accessible.ignored"))
                        .toBool());
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
