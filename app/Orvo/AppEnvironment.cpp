#include "Orvo/AppEnvironment.h"

#include "Orvo/AskProviders.h"
#include "Orvo/DownloadedFiles.h"
#include "Orvo/FailureText.h"
#include "Orvo/ModelBundleInstaller.h"
#include "Orvo/ModelHooks.h"
#include "Orvo/ModelThreads.h"
#include "Orvo/PreferenceWiring.h"
#include "Orvo/ResidentMemory.h"
#include "Orvo/ServiceHooks.h"
#include "Orvo/StandaloneServices.h"
#include "Orvo/StartupTasks.h"
#include "Orvo/TestHooks.h"

#include "AudioCommon/PulseAudioComposition.h"
#include "Crypto/Crypto.h"
#include "Error/Error.h"
#include "Log/Log.h"
#include "OrvoAnalytics/AnalyticsClient.h"
#include "OrvoAnalytics/AnalyticsContext.h"
#include "OrvoAnalytics/AnalyticsQueue.h"
#include "OrvoAnalytics/SettingsStore.h"
#include "OrvoBackend/Adapters/TranscriptPayload.h"
#include "OrvoBackend/Agent/AgentRunner.h"
#include "OrvoBackend/Auth/TokenStore.h"
#include "OrvoBackend/Configuration/BackendSettings.h"
#include "OrvoBackend/Configuration/RegionStore.h"
#include "OrvoCapture/Capture.h"
#include "OrvoCapture/CaptureLiveSession.h"
#include "OrvoCapture/FrontEndModels.h"
#include "OrvoCapture/HostClock.h"
#include "OrvoCapture/LinuxDeviceStatus.h"
#include "OrvoCapture/MicrophoneAccess.h"
#include "OrvoCapture/SharedASR.h"
#include "OrvoCapture/SpeechModelCache.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoEngine/EngineModule.h"
#include "OrvoStore/SQLite/StoreError.h"
#include "OrvoStore/SampleDataImporter.h"
#include "OrvoUI/Model/AppModelAnalytics.h"
#include "OrvoUI/Model/AppModelAsk.h"
#include "OrvoUI/Model/AppModelHousekeeping.h"
#include "OrvoUI/Model/AppModelLayout.h"
#include "OrvoUI/Model/AppModelModelSetup.h"
#include "OrvoUI/Model/AppModelNavigation.h"
#include "OrvoUI/Model/AppModelPlayback.h"
#include "OrvoUI/Model/AppModelRecording.h"
#include "OrvoUI/Model/AppModelService.h"
#include "OrvoUI/Model/AppModelSettings.h"
#include "OrvoUI/Model/AppModelSummaries.h"
#include "OrvoUI/Model/AppModelToasts.h"
#include "OrvoUI/Model/MeetingsFlattening.h"
#include "OrvoUI/Model/SampleAccountService.h"
#include "OrvoUI/Model/SampleAgent.h"
#include "OrvoUI/Model/SampleAppUpdater.h"
#include "OrvoUI/Model/SampleAskService.h"
#include "OrvoUI/Model/SampleDataGlossary.h"
#include "OrvoUI/Model/SampleDeviceStatus.h"
#include "OrvoUI/Model/SampleLiveSession.h"
#include "OrvoUI/Model/SampleMeetingStore.h"
#include "OrvoUpdates/AppBundleInfo.h"
#include "OrvoUpdates/FeedAppUpdater.h"
#include "OrvoUpdates/FeedUpdateEngine.h"
#include "Updates/InstallSwap.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Orvo {

namespace {

using OrvoBackend::Adapters::BackendServices;
using OrvoStore::UI::PersistentMeetingStore;
using namespace OrvoUI::Model;

const platform::Logger& appLog() {
    static const platform::Logger& logger = platform::appLogger("app");
    return logger;
}

std::uint64_t physicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0
               ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size)
               : 0;
}

// A meeting plays on the default sink of the session's sound server.
std::shared_ptr<AudioCommon::AudioComposition> soundServerComposition() {
    return std::make_shared<AudioCommon::PulseAudioComposition>();
}

double wallClock() {
    return OrvoStore::OrvoStore::systemNow();
}

std::shared_ptr<BackendServices> appBackend(OrvoRuntime::MainExecutor& executor,
                                            std::shared_ptr<Settings> settings,
                                            std::shared_ptr<OrvoBackend::Auth::TokenStore> tokens) {
    auto sources = OrvoBackend::Configuration::BackendSettings::appSources();
    sources.settings = settings;
    const OrvoBackend::Configuration::BackendSettings backendSettings(std::move(sources));
    return std::make_shared<BackendServices>(executor, backendSettings.configuration(),
                                             std::move(settings), std::move(tokens));
}

// A run given a service of its own has one; otherwise the installed values
// and the process environment say.
bool serviceNamed(const AppEnvironment::Dependencies& dependencies) {
    using OrvoBackend::Configuration::BackendSettings;
    if (dependencies.serviceConfigured) return dependencies.serviceConfigured();
    if (dependencies.makeBackend) return true;
    return BackendSettings(BackendSettings::appSources()).isConfigured();
}

}  // namespace

// Held weakly: a session's models go with it. A loader still there when the
// environment goes is held by work that never ended (a task suspended when
// the event loop stopped), and its loads would otherwise run on while the
// process tears down the libraries they load with.
struct AppEnvironment::SpeechLoaders {
    std::vector<std::weak_ptr<OrvoCapture::SharedASR>> recognizers;
    std::vector<std::weak_ptr<OrvoCapture::SpeechModelCache>> caches;

