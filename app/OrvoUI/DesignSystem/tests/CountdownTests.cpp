/*
 * Covers the countdown arithmetic and the QML ticker that drives it. readCountdown is checked as a
 * plain function over ordinary, finished and undefined windows. AlignedTicker runs in an inline
 * scene whose time is moved by the harness's executor, so ticks land at exact, repeatable times,
 * and the scene collects them in a list the tests read back.
 */
#include "OrvoUI/DesignSystem/Components/CountdownMath.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QObject>
#include <QQuickItem>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

TEST(CountdownReading, FollowsTheWindowAndStaysDefinedOutsideIt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double start, seconds, now;
        double progress;
        std::int64_t shown;
    };
    // Progress is the remaining time over the window, and the shown number is the remaining time
    // rounded up. At 107.2 there is 0.8 left of 8, so progress is 0.1 and the number still reads
    // 1; it reaches 0 only at the end. Windows that are empty, negative, infinite or not a number
    // read as finished.
    const std::vector<Case> cases{
        {"opening", 100, 8, 100, 1, 8},
        {"half a second in", 100, 8, 100.5, 0.9375, 8},
        {"the last second", 100, 8, 107.2, 0.1, 1},
        {"the end", 100, 8, 108, 0, 0},
        {"long after", 100, 8, 10'000, 0, 0},
        {"no window", 100, 0, 100, 0, 0},
        {"a negative window", 100, -3, 100, 0, 0},
        {"an undefined window", 100, nan, 100, 0, 0},
        {"an endless window", 100, inf, 100, 0, 0},
        {"an undefined clock", 100, 8, nan, 0, 0},
    };
    for (const Case& c : cases) {
        const CountdownReading reading = readCountdown(c.start, c.seconds, c.now);
        EXPECT_NEAR(reading.progress, c.progress, 1e-9) << c.what;
        EXPECT_EQ(reading.seconds, c.shown) << c.what;
        EXPECT_GE(reading.remaining, 0) << c.what;
    }
}

TEST(CountdownReading, AClockBeforeTheStartReadsAboveTheWindow) {
    // The window ends at 108, so 10.5 seconds remain at 97.5. That rounds up to 11, and progress
    // is not capped at 1.
    const CountdownReading early = readCountdown(100, 8, 97.5);
    EXPECT_DOUBLE_EQ(early.remaining, 10.5);
    EXPECT_GT(early.progress, 1);
    EXPECT_EQ(early.seconds, 11);
    // Far past the integer's range the number is clamped, not undefined.
    const CountdownReading far = readCountdown(1e300, 8, 0);
    EXPECT_GT(far.seconds, std::int64_t{1} << 62);
}

constexpr const char* tickerScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    Item {
        id: root
        width: 10; height: 10
        property real start: 0
        property real interval: 0.05
        property var ticks: []
        AlignedTicker {
            objectName: "ticker"
            start: root.start
            interval: root.interval
            running: root.visible
            onTicked: root.ticks = root.ticks.concat([now])
        }
    })";

std::vector<double> tickTimes(QObject* root) {
    std::vector<double> times;
    for (const QVariant& time : root->property("ticks").toList()) times.push_back(time.toDouble());
    return times;
}

TEST(AlignedTicker, TicksOnTheGridFromTheStart) {
    struct Case {
        const char* what;
        double interval;
        double start;
        double shownAt;
        double until;
        std::vector<double> after;  // the ticks after the one at showing
    };
    // Ticks fall on the start plus whole intervals, whenever the view appears. Shown at 10.01 with
    // a start of 9, the next beat is 9 + 21 x 0.05 = 10.05. If the start is still ahead, as in the
    // first row, the start itself is the first beat.
    const std::vector<Case> cases{
        {"the smooth beat", 0.05, 10.02, 10.0, 10.2, {10.02, 10.07, 10.12, 10.17}},
        {"shown late", 0.05, 9.0, 10.01, 10.21, {10.05, 10.1, 10.15, 10.2}},
        {"reduce motion: whole seconds from the start", 1, 9.3, 10.0, 13.01, {10.3, 11.3, 12.3}},
    };
    for (const Case& c : cases) {
        Testing::QmlHarness harness;
        // The clock moves before the scene loads, so the ticker comes to life at the time it is
        // shown.
        harness.executor().advanceTo(c.shownAt);
        QObject* root = harness.loadInline(tickerScene);
        ASSERT_NE(root, nullptr) << c.what;
        root->setProperty("interval", c.interval);
        root->setProperty("start", c.start);
        harness.settle();
        // Loading the scene and changing its properties can tick as well; clearing the list leaves
        // just the beats of the grid.
        root->setProperty("ticks", QVariantList{});
        harness.executor().advanceTo(c.until);
        const std::vector<double> ticks = tickTimes(root);
        // Must be fatal, since the loop below indexes the expected list by the size of the actual
        // one.
        ASSERT_EQ(ticks.size(), c.after.size()) << c.what;
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.after[i], 1e-9) << c.what;
    }
}

TEST(AlignedTicker, AHiddenViewSchedulesNothingAndResumesOnTheGrid) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(tickerScene);
    ASSERT_NE(root, nullptr);
    harness.settle();
    EXPECT_EQ(harness.executor().timerCount(), 1u);
    qobject_cast<QQuickItem*>(root)->setVisible(false);
    harness.settle();
    // Hiding the root turns off the ticker's running binding, and the pending timer has to go with
    // it, so a hidden view costs no wake-ups.
    EXPECT_EQ(harness.executor().timerCount(), 0u);
    root->setProperty("ticks", QVariantList{});
    // An off-grid time, so resuming has to find the grid again instead of counting 0.05 from the
    // moment of showing.
    harness.executor().advanceTo(1.03);
    EXPECT_TRUE(tickTimes(root).empty());

    qobject_cast<QQuickItem*>(root)->setVisible(true);
    harness.settle();
    harness.executor().advanceTo(1.11);
    const std::vector<double> ticks = tickTimes(root);
    ASSERT_EQ(ticks.size(), 3u);  // the showing at 1.03, then 1.05 and 1.1
    EXPECT_NEAR(ticks[1], 1.05, 1e-9);
    EXPECT_NEAR(ticks[2], 1.1, 1e-9);
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
