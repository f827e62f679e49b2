/*
 * Connects question answering, the agent and the assistants to the service where there is one, and
 * otherwise to samples or a script, or leaves them unset. Asking and the agent need both a backend
 * and the persistent store, while the assistants need only the backend. wireAsk works without the
 * model itself and passes on modelRef for later use; the other two steps take the finished model
 * and set its hooks.
 */
#include "Orvo/Wiring/Run.h"

#include "Orvo/AskProviders.h"
#include "Orvo/ModelHooks.h"
#include "Orvo/ServiceHooks.h"

#include "OrvoBackend/Agent/AgentRunner.h"
#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/SampleData/SampleAgent.h"
#include "OrvoUI/Model/SampleData/SampleAskService.h"
#include "OrvoUI/Model/Services/AgentSession.h"

#include <utility>

namespace Orvo {

namespace {

using OrvoBackend::Adapters::BackendServices;
using OrvoStore::UI::PersistentMeetingStore;
using namespace OrvoUI::Model;
using namespace Wiring;

// What the model keeps alive without reading it: the agent runner and the
// backend the hooks reach.
struct KeptAlive {
    // Null unless both a backend and a persistent store were there; the holder itself is made in
    // either case.
    std::shared_ptr<OrvoBackend::Agent::AgentRunner> runner;
    std::shared_ptr<BackendServices> backend;
};

}  // namespace

std::shared_ptr<AskService> AppEnvironment::wireAsk(const std::shared_ptr<BackendServices>& backend,
                                                    const Wiring::Stored& stored,
                                                    const std::shared_ptr<LiveSession>& live,
                                                    const std::shared_ptr<ModelRef>& modelRef) {
    const auto& persistent = stored.persistent;
    const auto& store = stored.store;
    // 8. Question answering.
    std::shared_ptr<AskService> ask;
    // Real answers draw on the stored meetings, so a backend without a persistent store still gets
    // the sample service.
    if (backend && persistent) {
        auto providers = askServiceProviders(store, persistent, live, modelRef);
        auto service =
            backend->uiAskService(std::move(providers.transcript), std::move(providers.library),
                                  std::move(providers.notes));
        // Set while the concrete type is at hand: after the assignment below only the AskService
        // interface is left.
        service->service()->setSuggestsAnswers(suggestsAnswers(modelRef));
        ask = std::move(service);
    } else {
        ask = std::make_shared<SampleAskService>(executor_, 0.7);
    }
    return ask;
}

void AppEnvironment::wireAgent(const Wiring::Run& run,
                               const std::shared_ptr<BackendServices>& backend,
                               const Wiring::Stored& stored, const std::shared_ptr<AppModel>& model,
                               const std::shared_ptr<ModelRef>& modelRef) {
    const auto& settings = run.settings;
    const auto& options = run.options;
    const bool standalone = run.standalone;
    const auto& persistent = stored.persistent;
    // 13, 15. The agent.
    auto kept = std::make_shared<KeptAlive>();
    kept->backend = backend;
    if (backend && persistent) {
        kept->runner = std::make_shared<OrvoBackend::Agent::AgentRunner>(
            backend->client(), std::make_shared<StoreAgentEnvironment>(persistent), executor_);
        // Given before attach, so the runner is complete when the model's agent first gets hold of
        // it.
        kept->runner->pictureReader = pictureReader(backend);
        kept->runner->attach(agentOf(*model));
        // The saved session is restored before onChange is installed; the other way round,
        // restoring could trigger a save of a half-restored session.
        restoreAgentSession(agentOf(*model), *settings);
        // The model owns the agent and with it this hook, so the hook reaches the model through
        // modelRef; a shared pointer to the model here would keep it alive through itself. When
        // modelRef has no model, the change is not saved.
        agentOf(*model).onChange = [modelRef, settings] {
            if (const auto model = modelRef->get()) storeAgentSession(agentOf(*model), *settings);
        };
    }
    // Assigned even without a runner, since the backend also has to live as long as the model's
    // hooks may use it.
    model->agentRunner = kept;
    // The sample agent steps in only where no runner was attached: a forceSample run with a
    // backend and a store keeps the real one, and a standalone run gets neither.
    if ((options.uiTesting || options.forceSample) && !kept->runner && !standalone)
        SampleAgent::attach(agentOf(*model), executor_, "loan", "l7");
    // Simulated speech models are waited for even over sample data.
    if (options.uiTesting && options.simulatedSpeech)
        recordingOf(*model).enforceModelReadiness(true);
}

void AppEnvironment::wireAssistants(const Wiring::Run& run,
                                    const std::shared_ptr<BackendServices>& backend,
                                    const Wiring::Stored& stored,
                                    const std::shared_ptr<AppModel>& model,
                                    const std::shared_ptr<ModelRef>& modelRef) {
    const auto& options = run.options;
    const auto& store = stored.store;
    // 19. Pictures and summary edits go through the service; a UI test
    // answers from a script.
    if (backend) {
        // The backend is tested first, so a UI test that has one uses the service and not the
        // script.
        hooksOf(*model).pictureReader = pictureReader(backend);
        hooksOf(*model).summaryAssistant = serviceSummaryAssistant(backend, store, modelRef);
    } else if (options.uiTesting) {
        // The script covers summary edits only; the picture reader stays unset here. Outside UI
        // tests a run without a backend gets neither hook.
        hooksOf(*model).summaryAssistant = cannedSummaryAssistant(executor_, modelRef);
    }
}

}  // namespace Orvo
