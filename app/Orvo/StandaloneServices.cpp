/*
 * Implements the account and updater interfaces without a service behind them: queries answer from
 * fixed values or from what the constructor was given. Two fields change later, the account's last
 * error and the updater's status, and both go through setIfChanged with the emit that tells the
 * topic's listeners. Sign-in calls all end in refuse().
 */
#include "Orvo/StandaloneServices.h"

#include <utility>

namespace Orvo {

using namespace OrvoUI::Model;

StandaloneAccount::StandaloneAccount(std::string reason) : reason_(std::move(reason)) {}

AccountState StandaloneAccount::state() const {
    assertMainThread();
    return AccountState::signedOut();
}

std::optional<std::string> StandaloneAccount::plan() const {
    assertMainThread();
    return std::nullopt;
}

std::optional<AccountUsage> StandaloneAccount::usage() const {
    assertMainThread();
    return std::nullopt;
}

std::optional<std::string> StandaloneAccount::lastError() const {
    assertMainThread();
    return lastError_;
}

std::optional<std::int64_t> StandaloneAccount::liveSummaryIntervalSeconds() const {
    assertMainThread();
    return std::nullopt;
}

// The shared ending of sign-in, registration and Google sign-in. Those tasks complete normally
// instead of throwing, so a caller learns of the refusal from lastError() and not from the await.
void StandaloneAccount::refuse() {
    assertMainThread();
    setIfChanged(lastError_, std::optional<std::string>(reason_),
                 [this] { emit changed(Topic::lastError); });
}

// The credentials are dropped unread: there is nobody to give them to.
QCoro::Task<void> StandaloneAccount::signIn(std::string, std::string) {
    refuse();
    co_return;
}

QCoro::Task<void> StandaloneAccount::registerAccount(std::string, std::string) {
    refuse();
    co_return;
}

QCoro::Task<void> StandaloneAccount::signInWithGoogle() {
    refuse();
    co_return;
}

bool StandaloneAccount::offersGoogle() const {
    assertMainThread();
    return false;
}

// Already signed out, so no state changes and no signal is sent; an earlier refusal stays in
// lastError().
QCoro::Task<void> StandaloneAccount::signOut() {
    assertMainThread();
    co_return;
}

QCoro::Task<void> StandaloneAccount::setLiveSummaryInterval(std::int64_t) {
    assertMainThread();
    co_return;
}

StandaloneUpdater::StandaloneUpdater(OrvoUpdates::AppBundleInfo info) : info_(std::move(info)) {}

std::string StandaloneUpdater::currentVersion() const {
    assertMainThread();
    return info_.version;
}

std::int64_t StandaloneUpdater::currentBuild() const {
    assertMainThread();
    return info_.build;
}

UpdateChannel StandaloneUpdater::channel() const {
    assertMainThread();
    return info_.channel;
}

AppUpdateStatus StandaloneUpdater::status() const {
    assertMainThread();
    return status_;
}

// Stays empty even after checkForUpdates(), since that call fails without having checked anything.
std::optional<double> StandaloneUpdater::lastChecked() const {
    assertMainThread();
    return std::nullopt;
}

// Blocked from the start, not just after a failed check.
std::optional<std::string> StandaloneUpdater::installBlockedReason() const {
    assertMainThread();
    return std::string(reason);
}

void StandaloneUpdater::checkForUpdates() {
    assertMainThread();
    setIfChanged(status_, AppUpdateStatus::failed(std::string(reason)),
                 [this] { emit changed(Topic::status); });
}

// Leaves the status alone, so that a failure shows only after a check the user asked for.
void StandaloneUpdater::checkInBackground() {
    assertMainThread();
}

void StandaloneUpdater::installUpdate() {
    assertMainThread();
}

}  // namespace Orvo
