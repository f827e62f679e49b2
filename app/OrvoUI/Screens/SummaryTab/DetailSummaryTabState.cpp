/*
 * Holds the summary tab's draft and view flags, and works out from them and the model which pieces
 * the tab shows. Model and store topics lead to refresh(), which reloads the draft when the
 * document key changes, gathers facts_ and calls derive() to compute the pieces and signal the
 * differences. An edit goes through setDraft(), which starts two delayed tasks: one saves the
 * text, the other settles it, and the settled text gives the key for translation. Text must be
 * flushed before the meeting or document key changes, since both say where it is saved.
 */
#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabState.h"

#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelSummaryTranslation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/MermaidDiagram.h"
#include "OrvoUI/Model/RawValues.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/SummaryMention.h"
#include "OrvoUI/Model/SummaryViewMode.h"
#include "OrvoUI/Model/TranslationLanguages.h"
#include "OrvoUI/Model/WebSummary.h"

#include "Error/Error.h"
#include "OrvoRuntime/MainExecutor.h"

#include <utility>

namespace OrvoUI::Screens {

using Model::AppModel;

namespace {

// Stores the value before the signal goes out, so a handler reads the new one. An equal value
// sends nothing, which also ends loops between properties bound to each other.
template <class Owner, class T>
void assign(Owner* owner, T& field, T value, void (Owner::*signal)()) {
    if (field == value) return;
    field = std::move(value);
    emit(owner->*signal)();
}

// An engaged optional means a task was started and not yet cleared. Requesting stop cancels the
// task's wait; resetting makes room for the next source.
void stop(std::optional<std::stop_source>& task) {
    if (task) task->request_stop();
    task.reset();
}

QStringList diagramsOf(const QString& draft) {
    QStringList sources;
    for (const std::string& source : Model::MermaidDiagram::sources(draft.toStdString())) {
        sources.push_back(QString::fromStdString(source));
    }
    return sources;
}

}  // namespace

// The translation call is kept as a replaceable function; this default forwards to the model's
// summary translation area.
DetailSummaryTabState::DetailSummaryTabState(QObject* parent) : App::Presenter(parent) {
    translate_ = [](AppModel& model, std::string meetingID, std::stop_token stop) {
        return summaryTranslationOf(model).translateSummary(std::move(meetingID), std::move(stop));
    };
}

// The delayed save is stopped first because the draft is written directly below. An empty document
// key means no stored document was loaded for this draft, so there is nowhere to write it.
DetailSummaryTabState::~DetailSummaryTabState() {
    stopTasks();
    // Saved without listening: nothing is refreshed or announced while the
    // state goes away.
    const auto model = held();
    letGo();
    if (model && !meetingID_.empty() && !documentKey_.empty()) {
        saveTyped(*model, draft_.toStdString(), meetingID_, documentKey_);
    }
}

App::Presenter::TopicTable DetailSummaryTabState::topics() {
    using T = Model::MeetingStore::Topic;
    return {
        onAny<AppModel>(&DetailSummaryTabState::onModelTopic),
        on({T::meetingData, T::meetings}, &DetailSummaryTabState::refresh),
    };
}

// The draft is written out before the tasks stop, so the delayed save that is dropped here takes
// no typing with it.
void DetailSummaryTabState::leaving(const std::shared_ptr<AppModel>&) {
    flushSave();
    stopTasks();
}

// With the document key emptied, refresh() finds a different key and loads the stored text, and it
// does not take the present draft for unsaved typing. With viewMode_ empty, the first mode read is
// not mistaken for a switch.
void DetailSummaryTabState::following(const std::shared_ptr<AppModel>&) {
    documentKey_.clear();
    viewMode_.reset();
    followDisplayMode();
    refresh();
}

void DetailSummaryTabState::followDisplayMode() {
    const auto model = held();
    if (!model) return;
    using M = Model::TranslationDisplayMode;
    switch (translationOf(*model).translationDisplayMode.get()) {
        case M::inline_:
            setTranslationDisplay(Inline);
            break;
        case M::sideBySide:
            setTranslationDisplay(SideBySide);
            break;
        case M::translationOnly:
            setTranslationDisplay(TranslationOnly);
            break;
        case M::off:
            setTranslationDisplay(Off);
            break;
    }
}

// A display mode change goes through followDisplayMode(), which refreshes only if the mapped value
// differs. The other listed topics feed values that refresh() or derive() reads; the rest are
// ignored.
void DetailSummaryTabState::onModelTopic(Model::AppModelTopic topic) {
    using Summaries = Model::AppModelSummariesTopic;
    using SummaryTranslation = Model::AppModelSummaryTranslationTopic;
    if (topic == Model::AppModelTranslationTopic::translationDisplayMode) {
        followDisplayMode();
    } else if (topic.oneOf({Summaries::summaryJobs, Summaries::summaryJobStarted,
                            Summaries::summaryCompare, Summaries::summaryGenerationRequest,
                            Summaries::summarySourcesVisible, Summaries::summaryViewMode,
                            Summaries::summaryStyleChoice, Summaries::webLayoutChoice,
                            SummaryTranslation::summaryTranslations,
                            SummaryTranslation::summaryTranslationDrafts,
                            Model::AppModelTranslationTopic::translationDestination,
                            Model::AppModelLayoutTopic::sizeClass})) {
        refresh();
    }
}

void DetailSummaryTabState::setMeetingID(const QString& meetingID) {
    const std::string id = meetingID.toStdString();
    if (id == meetingID_) return;
    // The old draft goes to the old meeting before anything of the new one
    // is read.
    flushSave();
    stopTasks();
    meetingID_ = id;
    // An empty key makes refresh() load the new meeting's document and keeps the old draft,
    // already flushed above, from being treated as typing in it.
    documentKey_.clear();
    emit meetingIDChanged();
    refresh();
}

void DetailSummaryTabState::setInspectorVisible(bool visible) {
    if (visible == inspectorVisible_) return;
    inspectorVisible_ = visible;
    emit inspectorVisibleChanged();
    refresh();
}

// active_ is one of the conditions in textFormShown(), so a change can start the settling and
// translating or flush and stop them.
void DetailSummaryTabState::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    emit activeChanged();
    followTextForm();
}

