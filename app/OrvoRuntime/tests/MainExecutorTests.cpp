// Behaviour every executor shares, run over the Qt executor (on a real event
// loop, checking order only, never durations) and the manual one.

#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoRuntime/QtMainExecutor.h"

#include "Log/Log.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using OrvoRuntime::MainExecutor;
using OrvoRuntime::ManualMainExecutor;
using OrvoRuntime::QtMainExecutor;

// Holds one core application for the whole run, because the Qt executor has to be built after the
// application object. gtest calls SetUp before the first test and TearDown after the last.
class QtApplication : public ::testing::Environment {
  public:
    void SetUp() override {
        // Qt allows one application object per process, so one that already exists is used as it
        // is. app_ then stays null and the reset in TearDown does nothing.
        if (QCoreApplication::instance() == nullptr) {
            app_ = std::make_unique<QCoreApplication>(argc_, argv_);
        }
    }
    void TearDown() override { app_.reset(); }

  private:
    // QCoreApplication keeps referring to argc and argv for as long as it lives. They are
    // therefore members, declared before app_ so that they are destroyed after it.
    int argc_ = 1;
    char name_[16] = "runtime-tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};

// Runs during static initialisation, before main. gtest takes ownership of the environment, so
// nothing here deletes it.
const auto* const qtApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);

// Each harness owns an executor and can run it until a condition holds.
struct QtHarness {
    QtMainExecutor executor;
    void runUntil(const std::function<bool()>& done) {
        // Bounded by events, not by time: a harness that stops making
        // progress fails the test instead of hanging it.
        for (int turns = 0; !done(); ++turns) {
            // A failed ASSERT returns from runUntil only, so the calling test goes on to its own
            // expectations.
            ASSERT_LT(turns, 100000) << "the event loop made no progress";
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents,
                                            50);
        }
    }
};

// Draining comes before the clock moves, and the condition is checked in between, so time never
// jumps further than the condition needs. In the wall-clock test the wait for three events returns
// at 0.006 s instead of jumping on to the 3600 s sleep, which is still there to be cancelled.
struct ManualHarness {
    ManualMainExecutor executor{ManualMainExecutor::BackgroundMode::immediate};
    void runUntil(const std::function<bool()>& done) {
        while (!done()) {
            executor.drain();
            if (done()) return;
            ASSERT_TRUE(executor.advanceToNextTimer()) << "nothing left that could finish";
        }
    }
};

// gtest builds a new fixture for each test, so every test starts with its own executor and an
// empty event list. Tests reach the executor through the MainExecutor interface, which keeps them
// to behaviour both kinds share.
template <class Harness>
class MainExecutorTest : public ::testing::Test {
  protected:
    Harness harness;
    MainExecutor& executor() { return harness.executor; }

    std::vector<std::string> events;
    void record(std::string event) {
        std::lock_guard lock(eventsMutex_);
        events.push_back(std::move(event));
    }

  private:
    std::mutex eventsMutex_;
};

using Harnesses = ::testing::Types<QtHarness, ManualHarness>;
// Each TYPED_TEST below is compiled once per harness type. A further executor needs a
// default-constructible harness with an executor member and a runUntil. The test bodies write
// this-> because the fixture is a dependent base class.
TYPED_TEST_SUITE(MainExecutorTest, Harnesses);

TYPED_TEST(MainExecutorTest, PostedWorkRunsInOrderOnTheMainThread) {
    auto& ex = this->executor();
    // The results are and-ed together, so a single run off the main thread leaves this false for
    // good.
    bool onMain = true;
    for (int i = 0; i < 3; ++i) {
        ex.post([this, i, &ex, &onMain] {
            onMain = onMain && ex.isMainThread();
            this->record("main " + std::to_string(i));
        });
    }
    // Joining before the loop runs means the worker's post surely comes after the three above,
    // which fixes its place as last.
    std::thread([this, &ex, &onMain] {
        ex.post([this, &ex, &onMain] {
            onMain = onMain && ex.isMainThread();
            this->record("from worker");
        });
    }).join();
    this->harness.runUntil([this] { return this->events.size() == 4; });
    EXPECT_EQ(this->events,
              (std::vector<std::string>{"main 0", "main 1", "main 2", "from worker"}));
    EXPECT_TRUE(onMain);
}

