#pragma once
// On-device translation of the application model. The engine's state, the
// gate every operation the user starts passes before any engine work, and
// the plan beside a recording that follows the model's memory budget
// (AppModelTranslationEngine.cpp); the transcript's line, refined-paragraph
// and selection translations, kept in the store and restored from it
// (AppModelTranscriptTranslation.cpp); the user's translation preferences
// (AppModelTranslationPreferences.cpp); and the live feed with what the
// transcript views read (AppModelLiveTranslation.cpp). Work starts only from
// the user's commands and the live feed; automatic requests fail silently,
// the user's own ones with a toast. Results that come back after their
// paragraph was hidden, asked again or re-targeted are dropped.
//
// A paragraph is keyed by "p." and its first line's id, under the standard
// grouping of a fresh paragrapher whatever the views show; a selection's
// reveal runs under "selection:" and its paragraph's key. Reached as
// `model.translation()`; main thread only, as the model is.

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelTranslationTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ModelResidency.h"
#include "OrvoUI/Model/ParagraphRecords.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/TranscriptParagraph.h"
#include "OrvoUI/Model/TranslationBlock.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "OrvoUI/Model/TranslationEngineState.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoUI::Model {

class AppModel;
class AppModelContext;
class AppModelNavigation;
class AppModelToasts;
struct AppModelHooks;

namespace ContractKit {
class AppModelTesting;
}

class AppModelTranslation final : public AppModelArea {
  public:
    using Topic = AppModelTranslationTopic;

    AppModelTranslation(AppModel& model, AppModelToasts& toasts, AppModelNavigation& navigation,
                        AppModelContext& context);

    Observed<AppModelTranslation, TranslationEngineState> translationEngine{
        *this, Topic::translationEngine, TranslationEngineState::loading()};
    Observed<AppModelTranslation, ModelResidency::TranslationPlan> translationPlan{
        *this, Topic::translationPlan, ModelResidency::TranslationPlan::run};
    // A change re-targets everything (translationTargetChanged).
    Observed<AppModelTranslation, TranslationDestination> translationDestination{
        *this, Topic::translationDestination, TranslationDestination::vietnamese};
    // Turned on, it starts a needed download and warms the engine up; either
    // way it re-plans and is told to onTranslationPreferencesChange.
    Observed<AppModelTranslation, bool> autoTranslateTranscript{
        *this, Topic::autoTranslateTranscript, false};
    // Refined translations by paragraph key, or the part revealed so far.
    Observed<AppModelTranslation, std::map<std::string, std::string>> translatedParagraphs{
        *this, Topic::translatedParagraphs};
    Observed<AppModelTranslation, std::set<std::string>> translatingParagraphs{
        *this, Topic::translatingParagraphs};
    Observed<AppModelTranslation, std::set<std::string>> failedParagraphs{*this,
                                                                          Topic::failedParagraphs};
    // By paragraph key; `translated` is empty while it runs. Never stored.
    Observed<AppModelTranslation, std::map<std::string, TranslationSelection>> translatedSelections{
        *this, Topic::translatedSelections};

    static constexpr double revealStepSeconds = 0.055;
    // The attached engine, called off the main thread; it must not touch the
    // model. Every assignment, none included, also becomes the coordinator's
    // engine.
    const TranslationCoordinator::Engine& translateTexts() const;
    void setTranslateTexts(TranslationCoordinator::Engine engine);

    // The raw value of translationDestination ("vi", "en", ...).
    std::string translationTargetCode() const;
    // false, with the reason as a toast, while the engine cannot run; a
    // missing model also starts its download.
    bool translatorAvailable();
    // Only from needsDownload or failed.
    void downloadTranslationModel();
    // Both detach the engine and fail the queued lines and the paragraphs
    // being refined; only the first says why, and only when work was waiting.
    void setTranslationUnavailable(const std::string& reason);
    void setTranslationNeedsDownload();
    // One text into the current target. The same language comes back as
    // given; no engine, or no result from it, throws TranslationUnavailable;
    // the engine's own error is thrown on.
    QCoro::Task<std::string> translateOne(std::string text, std::string source);
    // The plan from the session's state and speech models and the model's
    // memory budget, and whether speakers are identified and lines
    // translated during a recording.
    void applyResidency();
    std::string translationPlanLabel() const;

