#pragma once
// The summary's translation in the application model: a meeting's summary
// as one Markdown document, saved after the safety check and translated on
// this computer one sentence-sized piece at a time into a draft that a
// failed run leaves for the next one to resume. Nothing here is stored
// apart from the saved Markdown: the maps hold this run's work. One run
// translates at a time in the whole model, through the engine the
// translation area holds (AppModelTranslation.h). Reached as
// `model.summaryTranslation()`; main thread only, as the model is.

#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelSummaryTranslationTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/SummaryTranslationDraft.h"
#include "OrvoUI/Model/TranslationCoordinator.h"

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoUI::Model {

class AppModel;
class AppModelToasts;
class AppModelTranslation;

class AppModelSummaryTranslation final : public AppModelArea {
  public:
    using Topic = AppModelSummaryTranslationTopic;

    AppModelSummaryTranslation(AppModel& model, AppModelToasts& toasts,
                               AppModelTranslation& translation);

    // By document key: the Markdown last saved in this run.
    Observed<AppModelSummaryTranslation, std::map<std::string, std::string>> summaryDocuments{
        *this, Topic::summaryDocuments};
    // By translation key: finished translations.
    Observed<AppModelSummaryTranslation, std::map<std::string, std::string>> summaryTranslations{
        *this, Topic::summaryTranslations};
    // By translation key: summary translations under way, and failed ones
    // kept for the next run to resume.
    Observed<AppModelSummaryTranslation, std::map<std::string, SummaryTranslationDraft>,
             Announce::always>
        summaryTranslationDrafts{*this, Topic::summaryTranslationDrafts};
    // While a run translates; one run at a time in the whole model.
    Observed<AppModelSummaryTranslation, bool> summaryTranslationBusy{
        *this, Topic::summaryTranslationBusy, false};
    static constexpr double summaryTranslationPollSeconds = 0.05;

    // The meeting id, "#" and the current summary version's number ("0"
    // without one).
    std::string summaryDocumentKey(const std::string& meetingID) const;
    // The version number of a document key; 0 for none.
    static std::int64_t documentVersion(std::string_view documentKey);
    // The document key, ":", the target code, ":" and the SHA-256 of the text.
    std::string summaryTranslationKey(const std::string& meetingID,
                                      const std::string& markdown) const;
    // This run's save, else the stored Markdown, else the sections as Markdown.
    std::string summaryMarkdown(const std::string& meetingID) const;
    // false, with the reason as a toast, when the text is refused or the
    // store fails; the editor keeps the text either way.
    bool saveSummaryMarkdown(const std::string& markdown, const std::string& meetingID);
    // The same for the version a document key names, current or not: text
    // typed into a version stays with it when a newer one becomes current.
    // Nothing is written for a key without a version (false).
    bool saveSummaryMarkdown(const std::string& markdown, const std::string& meetingID,
                             const std::string& documentKey);
    // The current text's finished translation and draft. A run under way
    // notices at its next check and stops without a word.
    void removeSummaryTranslation(const std::string& meetingID);
    // Never throws: it reports through the draft, the finished translation
    // and toasts. Waits while another run translates; stops quietly once
    // `stop` fires or the text, its version or the target changes.
    QCoro::Task<void> translateSummary(std::string meetingID, std::stop_token stop = {});

  private:
    // Holds the busy flag over a run.
    struct BusyScope;

    // A summary translation run.
    struct SummaryRun;
    static QCoro::Task<void> summaryTranslationTask(std::weak_ptr<AppModel> model,
                                                    OrvoRuntime::MainExecutor& executor,
                                                    std::string meetingID, std::stop_token stop);
    // The engine that serves the run when one may start now; the reason as
    // a toast when it may not.
    std::optional<TranslationCoordinator::Engine> summaryEngine(const std::string& meetingID,
                                                                const std::string& key,
                                                                const std::stop_token& stop);
    // None when the plan has nothing to translate: the translation is then
    // finished.
    std::optional<SummaryRun> startSummaryRun(const std::string& meetingID, std::string key,
                                              TranslationCoordinator::Engine engine);
    // Throws platform::CancellationError once the run is no longer current.
    void checkSummaryRun(const SummaryRun& run, const std::string& meetingID,
                         const std::stop_token& stop) const;
    void recordSummaryStep(SummaryRun& run, std::size_t step, const std::string& translation);
    void finishSummaryRun(const SummaryRun& run);
    void endSummaryRun(const SummaryRun& run, bool failed);

    // The areas it works with, given by the model that makes them all.
    AppModelToasts& toasts_;
    AppModelTranslation& translation_;
};

// The model's summaryTranslation area, reached with the model only declared.
AppModelSummaryTranslation& summaryTranslationOf(const AppModel& model);

}  // namespace OrvoUI::Model
