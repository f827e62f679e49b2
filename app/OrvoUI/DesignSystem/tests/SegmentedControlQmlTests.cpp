/*
 * Drives the segmented control with clicks, the Space key, a change by its owner and drag events,
 * then reads what is marked, reported and exposed to assistive tools. Segment buttons are found by
 * walking the item tree for a `segmentIndex`; a segment's other parts and its selected state
 * belong to the button's parent, so the helpers step up one level. For drops, linesOf builds the
 * payload and DragDriver sends it to the window, where an enter has to come before a move or a
 * drop. Each test loads its scene afresh, once per colour scheme where it loops over them.
 */
#include "ControlTestSupport.h"
#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

// Goes depth first and adds a child before the child's own children. The starting item is left
// out.
void collectSegmentItems(QQuickItem* item, std::vector<QQuickItem*>& into) {
    for (QQuickItem* child : item->childItems()) {
        into.push_back(child);
        collectSegmentItems(child, into);
    }
}

std::vector<QQuickItem*> segmentTree(QQuickItem* item) {
    std::vector<QQuickItem*> all;
    collectSegmentItems(item, all);
    return all;
}

// The segment buttons, left to right.
std::vector<QQuickItem*> segmentButtons(QQuickItem* control) {
    std::vector<QQuickItem*> buttons;
    for (QQuickItem* item : segmentTree(control)) {
        // An item without the property returns an invalid QVariant, so this picks out the segment
        // buttons, even the one whose index is 0.
        if (item->property("segmentIndex").isValid()) {
            buttons.push_back(item);
        }
    }
    // childItems follows the item tree and not the positions on screen, so the index decides the
    // order that the tests rely on when they write segments[1].
    std::sort(buttons.begin(), buttons.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->property("segmentIndex").toInt() < b->property("segmentIndex").toInt();
    });
    return buttons;
}

QQuickItem* partOf(QQuickItem* segment, const char* name) {
    // The button is only the clickable part of a segment. Its label and drop ring are properties
    // of the parent, and the result is null when the parent has no such property.
    return segment->parentItem()->property(name).value<QQuickItem*>();
}

bool pillShown(QQuickItem* segment) {
    return segment->parentItem()->property("isSelected").toBool();
}

// The scene holds the edge cases: a selection past the end (5 of 3 options), a selection of -1,
// and ID lists shorter and longer than the options. `reported` gets a new array from concat each
// time, because pushing into a `var` array in place would not notify its readers.
constexpr const char* controls = R"(
    import QtQuick
    import QtQuick.Controls
    import Orvo.DesignSystem
    Item {
        property var reported: []
        width: 600; height: 120
        SegmentedControl {
            objectName: "outside"; y: 0
            options: [{label: "All"}, {label: "Mine"}, {label: "Shared"}]
            selection: 5
            onSelected: (index) => parent.reported = parent.reported.concat([index])
        }
        SegmentedControl {
            objectName: "icons"; y: 30; iconOnly: true
            options: [{label: "List", icon: "search"}, {label: "Grid"}, {label: "Tags", icon: "check", badge: "4"}, {label: "New", badge: 2}]
            selection: 0
            segmentIDs: ["seg.list"]
        }
        SegmentedControl {
            objectName: "full"; y: 60; fullWidth: true
            options: [{label: "A"}, {label: "B"}]
            selection: -1
            segmentIDs: ["seg.a", "seg.b", "seg.extra"]
        }
    })";

