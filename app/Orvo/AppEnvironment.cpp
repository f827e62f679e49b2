#include "Orvo/AppEnvironment.h"

#include "Orvo/ModelRef.h"
#include "Orvo/StartupTasks.h"
#include "Orvo/Wiring/Run.h"

#include "OrvoEngine/EngineModule.h"

#include <utility>

namespace Orvo {

using namespace OrvoUI::Model;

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
    // 1. The run's mode; 2. the service; 3. usage analytics, one client per process.
    Wiring::Run run = Wiring::runOf(environment, settings, dependencies);
    const auto backend = wireService(run);
    makeAnalytics(run, backend);
    // 4. The box the hooks reach the model through.
    auto modelRef = std::make_shared<ModelRef>();
    // 5-10. The services the model is made of.
    const auto stored = wireStore(run, backend, modelRef);
    auto live = wireLiveSession(run, backend, stored, modelRef);
    const auto ask = wireAsk(backend, stored, live.session, modelRef);
    const auto accounts = wireAccount(run, backend);
    const auto device = wireDevice(run, stored);
    // 11-17. The model, its agent, regions, sample device and gates.
    const auto model = wireModel(run, stored, live.session, ask, accounts, device);
    wireAgent(run, backend, stored, model, modelRef);
    wireRegions(run, backend, model, modelRef);
    wireSampleDevice(device, model, modelRef);
    wireGates(run, backend, model);
    // 18, 20. The model is there for the hooks.
    modelRef->model = model;
    wireAssistants(run, backend, stored, model, modelRef);
    model_ = model;
    startUpdateChecks(run, accounts.updater);
    // 22-25. Presets, the user's settings and what the launch cleans up.
    wireSamplePresets(stored, model);
    wireNewMeetingsAI(run, live.session, model);
    wirePreferences(run, model);
    wireNoiseFilters(run, live.session, std::move(live.captureEnvironment), modelRef);
    wireRetention(run, stored, model);
    wireUserChanges(run, stored, model);
    // 26-29. Translation, the speech models and their warm-up.
    wireTranslation(run, backend, modelRef);
    wireSpeechModels(run, backend, model, modelRef);
    wireDeviceFrontEnd(run, device, model, modelRef);
    wirePreload(run, live.session, model);
    wireQueuedTranscripts(run, live.session, stored, modelRef);
    // 30-35. The launch's notices, demo meetings, panels, analytics, data mode.
    wireFirstMeasurement(run, modelRef);
    announceLibraryFallback(stored, model);
    wireDemoMeetings(run, stored, model);
    wirePanelWidths(run, model);
    attachAnalytics(run, model);
    describeDataMode(run, stored, model);
    built_ =
        Built{run.options, backend, stored.persistent, run.liveCapture, stored.library.temporary};
    return model;
}

}  // namespace Orvo