// A QCoro task starts running when it is called, so the timer is started before the call returns,
// and the order of calls is the start order. The name and callback are taken by value so that the
// coroutine frame keeps them across the wait; the executor is a reference and has to outlive it.
QCoro::Task<void> sleepThenRecord(MainExecutor& ex, double seconds, std::string name,
                                  std::function<void(std::string)> record) {
    co_await ex.sleep(seconds);
    // Resuming on the wrong thread changes the recorded name, so the one comparison of events
    // checks both order and thread.
    record(ex.isMainThread() ? name : name + " off main");
}

TYPED_TEST(MainExecutorTest, TimersFireByDeadlineAndTiesInStartOrder) {
    auto& ex = this->executor();
    auto record = [this](std::string e) { this->record(std::move(e)); };
    // The deadlines are 4, 1, 2 and 1 ms. b and d ask for the same delay and b starts first, so
    // the expected order is b, d, c, a.
    auto a = sleepThenRecord(ex, 0.004, "a", record);
    auto b = sleepThenRecord(ex, 0.001, "b", record);
    auto c = sleepThenRecord(ex, 0.002, "c", record);
    auto d = sleepThenRecord(ex, 0.001, "d", record);
    this->harness.runUntil([this] { return this->events.size() == 4; });
    EXPECT_EQ(this->events, (std::vector<std::string>{"b", "d", "c", "a"}));
}

// The default stop token has no source and can never fire, so a call without one can end only when
// the wait does. A cancelled wait falls through to the same record call and so gets the same
// thread check.
QCoro::Task<void> wallSleepThenRecord(MainExecutor& ex, double seconds, std::string name,
                                      std::function<void(std::string)> record,
                                      std::stop_token stop = {}) {
    try {
        co_await ex.sleepOnWallClock(seconds, stop);
    } catch (const platform::CancellationError&) {
        name += " cancelled";
    }
    record(ex.isMainThread() ? name : name + " off main");
}

// Waits on the wall clock keep their deadlines' order and end on a stop as
// other sleeps do (a clock that is set is the manual executor's to show).
TYPED_TEST(MainExecutorTest, WallClockSleepsFireByDeadlineAndEndOnAStop) {
    auto& ex = this->executor();
    auto record = [this](std::string e) { this->record(std::move(e)); };
    std::stop_source stop;
    auto a = wallSleepThenRecord(ex, 0.006, "a", record);
    auto b = wallSleepThenRecord(ex, 0.001, "b", record);
    auto c = wallSleepThenRecord(ex, 3600, "c", record, stop.get_token());
    auto d = wallSleepThenRecord(ex, 0.003, "d", record);
    // c is an hour away, so three events means b, d and a are in. Only then is the stop requested,
    // which fixes "c cancelled" as the last event.
    this->harness.runUntil([this] { return this->events.size() == 3; });
    stop.request_stop();
    this->harness.runUntil([this] { return this->events.size() == 4; });
    EXPECT_EQ(this->events, (std::vector<std::string>{"b", "d", "a", "c cancelled"}));
}