void DetailSummaryTabState::setTranslationDisplay(TranslationDisplay display) {
    if (display == translationDisplay_) return;
    translationDisplay_ = display;
    emit translationDisplayChanged();
    refresh();
}

// Deactivating comes first: it clears formShown_, so the translation setters below cannot start a
// task. The explicit flush is still needed because followTextForm() flushes only when the text
// form was on show. Only after that may following() empty the document key and load the stored
// text again.
void DetailSummaryTabState::close() {
    setActive(false);
    stopTasks();
    flushSave();
    ++showing_;
    select(0, 0, QString());
    setMentions({});
    setAssistantBusy(false);
    if (proposal_) setProposal(std::nullopt);
    setAssistantError(QString());
    setShowingOriginal(false);
    setTranslationOpen(false);
    setTranslationEnabled(false);
    setTranslationRequest(0);
    setAssistantExpanded(false);
    setProposalSources(false);
    setWebEditing(false);
    translationIdentity_.clear();
    following(held());
}

// The state's own fields.

void DetailSummaryTabState::setDraft(const QString& draft) {
    // Every real edit restarts both waits, so saving and settling happen after a pause in typing
    // and not for each character. Only the draft's own fact changes here, so derive() is enough
    // and the model is not read again.
    if (draft == draft_) return;
    draft_ = draft;
    emit draftChanged();
    restartSettle();
    scheduleSave(draft_);
    facts_.draftEmpty = draft_.isEmpty();
    derive();
}

void DetailSummaryTabState::select(int location, int length, const QString& text) {
    if (location == selectedRange_.location && length == selectedRange_.length &&
        text == selection_) {
        return;
    }
    selectedRange_ = {location, length};
    selection_ = text;
    emit selectionChanged();
}

void DetailSummaryTabState::setMentions(std::vector<Model::SummaryMention> mentions) {
    mentions_ = std::move(mentions);
}

void DetailSummaryTabState::setAssistantBusy(bool busy) {
    assign(this, assistantBusy_, busy, &DetailSummaryTabState::assistantBusyChanged);
}

