// The toolbar popover and its rows, switch, titles and dividers: the
// owner's flag follows every way of opening and closing, and the pieces
// sit where the card's padding and the rows' insets put them.

#include "ControlTestSupport.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace OrvoUI::DesignSystem {
namespace {

// `open` is the owner's flag: it feeds isPresented, and onPresentedChangeRequested writes the
// asked value back, so a click changes the card through this round trip. `requests` counts those
// asks and `picks` counts activations of the "plain" row alone. With 6 of padding on each side,
// the 260 of popoverWidth leaves the 248 that the tests expect of a row.
constexpr const char* popoverScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    Rectangle {
        id: scene
        width: 600; height: 400
        color: Tok.win
        property bool open: false
        property int requests: 0
        property int picks: 0
        property alias popover: popover
        ToolbarPopover {
            id: popover
            objectName: "menu"
            x: 40; y: 10
            isPresented: scene.open
            popoverWidth: 260
            onPresentedChangeRequested: (presented) => {
                scene.requests += 1;
                scene.open = presented;
            }
            label: Text { text: "Display"; color: popover.labelColor; font: popover.labelFont }
            PopoverSectionTitle { objectName: "section"; title: "Display" }
            PopoverRow { objectName: "plain"; title: "Originals"; onActivated: scene.picks += 1 }
            PopoverRow {
                objectName: "iconed"; iconName: "translate"; title: "Translate"
                detail: "English"; selected: true
                PopoverSwitch { objectName: "on"; isOn: true }
            }
            PopoverDivider { objectName: "divider" }
            PopoverRow {
                objectName: "last"; title: "Speakers"
                PopoverSwitch { objectName: "off"; isOn: false }
            }
        }
    })";

// Each test builds its own scene, so counters and the flag start from zero and false. `root` and
// `trigger` stay null when the scene fails to load, so a test has to assert on `root` before it
// calls the helpers.
struct PopoverScene {
    Testing::QmlHarness harness;
    QObject* root = nullptr;
    QQuickItem* trigger = nullptr;

    PopoverScene() {
        root = harness.loadInline(popoverScene);
        if (!root) return;
        trigger = harness.findItem(QStringLiteral("menu"));
        harness.settle();
        harness.grab();
    }
    bool flag() const { return root->property("open").toBool(); }
    // Looks at the section title inside the card, not at the flag, so the tests can compare what
    // the owner believes with what is on screen. The window check rules out an item that exists
    // but is attached to no window.
    bool shown() const {
        QQuickItem* card = harness.findItem(QStringLiteral("section"));
        return card && card->isVisible() && card->window();
    }
    QQuickItem* item(const char* name) const { return harness.findItem(QString::fromLatin1(name)); }
    // This is a click on the trigger, so it toggles: called while the popover is open, it would
    // close it.
    void open() {
        harness.click(trigger);
        harness.settle();
        harness.grab();
    }
    // `name`'s rectangle in the window.
    QRectF inWindow(const char* name) const {
        // The item has to exist, as it is used without a null check. The size is the item's own,
        // so the rectangle holds only while nothing between it and the window scales or rotates.
        QQuickItem* found = item(name);
        return QRectF(found->mapToScene(QPointF(0, 0)), found->size());
    }
};

