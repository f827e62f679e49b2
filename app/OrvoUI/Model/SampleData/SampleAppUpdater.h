#pragma once
// The updater of sample mode, test runs and screenshots: checks and installs
// are simulated by steps on the main executor, each a `latency` after the one
// before. A check and an install may overlap; whichever step sets `status`
// last decides what it shows. Setting an equal value tells nobody.

#include "OrvoUI/Model/Services/AppUpdater.h"

#include "OrvoRuntime/MainExecutor.h"

#include <qcoro/qcorotask.h>

#include <QPointer>

#include <functional>
#include <vector>

namespace OrvoUI::Model {

class SampleAppUpdater final : public AppUpdater {
    Q_OBJECT

  public:
    struct Setup {
        std::string currentVersion;
        std::int64_t currentBuild = 0;
        UpdateChannel channel = UpdateChannel::release;
        AppUpdateStatus status = AppUpdateStatus::notChecked();
        std::optional<double> lastChecked;
        AppUpdateStatus result = AppUpdateStatus::upToDate();  // what every check ends in
        std::optional<std::string> installBlockedReason;
        double latency = 0.4;         // seconds, per simulated step
        std::function<double()> now;  // seconds since 1970; the system clock when empty
    };

    // What the sample's checks find: `updateAvailable` names a version
    // offered one build above the running one; none means up to date.
    static AppUpdateStatus checkResult(const std::optional<std::string>& updateAvailable,
                                       std::int64_t currentBuild);

    // The sample's own observable properties beside the updater's.
    enum class SampleTopic { result, installRequests, backgroundChecks, installSteps };
    Q_ENUM(SampleTopic)

    SampleAppUpdater(OrvoRuntime::MainExecutor& executor, Setup setup);

    std::string currentVersion() const override;
    std::int64_t currentBuild() const override;
    UpdateChannel channel() const override;
    AppUpdateStatus status() const override;
    std::optional<double> lastChecked() const override;
    std::optional<std::string> installBlockedReason() const override;

    void checkForUpdates() override;
    void checkInBackground() override;
    void installUpdate() override;

    void setStatus(AppUpdateStatus status);
    void setLastChecked(std::optional<double> time);
    void setInstallBlockedReason(std::optional<std::string> reason);
    AppUpdateStatus result() const;
    void setResult(AppUpdateStatus result);
    // Install requests and background checks that were accepted.
    int installRequests() const;
    int backgroundChecks() const;
    // Replaces the default install steps when set.
    std::optional<std::vector<AppUpdateStatus>> installSteps() const;
    void setInstallSteps(std::optional<std::vector<AppUpdateStatus>> steps);

  signals:
    void sampleChanged(OrvoUI::Model::SampleAppUpdater::SampleTopic topic);

  private:
    static QCoro::Task<void> finishCheck(OrvoRuntime::MainExecutor& executor,
                                         QPointer<SampleAppUpdater> self, double latency,
                                         std::optional<AppUpdateStatus> keptOnFailure);
    static QCoro::Task<void> runInstall(OrvoRuntime::MainExecutor& executor,
                                        QPointer<SampleAppUpdater> self, double latency,
                                        std::vector<AppUpdateStatus> steps);
    double currentTime() const;

    OrvoRuntime::MainExecutor& executor_;
    Setup setup_;
    int installRequests_ = 0;
    int backgroundChecks_ = 0;
    std::optional<std::vector<AppUpdateStatus>> installSteps_;
};

}  // namespace OrvoUI::Model