// A proposal is kept together with the draft, range and selection it applies to, copied at this
// moment. Passing none clears those copies and puts the operation back to "refine".
void DetailSummaryTabState::setProposal(std::optional<Model::SummaryAssistantResult> proposal,
                                        std::string operation) {
    if (proposal) {
        proposalBase_ = draft_;
        proposalRange_ = selectedRange_;
        proposalSelection_ = selection_;
        proposedOperation_ = QString::fromStdString(operation);
    } else {
        proposalBase_.clear();
        proposalRange_ = {};
        proposalSelection_.clear();
        proposedOperation_ = QStringLiteral("refine");
    }
    proposal_ = std::move(proposal);
    emit proposalChanged();
}

// Copies the draft and selection when the operation starts, before there is a result.
// receiveProposal() later fills in only the result, so the base remains the text the operation
// began with even if the user types in between.
void DetailSummaryTabState::beginProposal(std::string operation) {
    proposal_.reset();
    proposalBase_ = draft_;
    proposalRange_ = selectedRange_;
    proposalSelection_ = selection_;
    proposedOperation_ = QString::fromStdString(operation);
    emit proposalChanged();
}

void DetailSummaryTabState::receiveProposal(Model::SummaryAssistantResult proposal) {
    proposal_ = std::move(proposal);
    emit proposalChanged();
}

QString DetailSummaryTabState::proposalMarkdown() const {
    return proposal_ ? QString::fromStdString(proposal_->markdown) : QString();
}

void DetailSummaryTabState::setAssistantError(const QString& error) {
    assign(this, assistantError_, error, &DetailSummaryTabState::assistantErrorChanged);
}

void DetailSummaryTabState::setShowingOriginal(bool showing) {
    if (showing == showingOriginal_) return;
    showingOriginal_ = showing;
    emit showingOriginalChanged();
    derive();
}

void DetailSummaryTabState::setTranslationOpen(bool open) {
    assign(this, translationOpen_, open, &DetailSummaryTabState::translationOpenChanged);
}

// The flag is part of translationIdentity(), so followTranslation() sees a change and either
// starts the translation or stops the running one.
void DetailSummaryTabState::setTranslationEnabled(bool enabled) {
    if (enabled == translationEnabled_) return;
    translationEnabled_ = enabled;
    emit translationEnabledChanged();
    followTranslation(false);
}

// The number is also part of the translation identity. Changing it runs the translation again even
// when the text and the language are the same.
void DetailSummaryTabState::setTranslationRequest(int request) {
    if (request == translationRequest_) return;
    translationRequest_ = request;
    emit translationRequestChanged();
    followTranslation(false);
}

void DetailSummaryTabState::setAssistantExpanded(bool expanded) {
    if (expanded == assistantExpanded_) return;
    assistantExpanded_ = expanded;
    emit assistantExpandedChanged();
    facts_.assistantExpanded = expanded;
    derive();
}

void DetailSummaryTabState::setProposalSources(bool shown) {
    assign(this, proposalSources_, shown, &DetailSummaryTabState::proposalSourcesChanged);
}

// The tab model mirrors this flag to the web part and back. The change returning here carries an
// equal value, so no second signal is sent and the loop ends.
void DetailSummaryTabState::setWebEditing(bool editing) {
    assign(this, webEditing_, editing, &DetailSummaryTabState::webEditingChanged);
}

// Page editing is switched off even when there is no model or meeting. The request holds a meeting
// ID, so only a rewrite open for this very meeting counts as open and is closed; a request for
// another meeting is replaced by this one.
void DetailSummaryTabState::toggleRewrite() {
    setWebEditing(false);
    const auto model = held();
    if (!model || meetingID_.empty()) return;
    const bool open = summariesOf(*model).webRewriteRequest.get() == meetingID_;
    summariesOf(*model).openWebRewrite(open ? std::nullopt
                                            : std::optional<std::string>(meetingID_));
}

// What the model and the store say.

