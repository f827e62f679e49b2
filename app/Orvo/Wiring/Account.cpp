/*
 * Supplies a run with its account and app updater, and keeps the updater checking for new builds.
 * With a backend both are real, the updater reading the feed at the backend's edge URL; without
 * one they are the standalone pair or the sample pair. wireAccount returns the two together, and
 * startUpdateChecks later takes the updater and runs one loop for the process, which a stop
 * requested on updateChecks_ ends.
 */
#include "Orvo/Wiring/Run.h"

#include "Orvo/ServiceHooks.h"
#include "Orvo/StandaloneServices.h"

#include "Crypto/Crypto.h"
#include "Error/Error.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/SampleData/SampleAccountService.h"
#include "OrvoUI/Model/SampleData/SampleAppUpdater.h"
#include "OrvoUpdates/AppBundleInfo.h"
#include "OrvoUpdates/FeedAppUpdater.h"
#include "OrvoUpdates/FeedUpdateEngine.h"
#include "Updates/InstallSwap.h"

#include <cassert>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Orvo {

namespace {

using OrvoBackend::Adapters::BackendServices;
using OrvoStore::UI::PersistentMeetingStore;
using namespace OrvoUI::Model;
using namespace Wiring;

// Checks a little after launch, then every six hours, for as long as the
// process runs.
QCoro::Task<void> periodicUpdateChecks(OrvoRuntime::MainExecutor& executor,
                                       std::shared_ptr<AppUpdater> updater, double firstDelay,
                                       std::stop_token stop) {
    // The coroutine's frame holds its own reference to the updater, which therefore lives as long
    // as the loop. The executor is a plain reference and has to outlive it.
    double delay = firstDelay;
    while (true) {
        try {
            co_await executor.sleep(delay, stop);
        } catch (const platform::CancellationError&) {
        }
        // A cancelled sleep is swallowed above and the loop ends here. Asking the token, not
        // relying on the exception, also catches a stop that arrives just as the sleep runs out.
        if (stop.stop_requested()) co_return;
        updater->checkInBackground();
        // 21600 seconds, counted from the moment checkInBackground returns.
        delay = 6 * 60 * 60;
    }
}

}  // namespace

// Collects what the feed engine needs from the bundle and this system, and returns a factory made
// from it, not an engine. The executor is passed on by address, so it must outlive whatever the
// factory makes.
OrvoUpdates::UpdateEngineFactory AppEnvironment::updateEngines(
    OrvoRuntime::MainExecutor& executor, const OrvoUpdates::AppBundle& bundle,
    std::function<void(const std::filesystem::path& executable)> relaunch) {
    const auto info = OrvoUpdates::AppBundleInfo::current(bundle);
    OrvoUpdates::FeedUpdateEngine::Options options;
    options.executor = &executor;
    // A key that does not read leaves none, and the engine refuses to start.
    if (const auto found = bundle.info.find(OrvoUpdates::AppBundleInfo::publicKeyInfoKey);
        found != bundle.info.end()) {
        // The info values are variants: a key stored as something other than a string leaves
        // publicKey empty, just as a missing entry does.
        if (const auto* text = std::get_if<std::string>(&found->second)) {
            // Whitespace around the key is cut off before decoding: with one space in front of
            // four characters and a newline behind, begin is 1, end is 4 and substr takes 4 - 1 +
            // 1 = 4 characters. Text of whitespace alone has no begin and is skipped, so substr is
            // not handed npos.
            const auto begin = text->find_first_not_of(" \t\r\n");
            const auto end = text->find_last_not_of(" \t\r\n");
            if (begin != std::string::npos)
                options.publicKey = platform::crypto::fromBase64(
                                        std::string_view(*text).substr(begin, end - begin + 1))
                                        .value_or(std::vector<std::uint8_t>{});
        }
    }
    options.currentBuild = info.build;
    options.channel = std::string(platform::rawValue(info.channel));
    options.system = OrvoUpdates::UpdateStatusMapping::runningSystem();
    // With no known state folder the option is an empty path; nothing is reported at this point.
    options.stateFolder =
        platform::updates::InstallSwap::defaultStateFolder().value_or(std::filesystem::path());
    options.relaunch = std::move(relaunch);
    return OrvoUpdates::feedUpdateEngineFactory(std::move(options));
}

