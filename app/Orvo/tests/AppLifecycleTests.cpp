/*
 * Drives AppLifecycle through launch, quit and end of run on a manually advanced executor, so that
 * waits of whole seconds can be checked exactly. LifecycleRig builds the lifecycle around a test
 * model, and LifecycleAnalytics supplies the callbacks it runs and logs which ones ran and in what
 * order. A quit test usually starts a recording, makes the lifecycle, requests the quit, moves the
 * executor until loopEnds rises and then calls finishRun for the blocking steps. The callbacks
 * point back into the rig, so the rig must outlive the lifecycle and any worker it leaves behind.
 * The last test uses a real analytics client against a loopback server instead.
 */
#include "Orvo/AppLifecycle.h"

#include "Orvo/UpdateStartup.h"

#include "Clock/ManualClock.h"
#include "Http/testing/LoopbackServer.h"
#include "OrvoAnalytics/AnalyticsContext.h"
#include "OrvoAnalytics/AnalyticsPreferences.h"
#include "OrvoAnalytics/AnalyticsQueue.h"
#include "OrvoAnalytics/SettingsStore.h"
#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "testing/Deadline.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Orvo {
namespace {

using OrvoAnalytics::AnalyticsEvent;
using OrvoUI::Model::AccountState;
using OrvoUI::Model::ContractKit::AppModelTesting;

// The analytics seam over a recording sink: each blocking step notes its
// name; the flush blocks until the test lets it go.
struct LifecycleAnalytics {
    // One store for the whole rig: a second lifecycle made from the same rig finds what the first
    // one left, such as a run marker. It is declared first because the members below are
    // initialized from it, in declaration order.
    std::shared_ptr<OrvoAnalytics::InMemorySettingsStore> defaults =
        std::make_shared<OrvoAnalytics::InMemorySettingsStore>();
    OrvoAnalytics::AnalyticsPreferences preferences{defaults};
    std::shared_ptr<OrvoAnalytics::RunMarker> marker =
        std::make_shared<OrvoAnalytics::RunMarker>(preferences, std::nullopt);
    // Read through the callback at each call, so a test can switch consent between two runs
    // without building a new seam.
    bool enabled = true;
    std::vector<std::string> steps;
    // One entry per flush that really ran. While the executor holds background work this stays
    // empty, even after a quit was requested.
    std::vector<double> flushTimeouts;
    // Empty unless a test needs a stuck step; it is checked before the call because calling an
    // empty std::function throws.
    std::function<void()> hangInPendingEvents;

    // The callbacks capture `this`, so this object must stay at its address for as long as the
    // seam or a worker using it lives.
    AppLifecycle::Analytics seam(std::shared_ptr<OrvoAnalytics::AnalyticsSink> sink) {
        AppLifecycle::Analytics a;
        a.sink = std::move(sink);
        a.isEnabled = [this] { return enabled; };
        a.takeFirstLaunch = [this] { return preferences.takeFirstLaunch(); };
        a.beginRun = [this](double now) { return marker->begin(now); };
        // Returns at once. A hanging flush is played by the executor holding its background work,
        // not by this callback.
        a.flushBeforeQuit = [this](double timeout) { flushTimeouts.push_back(timeout); };
        a.endRun = [this] {
            marker->end();
            steps.push_back("end run");
        };
        a.waitForPendingEvents = [this] {
            // The hang comes before the note, so a stuck step is missing from `steps` until it is
            // released.
            if (hangInPendingEvents) hangInPendingEvents();
            steps.push_back("pending events");
        };
        a.waitForWrites = [this] { steps.push_back("queue writes"); };
        return a;
    }
};

struct LifecycleRig {
    AppModelTesting testing;
    LifecycleAnalytics analytics;
    int loopEnds = 0;

    // Each call makes a new lifecycle over the same model, store and marker, so two calls in one
    // test play two runs of the app in a row. Without analytics the lifecycle gets no seam, though
    // the model still has its own recording sink.
    std::unique_ptr<AppLifecycle> make(bool withAnalytics, bool loginItem = false,
                                       std::vector<std::filesystem::path> reports = {}) {
        AppLifecycle::Setup setup;
        if (withAnalytics) setup.analytics = analytics.seam(testing.analytics);
        setup.launchedAsLoginItem = loginItem;
        setup.reportDirectories = std::move(reports);
        // Reads the time at each call, so a test can move wallTime after the lifecycle is made.
        setup.wallClock = [this] { return testing.wallTime; };
        // Counts instead of stopping a loop, so a quit that ended it twice would show as 2.
        setup.endEventLoop = [this] { ++loopEnds; };
        return std::make_unique<AppLifecycle>(testing.executor, testing.model, std::move(setup));
    }

