// Summaries, web pages and part edits made by the summarizer, the summary
// document and page the user edits, and the excerpts a library question
// sends. A request's one await is the summarizer call: everything before it
// checks, everything after it checks again, because the user may switch the
// meeting's AI or delete it while the service works.

#include "OrvoStore/UI/PersistentMeetingStore.h"

#include "OrvoUI/Model/AIServiceError.h"

#include <algorithm>
#include <unordered_set>

namespace OrvoStore::UI {

using OrvoUI::Model::TranscriptLine;
using OrvoUI::Model::WebSummary;

namespace {

using OrvoUI::Model::AIFailureKind;
using OrvoUI::Model::AIServiceError;

constexpr const char* noSummarizer = "AI features aren\u2019t available in this build.";
constexpr const char* meetingGone = "This meeting no longer exists.";
constexpr const char* pageChanged = "The page changed; select the part again.";
constexpr const char* pageChangedDuringEdit =
    "The page changed while the edit was made; select the part again.";
constexpr const char* nothingCited =
    "The summary that came back cited nothing in the transcript. Try again.";

// The ids handed to the store along with a page's HTML. The two summarizer paths build them from
// the lines that were sent, a page saved by hand from the transcript as it stands.
std::unordered_set<std::string> lineIDs(const std::vector<TranscriptLine>& lines) {
    std::unordered_set<std::string> ids;
    for (const auto& line : lines) ids.insert(line.id);
    return ids;
}

// Whether a draft holds anything to show: the summarizer drops every point
// that cites no line it was sent, so an answer citing nothing comes back
// as an empty draft, and stored it would hide the summary the user had.
bool holdsSomething(const OrvoUI::Model::SummaryDraft& draft) {
    return !draft.actionItems.empty() ||
           std::any_of(draft.sections.begin(), draft.sections.end(),
                       [](const auto& section) { return !section.items.empty(); });
}

// Counts matches that do not overlap, because the search resumes behind each one: "aa" in "aaa" is
// found at 0, then sought from 2, giving 1. The part must not be empty, or the search would resume
// at the same place without end; editWebSummary turns an empty selection away first.
std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}  // namespace

// The checks shared by the three kinds of request, made before anything is changed or sent. The
// record is returned as a copy, so it stays valid across the await even when meetingRecords_
// changes, and it still holds the AI state from before the request.
MeetingRecord PersistentMeetingStore::requestedMeeting(const std::string& meetingID) const {
    if (!summarizer_) throw AIServiceError::failed(noSummarizer, AIFailureKind::unknown);
    const auto it = meetingRecords_.find(meetingID);
    if (it == meetingRecords_.end())
        throw AIServiceError::failed(meetingGone, AIFailureKind::unknown);
    if (it->second.privacy != PrivacyState::cloudAllowed) throw AIServiceError::aiOff();
    return it->second;
}

// Gathers what the summarizer call needs into one value that lives in the coroutine's frame, so
// the lines and context sent are fixed at this moment.
PersistentMeetingStore::Request PersistentMeetingStore::prepareRequest(
    const MeetingRecord& record, const std::string& instruction, bool markGenerating) {
    Request request;
    request.record = record;
    // Compared again by stillAllowed. If the revision reads 3 here and 4 after the await, the
    // answer is refused even though AI may be allowed at that point.
    request.generation = aiRevision(record.id);
    request.lines = transcript(record.id);
    // Thrown before the state is marked, so a meeting with an empty transcript keeps the state it
    // had.
    if (request.lines.empty()) throw AIServiceError::nothingToSend();
    // request.record was copied before this write and keeps the earlier state, which
    // restoreAIState puts back.
    if (markGenerating) setAIStateShown(record.id, AIState::generating);
    auto& context = request.context;
    context.title = record.title;
    context.startedAt = record.startedAt;
    for (const auto& term : glossary_) context.glossary.push_back(term.term);
    context.instruction = instruction;
    if (attachedContext_) context.attached = attachedContext_(record.id);
    // A name asked for after the store went away is the id itself.
    std::weak_ptr<bool> alive = alive_;
    // The function captures a bare pointer to the store, so the token has to be tested before
    // person() is called.
    request.speakerName = [this, alive](const std::string& id) {
        return isAlive(alive) ? person(id).name : id;
    };
    return request;
}

// Both halves are needed: the first refuses a meeting whose AI is off now, the second one whose
// revision moved while the service worked, whatever its setting is now.
bool PersistentMeetingStore::stillAllowed(const Request& request) const {
    return isAIAllowed(request.record.id) && aiRevision(request.record.id) == request.generation;
}

// The shown meeting is patched after the write and only if load reports success, so the list does
// not run ahead of the library.
void PersistentMeetingStore::setAIStateShown(const std::string& meetingID, AIState state) {
    if (load([&] { store_->setAIState(meetingID, state); })) patchMeetings({meetingID});
}

// Left 'generating', the meeting would show a summary on its way for ever.
void PersistentMeetingStore::restoreAIState(const Request& request) {
    // A meeting deleted during the await has no state left to put back.
    if (!meetingRecords_.contains(request.record.id)) return;
    setAIStateShown(request.record.id,
                    isAIAllowed(request.record.id) ? request.record.aiState : AIState::off);
}

// Does not return: it ends by throwing, with the error turned into an AIServiceError. Callers rely
// on that and have no return after it. The failed state is written only while the request still
// stands, so a late failure does not overwrite a state set since.
void PersistentMeetingStore::failGeneration(const Request& request, std::exception_ptr error) {
    if (stillAllowed(request)) setAIStateShown(request.record.id, AIState::failed);
    throw AIServiceError::from(error);
}

// The gate after the await of both generating coroutines. It returns only when the call succeeded
// and the request still stands, so the callers may dereference the draft or page after it: either
// the await filled it or a failure was captured.
void PersistentMeetingStore::admitAnswer(const Request& request, std::exception_ptr failure) {
    if (failure) failGeneration(request, failure);
    if (!stillAllowed(request)) {
        restoreAIState(request);
        throw AIServiceError::aiOff();
    }
}

void PersistentMeetingStore::attach(const OrvoUI::Model::SummaryDraft& draft,
                                    const std::string& meetingID, const std::string& templateName) {
    std::vector<SummarySectionRecord> sections;
    for (const auto& section : draft.sections) sections.push_back(sectionRecord(section));
    std::vector<ActionItemRecord> suggestions;
    for (const auto& item : draft.actionItems) {
        ActionItemRecord record;
        record.id = newUpperUUID();
        record.meetingID = meetingID;
        record.task = item.task;
        record.ownerID = item.ownerID;
        record.dueLabel = item.due.value_or("");
        record.dueDate = item.dueDate;
        record.priority = Priority::medium;
        record.status = ActionStatus::todo;
        // An item without a citation leaves both source fields at their defaults.
        if (item.cite) {
            record.sourceLineID = item.cite->lineID;
            record.sourceTime = item.cite->time;
        }
        record.sync = SyncState::notSent;
        record.suggestion = SuggestionState::pending;
        suggestions.push_back(std::move(record));
    }
    store_->attachSummary(meetingID, templateName, sections, suggestions);
}

// Takes the id by value because a coroutine may still run after the caller's argument is gone.
QCoro::Task<void> PersistentMeetingStore::regenerateSummary(std::string meetingID) {
    co_await regenerateSummaryWithInstruction(std::move(meetingID), std::string());
}

// Every value of these coroutines is a named, non-const local: GCC 12
// destroys const locals and temporaries of a co_await expression twice.
QCoro::Task<void> PersistentMeetingStore::regenerateSummaryWithInstruction(
    std::string meetingID, std::string instruction) {
    executor_.assertMainThread();
    MeetingRecord record = requestedMeeting(meetingID);
    Request request = prepareRequest(record, instruction, true);
    // The token is copied into the coroutine's frame because the store itself may be destroyed
    // during the await. The local summarizer pointer below likewise keeps the service object alive
    // until the call has ended.
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<OrvoUI::Model::MeetingSummarizer> summarizer = summarizer_;
    std::optional<OrvoUI::Model::SummaryDraft> draft;
    std::exception_ptr failure;
    // The error is kept instead of handled in the catch block, so that the check for a living
    // store comes first. failGeneration reads members, which must not happen once the store is
    // gone.
    try {
        auto call =
            summarizer->summarize(meetingID, record.template_, request.lines, request.speakerName,
                                  record.durationSeconds, request.context);
        draft = co_await call;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isAlive(alive)) throw AIServiceError::failed(meetingGone, AIFailureKind::unknown);
    admitAnswer(request, failure);
    // Comes before attach, so an answer without content is reported as a failure while the earlier
    // summary stays stored.
    if (!holdsSomething(*draft)) {
        failGeneration(request, std::make_exception_ptr(AIServiceError::failed(
                                    nothingCited, AIFailureKind::invalidModelOutput)));
    }
    // A write that throws also ends in failGeneration; otherwise the meeting would stay marked as
    // generating.
    try {
        attach(*draft, meetingID, record.template_);
    } catch (...) {
        failGeneration(request, std::current_exception());
    }
    store_->log().info("summary generated: {} sections, {} action items",
                       platform::pub(draft->sections.size()),
                       platform::pub(draft->actionItems.size()));
    reloadAround(meetingID);
}

// Follows the same order as regenerateSummaryWithInstruction: check, mark, await, check for a
// living store, admit, write, reload. The result is one page for the given layout, and it is saved
// without a test for empty content.
QCoro::Task<void> PersistentMeetingStore::generateWebSummary(std::string meetingID,
                                                             OrvoUI::Model::WebSummaryLayout layout,
                                                             std::string instruction) {
    executor_.assertMainThread();
    MeetingRecord record = requestedMeeting(meetingID);
    Request request = prepareRequest(record, instruction, true);
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<OrvoUI::Model::MeetingSummarizer> summarizer = summarizer_;
    std::optional<WebSummary> page;
    std::exception_ptr failure;
    try {
        auto call =
            summarizer->summarizeWeb(meetingID, record.template_, layout, request.lines,
                                     request.speakerName, record.durationSeconds, request.context);
        page = co_await call;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isAlive(alive)) throw AIServiceError::failed(meetingGone, AIFailureKind::unknown);
    admitAnswer(request, failure);
    try {
        // The ids are those of the lines sent, not of the transcript at this moment, because the
        // page was made from the former.
        store_->saveWebSummary(meetingID, *page, lineIDs(request.lines));
    } catch (...) {
        failGeneration(request, std::current_exception());
    }
    store_->log().info("web summary generated: {}, {} citations",
                       platform::pub(platform::rawValue(layout)),
                       platform::pub(page->citations.size()));
    reloadAround(meetingID);
}

// Replaces one selected part of a stored page and returns the page. It does not mark the meeting
// as generating, so its failures have no AI state to put back, and an error from the summarizer
// call goes straight to the caller.
QCoro::Task<WebSummary> PersistentMeetingStore::editWebSummary(
    std::string meetingID, OrvoUI::Model::WebSummaryLayout layout, std::string selection,
    std::string instruction) {
    executor_.assertMainThread();
    MeetingRecord record = requestedMeeting(meetingID);
    std::optional<WebSummary> before = webSummary(meetingID, layout);
    // Checked before the service is asked, so a selection that no longer matches the page costs no
    // call.
    if (!before || selection.empty() || before->html.find(selection) == std::string::npos)
        throw AIServiceError::failed(pageChanged, AIFailureKind::unknown);
    Request request = prepareRequest(record, instruction, false);
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<OrvoUI::Model::MeetingSummarizer> summarizer = summarizer_;
    auto call = summarizer->editWeb(meetingID, record.template_, layout, before->html, selection,
                                    before->version, request.lines, request.speakerName,
                                    record.durationSeconds, request.context);
    OrvoUI::Model::WebEdit edit = co_await call;
    if (!isAlive(alive)) throw AIServiceError::failed(meetingGone, AIFailureKind::unknown);
    if (!stillAllowed(request)) throw AIServiceError::aiOff();
    // The page is read again because it may have been edited during the await. The selection must
    // now occur exactly once: with two equal parts the count is 2, and replacing the first match
    // could change the wrong one.
    std::optional<WebSummary> current = webSummary(meetingID, layout);
    if (!current || occurrences(current->html, selection) != 1)
        throw AIServiceError::failed(pageChangedDuringEdit, AIFailureKind::unknown);
    // The replacement is made in the page as it is now, not in the one that was sent, so edits
    // made elsewhere on it meanwhile are kept.
    std::string html = current->html;
    html.replace(html.find(selection), selection.size(), edit.html);
    store_->updateWebSummaryHTML(meetingID, layout, html, lineIDs(request.lines));
    store_->log().info("web summary part edited: {}", platform::pub(platform::rawValue(layout)));
    reloadAround(meetingID);
    std::optional<WebSummary> stored = webSummary(meetingID, layout);
    co_return stored ? *stored : *current;
}

std::optional<std::string> PersistentMeetingStore::summaryMarkdown(
    const std::string& meetingID) const {
    executor_.assertMainThread();
    // load wraps an optional in another; value_or flattens the two, so a failed read and a meeting
    // without a summary both give nullopt.
    return load([&] { return store_->summaryMarkdown(meetingID); }).value_or(std::nullopt);
}

void PersistentMeetingStore::saveSummaryMarkdown(const std::string& markdown,
                                                 const std::string& meetingID) {
    executor_.assertMainThread();
    // Held until the scope ends, so it covers the write and the revision bump. The store is called
    // directly, not through load, so an exception reaches the caller and the revision stays as it
    // was.
    const auto own = ownWrites();
    store_->saveSummaryMarkdown(markdown, meetingID);
    bumpRevision();
}

// Differs from saveSummaryMarkdown in naming the version the text is written to.
void PersistentMeetingStore::saveSummaryVersionMarkdown(const std::string& markdown,
                                                        const std::string& meetingID,
                                                        std::int64_t version) {
    executor_.assertMainThread();
    const auto own = ownWrites();
    store_->saveSummaryMarkdown(markdown, meetingID, version);
    bumpRevision();
}

// A failed read looks the same as a missing page. editWebSummary calls this before and after its
// await and treats both cases as a changed page.
std::optional<WebSummary> PersistentMeetingStore::webSummary(
    const std::string& meetingID, OrvoUI::Model::WebSummaryLayout layout) const {
    executor_.assertMainThread();
    return load([&] { return store_->webSummary(meetingID, layout); }).value_or(std::nullopt);
}

std::vector<OrvoUI::Model::WebSummaryLayout> PersistentMeetingStore::webSummaryLayouts(
    const std::string& meetingID) const {
    executor_.assertMainThread();
    return load([&] { return store_->webSummaryLayouts(meetingID); })
        .value_or(std::vector<OrvoUI::Model::WebSummaryLayout>{});
}

void PersistentMeetingStore::saveWebSummaryHTML(const std::string& html,
                                                const std::string& meetingID,
                                                OrvoUI::Model::WebSummaryLayout layout) {
    executor_.assertMainThread();
    const auto own = ownWrites();
    // No request was sent here, so the ids come from the transcript at the time of saving.
    store_->updateWebSummaryHTML(meetingID, layout, html, lineIDs(transcript(meetingID)));
    bumpRevision();
}

// The store picks the line ids, and the text comes from this object's transcript. A meeting is
// left out when none of its chosen lines is found there or when its AI is not allowed; a failed
// read gives an empty list.
std::vector<std::pair<std::string, std::vector<TranscriptLine>>>
PersistentMeetingStore::askExcerpts(const std::string& question,
                                    const std::optional<std::string>& folderID,
                                    std::int64_t maxMeetings) const {
    executor_.assertMainThread();
    std::vector<std::pair<std::string, std::vector<TranscriptLine>>> out;
    const auto excerpts =
        load([&] { return store_->askExcerpts(question, folderID, maxMeetings, 30, 1); });
    if (!excerpts) return out;
    for (const auto& excerpt : *excerpts) {
        const std::unordered_set<std::string> chosen(excerpt.lineIDs.begin(),
                                                     excerpt.lineIDs.end());
        std::vector<TranscriptLine> kept;
        // Walking the transcript, not the ids, gives transcript order and drops repeated ids: L3,
        // L1, L3 chosen from L1, L2, L3 yields L1, L3.
        for (auto& line : transcript(excerpt.meetingID))
            if (chosen.contains(line.id)) kept.push_back(std::move(line));
        // Privacy may have changed since the excerpts were chosen.
        if (!kept.empty() && isAIAllowed(excerpt.meetingID))
            out.emplace_back(excerpt.meetingID, std::move(kept));
    }
    return out;
}

}  // namespace OrvoStore::UI