TEST(SegmentedControlQml, SelectionOutsideMarksNothingAndClicksReport) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Testing::QmlHarness harness;
        EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        harness.setEnvironment(environment);
        QObject* root = harness.loadInline(controls);
        ASSERT_NE(root, nullptr);
        // An index past the end and -1 both have to leave every segment unmarked, in the pill, the
        // accessible state and the font weight alike.
        for (const char* name : {"outside", "full"}) {
            for (QQuickItem* segment : segmentButtons(harness.findItem(name))) {
                EXPECT_FALSE(pillShown(segment)) << name;
                EXPECT_FALSE(controlAccessible(segment, "selected").toBool()) << name;
                EXPECT_EQ(partOf(segment, "label")->property("font").value<QFont>().weight(),
                          QFont::Normal);
            }
        }
        QQuickItem* outside = harness.findItem("outside");
        const std::vector<QQuickItem*> segments = segmentButtons(outside);
        ASSERT_EQ(segments.size(), 3u);
        harness.click(segments[1]);
        // The owner only records the index here, so the control has changed its own `selection`.
        EXPECT_EQ(outside->property("selection").toInt(), 1);
        EXPECT_TRUE(pillShown(segments[1]));
        EXPECT_TRUE(controlAccessible(segments[1], "selected").toBool());
        EXPECT_EQ(partOf(segments[1], "label")->property("font").value<QFont>().weight(),
                  QFont::DemiBold);
        // Clicking the chosen segment again is still reported. With the Space on the third segment
        // this gives the list 1, 1, 2.
        harness.click(segments[1]);
        segments[2]->forceActiveFocus(Qt::TabFocusReason);
        harness.key(Qt::Key_Space);
        EXPECT_EQ(root->property("reported").toList(),
                  (QVariantList{QVariant(1), QVariant(1), QVariant(2)}));
        EXPECT_EQ(controlAccessible(segments[2], "name").toString(), "Shared");
    }
}

TEST(SegmentedControlQml, IconOnlyIdentifiersBadgesAndWidth) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(controls), nullptr);
    const std::vector<QQuickItem*> icons = segmentButtons(harness.findItem("icons"));
    ASSERT_EQ(icons.size(), 4u);
    // The label gives way only where there is an icon to stand in for it. "Grid" has none, so it
    // keeps its label in the same icon-only control.
    EXPECT_FALSE(partOf(icons[0], "label")->isVisible());
    // The hidden label's words live on in the tooltip and the accessible name, so the segment can
    // still be identified.
    EXPECT_EQ(attachedOf(icons[0], "ToolTip.text").toString(), "List");
    EXPECT_EQ(controlAccessible(icons[0], "name").toString(), "List");
    EXPECT_TRUE(partOf(icons[1], "label")->isVisible());
    EXPECT_EQ(icons[0]->objectName(), "seg.list");
    // The ID list has one entry for four segments, and those beyond it keep an empty object name.
    EXPECT_EQ(icons[1]->objectName(), "");
    EXPECT_EQ(harness.find("seg.list"), icons[0]);
    // Badges with and without an icon.
    EXPECT_FALSE(partOf(icons[2], "label")->isVisible());
    const auto badgeOf = [](QQuickItem* segment) {
        for (QQuickItem* item : segmentTree(segment->parentItem())) {
            // A badge is recognised by having both `paddingX` and `text`, which the label alone
            // does not. The first match in tree order is returned, or null if there is none.
            if (item->property("paddingX").isValid() && item->property("text").isValid()) {
                return item;
            }
        }
        return static_cast<QQuickItem*>(nullptr);
    };
    ASSERT_NE(badgeOf(icons[2]), nullptr);
    EXPECT_TRUE(badgeOf(icons[2])->isVisible());
    // The option gives the number 2 where another gives the string "4"; both kinds end up as text.
    EXPECT_EQ(badgeOf(icons[3])->property("text").toString(), "2");
    EXPECT_TRUE(partOf(icons[3], "label")->isVisible());
    // A segment without a badge still contains the badge item, hidden, so the pointer can be used
    // here.
    EXPECT_FALSE(badgeOf(icons[1])->isVisible());

    EXPECT_NE(harness.find("seg.a"), nullptr);
    EXPECT_NE(harness.find("seg.b"), nullptr);
    // An ID with no matching option creates nothing.
    EXPECT_EQ(harness.find("seg.extra"), nullptr);
    QQuickItem* full = harness.findItem("full");
    EXPECT_DOUBLE_EQ(full->width(), 600);
    // The last segment's right edge is at 598, so the segments fill the 600 of the control up to
    // an inset of 2.
    EXPECT_DOUBLE_EQ(
        segmentButtons(full)[1]->mapToScene(QPointF(segmentButtons(full)[1]->width(), 0)).x(), 598);
    QQuickItem* outside = harness.findItem("outside");
    // Without fullWidth the control takes its implicit width and does not stretch to the 600 of
    // its parent.
    EXPECT_DOUBLE_EQ(outside->width(), outside->implicitWidth());
    EXPECT_LT(outside->width(), 600);
}