void DetailSummaryTabState::refresh() {
    const auto model = held();
    if (!model || meetingID_.empty()) {
        // The facts from the model are dropped, but these two come from the state's own fields and
        // must survive the reset.
        facts_ = {};
        facts_.draftEmpty = draft_.isEmpty();
        facts_.assistantExpanded = assistantExpanded_;
        translationKey_.clear();
        translationFound_ = false;
        translationText_.clear();
        translationRunning_ = false;
        assign(this, webForm_, false, &DetailSummaryTabState::webFormChanged);
        assign(this, job_, Job{}, &DetailSummaryTabState::jobChanged);
        assign(this, comparedVersion_, 0, &DetailSummaryTabState::comparedVersionChanged);
        derive();
        followTextForm();
        return;
    }
    const Model::MeetingStore& store = storeOf(*model);

    // A new current version, or another meeting: the draft starts again
    // from the stored document. Typing not yet written belongs to the
    // version it was typed in, never to the new one.
    const std::string key = summaryTranslationOf(*model).summaryDocumentKey(meetingID_);
    // The new key is stored before any signal or reload, so a nested refresh() finds equal keys
    // and does not load twice. The typed text is copied out because reload() overwrites draft_.
    // For example, text typed in version 2 when version 3 arrives: the tab shows version 3 and the
    // copy is saved under the key of version 2.
    if (key != documentKey_) {
        const std::string typedKey = std::exchange(documentKey_, key);
        const bool unsaved = !typedKey.empty() && draft_ != savedDraft_;
        const std::string typed = unsaved ? draft_.toStdString() : std::string();
        emit documentKeyChanged();
        reload();
        if (unsaved) keepInEarlierVersion(*model, typed, meetingID_, typedKey);
    }

    const Model::SummaryViewMode mode = summariesOf(*model).summaryViewMode.get();
    // No earlier mode means a first read, not a switch. On a real switch with the text form on
    // show, typing is written at once instead of waiting for the delayed save.
    const bool modeSwitched = viewMode_ && *viewMode_ != mode;
    viewMode_ = mode;
    if (modeSwitched && formShown_) flushSave();

    const auto& jobs = summariesOf(*model).summaryJobs.get();
    const auto job = jobs.find(meetingID_);
    const auto& compared = summariesOf(*model).summaryCompare.get();
    const auto comparedEntry = compared.find(meetingID_);

    // The key is built from the settled draft, not the live one, so it holds still while the user
    // types.
    translationKey_ =
        summaryTranslationOf(*model).summaryTranslationKey(meetingID_, settledDraft_.toStdString());
    const auto& finished = summaryTranslationOf(*model).summaryTranslations.get();
    const auto done = finished.find(translationKey_);
    const auto& drafts = summaryTranslationOf(*model).summaryTranslationDrafts.get();
    const auto running = drafts.find(translationKey_);

    facts_.hasSections = !store.summary(meetingID_).empty();
    facts_.draftEmpty = draft_.isEmpty();
    facts_.hasJob = job != jobs.end();
    facts_.speakersChanged = store.speakersChangedSinceSummary(meetingID_);
    facts_.comparing = comparedEntry != compared.end();
    facts_.generationHere = summariesOf(*model).summaryGenerationRequest.get() == meetingID_;
    facts_.assistantExpanded = assistantExpanded_;
    // A translation still being made counts as one, so its partial text can be shown.
    facts_.hasTranslation = done != finished.end() || running != drafts.end();
    facts_.hasTranslationDraft = running != drafts.end();
    facts_.viewMode = mode;

    // Without a job the default Job is assigned, which clears the error, start time and other
    // values of the last one.
    Job nextJob;
    if (job != jobs.end()) {
        nextJob.generating = job->second.isGenerating();
        if (job->second.failure) {
            nextJob.error = QString::fromStdString(job->second.failure->message());
        }
        const auto& started = summariesOf(*model).summaryJobStarted.get();
        if (const auto at = started.find(meetingID_); at != started.end()) {
            nextJob.started = at->second;
        }
        nextJob.layout = QString::fromStdString(
            std::string(Model::rawValue(summariesOf(*model).webLayout(meetingID_))));
        nextJob.lineCount = static_cast<int>(store.transcript(meetingID_).size());
    }
    assign(this, job_, std::move(nextJob), &DetailSummaryTabState::jobChanged);
    assign(this, comparedVersion_,
           comparedEntry == compared.end() ? 0 : static_cast<int>(comparedEntry->second),
           &DetailSummaryTabState::comparedVersionChanged);
    assign(this, webForm_, summariesOf(*model).summaryStyle(meetingID_) == Model::SummaryStyle::web,
           &DetailSummaryTabState::webFormChanged);

    translationFound_ = facts_.hasTranslation;
    // A finished translation wins over a draft under the same key; with neither, the text is
    // empty.
    translationText_ = done != finished.end()    ? QString::fromStdString(done->second)
                       : running != drafts.end() ? QString::fromStdString(running->second.markdown)
                                                 : QString();
    translationRunning_ = facts_.hasTranslationDraft;
    derive();
    // webForm_ has to be up to date here, since textFormShown() reads it. If the form has just
    // appeared, followTextForm() has already started the translation and recorded its identity, so
    // the next call does nothing; otherwise that call picks up a changed key.
    followTextForm();
    followTranslation(false);
}

