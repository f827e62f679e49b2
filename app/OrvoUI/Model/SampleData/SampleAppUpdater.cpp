/*
 * Simulates update checks and installs by changing a stored status after timed waits. The public
 * calls test whether they may start, set or keep the status, and spawn a static coroutine that
 * sleeps and then writes through the setters, which announce changes. Setup holds both the
 * starting values and the live state, so the setters alter setup_ itself. The coroutines reach the
 * updater through a QPointer, which lets it be destroyed while a step is waiting.
 */
#include "OrvoUI/Model/SampleData/SampleAppUpdater.h"

#include <chrono>

namespace OrvoUI::Model {

// A missing and an empty version both mean up to date. With "2.1" and current build 40 the offer
// is version "2.1", build 41.
AppUpdateStatus SampleAppUpdater::checkResult(const std::optional<std::string>& updateAvailable,
                                              std::int64_t currentBuild) {
    if (!updateAvailable || updateAvailable->empty()) return AppUpdateStatus::upToDate();
    return AppUpdateStatus::available(*updateAvailable, currentBuild + 1);
}

SampleAppUpdater::SampleAppUpdater(OrvoRuntime::MainExecutor& executor, Setup setup)
    : executor_(executor), setup_(std::move(setup)) {}

std::string SampleAppUpdater::currentVersion() const {
    return setup_.currentVersion;
}
std::int64_t SampleAppUpdater::currentBuild() const {
    return setup_.currentBuild;
}
UpdateChannel SampleAppUpdater::channel() const {
    return setup_.channel;
}

AppUpdateStatus SampleAppUpdater::status() const {
    assertMainThread();
    return setup_.status;
}
std::optional<double> SampleAppUpdater::lastChecked() const {
    assertMainThread();
    return setup_.lastChecked;
}
std::optional<std::string> SampleAppUpdater::installBlockedReason() const {
    assertMainThread();
    return setup_.installBlockedReason;
}
AppUpdateStatus SampleAppUpdater::result() const {
    assertMainThread();
    return setup_.result;
}
int SampleAppUpdater::installRequests() const {
    return installRequests_;
}
int SampleAppUpdater::backgroundChecks() const {
    return backgroundChecks_;
}
std::optional<std::vector<AppUpdateStatus>> SampleAppUpdater::installSteps() const {
    return installSteps_;
}

void SampleAppUpdater::setStatus(AppUpdateStatus status) {
    assertMainThread();
    setIfChanged(setup_.status, std::move(status), [this] { emit changed(Topic::status); });
}
void SampleAppUpdater::setLastChecked(std::optional<double> time) {
    assertMainThread();
    setIfChanged(setup_.lastChecked, time, [this] { emit changed(Topic::lastChecked); });
}
void SampleAppUpdater::setInstallBlockedReason(std::optional<std::string> reason) {
    assertMainThread();
    setIfChanged(setup_.installBlockedReason, std::move(reason),
                 [this] { emit changed(Topic::installBlockedReason); });
}
// A check that is still waiting picks up the new result, because finishCheck reads it after its
// sleep. The change goes out as sampleChanged, since the result is a property of the sample and
// not of the updater interface.
void SampleAppUpdater::setResult(AppUpdateStatus result) {
    assertMainThread();
    setIfChanged(setup_.result, std::move(result),
                 [this] { emit sampleChanged(SampleTopic::result); });
}
void SampleAppUpdater::setInstallSteps(std::optional<std::vector<AppUpdateStatus>> steps) {
    assertMainThread();
    setIfChanged(installSteps_, std::move(steps),
                 [this] { emit sampleChanged(SampleTopic::installSteps); });
}

double SampleAppUpdater::currentTime() const {
    // A fixed setup_.now makes lastChecked repeatable. The test is needed because calling an empty
    // std::function throws.
    if (setup_.now) return setup_.now();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SampleAppUpdater::checkForUpdates() {
    assertMainThread();
    if (setup_.status.isChecking()) return;
    // Set before the spawn, so a second call during the wait returns at the test above and starts
    // no second check.
    setStatus(AppUpdateStatus::checking());
    OrvoRuntime::spawn(finishCheck(executor_, this, setup_.latency, std::nullopt),
                       "sample update check");
}

void SampleAppUpdater::checkInBackground() {
    assertMainThread();
    if (setup_.status.isChecking() || setup_.status.isInstalling()) return;
    ++backgroundChecks_;
    emit sampleChanged(SampleTopic::backgroundChecks);
    // The status is not set to checking here, so nothing visible changes during the wait. The
    // present status goes along as the one to show again if the result is a failure.
    OrvoRuntime::spawn(finishCheck(executor_, this, setup_.latency, setup_.status),
                       "sample background update check");
}

void SampleAppUpdater::installUpdate() {
    assertMainThread();
    if (setup_.installBlockedReason) return;
    const auto version = setup_.status.installableVersion();
    // A request without an installable version is dropped before the counter moves, just like a
    // blocked one, so installRequests counts accepted requests alone.
    if (!version) return;
    ++installRequests_;
    emit sampleChanged(SampleTopic::installRequests);
    // With the default steps and a latency of 0.4 s, the status is downloading without a value at
    // once, downloading with 0.4 after 0.4 s, and installing after 0.8 s. It then stays at
    // installing until something else sets it.
    std::vector<AppUpdateStatus> steps = installSteps_.value_or(std::vector<AppUpdateStatus>{
        AppUpdateStatus::installing(*version, InstallPhase::downloading, 0.4),
        AppUpdateStatus::installing(*version, InstallPhase::installing, std::nullopt),
    });
    setStatus(AppUpdateStatus::installing(*version, InstallPhase::downloading, std::nullopt));
    OrvoRuntime::spawn(runInstall(executor_, this, setup_.latency, std::move(steps)),
                       "sample update install");
}

// The waits take no stop token: nothing the updater does cancels a step, so
// a started check always finishes and moves `lastChecked`.
QCoro::Task<void> SampleAppUpdater::finishCheck(OrvoRuntime::MainExecutor& executor,
                                                QPointer<SampleAppUpdater> self, double latency,
                                                std::optional<AppUpdateStatus> keptOnFailure) {
    co_await executor.sleep(latency);
    // The updater can be gone after the sleep, so self is tested before any member is read. This
    // is also why the function is static and takes the latency by value.
    if (!self) co_return;
    AppUpdateStatus outcome = self->setup_.result;
    // A quiet check that fails leaves what the user saw before it.
    if (keptOnFailure && outcome.kind == AppUpdateStatus::Kind::failed) outcome = *keptOnFailure;
    self->setStatus(std::move(outcome));
    self->setLastChecked(self->currentTime());
}

QCoro::Task<void> SampleAppUpdater::runInstall(OrvoRuntime::MainExecutor& executor,
                                               QPointer<SampleAppUpdater> self, double latency,
                                               std::vector<AppUpdateStatus> steps) {
    // The wait comes before each step, so the status set by installUpdate shows for one latency
    // first. An empty list leaves that status in place.
    for (auto& step : steps) {
        co_await executor.sleep(latency);
        if (!self) co_return;
        self->setStatus(std::move(step));
    }
}

}  // namespace OrvoUI::Model