TYPED_TEST(MainExecutorTest, ZeroSecondAndManyShortSleepsFireInDeadlineOrder) {
    auto& ex = this->executor();
    auto record = [this](std::string e) { this->record(std::move(e)); };
    // Deadlines from 0 to 2.4 ms in a scrambled start order, with ties; the
    // zero-second sleeps come due at once.
    std::vector<std::pair<double, std::string>> sleeps;
    for (int i = 0; i < 40; ++i) {
        // 17 and 13 share no factor, so the slots run 0, 4, 8, 12, 3 and so on through all 13
        // before repeating. With 40 sleeps, slot 0 comes up four times and the others three times
        // each.
        const int slot = (i * 17) % 13;
        // Equal slots give exactly equal delays, so the ties are real. The name holds slot and
        // start index, as in "4/1", which makes a wrong order readable in the failure.
        sleeps.emplace_back(slot * 0.0002, std::to_string(slot) + "/" + std::to_string(i));
    }
    std::vector<QCoro::Task<void>> tasks;
    for (const auto& [seconds, name] : sleeps) {
        tasks.push_back(sleepThenRecord(ex, seconds, name, record));
    }
    this->harness.runUntil([&] { return this->events.size() == sleeps.size(); });
    // Expected: by deadline, ties in start order.
    std::stable_sort(sleeps.begin(), sleeps.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> expected;
    for (const auto& sleep : sleeps) expected.push_back(sleep.second);
    EXPECT_EQ(this->events, expected);
}

// The worker writes through these references, so the caller's variables have to live until the
// task is done.
QCoro::Task<int> backgroundValue(MainExecutor& ex, std::thread::id& workerThread,
                                 bool& resumedOnMain) {
    const int value = co_await ex.runInBackground([&workerThread] {
        workerThread = std::this_thread::get_id();
        return 42;
    });
    resumedOnMain = ex.isMainThread();
    co_return value;
}

QCoro::Task<std::string> backgroundFailure(MainExecutor& ex, bool& resumedOnMain) {
    try {
        // The return type is spelled out because a lambda that only throws would deduce void, and
        // this is to fail on the path that carries a value. The exception leaves the worker and is
        // thrown again at the co_await.
        co_await ex.runInBackground([]() -> int { throw std::runtime_error("worker failed"); });
    } catch (const std::runtime_error& error) {
        resumedOnMain = ex.isMainThread();
        co_return error.what();
    }
    co_return "no failure";
}

// Stays empty until its task has produced a value, which gives runUntil something to poll.
template <class T>
struct Result {
    std::optional<T> value;
    bool done() const { return value.has_value(); }
};

// If the awaited task throws, the assignment is skipped and out stays empty, so a waiting runUntil
// does not take the failure for a result.
template <class T>
QCoro::Task<void> into(QCoro::Task<T> task, Result<T>& out) {
    out.value = co_await task;
}

TYPED_TEST(MainExecutorTest, BackgroundValuesAndFailuresResumeOnTheMainThread) {
    auto& ex = this->executor();
    std::thread::id worker;
    bool valueOnMain = false;
    bool failureOnMain = false;
    Result<int> value;
    Result<std::string> failure;
    auto valueTask = into(backgroundValue(ex, worker, valueOnMain), value);
    auto failureTask = into(backgroundFailure(ex, failureOnMain), failure);
    this->harness.runUntil([&] { return value.done() && failure.done(); });
    EXPECT_EQ(value.value, 42);
    // A worker id that was never set would pass this too; the value 42 above is what shows that
    // the job ran.
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_TRUE(valueOnMain);
    EXPECT_EQ(failure.value, "worker failed");
    EXPECT_TRUE(failureOnMain);
}

// An hour is far longer than the test runs on a real clock, so there only the stop can end this
// sleep.
QCoro::Task<std::string> cancellableSleep(MainExecutor& ex, std::stop_token stop) {
    try {
        co_await ex.sleep(3600, stop);
    } catch (const platform::CancellationError&) {
        co_return ex.isMainThread() ? "cancelled on main" : "cancelled off main";
    }
    co_return "slept";
}

// The job reports through ran, apart from the returned text, so a job that ran and was then
// reported as cancelled would still be noticed.
QCoro::Task<std::string> cancelledBackground(MainExecutor& ex, std::stop_token stop, bool& ran) {
    try {
        co_await ex.runInBackground([&ran] { ran = true; }, stop);
    } catch (const platform::CancellationError&) {
        co_return "cancelled";
    }
    co_return "ran";
}

TYPED_TEST(MainExecutorTest, AStopTokenEndsASleepAndSkipsBackgroundWorkNotYetStarted) {
    auto& ex = this->executor();
    std::stop_source stop;
    Result<std::string> slept;
    auto sleepTask = into(cancellableSleep(ex, stop.get_token()), slept);
    // Stopped from another thread, as a cancelling owner may be.
    std::thread([&] { stop.request_stop(); }).join();
    this->harness.runUntil([&] { return slept.done(); });
    EXPECT_EQ(slept.value, "cancelled on main");

    // The source has already been stopped, so this token is fired before the job is handed over,
    // and the job must be skipped.
    bool ran = false;
    Result<std::string> background;
    auto backgroundTask = into(cancelledBackground(ex, stop.get_token(), ran), background);
    this->harness.runUntil([&] { return background.done(); });
    EXPECT_EQ(background.value, "cancelled");
    EXPECT_FALSE(ran);
}

TYPED_TEST(MainExecutorTest, TheStopTokenReachesTheBackgroundWork) {
    auto& ex = this->executor();
    // A token fired before the job starts skips it, so fire it during the job.
    std::stop_source during;
    Result<bool> seen;
    // The lambda captures nothing because its closure is gone after this statement, while the
    // coroutine may still be waiting. Its parameters live on in the coroutine frame.
    auto task = into(
        [](MainExecutor& ex, std::stop_source& during) -> QCoro::Task<bool> {
            co_return co_await ex.runInBackground(
                [&during](std::stop_token token) {
                    // The job stops its own source, then has to see that through the token it was
                    // given. The stop must not discard the result either: a cancellation would
                    // leave seen empty.
                    during.request_stop();
                    return token.stop_requested();
                },
                during.get_token());
        }(ex, during),
        seen);
    this->harness.runUntil([&] { return seen.done(); });
    EXPECT_EQ(seen.value, true);
}

// How a background job that waits for its stop token ended.
struct Waiting {
    // Tells the test that the job is running. A promise can be set only once, so each Waiting
    // serves one job.
    std::promise<void> started;
    // Atomic because the worker writes it and the test's thread reads it.
    std::atomic<bool> stopped{false};
};

QCoro::Task<void> waitForStop(MainExecutor& ex, Waiting& waiting) {
    co_await ex.runInBackground([&waiting](std::stop_token token) {
        waiting.started.set_value();
        std::mutex mutex;
        // The _any variant is needed for a wait that takes a stop token. Its predicate is always
        // false, so only a stop or the time limit ends the wait.
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        // Bounded, so that an executor that never stops it fails the test
        // instead of hanging it.
        wake.wait_for(lock, token, std::chrono::seconds(20), [] { return false; });
        // The token is asked, since the wait returns false in both cases.
        waiting.stopped = token.stop_requested();
    });
}

// What a quit does: the app's executor goes with the process while a job
// waits (a browser sign-in that waits for the user). Its token stops it,
// so the quit ends.
TYPED_TEST(MainExecutorTest, GoingAwayStopsBackgroundWorkThatWaitsForItsToken) {
    // A separate harness, not the fixture's own, so that it can be destroyed in the middle of the
    // test.
    auto harness = std::make_unique<TypeParam>();
    Waiting waiting;
    auto started = waiting.started.get_future();
    auto task = waitForStop(harness->executor, waiting);
    // The job has to be running before the executor goes, because a token fired earlier would skip
    // it and stopped would stay false.
    ASSERT_EQ(started.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // The destructor has to wait for the job as well as stop it, or stopped could still be unset
    // on the next line.
    harness.reset();
    EXPECT_TRUE(waiting.stopped);
}

struct Owner {
    int touched = 0;
};

// The frame holds only a weak pointer during the sleep and locks it afterwards, so waiting does
// not keep the owner alive. finished is set either way, so the test can wait for both tasks.
QCoro::Task<void> touchAfterSleep(MainExecutor& ex, std::weak_ptr<Owner> owner, bool& finished) {
    co_await ex.sleep(0.001);
    if (auto alive = owner.lock()) ++alive->touched;
    finished = true;
}

TYPED_TEST(MainExecutorTest, NoWorkReachesAnOwnerThatDiedDuringAWait) {
    auto& ex = this->executor();
    auto owner = std::make_shared<Owner>();
    auto survivor = std::make_shared<Owner>();
    bool firstDone = false;
    bool secondDone = false;
    OrvoRuntime::spawn(touchAfterSleep(ex, owner, firstDone), "touch");
    OrvoRuntime::spawn(touchAfterSleep(ex, survivor, secondDone), "touch");
    std::weak_ptr<Owner> watch = owner;
    // Drops the last strong reference while both sleeps are pending, as neither resumes until
    // runUntil works the executor. The survivor shows that the touch does happen when its owner
    // lives.
    owner.reset();
    this->harness.runUntil([&] { return firstDone && secondDone; });
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(survivor->touched, 1);
}

QCoro::Task<void> failAfterSleep(MainExecutor& ex) {
    co_await ex.sleep(0.001);
    throw platform::Error("upload refused");
}

TYPED_TEST(MainExecutorTest, AFailureNobodyAwaitsIsLogged) {
    auto& ex = this->executor();
    std::vector<platform::LogRecord> logged;
    platform::setLogSink([&](const platform::LogRecord& record) { logged.push_back(record); });
    OrvoRuntime::spawn(failAfterSleep(ex), "nightly upload");
    this->harness.runUntil([&] { return !logged.empty(); });
    // The sink refers to the local vector, so it is replaced before the assertions: a failed
    // ASSERT_EQ leaves the test at once.
    platform::setLogSink({});
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].level, platform::LogLevel::error);
    EXPECT_EQ(logged[0].category, "runtime");
    EXPECT_EQ(logged[0].message, "task nightly upload failed: upload refused");
}

}  // namespace
