// The engine's questions answered for the feed updater, and its progress
// turned into the updater's installing status.

#include "OrvoUpdates/DecimalInteger.h"
#include "OrvoUpdates/FeedAppUpdater.h"
#include "OrvoUpdates/UpdateEngine.h"

#include "Log/Log.h"

#include <algorithm>

namespace OrvoUpdates {

using OrvoUI::Model::AppUpdateStatus;
using OrvoUI::Model::InstallPhase;

namespace {

// The text goes out as the error's description, which is a sentence for the user and so holds no
// URL or code.
constexpr const char* onlyWhenAskedText = "Orvo checks for updates only when asked.";

// Takes a reference, so callers test the weak owner_ first; the || in each guard keeps a vanished
// owner from being dereferenced.
bool isInstalling(const FeedAppUpdater& owner) {
    return owner.status().kind == AppUpdateStatus::Kind::installing;
}

}  // namespace

// MARK: - Delegate

std::optional<UpdateEngineError> FeedUpdaterDelegate::mayPerformUpdateCheck(
    UpdateCheckKind kind) const {
    // Scheduled checks and probes both fall through to the refusal.
    if (kind == UpdateCheckKind::userInitiated) return std::nullopt;
    return UpdateEngineError{std::string(UpdateEngineError::engineDomain),
                             UpdateEngineError::checkRefused, onlyWhenAskedText};
}

void FeedUpdaterDelegate::willDownloadUpdate(const FeedItem& item,
                                             platform::http::Request& request) const {
    // Without an owner or a signed download the request goes out as it came in.
    if (!owner_) return;
    const auto signedDownload = owner_->signedDownload();
    if (!signedDownload) return;
    // The signed link belongs to one build; any other item keeps the feed's
    // own link.
    const auto build = decimalInteger(item.buildText);
    // The builds are compared as numbers. With a signed download for build 120, an item saying 120
    // gets its link, while 121 or text that is no number keeps the feed's link.
    if (build && *build == signedDownload->build) request.url = signedDownload->url;
}

void FeedUpdaterDelegate::didFindValidUpdate(const FeedItem& item) {
    // A status that is already installing stays, since setting it again would throw away its phase
    // and progress.
    if (!owner_ || isInstalling(*owner_)) return;
    owner_->setStatus(
        AppUpdateStatus::installing(item.displayVersion, InstallPhase::downloading, std::nullopt));
}

void FeedUpdaterDelegate::didNotFindUpdate() {
    if (!owner_) return;
    // The feed decides here, even against a service that said an update is
    // available.
    platform::appLogger("updates").info("the update feed offers no newer build");
    // Both results are overwritten, so an earlier "available" from the service does not linger.
    // There is no installing guard here: the cycle found nothing to install.
    owner_->setServerStatus(AppUpdateStatus::upToDate());
    owner_->setStatus(AppUpdateStatus::upToDate());
}

// MARK: - User driver

void InPlaceUserDriver::setPhase(InstallPhase phase, std::optional<double> progress) {
    // Progress that arrives after the status has left installing is dropped, so it cannot cover up
    // a failure or a finished check. The version is carried over from the current status.
    if (!owner_ || !isInstalling(*owner_)) return;
    owner_->setStatus(AppUpdateStatus::installing(owner_->status().version, phase, progress));
}

InPlaceUserDriver::PermissionAnswer InPlaceUserDriver::showUpdatePermissionRequest() {
    return PermissionAnswer{};
}

void InPlaceUserDriver::showUserInitiatedUpdateCheck() {}

UpdateChoice InPlaceUserDriver::showUpdateFound(const FeedItem& item) {
    // Whichever of this and didFindValidUpdate comes first sets the status; the other finds it
    // installing and leaves it.
    if (owner_ && !isInstalling(*owner_)) {
        owner_->setStatus(AppUpdateStatus::installing(item.displayVersion,
                                                      InstallPhase::downloading, std::nullopt));
    }
    return UpdateChoice::install;
}

void InPlaceUserDriver::showUpdateNotFound() {}

void InPlaceUserDriver::showUpdaterError() {}

void InPlaceUserDriver::showDownloadInitiated() {
    // Bytes counted for an earlier download would otherwise inflate the new fraction.
    expected_ = 0;
    received_ = 0;
    setPhase(InstallPhase::downloading, std::nullopt);
}

void InPlaceUserDriver::showDownloadDidReceiveExpectedContentLength(std::uint64_t length) {
    expected_ = length;
    // A length of 0 means unknown and shows progress without a fraction; any other length starts
    // at 0.
    setPhase(InstallPhase::downloading, length == 0 ? std::nullopt : std::optional<double>(0.0));
}

void InPlaceUserDriver::showDownloadDidReceiveData(std::uint64_t length) {
    // Counted even before a length is known, so a length that arrives late still gives the right
    // fraction. With 200 expected, 50 received shows 0.25, and 260 is held at 1.
    received_ += length;
    if (expected_ == 0) return;
    setPhase(InstallPhase::downloading,
             std::min(1.0, static_cast<double>(received_) / static_cast<double>(expected_)));
}

void InPlaceUserDriver::showDownloadDidStartExtractingUpdate() {
    setPhase(InstallPhase::extracting, std::nullopt);
}

void InPlaceUserDriver::showExtractionReceivedProgress(double fraction) {
    setPhase(InstallPhase::extracting, fraction);
}

UpdateChoice InPlaceUserDriver::showReadyToInstallAndRelaunch() {
    setPhase(InstallPhase::installing, std::nullopt);
    return UpdateChoice::install;
}

void InPlaceUserDriver::showInstallingUpdate() {
    setPhase(InstallPhase::installing, std::nullopt);
}

void InPlaceUserDriver::showUpdateInstalledAndRelaunched() {}

}  // namespace OrvoUpdates
