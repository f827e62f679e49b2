// The swipe that deletes a row: the tracker's decision and speed, the
// handling of event scripts, the reading of real wheel events, and the row
// view driven on the harness's manual executor.

#include "OrvoUI/DesignSystem/Components/SwipeDeleteRow.h"
#include "OrvoUI/DesignSystem/Components/SwipeDeleteTracker.h"
#include "OrvoUI/DesignSystem/Components/SwipeScrollMonitor.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

// Tests the swipe in layers, each built on the one before: plain deltas go into a tracker,
// scripted events into the gesture that keeps one, built Qt wheel events through the reader, and
// both kinds of event into a row loaded from QML. The scripts from swipeScript serve the gesture
// tests and the row tests alike, so a change to their shape moves expected values in both. The
// row's waits are run by advancing the harness's executor by hand. What was deleted is read from a
// list on the page, not on the row, so it can still be checked once the row is gone.
TEST(SwipeDeleteTracker, DecidesOnceAtSixPoints) {
    struct Case {
        const char* name;
        double dx;
        double dy;
        bool decided;
        bool horizontal;
    };
    // The two middle cases close in on the slope that still counts as sideways: 4 / 2.7 is about
    // 1.48 and fails, 4 / 2.6 is about 1.54 and passes. Both are decided although the straight
    // line is under 5 points long, so the six points are not measured along it; the sum of the two
    // moves, 6.7 and 6.6, is past six. A leftward move is decided too, but as not horizontal,
    // which gives the event to the list.
    const std::vector<Case> cases{
        {"vertical start", 0, 6, true, false},     {"leftward", -6, 0, true, false},
        {"4 right 2.7 down", 4, 2.7, true, false}, {"4 right 2.6 down", 4, 2.6, true, true},
        {"5 points", 5, 0, false, false},
    };
    for (const Case& c : cases) {
        // A fresh tracker for each case, as a decision once taken would carry over into the next.
        SwipeDeleteTracker tracker;
        tracker.add(c.dx, c.dy, 1);
        EXPECT_EQ(tracker.decided, c.decided) << c.name;
        EXPECT_EQ(tracker.horizontal, c.horizontal) << c.name;
    }
    // Never revised: a vertical start stays vertical however far right it
    // goes afterwards.
    SwipeDeleteTracker tracker;
    tracker.add(0, 6, 1);
    // The total is now 300 right and 6 down, which would pass as horizontal if the slope were
    // judged again.
    tracker.add(300, 0, 2);
    EXPECT_FALSE(tracker.horizontal);
}

TEST(SwipeDeleteTracker, SpeedSmoothsByHalves) {
    SwipeDeleteTracker tracker;
    tracker.add(10, 0, 1.0);
    EXPECT_EQ(tracker.speed, 0);  // no earlier time
    // Equal stamps give no interval to divide by, so the move adds to dx and leaves the speed
    // alone.
    tracker.add(10, 0, 1.0);
    EXPECT_EQ(tracker.speed, 0);  // the same time
    tracker.add(10, 0, 1.1);      // 100 pt/s, the first measure taken as it is
    EXPECT_NEAR(tracker.speed, 100, 1e-9);
    tracker.add(30, 0, 1.2);  // 300 pt/s
    // The mean of the old speed and the new measure: (100 + 300) / 2 = 200. Had the first measure
    // been halved against zero as well, this would read 175.
    EXPECT_NEAR(tracker.speed, 200, 1e-9);
    tracker.add(0, 0, 1.2);  // equal stamps again: unchanged
    EXPECT_NEAR(tracker.speed, 200, 1e-9);
    // Every move counts towards the distance, those that gave no speed included: 10 + 10 + 10 + 30
    // + 0.
    EXPECT_EQ(tracker.dx, 60);
    EXPECT_EQ(tracker.lastTime, 1.2);
}

