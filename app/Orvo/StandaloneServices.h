#pragma once
// The account and the updater of a build that names no Orvo service: there
// is nobody to sign in with and nowhere to ask for updates, so both say so
// instead of pretending. Nothing here reaches the network, the keyring or
// the demo data. Main thread only.

#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUpdates/AppBundleInfo.h"

#include <optional>
#include <string>
#include <string_view>

namespace Orvo {

// Signed out for good; every sign-in and registration ends with the reason
// as the last error.
class StandaloneAccount final : public OrvoUI::Model::AccountService {
    Q_OBJECT

  public:
    explicit StandaloneAccount(std::string reason);

    OrvoUI::Model::AccountState state() const override;
    std::optional<std::string> plan() const override;
    std::optional<OrvoUI::Model::AccountUsage> usage() const override;
    std::optional<std::string> lastError() const override;
    std::optional<std::int64_t> liveSummaryIntervalSeconds() const override;

    QCoro::Task<void> signIn(std::string username, std::string password) override;
    QCoro::Task<void> registerAccount(std::string email, std::string password) override;
    QCoro::Task<void> signInWithGoogle() override;
    bool offersGoogle() const override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<void> setLiveSummaryInterval(std::int64_t seconds) override;

  private:
    void refuse();

    std::string reason_;
    std::optional<std::string> lastError_;
};

// Never checks: a check the user starts ends at once as failed with the
// reason, which also blocks every install; a background check does nothing.
class StandaloneUpdater final : public OrvoUI::Model::AppUpdater {
    Q_OBJECT

  public:
    static constexpr std::string_view reason = "Updates need a configured Orvo service.";

    explicit StandaloneUpdater(OrvoUpdates::AppBundleInfo info);

    std::string currentVersion() const override;
    std::int64_t currentBuild() const override;
    OrvoUI::Model::UpdateChannel channel() const override;
    OrvoUI::Model::AppUpdateStatus status() const override;
    std::optional<double> lastChecked() const override;
    std::optional<std::string> installBlockedReason() const override;
    void checkForUpdates() override;
    void checkInBackground() override;
    void installUpdate() override;

  private:
    OrvoUpdates::AppBundleInfo info_;
    OrvoUI::Model::AppUpdateStatus status_;
};

}  // namespace Orvo
