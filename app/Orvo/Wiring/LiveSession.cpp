/*
 * Builds the session that records meetings, real capture or a sample, and wires what hangs on it:
 * AI for new meetings, noise filters, the speech model preload and queued transcripts.
 * wireLiveSession comes first and returns the session with the environment it was made for, which
 * wireNoiseFilters needs to look in the same model cache. The filter, preload and transcript steps
 * recognise a real capture by a cast and pass over a sample. Their work is queued through
 * run.later and holds the session weakly, so a session closed in the meantime is skipped, not kept
 * alive.
 */
#include "Orvo/Wiring/Run.h"

#include "Orvo/ServiceHooks.h"
#include "Orvo/StartupTasks.h"

#include "OrvoCapture/Capture.h"
#include "OrvoCapture/CaptureLiveSession.h"
#include "OrvoCapture/FrontEndModels.h"
#include "OrvoCapture/HostClock.h"
#include "OrvoCapture/MicrophoneAccess.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoEngine/EngineModule.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/SampleData/SampleLiveSession.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace Orvo {

namespace {

using OrvoBackend::Adapters::BackendServices;
using OrvoStore::UI::PersistentMeetingStore;
using namespace OrvoUI::Model;
using namespace Wiring;

// The capture session over this machine: the models from the speech engine,
// the recognizer shared between recordings, the sound server's
// microphone and the host clock the devices stamp their audio with.
std::shared_ptr<LiveSession> systemCapture(
    std::shared_ptr<OrvoEngine::SpeechEngine> engine, OrvoRuntime::MainExecutor& executor,
    const OrvoCapture::SystemCaptureOptions& options, std::shared_ptr<LiveMeetingRecorder> recorder,
    std::optional<OrvoCapture::SpeechModelWarmup::Loader> warmupLoader,
    AppEnvironment::SpeechLoaders& loaders) {
    OrvoCapture::SystemCaptureBackend::Services services;
    // The cache, the recognizer and the front end's models below all load through this one engine.
    services.cache = std::make_shared<OrvoCapture::SpeechModelCache>(
        OrvoCapture::SpeechModelCache::Loads::system(engine));
    // The lambda holds its own reference to the engine, so a load asked for after this function
    // has returned still finds it. Language and offline mode are given with each load, not fixed
    // here.
    services.recognizer = OrvoCapture::SharedASR::make(
        [engine](const std::optional<std::string>& language, bool offline) {
            return engine->loadRecognizer(language, offline);
        });
    // Keeps a handle on the cache and the recognizer outside the session, for whoever holds the
    // loaders. This has to happen before services is moved into the session below; each session
    // made this way adds one of each.
    loaders.caches.push_back(services.cache);
    loaders.recognizers.push_back(services.recognizer);
    services.engine = engine;
    services.frontEndModels = [engine](const std::filesystem::path& cache, bool offline) {
        return OrvoCapture::FrontEndModels::system(cache, offline, engine);
    };
    services.microphone = std::make_shared<OrvoCapture::SoundServerMicrophone>();
    services.hostClock = std::make_shared<OrvoCapture::HostClock>();
    // The executable's path is optional: if the link cannot be read the field keeps its default
    // and the session is made all the same.
    std::error_code error;
    if (auto exe = std::filesystem::read_symlink("/proc/self/exe", error); !error)
        services.executable = std::move(exe);
    // The engine can be moved away here because services and the lambdas above hold their own
    // references.
    return OrvoCapture::Capture::makeCaptureSession(executor, options, std::move(services),
                                                    std::move(recorder), {},
                                                    std::move(warmupLoader), std::move(engine));
}

}  // namespace