// One script step: 'b' began, 'c' changed, 'e' ended, 'x' cancelled,
// 'm' momentum, 'n' no phase.
SwipeScrollEvent scripted(char phase, double dx, double dy, double time) {
    SwipeScrollEvent event;
    event.dx = dx;
    event.dy = dy;
    event.time = time;
    // Momentum counts as having no phase here, the same way the reader reports Qt::ScrollMomentum;
    // 'c' is the one step that sets hasPhase and no other flag.
    event.hasPhase = phase != 'n' && phase != 'm';
    event.began = phase == 'b';
    event.ended = phase == 'e';
    event.cancelled = phase == 'x';
    event.momentum = phase == 'm';
    return event;
}

// What one run produced. consumed has one entry per event fed, while changes and verdicts grow
// only when the gesture calls back, so their indexes do not line up with the events in general.
struct ScriptOutcome {
    std::vector<bool> consumed;
    std::vector<double> changes;  // dx at each onChange
    std::vector<bool> verdicts;
};

// Feeds the events in order and records the answers. The callbacks write to this call's local
// outcome, so they must not fire after it returns; a gesture used again goes through here again,
// which replaces both before the first event is handled.
ScriptOutcome runScript(SwipeGesture& gesture, const std::vector<SwipeScrollEvent>& events) {
    ScriptOutcome outcome;
    gesture.onChange = [&](const SwipeDeleteTracker& t) { outcome.changes.push_back(t.dx); };
    gesture.onEnd = [&](bool deletes) { outcome.verdicts.push_back(deletes); };
    for (const SwipeScrollEvent& event : events) outcome.consumed.push_back(gesture.handle(event));
    return outcome;
}

// A swipe of `steps` moves of `each` points, `interval` seconds apart, the
// end on the last move's time stamp so it leaves the speed as it was.
std::vector<SwipeScrollEvent> swipeScript(int steps, double each, double interval, char end = 'e') {
    // The start carries no distance but does carry a time, one interval before the first move.
    // Moves of equal size and spacing keep the speed at each / interval from the first measure on.
    std::vector<SwipeScrollEvent> events{scripted('b', 0, 0, 10)};
    for (int i = 1; i <= steps; ++i) events.push_back(scripted('c', each, 0, 10 + i * interval));
    events.push_back(scripted(end, 0, 0, 10 + steps * interval));
    return events;
}

TEST(SwipeGesture, ScriptsEndInTheirVerdicts) {
    struct Case {
        const char* name;
        std::vector<SwipeScrollEvent> events;
        std::vector<bool> verdicts;
    };
    // Distance and speed each have a say. 120 points at 20 / 0.1 = 200 pt/s are not enough, the
    // same 120 at 750 pt/s are; 170 points delete at only 170 pt/s, while 60 points fail even at
    // 2000 pt/s. A cancelled swipe still gives a verdict, false, so the row is told to go back,
    // whereas an event without a phase gives none at all.
    const std::vector<Case> cases{
        {"120 pt slow springs back", swipeScript(6, 20, 0.1), {false}},
        {"120 pt ending at 750 pt/s deletes", swipeScript(6, 20, 20.0 / 750), {true}},
        {"170 pt slow deletes", swipeScript(10, 17, 0.1), {true}},
        {"60 pt fast springs back", swipeScript(3, 20, 0.01), {false}},
        {"200 pt cancelled never deletes", swipeScript(10, 20, 0.1, 'x'), {false}},
        {"one phase-less 170 pt event does nothing", {scripted('n', 170, 0, 1)}, {}},
    };
    for (const Case& c : cases) {
        SwipeGesture gesture;
        const ScriptOutcome outcome = runScript(gesture, c.events);
        EXPECT_EQ(outcome.verdicts, c.verdicts) << c.name;
        // However the script ended, the tracker is back at its defaults, so nothing of one swipe
        // counts in the next.
        EXPECT_EQ(gesture.tracker(), SwipeDeleteTracker{}) << c.name;
    }
}