// Recomputes what is shown from the fields already gathered, without reading the store. Without a
// model or a meeting all pieces take their defaults.
void DetailSummaryTabState::derive() {
    const auto model = held();
    const bool known = model && !meetingID_.empty();
    const SummaryTabRules::Pieces next =
        known ? SummaryTabRules::pieces(facts_) : SummaryTabRules::Pieces{};
    using S = DetailSummaryTabState;
    const std::pair<bool SummaryTabRules::Pieces::*, void (S::*)()> table[] = {
        {&SummaryTabRules::Pieces::controls, &S::showsControlsChanged},
        {&SummaryTabRules::Pieces::translationProgress, &S::showsTranslationProgressChanged},
        {&SummaryTabRules::Pieces::jobCard, &S::showsJobCardChanged},
        {&SummaryTabRules::Pieces::speakersChangedNote, &S::showsSpeakersChangedNoteChanged},
        {&SummaryTabRules::Pieces::comparison, &S::showsComparisonChanged},
        {&SummaryTabRules::Pieces::emptyCard, &S::showsEmptyCardChanged},
        {&SummaryTabRules::Pieces::overview, &S::showsOverviewChanged},
        {&SummaryTabRules::Pieces::document, &S::showsDocumentChanged},
        {&SummaryTabRules::Pieces::assistantComposer, &S::showsAssistantComposerChanged},
        {&SummaryTabRules::Pieces::generationComposer, &S::showsGenerationComposerChanged},
    };
    // The whole set is swapped in before the first signal, so a handler that reads another piece
    // gets its new value too.
    const SummaryTabRules::Pieces before = std::exchange(pieces_, next);
    for (const auto& [member, signal] : table) {
        if (before.*member != next.*member) emit(this->*signal)();
    }

    const Model::SizeClass size = model ? layoutOf(*model).sizeClass.get() : Model::SizeClass::m;
    const auto rail =
        known ? SummaryTabRules::railPlacement(summariesOf(*model).summarySourcesVisible.get(),
                                               size, inspectorVisible_)
              : SummaryTabRules::RailPlacement::none;
    const auto railBefore = std::exchange(rail_, rail);
    using P = SummaryTabRules::RailPlacement;
    // One placement feeds two boolean properties, each signalled only when its own value flips.
    // Going from inline to floating sends both signals; going from none to floating sends only the
    // second.
    if ((railBefore == P::inline_) != (rail == P::inline_)) emit railInlineChanged();
    if ((railBefore == P::floating) != (rail == P::floating)) emit railFloatingChanged();
    // The size classes are compared by their order in the enum: m and those after it are wide.
    assign(this, wide_, static_cast<int>(size) >= static_cast<int>(Model::SizeClass::m),
           &DetailSummaryTabState::wideChanged);

    QStringList diagrams = diagramsOf(draft_);
    assign(this, diagramSources_, std::move(diagrams),
           &DetailSummaryTabState::diagramSourcesChanged);

    Translation shown;
    if (known && translationFound_) {
        shown.text = translationText_;
        shown.inProgress = translationRunning_;
        shown.sideBySide = translationDisplay_ == SideBySide;
        // Showing the original suspends the translation-only form without changing the chosen
        // display mode.
        shown.alone = translationDisplay_ == TranslationOnly && !showingOriginal_;
        shown.inlineText = translationDisplay_ == Inline ? translationText_ : QString();
    }
    assign(this, translation_, std::move(shown), &DetailSummaryTabState::translationChanged);
}

