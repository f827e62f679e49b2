// What tests rely on in the manual executor: nothing resumes until the test
// drains, time moves only when advanced, held work waits for its release.

#include "OrvoRuntime/ManualMainExecutor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using OrvoRuntime::MainExecutor;
using OrvoRuntime::ManualMainExecutor;
using Mode = ManualMainExecutor::BackgroundMode;

// Hands back the clock as read on waking, which lets a test compare the exact moment a sleep
// ended.
QCoro::Task<double> sleepAndReadClock(MainExecutor& ex, double seconds) {
    co_await ex.sleep(seconds);
    co_return ex.now();
}

TEST(ManualMainExecutor, TimeMovesOnlyWhenAdvancedAndSleepsEndExactlyOnTime) {
    ManualMainExecutor ex(Mode::held, 100);
    // Empty means still asleep, which no clock value could be mistaken for.
    std::optional<double> wokeAt;
    // The closure is a temporary that dies with this statement while its coroutine sleeps on, so
    // it captures nothing and takes all it needs as parameters.
    auto task = [](MainExecutor& ex, std::optional<double>& out) -> QCoro::Task<void> {
        out = co_await sleepAndReadClock(ex, 5);
    }(ex, wokeAt);
    ex.runQueued();
    EXPECT_EQ(ex.timerCount(), 1u);
    // The clock starts at 100 and the sleep is due at 105. This stops just short, at 104.999, and
    // the next step reaches the deadline.
    ex.advance(4.999);
    EXPECT_FALSE(wokeAt);
    EXPECT_DOUBLE_EQ(ex.now(), 104.999);
    ex.advance(0.001);
    // Compared exactly, not nearly: the sleeper has to read its own deadline, 100 + 5.
    EXPECT_EQ(wokeAt, 105.0);
    EXPECT_EQ(ex.timerCount(), 0u);
}

TEST(ManualMainExecutor, AdvancingPastSeveralTimersFiresEachAtItsOwnTime) {
    ManualMainExecutor ex;
    std::vector<double> woke;
    auto record = [](MainExecutor& ex, double s, std::vector<double>& out) -> QCoro::Task<void> {
        out.push_back(co_await sleepAndReadClock(ex, s));
        // A timer started by a timer that fired is honoured in the same advance.
        out.push_back(co_await sleepAndReadClock(ex, 1));
    };
    auto a = record(ex, 3, woke);
    auto b = record(ex, 1, woke);
    // b wakes at 1 and sleeps to 2, a wakes at 3 and sleeps to 4. This holds only if the clock
    // stops at each deadline and the sleeper resumes there, since its second sleep counts from
    // that reading. A clock that jumped straight to 10 would have them all read 10 or later.
    ex.advance(10);
    EXPECT_EQ(woke, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(ex.now(), 10);
}

TEST(ManualMainExecutor, HeldWorkRunsOnlyOnReleaseAndResumesOnlyWhenDrained) {
    ManualMainExecutor ex(Mode::held);
    std::vector<std::string> steps;
    auto task = [](MainExecutor& ex, std::vector<std::string>& steps) -> QCoro::Task<void> {
        const auto value = co_await ex.runInBackground([&steps] {
            steps.push_back("work");
            return std::string("value");
        });
        steps.push_back("resumed with " + value);
    }(ex, steps);
    // Draining runs what is queued but does not release held work, so the job has not run yet.
    ex.drain();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(ex.heldCount(), 1u);
    // The release runs the job before it returns, but the waiting coroutine is only queued, so
    // steps holds "work" alone until runQueued.
    EXPECT_EQ(ex.releaseBackground(), 1u);
    EXPECT_EQ(steps, std::vector<std::string>{"work"});
    EXPECT_EQ(ex.queuedCount(), 1u);
    ex.runQueued();
    EXPECT_EQ(steps, (std::vector<std::string>{"work", "resumed with value"}));
}

TEST(ManualMainExecutor, ImmediateWorkRunsAtOnceOnAWorkerButResumesOnlyWhenDrained) {
    ManualMainExecutor ex(Mode::immediate);
    std::thread::id worker;
    bool resumed = false;
    auto task = [](MainExecutor& ex, std::thread::id& worker, bool& resumed) -> QCoro::Task<void> {
        co_await ex.runInBackground([&worker] { worker = std::this_thread::get_id(); });
        resumed = true;
    }(ex, worker, resumed);
    // Blocks until the worker has finished, so its id can be read here. The coroutine stays queued
    // until the drain.
    ex.waitForBackground();
    // The default id means that no job ran, and it would pass the next check, so it is ruled out
    // first.
    EXPECT_NE(worker, std::thread::id{});
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_FALSE(resumed);
    ex.drain();
    EXPECT_TRUE(resumed);
}

// Passes through a timer, a worker and a second timer. Background work takes no time on the manual
// clock, so it ends at 30 + 0.5 = 30.5 with 6 * 7 = 42.
QCoro::Task<int> sleepsThenWorks(MainExecutor& ex) {
    co_await ex.sleep(30);
    const int value = co_await ex.runInBackground([] { return 6; });
    co_await ex.sleep(0.5);
    co_return value * 7;
}

TEST(ManualMainExecutor, RunUntilDoneDrivesATaskThroughTimersAndWorkersToItsValue) {
    ManualMainExecutor ex(Mode::immediate);
    EXPECT_EQ(ex.runUntilDone(sleepsThenWorks(ex)), 42);
    EXPECT_DOUBLE_EQ(ex.now(), 30.5);

    auto failing = [](MainExecutor& ex) -> QCoro::Task<void> {
        co_await ex.sleep(1);
        throw std::runtime_error("late failure");
    };
    // The exception thrown inside the task has to come out of the call that drives it.
    EXPECT_THROW(ex.runUntilDone(failing(ex)), std::runtime_error);
}

TEST(ManualMainExecutor, RunUntilDoneRefusesATaskThatCanNeverFinish) {
    ManualMainExecutor ex(Mode::held);
    try {
        // The 30 second sleep can be passed, but then the task waits on a held job with no timer
        // left, so nothing can move it on. That has to be an error, not an endless loop.
        ex.runUntilDone(sleepsThenWorks(ex));
        FAIL() << "a task waiting for held work was reported done";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("held background work"), std::string::npos);
    }
    // Released, the same task goes on from where it waited.
    ex.releaseBackground();
    // This one call has to resume the coroutine, let it start its 0.5 second sleep and fire that
    // timer too.
    ex.advance(1);
    EXPECT_EQ(ex.timerCount(), 0u);
}

