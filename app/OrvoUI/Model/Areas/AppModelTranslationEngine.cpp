// The translation engine as the model sees it: whether it can run, its
// download, losing it, one text through it, and how much of the machine it
// may hold while a recording runs.

#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/ModelResidency.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/TranslationUnavailable.h"

namespace OrvoUI::Model {

using EngineKind = TranslationEngineState::Kind;

AppModelTranslation::AppModelTranslation(AppModel& model, AppModelToasts& toasts,
                                         AppModelNavigation& navigation, AppModelContext& context)
    : AppModelArea(model), toasts_(toasts), navigation_(navigation), context_(context) {}

// The second hook keeps a reference to `hooks` and looks up its callback at the moment of the
// change, so the struct must outlive these fields, and a callback assigned after this call is
// still found. Both hooks compare the old value with the new one, so setting the same value again
// does no work.
void AppModelTranslation::installHooks(const AppModelHooks& hooks) {
    translationDestination.setHook([this](TranslationDestination old) {
        if (old != translationDestination.get()) translationTargetChanged();
    });
    autoTranslateTranscript.setHook([this, &hooks](bool old) {
        const bool on = autoTranslateTranscript.get();
        if (old == on) return;
        if (on) {
            // Turning the switch on starts a download only from needsDownload. After a failed one
            // it starts none, although downloadTranslationModel would accept that state too.
            if (translationEngine.get().kind == EngineKind::needsDownload) {
                downloadTranslationModel();
            }
            warmUpTranslation();
            liveLinesChanged();
        }
        // Runs for off as well as on, because the choice about speakers in applyResidency depends
        // on this preference.
        applyResidency();
        if (hooks.onTranslationPreferencesChange) hooks.onTranslationPreferencesChange();
    });
    installPreferenceHooks(hooks);
}

// By the time the callback runs, translationPlan and the live session already follow the new
// budget. An equal budget ends here and is not reported.
void AppModelTranslation::residencyDidChange(const ModelResidency& old) {
    const ModelResidency& residency = modelResidencyOf(model_);
    if (old == residency) return;
    applyResidency();
    if (hooks().onResidencyChange) hooks().onResidencyChange(residency);
}

const TranslationCoordinator::Engine& AppModelTranslation::translateTexts() const {
    assertMainThread();
    return translateTexts_;
}

void AppModelTranslation::setTranslateTexts(TranslationCoordinator::Engine engine) {
    assertMainThread();
    translateTexts_ = std::move(engine);
    // Passes the member on, since the parameter has been moved from by now.
    translations().setEngine(translateTexts_);
}

std::string AppModelTranslation::translationTargetCode() const {
    return std::string(rawValue(translationDestination.get()));
}

void AppModelTranslation::warmUpTranslation() const {
    if (const auto& warmUp = translations().warmUp()) warmUp();
}

bool AppModelTranslation::translatorAvailable() {
    assertMainThread();
    const TranslationEngineState state = translationEngine.get();
    switch (state.kind) {
        case EngineKind::notLoaded:
        case EngineKind::loading:
        case EngineKind::ready:
            // Not attached yet is fine: the engine loads on first use.
            return true;
        // A failed engine is only reported here; no new download is started.
        case EngineKind::unavailable:
        case EngineKind::failed:
            toasts_.showFailureToast(state.label());
            return false;
        case EngineKind::downloading:
            toasts_.showGuidanceToast("The translation model is still downloading.");
            return false;
        case EngineKind::needsDownload:
            toasts_.showGuidanceToast(
                "Downloading the translation model (1.7 GB). Translating starts when it is ready.");
            // Moves the state to downloading, so a second request gets the "still downloading"
            // toast instead of starting another download.
            downloadTranslationModel();
            return false;
    }
    return false;
}

void AppModelTranslation::downloadTranslationModel() {
    assertMainThread();
    const EngineKind kind = translationEngine.get().kind;
    if (kind != EngineKind::needsDownload && kind != EngineKind::failed) return;
    // Set before the callback, so a repeated call returns at the check above and a state the
    // callback reports at once is not overwritten.
    translationEngine.set(TranslationEngineState::downloading({}));
    if (hooks().onDownloadTranslator) hooks().onDownloadTranslator();
}

void AppModelTranslation::setTranslationUnavailable(const std::string& reason) {
    assertMainThread();
    // State and engine change before any work is failed, so whatever reacts to the failures
    // already finds no engine.
    translationEngine.set(TranslationEngineState::unavailable(reason));
    setTranslateTexts({});
    // Read before the two calls below, which fail the very work it asks about.
    const bool waiting = translations().isBusy() || !translatingParagraphs.get().empty();
    translations().failWaiting();
    failTranslatingParagraphs();
    if (waiting) toasts_.showFailureToast(reason);
}

void AppModelTranslation::setTranslationNeedsDownload() {
    assertMainThread();
    translationEngine.set(TranslationEngineState::needsDownload());
    setTranslateTexts({});
    translations().failWaiting();
    failTranslatingParagraphs();
}

QCoro::Task<std::string> AppModelTranslation::translateOne(std::string text, std::string source) {
    assertMainThread();
    // Everything the call needs is read now: after the suspension the model
    // may be gone, and nothing below touches it.
    std::string target = translationTargetCode();
    // Compared before the engine is looked at, so a "vi" text with "vi" as the target comes back
    // even when no engine is attached.
    if (source == target) co_return text;
    // A copy, because setTranslateTexts may replace the member while this call is still running in
    // the background.
    TranslationCoordinator::Engine engine = translateTexts_;
    if (!engine) throw TranslationUnavailable();
    std::vector<TranslationCoordinator::Request> requests{
        {std::move(text), std::move(source), std::move(target)}};
    // The closure owns the engine and the single request, so the background call reads nothing of
    // the model.
    auto call = [engine = std::move(engine), requests = std::move(requests)] {
        return engine(requests);
    };
    const std::vector<std::optional<std::string>> results =
        co_await environment().executor.runInBackground(std::move(call));
    // An empty text is no translation, as the line queue treats it.
    if (results.empty() || !results.front() || results.front()->empty()) {
        throw TranslationUnavailable();
    }
    co_return *results.front();
}

// Works from the current state each time and can be repeated freely. The hold and the speaker
// setting are written only when they differ.
void AppModelTranslation::applyResidency() {
    assertMainThread();
    const LiveState state = live().state();
    // A paused recording counts as a running one and keeps its hold.
    const bool recording = state == LiveState::recording || state == LiveState::paused;
    // During a recording the speech models count as loaded even before they report ready.
    const bool speechResident =
        recording || live().speechModels().kind == SpeechModelState::Kind::ready;
    const ModelResidency& residency = modelResidencyOf(model_);
    const ModelResidency::TranslationPlan plan = residency.translation(speechResident);
    // The plan shown ignores the automatic switch. With the switch off and a plan of run, this
    // stays run while speakers are decided as for afterRecording.
    translationPlan.set(plan);
    // With automatic translation off, translation takes no memory while the
    // recording runs.
    const bool speakers = residency.speakersInBackground(
        autoTranslateTranscript.get() ? plan : ModelResidency::TranslationPlan::afterRecording);
    if (live().speakersInBackground() != speakers) live().setSpeakersInBackground(speakers);
    // Plan afterRecording while recording gives true; once the recording has ended the next call
    // gives false under any plan and releases the queue.
    const bool held = recording && plan == ModelResidency::TranslationPlan::afterRecording;
    if (translations().held() != held) translations().setHeld(held);
}

// Describes the plan applyResidency last stored, in the words of the current budget, without
// working it out again.
std::string AppModelTranslation::translationPlanLabel() const {
    assertMainThread();
    return modelResidencyOf(model_).describe(translationPlan.get());
}

}  // namespace OrvoUI::Model