// Both waits belong to the text being replaced. A pending save can be dropped because refresh()
// saves unsaved text itself, under the earlier key. The selection and proposal go as well, since
// their positions refer to the old text.
void DetailSummaryTabState::reload() {
    stop(saveTask_);
    stop(settleTask_);
    const QString stored = QString::fromStdString(storedDocument());
    savedDraft_ = stored;
    if (stored != draft_) {
        draft_ = stored;
        emit draftChanged();
    }
    select(0, 0, QString());
    if (proposal_) setProposal(std::nullopt);
    setProposalSources(false);
    // Loaded text counts as settled at once, with no wait. The signal is sent directly instead of
    // through setSettledDraft(), which would call refresh() again from inside refresh().
    if (settledDraft_ != draft_) {
        settledDraft_ = draft_;
        emit settledDraftChanged();
    }
}

std::string DetailSummaryTabState::storedDocument() const {
    const auto model = held();
    if (!model || meetingID_.empty()) return {};
    return summaryTranslationOf(*model).summaryMarkdown(meetingID_);
}

bool DetailSummaryTabState::textFormShown() const {
    return active_ && !webForm_ && !meetingID_.empty() && held() != nullptr;
}

// Acts only when the text form appears or disappears. formShown_ is set first because
// restartSettle() and followTranslation() read it. The translation is forced on appearing: hiding
// stopped the task but left its identity, so an unforced call could take it for already running.
void DetailSummaryTabState::followTextForm() {
    const bool shown = textFormShown();
    if (shown == formShown_) return;
    formShown_ = shown;
    if (shown) {
        restartSettle();
        followTranslation(true);
    } else {
        flushSave();
        stop(settleTask_);
        stop(translationTask_);
    }
}

void DetailSummaryTabState::stopTasks() {
    stop(saveTask_);
    stop(settleTask_);
    stop(translationTask_);
}

// Saving.

void DetailSummaryTabState::scheduleSave(const QString& markdown) {
    stop(saveTask_);
    const auto model = held();
    if (!model || meetingID_.empty()) return;
    // The task gets the text, meeting and document key as they are now, so a change of meeting or
    // version during the wait cannot redirect the text to another document.
    saveTask_.emplace();
    OrvoRuntime::spawn(
        saveLater(QPointer<DetailSummaryTabState>(this), environmentOf(*model).executor,
                  markdown.toStdString(), meetingID_, documentKey_, saveTask_->get_token()),
        "summary-tab-save");
}

QCoro::Task<void> DetailSummaryTabState::saveLater(QPointer<DetailSummaryTabState> self,
                                                   OrvoRuntime::MainExecutor& executor,
                                                   std::string markdown, std::string meetingID,
                                                   std::string documentKey, std::stop_token stop) {
    try {
        co_await executor.sleep(saveDelaySeconds, stop);
    } catch (const platform::CancellationError&) {
        co_return;
    }
    // The state may have been destroyed during the wait, or a stop may have come just as the sleep
    // ended. Both are checked before self is touched.
    if (!self || stop.stop_requested()) co_return;
    self->saveTask_.reset();
    if (const auto model = self->held()) {
        self->saveTyped(*model, markdown, meetingID, documentKey);
    }
}

// The document key decides where text goes: if it is still the current one, the text is saved
// normally, otherwise into the version it was typed in. savedDraft_ follows only when the text
// belongs to the meeting and version on show, because refresh() compares the draft with it to find
// unsaved typing.
void DetailSummaryTabState::saveTyped(AppModel& model, const std::string& markdown,
                                      const std::string& meetingID,
                                      const std::string& documentKey) {
    auto& documents = summaryTranslationOf(model);
    const bool ours = meetingID == meetingID_ && documentKey == documentKey_;
    if (documents.summaryDocumentKey(meetingID) != documentKey) {
        // The store holds a newer version that this tab has not heard of
        // yet; once it has, the text is written already.
        if (ours && QString::fromStdString(markdown) == savedDraft_) return;
        keepInEarlierVersion(model, markdown, meetingID, documentKey);
        // Marks the text as dealt with, so the refresh() that later learns of the new version does
        // not keep it and show the toast a second time.
        if (ours) savedDraft_ = QString::fromStdString(markdown);
        return;
    }
    if (markdown == documents.summaryMarkdown(meetingID)) return;
    // savedDraft_ moves only when the save succeeded; after a failure the draft still counts as
    // unsaved.
    if (documents.saveSummaryMarkdown(markdown, meetingID) && ours)
        savedDraft_ = QString::fromStdString(markdown);
}