    void finish() {
        for (const auto& recognizer : recognizers)
            if (const auto held = recognizer.lock()) held->finishLoads();
        for (const auto& cache : caches)
            if (const auto held = cache.lock()) held->finishLoads();
    }
};

namespace {

// The capture session over this machine: the models from the speech engine,
// the recognizer shared between recordings, the sound server's
// microphone and the host clock the devices stamp their audio with.
std::shared_ptr<LiveSession> systemCapture(
    std::shared_ptr<OrvoEngine::SpeechEngine> engine, OrvoRuntime::MainExecutor& executor,
    const OrvoCapture::SystemCaptureOptions& options, std::shared_ptr<LiveMeetingRecorder> recorder,
    std::optional<OrvoCapture::SpeechModelWarmup::Loader> warmupLoader,
    AppEnvironment::SpeechLoaders& loaders) {
    OrvoCapture::SystemCaptureBackend::Services services;
    services.cache = std::make_shared<OrvoCapture::SpeechModelCache>(
        OrvoCapture::SpeechModelCache::Loads::system(engine));
    services.recognizer = OrvoCapture::SharedASR::make(
        [engine](const std::optional<std::string>& language, bool offline) {
            return engine->loadRecognizer(language, offline);
        });
    loaders.caches.push_back(services.cache);
    loaders.recognizers.push_back(services.recognizer);
    services.engine = engine;
    services.frontEndModels = [engine](const std::filesystem::path& cache, bool offline) {
        return OrvoCapture::FrontEndModels::system(cache, offline, engine);
    };
    services.microphone = std::make_shared<OrvoCapture::SoundServerMicrophone>();
    services.hostClock = std::make_shared<OrvoCapture::HostClock>();
    std::error_code error;
    if (auto exe = std::filesystem::read_symlink("/proc/self/exe", error); !error)
        services.executable = std::move(exe);
    return OrvoCapture::Capture::makeCaptureSession(executor, options, std::move(services),
                                                    std::move(recorder), {},
                                                    std::move(warmupLoader), std::move(engine));
}

std::shared_ptr<DeviceStatus> systemDeviceStatus(
    OrvoRuntime::MainExecutor& executor, const AppEnvironment::Dependencies::DeviceSetup& setup) {
    OrvoCapture::LinuxDeviceStatus::Setup status;
    status.libraryRoot = setup.libraryRoot;
    status.environment = setup.environment;
    status.models = std::nullopt;
    status.checkMetallib = true;
    status.aiProviderLabel = "Orvo";
    status.systemFiles = setup.systemFiles;
    return std::make_shared<OrvoCapture::LinuxDeviceStatus>(
        executor, std::make_shared<OrvoCapture::SoundServerMicrophone>(), std::move(status));
}

std::shared_ptr<OrvoStore::OrvoStore> openStore(const std::optional<std::filesystem::path>& root) {
    return root ? std::make_shared<OrvoStore::OrvoStore>(*root)
                : std::make_shared<OrvoStore::OrvoStore>();
}

// Checks a little after launch, then every six hours, for as long as the
// process runs.
QCoro::Task<void> periodicUpdateChecks(OrvoRuntime::MainExecutor& executor,
                                       std::shared_ptr<AppUpdater> updater, double firstDelay,
                                       std::stop_token stop) {
    double delay = firstDelay;
    while (true) {
        try {
            co_await executor.sleep(delay, stop);
        } catch (const platform::CancellationError&) {
        }
        if (stop.stop_requested()) co_return;
        updater->checkInBackground();
        delay = 6 * 60 * 60;
    }
}

SpeechSourceSetup speechSources(OrvoRuntime::MainExecutor& executor,
                                std::shared_ptr<ModelRef> modelRef,
                                std::shared_ptr<Settings> settings,
                                const std::map<std::string, std::string>& environment,
                                std::shared_ptr<OrvoEngine::SpeechEngine> engine) {
    SpeechSourceSetup setup;
    setup.convert = [engine = std::move(engine)](const AudioCommon::CheckpointConversion& request,
                                                 const AudioCommon::ConversionProgress& progress,
                                                 std::stop_token stop) {
        engine->convertCheckpoint(request, progress, std::move(stop));
    };
    setup.executor = &executor;
    setup.modelRef = std::move(modelRef);
    setup.settings = std::move(settings);
    setup.cache = OrvoCapture::SpeechModels::cacheDirectory(environment);
    return setup;
}

EnsureBundle bundleInstaller(OrvoRuntime::MainExecutor& executor,
                             const std::shared_ptr<BackendServices>& backend,
                             std::shared_ptr<Settings> settings,
                             ModelBundleInstaller::Options options, std::string_view bundleID) {
    return [&executor, client = backend->client(), settings = std::move(settings),
            options = std::move(options),
            bundleID](std::function<void(const ModelSetup&)> progress,
                      std::stop_token stop) -> QCoro::Task<std::optional<bool>> {
        const auto environment =
            options.environment.value_or(ModelBundleInstaller::processEnvironment());
        const auto modelRoot = ModelBundleInstaller::defaultModelRoot(environment);
        const auto bundleRoot = ModelBundleInstaller::defaultBundleRoot(environment);
        if (!modelRoot || !bundleRoot) co_return false;
        ModelBundleInstaller installer(client, settings, *modelRoot, *bundleRoot, executor,
                                       options);
        installer.setOnProgress(std::move(progress));
        co_return co_await installer.ensureInstalled(std::string(bundleID),
                                                     ModelBundleInstaller::appBuild(), stop);
    };
}

// The analytics keep their consent and ids among the app's settings, which
// are safe to use from any thread.
class AnalyticsSettings final : public OrvoAnalytics::SettingsStore {
  public:
    explicit AnalyticsSettings(std::shared_ptr<Settings> settings)
        : settings_(std::move(settings)) {}