constexpr const char* owned = R"(
    import QtQuick
    import Orvo.DesignSystem
    Item {
        property int chosen: 0
        width: 400; height: 40
        SegmentedControl {
            objectName: "owned"
            options: [{label: "Light"}, {label: "Dark"}, {label: "System"}]
            selection: parent.chosen
        }
    })";

// Qt reports the role and the checked state from the segment's own button
// (its `checkable` and `checked`, read here as a screen reader gets them):
// the chosen segment reads as a checked tab, the others unchecked, whether
// its owner or a click chose it, and a click on the chosen one keeps it.
TEST(SegmentedControlQml, TheChosenSegmentReadsAsACheckedTab) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(owned);
    ASSERT_NE(root, nullptr);
    const std::vector<QQuickItem*> segments = segmentButtons(harness.findItem("owned"));
    ASSERT_EQ(segments.size(), 3u);
    // Checks the three segments each time, so a second one left checked fails as well. The ASSERT
    // inside returns from this lambda only, and the test goes on with its next step.
    const auto expectChosen = [&](int chosen, const char* when) {
        for (int index = 0; index < 3; ++index) {
            QQuickItem* segment = segments[static_cast<size_t>(index)];
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(segment);
            ASSERT_NE(access, nullptr);
            EXPECT_EQ(access->role(), QAccessible::PageTab) << index << " " << when;
            EXPECT_TRUE(segment->property("checkable").toBool()) << index << " " << when;
            EXPECT_EQ(segment->property("checked").toBool(), index == chosen)
                << index << " " << when;
            EXPECT_EQ(controlAccessible(segment, "selected").toBool(), index == chosen)
                << index << " " << when;
        }
    };
    expectChosen(0, "at first");
    // The owner's change arrives through the binding on `chosen`, with no click involved.
    root->setProperty("chosen", 2);
    expectChosen(2, "moved by the owner");
    harness.click(segments[2]);
    expectChosen(2, "after a click on the chosen one");
    // The scene has no onSelected, so `chosen` stays at 2 while the control moves to 1 by itself.
    harness.click(segments[1]);
    expectChosen(1, "after a click on another");
    segments[0]->forceActiveFocus(Qt::TabFocusReason);
    harness.key(Qt::Key_Space);
    expectChosen(0, "after Space");
}

// The handler records each call as "index:text" and returns `answer`, so a test can switch between
// accepting and refusing a drop. "inert" has no handler.
constexpr const char* droppable = R"(
    import QtQuick
    import Orvo.DesignSystem
    Item {
        property var calls: []
        property bool answer: true
        width: 400; height: 40
        SegmentedControl {
            objectName: "drops"
            options: [{label: "Anna"}, {label: "Ben"}, {label: "Cleo"}]
            dropHandler: (index, text) => { calls = calls.concat([index + ":" + text]); return answer }
        }
        SegmentedControl {
            objectName: "inert"; y: 30
            options: [{label: "Anna"}, {label: "Ben"}]
        }
    })";

struct DragDriver {
    QQuickWindow* window;

    // `at` is in window coordinates, and `data` is only borrowed by the event, so the caller has
    // to keep it alive. The result is the drop action when the event was accepted and IgnoreAction
    // otherwise.
    Qt::DropAction send(QEvent::Type type, QPointF at, QMimeData* data) {
        if (type == QEvent::DragEnter) {
            QDragEnterEvent event(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton,
                                  Qt::NoModifier);
            QCoreApplication::sendEvent(window, &event);
            return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
        }
        if (type == QEvent::DragMove) {
            QDragMoveEvent event(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton,
                                 Qt::NoModifier);
            QCoreApplication::sendEvent(window, &event);
            return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
        }
        // Any type other than DragEnter and DragMove is sent as a drop; leaving has its own
        // method, since a leave event carries no position or data.
        QDropEvent event(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }
    void leave() {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(window, &event);
    }
};

// The caller owns the returned object. By default the payload carries this process's token;
// passing another one imitates a drag that began elsewhere.
QMimeData* linesOf(const QStringList& lines, const QString& token = DragPayload::token()) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("application/x-orvo-lines"), DragPayload::encode(lines, token));
    return data;
}