TEST(ToolbarPopover, TheTriggerTogglesAndEveryCloseWritesTheOwnersFlag) {
    PopoverScene scene;
    ASSERT_NE(scene.root, nullptr);
    EXPECT_FALSE(scene.shown());

    scene.open();
    EXPECT_TRUE(scene.flag());
    EXPECT_TRUE(scene.shown());
    // A second click on the trigger closes it: its press is no press
    // outside.
    scene.harness.click(scene.trigger);
    scene.harness.settle();
    EXPECT_FALSE(scene.flag());
    EXPECT_FALSE(scene.shown());
    // One request opened the popover and one closed it. If the press on the trigger also counted
    // as a press outside, the same click could close and reopen the card, and the count would go
    // past 2.
    EXPECT_EQ(scene.root->property("requests").toInt(), 2);

    // A press elsewhere closes it and says so; the next click opens again.
    scene.open();
    // The point lies near the far corner of the 600 by 400 scene, clear of both the trigger at x
    // 40 and the 260-wide card below it.
    QTest::mouseClick(scene.harness.window(), Qt::LeftButton, Qt::NoModifier, QPoint(560, 380));
    scene.harness.settle();
    EXPECT_FALSE(scene.flag());
    EXPECT_FALSE(scene.shown());
    scene.open();
    EXPECT_TRUE(scene.flag());
    EXPECT_TRUE(scene.shown());

    // Escape closes it.
    scene.harness.key(Qt::Key_Escape);
    scene.harness.settle();
    EXPECT_FALSE(scene.flag());
    EXPECT_FALSE(scene.shown());

    // From the keyboard: the focused trigger opens on Space, and a row
    // reached with Tab runs on Space without closing the popover.
    scene.trigger->forceActiveFocus(Qt::TabFocusReason);
    scene.harness.key(Qt::Key_Space);
    scene.harness.settle();
    EXPECT_TRUE(scene.flag());
    scene.harness.key(Qt::Key_Tab);
    // The section title comes first in the card but takes no focus, so the first Tab lands on the
    // first row.
    EXPECT_TRUE(scene.item("plain")->hasActiveFocus());
    // The row the keyboard is on shows it.
    const auto ringShown = [&](const char* row) {
        return scene.item(row)->property("focusRing").value<QQuickItem*>()->isVisible();
    };
    EXPECT_TRUE(ringShown("plain"));
    EXPECT_FALSE(ringShown("iconed"));
    scene.harness.key(Qt::Key_Space);
    scene.harness.settle();
    // Only the "plain" row adds to `picks`, so 1 means that this row ran once. The flag is read
    // again afterwards because running a row must leave the popover open.
    EXPECT_EQ(scene.root->property("picks").toInt(), 1);
    EXPECT_TRUE(scene.flag());
}

TEST(ToolbarPopover, RowsFillThePaddedCardAndTheirTitlesStartAfterTheIconRoom) {
    PopoverScene scene;
    ASSERT_NE(scene.root, nullptr);
    scene.open();
    // The card's rectangle is worked out from its first child: the title fills the padded width,
    // so growing it by the padding of 6 gives the card's left, top and right edges. The bottom
    // edge is just 6 below the title and must not be taken for the card's.
    const QRectF card = scene.inWindow("section").adjusted(-6, -6, 6, 6);
    const QRectF plain = scene.inWindow("plain");
    const QRectF iconed = scene.inWindow("iconed");
    EXPECT_DOUBLE_EQ(plain.width(), 248);
    EXPECT_DOUBLE_EQ(iconed.width(), 248);
    EXPECT_DOUBLE_EQ(plain.left() - card.left(), 6);
    // Without icon 8 into the row (14 into the card), with one 8 + 18 + 9.
    for (const auto& [name, x] : {std::pair{"plain", 8.0}, std::pair{"iconed", 35.0}}) {
        // Measured twice, from the row and from the card, so a wrong inset and a wrong padding can
        // be told apart. For "iconed" the title starts 35 into the row and 35 + 6 = 41 into the
        // card.
        auto* title = scene.item(name)->property("titleText").value<QQuickItem*>();
        const double titleX = title->mapToScene(QPointF(0, 0)).x();
        EXPECT_DOUBLE_EQ(titleX - scene.inWindow(name).left(), x) << name;
        EXPECT_DOUBLE_EQ(titleX - card.left(), x + 6) << name;
    }
    // A row with a title alone stays between 30 and 40 high, while the detail line under
    // "Translate" takes its row to 40 or more.
    EXPECT_GE(plain.height(), 30);
    EXPECT_LT(plain.height(), 40);
    EXPECT_GE(iconed.height(), 40);
    // The scene passes "Display", so the capitals are in the text itself and do not come from a
    // font setting.
    EXPECT_EQ(scene.item("section")->property("text").toString(), "DISPLAY");
    EXPECT_DOUBLE_EQ(scene.inWindow("divider").height(), 11);

    // The knob sits 2 in from the end it is at.
    auto* on = scene.item("on")->property("knob").value<QQuickItem*>();
    auto* off = scene.item("off")->property("knob").value<QQuickItem*>();
    EXPECT_DOUBLE_EQ(on->x(), 14);
    EXPECT_DOUBLE_EQ(off->x(), 2);
    // The trailing accessory ends the row, 8 from its edge.
    EXPECT_DOUBLE_EQ(iconed.right() - scene.inWindow("on").right(), 8);
    // Assistive tools hear the selection.
    EXPECT_TRUE(controlAccessible(scene.item("iconed"), "selected").toBool());
    EXPECT_FALSE(controlAccessible(scene.item("plain"), "selected").toBool());
}

