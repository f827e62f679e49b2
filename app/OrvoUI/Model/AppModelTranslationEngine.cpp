// The translation engine as the model sees it: whether it can run, its
// download, losing it, one text through it, and how much of the machine it
// may hold while a recording runs.

#include "OrvoUI/Model/AppModel.h"
#include "OrvoUI/Model/AppModelToasts.h"

namespace OrvoUI::Model {

using EngineKind = TranslationEngineState::Kind;

// Connects translation to its settings, its engine and the memory it may hold. The hooks compare
// the old value with the new one first, so setting an equal value triggers nothing. A download
// moves the engine state from needsDownload or failed to downloading, and losing the engine clears
// it and fails whatever waits on it. applyResidency works out from the recording, the speech
// models and the residency setting what may run now, and has to be called again whenever one of
// these changes.
void AppModel::installTranslationHooks() {
    translationDestination.setHook([this](TranslationDestination old) {
        if (old != translationDestination.get()) translationTargetChanged();
    });
    modelResidency.setHook([this](const ModelResidency& old) {
        if (old == modelResidency.get()) return;
        applyResidency();
        if (hooks.onResidencyChange) hooks.onResidencyChange(modelResidency.get());
    });
    autoTranslateTranscript.setHook([this](bool old) {
        const bool on = autoTranslateTranscript.get();
        if (old == on) return;
        if (on) {
            if (translationEngine.get().kind == EngineKind::needsDownload) {
                downloadTranslationModel();
            }
            warmUpTranslation();
            liveLinesChanged();
        }
        // Needed when switching off as well as on, since the plan for speakers depends on this
        // setting.
        applyResidency();
        if (hooks.onTranslationPreferencesChange) hooks.onTranslationPreferencesChange();
    });
    installTranslationPreferenceHooks();
}

const TranslationCoordinator::Engine& AppModel::translateTexts() const {
    assertMainThread();
    return translateTexts_;
}

void AppModel::setTranslateTexts(TranslationCoordinator::Engine engine) {
    assertMainThread();
    // The engine is kept in two places: translateOne reads this one and the queue uses the
    // coordinator's. Both have to change together, and an empty engine means there is none.
    translateTexts_ = std::move(engine);
    translations_->setEngine(translateTexts_);
}

std::string AppModel::translationTargetCode() const {
    return std::string(rawValue(translationDestination.get()));
}

void AppModel::warmUpTranslation() const {
    if (const auto& warmUp = translations_->warmUp()) warmUp();
}

bool AppModel::translatorAvailable() {
    assertMainThread();
    const TranslationEngineState state = translationEngine.get();
    switch (state.kind) {
        case EngineKind::notLoaded:
        case EngineKind::loading:
        case EngineKind::ready:
            // Not attached yet is fine: the engine loads on first use.
            return true;
        case EngineKind::unavailable:
        case EngineKind::failed:
            toasts().showToast(state.label());
            return false;
        case EngineKind::downloading:
            toasts().showToast("The translation model is still downloading.");
            return false;
        case EngineKind::needsDownload:
            toasts().showToast(
                "Downloading the translation model (1.7 GB). Translating starts when it is ready.");
            // This moves the state to downloading, so asking again shows the other toast instead
            // of starting a second download.
            downloadTranslationModel();
            return false;
    }
    return false;
}

void AppModel::downloadTranslationModel() {
    assertMainThread();
    const EngineKind kind = translationEngine.get().kind;
    // Accepting failed makes this the retry as well; in the other states the call does nothing.
    if (kind != EngineKind::needsDownload && kind != EngineKind::failed) return;
    // Set before the hook runs, so a state the hook reports straight away is not overwritten and a
    // repeated call stops at the check above.
    translationEngine.set(TranslationEngineState::downloading({}));
    if (hooks.onDownloadTranslator) hooks.onDownloadTranslator();
}

void AppModel::setTranslationUnavailable(const std::string& reason) {
    assertMainThread();
    translationEngine.set(TranslationEngineState::unavailable(reason));
    setTranslateTexts({});
    // Has to be read before the two calls below, which end the very work it looks for. The toast
    // is shown only if something was waiting; otherwise the engine state alone carries the reason.
    const bool waiting = translations_->isBusy() || !translatingParagraphs.get().empty();
    translations_->failWaiting();
    failTranslatingParagraphs();
    if (waiting) toasts().showToast(reason);
}

// Clears the engine and fails the waiting work as setTranslationUnavailable does, but without a
// toast, and leaves a state from which a download can start.
void AppModel::setTranslationNeedsDownload() {
    assertMainThread();
    translationEngine.set(TranslationEngineState::needsDownload());
    setTranslateTexts({});
    translations_->failWaiting();
    failTranslatingParagraphs();
}

// Equal source and target give the text back even when there is no engine. Otherwise a missing
// engine, a missing result and an empty one all reach the caller as TranslationUnavailable, thrown
// when the task is awaited.
QCoro::Task<std::string> AppModel::translateOne(std::string text, std::string source) {
    assertMainThread();
    // Everything the call needs is read now: after the suspension the model
    // may be gone, and nothing below touches it.
    std::string target = translationTargetCode();
    if (source == target) co_return text;
    TranslationCoordinator::Engine engine = translateTexts_;
    if (!engine) throw TranslationUnavailable();
    std::vector<TranslationCoordinator::Request> requests{
        {std::move(text), std::move(source), std::move(target)}};
    auto call = [engine = std::move(engine), requests = std::move(requests)] {
        return engine(requests);
    };
    const std::vector<std::optional<std::string>> results =
        co_await environment_.executor.runInBackground(std::move(call));
    // An empty text is no translation, as the line queue treats it.
    if (results.empty() || !results.front() || results.front()->empty()) {
        throw TranslationUnavailable();
    }
    co_return *results.front();
}

void AppModel::applyResidency() {
    assertMainThread();
    const LiveState state = live_->state();
    const bool recording = state == LiveState::recording || state == LiveState::paused;
    // A recording counts the speech models as resident even before they report ready, so the plan
    // does not change midway when they do.
    const bool speechResident =
        recording || live_->speechModels().kind == SpeechModelState::Kind::ready;
    const ModelResidency& residency = modelResidency.get();
    const ModelResidency::TranslationPlan plan = residency.translation(speechResident);
    translationPlan.set(plan);
    // With automatic translation off, translation takes no memory while the
    // recording runs.
    const bool speakers = residency.speakersInBackground(
        autoTranslateTranscript.get() ? plan : ModelResidency::TranslationPlan::afterRecording);
    // This setter and the one below are called only for a changed value, so applying the same
    // residency again disturbs nothing.
    if (live_->speakersInBackground() != speakers) live_->setSpeakersInBackground(speakers);
    // Translations are held back only while a recording runs or is paused. Once it is over, the
    // next call here computes false and releases them, even if the plan is still afterRecording.
    const bool held = recording && plan == ModelResidency::TranslationPlan::afterRecording;
    if (translations_->held() != held) translations_->setHeld(held);
}

std::string AppModel::translationPlanLabel() const {
    assertMainThread();
    return modelResidency.get().describe(translationPlan.get());
}

}  // namespace OrvoUI::Model