    std::vector<std::string> events() const { return testing.analytics->texts(); }
    // Tells both the live session and the analytics of the start, then runs what that queued, so
    // that events counted afterwards come from the quit alone.
    void startRecording() {
        testing.live->start();
        analyticsOf(*testing).recordingDidStart(AnalyticsEvent::RecordingTrigger::manual);
        testing.executor.runQueued();
    }
};

bool isQuitEvent(const std::string& text) {
    return text.find("app_quit") != std::string::npos;
}

TEST(AppLifecycle, AQuitWithAnalyticsWaitsForTheFlushAtMostASecondAndSendsTheEventOnce) {
    LifecycleRig rig;
    rig.startRecording();
    const auto before = rig.events().size();
    auto lifecycle = rig.make(true);
    lifecycle->requestQuit();
    lifecycle->requestQuit();  // while one is under way: nothing
    // Runs the queued main work but leaves the flush held in the background, so only the event has
    // gone out so far.
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.loopEnds, 0);
    const auto events = rig.events();
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_TRUE(isQuitEvent(events.back())) << events.back();

    // The flush hangs (its work is held): the reply comes after 1 s.
    rig.testing.executor.advance(0.999);
    EXPECT_EQ(rig.loopEnds, 0);
    // 0.999 + 0.001 makes the full second: the loop ends at the bound itself, not at some later
    // turn.
    rig.testing.executor.advance(0.001);
    EXPECT_EQ(rig.loopEnds, 1);
    // The flush has not even begun, so it was the timer that ended the loop.
    EXPECT_TRUE(rig.analytics.flushTimeouts.empty());

    // After the loop, in this order.
    EXPECT_TRUE(lifecycle->finishRun());
    EXPECT_EQ(rig.analytics.steps,
              (std::vector<std::string>{"end run", "pending events", "queue writes"}));
    // A flush that finishes late ends nothing twice.
    rig.testing.executor.releaseBackground();
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.loopEnds, 1);
    // A single entry although the quit was requested twice, and the time-out given to the flush
    // equals the second the quit waited.
    EXPECT_EQ(rig.analytics.flushTimeouts, (std::vector<double>{1}));
}

TEST(AppLifecycle, AFlushThatReturnsEndsTheLoopAtOnceAndNoAnalyticsMeansNoWaitAndNoEvent) {
    {
        LifecycleRig rig;
        // Background work now runs on the spot, so the flush is over without the clock moving.
        rig.testing.executor.setBackgroundMode(
            OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate);
        auto lifecycle = rig.make(true);
        lifecycle->requestQuit();
        rig.testing.executor.drain();
        EXPECT_EQ(rig.loopEnds, 1);
        // Time still at zero shows that the flush's return ended the loop, not the one-second
        // timer.
        EXPECT_EQ(rig.testing.executor.now(), 0);
    }
    {
        LifecycleRig rig;
        rig.startRecording();
        const auto before = rig.events();
        auto lifecycle = rig.make(false);
        lifecycle->requestQuit();
        // No executor turn lies between the request and this check: with nothing to save or flush,
        // the loop ends inside requestQuit.
        EXPECT_EQ(rig.loopEnds, 1);
        EXPECT_EQ(rig.events(), before);
        EXPECT_TRUE(lifecycle->finishRun());
        EXPECT_TRUE(rig.analytics.steps.empty());
    }
}