Live AppEnvironment::wireLiveSession(const Wiring::Run& run,
                                     const std::shared_ptr<BackendServices>& backend,
                                     const Wiring::Stored& stored,
                                     const std::shared_ptr<ModelRef>& modelRef) {
    const auto& dependencies = run.dependencies;
    const auto& options = run.options;
    const bool liveCapture = run.liveCapture;
    const bool standalone = run.standalone;
    const auto& persistent = stored.persistent;
    const auto& store = stored.store;
    // 7. The live session.
    std::shared_ptr<LiveSession> live;
    std::map<std::string, std::string> captureEnvironment;
    // Live capture without a backend and outside a standalone run falls through to the sample
    // session, and the returned environment is then empty.
    if (liveCapture && (backend || standalone)) {
        // Every default but the download, over this process's environment.
        auto captureOptions = OrvoCapture::SystemCaptureOptions::standard();
        // Overrides the standard value either way: models may be downloaded in a realE2E run and
        // in no other.
        captureOptions.allowModelDownload = options.realE2E;
        // The optional filters' weights are looked for after the first frame.
        captureOptions.findNoiseFilters = false;
        // Copied out because wireNoiseFilters looks for the weights after this function is over,
        // in the cache directory these variables lead to.
        captureEnvironment = captureOptions.environment;
        Dependencies::MakeCapture makeCapture = dependencies.makeCapture;
        if (!makeCapture) {
            // Takes its own copies of the engine and the loaders instead of this, so the function
            // does not depend on the environment object. The auto parameters let the lambda fit
            // the signature of MakeCapture.
            makeCapture = [engine = engine_, loaders = speechLoaders_](
                              auto& executor, const auto& options, auto recorder,
                              auto warmupLoader) {
                return systemCapture(engine, executor, options, std::move(recorder),
                                     std::move(warmupLoader), *loaders);
            };
        }
        // The persistent store goes in as the session's recorder. A maker from the dependencies
        // gets the same four arguments as the default one.
        live = makeCapture(executor_, captureOptions, persistent, dependencies.warmupLoader);
        // A maker from the dependencies may return another kind of session, so the cast can give
        // null. The summarizers are set after the session is made because captureSummarizers takes
        // the session itself as an argument.
        auto* capture = dynamic_cast<OrvoCapture::CaptureLiveSession*>(live.get());
        if (capture && backend)
            capture->setMakeSummarizer(captureSummarizers(backend, store, live, modelRef));
    } else {
        auto sample = std::make_shared<SampleLiveSession>(
            executor_, SampleLiveSession::Setup{.state = LiveState::idle,
                                                .elapsedSeconds = 0,
                                                .partialWords = 3,
                                                .animated = true});
        // Milliseconds become seconds: an interval of 250 gives 0.25. Dividing by 1000.0 and not
        // 1000 keeps the fraction.
        if (options.uiTesting && options.streamLines)
            sample->streamLines(options.streamLines->intervalMS / 1000.0,
                                options.streamLines->count);
        if (options.uiTesting && options.simulatedSpeech) {
            // Stays empty when the option names no time, and is passed on that way, so the sample
            // can tell "no time given" from a wait of zero. A count of 1500 gives 1.5.
            std::optional<double> after;
            if (options.simulatedSpeech->readyAfter)
                after = options.simulatedSpeech->readyAfter->count() / 1000.0;
            sample->simulateSpeechModels(options.simulatedSpeech->state, after);
        }
        live = sample;
    }
    return Live{std::move(live), std::move(captureEnvironment)};
}

// The order of the cases matters: a standalone run whose samples do not answer starts meetings
// without AI even if the saved setting is on. After that, live capture follows the setting, off
// when it was never saved, and the rest take the state of the session they were given.
void AppEnvironment::wireNewMeetingsAI(const Wiring::Run& run,
                                       const std::shared_ptr<LiveSession>& live,
                                       const std::shared_ptr<AppModel>& model) {
    const auto& settings = run.settings;
    const bool liveCapture = run.liveCapture;
    const bool standalone = run.standalone;
    // 23. New meetings' AI; sample data starts as its session does.
    if (standalone && !run.samplesAnswerAI)
        startNewMeetingsWithAI(*model, false);
    else if (liveCapture)
        startNewMeetingsWithAI(*model, settings->boolean("OrvoNewMeetingsAI").value_or(false));
    else
        startNewMeetingsWithAI(*model, live->aiEnabled());
}