TEST(SwipeGesture, ConsumesOnlyADecidedHorizontalSwipe) {
    SwipeGesture gesture;
    const ScriptOutcome right = runScript(gesture, swipeScript(3, 20, 0.1));
    // The start is undecided and passes on; every event after the decision,
    // the end included, is the row's.
    EXPECT_EQ(right.consumed, (std::vector<bool>{false, true, true, true, true}));
    // onChange comes for the start and the end as well as for each move: five events, five calls,
    // the last repeating 60 because the end adds no distance.
    EXPECT_EQ(right.changes, (std::vector<double>{0, 20, 40, 60, 60}));

    // The first move of 8 points settles it as vertical, so the 30 that follow pass on to the list
    // as well.
    std::vector<SwipeScrollEvent> vertical{scripted('b', 0, 0, 1), scripted('c', 0, 8, 1.1),
                                           scripted('c', 0, 30, 1.2), scripted('e', 0, 0, 1.2)};
    const ScriptOutcome down = runScript(gesture, vertical);
    EXPECT_EQ(down.consumed, (std::vector<bool>{false, false, false, false}));
    // A vertical swipe ends in a verdict too, though none of its events was consumed.
    EXPECT_EQ(down.verdicts, (std::vector<bool>{false}));

    // A wheel without phases is never the row's and is not counted.
    const ScriptOutcome wheel = runScript(gesture, {scripted('n', 170, 0, 1)});
    EXPECT_EQ(wheel.consumed, (std::vector<bool>{false}));
    EXPECT_TRUE(wheel.changes.empty());
}

TEST(SwipeGesture, MomentumAfterTheEndPassesOnAndCountsNothing) {
    SwipeGesture gesture;
    // 200 points, enough to delete at any speed here, so the verdict has already been given when
    // the momentum arrives.
    std::vector<SwipeScrollEvent> events = swipeScript(10, 20, 0.1);
    events.push_back(scripted('m', 40, 0, 12));
    events.push_back(scripted('m', 20, 0, 12.1));
    const ScriptOutcome outcome = runScript(gesture, events);
    EXPECT_FALSE(outcome.consumed.back());
    EXPECT_FALSE(outcome.consumed[outcome.consumed.size() - 2]);
    // Momentum would have made it 14, and a second verdict would show in the next check.
    EXPECT_EQ(outcome.changes.size(), 12u);  // begin, ten moves, end
    EXPECT_EQ(outcome.verdicts, (std::vector<bool>{true}));
    EXPECT_EQ(gesture.tracker(), SwipeDeleteTracker{});
}

// Builds a real QWheelEvent and returns what the reader makes of it. The time stamp is set
// afterwards because the constructor takes none; Qt counts it in milliseconds, the tracker in
// seconds, so 2500 must come out as 2.5.
SwipeScrollEvent readWheel(QPoint pixels, QPoint angle, Qt::ScrollPhase phase, bool inverted,
                           ulong timestamp = 0) {
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), pixels, angle, Qt::NoButton, Qt::NoModifier,
                      phase, inverted);
    event.setTimestamp(timestamp);
    return swipeScrollEvent(event);
}

TEST(SwipeScrollEventReading, PixelDeltasSignAndPhases) {
    // Natural scrolling reports fingers to the right as positive x as it is.
    const SwipeScrollEvent inverted = readWheel({12, -3}, {0, 0}, Qt::ScrollUpdate, true, 2500);
    EXPECT_EQ(inverted.dx, 12);
    EXPECT_EQ(inverted.dy, -3);
    EXPECT_DOUBLE_EQ(inverted.time, 2.5);
    // Without the inverted flag Qt's sign runs against the fingers, so the reader turns it round:
    // 12 becomes -12.
    EXPECT_EQ(readWheel({12, 0}, {0, 0}, Qt::ScrollUpdate, false).dx, -12);
    // A notch of a mouse wheel is an angle, not a distance.
    const SwipeScrollEvent notch = readWheel({0, 0}, {120, 120}, Qt::NoScrollPhase, false);
    EXPECT_EQ(notch.dx, 0);
    EXPECT_EQ(notch.dy, 0);

    // All five of Qt's scroll phases. None of them may set cancelled or mayBegin, so from real
    // wheel events a swipe stops by its end or by the pointer leaving the row, not by a cancel.
    struct Case {
        Qt::ScrollPhase phase;
        bool hasPhase, began, ended, momentum;
    };
    for (const Case& c : std::vector<Case>{{Qt::ScrollBegin, true, true, false, false},
                                           {Qt::ScrollUpdate, true, false, false, false},
                                           {Qt::ScrollEnd, true, false, true, false},
                                           {Qt::ScrollMomentum, false, false, false, true},
                                           {Qt::NoScrollPhase, false, false, false, false}}) {
        const SwipeScrollEvent read = readWheel({1, 0}, {0, 0}, c.phase, true);
        EXPECT_EQ(read.hasPhase, c.hasPhase) << c.phase;
        EXPECT_EQ(read.began, c.began) << c.phase;
        EXPECT_EQ(read.ended, c.ended) << c.phase;
        EXPECT_EQ(read.momentum, c.momentum) << c.phase;
        EXPECT_FALSE(read.cancelled);
        EXPECT_FALSE(read.mayBegin);
    }
}