    // Queueing lines in the coordinator; each passes the gate.
    void translateAll();
    void translateLines(const std::vector<TranscriptLine>& lines,
                        const std::optional<std::string>& meetingID,
                        TranslationCoordinator::Priority priority);
    void requestTranslations(const std::vector<TranscriptParagraph>& paragraphs);
    void retryTranslation(const TranscriptParagraph& paragraph);
    // A refined translation of the paragraph as one text.
    void requestTranslation(const TranscriptParagraph& paragraph, bool automatic);
    void retranslate(const TranscriptParagraph& paragraph, bool wholeParagraph);
    // "Hide translation": in memory and in the store, lines included.
    void clearParagraphTranslation(const std::string& key);
    void requestSelectionTranslation(const TranscriptParagraph& paragraph,
                                     const std::string& selection);
    void clearSelectionTranslation(const std::string& key);
    // Stored at once when the paragraph belongs to a stored meeting, then
    // shown word by word.
    void revealParagraphTranslation(const std::string& text, const std::string& key);
    void revealSelectionTranslation(const std::string& text, const std::string& original,
                                    const std::string& key);
    // In place at once, ending a running reveal.
    void setParagraphTranslation(const std::string& text, const std::string& key);
    void setSelectionTranslation(const std::string& text, const std::string& original,
                                 const std::string& key);
    void translationDidFail(const std::string& key, bool quietly);
    // The meeting's stored line and paragraph translations for the current
    // target; a paragraph edited since it was translated stays untranslated.
    void restoreStoredTranslations(const std::string& meetingID);
    void translationTargetChanged();
    // Every stored translation, then everything on screen.
    void clearAllTranslations();

    // How the transcript shows translations; off draws no block.
    Observed<AppModelTranslation, TranslationDisplayMode> translationDisplayMode{
        *this, Topic::translationDisplayMode, defaultTranslationDisplayMode};
    // Each finished paragraph of a recording is refined automatically.
    Observed<AppModelTranslation, bool> refineParagraphTranslations{
        *this, Topic::refineParagraphTranslations, false};

    // The user's translation preferences (AppModelTranslationPreferences.cpp)
    // share one callback, onTranslationPreferencesChange, which writes all of
    // them under these keys; the budget goes to onResidencyChange.
    static constexpr std::string_view autoTranslateKey = "OrvoAutoTranslateTranscript";
    static constexpr std::string_view translationDisplayKey = "OrvoTranslationDisplay";
    static constexpr std::string_view translationDestinationKey = "OrvoTranslationDestination";
    static constexpr std::string_view enabledTranslationLanguagesKey = "OrvoTranslationLanguages";
    static constexpr std::string_view refineParagraphsKey = "OrvoTranslationRefineParagraphs";
    // The targets "Translate to" offers; setTranslationLanguage keeps at
    // least one.
    Observed<AppModelTranslation, std::set<TranslationDestination>> enabledTranslationLanguages{
        *this, Topic::enabledTranslationLanguages, defaultEnabledTranslationDestinations()};
    // The offered targets in declaration order, and the current target even
    // when it was withdrawn by other means.
    std::vector<TranslationDestination> translationChoices() const;
    // Offers or withdraws one target. false, changing nothing, when no
    // target would be left; withdrawing the current target moves it to the
    // first remaining one in declaration order.
    bool setTranslationLanguage(TranslationDestination language, bool enabled);
    // Only while downloading: onCancelTranslationDownload, then needsDownload.
    void cancelTranslationDownload();

    // The live feed (AppModelLiveTranslation.cpp): new lines of the recording
    // queued at live priority, finished paragraphs refined, the recording's
    // translations adopted by its stored meeting. One pass after each burst
    // of changes of the session's lines, state and stored meeting, never two
    // at once.
    void liveLinesChanged();

    // What the transcript views draw of a paragraph's translation and the
    // commands they offer on it (AppModelLiveTranslation.cpp).
    std::optional<ParagraphTranslationState> translationState(
        const TranscriptParagraph& paragraph) const;
    struct LineTranslationStates {
        std::map<std::string,
                 std::pair<std::optional<std::string>, std::optional<LineTranslationStatus>>>
            lines;
        std::optional<std::string> paragraph;