TEST(AppLifecycle, EveryQuitFirstLetsARunningRecordingSaveForAtMostFiveSeconds) {
    // The expected end is the save time, capped at 5 s, plus 1 s for the held flush when analytics
    // is on: 0.5 + 1 = 1.5, and 60 capped to 5, + 1 = 6.
    struct Case {
        double takes;
        bool withAnalytics;
        double loopEndsAt;
    };
    const Case cases[] = {
        {0.5, false, 0.5},
        {0.5, true, 1.5},  // then the flush's second
        {60, false, 5},
        {60, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.takes << " s, analytics " << c.withAnalytics);
        LifecycleRig rig;
        bool saved = false;
        // The captures live in the lambda object, not in the coroutine's frame, so the lambda
        // stored in quitSave must stay there while the save sleeps.
        rig.testing.live->quitSave = [&rig, &saved, takes = c.takes]() -> QCoro::Task<void> {
            co_await rig.testing.executor.sleep(takes);
            saved = true;
        };
        auto lifecycle = rig.make(c.withAnalytics);
        lifecycle->requestQuit();
        lifecycle->requestQuit();
        // The save starts inside the first request, before any executor turn, and the second
        // request starts no other.
        EXPECT_EQ(rig.testing.live->quitSaves, 1);
        double ended = -1;
        bool savedBeforeTheEnd = false;
        // Goes from timer to timer and stops at the first one after which the loop has ended. If
        // the timers run out first, `ended` stays -1 and the comparison below fails.
        while (ended < 0 && rig.testing.executor.advanceToNextTimer()) {
            if (rig.loopEnds) {
                ended = rig.testing.executor.now();
                savedBeforeTheEnd = saved;
            }
        }
        EXPECT_DOUBLE_EQ(ended, c.loopEndsAt);
        EXPECT_EQ(rig.loopEnds, 1);
        // A save of 0.5 s is done before the 5 s bound; one of 60 s is still asleep when the loop
        // ends.
        EXPECT_EQ(savedBeforeTheEnd, c.takes < AppLifecycle::recordingSaveBound);
    }
}

TEST(AppLifecycle, TheEndOfRunWaitsAreBoundedAndTheBoundIsReported) {
    LifecycleRig rig;
    std::promise<void> release;
    auto released = release.get_future().share();
    rig.analytics.hangInPendingEvents = [released] { released.wait(); };
    auto lifecycle = rig.make(true);
    // The worker really blocks here, so this bound of 0.05 s passes in real time, not on the
    // manual executor.
    EXPECT_FALSE(lifecycle->finishRun(0.05));
    // The marker's end came first; the rest is abandoned.
    EXPECT_EQ(rig.analytics.steps, std::vector<std::string>{"end run"});
    // The abandoned worker still reaches the rig: it must end first.
    release.set_value();
    EXPECT_TRUE(platform::testing::eventually([&] { return rig.analytics.steps.size() == 3; }));
}