// The row covers y 20 to 64 of a page 100 high, which leaves room below it for a pointer outside
// the row. The Loader lets a test destroy the row while the page lives on. remove appends to the
// list, so a second delete of the same meeting would show as a second entry.
constexpr const char* swipeRows = R"(
    import QtQuick
    import Orvo.DesignSystem
    Rectangle {
        id: page
        width: 300; height: 100
        color: "white"
        property var deleted: []
        function remove(id) { page.deleted = page.deleted.concat([id]) }
        // The list under the row: it scrolls on every wheel event it gets.
        Loader {
            id: holder
            objectName: "holder"
            y: 20
            width: 300; height: 44
            sourceComponent: SwipeToDelete {
                objectName: "row"
                deleteAction: page.remove
                deleteArgument: "meeting-7"
                Rectangle { anchors.fill: parent; color: "#dddddd" }
            }
        }
    }
)";

SwipeDeleteRow* swipeOf(QQuickItem* row) {
    return row->property("swipe").value<SwipeDeleteRow*>();
}

// Hands events straight to the row's object, past the window and the pointer check, so the row
// need not be armed.
void feed(SwipeDeleteRow* swipe, const std::vector<SwipeScrollEvent>& events) {
    for (const SwipeScrollEvent& event : events) swipe->handle(event);
}

QStringList deletedOf(QObject* root) {
    return root->property("deleted").toStringList();
}

TEST(SwipeToDeleteQml, AtTheDeleteDistanceTheStripIsFullAndTheBinAtItsScale) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(swipeRows);
    ASSERT_NE(root, nullptr);
    QQuickItem* row = harness.findItem("row");
    SwipeDeleteRow* swipe = swipeOf(row);
    // A row at rest has made no strip.
    EXPECT_EQ(row->property("bin").value<QQuickItem*>(), nullptr);
    // Ten moves of 17 points and no end: the swipe is still held, so the strip stays open to be
    // looked at.
    std::vector<SwipeScrollEvent> events{scripted('b', 0, 0, 1)};
    for (int i = 1; i <= 10; ++i) events.push_back(scripted('c', 17, 0, 1 + i * 0.1));
    feed(swipe, events);
    // The content follows at 0.92 of the fingers: 170 * 0.92 = 156.4.
    EXPECT_NEAR(swipe->offset(), 156.4, 1e-9);
    EXPECT_DOUBLE_EQ(swipe->progress(), 1);
    harness.settle();
    QQuickItem* bin = row->property("bin").value<QQuickItem*>();
    EXPECT_NEAR(bin->scale(), 1.2, 1e-9);
    EXPECT_DOUBLE_EQ(bin->opacity(), 1);
    EXPECT_NEAR(row->property("body").value<QQuickItem*>()->x(), 156.4, 1e-9);
    // The strip is the danger fill itself, drawn behind the moved content.
    const QImage image = harness.grab();
    const QColor danger = toQColor(Tok::dangerFill().rgba(ColorScheme::light));
    // Inside the strip, which reaches to x 156.4, and 40 points below the row's top at y 20. The
    // pixel at x 200 further down lies beyond the strip, on the content that was moved.
    const QColor strip = image.pixelColor(80, 20 + 40);
    EXPECT_NEAR(strip.red(), danger.red(), 2);
    EXPECT_NEAR(strip.green(), danger.green(), 2);
    EXPECT_NEAR(strip.blue(), danger.blue(), 2);
    EXPECT_EQ(image.pixelColor(200, 42), QColor("#dddddd"));
}

