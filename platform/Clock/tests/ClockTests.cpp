/*
 * Checks ManualClock's resume order, cancellation and locking with real threads, and SystemClock
 * with a short real sleep. Tests with sleeping threads call waitForSleepers() before moving time
 * or stopping, so the thread is known to be registered.
 */
#include "Clock/Clock.h"
#include "Clock/ManualClock.h"
#include "Error/Error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;

TEST(ManualClock, ResumesSleepersInDeadlineThenRegistrationOrder) {
    ManualClock clock(100);
    std::mutex m;
    std::vector<std::string> order;
    std::vector<std::jthread> threads;
    // Each thread has its own copy, and the observer runs on the resumed sleeper's thread, so it
    // reads that sleeper's name.
    thread_local std::string name;
    clock.setResumeObserver([&](double) {
        std::lock_guard lock(m);
        order.push_back(name);
    });
    const std::vector<std::pair<std::string, double>> sleepers = {
        {"c@103", 103}, {"a@101", 101}, {"b1@102", 102}, {"b2@102", 102}, {"late@200", 200}};
    for (std::size_t i = 0; i < sleepers.size(); ++i) {
        threads.emplace_back([&, i] {
            name = sleepers[i].first;
            clock.sleep(sleepers[i].second);
        });
        // Waiting here makes registration follow the list order, which fixes the tie at 102: b1
        // before b2.
        ASSERT_TRUE(clock.waitForSleepers(i + 1));
    }
    clock.advanceTo(150);
    {
        std::lock_guard lock(m);
        EXPECT_EQ(order, (std::vector<std::string>{"a@101", "b1@102", "b2@102", "c@103"}));
    }
    EXPECT_EQ(clock.sleeperCount(), 1u);
    EXPECT_DOUBLE_EQ(clock.now(), 150);
    // 150 + 60 = 210, which passes the last deadline of 200.
    clock.advance(60);
    threads[4].join();
    std::lock_guard lock(m);
    EXPECT_EQ(order.back(), "late@200");
}

TEST(ManualClock, PastOrNaNDeadlineReturnsAtOnceAndTimeNeverGoesBack) {
    ManualClock clock(10);
    clock.sleep(5);
    clock.sleep(std::nan(""));
    clock.advanceTo(3);
    EXPECT_DOUBLE_EQ(clock.now(), 10);
}

TEST(ManualClock, StopTokenCancelsASleeper) {
    ManualClock clock;
    std::stop_source stop;
    std::atomic<bool> cancelled = false;
    std::jthread t([&] {
        try {
            clock.sleep(10, stop.get_token());
        } catch (const CancellationError&) {
            cancelled = true;
        }
    });
    ASSERT_TRUE(clock.waitForSleepers(1));
    stop.request_stop();
    t.join();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(clock.sleeperCount(), 0u);
}

TEST(ManualClock, ResumedSleeperMayUseTheClockWithoutDeadlock) {
    ManualClock clock;
    std::atomic<double> seen = -1;
    std::jthread t([&] {
        clock.sleep(1);
        // Sees 5, not 1: the time is set in full before the first sleeper is resumed.
        seen = clock.now();  // takes the clock's lock while advance() is running
        clock.sleep(2);
    });
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advanceTo(5);
    t.join();
    EXPECT_DOUBLE_EQ(seen, 5);
}

TEST(SystemClock, SleepsUntilTheDeadlineAndHonoursStop) {
    SystemClock clock;
    const double start = clock.now();
    clock.sleep(start + 0.02);
    clock.sleep(std::nan(""));
    EXPECT_GE(clock.now(), start + 0.02);
    std::stop_source stop;
    stop.request_stop();
    // The stop is already requested, so this throws at once instead of waiting 60 seconds.
    EXPECT_THROW(clock.sleep(clock.now() + 60, stop.get_token()), CancellationError);
}
