#include "Orvo/Wiring/Run.h"

namespace Orvo {

namespace {

using OrvoBackend::Adapters::BackendServices;
using OrvoStore::UI::PersistentMeetingStore;
using namespace OrvoUI::Model;
using namespace Wiring;

}  // namespace

void AppEnvironment::wireTranslation(const Wiring::Run& run,
                                     const std::shared_ptr<BackendServices>& backend,
                                     const std::shared_ptr<ModelRef>& modelRef) {
    const auto& environment = run.environment;
    const auto& settings = run.settings;
    const auto& dependencies = run.dependencies;
    const auto& later = run.later;
    const auto& options = run.options;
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
}

}  // namespace Orvo
