/*
 * Frames the application's event loop with usage reporting at the start and an orderly shutdown at
 * the end. At launch the run marker is begun first, and what it returns decides whether a crash
 * report is spawned beside the launch event. At quit one coroutine waits for the recording, then
 * for the usage flush, and ends the loop; finishRun is meant for after that and blocks its caller
 * while a worker thread closes the records. Both quit waits use the same pattern: a helper task
 * requests stop on a shared stop source when its work is over, which cuts short a bounded sleep.
 */
#include "Orvo/AppLifecycle.h"

#include "Error/Error.h"
#include "Log/Log.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/LiveSession.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <stop_token>
#include <thread>

namespace Orvo {

namespace {

using OrvoAnalytics::AnalyticsEvent;

const platform::Logger& lifecycleLog() {
    static const platform::Logger& logger = platform::appLogger("app");
    return logger;
}

// Waits until `done` is asked to stop or `seconds` have passed; false when
// the time ran out first.
QCoro::Task<bool> waitAtMost(OrvoRuntime::MainExecutor& executor, double seconds,
                             std::stop_token done) {
    if (done.stop_requested()) co_return true;
    try {
        co_await executor.sleep(seconds, done);
    } catch (const platform::CancellationError&) {
    }
    // Asks the token, not how the sleep ended, so work that finishes just as the time runs out
    // still counts as done.
    co_return done.stop_requested();
}

// Holds the model strongly, so it lives until the save is over even when quit has stopped waiting
// for it.
QCoro::Task<void> signalWhenSaved(std::shared_ptr<OrvoUI::Model::AppModel> model,
                                  std::shared_ptr<std::stop_source> done) {
    try {
        co_await liveOf(*model).stopForQuit();
    } catch (const std::exception& error) {
        lifecycleLog().error("saving the recording before quitting failed: {}", error.what());
    }
    // Reached after a failed save too: the quit then goes on at once instead of sitting out the
    // whole bound, and no time-out is logged on top of the failure.
    done->request_stop();
}

QCoro::Task<void> signalWhenFlushed(OrvoRuntime::MainExecutor& executor,
                                    std::shared_ptr<const AppLifecycle::Analytics> analytics,
                                    std::shared_ptr<std::stop_source> done) {
    // The closure owns a reference to the analytics because the background call may still be
    // running after the quit has moved on.
    auto flush = [analytics] { analytics->flushBeforeQuit(AppLifecycle::quitFlushTimeout); };
    try {
        co_await executor.runInBackground(std::move(flush));
    } catch (const std::exception& error) {
        lifecycleLog().error("the usage flush before quitting failed: {}", error.what());
    }
    done->request_stop();
}

}  // namespace

AppLifecycle::Analytics AppLifecycle::Analytics::of(
    std::shared_ptr<OrvoAnalytics::AnalyticsClient> client) {
    // One marker for the run, so that its end releases the lock its begin
    // took.
    auto marker = std::make_shared<OrvoAnalytics::RunMarker>(client->preferences());
    // The closures share ownership of the client or the marker, so the copies made by quit and
    // finishRun keep both alive without the lifecycle.
    Analytics analytics;
    analytics.sink = client;
    analytics.isEnabled = [client] { return client->isEnabled(); };
    analytics.takeFirstLaunch = [client] {
        auto preferences = client->preferences();
        return preferences.takeFirstLaunch();
    };
    analytics.beginRun = [marker](double now) { return marker->begin(now); };
    analytics.flushBeforeQuit = [client](double timeout) { client->flushBeforeQuit(timeout); };
    analytics.endRun = [marker] { marker->end(); };
    analytics.waitForPendingEvents = [client] { client->waitForPendingEvents(); };
    analytics.waitForWrites = [client] { client->queue()->waitForWrites(); };
    return analytics;
}

AppLifecycle::AppLifecycle(OrvoRuntime::MainExecutor& executor,
                           std::weak_ptr<OrvoUI::Model::AppModel> model, Setup setup)
    : executor_(executor), model_(std::move(model)), setup_(std::move(setup)) {
    // The start time is compared with one stored by an earlier run, so the default must be the
    // system clock; a steady clock's origin need not survive a reboot.
    if (!setup_.wallClock) {
        setup_.wallClock = [] {
            return std::chrono::duration<double>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    }
}

AppLifecycle::~AppLifecycle() {
    *alive_ = false;
}

AnalyticsEvent::LaunchKind AppLifecycle::launchKind(const std::vector<std::string>& args) {
    // Matches the whole argument at any position; "--login-item=1" would count as a user launch.
    const bool loginItem = std::find(args.begin(), args.end(), "--login-item") != args.end();
    return loginItem ? AnalyticsEvent::LaunchKind::loginItem : AnalyticsEvent::LaunchKind::user;
}

void AppLifecycle::didFinishLaunching() {
    executor_.assertMainThread("AppLifecycle::didFinishLaunching");
    if (launched_) return;
    // Set before the checks below, so a call that finds no analytics or no model still uses up the
    // single report.
    launched_ = true;
    const auto model = model_.lock();
    if (!setup_.analytics || !model) return;
    const Analytics& analytics = *setup_.analytics;
    // The marker is begun even with analytics disabled; only the crash report depends on
    // isEnabled.
    const auto previousStart = analytics.beginRun(setup_.wallClock());
    if (previousStart && analytics.isEnabled()) {
        // Reads the diagnostic-report folders, never on the main thread.
        auto classify = [since = *previousStart, name = setup_.processName,
                         directories = setup_.reportDirectories] {
            return OrvoAnalytics::RunMarker::crashType(since, name, directories);
        };
        // Captures nothing on purpose: a coroutine lambda's captures live in the closure, which is
        // gone once this function returns, while its parameters are kept in the coroutine's frame.
        auto report = [](OrvoRuntime::MainExecutor& executor, decltype(classify) work,
                         std::shared_ptr<OrvoAnalytics::AnalyticsSink> sink) -> QCoro::Task<void> {
            // Stays unknown when classification throws, so the crash is still reported.
            auto type = AnalyticsEvent::CrashType::unknown;
            try {
                type = co_await executor.runInBackground(std::move(work));
            } catch (const std::exception& error) {
                lifecycleLog().error("classifying the previous run's end failed: {}", error.what());
            }
            sink->track(AnalyticsEvent{AnalyticsEvent::CrashDetected{type}});
        };
        OrvoRuntime::spawn(report(executor_, std::move(classify), analytics.sink),
                           "crash classification");
    }
    const bool firstLaunch = analytics.takeFirstLaunch();
    OrvoRuntime::spawn(
        reportLaunch(executor_, model, analytics.sink, firstLaunch, setup_.launchedAsLoginItem),
        "launch event");
}

QCoro::Task<void> AppLifecycle::reportLaunch(OrvoRuntime::MainExecutor& executor,
                                             std::weak_ptr<OrvoUI::Model::AppModel> weak,
                                             std::shared_ptr<OrvoAnalytics::AnalyticsSink> sink,
                                             bool firstLaunch, bool loginItem) {
    // With 60 polls 0.05 s apart the wait is about 3 s; if the account is still unknown by then,
    // the event goes out with whatever isSignedIn says.
    for (int poll = 0; poll < accountPolls; ++poll) {
        {
            // Locked in an inner scope so that no strong reference is held across the sleep; a
            // model destroyed meanwhile ends the task without an event.
            const auto model = weak.lock();
            if (!model) co_return;
            if (accountOf(*model).state().kind != OrvoUI::Model::AccountState::Kind::unknown) break;
        }
        try {
            co_await executor.sleep(accountPollInterval);
        } catch (const platform::CancellationError&) {
        }
    }
    const auto model = weak.lock();
    if (!model) co_return;
    sink->track(AnalyticsEvent{AnalyticsEvent::AppLaunched{
        firstLaunch, accountOf(*model).isSignedIn(), liveOf(*model).aiEnabled(),
        loginItem ? AnalyticsEvent::LaunchKind::loginItem : AnalyticsEvent::LaunchKind::user}});
}

void AppLifecycle::requestQuit() {
    executor_.assertMainThread("AppLifecycle::requestQuit");
    if (quitting_) return;
    quitting_ = true;
    OrvoRuntime::spawn(quit(this), "quit");
}

QCoro::Task<void> AppLifecycle::quit(AppLifecycle* self) {
    // Taken before the first suspension: after each wait self may dangle, so this flag is checked
    // before self is touched again.
    const auto alive = self->alive_;
    auto& executor = self->executor_;
    // A copy on the heap, so a flush that outlasts its bound does not depend on the lifecycle's
    // setup.
    const auto analytics = self->setup_.analytics
                               ? std::make_shared<const Analytics>(*self->setup_.analytics)
                               : nullptr;
    auto saved = std::make_shared<std::stop_source>();
    bool saving = false;
    if (const auto model = self->model_.lock()) {
        toastsOf(*model).flushToast();
        // A running recording keeps its lines and readable audio files; a
        // session that does not answer in time is left to the next launch's
        // recovery as it stands.
        OrvoRuntime::spawn(signalWhenSaved(model, saved), "recording saved for quit");
        saving = true;
    }
    if (saving) {
        // A save done after 2 s lets the quit continue at 2 s; at 5 s it continues regardless, and
        // the save task is not cancelled.
        const bool savedInTime =
            co_await waitAtMost(executor, recordingSaveBound, saved->get_token());
        if (!*alive) co_return;
        if (!savedInTime)
            lifecycleLog().error("the recording did not save within {} s before quitting",
                                 platform::pub(recordingSaveBound));
    }
    if (analytics) {
        // Recorded before the flush starts so that the upload can include it. The model is locked
        // anew because it may have gone during the save.
        if (auto model = self->model_.lock()) analyticsOf(*model).recordingInterruptedByQuit();
        // The client bounds its upload itself; the reply does not wait
        // longer than that bound for it either.
        auto flushed = std::make_shared<std::stop_source>();
        OrvoRuntime::spawn(signalWhenFlushed(executor, analytics, flushed), "usage flush for quit");
        co_await waitAtMost(executor, quitFlushTimeout, flushed->get_token());
        if (!*alive) co_return;
    }
    self->endLoop();
}

void AppLifecycle::endLoop() {
    if (loopEnded_) return;
    loopEnded_ = true;
    if (setup_.endEventLoop) setup_.endEventLoop();
}

bool AppLifecycle::finishRun(double bound) {
    if (!setup_.analytics) return true;
    // Copies the analytics, since a detached worker can outlive this object.
    auto steps = [analytics = *setup_.analytics] {
        analytics.endRun();
        analytics.waitForPendingEvents();
        analytics.waitForWrites();
    };
    // Shared with the worker, which may set it after this function has returned. Unlike a future
    // from std::async, this one does not block when destroyed, so the bound holds.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::thread worker([steps = std::move(steps), done] {
        try {
            steps();
        } catch (const std::exception& error) {
            lifecycleLog().error("ending the run's usage records failed: {}", error.what());
        }
        // Set after a caught failure too, so true from finishRun means the steps ended in time,
        // not that they succeeded.
        done->set_value();
    });
    if (finished.wait_for(std::chrono::duration<double>(bound)) == std::future_status::ready) {
        worker.join();
        return true;
    }
    // The process ends regardless; what the worker still holds is given up.
    worker.detach();
    lifecycleLog().error("the run's usage records did not finish within {} s",
                         platform::pub(bound));
    return false;
}

}  // namespace Orvo