        bool operator==(const LineTranslationStates&) const = default;
    };
    // Ignores the display mode.
    LineTranslationStates lineTranslationStates(const TranscriptParagraph& paragraph) const;
    std::optional<std::string> translation(const std::string& lineID) const;
    std::optional<std::string> paragraphTranslation(const std::string& key) const;
    std::optional<TranslationSelection> selectionTranslation(const std::string& key) const;
    // The closures hold the model weakly.
    ParagraphActions::Translation translationActions(
        const TranscriptParagraph& paragraph, std::function<std::vector<TranscriptLine>()> all,
        const std::optional<std::string>& meetingID);
    // Both may load every transcript of the library for a line that is in
    // no open meeting.
    std::optional<std::string> meetingID(const std::string& lineID) const;
    struct StoredParagraph {
        std::string meetingID;
        TranscriptParagraph paragraph;
    };
    std::optional<StoredParagraph> storedParagraph(const std::string& key) const;
    // The fingerprint of a paragraph's lines for a target, stored with its
    // refined translation: any edited, added or removed line changes it.
    static std::string spanKey(const TranscriptParagraph& paragraph, const std::string& target);

    void showTranslations(TranslationDisplayMode mode) { translationDisplayMode.set(mode); }
    void refineParagraphs(bool refine) { refineParagraphTranslations.set(refine); }
    void translateInto(TranslationDestination destination) {
        translationDestination.set(destination);
    }
    void translateTranscriptAutomatically(bool on) { autoTranslateTranscript.set(on); }

    // What the composition root reports of the engine and reads back of the
    // offered targets at start-up.
    void reportEngine(TranslationEngineState state) { translationEngine.set(std::move(state)); }
    void offerTranslationLanguages(std::set<TranslationDestination> languages) {
        enabledTranslationLanguages.set(std::move(languages));
    }

  private:
    // The .cpp's helpers that write the translation maps.
    struct Entries;

    friend class AppModel;
    friend class ContractKit::AppModelTesting;
    // Warms the engine up before a summary run.
    friend class AppModelSummaryTranslation;

    // Tells the stored fields' changes to the root's slots.
    void installHooks(const AppModelHooks& hooks);
    void installPreferenceHooks(const AppModelHooks& hooks);
    // The model's fields it follows: a new memory budget re-plans before
    // onResidencyChange hears of it, and each meeting shown brings back its
    // stored translations.
    void residencyDidChange(const ModelResidency& old);
    void screenDidChange(const Screen& old);
    // Starts the live feed's passes; they end with the model.
    void watchLiveLines();
    // Translation bookkeeping (AppModelTranscriptTranslation.cpp).
    void failTranslatingParagraphs();
    void stopReveal(const std::string& revealKey);
    // Replaces any reveal under the key; the token ends the new one.
    std::stop_token startReveal(const std::string& revealKey);
    void endReveal(const std::string& revealKey, const std::stop_token& token);
    using RevealStep = std::function<void(AppModelTranslation&, const std::string& shown)>;
    void revealWords(const std::string& revealKey, const std::string& text, const RevealStep& show);
    static QCoro::Task<void> revealTask(OrvoRuntime::MainExecutor& executor,
                                        std::weak_ptr<AppModel> model, std::string revealKey,
                                        std::vector<std::string> words, std::string text,
                                        RevealStep show, std::stop_token stop);
    // The engine's answer while the model exists; none on any failure.
    static QCoro::Task<std::optional<std::string>> translationFor(std::weak_ptr<AppModel> model,
                                                                  std::string text,
                                                                  std::string source);
    static QCoro::Task<void> paragraphRequestTask(std::weak_ptr<AppModel> model, std::string key,
                                                  std::string signature, std::string target,
                                                  std::string text, std::string source,
                                                  bool automatic);
    static QCoro::Task<void> selectionRequestTask(std::weak_ptr<AppModel> model, std::string key,
                                                  std::string original, std::string source);
    void warmUpTranslation() const;

    TranslationCoordinator::Engine translateTexts_;
    // The request signature ("target|text") in flight per paragraph key,
    // and the one whose translation is held.
    std::map<std::string, std::string> paragraphTranslationRequests_;
    std::map<std::string, std::string> paragraphTranslationResults_;
    // Each running word-by-word reveal by reveal key; stopping its source
    // ends the reveal at its next step.
    std::map<std::string, std::stop_source> translationRevealTasks_;
    // The live feed's bookkeeping, emptied once the session is idle.
    std::set<std::string> liveTranslationFed_;
    std::optional<TranscriptParagraph> lastLiveParagraph_;
    std::optional<std::string> liveTranslationMeetingID_;
    std::optional<LiveState> lastLiveState_;

    // The areas it works with, given by the model that makes them all.
    AppModelToasts& toasts_;
    AppModelNavigation& navigation_;
    AppModelContext& context_;
};

// The model's translation area, reached with the model only declared.
AppModelTranslation& translationOf(const AppModel& model);

}  // namespace OrvoUI::Model
