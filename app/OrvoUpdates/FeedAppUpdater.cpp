/*
 * Runs update checks and installs as main-thread tasks that report through one status value. A
 * check asks the service for the latest release, remembers it, maps the answer to a status and
 * stamps the time. An install builds on that remembered release: it gets an access token, trades
 * it for a signed link, stores the link and starts a cycle of the lazily created engine. The
 * engine answers through a delegate and a driver that hold weak pointers, and the end of a cycle
 * shows a failure or restores the last check's status. Tasks test their own weak pointer after
 * waiting.
 */
#include "OrvoUpdates/FeedAppUpdater.h"

#include "OrvoRuntime/MainExecutor.h"

#include "Log/Log.h"

#include <chrono>

namespace OrvoUpdates {

using OrvoUI::Model::AppUpdateStatus;
using OrvoUI::Model::InstallPhase;

namespace {

// Shown in two cases: installUpdate finds no link it accepts in the remembered release, or the
// signed link is refused with DownloadLinkRefused.
constexpr const char* missingLinkText =
    "The update\u2019s download link is missing. Check for updates again.";
constexpr const char* signInText = "Sign in to Orvo to install updates.";
// Covers every reason startedUpdater returns null; the actual reason goes to the log only.
constexpr const char* startFailedText =
    "The updater couldn\u2019t start. Try again after reopening Orvo.";

const platform::Logger& updatesLog() {
    static const platform::Logger& logger = platform::appLogger("updates");
    return logger;
}

}  // namespace

// MARK: - Delegate and user driver

FeedUpdaterDelegate::FeedUpdaterDelegate(QPointer<FeedAppUpdater> owner)
    : owner_(std::move(owner)) {}

// None tells the engine's cycle that the updater is gone, and the cycle then closes its session
// without reporting an end.
std::optional<std::string> FeedUpdaterDelegate::feedURL() const {
    if (!owner_) return std::nullopt;
    return owner_->feedURL();
}

void FeedUpdaterDelegate::didFinishUpdateCycle(const std::optional<UpdateEngineError>& error) {
    if (owner_) owner_->updateCycleFinished(error);
}

InPlaceUserDriver::InPlaceUserDriver(QPointer<FeedAppUpdater> owner) : owner_(std::move(owner)) {}

// MARK: - Updater

FeedAppUpdater::FeedAppUpdater(OrvoRuntime::MainExecutor& executor, std::string edgeURL,
                               AppBundle bundle, std::shared_ptr<OrvoUI::Model::Settings> defaults,
                               Dependencies dependencies)
    : executor_(executor),
      bundle_(std::move(bundle)),
      facts_(AppBundleInfo::current(bundle_)),
      installBlockedReason_(facts_.installBlockedReason()),
      feedURL_(UpdatesEndpoints::feedURL(edgeURL, facts_.channel)),
      client_(std::move(edgeURL), executor, dependencies.session, dependencies.networkPath,
              dependencies.requestTimeout),
      defaults_(std::move(defaults)),
      dependencies_(std::move(dependencies)) {
    // The initialisers above run in the order the class declares its members, and they rely on it:
    // facts_ reads bundle_ after the move into it, feedURL_ reads edgeURL before client_ moves it
    // away, and client_ reads the dependencies before dependencies_ takes them.
    lastChecked_ = defaults_->number(lastCheckedKey);
    if (installBlockedReason_) {
        // Logged once here because installUpdate later returns without a word when a reason is
        // set.
        updatesLog().info("updates can't be installed by this build: {}",
                          platform::pub(*installBlockedReason_));
    }
}

FeedAppUpdater::~FeedAppUpdater() = default;

std::string FeedAppUpdater::currentVersion() const {
    return facts_.version;
}
std::int64_t FeedAppUpdater::currentBuild() const {
    return facts_.build;
}
OrvoUI::Model::UpdateChannel FeedAppUpdater::channel() const {
    return facts_.channel;
}
AppUpdateStatus FeedAppUpdater::status() const {
    assertMainThread();
    return status_;
}
std::optional<double> FeedAppUpdater::lastChecked() const {
    assertMainThread();
    return lastChecked_;
}
std::optional<std::string> FeedAppUpdater::installBlockedReason() const {
    return installBlockedReason_;
}

void FeedAppUpdater::setDownloadAuthorization(DownloadAuthorization authorization) {
    assertMainThread();
    downloadAuthorization_ = std::move(authorization);
}

const std::string& FeedAppUpdater::feedURL() const {
    return feedURL_;
}
std::optional<FeedAppUpdater::SignedDownload> FeedAppUpdater::signedDownload() const {
    assertMainThread();
    return signedDownload_;
}
// The one place that writes status_, so a change of status cannot miss its signal. Writing the
// member directly would leave listeners showing the old state.
void FeedAppUpdater::setStatus(AppUpdateStatus status) {
    assertMainThread();
    OrvoUI::Model::setIfChanged(status_, std::move(status),
                                [this] { emit changed(Topic::status); });
}
AppUpdateStatus FeedAppUpdater::serverStatus() const {
    assertMainThread();
    return serverStatus_;
}
// Emits nothing: this value is only the fallback that updateCycleFinished shows when an install
// ends without a loud error.
void FeedAppUpdater::setServerStatus(AppUpdateStatus status) {
    assertMainThread();
    serverStatus_ = std::move(status);
}

double FeedAppUpdater::currentTime() const {
    if (dependencies_.now) return dependencies_.now();
    // A double keeps the fraction of a second, so two checks within the same second still get
    // different times.
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// MARK: - Checks

void FeedAppUpdater::checkForUpdates() {
    assertMainThread();
    if (status_.kind == AppUpdateStatus::Kind::checking) return;
    // Nothing sets `updating`, so this guard never holds; it is kept for an
    // engine that reports it.
    if (status_.kind == AppUpdateStatus::Kind::updating && engine_ &&
        engine_->sessionInProgress()) {
        return;
    }
    // Set before the task is spawned, so a second request made while the first waits for its
    // answer stops at the guard above.
    setStatus(AppUpdateStatus::checking());
    OrvoRuntime::spawn(runUserCheck(this), "update check");
}

void FeedAppUpdater::checkInBackground() {
    assertMainThread();
    if (status_.isChecking() || status_.isInstalling()) return;
    OrvoRuntime::spawn(runBackgroundCheck(this), "background update check");
}

QCoro::Task<void> FeedAppUpdater::runUserCheck(QPointer<FeedAppUpdater> self) {
    // The task works on its own copy of the client, because the updater may be destroyed while the
    // request is under way. Until the first co_await, self is used without a test.
    const UpdatesClient client = self->client_;
    std::optional<UpdatesResponse> answer;
    std::optional<UpdatesCheckError> failure;
    try {
        answer = co_await client.latest(self->facts_.channel, self->facts_.build);
    } catch (const UpdatesCheckError& error) {
        failure = error;
    }
    // The QPointer turns null when the updater is destroyed during the wait; the answer is then
    // dropped.
    if (!self) co_return;
    if (failure) {
        self->finishCheck(UpdateStatusMapping::status(*failure));
    } else {
        // Exactly one of answer and failure is set at this point, so the dereference holds
        // whenever failure is empty.
        self->takeAnswer(*answer);
    }
}

QCoro::Task<void> FeedAppUpdater::runBackgroundCheck(QPointer<FeedAppUpdater> self) {
    const UpdatesClient client = self->client_;
    std::optional<UpdatesResponse> answer;
    try {
        answer = co_await client.latest(self->facts_.channel, self->facts_.build);
    } catch (const UpdatesCheckError&) {
        // A quiet check fails quietly: what the user saw stays.
        co_return;
    }
    if (!self) co_return;
    // A user check or an install started meanwhile owns the status now.
    if (self->status_.isChecking() || self->status_.isInstalling()) co_return;
    self->takeAnswer(*answer);
}

void FeedAppUpdater::takeAnswer(const UpdatesResponse& response) {
    // Replaced by each answer that arrives, even one without a release, so that installUpdate
    // never uses a link older than the last answer. A failed check leaves it as it was.
    latestRelease_ = response.latest;
    const auto system =
        dependencies_.system ? dependencies_.system() : UpdateStatusMapping::runningSystem();
    finishCheck(UpdateStatusMapping::status(response, facts_.build, system));
}

// Reached by answered checks and by failed user checks, so both move the time of the last check. A
// failed background check returns earlier and changes neither status nor time. The status signal
// goes out before lastChecked_ is updated, so a directly connected listener still reads the
// previous time.
void FeedAppUpdater::finishCheck(AppUpdateStatus status) {
    serverStatus_ = status;
    setStatus(std::move(status));
    const double now = currentTime();
    OrvoUI::Model::setIfChanged(lastChecked_, std::optional<double>(now),
                                [this] { emit changed(Topic::lastChecked); });
    defaults_->setNumber(lastCheckedKey, now);
}

// MARK: - Installing

void FeedAppUpdater::installUpdate() {
    assertMainThread();
    if (status_.kind != AppUpdateStatus::Kind::available) return;
    if (installBlockedReason_) return;
    // The token goes only to the service's own origin.
    if (!latestRelease_ || !latestRelease_->url ||
        !client_.acceptsDownloadURL(*latestRelease_->url)) {
        setStatus(AppUpdateStatus::failed(missingLinkText));
        return;
    }
    // Leaving `available` here also makes a second call return at the first guard while the token
    // and the link are being fetched.
    setStatus(
        AppUpdateStatus::installing(status_.version, InstallPhase::downloading, std::nullopt));
    // The release is passed by value: a check that finishes during the install may replace
    // latestRelease_, but the task keeps the link that was tested above.
    OrvoRuntime::spawn(runInstall(this, *latestRelease_), "update install");
}

QCoro::Task<void> FeedAppUpdater::runInstall(QPointer<FeedAppUpdater> self,
                                             UpdatesResponse::Release release) {
    // Copied so that the callable and its captures outlive the wait even if the updater is
    // destroyed or the authorization is replaced meanwhile.
    const DownloadAuthorization authorize = self->downloadAuthorization_;
    std::optional<std::string> token;
    if (authorize) {
        try {
            token = co_await authorize();
        } catch (...) {
            token.reset();
        }
    }
    if (!self) co_return;
    // An empty token would be no bearer at all.
    if (!token || token->empty()) {
        self->setStatus(AppUpdateStatus::failed(signInText));
        co_return;
    }

    const UpdatesClient client = self->client_;
    std::optional<std::string> signedURL;
    std::optional<std::string> failure;
    try {
        // installUpdate has already made sure that the url is present, so it is dereferenced
        // without a test.
        signedURL = co_await client.signedDownloadURL(*release.url, std::move(*token));
    } catch (const UpdatesCheckError& error) {
        failure = error.message();
    } catch (const DownloadLinkRefused&) {
        failure = missingLinkText;
    }
    if (!self) co_return;
    if (failure) {
        self->setStatus(AppUpdateStatus::failed(std::move(*failure)));
        co_return;
    }
    // Stored before the engine starts, because the engine's side reads it through signedDownload()
    // during the cycle. The build goes with the link so that a reader can tell which release it
    // belongs to.
    self->signedDownload_ = SignedDownload{release.build, std::move(*signedURL)};
    self->startInstall();
}

void FeedAppUpdater::startInstall() {
    UpdateEngine* engine = startedUpdater();
    if (!engine) {
        setStatus(AppUpdateStatus::failed(startFailedText));
        return;
    }
    // A cycle already running goes on reporting; the status stays installing.
    if (engine->canCheckForUpdates() && !engine->sessionInProgress()) engine->checkForUpdates();
}

// The members are filled only once start() has returned. After a failure all three stay empty, and
// the next install tries again from the beginning.
UpdateEngine* FeedAppUpdater::startedUpdater() {
    if (engine_) return engine_.get();
    auto delegate = std::make_shared<FeedUpdaterDelegate>(this);
    auto driver = std::make_shared<InPlaceUserDriver>(this);
    std::unique_ptr<UpdateEngine> engine;
    std::string reason;
    try {
        if (!dependencies_.makeEngine) throw platform::Error("no update engine in this build");
        engine = dependencies_.makeEngine(UpdateEngine::Parties{bundle_.url, delegate, driver});
        if (!engine) throw platform::Error("no update engine in this build");
        engine->start();
    } catch (const std::exception& error) {
        reason = error.what();
        engine.reset();
    }
    if (!engine) {
        updatesLog().error("updater failed to start: {}", platform::pub(reason));
        return nullptr;
    }
    // Both switched off so that a cycle begins only from startInstall.
    engine->setAutomaticallyChecksForUpdates(false);
    engine->setAutomaticallyDownloadsUpdates(false);
    updaterDelegate_ = std::move(delegate);
    userDriver_ = std::move(driver);
    engine_ = std::move(engine);
    return engine_.get();
}

// MARK: - End of a cycle

bool FeedAppUpdater::isQuiet(const UpdateEngineError& error) {
    // Codes are compared only within the engine's own domain, since the same number from another
    // domain may mean something else.
    if (error.domain != UpdateEngineError::engineDomain) return false;
    return error.code == UpdateEngineError::noUpdateFound ||
           error.code == UpdateEngineError::installationCanceled ||
           error.code == UpdateEngineError::installationPostponed;
}

void FeedAppUpdater::updateCycleFinished(const std::optional<UpdateEngineError>& error) {
    assertMainThread();
    if (error && !isQuiet(*error)) {
        updatesLog().error("update failed: {}", platform::pub(error->description));
        setStatus(AppUpdateStatus::failed("The update couldn\u2019t be installed: " +
                                          error->description));
        return;
    }
    // Example: the last check said `available`, the user pressed install and then cancelled; the
    // quiet error ends up here and the offer is shown again. If a user check has replaced the
    // installing status in the meantime, its result stays.
    if (status_.isInstalling()) setStatus(serverStatus_);
}

}  // namespace OrvoUpdates