TEST(SegmentedControlQml, DropsOfThisProcessReachTheHandler) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Testing::QmlHarness harness;
        EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        harness.setEnvironment(environment);
        QObject* root = harness.loadInline(droppable);
        ASSERT_NE(root, nullptr);
        const std::vector<QQuickItem*> segments = segmentButtons(harness.findItem("drops"));
        ASSERT_EQ(segments.size(), 3u);
        const auto centre = [](QQuickItem* item) {
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        };
        DragDriver drag{harness.window()};
        // One payload serves several drags in this round, so it is owned here and lent to each
        // event.
        std::unique_ptr<QMimeData> three(linesOf({"l1", "l2", "l3"}));
        drag.send(QEvent::DragEnter, centre(segments[1]), three.get());
        harness.settle();
        EXPECT_TRUE(partOf(segments[1], "dropRing")->isVisible());
        EXPECT_FALSE(partOf(segments[0], "dropRing")->isVisible());
        // The drag moves from the second segment to the third without leaving the control, so the
        // ring has to follow the pointer and go out behind it.
        drag.send(QEvent::DragMove, centre(segments[2]), three.get());
        harness.settle();
        EXPECT_TRUE(partOf(segments[2], "dropRing")->isVisible());
        EXPECT_FALSE(partOf(segments[1], "dropRing")->isVisible());
        EXPECT_NE(drag.send(QEvent::Drop, centre(segments[2]), three.get()), Qt::IgnoreAction);
        harness.settle();
        // The payload holds three lines, but the handler is called once, with the segment's index
        // and the first line.
        EXPECT_EQ(root->property("calls").toStringList(), QStringList{"2:l1"});
        EXPECT_FALSE(partOf(segments[2], "dropRing")->isVisible());

        root->setProperty("answer", false);
        drag.send(QEvent::DragEnter, centre(segments[0]), three.get());
        // A refusal by the handler comes back as IgnoreAction, although the handler was called, as
        // the second entry in `calls` shows.
        EXPECT_EQ(drag.send(QEvent::Drop, centre(segments[0]), three.get()), Qt::IgnoreAction);
        EXPECT_EQ(root->property("calls").toStringList(), (QStringList{"2:l1", "0:l1"}));

        // Plain text and another process's payload: no ring, no call.
        auto plain = std::make_unique<QMimeData>();
        plain->setText(QStringLiteral("hello"));
        std::unique_ptr<QMimeData> foreign(linesOf({"x"}, QStringLiteral("another-process")));
        for (QMimeData* data : {plain.get(), foreign.get()}) {
            drag.send(QEvent::DragEnter, centre(segments[1]), data);
            harness.settle();
            EXPECT_FALSE(partOf(segments[1], "dropRing")->isVisible());
            drag.send(QEvent::Drop, centre(segments[1]), data);
            // The leave ends the round, so the next payload starts as a new drag and inherits
            // nothing from this one.
            drag.leave();
        }
        // Still the two calls from before, so neither payload reached the handler.
        EXPECT_EQ(root->property("calls").toStringList().size(), 2);

        // Without a handler nothing reacts.
        const std::vector<QQuickItem*> inert = segmentButtons(harness.findItem("inert"));
        // The payload is the one accepted above, so the missing handler is what makes the
        // difference here.
        drag.send(QEvent::DragEnter, centre(inert[0]), three.get());
        harness.settle();
        EXPECT_FALSE(partOf(inert[0], "dropRing")->isVisible());
        EXPECT_EQ(drag.send(QEvent::Drop, centre(inert[0]), three.get()), Qt::IgnoreAction);
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