// One branch picks both services, so a real account is not paired with a sample updater. The
// backend is tested first and decides even if the run is also marked standalone.
Accounts AppEnvironment::wireAccount(const Wiring::Run& run,
                                     const std::shared_ptr<BackendServices>& backend) {
    const auto& settings = run.settings;
    const auto& dependencies = run.dependencies;
    const auto& options = run.options;
    const bool standalone = run.standalone;
    // 9. Account and updater.
    std::shared_ptr<AccountService> account;
    std::shared_ptr<AppUpdater> updater;
    const auto bundle = OrvoUpdates::AppBundle::main();
    if (backend) {
        account = backend->accountService();
        OrvoUpdates::FeedAppUpdater::Dependencies feedDependencies;
        // Without a relaunch hook makeEngine keeps its default, since an engine made here would
        // have no way to start the new build.
        if (dependencies.relaunch)
            feedDependencies.makeEngine = updateEngines(executor_, bundle, dependencies.relaunch);
        auto feed = std::make_shared<OrvoUpdates::FeedAppUpdater>(
            executor_, backend->configuration().edgeURL, bundle, settings,
            std::move(feedDependencies));
        // The token is fetched when the lambda is called, not once here, so the lambda keeps its
        // own copy of what auth() returns.
        feed->setDownloadAuthorization(
            tokenOrNone([auth = backend->auth()] { return auth->accessToken(); }));
        updater = std::move(feed);
    } else if (standalone) {
        account = std::make_shared<StandaloneAccount>(std::string(AppModelService::noServiceText));
        updater = std::make_shared<StandaloneUpdater>(OrvoUpdates::AppBundleInfo::current(bundle));
    } else {
        // Demo data only ever stands in where there is no service.
        assert(!backend);
        account = std::make_shared<SampleAccountService>(
            executor_,
            SampleAccountService::Setup{
                .state = options.signedIn
                             ? AccountState::signedIn(std::string(SampleAccountService::demoName),
                                                      std::string(SampleAccountService::demoEmail))
                             : AccountState::signedOut(),
                .lastError = std::nullopt,
                .signInLatency = 0.3,
                .now = {}});
        const auto info = OrvoUpdates::AppBundleInfo::current(bundle);
        // An offered sample update carries the running build plus one so that it counts as newer:
        // build 41 is offered 42. Without updateVersion the check finds the app up to date.
        updater = std::make_shared<SampleAppUpdater>(
            executor_,
            SampleAppUpdater::Setup{
                .currentVersion = info.version,
                .currentBuild = info.build,
                .channel = info.channel,
                .status = AppUpdateStatus::notChecked(),
                .lastChecked = std::nullopt,
                .result = options.updateVersion
                              ? AppUpdateStatus::available(*options.updateVersion, info.build + 1)
                              : AppUpdateStatus::upToDate(),
                .installBlockedReason = std::nullopt,
                .latency = 0.4,
                .now = {}});
    }
    return Accounts{account, updater};
}

void AppEnvironment::startUpdateChecks(const Wiring::Run& run,
                                       const std::shared_ptr<AppUpdater>& updater) {
    const auto& options = run.options;
    const bool standalone = run.standalone;
    // 21. One update check per process, none without a service to ask.
    if (!updateChecksStarted_ && !standalone) {
        // Set before the spawn and not cleared here, so a later call starts no second loop; the
        // first one goes on with the updater it was given.
        updateChecksStarted_ = true;
        OrvoRuntime::spawn(periodicUpdateChecks(executor_, updater, options.uiTesting ? 0.3 : 5,
                                                updateChecks_.get_token()),
                           "update checks");
    }
}

}  // namespace Orvo
