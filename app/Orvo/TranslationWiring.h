#pragma once
// Connects the on-device translation engines to the application model: picks
// the in-process or the helper engine, keeps the one active engine of the
// process, fills the model's translation hooks with closures over it, shows
// its load state on the model and keeps its idle and memory-pressure
// unloading running. UI-test runs get a scripted engine instead.
//
// One object per process, made and called on the main thread. Every engine
// call runs in a main-thread task that awaits it, so configuring never waits;
// the engine's state reports are moved to the main thread and count only
// while their engine is still the active one.

#include "Orvo/LocalTranslationEngine.h"
#include "Orvo/MemoryPressureSource.h"
#include "Orvo/TranslatorHousekeeping.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "OrvoUI/Model/TranslationEngineState.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {
class AppModel;
}

namespace OrvoEngine {
class SpeechEngine;
}

namespace Orvo {

class TranslationWiring {
  public:
    using Environment = std::map<std::string, std::string>;
    using MakeEngine = std::function<std::shared_ptr<LocalTranslationEngine>(
        OrvoRuntime::MainExecutor&, const Environment&)>;

    // Where engines and the pressure source come from; the standard ones are
    // the app's own (InProcessTranslator::from over the speech engine,
    // LocalM2M100Translator::from and the system's memory pressure).
    struct Factories {
        MakeEngine inProcess;
        MakeEngine helper;
        std::function<std::shared_ptr<MemoryPressureSource>(OrvoRuntime::MainExecutor&)> pressure;
    };
    static Factories standard(std::shared_ptr<OrvoEngine::SpeechEngine> engine);

    // The results of one batch, one per request, none where it failed; may
    // throw to fail the whole batch.
    using Results = std::vector<std::optional<std::string>>;
    using AsyncBatch = std::function<QCoro::Task<Results>(
        std::vector<OrvoUI::Model::TranslationCoordinator::Request>)>;

    static constexpr std::string_view notInstalledMessage = "Translation model not installed";
    static constexpr std::string_view failedMessage = "Translation model couldn\u2019t start";
    static constexpr std::string_view mockPrefix = "Mock translation: ";
    static constexpr int defaultUITestDelayMS = 150;
    static constexpr double simulatedDownloadSeconds = 1.2;

    TranslationWiring(OrvoRuntime::MainExecutor& executor, Factories factories);
    ~TranslationWiring();

    TranslationWiring(const TranslationWiring&) = delete;
    TranslationWiring& operator=(const TranslationWiring&) = delete;

    // `deliveryPending`: model bundles are still to come (a service exists
    // and the first speech setup is not done).
    void configureTranslation(OrvoUI::Model::AppModel& model, const Environment& environment,
                              bool uiTesting, bool deliveryPending);

    // Whether the translation model may be fetched from the service; set
    // before the first configuration, so that a missing model can be offered
    // for download at once.
    bool canDownloadTranslation() const { return canDownloadTranslation_; }
    void setCanDownloadTranslation(bool can) { canDownloadTranslation_ = can; }

    std::shared_ptr<LocalTranslationEngine> activeTranslator() const;
    // Lets the active engine go (it is unloaded), as when its files are
    // deleted.
    void clearActiveTranslator() { setActiveTranslator(nullptr); }
    // Bytes the active engine holds outside the app's process, if any.
    std::optional<std::int64_t> translatorFootprint() const;

    // The model's view of an engine's own state.
    static OrvoUI::Model::TranslationEngineState engineState(LocalTranslationState state);
    // ORVO_UITEST_TRANSLATION_DELAY_MS: an integer with an optional sign,
    // anything else the default; below zero waits nothing.
    static int uiTestDelayMS(const std::optional<std::string>& value);
    // The scripted batch of UI tests: waits `delayMS` on the executor, then
    // answers "Mock translation: " and the text, or a failed item where the
    // failure text is "1" or is found in the text. Never throws.
    static AsyncBatch scriptedBatch(OrvoRuntime::MainExecutor& executor, int delayMS,
                                    std::optional<std::string> failure);
    // The engine's batch as the model's engine sees it: each request an
    // item, each failed item a failed result; a failure of the whole batch
    // is thrown.
    static AsyncBatch engineBatch(std::shared_ptr<LocalTranslationEngine> engine);
    // The workers waiting for a batch, released with a failure once their
    // wiring ends: the main loop that would answer them has stopped.
    class Waiters;
    // The model calls its engine on a worker thread and waits for the
    // answer; this runs `batch` in a main-thread task and hands its result
    // (or failure) back to the waiting worker.
    static OrvoUI::Model::TranslationCoordinator::Engine onMainThread(
        OrvoRuntime::MainExecutor& executor, AsyncBatch batch,
        std::shared_ptr<Waiters> waiters = nullptr);

  private:
    struct Shared;

    void configureEngine(OrvoUI::Model::AppModel& model,
                         std::shared_ptr<LocalTranslationEngine> engine,
                         const Environment& environment);
    void configureScripted(OrvoUI::Model::AppModel& model, const Environment& environment);
    void setActiveTranslator(std::shared_ptr<LocalTranslationEngine> engine);
    void startTranslatorHousekeeping();

    OrvoRuntime::MainExecutor& executor_;
    Factories factories_;
    // Held by the hooks weakly, so that none of them outlives this object.
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<TranslatorHousekeeping> housekeeping_;
    std::shared_ptr<Waiters> waiters_;
    bool canDownloadTranslation_ = false;
};

}  // namespace Orvo
