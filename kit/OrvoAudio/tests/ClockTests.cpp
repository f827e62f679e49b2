/*
 * Checks the real clock and the hand-driven test clock against the same contract: a deadline is a
 * point on the clock's own time line, a due one returns at once, and a stop ends a wait with
 * CancellationError. Sleepers run on other threads, and waits for them have a limit where a hang
 * is the likely failure. The real clock is tested with wide time margins, the test clock with
 * exact values.
 */
#include "OrvoAudio/Clock.h"

#include "Error/Error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

using namespace OrvoAudio;

TEST(SystemClock, StartsNearZeroAndGrows) {
    SystemClock clock;
    const double first = clock.now();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 1.0);
    EXPECT_GE(clock.now(), first);
}

TEST(SystemClock, PastOrInvalidDeadlinesReturnAtOnce) {
    SystemClock clock;
    // If any of these waited, the test's own time-out would end it.
    clock.sleep(-5);
    clock.sleep(clock.now());
    clock.sleep(std::numeric_limits<double>::quiet_NaN());
    // None of them waits even a moment: a second is far more than returning
    // takes, and far less than a deadline taken as a span from now (5 s) or
    // a NaN wait (for ever), which only a stop would end.
    for (const double deadline : {-5.0, clock.now(), std::numeric_limits<double>::quiet_NaN()}) {
        std::stop_source stop;
        const double before = clock.now();
        auto sleeper =
            std::async(std::launch::async, [&] { clock.sleep(deadline, stop.get_token()); });
        const bool returned =
            sleeper.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
        // The result is recorded before the stop is sent. The stop then frees a sleeper that did
        // wait, so get() cannot block and the failure is reported as such.
        stop.request_stop();
        EXPECT_TRUE(returned) << deadline;
        try {
            sleeper.get();
        } catch (const platform::CancellationError&) {
            ADD_FAILURE() << deadline << " waited until stopped";
        }
        EXPECT_LT(clock.now() - before, 1.5) << deadline;
    }
}

TEST(SystemClock, SleepsUntilTheDeadline) {
    SystemClock clock;
    const double deadline = clock.now() + 0.02;
    clock.sleep(deadline);
    EXPECT_GE(clock.now(), deadline);
}

TEST(SystemClock, StopTokenEndsASleep) {
    SystemClock clock;
    std::stop_source stop;
    auto sleeper = std::async(std::launch::async, [&] {
        try {
            clock.sleep(clock.now() + 3600, stop.get_token());
            return false;
        } catch (const platform::CancellationError&) {
            return true;
        }
    });
    // The stop may arrive before the sleep has begun or during it; both must end in cancellation
    // long before the hour is over.
    stop.request_stop();
    ASSERT_EQ(sleeper.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(sleeper.get());
}

TEST(TestClock, WakesDueSleepersInDeadlineOrderAndLeavesTheRest) {
    TestClock clock;
    EXPECT_EQ(clock.now(), 0);
    // A deadline equal to the current time is already due, so no sleeper is registered.
    clock.sleep(0);
    EXPECT_EQ(clock.sleeperCount(), 0u);

    std::mutex m;
    std::vector<double> woken;
    clock.setResumeObserver([&](double deadline) {
        std::lock_guard lock(m);
        woken.push_back(deadline);
    });
    std::vector<std::jthread> sleepers;
    // The deadlines are registered out of order, each one confirmed before the next thread starts,
    // so the order 1, 2 seen below can come only from the deadlines and not from arrival.
    for (double deadline : {2.0, 1.0, 3.0}) {
        sleepers.emplace_back([&clock, deadline] { clock.sleep(deadline); });
        ASSERT_TRUE(clock.waitForSleepers(sleepers.size()));
    }
    clock.advanceTo(2);
    {
        std::lock_guard lock(m);
        // Checked straight after advanceTo, so both wake-ups must have been reported by the time
        // it returns.
        EXPECT_EQ(woken, (std::vector<double>{1.0, 2.0}));
    }
    EXPECT_EQ(clock.sleeperCount(), 1u);
    clock.advanceTo(1.5);  // never backwards
    EXPECT_EQ(clock.now(), 2);
    clock.advanceTo(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(clock.now(), 2);
    clock.advanceTo(5);
    // Destroying the jthreads joins them, so the last sleeper has left before `woken` is read
    // without the lock.
    sleepers.clear();
    EXPECT_EQ(woken.back(), 3.0);
}

TEST(TestClock, CancelledSleeperLeavesWithCancellation) {
    TestClock clock;
    std::stop_source stop;
    auto sleeper = std::async(std::launch::async, [&] {
        try {
            clock.sleep(10, stop.get_token());
            return false;
        } catch (const platform::CancellationError&) {
            return true;
        }
    });
    // Waiting for registration makes sure the stop meets a thread that is really asleep.
    ASSERT_TRUE(clock.waitForSleepers(1));
    stop.request_stop();
    ASSERT_EQ(sleeper.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(sleeper.get());
    // A cancelled sleeper must also take itself off the clock's list, or later counts would
    // include it.
    EXPECT_EQ(clock.sleeperCount(), 0u);
}
