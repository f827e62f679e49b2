#pragma once
// The app's updater: whether a newer build exists is asked of the update
// service (on the user's request, or quietly on the shell's timer), and
// installing is left to the update engine, which gets the signed download
// link the service trades for the user's access token. Main thread only;
// every operation returns at once and runs as a task on the main executor,
// showing its outcome only in `status` and `lastChecked`. The end of the
// last completed check survives restarts in the settings.
//
// Checks and installs guard themselves only where they start (and a
// background check again when its answer arrives): a user check during an
// install replaces the install's status with its own result.

#include "OrvoUpdates/AppBundleInfo.h"
#include "OrvoUpdates/UpdateEngine.h"
#include "OrvoUpdates/UpdatesAPI.h"

#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Settings.h"

#include <qcoro/qcorotask.h>

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoUpdates {

class FeedAppUpdater final : public OrvoUI::Model::AppUpdater {
    Q_OBJECT

  public:
    // Seconds since 1970 UTC, a number.
    static constexpr std::string_view lastCheckedKey = "OrvoUpdatesLastChecked";

    // The signed link prepared for the engine, and the build it belongs to.
    struct SignedDownload {
        std::int64_t build = 0;
        std::string url;
        bool operator==(const SignedDownload&) const = default;
    };

    // Yields the access token for the signed download, or none; a thrown
    // error counts as none.
    using DownloadAuthorization = std::function<QCoro::Task<std::optional<std::string>>()>;

    struct Dependencies {
        // The service client's HTTP client and network path; none: its own.
        std::shared_ptr<const platform::http::Client> session;
        std::shared_ptr<const NetworkPath> networkPath;
        // none: every install fails to start the updater.
        UpdateEngineFactory makeEngine;
        // Wall clock, seconds since 1970 UTC; none: the system clock.
        std::function<double()> now;
        // The running system; none: the process information.
        std::function<std::optional<SystemVersion>()> system;
        // Per request, for tests.
        double requestTimeout = UpdatesClient::requestTimeout;
    };

    // Makes no request and creates no engine.
    FeedAppUpdater(OrvoRuntime::MainExecutor& executor, std::string edgeURL, AppBundle bundle,
                   std::shared_ptr<OrvoUI::Model::Settings> defaults, Dependencies dependencies);
    ~FeedAppUpdater() override;

    std::string currentVersion() const override;
    std::int64_t currentBuild() const override;
    OrvoUI::Model::UpdateChannel channel() const override;
    OrvoUI::Model::AppUpdateStatus status() const override;
    std::optional<double> lastChecked() const override;
    std::optional<std::string> installBlockedReason() const override;

    void checkForUpdates() override;
    void checkInBackground() override;
    void installUpdate() override;

    // Set by the composition root; the default yields none.
    void setDownloadAuthorization(DownloadAuthorization authorization);

    // For the engine's delegate and user driver.
    const std::string& feedURL() const;
    std::optional<SignedDownload> signedDownload() const;
    void setStatus(OrvoUI::Model::AppUpdateStatus status);
    OrvoUI::Model::AppUpdateStatus serverStatus() const;
    void setServerStatus(OrvoUI::Model::AppUpdateStatus status);
    // A cycle ended: a failure shows unless it is quiet; otherwise an install
    // in progress returns to the last check's result.
    void updateCycleFinished(const std::optional<UpdateEngineError>& error);
    // No update found, an install cancelled or put off, in the engine's own
    // domain.
    static bool isQuiet(const UpdateEngineError& error);

  private:
    static QCoro::Task<void> runUserCheck(QPointer<FeedAppUpdater> self);
    static QCoro::Task<void> runBackgroundCheck(QPointer<FeedAppUpdater> self);
    static QCoro::Task<void> runInstall(QPointer<FeedAppUpdater> self,
                                        UpdatesResponse::Release release);
    void finishCheck(OrvoUI::Model::AppUpdateStatus status);
    void takeAnswer(const UpdatesResponse& response);
    void startInstall();
    // The engine, created and started on first use; none (with the reason
    // logged) when it cannot start.
    UpdateEngine* startedUpdater();
    double currentTime() const;

    OrvoRuntime::MainExecutor& executor_;
    AppBundle bundle_;
    AppBundleInfo facts_;
    std::optional<std::string> installBlockedReason_;
    std::string feedURL_;
    UpdatesClient client_;
    std::shared_ptr<OrvoUI::Model::Settings> defaults_;
    Dependencies dependencies_;
    DownloadAuthorization downloadAuthorization_;

    OrvoUI::Model::AppUpdateStatus status_;
    OrvoUI::Model::AppUpdateStatus serverStatus_;
    std::optional<double> lastChecked_;
    std::optional<UpdatesResponse::Release> latestRelease_;
    std::optional<SignedDownload> signedDownload_;
    std::shared_ptr<FeedUpdaterDelegate> updaterDelegate_;
    std::shared_ptr<InPlaceUserDriver> userDriver_;
    std::unique_ptr<UpdateEngine> engine_;
};

}  // namespace OrvoUpdates