TEST(AppLifecycle, OnlyAKilledRunWithConsentOnReportsACrash) {
    struct Case {
        const char* name;
        bool killed;
        bool consent;
        bool reported;
    };
    const Case cases[] = {
        {"killed, consent on", true, true, true},
        {"killed, consent off", true, false, false},
        {"quit in order", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LifecycleRig rig;
        platform::testing::TemporaryFolder reports("orvo-reports");
        {
            // The previous run: begun, then killed or quit in order.
            auto previous = rig.make(true);
            previous->didFinishLaunching();
            // Leaving out finishRun is what plays a kill: the marker stays begun in the shared
            // store for the next run to find.
            if (!c.killed) previous->finishRun();
        }
        rig.testing.wallTime += 100;
        std::ofstream(reports.path() / "Orvo-2026-01-01.ips") << "report";
        // Changed only now, so the previous run left its marker in every case and consent alone
        // decides the second one.
        rig.analytics.enabled = c.consent;
        const auto before = rig.events().size();
        auto lifecycle = rig.make(true, false, {reports.path()});
        lifecycle->didFinishLaunching();
        // Events are read only after the held background work has been let go and what it queued
        // has run.
        rig.testing.executor.releaseBackground();
        rig.testing.executor.runQueued();
        std::vector<std::string> crashes;
        const auto events = rig.events();
        for (auto i = before; i < events.size(); ++i) {
            // rfind from position 0 matches only at the start of the text, so a mention further in
            // does not count.
            if (events[i].rfind("crash_detected", 0) == 0) crashes.push_back(events[i]);
        }
        EXPECT_EQ(crashes.size(), c.reported ? 1u : 0u);
        if (!crashes.empty()) {
            EXPECT_NE(crashes[0].find("type=crash"), std::string::npos) << crashes[0];
        }
    }
}

TEST(AppLifecycle, TheLaunchEventWaitsForTheAccountAtMostThreeSeconds) {
    struct Case {
        const char* name;
        std::optional<double> resolvesAfter;
        bool loginItem;
        double sentAt;
        std::string signedIn, launchKind;
    };
    const Case cases[] = {
        {"resolves after 0.2 s", 0.2, false, 0.2, "signed_in=true", "launch_kind=user"},
        {"never resolves", std::nullopt, false, 3, "signed_in=false", "launch_kind=user"},
        {"a login item", 0.2, true, 0.2, "signed_in=true", "launch_kind=login_item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LifecycleRig rig;
        // Set before the launch, since an account already known would leave nothing to wait for.
        rig.testing.account->setAccountState(AccountState::unknown());
        auto lifecycle = rig.make(true, c.loginItem);
        lifecycle->didFinishLaunching();
        lifecycle->didFinishLaunching();  // once per process
        const auto before = rig.events().size();
        if (c.resolvesAfter) {
            // With 0.2 the account resolves at 0.19, between two timers, and the event is seen
            // when the executor next stops, at 0.2.
            rig.testing.executor.advance(*c.resolvesAfter - 0.01);
            rig.testing.account->setAccountState(AccountState::signedIn("Me", "me@example.com"));
        }
        std::optional<double> sentAt;
        std::vector<std::string> launched;
        // The limit of 10 s keeps a timer that renews itself from running the loop forever, and is
        // well past the 3 s bound.
        while (rig.testing.executor.advanceToNextTimer() && rig.testing.executor.now() < 10) {
            const auto events = rig.events();
            for (auto i = before; i < events.size(); ++i) {
                if (events[i].rfind("app_launched", 0) == 0 && !sentAt) {
                    sentAt = rig.testing.executor.now();
                    launched.push_back(events[i]);
                }
            }
        }
        ASSERT_TRUE(sentAt);
        EXPECT_NEAR(*sentAt, c.sentAt, 1e-6);
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_NE(launched[0].find(c.signedIn), std::string::npos) << launched[0];
        EXPECT_NE(launched[0].find(c.launchKind), std::string::npos) << launched[0];
        // Each case has a fresh rig with an empty store, so each launch counts as the first.
        EXPECT_NE(launched[0].find("first_launch=true"), std::string::npos) << launched[0];
    }
}

TEST(AppLifecycle, NoAnalyticsOrNoModelMeansNoMarkerAndNoEvents) {
    LifecycleRig rig;
    auto lifecycle = rig.make(false);
    lifecycle->didFinishLaunching();
    // Five seconds is past the three the launch event may wait, so a late event would show too.
    rig.testing.executor.advance(5);
    EXPECT_TRUE(rig.events().empty());
    EXPECT_FALSE(rig.analytics.defaults->value(
        std::string(OrvoAnalytics::AnalyticsPreferences::runMarkerKey)));
}

TEST(AppLifecycle, TheLoginItemFlagMakesALoginItemLaunch) {
    EXPECT_EQ(AppLifecycle::launchKind({"orvo", "--login-item"}),
              AnalyticsEvent::LaunchKind::loginItem);
    EXPECT_EQ(AppLifecycle::launchKind({"orvo"}), AnalyticsEvent::LaunchKind::user);
}

TEST(AppLifecycle, AnInstalledUpdateQuitsThroughTheLifecycleAndLeavesTheExecForAfterTheLoop) {
    LifecycleRig rig;
    rig.startRecording();
    const auto before = rig.events().size();
    std::unique_ptr<AppLifecycle> lifecycle;
    // Made before the lifecycle, as the update engine is.
    UpdateStartup::Relaunch relaunch;
    // Captures the pointer by reference, because the lifecycle is only made afterwards; a call
    // before that finds it null and requests no quit.
    const auto hook = relaunch.hook([&lifecycle] {
        if (lifecycle) lifecycle->requestQuit();
    });
    lifecycle = rig.make(true);
    hook("/opt/Orvo.app/bin/orvo");
    hook("/opt/Orvo.app/bin/orvo");
    rig.testing.executor.runQueued();
    // The hook only keeps the path. Starting the new binary is left to whoever reads it after the
    // loop.
    EXPECT_EQ(relaunch.requested(), std::filesystem::path("/opt/Orvo.app/bin/orvo"));
    EXPECT_TRUE(lifecycle->isQuitting());
    // The orderly quit runs whole: one interrupted event, the flush's second.
    EXPECT_EQ(rig.events().size(), before + 1);
    EXPECT_EQ(rig.loopEnds, 0);
    rig.testing.executor.advance(AppLifecycle::quitFlushTimeout);
    EXPECT_EQ(rig.loopEnds, 1);
    EXPECT_TRUE(lifecycle->finishRun());
    // Lets the held flush run while the rig it writes to is still alive.
    rig.testing.executor.releaseBackground();
    rig.testing.executor.runQueued();
}

// The usage endpoint on a loopback server: takes every batch in and notes
// how many quits had ended the loop when each arrived.
struct UsageEndpoint {
    // Guards `batches`, which the server's handler fills while the test reads it from its own
    // thread.
    std::mutex mutex;
    std::vector<std::pair<std::string, int>> batches;
    std::atomic<int> loopEnds{0};
    // Declared last so that it is destroyed first, while the mutex and the batches its handler
    // uses still exist.
    platform::http::testing::LoopbackServer server;

    UsageEndpoint() {
        server.server().Post("/edge/v1/analytics/events", [this](const httplib::Request& request,
                                                                 httplib::Response& response) {
            {
                std::lock_guard lock(mutex);
                // Pairs each body with the count at its arrival: 0 means the loop was still
                // running, 1 that the upload came too late.
                batches.emplace_back(request.body, loopEnds.load());
            }
            response.status = 200;
            response.set_content(R"({"accepted":1,"duplicates":0,"rejected":[]})",
                                 "application/json");
        });
    }
};

TEST(AppLifecycle, WithTheRealClientTheInterruptedEventIsUploadedBeforeTheLoopEnds) {
    UsageEndpoint endpoint;
    platform::testing::TemporaryFolder folder{"orvo-usage"};
    // The client's quit time-out runs on this clock, which never moves: the
    // flush ends when the upload does.
    const auto clock = std::make_shared<platform::ManualClock>();
    const auto client = std::make_shared<OrvoAnalytics::AnalyticsClient>(
        OrvoAnalytics::AnalyticsClient::Configuration(endpoint.server.url("/edge")),
        OrvoAnalytics::AnalyticsPreferences(
            std::make_shared<OrvoAnalytics::InMemorySettingsStore>()),
        std::make_shared<OrvoAnalytics::AnalyticsQueue>(folder.path() / "queue.json", 1000, 524288),
        OrvoAnalytics::AnalyticsContext("1.4.0", "812", "beta", "12.0", "x86_64", "laptop",
                                        "en-US"),
        [](bool, std::stop_token) { return std::optional<std::string>("token"); },
        OrvoAnalytics::AnalyticsClient::systemNow, [] { return 1.0; }, clock);
    LifecycleRig rig;
    // Must come before startRecording, so that the recording's events go to the real client and
    // not to the rig's recording sink.
    rig.testing.model->setAnalytics(client);
    rig.testing.executor.setBackgroundMode(
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate);
    rig.startRecording();
    AppLifecycle::Setup setup;
    setup.analytics = AppLifecycle::Analytics::of(client);
    setup.reportDirectories = {};
    setup.wallClock = [&rig] { return rig.testing.wallTime; };
    // Counts on the endpoint instead of the rig, where the request handler can read it.
    setup.endEventLoop = [&endpoint] { ++endpoint.loopEnds; };
    AppLifecycle lifecycle(rig.testing.executor, rig.testing.model, std::move(setup));
    lifecycle.requestQuit();
    rig.testing.executor.drain();
    ASSERT_EQ(endpoint.loopEnds.load(), 1);
    // The executor's clock never moved, so the quit's one-second bound did not end the loop.
    EXPECT_EQ(rig.testing.executor.now(), 0);
    {
        std::lock_guard lock(endpoint.mutex);
        // On the wire a recording's end, the quit's included, is
        // "meeting.saved".
        const auto saved =
            std::find_if(endpoint.batches.begin(), endpoint.batches.end(), [](const auto& batch) {
                return batch.first.find("\"meeting.saved\"") != std::string::npos;
            });
        ASSERT_NE(saved, endpoint.batches.end());
        EXPECT_EQ(saved->second, 0);
    }
    EXPECT_TRUE(lifecycle.finishRun());
    // The answered batches have left the queue, so nothing remains to be sent again by a later
    // run.
    EXPECT_EQ(client->queue()->count(), 0u);
}

}  // namespace
}  // namespace Orvo