    std::optional<OrvoAnalytics::SettingValue> value(std::string_view key) const override {
        if (auto b = settings_->boolean(key)) return *b;
        if (auto i = settings_->integer(key)) return *i;
        if (auto d = settings_->number(key)) return *d;
        if (auto s = settings_->string(key)) return *s;
        return std::nullopt;
    }
    void setValue(std::string_view key, OrvoAnalytics::SettingValue value) override {
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, bool>)
                    settings_->setBoolean(key, v);
                else if constexpr (std::is_same_v<V, std::int64_t>)
                    settings_->setInteger(key, v);
                else if constexpr (std::is_same_v<V, double>)
                    settings_->setNumber(key, v);
                else
                    settings_->setString(key, v);
            },
            value);
    }
    void removeValue(std::string_view key) override { settings_->remove(key); }

  private:
    std::shared_ptr<Settings> settings_;
};

using OrvoBackend::Configuration::RegionStore;

// The stored region directory as the settings show it; nothing before one
// was fetched.
void publishRegions(AppModel& model, const RegionStore& regions, const std::string& edgeURL) {
    const auto directory = regions.directory();
    if (!directory) return;
    std::vector<AppModelService::ServerRegion> shown;
    std::optional<std::string> inUse;
    for (const auto& region : directory->regions) {
        shown.push_back(
            {region.id, region.name,
             region.status == OrvoBackend::Configuration::ServiceRegion::Status::active});
        if (!inUse && region.apiURL == edgeURL) inUse = region.name;
    }
    model.service().serverRegions.set(std::move(shown));
    model.service().serverPreference.set(regions.preference().fixedID.value_or("auto"));
    model.service().serverRegionInUse.set(std::move(inUse));
}

// One fetch of the directory per launch; what it brings reaches the model.
QCoro::Task<void> regionRefresh(OrvoRuntime::MainExecutor& executor, RegionStore regions,
                                std::shared_ptr<OrvoBackend::API::HTTPTransport> transport,
                                std::string edgeURL, std::shared_ptr<ModelRef> modelRef) {
    co_await OrvoBackend::Configuration::RegionRefresher::refresh(edgeURL, regions, *transport,
                                                                  executor);
    if (const auto model = modelRef->get()) publishRegions(*model, regions, edgeURL);
}

// What the model keeps alive without reading it: the agent runner and the
// backend the hooks reach.
struct KeptAlive {
    std::shared_ptr<OrvoBackend::Agent::AgentRunner> runner;
    std::shared_ptr<BackendServices> backend;
};

// Lets what waits on the main thread through between the model's steps.
void runBetween(const AppEnvironment::Dependencies& dependencies) {
    if (dependencies.between) dependencies.between();
}

}  // namespace

struct AppEnvironment::Library {
    std::shared_ptr<PersistentMeetingStore> store;
    // The opened library itself, for work that needs no observing store.
    std::shared_ptr<OrvoStore::OrvoStore> database;
    bool temporary = false;
    bool bothFailed = false;
};

AppEnvironment::AppEnvironment(OrvoRuntime::MainExecutor& executor,
                               std::shared_ptr<OrvoEngine::SpeechEngine> engine)
    : executor_(executor),
      installGate_(std::make_shared<InstallGate>()),
      engine_(engine ? std::move(engine) : OrvoEngine::DeferredEngine::forRunningProgram()),
      translation_(executor, TranslationWiring::standard(engine_)),
      speechLoaders_(std::make_shared<SpeechLoaders>()) {}

AppEnvironment::~AppEnvironment() {
    updateChecks_.request_stop();
    rootTasks_.request_stop();
    speechLoaders_->finish();
}

std::shared_ptr<AppModel> AppEnvironment::makeModel(
    const std::map<std::string, std::string>& environment, std::shared_ptr<Settings> settings) {
    return makeModel(environment, std::move(settings), Dependencies());
}

AppEnvironment::Library AppEnvironment::openLibrary(const LaunchOptions& options,
                                                    const Dependencies& dependencies) {
    Library library;
    if (options.forceSample) {
        appLog().info("sample data (ORVO_SAMPLE)");
        return library;
    }
    const auto open = dependencies.openLibrary ? dependencies.openLibrary : openStore;
    std::optional<std::filesystem::path> root = options.storeRoot;
    if (!root) root = dependencies.storeRoot;
    if (!root && options.uiTesting) root = LaunchOptions::temporaryStoreRoot();
    const auto wrap = [&](std::shared_ptr<OrvoStore::OrvoStore> store) {
        // Opened; its first pages are read next.
        runBetween(dependencies);
        library.database = store;
        // The meetings past the first pages are read once the window is up.
        return std::make_shared<PersistentMeetingStore>(
            std::move(store), executor_, true, OrvoStore::OrvoStore::systemNow, capturePerson,
            Calendar::current(),
            OrvoStore::UI::MeetingPaging{.later = dependencies.afterFirstFrame,
                                         .whole = ResidentMemory::releaseFreedPages});
    };
    try {
        library.store = wrap(open(root));
        return library;
    } catch (const std::exception& error) {
        appLog().error("local store unavailable, using an empty temporary one: {}",
                       platform::pub(failureText(error)));
    }
    try {
        library.store = wrap(open(LaunchOptions::temporaryStoreRoot()));
        library.temporary = true;
    } catch (const std::exception& error) {
        // Said, so that a run on sample data is never mistaken for the
        // user's library.
        appLog().error("temporary store unavailable too, using sample data: {}",
                       platform::pub(failureText(error)));
        library.bothFailed = true;
    }
    return library;
}

