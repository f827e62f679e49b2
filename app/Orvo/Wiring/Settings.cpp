#include "Orvo/Wiring/Run.h"

#include "Orvo/ModelThreads.h"
#include "Orvo/PreferenceWiring.h"
#include "Orvo/TestHooks.h"

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"

#include <map>
#include <string>
#include <utility>

namespace Orvo {

namespace {

using OrvoBackend::Adapters::BackendServices;
using OrvoStore::UI::PersistentMeetingStore;
using namespace OrvoUI::Model;
using namespace Wiring;

}  // namespace

void AppEnvironment::wirePreferences(const Wiring::Run& run,
                                     const std::shared_ptr<AppModel>& model) {
    const auto& settings = run.settings;
    const auto& options = run.options;
    const int cores = run.cores;
    // 23a. The user's settings, then the audio retention and the launch's
    // clean-up. Model downloads live in the app's own data folder whatever
    // library is open; UI tests leave it alone.
    applyCapturePreferences(*model, settings, options.uiTesting);
    // The threads' choice, kept and handed to the engine when it changes;
    // an engine whose module is not open yet keeps it until it opens.
    if (!options.uiTesting) {
        useModelThreads(*model, applyModelThreads(*settings, *engine_, cores));
        hooksOf(*model).onModelThreadsChange = [settings, engine = engine_](int threads) {
            saveModelThreads(*settings, threads);
            engine->setModelThreads(threads);
        };
    }
}

void AppEnvironment::wireUserChanges(const Wiring::Run& run, const Wiring::Stored& stored,
                                     const std::shared_ptr<AppModel>& model) {
    const auto& environment = run.environment;
    const auto& settings = run.settings;
    const auto& options = run.options;
    const auto& store = stored.store;
    // 24. What the user changes is kept, outside UI tests.
    if (!options.uiTesting) {
        hooksOf(*model).onNewMeetingsAIChange = [settings](bool on) {
            settings->setBoolean("OrvoNewMeetingsAI", on);
        };
        hooksOf(*model).onOnboardingFinished = [settings] {
            settings->setBoolean("OrvoOnboardingCompleted", true);
        };
    }
    if (options.uiTesting) applyUITestHooks(*model, store, environment);

    // 25. End-to-end runs may start with the agent on, over one folder.
    if (options.realE2E) applyEndToEndHooks(*model, environment);
}

void AppEnvironment::wirePanelWidths(const Wiring::Run& run,
                                     const std::shared_ptr<AppModel>& model) {
    const auto& settings = run.settings;
    const auto& options = run.options;
    // 33. The panels keep the widths the user gave them.
    if (!options.uiTesting) {
        if (auto widths = settings->numberMap(AppModelLayout::panelWidthsKey))
            layoutOf(*model).restorePanelWidths(std::move(*widths));
        hooksOf(*model).onPanelWidthsChange =
            [settings](const std::map<std::string, double>& widths) {
                settings->setNumberMap(AppModelLayout::panelWidthsKey, widths);
            };
    }
}

}  // namespace Orvo
