/*
 * Connects the download, import and deletion of speech and translation models to the app model's
 * hooks; a UI test gets none of it. With a backend, speech models come from an injected installer,
 * a signed bundle or the repositories, in that order of preference. The choice is kept in
 * speechDownloadNeedsAccount, which the last part reads to decide whether repository downloads are
 * offered, so the backend part must come first. Work that can wait goes through `later`, and the
 * background tasks find the model through modelRef.
 */
#include "Orvo/Wiring/Run.h"

#include "Orvo/DownloadedFiles.h"
#include "Orvo/ModelBundleInstaller.h"
#include "Orvo/ModelHooks.h"
#include "Orvo/StartupTasks.h"

#include "AudioCommon/AudioComposition.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoEngine/EngineModule.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/MeetingCompositionFactory.h"

#include <string_view>
#include <utility>

namespace Orvo {

namespace {

using OrvoBackend::Adapters::BackendServices;
using OrvoStore::UI::PersistentMeetingStore;
using namespace OrvoUI::Model;
using namespace Wiring;

// Gathers what the repository and folder installers work with. Each caller gets a setup of its
// own, whose convert function shares ownership of the engine, so the engine lasts as long as any
// setup does. The executor is kept as a plain pointer and must outlive them all.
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
    // The folder is worked out now, so the caller's environment map need not stay alive.
    setup.cache = OrvoCapture::SpeechModels::cacheDirectory(environment);
    return setup;
}

// Makes a function that builds a fresh installer on each call. bundleID is a view, so the text
// behind it must outlive the function; the callers here pass ModelBundleInstaller's own ids. The
// lambda is itself a coroutine and its captures stay in the function object, which therefore has
// to be kept until the returned task ends.
EnsureBundle bundleInstaller(OrvoRuntime::MainExecutor& executor,
                             const std::shared_ptr<BackendServices>& backend,
                             std::shared_ptr<Settings> settings,
                             ModelBundleInstaller::Options options, std::string_view bundleID) {
    return [&executor, client = backend->client(), settings = std::move(settings),
            options = std::move(options),
            bundleID](std::function<void(const ModelSetup&)> progress,
                      std::stop_token stop) -> QCoro::Task<std::optional<bool>> {
        // Read on each call, so without a given environment an install sees the process
        // environment of that moment.
        const auto environment =
            options.environment.value_or(ModelBundleInstaller::processEnvironment());
        const auto modelRoot = ModelBundleInstaller::defaultModelRoot(environment);
        const auto bundleRoot = ModelBundleInstaller::defaultBundleRoot(environment);
        // With either folder unknown there is nowhere to install, and the answer is a definite
        // false, not an empty optional.
        if (!modelRoot || !bundleRoot) co_return false;
        ModelBundleInstaller installer(client, settings, *modelRoot, *bundleRoot, executor,
                                       options);
        installer.setOnProgress(std::move(progress));
        // Awaited here instead of handing the task back, because the installer is a local that
        // must survive until the install is done.
        co_return co_await installer.ensureInstalled(std::string(bundleID),
                                                     ModelBundleInstaller::appBuild(), stop);
    };
}

}  // namespace