TEST(ManualMainExecutor, ACancelledSleepLeavesNoTimerBehind) {
    ManualMainExecutor ex;
    std::stop_source stop;
    bool cancelled = false;
    auto task = [](MainExecutor& ex, std::stop_token stop, bool& cancelled) -> QCoro::Task<void> {
        try {
            co_await ex.sleep(60, stop);
        } catch (const platform::CancellationError&) {
            cancelled = true;
        }
    }(ex, stop.get_token(), cancelled);
    // No drain is needed first: the coroutine runs up to its first wait as soon as it is called.
    EXPECT_EQ(ex.timerCount(), 1u);
    stop.request_stop();
    EXPECT_FALSE(cancelled);  // queued, not yet run
    ex.runQueued();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(ex.timerCount(), 0u);
    // The clock has not moved, so the sleep ended by the stop and not by reaching 60.
    EXPECT_DOUBLE_EQ(ex.now(), 0);
}

// A wall clock that is set ends every wait on the wall clock at once (their
// owners then read the clock again), and no other sleep.
TEST(ManualMainExecutor, SettingTheWallClockEndsOnlyTheWallClockWaits) {
    ManualMainExecutor ex(Mode::held, 100);
    std::vector<std::string> woke;
    // A wall-clock waiter waits twice and a plain one once, so a plain sleeper records both of its
    // lines at the same time.
    auto wait = [](MainExecutor& ex, bool wall, double seconds, std::string name,
                   std::vector<std::string>& out) -> QCoro::Task<void> {
        if (wall) {
            co_await ex.sleepOnWallClock(seconds);
        } else {
            co_await ex.sleep(seconds);
        }
        out.push_back(name + " at " + std::to_string(static_cast<int>(ex.now())));
        // Started by one that fired: it waits for the next setting.
        if (wall) co_await ex.sleepOnWallClock(seconds);
        out.push_back(name + " again at " + std::to_string(static_cast<int>(ex.now())));
    };
    auto midnight = wait(ex, true, 7000, "wall", woke);
    auto toast = wait(ex, false, 5, "plain", woke);
    ex.advance(1);
    // Returns how many waits it ended, and their coroutines have already run when it returns. The
    // new wait that "wall" starts while resuming must not be ended by the same setting, so the
    // count is 1.
    EXPECT_EQ(ex.setWallClock(), 1u);
    EXPECT_EQ(woke, (std::vector<std::string>{"wall at 101"}));
    // These are the plain sleep, still due at 105, and the second wait of "wall".
    EXPECT_EQ(ex.timerCount(), 2u);
    ex.advance(4);
    EXPECT_EQ(woke,
              (std::vector<std::string>{"wall at 101", "plain at 105", "plain again at 105"}));
    EXPECT_EQ(ex.setWallClock(), 1u);
    EXPECT_EQ(woke.back(), "wall again at 105");
    // "wall" has finished both of its waits, so there is nothing left to end.
    EXPECT_EQ(ex.setWallClock(), 0u);
    // Otherwise a wall-clock wait ends on its time like any sleep.
    auto later = wait(ex, true, 10, "later", woke);
    // Started at 105, so it is due at 115. Its second wait then runs to 125 and is still pending
    // when the test ends.
    ex.advance(10);
    EXPECT_EQ(woke.back(), "later at 115");
}

// The default form reports its caller, so the check needs a named function: the pattern below
// expects this name.
void mainThreadOnlyWrite(const ManualMainExecutor& ex) {
    ex.assertMainThread();
}

// The text form names what it was given; the default form names its caller
// with file and line.
TEST(ManualMainExecutorDeathTest, MainThreadWorkCalledFromAnotherThreadStopsDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the main-thread check runs in debug builds only";
#else
    // The statements start threads, and a plain fork is unreliable with those. In this style the
    // child process runs the test binary afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The executor is built inside the statement so that it belongs to the child's own thread, and
    // the thread started next to it is then off it.
    EXPECT_DEATH(
        {
            ManualMainExecutor ex;
            std::thread([&] { ex.assertMainThread("store write"); }).join();
        },
        "called off the main thread: store write");
    EXPECT_DEATH(
        {
            ManualMainExecutor ex;
            std::thread([&] { mainThreadOnlyWrite(ex); }).join();
        },
        "called off the main thread: mainThreadOnlyWrite "
        "\\(.*ManualMainExecutorTests.cpp:[0-9]+\\)");
    ManualMainExecutor ex;
    mainThreadOnlyWrite(ex);  // on its own thread: no stop
#endif
}

}  // namespace