TEST(SwipeToDeleteQml, ADeleteWaitsThenCallsOnceAndTheRowComesBack) {
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "reduce motion" : "motion");
        Testing::QmlHarness harness;
        EnvironmentOverrides environment;
        environment.reduceMotion = reduceMotion;
        harness.setEnvironment(environment);
        QObject* root = harness.loadInline(swipeRows);
        ASSERT_NE(root, nullptr);
        QQuickItem* row = harness.findItem("row");
        SwipeDeleteRow* swipe = swipeOf(row);
        feed(swipe, swipeScript(10, 20, 0.1));
        harness.settle();
        EXPECT_TRUE(swipe->leaving());
        EXPECT_EQ(swipe->offset(), SwipeDeleteRow::sweepOffset);
        // With reduced motion the bin keeps its plain size.
        EXPECT_EQ(row->property("bin").value<QQuickItem*>()->scale(), reduceMotion ? 1.0 : 1.2);
        if (reduceMotion) {
            // No wait in this mode: the delete is through without the clock having moved.
            EXPECT_EQ(deletedOf(root), QStringList{"meeting-7"});
        } else {
            EXPECT_TRUE(deletedOf(root).isEmpty());
            // 0.19 and then 0.01 pin the wait to 0.2 s: nothing just before, the call right at it.
            harness.executor().advance(0.19);
            harness.settle();
            EXPECT_TRUE(deletedOf(root).isEmpty());
            harness.executor().advance(0.01);
            harness.settle();
            EXPECT_EQ(deletedOf(root), QStringList{"meeting-7"});
        }
        // Swipes while it leaves change nothing.
        feed(swipe, swipeScript(10, 20, 0.1));
        // The row stays away for another 0.3 s, measured from the delete, which makes 0.5 s after
        // the release with motion and 0.3 s without.
        harness.executor().advance(0.29);
        harness.settle();
        EXPECT_TRUE(swipe->leaving());
        harness.executor().advance(0.01);
        harness.settle();
        EXPECT_FALSE(swipe->leaving());
        EXPECT_EQ(swipe->offset(), 0);
        EXPECT_EQ(swipe->motion(), SwipeDeleteRow::Motion::FadeIn);
        // Still one entry, though a second full swipe was fed in between.
        EXPECT_EQ(deletedOf(root), QStringList{"meeting-7"});
    }
}

TEST(SwipeToDeleteQml, ARowDestroyedDuringTheWaitStillDeletesOnce) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(swipeRows);
    ASSERT_NE(root, nullptr);
    feed(swipeOf(harness.findItem("row")), swipeScript(10, 20, 0.1));
    harness.findItem("holder")->setProperty("active", false);
    // Loader gives up its item through deleteLater, and deferred deletes are not sure to run while
    // events are merely processed, so they are sent by hand before the row is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    harness.settle();
    EXPECT_EQ(harness.findItem("row"), nullptr);
    // Well past the 0.2 s wait. The pending delete must therefore hold its own action and argument
    // and not reach back into the row.
    harness.executor().advance(0.5);
    harness.settle();
    EXPECT_EQ(deletedOf(root), QStringList{"meeting-7"});
}