void AppEnvironment::wireSpeechModels(const Wiring::Run& run,
                                      const std::shared_ptr<BackendServices>& backend,
                                      const std::shared_ptr<AppModel>& model,
                                      const std::shared_ptr<ModelRef>& modelRef) {
    const auto& settings = run.settings;
    const auto& dependencies = run.dependencies;
    const auto& later = run.later;
    const auto& options = run.options;
    const bool standalone = run.standalone;
    // 27. A speech setup finished once stays finished, with the service or
    // without it.
    if (!options.uiTesting && (backend || (standalone && !options.forceSample))) {
        // The stored mark is restored before the hook is set, so restoring it does not go through
        // this hook and write the same value again.
        if (settings->boolean("OrvoSpeechSetupDone").value_or(false))
            modelSetupOf(*model).markModelsSetupDone(true);
        hooksOf(*model).onModelsSetupDone = [settings] {
            settings->setBoolean("OrvoSpeechSetupDone", true);
        };
        // The watch and the install task below take tokens from the same rootTasks_, so one stop
        // request reaches both.
        OrvoRuntime::spawn(readinessWatch(executor_, modelRef, rootTasks_.get_token()),
                           "speech model readiness");
    }
    // What deleting the downloaded translation model does to the engine, for
    // the folders of `environment`.
    const auto translationReset = [this](std::map<std::string, std::string> environment) {
        // Both functions hold `this` and must not be called once the environment is gone. The
        // folders' environment is moved into the second, which gets the model as an argument and
        // so does not keep it alive.
        return TranslationReset{.clearActive = [this] { translation_.clearActiveTranslator(); },
                                .reconfigure =
                                    [this, environment = std::move(environment)](AppModel& target) {
                                        translation_.configureTranslation(target, environment,
                                                                          false, false);
                                    }};
    };
    if (backend && !options.uiTesting) {
        // A given environment replaces the process's completely; the two are not merged. The same
        // map serves installing, resetting and deleting, so all three look at the same folders.
        const auto bundleEnvironment =
            dependencies.modelBundles.environment.value_or(processEnvironment());
        InstallSetup install;
        install.executor = &executor_;
        install.modelRef = modelRef;
        // Without a key to check the signed bundle, the speech models come
        // from their repositories, when the user asks.
        const bool signedSpeech = dependencies.ensureSpeechModels ||
                                  ModelBundleInstaller::canVerifyBundles(dependencies.modelBundles);
        // An injected installer comes first and also counts as signed, so it needs an account and
        // is started by the deferred task below. Otherwise a verifiable bundle is used, and the
        // repositories are the last resort.
        install.ensureSpeech =
            dependencies.ensureSpeechModels ? dependencies.ensureSpeechModels
            : signedSpeech
                ? bundleInstaller(executor_, backend, settings, dependencies.modelBundles,
                                  ModelBundleInstaller::speechBundleID)
                : repositorySpeechInstaller(
                      speechSources(executor_, modelRef, settings, bundleEnvironment, engine_));
        // Read again further down, where false adds the repository hooks.
        modelSetupOf(*model).speechDownloadNeedsAccount = signedSpeech;
        install.ensureTranslation =
            dependencies.ensureTranslationModel
                ? dependencies.ensureTranslationModel
                : bundleInstaller(executor_, backend, settings, dependencies.modelBundles,
                                  ModelBundleInstaller::translationBundleID);
        install.analytics = analytics_;
        install.gate = installGate_;
        const TranslationReset reset = translationReset(bundleEnvironment);
        install.reconfigureTranslation = reset.reconfigure;
        // The folder is looked up and checked on each call, so the answer follows installs and
        // deletions made since launch. No model folder counts as not installed.
        install.translationInstalled = [bundleEnvironment] {
            const auto folder = ModelBundleInstaller::defaultModelRoot(bundleEnvironment);
            return folder && ModelBundleInstaller::translationInstalled(*folder);
        };
        installSpeechDownloadHooks(*model, install);
        installTranslationDownloadHooks(*model, install);
        // The bundle's check and download, after the first frame.
        if (signedSpeech)
            later([this, install] {
                // Only the signed source starts by itself; a repository download waits for the
                // user. The setup is captured by value because the local one is gone when this
                // runs.
                OrvoRuntime::spawn(modelInstallTask(install, rootTasks_.get_token()),
                                   "speech model install");
            });
        recordingOf(*model).deleteDownloadedFiles =
            downloadedFilesDeletion(modelRef, settings, bundleEnvironment, reset);
    }

    // 27a. Speech models from a folder the user has, with or without the
    // service; without it, from their repositories too.
    if (!options.uiTesting && !options.forceSample) {
        // Worked out again because this part also runs without a backend, when the block above was
        // skipped.
        const auto speechEnvironment =
            dependencies.modelBundles.environment.value_or(processEnvironment());
        installSpeechImportHook(
            *model, speechSources(executor_, modelRef, settings, speechEnvironment, engine_));
        // Only the speech part of the setup is filled in, and no translation download hooks are
        // installed: that download needs the backend's client.
        if (!backend) {
            InstallSetup install;
            install.executor = &executor_;
            install.modelRef = modelRef;
            install.ensureSpeech = repositorySpeechInstaller(
                speechSources(executor_, modelRef, settings, speechEnvironment, engine_));
            installSpeechDownloadHooks(*model, install);
            // Must be set before the check that follows, which would otherwise go by whatever the
            // model held before.
            modelSetupOf(*model).speechDownloadNeedsAccount = false;
            // Settings' Delete is offered here too: the models came from
            // their repositories or a folder.
            recordingOf(*model).deleteDownloadedFiles = downloadedFilesDeletion(
                modelRef, settings, speechEnvironment, translationReset(speechEnvironment));
        }
        // True without a backend, and with one when the models come from the repositories. A
        // backend with a signed bundle or an injected installer skips this part and keeps only the
        // folder import from above.
        if (!modelSetupOf(*model).speechDownloadNeedsAccount) {
            // What a cut download kept, as the first measurement finds the
            // models missing.
            later([this, sources = speechSources(executor_, modelRef, settings, speechEnvironment,
                                                 engine_)] {
                OrvoRuntime::spawn(showKeptSpeechDownload(sources), "kept speech download");
            });
            installSpeechRepositoryHook(*model, settings);
            installHubAccessHooks(
                *model, speechSources(executor_, modelRef, settings, speechEnvironment, engine_));
        }
    }
}

}  // namespace Orvo