// Saves under the explicit older key and tells the user, but only if the save succeeded. For text
// typed in version 2 while 3 is current, the toast reads "Version 3 is now current. Your edits are
// kept in version 2."
void DetailSummaryTabState::keepInEarlierVersion(AppModel& model, const std::string& markdown,
                                                 const std::string& meetingID,
                                                 const std::string& documentKey) {
    auto& documents = summaryTranslationOf(model);
    if (!documents.saveSummaryMarkdown(markdown, meetingID, documentKey)) return;
    using Area = Model::AppModelSummaryTranslation;
    const std::int64_t current = Area::documentVersion(documents.summaryDocumentKey(meetingID));
    toastsOf(model).showToast("Version " + std::to_string(current) +
                              " is now current. Your edits are kept in version " +
                              std::to_string(Area::documentVersion(documentKey)) + ".");
}

// Writes the draft now in place of the delayed save, which is stopped so that it does not run as
// well. An empty key means the draft is not tied to a stored document yet.
void DetailSummaryTabState::flushSave() {
    stop(saveTask_);
    const auto model = held();
    if (!model || meetingID_.empty() || documentKey_.empty()) return;
    saveTyped(*model, draft_.toStdString(), meetingID_, documentKey_);
}

// Settling and translating.

void DetailSummaryTabState::restartSettle() {
    stop(settleTask_);
    const auto model = held();
    // Nothing waits while the form is hidden or when the draft is back at the settled text, as
    // after typing a letter and deleting it.
    if (!model || !formShown_ || draft_ == settledDraft_) return;
    settleTask_.emplace();
    OrvoRuntime::spawn(settleLater(QPointer<DetailSummaryTabState>(this),
                                   environmentOf(*model).executor, settleTask_->get_token()),
                       "summary-tab-settle");
}

QCoro::Task<void> DetailSummaryTabState::settleLater(QPointer<DetailSummaryTabState> self,
                                                     OrvoRuntime::MainExecutor& executor,
                                                     std::stop_token stop) {
    try {
        co_await executor.sleep(settleDelaySeconds, stop);
    } catch (const platform::CancellationError&) {
        co_return;
    }
    if (!self || stop.stop_requested()) co_return;
    self->settleTask_.reset();
    // Takes the draft as it is at wake-up. Since each edit restarts the wait, this is the text
    // after the last one.
    self->setSettledDraft(self->draft_);
}

void DetailSummaryTabState::setSettledDraft(const QString& settled) {
    if (settled == settledDraft_) return;
    settledDraft_ = settled;
    emit settledDraftChanged();
    // The settled text changes the translation key, so refresh() looks up translations again and,
    // through followTranslation(), starts a new one if wanted.
    refresh();
}

// Names the translation now called for, to be compared with the last one handled. With key "k",
// translation on and request 2 it is "ktrue2"; switched off, it is "kfalse2".
std::string DetailSummaryTabState::translationIdentity() const {
    const bool wanted = translationEnabled_ && translationDisplay_ != Off;
    return translationKey_ + (wanted ? "true" : "false") + std::to_string(translationRequest_);
}

void DetailSummaryTabState::followTranslation(bool force) {
    const auto model = held();
    if (!model || meetingID_.empty()) return;
    std::string identity = translationIdentity();
    // Progress of a translation comes back as a model topic and leads to refresh() and here. The
    // unchanged identity keeps that from stopping and restarting the very task that reported it.
    if (!force && identity == translationIdentity_) return;
    translationIdentity_ = std::move(identity);
    // The old task is stopped before the conditions are checked, so switching translation off ends
    // it without starting another.
    stop(translationTask_);
    if (!formShown_ || !translationEnabled_ || translationDisplay_ == Off) return;
    translationTask_.emplace();
    OrvoRuntime::spawn(translate_(*model, meetingID_, translationTask_->get_token()),
                       "summary-tab-translation");
}

// The names of the pieces on show, as last computed by derive(). The length is passed along
// because a string_view need not end in a null character.
QStringList DetailSummaryTabState::shownPieces() const {
    QStringList names;
    for (const std::string_view name : SummaryTabRules::shownNames(pieces_)) {
        names.push_back(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    return names;
}

}  // namespace OrvoUI::Screens
