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
#include "Orvo/Wiring/Run.h"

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
using namespace Wiring;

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

}  // namespace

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

std::shared_ptr<AppModel> AppEnvironment::makeModel(
    const std::map<std::string, std::string>& environment, std::shared_ptr<Settings> settings,
    Dependencies dependencies) {
    executor_.assertMainThread("AppEnvironment::makeModel");
    Wiring::Run run = Wiring::runOf(environment, settings, dependencies);
    const auto& later = run.later;
    const auto& options = run.options;
    const bool liveCapture = run.liveCapture;
    const bool standalone = run.standalone;
    const int cores = run.cores;
    const auto backend = wireService(run);
    makeAnalytics(run, backend);
    // 4. The box the hooks reach the model through.
    auto modelRef = std::make_shared<ModelRef>();
    const auto stored = wireStore(run, backend, modelRef);
    const auto& library = stored.library;
    const auto& persistent = stored.persistent;
    const auto& store = stored.store;
    auto liveParts = wireLiveSession(run, backend, stored, modelRef);
    const auto& live = liveParts.session;
    auto& captureEnvironment = liveParts.captureEnvironment;
    const auto ask = wireAsk(backend, stored, live, modelRef);
    const auto accounts = wireAccount(run, backend);
    const auto device = wireDevice(run, stored);
    const auto model = wireModel(run, stored, live, ask, accounts, device);
    wireAgent(run, backend, stored, model, modelRef);
    wireRegions(run, backend, model, modelRef);
    wireSampleDevice(device, model, modelRef);
    wireGates(run, backend, model);
    // 18, 20. The model is there for the hooks.
    modelRef->model = model;
    wireAssistants(run, backend, stored, model, modelRef);
    model_ = model;
    startUpdateChecks(run, accounts.updater);
    wireSamplePresets(stored, model);
    wireNewMeetingsAI(run, live, model);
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
    wireNoiseFilters(run, live, std::move(captureEnvironment), modelRef);
    wireRetention(run, stored, model);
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
    wireDeviceFrontEnd(run, device, model, modelRef);
    wirePreload(run, live, model);
    wireQueuedTranscripts(run, live, stored, modelRef);
    wireFirstMeasurement(run, modelRef);
    announceLibraryFallback(stored, model);
    wireDemoMeetings(run, stored, model);
    // 33. The panels keep the widths the user gave them.
    if (!options.uiTesting) {
        if (auto widths = settings->numberMap(AppModelLayout::panelWidthsKey))
            model->layout().panelWidths.set(std::move(*widths));
        model->hooks.onPanelWidthsChange = [settings](const std::map<std::string, double>& widths) {
            settings->setNumberMap(AppModelLayout::panelWidthsKey, widths);
        };
    }
    attachAnalytics(model);
    describeDataMode(run, stored, model);
    built_ = Built{options, backend, persistent, liveCapture, library.temporary};
    return model;
}

}  // namespace Orvo