TEST(ToolbarPopover, TheCardStaysInsideTheWindowAndItsArrowPointsAtTheTrigger) {
    // One trigger sits near each side of the 600-wide window. A 260-wide card centred on a trigger
    // at 520 would reach 650 or further, so it has to move left to end by 592, and its arrow can
    // no longer sit in the middle.
    for (const double triggerX : {40.0, 520.0}) {
        PopoverScene scene;
        ASSERT_NE(scene.root, nullptr);
        scene.trigger->setX(triggerX);
        scene.open();
        const QRectF card = scene.inWindow("section").adjusted(-6, -6, 6, 6);
        const QRectF trigger(scene.trigger->mapToScene(QPointF()), scene.trigger->size());
        EXPECT_GE(card.left(), 8) << triggerX;
        EXPECT_LE(card.right(), 600 - 8) << triggerX;
        EXPECT_DOUBLE_EQ(card.top(), trigger.bottom() + 8) << triggerX;
        auto* popup = scene.trigger->property("popup").value<QObject*>();
        // arrowX counts from the card's left edge, so adding that edge gives a window position to
        // compare with the trigger's centre. Half a point is allowed for rounding.
        EXPECT_NEAR(card.left() + popup->property("arrowX").toDouble(), trigger.center().x(), 0.5)
            << triggerX;
    }
}

TEST(ToolbarPopover, ALongTitleWrapsAndTheCardKeepsItsWidth) {
    PopoverScene scene;
    ASSERT_NE(scene.root, nullptr);
    scene.item("plain")->setProperty(
        "title", QStringLiteral("A title far longer than the room beside the icon and accessory"));
    scene.open();
    EXPECT_DOUBLE_EQ(scene.inWindow("plain").width(), 248);
    auto* title = scene.item("plain")->property("titleText").value<QQuickItem*>();
    // More than one line shows that the text wrapped. Together with the unchanged 248 above, it
    // shows that the long title made the row taller and not wider.
    EXPECT_GT(title->property("lineCount").toInt(), 1);
}

TEST(ToolbarPopover, OnlyTheRowUnderThePointerIsHighlighted) {
    PopoverScene scene;
    ASSERT_NE(scene.root, nullptr);
    scene.open();
    const auto hovered = [&](const char* name) {
        return scene.item(name)->property("hovered").toBool();
    };
    for (const char* name : {"plain", "iconed", "last"}) {
        QTest::mouseMove(scene.harness.window(), scene.inWindow(name).center().toPoint());
        scene.harness.settle();
        // For each pointer position the three rows are checked, so a highlight left behind on the
        // previous row fails too. The names are compared as std::string because comparing two
        // `const char*` would compare addresses.
        for (const char* other : {"plain", "iconed", "last"})
            EXPECT_EQ(hovered(other), std::string(other) == name) << name << " / " << other;
    }
    // A spot away from the rows, so that the last highlighted row has to let go as well.
    QTest::mouseMove(scene.harness.window(), QPoint(580, 390));
    scene.harness.settle();
    for (const char* name : {"plain", "iconed", "last"}) EXPECT_FALSE(hovered(name)) << name;
}

TEST(ToolbarPopover, ABorderlessTriggerShowsOnlyItsLabelAndStillOpens) {
    PopoverScene scene;
    ASSERT_NE(scene.root, nullptr);
    scene.trigger->setProperty("bordered", false);
    scene.harness.settle();
    auto* background = scene.trigger->property("background").value<QQuickItem*>();
    // The background item still exists without a border and is only hidden, which is why it can be
    // read here without a null check.
    EXPECT_FALSE(background->isVisible());
    scene.open();
    EXPECT_TRUE(scene.flag());
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