TEST(SwipeToDeleteQml, ARowHandedAnotherItemShowsItInPlaceAtOnceAndTheFirstIsStillDeleted) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(swipeRows);
    ASSERT_NE(root, nullptr);
    QQuickItem* row = harness.findItem("row");
    SwipeDeleteRow* swipe = swipeOf(row);
    QQuickItem* body = row->property("body").value<QQuickItem*>();
    feed(swipe, swipeScript(10, 20, 0.1));
    harness.settle();
    ASSERT_TRUE(swipe->leaving());
    // As a list that reuses its rows hands this one the next meeting.
    row->setProperty("deleteArgument", "meeting-8");
    harness.settle();
    EXPECT_FALSE(swipe->leaving());
    EXPECT_EQ(swipe->offset(), 0);
    EXPECT_EQ(body->x(), 0);
    EXPECT_EQ(body->opacity(), 1);
    harness.executor().advance(0.5);
    harness.settle();
    // The argument is the one at the time of the swipe, not the one the row has now. The 0.5 s
    // also covers the moment the first row would have faded back in, which must not touch the
    // content of the second.
    EXPECT_EQ(deletedOf(root), QStringList{"meeting-7"});
    EXPECT_EQ(body->x(), 0);
    EXPECT_EQ(body->opacity(), 1);
}

// Counts the wheel events that reach the window's views (what the list
// under a row would scroll by).
class WheelCount : public QObject {
  public:
    int count = 0;

  protected:
    // Returns false so that counting never stops an event. Swallowed events stay out of the count
    // only if the filter that swallows them runs before this one; among filters on one object, Qt
    // calls the one installed last first.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Wheel) ++count;
        return false;
    }
};

TEST(SwipeToDeleteQml, WheelEventsReachTheRowOnlyWhileThePointerIsInIt) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(swipeRows);
    ASSERT_NE(root, nullptr);
    QQuickWindow* window = harness.window();
    SwipeDeleteRow* swipe = swipeOf(harness.findItem("row"));
    WheelCount list;
    window->installEventFilter(&list);
    // sendEvent delivers at once, so offset and count can be checked straight after. The inverted
    // flag is on, which makes positive pixels a move to the right.
    const auto wheel = [&](QPoint at, QPoint pixels, Qt::ScrollPhase phase, ulong time) {
        QWheelEvent event(at, window->mapToGlobal(at), pixels, QPoint(0, 0), Qt::NoButton,
                          Qt::NoModifier, phase, true);
        event.setTimestamp(time);
        QGuiApplication::sendEvent(window, &event);
    };
    // Four events, a start and three moves of 20 points, with no end, so the swipe is left open at
    // 60 points.
    const auto swipeAt = [&](QPoint at) {
        wheel(at, {0, 0}, Qt::ScrollBegin, 1000);
        for (int i = 1; i <= 3; ++i) wheel(at, {20, 0}, Qt::ScrollUpdate, 1000 + i * 100);
    };
    // Outside the row: the list scrolls and the row stays.
    QTest::mouseMove(window, QPoint(150, 90));
    harness.settle();
    swipeAt({150, 90});
    EXPECT_FALSE(swipe->armed());
    EXPECT_EQ(swipe->offset(), 0);
    EXPECT_EQ(list.count, 4);

    // Inside: the start passes on, the decided swipe is the row's.
    QTest::mouseMove(window, QPoint(150, 40));
    harness.settle();
    ASSERT_TRUE(swipe->armed());
    swipeAt({150, 40});
    // 55.2 points. Of the four events only the start went past the row, taking the count from 4 to
    // 5.
    EXPECT_NEAR(swipe->offset(), 0.92 * 60, 1e-9);
    EXPECT_EQ(list.count, 5);

    // Leaving the row half way springs it back without a verdict.
    QTest::mouseMove(window, QPoint(150, 90));
    harness.settle();
    EXPECT_FALSE(swipe->armed());
    EXPECT_EQ(swipe->offset(), 0);
    EXPECT_EQ(swipe->motion(), SwipeDeleteRow::Motion::Spring);
    // The end arrives after the swipe was already dropped, and must not bring a late delete.
    wheel({150, 90}, {0, 0}, Qt::ScrollEnd, 1400);
    EXPECT_TRUE(deletedOf(root).isEmpty());
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