OrvoUpdates::UpdateEngineFactory AppEnvironment::updateEngines(
    OrvoRuntime::MainExecutor& executor, const OrvoUpdates::AppBundle& bundle,
    std::function<void(const std::filesystem::path& executable)> relaunch) {
    const auto info = OrvoUpdates::AppBundleInfo::current(bundle);
    OrvoUpdates::FeedUpdateEngine::Options options;
    options.executor = &executor;
    // A key that does not read leaves none, and the engine refuses to start.
    if (const auto found = bundle.info.find(OrvoUpdates::AppBundleInfo::publicKeyInfoKey);
        found != bundle.info.end()) {
        if (const auto* text = std::get_if<std::string>(&found->second)) {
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
    options.stateFolder =
        platform::updates::InstallSwap::defaultStateFolder().value_or(std::filesystem::path());
    options.relaunch = std::move(relaunch);
    return OrvoUpdates::feedUpdateEngineFactory(std::move(options));
}

std::shared_ptr<AppModel> AppEnvironment::makeModel(
    const std::map<std::string, std::string>& environment, std::shared_ptr<Settings> settings,
    Dependencies dependencies) {
    executor_.assertMainThread("AppEnvironment::makeModel");
    // What the first frame need not wait for.
    const auto later = dependencies.afterFirstFrame
                           ? dependencies.afterFirstFrame
                           : std::function<void(std::function<void()>)>(
                                 [](std::function<void()> work) { work(); });
    // 1. The run's mode.
    const LaunchOptions options(environment);
    // The end-to-end account is read once and gone from the process before
    // anything it starts.
    std::optional<EndToEndCredentials> credentials;
    {
        auto variables = environment;
        credentials = takeEndToEndCredentials(variables);
        if (!options.realE2E || !testHooksBuilt()) credentials.reset();
    }
    const bool liveCapture = !options.uiTesting && OrvoCapture::Capture::isEnabled(environment);
    const bool configured = serviceNamed(dependencies);
    // Placeholder deployment values name no service: the app then records,
    // keeps and plays meetings on this computer alone.
    const bool standalone = !options.uiTesting && !configured;

    // 2. The service, never in UI tests nor without one named.
    std::shared_ptr<BackendServices> backend;
    if (!options.uiTesting && configured) {
        if (options.realE2E) {
            // End-to-end runs never touch the keyring.
            backend = appBackend(executor_, settings,
                                 std::make_shared<OrvoBackend::Auth::InMemoryTokenStore>());
        } else {
            backend = dependencies.makeBackend ? dependencies.makeBackend(executor_, settings)
                                               : appBackend(executor_, settings, nullptr);
        }
        OrvoRuntime::spawn(launchTask(backend, std::move(credentials)), "launch");
    }

    // 3. Usage analytics, one client per process.
    if (backend && dependencies.analytics && !analytics_) {
        analytics_ = std::make_shared<OrvoAnalytics::AnalyticsClient>(
            OrvoAnalytics::AnalyticsClient::Configuration(backend->configuration().edgeURL),
            OrvoAnalytics::AnalyticsPreferences(std::make_shared<AnalyticsSettings>(settings)),
            std::make_shared<OrvoAnalytics::AnalyticsQueue>(
                OrvoAnalytics::AnalyticsQueue::defaultFileURL(), 1000, 524288),
            OrvoAnalytics::AnalyticsContext::current(), analyticsToken(executor_, backend->auth()));
    }

    // 4. The box the hooks reach the model through.
    auto modelRef = std::make_shared<ModelRef>();

    // 5, 6. The meeting store and its hooks. Opening it and reading its
    // first pages take the longest of the model's steps.
    runBetween(dependencies);
    Library library = openLibrary(options, dependencies);
    runBetween(dependencies);
    const std::shared_ptr<PersistentMeetingStore> persistent = library.store;
    std::shared_ptr<MeetingStore> store;
    if (persistent) {
        if (backend) {
            backend->setCloudRecorder(cloudRecorder(persistent));
            // Made after the recorder is set, so its requests are logged.
            persistent->setSummarizer(backend->meetingSummarizer());
        }
        // A library searched whole for the first time checks its files after
        // the first frame.
        if (const int finished =
                persistent->recoverInterruptedRecordings(dependencies.afterFirstFrame);
            finished > 0)
            appLog().info("finished {} interrupted recording(s) from what was saved",
                          platform::pub(finished));
        persistent->setAttachedContext(storeAttachedContext(modelRef));
        store = persistent;
    } else {
        store = std::make_shared<SampleMeetingStore>(
            executor_, SampleMeetingStore::Setup{.personFallback = capturePerson,
                                                 .latency = 0.6,
                                                 .wallClock = wallClock,
                                                 .calendar = Calendar::current()});
    }

    // 7. The live session.
    std::shared_ptr<LiveSession> live;
    std::map<std::string, std::string> captureEnvironment;
    if (liveCapture && (backend || standalone)) {
        // Every default but the download, over this process's environment.
        auto captureOptions = OrvoCapture::SystemCaptureOptions::standard();
        captureOptions.allowModelDownload = options.realE2E;
        // The optional filters' weights are looked for after the first frame.
        captureOptions.findNoiseFilters = false;
        captureEnvironment = captureOptions.environment;
        Dependencies::MakeCapture makeCapture = dependencies.makeCapture;
        if (!makeCapture) {
            makeCapture = [engine = engine_, loaders = speechLoaders_](
                              auto& executor, const auto& options, auto recorder,
                              auto warmupLoader) {
                return systemCapture(engine, executor, options, std::move(recorder),
                                     std::move(warmupLoader), *loaders);
            };
        }
        live = makeCapture(executor_, captureOptions, persistent, dependencies.warmupLoader);
        auto* capture = dynamic_cast<OrvoCapture::CaptureLiveSession*>(live.get());
        if (capture && backend)
            capture->setMakeSummarizer(captureSummarizers(backend, store, live, modelRef));
    } else {
        auto sample = std::make_shared<SampleLiveSession>(
            executor_, SampleLiveSession::Setup{.state = LiveState::idle,
                                                .elapsedSeconds = 0,
                                                .partialWords = 3,
                                                .animated = true});
        if (options.uiTesting && options.streamLines)
            sample->streamLines(options.streamLines->intervalMS / 1000.0,
                                options.streamLines->count);
        if (options.uiTesting && options.simulatedSpeech) {
            std::optional<double> after;
            if (options.simulatedSpeech->readyAfter)
                after = options.simulatedSpeech->readyAfter->count() / 1000.0;
            sample->simulateSpeechModels(options.simulatedSpeech->state, after);
        }
        live = sample;
    }

    // 8. Question answering.
    std::shared_ptr<AskService> ask;
    if (backend && persistent) {
        auto providers = askServiceProviders(store, persistent, live, modelRef);
        auto service =
            backend->uiAskService(std::move(providers.transcript), std::move(providers.library),
                                  std::move(providers.notes));
        service->service()->setSuggestsAnswers(suggestsAnswers(modelRef));
        ask = std::move(service);
    } else {
        ask = std::make_shared<SampleAskService>(executor_, 0.7);
    }

    // 9. Account and updater.
    std::shared_ptr<AccountService> account;
    std::shared_ptr<AppUpdater> updater;
    const auto bundle = OrvoUpdates::AppBundle::main();
    if (backend) {
        account = backend->accountService();
        OrvoUpdates::FeedAppUpdater::Dependencies feedDependencies;
        if (dependencies.relaunch)
            feedDependencies.makeEngine = updateEngines(executor_, bundle, dependencies.relaunch);
        auto feed = std::make_shared<OrvoUpdates::FeedAppUpdater>(
            executor_, backend->configuration().edgeURL, bundle, settings,
            std::move(feedDependencies));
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

    // 10. The device.
    std::shared_ptr<DeviceStatus> device;
    if (options.uiTesting || options.forceSample) {
        auto sample = std::make_shared<SampleDeviceStatus>(true, MicrophonePermission::granted);
        // Sample meetings on this very machine: About describes it. UI tests
        // keep the fixed description their references show.
        if (!options.uiTesting) {
            const std::string machine =
                OrvoCapture::LinuxDeviceStatus::machineDescription(dependencies.systemFiles);
            if (!machine.empty()) sample->setMacDescription(machine);
        }
        device = std::move(sample);
    } else {
        const auto make =
            dependencies.makeDeviceStatus ? dependencies.makeDeviceStatus : systemDeviceStatus;
        std::optional<std::filesystem::path> root;
        if (persistent) root = persistent->store().root();
        device = make(executor_,
                      {root, dependencies.modelBundles.environment.value_or(processEnvironment()),
                       dependencies.systemFiles});
    }

    // 11. The first screen.
    Screen screen{Screen::Kind::onboarding};
    if (options.startScreen)
        screen = *options.startScreen;
    else if (options.uiTesting || options.forceSample || options.realE2E ||
             settings->boolean("OrvoOnboardingCompleted").value_or(false))
        screen = Screen{Screen::Kind::home};

    // 12. The model. The processor topology does not change while the app
    // runs.
    static const int cores = physicalCores();
    auto model = AppModel::make(
        std::move(screen), store, live, ask, account, updater, device,
        AppModelEnvironment{.executor = executor_,
                            .wallClock = wallClock,
                            .calendar = Calendar::current(),
                            .physicalMemory = physicalMemory(),
                            .physicalCores = cores,
                            .makeComposition = soundServerComposition,
                            .redactor = &OrvoBackend::Adapters::TranscriptPayload::redact});
    if (persistent) model->toasts().announceRecoveredRecordings(persistent->recoveredMeetingIDs());

    // 13, 15. The agent.
    auto kept = std::make_shared<KeptAlive>();
    kept->backend = backend;
    if (backend && persistent) {
        kept->runner = std::make_shared<OrvoBackend::Agent::AgentRunner>(
            backend->client(), std::make_shared<StoreAgentEnvironment>(persistent), executor_);
        kept->runner->pictureReader = pictureReader(backend);
        kept->runner->attach(model->agent());
        restoreAgentSession(model->agent(), *settings);
        model->agent().onChange = [modelRef, settings] {
            if (const auto model = modelRef->get()) storeAgentSession(model->agent(), *settings);
        };
    }
    model->agentRunner = kept;
    if ((options.uiTesting || options.forceSample) && !kept->runner && !standalone)
        SampleAgent::attach(model->agent(), executor_, "loan", "l7");
    // Simulated speech models are waited for even over sample data.
    if (options.uiTesting && options.simulatedSpeech)
        model->recording().enforcesModelReadiness.set(true);

    // 14. The service's regions, except in end-to-end runs, which keep the
    // built-in one.
    if (backend && !options.realE2E) {
        RegionStore regions = dependencies.regionDomainSuffix
                                  ? RegionStore(settings, *dependencies.regionDomainSuffix)
                                  : RegionStore(settings);
        const std::string edgeURL = backend->configuration().edgeURL;
        publishRegions(*model, regions, edgeURL);
        model->hooks.onServerPreferenceChange = [regions](const std::string& regionID) mutable {
            regions.setPreference(
                OrvoBackend::Configuration::RegionPreference::fromStored(regionID));
        };
        later([this, regions, session = backend->session(), edgeURL, modelRef] {
            OrvoRuntime::spawn(regionRefresh(executor_, regions, session, edgeURL, modelRef),
                               "region refresh");
        });
    }

    // 16. The sample device fakes its downloads and deletions.
    if (const auto sample = std::dynamic_pointer_cast<SampleDeviceStatus>(device))
        sampleDeviceHooks(executor_, *model, sample, modelRef);

    // 17. Gates.
    if (backend) {
        model->service().requiresAccount.set(!options.forceSample);
        model->modelSetup().modelsRequired.set(!options.forceSample && !options.realE2E);
    } else if (standalone) {
        // No account to ask for; the speech models are still set up first.
        model->service().requiresAccount.set(false);
        model->modelSetup().modelsRequired.set(!options.forceSample);
    } else {
        model->service().requiresAccount.set(options.requireAccount);
        model->modelSetup().modelsRequired.set(false);
    }
    model->service().noService = standalone;
    if (options.summaryView) model->summaries().summaryViewMode.set(*options.summaryView);

    // 18, 20. The model is there for the hooks.
    modelRef->model = model;

    // 19. Pictures and summary edits go through the service; a UI test
    // answers from a script.
    if (backend) {
        model->hooks.pictureReader = pictureReader(backend);
        model->hooks.summaryAssistant = serviceSummaryAssistant(backend, store, modelRef);
    } else if (options.uiTesting) {
        model->hooks.summaryAssistant = cannedSummaryAssistant(executor_, modelRef);
    }

    model_ = model;

    // 21. One update check per process, none without a service to ask.
    if (!updateChecksStarted_ && !standalone) {
        updateChecksStarted_ = true;
        OrvoRuntime::spawn(periodicUpdateChecks(executor_, updater, options.uiTesting ? 0.3 : 5,
                                                updateChecks_.get_token()),
                           "update checks");
    }

    // 22. Presets: sample data shows an answered question and a search.
    model->ask().askHasAnswer.set(!persistent);
    if (persistent) {
        model->navigation().searchQuery.set(std::string());
        model->playback().playingLineID.set(std::nullopt);
        model->playback().playPosition.set(0);
    } else {
        model->navigation().searchQuery.set(std::string(SampleData::searchQuery));
        model->playback().playingLineID.set(std::string(AppModelPlayback::samplePlayingLineID));
        model->playback().playPosition.set(AppModelPlayback::samplePlayPosition);
    }

    // 23. New meetings' AI.
    if (standalone)
        model->newMeetingsAIOn.set(false);
    else if (liveCapture)
        model->newMeetingsAIOn.set(settings->boolean("OrvoNewMeetingsAI").value_or(false));
    else
        model->newMeetingsAIOn.set(live->aiEnabled());

    // 23a. The user's settings, then the audio retention and the launch's
    // clean-up. Model downloads live in the app's own data folder whatever
    // library is open; UI tests leave it alone.
    applyCapturePreferences(*model, settings, options.uiTesting);
    // The threads' choice, kept and handed to the engine when it changes;
    // an engine whose module is not open yet keeps it until it opens.
    if (!options.uiTesting) {
        model->modelThreads.set(applyModelThreads(*settings, *engine_, cores));
        model->hooks.onModelThreadsChange = [settings, engine = engine_](int threads) {
            saveModelThreads(*settings, threads);
            engine->setModelThreads(threads);
        };
    }
    // 23b. The optional noise filter is offered once its weights are found,
    // after the first frame; a saved choice of it, off until then, is
    // restored with it.
    if (const auto capture = std::dynamic_pointer_cast<OrvoCapture::CaptureLiveSession>(live)) {
        later([session = std::weak_ptr<OrvoCapture::CaptureLiveSession>(capture), modelRef,
               settings, environment = std::move(captureEnvironment),
               restore = !options.uiTesting] {
            const auto running = session.lock();
            if (!running) return;
            auto filters = OrvoCapture::Capture::offeredNoiseFilters(
                OrvoCapture::SpeechModels::cacheDirectory(environment));
            if (!filters) return;
            running->setAvailableNoiseFilters(std::move(*filters));
            const auto model = modelRef->get();
            if (!model || !restore) return;
            CaptureFrontEnd frontEnd = model->settings().captureFrontEnd();
            frontEnd.noiseFilter = CaptureFrontEnd::saved(*settings).noiseFilter;
            if (frontEnd != model->settings().captureFrontEnd())
                model->settings().setCaptureFrontEnd(frontEnd);
        });
    }
    {
        AudioRetentionSetup retention;
        // The pass holds the library, not the observing store: a pass still
        // running keeps no listener alive past the model it served.
        if (persistent) retention.store = library.database;
        if (!options.uiTesting) {
            if (const auto bundles = ModelBundleInstaller::defaultBundleRoot(
                    dependencies.modelBundles.environment.value_or(processEnvironment())))
                retention.dataFolder = bundles->parent_path();
        }
        retention.buildMark = currentBuildMark();
        retention.uiTesting = options.uiTesting;
        retention.later = later;
        applyAudioRetention(*model, executor_, settings, std::move(retention));
    }

    // 24. What the user changes is kept, outside UI tests.
    if (!options.uiTesting) {
        model->hooks.onNewMeetingsAIChange = [settings](bool on) {
            settings->setBoolean("OrvoNewMeetingsAI", on);
        };
        model->hooks.onOnboardingFinished = [settings] {
            settings->setBoolean("OrvoOnboardingCompleted", true);
        };
    }
    if (options.uiTesting) applyUITestHooks(*model, store, environment);

    // 25. End-to-end runs may start with the agent on, over one folder.
    if (options.realE2E) applyEndToEndHooks(*model, environment);

    // 26. The translation model comes from the service; known before the
    // first configuration, so that a missing model is offered at once. The
    // model's folder is looked at after the first frame; a UI test's
    // scripted engine reads none and is there at once.
    translation_.setCanDownloadTranslation(backend && !options.uiTesting);
    {
        const bool deliveryPending = backend && !options.uiTesting &&
                                     !settings->boolean("OrvoSpeechSetupDone").value_or(false);
        auto configure = [this, modelRef, uiTesting = options.uiTesting,
                          translationEnvironment =
                              options.uiTesting
                                  ? environment
                                  : dependencies.modelBundles.environment.value_or(environment),
                          deliveryPending] {
            if (const auto target = modelRef->get())
                translation_.configureTranslation(*target, translationEnvironment, uiTesting,
                                                  deliveryPending);
        };
        if (options.uiTesting)
            configure();
        else
            later(std::move(configure));
    }

    // 27. A speech setup finished once stays finished, with the service or
    // without it.
    if (!options.uiTesting && (backend || (standalone && !options.forceSample))) {
        if (settings->boolean("OrvoSpeechSetupDone").value_or(false))
            model->modelSetup().markModelsSetupDone(true);
        model->hooks.onModelsSetupDone = [settings] {
            settings->setBoolean("OrvoSpeechSetupDone", true);
        };
        OrvoRuntime::spawn(readinessWatch(executor_, modelRef, rootTasks_.get_token()),
                           "speech model readiness");
    }
    if (backend && !options.uiTesting) {
        const auto bundleEnvironment =
            dependencies.modelBundles.environment.value_or(processEnvironment());
        InstallSetup install;
        install.executor = &executor_;
        install.modelRef = modelRef;
        // Without a key to check the signed bundle, the speech models come
        // from their repositories, when the user asks.
        const bool signedSpeech = dependencies.ensureSpeechModels ||
                                  ModelBundleInstaller::canVerifyBundles(dependencies.modelBundles);
        install.ensureSpeech =
            dependencies.ensureSpeechModels ? dependencies.ensureSpeechModels
            : signedSpeech
                ? bundleInstaller(executor_, backend, settings, dependencies.modelBundles,
                                  ModelBundleInstaller::speechBundleID)
                : repositorySpeechInstaller(
                      speechSources(executor_, modelRef, settings, bundleEnvironment, engine_));
        model->modelSetup().speechDownloadNeedsAccount = signedSpeech;
        install.ensureTranslation =
            dependencies.ensureTranslationModel
                ? dependencies.ensureTranslationModel
                : bundleInstaller(executor_, backend, settings, dependencies.modelBundles,
                                  ModelBundleInstaller::translationBundleID);
        install.analytics = analytics_;
        install.gate = installGate_;
        install.reconfigureTranslation = [this, bundleEnvironment](AppModel& target) {
            translation_.configureTranslation(target, bundleEnvironment, false, false);
        };
        install.translationInstalled = [bundleEnvironment] {
            const auto folder = ModelBundleInstaller::defaultModelRoot(bundleEnvironment);
            return folder && ModelBundleInstaller::translationInstalled(*folder);
        };
        installSpeechDownloadHooks(*model, install);
        installTranslationDownloadHooks(*model, install);
        // The bundle's check and download, after the first frame.
        if (signedSpeech)
            later([this, install] {
                OrvoRuntime::spawn(modelInstallTask(install, rootTasks_.get_token()),
                                   "speech model install");
            });
        model->recording().deleteDownloadedFiles = downloadedFilesDeletion(
            modelRef, settings, bundleEnvironment,
            TranslationReset{.clearActive = [this] { translation_.clearActiveTranslator(); },
                             .reconfigure = install.reconfigureTranslation});
    }

    // 27a. Speech models from a folder the user has, with or without the
    // service; without it, from their repositories too.
    if (!options.uiTesting && !options.forceSample) {
        const auto speechEnvironment =
            dependencies.modelBundles.environment.value_or(processEnvironment());
        installSpeechImportHook(
            *model, speechSources(executor_, modelRef, settings, speechEnvironment, engine_));
        if (!backend) {
            InstallSetup install;
            install.executor = &executor_;
            install.modelRef = modelRef;
            install.ensureSpeech = repositorySpeechInstaller(
                speechSources(executor_, modelRef, settings, speechEnvironment, engine_));
            installSpeechDownloadHooks(*model, install);
            model->modelSetup().speechDownloadNeedsAccount = false;
        }
        if (!model->modelSetup().speechDownloadNeedsAccount) {
            installSpeechRepositoryHook(*model, settings);
            installHubAccessHooks(
                *model, speechSources(executor_, modelRef, settings, speechEnvironment, engine_));
        }
    }

    // 28. This machine's device status measures for the front end in use,
    // from the first frame on: a measurement reads the model folders and
    // walks the library's files.
    if (const auto machine = std::dynamic_pointer_cast<OrvoCapture::LinuxDeviceStatus>(device)) {
        later([weak = std::weak_ptr<OrvoCapture::LinuxDeviceStatus>(machine), modelRef] {
            const auto status = weak.lock();
            const auto model = modelRef->get();
            if (!status || !model) return;
            status->setFrontEnd(model->settings().captureFrontEnd());
        });
        model->hooks.onCaptureFrontEndChange =
            [before = std::move(model->hooks.onCaptureFrontEndChange),
             weak = std::weak_ptr<OrvoCapture::LinuxDeviceStatus>(machine)](
                const CaptureFrontEnd& frontEnd) {
                if (before) before(frontEnd);
                const auto status = weak.lock();
                if (!status || status->frontEnd() == frontEnd) return;
                status->setFrontEnd(frontEnd);
                status->refresh();
            };
    }

    // 29. The speech models warm up shortly after launch.
    if (liveCapture && !options.forceSample && dependencies.preloadModels &&
        model->settings().keepSpeechModelsLoaded()) {
        if (const auto capture = std::dynamic_pointer_cast<OrvoCapture::CaptureLiveSession>(live))
            later([this, session = std::weak_ptr<OrvoCapture::CaptureLiveSession>(capture),
                   delay = dependencies.preloadDelay] {
                OrvoRuntime::spawn(preloadTask(executor_, session, delay, rootTasks_.get_token()),
                                   "speech model preload");
            });
    }

    // Meetings recorded without their speech models get their transcripts.
    if (persistent)
        if (const auto capture = std::dynamic_pointer_cast<OrvoCapture::CaptureLiveSession>(live))
            later([this, session = std::weak_ptr<OrvoCapture::CaptureLiveSession>(capture),
                   library = std::weak_ptr<PersistentMeetingStore>(persistent), modelRef] {
                const auto running = session.lock();
                const auto queue = library.lock();
                if (!running || !queue) return;
                OrvoCapture::Capture::transcribeQueued(
                    executor_, *running, queue,
                    [modelRef, queue](const OrvoCapture::PendingTranscripts::Progress& progress) {
                        queue->setTranscriptProgress(progress);
                        if (const auto model = modelRef->get())
                            model->recording().transcriptProgress.set(progress);
                    },
                    [modelRef](const std::string& message) {
                        if (const auto model = modelRef->get())
                            model->toasts().showFailureToast(message);
                    });
            });

    // 30, 31. The first measurement waits for the first frame.
    later([modelRef] {
        if (const auto target = modelRef->get()) target->device().refresh();
    });
    if (library.temporary) model->toasts().showFailureToast(std::string(temporaryLibraryToast));
    if (library.bothFailed) model->toasts().showFailureToast(std::string(sampleFallbackToast));

    // 32. Runs that start empty may fill the library with the demo meetings.
    if (persistent && (options.uiTesting || options.realE2E)) {
        model->hooks.loadSampleMeetings = [weak =
                                               std::weak_ptr<PersistentMeetingStore>(persistent)] {
            const auto store = weak.lock();
            if (!store) return;
            OrvoStore::SampleDataImporter::importSampleData(
                store->store(), OrvoStore::SampleDataImporter::demoData(), std::nullopt,
                Calendar::current());
            store->reload();
        };
    }

    // 33. The panels keep the widths the user gave them.
    if (!options.uiTesting) {
        if (auto widths = settings->numberMap(AppModelLayout::panelWidthsKey))
            model->layout().panelWidths.set(std::move(*widths));
        model->hooks.onPanelWidthsChange = [settings](const std::map<std::string, double>& widths) {
            settings->setNumberMap(AppModelLayout::panelWidthsKey, widths);
        };
    }

    // 34. Usage analytics reach the model and start.
    if (analytics_) {
        model->analytics().shareDiagnostics.set(analytics_->isEnabled());
        model->setAnalytics(analytics_);
        model->hooks.onShareDiagnosticsChange = [client = analytics_](bool on) {
            client->setEnabled(on);
        };
        model->hooks.onResetAnalyticsID = [client = analytics_] { client->resetIdentity(); };
        analytics_->start();
    }

    // 35. The data mode.
    std::vector<std::string> items;
    items.emplace_back(!persistent         ? "Sample data"
                       : library.temporary ? "Temporary store"
                                           : "Local store");
    items.emplace_back(liveCapture ? "real capture" : "sample live session");
    if (options.uiTesting) items.emplace_back("UI test");
    std::string mode;
    for (const auto& item : items) mode += (mode.empty() ? "" : " \u00b7 ") + item;
    model->housekeeping().dataModeDescription.set(mode);
    appLog().info("data mode: {}", platform::pub(mode));

    built_ = Built{options, backend, persistent, liveCapture, library.temporary};
    return model;
}

}  // namespace Orvo