// The environment is taken by value so that it can be moved into the queued step, which runs after
// the caller's copy may be gone.
void AppEnvironment::wireNoiseFilters(const Wiring::Run& run,
                                      const std::shared_ptr<LiveSession>& live,
                                      std::map<std::string, std::string> captureEnvironment,
                                      const std::shared_ptr<ModelRef>& modelRef) {
    const auto& settings = run.settings;
    const auto& later = run.later;
    const auto& options = run.options;
    // 23b. The optional noise filter is offered once its weights are found,
    // after the first frame; a saved choice of it, off until then, is
    // restored with it.
    if (const auto capture = std::dynamic_pointer_cast<OrvoCapture::CaptureLiveSession>(live)) {
        // Settings and environment are held outright, as the step needs them whenever it runs. UI
        // tests still get the filters offered, but restore is false for them, so a saved choice
        // does not alter what they show.
        later([session = std::weak_ptr<OrvoCapture::CaptureLiveSession>(capture), modelRef,
               settings, environment = std::move(captureEnvironment),
               restore = !options.uiTesting] {
            const auto running = session.lock();
            if (!running) return;
            // No result means there is nothing to offer; the session and the front end in use then
            // stay as they are, and so does the saved choice.
            auto filters = OrvoCapture::Capture::offeredNoiseFilters(
                OrvoCapture::SpeechModels::cacheDirectory(environment));
            if (!filters) return;
            // The filters are announced before the front end changes, so the session already knows
            // the filter when the restored choice selects it.
            running->setAvailableNoiseFilters(std::move(*filters));
            const auto model = modelRef->get();
            if (!model || !restore) return;
            // Starts from the front end in use and takes only the noise filter from the saved one,
            // so other parts changed since launch are not undone.
            CaptureFrontEnd frontEnd = settingsOf(*model).captureFrontEnd();
            frontEnd.noiseFilter = CaptureFrontEnd::saved(*settings).noiseFilter;
            // Skipped when the saved filter is the one in use, so an unchanged front end is not
            // applied again.
            if (frontEnd != settingsOf(*model).captureFrontEnd())
                settingsOf(*model).setCaptureFrontEnd(frontEnd);
        });
    }
}

// The live run, the sample option, the dependencies and the user's setting all have to agree. The
// setting is read while wiring, so switching it off before the queued step runs does not take that
// step back.
void AppEnvironment::wirePreload(const Wiring::Run& run, const std::shared_ptr<LiveSession>& live,
                                 const std::shared_ptr<AppModel>& model) {
    const auto& dependencies = run.dependencies;
    const auto& later = run.later;
    const auto& options = run.options;
    const bool liveCapture = run.liveCapture;
    // 29. The speech models warm up shortly after launch.
    if (liveCapture && !options.forceSample && dependencies.preloadModels &&
        settingsOf(*model).keepSpeechModelsLoaded()) {
        if (const auto capture = std::dynamic_pointer_cast<OrvoCapture::CaptureLiveSession>(live))
            later([this, session = std::weak_ptr<OrvoCapture::CaptureLiveSession>(capture),
                   delay = dependencies.preloadDelay] {
                // The task gets the weak session and a token through which rootTasks_ can ask it
                // to stop. The step uses executor_ and rootTasks_ through this, so the
                // AppEnvironment must still exist when it runs.
                OrvoRuntime::spawn(preloadTask(executor_, session, delay, rootTasks_.get_token()),
                                   "speech model preload");
            });
    }
}

// Does nothing without a persistent store, which holds the queue, or with a sample session, which
// cannot transcribe it.
void AppEnvironment::wireQueuedTranscripts(const Wiring::Run& run,
                                           const std::shared_ptr<LiveSession>& live,
                                           const Wiring::Stored& stored,
                                           const std::shared_ptr<ModelRef>& modelRef) {
    const auto& later = run.later;
    const auto& persistent = stored.persistent;
    // Meetings recorded without their speech models get their transcripts.
    if (persistent)
        if (const auto capture = std::dynamic_pointer_cast<OrvoCapture::CaptureLiveSession>(live))
            later([this, session = std::weak_ptr<OrvoCapture::CaptureLiveSession>(capture),
                   library = std::weak_ptr<PersistentMeetingStore>(persistent), modelRef] {
                // Both are locked for the length of this step; if either is gone the queue is left
                // untouched for now.
                const auto running = session.lock();
                const auto queue = library.lock();
                if (!running || !queue) return;
                // The progress callback shares ownership of the store, so the store lives as long
                // as progress can be reported to it. The model is looked up afresh on each call,
                // since it may have gone in between.
                OrvoCapture::Capture::transcribeQueued(
                    executor_, *running, queue,
                    [modelRef, queue](const OrvoCapture::PendingTranscripts::Progress& progress) {
                        // The store is told first and whether or not there is a model; the model's
                        // display follows only while one exists.
                        queue->setTranscriptProgress(progress);
                        if (const auto model = modelRef->get())
                            recordingOf(*model).reportTranscriptProgress(progress);
                    },
                    [modelRef](const std::string& message) {
                        // Without a model there is nowhere to show the failure, and the message is
                        // dropped.
                        if (const auto model = modelRef->get())
                            toastsOf(*model).showFailureToast(message);
                    });
            });
}

}  // namespace Orvo
