#pragma once
// What the app does around its own start and end: the launch report (crash
// of the previous run, the launch event) and the one quit path every quit
// request takes. Main thread only; every wait goes through the executor,
// except the end-of-run waits, which run once the event loop has ended.

#include "OrvoAnalytics/AnalyticsClient.h"
#include "OrvoAnalytics/AnalyticsPreferences.h"
#include "OrvoAnalytics/AnalyticsSink.h"
#include "OrvoRuntime/MainExecutor.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {
class AppModel;
}

namespace Orvo {

class AppLifecycle {
  public:
    // The usage analytics as the lifecycle uses them; `of` wraps the real
    // client. Every member is set. The blocking ones run off the main thread.
    struct Analytics {
        std::shared_ptr<OrvoAnalytics::AnalyticsSink> sink;
        std::function<bool()> isEnabled;
        std::function<bool()> takeFirstLaunch;
        // The start of the previous run when it never ended in order; stores
        // this run's start.
        std::function<std::optional<double>(double now)> beginRun;
        // Blocking: uploads for at most the time-out, in seconds.
        std::function<void(double timeout)> flushBeforeQuit;
        // Blocking, in this order after the event loop.
        std::function<void()> endRun;
        std::function<void()> waitForPendingEvents;
        std::function<void()> waitForWrites;

        static Analytics of(std::shared_ptr<OrvoAnalytics::AnalyticsClient> client);
    };

    struct Setup {
        std::optional<Analytics> analytics;
        bool launchedAsLoginItem = false;
        std::string processName = "Orvo";
        std::vector<std::filesystem::path> reportDirectories =
            OrvoAnalytics::RunMarker::defaultReportDirectories();
        // Wall-clock seconds since 1970, for the run marker.
        std::function<double()> wallClock;
        // Ends the event loop; called once.
        std::function<void()> endEventLoop;
    };

    static constexpr double quitFlushTimeout = 1;    // seconds
    static constexpr double recordingSaveBound = 5;  // seconds
    static constexpr double endOfRunBound = 5;       // seconds, wall clock
    static constexpr int accountPolls = 60;
    static constexpr double accountPollInterval = 0.05;  // seconds

    AppLifecycle(OrvoRuntime::MainExecutor& executor, std::weak_ptr<OrvoUI::Model::AppModel> model,
                 Setup setup);
    ~AppLifecycle();

    AppLifecycle(const AppLifecycle&) = delete;
    AppLifecycle& operator=(const AppLifecycle&) = delete;

    // Once, when the main window is up: the previous run's crash, then the
    // launch event once the account has settled (at most 3 s).
    void didFinishLaunching();

    // Every quit request comes here. Pending undo commits, a running
    // recording's files and lines, the interrupted-recording event and a
    // flush of at most 1 s, then the event loop ends; a request while one is
    // under way does nothing.
    void requestQuit();
    bool isQuitting() const { return quitting_; }
    bool loopEnded() const { return loopEnded_; }

    // After the event loop: the run marker's end, the pending events and the
    // queue's writes, in that order, for at most `bound` seconds in all.
    // False when the bound was hit (logged); the rest is then abandoned.
    bool finishRun(double bound = endOfRunBound);

    static OrvoAnalytics::AnalyticsEvent::LaunchKind launchKind(
        const std::vector<std::string>& args);

  private:
    static QCoro::Task<void> reportLaunch(OrvoRuntime::MainExecutor& executor,
                                          std::weak_ptr<OrvoUI::Model::AppModel> model,
                                          std::shared_ptr<OrvoAnalytics::AnalyticsSink> sink,
                                          bool firstLaunch, bool loginItem);
    static QCoro::Task<void> quit(AppLifecycle* self);
    void endLoop();

    OrvoRuntime::MainExecutor& executor_;
    std::weak_ptr<OrvoUI::Model::AppModel> model_;
    Setup setup_;
    bool launched_ = false;
    bool quitting_ = false;
    bool loopEnded_ = false;
    // Lets the quit's tasks tell whether the lifecycle still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Orvo
