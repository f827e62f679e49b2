/*
 * Answers questions about one meeting or several by building a chat request from transcript lines,
 * sending it and turning cited line IDs back into the app's lines. Settings, providers and
 * conversations live in one shared State. The request coroutines hold it while they prepare,
 * release it before the wait and reach it afterwards through a weak reference, so the service may
 * be destroyed while a request runs. Each scope has its own history, and a finished turn joins it
 * only if its conversation is still current: a counter decides this for one meeting, the set of
 * covered meetings for a library question.
 */
#include "OrvoBackend/Adapters/BackendAskService.h"

#include "OrvoBackend/API/RequestChecks.h"
#include "OrvoBackend/Adapters/CitationResolver.h"
#include "OrvoBackend/Adapters/RequestLog.h"
#include "OrvoBackend/Adapters/TranscriptPayload.h"
#include "OrvoRuntime/MainExecutor.h"

#include "Text/Text.h"

#include <unordered_set>

namespace OrvoBackend::Adapters {

namespace {

using API::ChatNote;
using API::ChatRequest;
using API::ChatResponse;
using API::ChatTurn;
using API::OrvoAPIError;
using Case = OrvoAPIError::Case;
using OrvoUI::Model::AskScope;
using OrvoUI::Model::CloudRequestKind;
using OrvoUI::Model::CloudRequestLog;
using OrvoUI::Model::TranscriptLine;

std::string trimmed(const std::string& text) {
    return std::string(platform::text::trimmedWhiteSpace(text));
}

std::int64_t textChars(const std::vector<API::APITranscriptLine>& lines) {
    std::int64_t chars = 0;
    // Counts UTF-16 units, the measure the request limits use, not bytes: a letter such as "é" is
    // one unit, an emoji outside the basic plane two.
    for (const auto& line : lines) chars += API::RequestLimits::utf16Length(line.text);
    return chars;
}

std::int64_t redactionsIn(const std::vector<const TranscriptLine*>& lines) {
    std::int64_t count = 0;
    // Counts on the source lines and not on the payload, so the caller must pass just the lines
    // that were sent.
    for (const auto* line : lines)
        count += TranscriptPayload::redactionCount(line->plainText(false));
    return count;
}

// A sent library line: the meeting's position among the eligible ones and
// the source line the key stands for.
struct KeyedLine {
    // Counts from zero, unlike the number in the key's prefix, which starts at one.
    std::size_t meeting = 0;
    // A copy, so the citation can be resolved without the meeting's own list of lines.
    TranscriptLine line;
};

}  // namespace

std::vector<ChatNote> AskNotes::all() const {
    // Meeting notes go first, and noteList relies on it: it keeps the first of two notes with the
    // same ID and cuts the surplus from the end, so library notes give way.
    std::vector<ChatNote> notes = meeting;
    notes.insert(notes.end(), library.begin(), library.end());
    return notes;
}

struct BackendAskService::State {
    State(std::shared_ptr<API::OrvoAPIClient> client, OrvoRuntime::MainExecutor& executor,
          TranscriptProvider transcript, ScopedLibrary library, Clock now)
        : client(std::move(client)),
          executor(executor),
          transcript(std::move(transcript)),
          library(std::move(library)),
          now(std::move(now)) {}

    std::shared_ptr<API::OrvoAPIClient> client;
    // Held by reference, so the executor must outlive this state.
    OrvoRuntime::MainExecutor& executor;
    TranscriptProvider transcript;
    ScopedLibrary library;
    Clock now;

    // Turns are stored redacted and clamped, oldest first, with at most maxHistoryTurns for each
    // scope.
    std::unordered_map<AskScope, std::vector<ChatTurn>> history;
    // The meetings a library conversation covers, written when such a question is prepared. As
    // ordered sets they compare equal whatever order the meetings came in.
    std::unordered_map<AskScope, std::set<std::string>> libraryHistoryMeetingIDs;
    // Raised for a scope each time its conversation is forgotten, so a reply
    // to a question asked before does not join the new one.
    std::unordered_map<AskScope, std::uint64_t> conversation;
    // In seconds: by default a catch-up looks at the last five minutes.
    std::int64_t catchUpWindow = 300;
    Recorder recorder;
    NotesProvider notes;
    std::function<bool()> suggestsAnswers = [] { return true; };

    std::optional<std::vector<ChatNote>> noteList(const std::string& question,
                                                  const std::optional<std::string>& meetingID) {
        if (!notes) return std::nullopt;
        std::vector<ChatNote> kept;
        std::unordered_set<std::string> seen;
        // all() returns a vector of its own that lives for the whole loop, so the notes can be
        // redacted in place and moved out without touching the provider's data.
        for (auto& note : notes(question, meetingID).all()) {
            if (!seen.insert(note.id).second) continue;
            note.question = TranscriptPayload::redact(note.question);
            note.answer = TranscriptPayload::redact(note.answer);
            kept.push_back(std::move(note));
        }
        // No notes is reported as none and not as an empty list, just as when there is no
        // provider.
        if (kept.empty()) return std::nullopt;
        // Cut after the duplicates are gone, so a repeated note does not use up a place.
        if (kept.size() > static_cast<std::size_t>(API::RequestLimits::maxNotes)) {
            kept.resize(static_cast<std::size_t>(API::RequestLimits::maxNotes));
        }
        return kept;
    }

    void remember(const ChatTurn& turn, const AskScope& scope) {
        // A turn without a question or an answer is dropped before the map is touched, so it does
        // not create an empty entry either.
        if (turn.question.empty() || turn.answer.empty()) return;
        auto& turns = history[scope];
        // Redacts first and clamps second. The other way round, the cut could split a passage so
        // that the redaction no longer recognises it.
        turns.push_back({TranscriptPayload::clamp(TranscriptPayload::redact(turn.question),
                                                  API::RequestLimits::maxQuestionChars),
                         TranscriptPayload::clamp(TranscriptPayload::redact(turn.answer),
                                                  API::RequestLimits::maxHistoryAnswerChars)});
        if (turns.size() > maxHistoryTurns) {
            // Removes from the front, so the most recent turns remain.
            turns.erase(turns.begin(), turns.end() - static_cast<std::ptrdiff_t>(maxHistoryTurns));
        }
    }

    std::optional<std::vector<ChatTurn>> turnsOf(const AskScope& scope) const {
        const auto found = history.find(scope);
        // A missing entry and an empty one both count as no history. Otherwise the caller gets a
        // copy that later turns do not change.
        if (found == history.end() || found->second.empty()) return std::nullopt;
        return found->second;
    }

    std::optional<bool> suggest() const {
        // The result is true or absent, never false. A cleared function counts as not wanting
        // suggestions.
        if (suggestsAnswers && suggestsAnswers()) return true;
        return std::nullopt;
    }
};

BackendAskService::BackendAskService(std::shared_ptr<API::OrvoAPIClient> client,
                                     OrvoRuntime::MainExecutor& executor,
                                     TranscriptProvider transcript, QuestionLibrary library,
                                     ScopedLibrary scopedLibrary, Clock now)
    : state_(std::make_shared<State>(std::move(client), executor, std::move(transcript),
                                     std::move(scopedLibrary), std::move(now))) {
    // The scoped library wins when both are given. The plain one is wrapped to fit the same
    // signature and ignores the folder, which works because acrossMeetings filters by folder
    // itself.
    if (!state_->library && library) {
        state_->library = [library = std::move(library)](const std::string& question,
                                                         const std::optional<std::string>&) {
            return library(question);
        };
    }
}

BackendAskService::~BackendAskService() = default;

QCoro::Task<AskAnswer> BackendAskService::answer(std::string question, AskScope scope,
                                                 std::optional<std::int64_t> lastSeconds,
                                                 std::stop_token stop) {
    state_->executor.assertMainThread();
    // The catch-up window is not passed on to a library question, so there it has no effect.
    if (scope.isAcrossMeetings()) {
        return acrossMeetings(state_, std::move(question), std::move(scope), std::move(stop));
    }
    return oneMeeting(state_, std::move(question), std::move(scope), lastSeconds, std::move(stop));
}

QCoro::Task<AskAnswer> BackendAskService::answer(OrvoUI::Model::CatchUpPrompt prompt,
                                                 AskScope scope, std::stop_token stop) {
    // Only this one prompt is limited to the window. The others go over the whole transcript and
    // are therefore logged as ordinary questions.
    const std::optional<std::int64_t> lastSeconds = prompt == OrvoUI::Model::CatchUpPrompt::miss
                                                        ? std::optional(state_->catchUpWindow)
                                                        : std::nullopt;
    return answer(std::string(OrvoUI::Model::questionText(prompt)), std::move(scope), lastSeconds,
                  std::move(stop));
}

QCoro::Task<AskAnswer> BackendAskService::answerAcrossMeetings(std::string question, AskScope scope,
                                                               std::stop_token stop) {
    // Takes the library path without looking at the kind of scope, unlike answer().
    state_->executor.assertMainThread();
    return acrossMeetings(state_, std::move(question), std::move(scope), std::move(stop));
}

QCoro::Task<AskAnswer> BackendAskService::oneMeeting(std::shared_ptr<State> state,
                                                     std::string question, AskScope scope,
                                                     std::optional<std::int64_t> lastSeconds,
                                                     std::stop_token stop) {
    // An unset provider and a meeting it does not know are treated alike. The AI switch is checked
    // next, before any line is read, so a meeting with AI turned off is not sent.
    auto transcript = state->transcript ? state->transcript(scope) : std::nullopt;
    if (!transcript) throw OrvoAPIError(Case::emptyTranscript);
    if (!transcript->aiEnabled) throw OrvoAPIError(Case::aiDisabled);
    const std::string asked = trimmed(question);

    // Measured from the last line's stamp, not from the clock: a paused
    // recording still catches up on its last minutes of speech.
    std::vector<TranscriptLine> window;
    if (lastSeconds && !transcript->lines.empty()) {
        // With the last line at 1000 seconds and a window of 300, lines stamped 700 or later are
        // kept, the one at exactly 700 included.
        const std::int64_t from = transcript->lines.back().seconds() - *lastSeconds;
        for (const auto& line : transcript->lines) {
            if (line.seconds() >= from) window.push_back(line);
        }
    } else {
        window = transcript->lines;
    }
    // The result can hold fewer lines than the window, so the lines actually sent are worked out
    // again below. An empty transcript also ends here, as an empty payload.
    auto payload = TranscriptPayload::latestFitting(
        TranscriptPayload::lines(window, transcript->speakerName, std::nullopt));
    if (payload.empty()) throw OrvoAPIError(Case::emptyTranscript);

    ChatRequest request;
    request.meetingID = transcript->meetingID;
    request.languageHint = TranscriptPayload::languageHint(window);
    request.glossary = TranscriptPayload::glossary(transcript->glossary);
    request.lines = payload;
    // Only the copy that is sent is redacted; the answer returned to the app carries the question
    // as asked.
    request.question = TranscriptPayload::redact(asked);
    // Read before this question is remembered, so the request carries earlier turns only.
    request.history = state->turnsOf(scope);
    // The provider searches with the unredacted question. Redaction applies to the notes it
    // returns, inside noteList.
    request.knowledge = state->noteList(asked, transcript->meetingID);
    request.suggest = state->suggest();
    if (!transcript->attached.empty()) request.context = transcript->attached;

    std::unordered_set<std::string> payloadIDs;
    for (const auto& line : payload) payloadIDs.insert(line.id);
    std::vector<TranscriptLine> sentLines;
    for (const auto& line : window) {
        // Picks the source lines whose IDs are in the payload. The redaction count and the
        // citations below then cover what was sent and not the whole window.
        if (payloadIDs.contains(line.id)) sentLines.push_back(line);
    }
    std::vector<const TranscriptLine*> sources;
    // Points into sentLines, which must not grow from here on.
    for (const auto& line : sentLines) sources.push_back(&line);

    CloudRequestLog entry;
    entry.meetingID = transcript->meetingID;
    entry.kind = lastSeconds ? CloudRequestKind::catchUp : CloudRequestKind::ask;
    entry.lineCount = static_cast<std::int64_t>(payload.size());
    entry.charCount = textChars(payload);
    entry.redactions = redactionsIn(sources);
    entry.meetingCount = 1;
    entry.sourceContextHash = RequestLog::sourceContextHash(payload, window);

    // The service may go away during the wait; it is reached again only
    // through a weak reference.
    std::weak_ptr<State> weak = state;
    // A scope seen for the first time starts at zero. The number is read before the request starts
    // and compared after the reply.
    const std::uint64_t asOf = state->conversation[scope];
    // The recorder and the clock are taken from the state now, while it is still held; after the
    // reset below it cannot be reached this way.
    auto call = RequestLog::logged(state->client->chat(std::move(request), std::move(stop)),
                                   {std::move(entry)}, state->recorder, state->now);
    // Without this the suspended coroutine would own the state, and it would live on for the whole
    // request although the service was gone.
    state.reset();
    // If the call throws, the error goes to the caller and the turn is not remembered.
    const auto response = co_await std::move(call);

    CitationResolver resolver{transcript->meetingID, {}};
    // The resolver is given only the lines that were sent, so these are what a citation is looked
    // up in.
    resolver.add(sentLines);
    AskAnswer result{asked, response.answer.status, response.answer.answer,
                     resolver.resolve(response.answer.citations), suggestion(response.answer)};
    // If the question was asked at count 2 and the conversation was then forgotten, the count is
    // 3. The answer is still returned but does not enter the new history.
    if (auto alive = weak.lock(); alive && alive->conversation[scope] == asOf) {
        alive->remember({asked, response.answer.answer}, scope);
    }
    co_return result;
}

QCoro::Task<AskAnswer> BackendAskService::acrossMeetings(std::shared_ptr<State> state,
                                                         std::string question, AskScope scope,
                                                         std::stop_token stop) {
    // Stays empty for a question over the whole library; only a folder scope narrows it.
    std::optional<std::string> folderID;
    if (scope.kind == AskScope::Kind::folder) folderID = scope.id;
    auto candidates =
        state->library ? state->library(question, folderID) : std::vector<AskTranscript>{};
    if (folderID) {
        // Filters again even though the library was told the folder, since the wrapped plain
        // library returns meetings from all folders.
        std::erase_if(candidates,
                      [&](const AskTranscript& meeting) { return meeting.folderID != folderID; });
    }
    if (candidates.empty()) throw OrvoAPIError(Case::emptyTranscript);
    std::vector<AskTranscript> eligible;
    for (auto& candidate : candidates) {
        if (candidate.aiEnabled && !candidate.lines.empty())
            eligible.push_back(std::move(candidate));
    }
    // Tells two cases apart: no meetings at all is an empty transcript, while meetings of which
    // none has both AI turned on and lines is reported as AI disabled.
    if (eligible.empty()) throw OrvoAPIError(Case::aiDisabled);
    const std::string asked = trimmed(question);

    // Each line goes out under a key of its own; citations come back as keys
    // and are looked up here, never taken apart.
    std::unordered_map<std::string, KeyedLine> keys;
    std::vector<API::APITranscriptLine> all;
    for (std::size_t position = 0; position < eligible.size(); ++position) {
        const auto& meeting = eligible[position];
        std::optional<std::string> title;
        // The title is redacted because it leaves the app as part of each line's speaker label.
        if (meeting.title) title = TranscriptPayload::redact(*meeting.title);
        // Points into the meeting's own lines, so the eligible list must stay unchanged while this
        // map is in use. If an ID occurs twice, the first line is kept.
        std::unordered_map<std::string, const TranscriptLine*> byID;
        for (const auto& line : meeting.lines) byID.emplace(line.id, &line);
        // The second meeting's line "a7" goes out as "m2~a7", so lines with the same ID in
        // different meetings do not collide.
        const std::string prefix = "m" + std::to_string(position + 1) + "~";
        for (auto converted : TranscriptPayload::lines(meeting.lines, meeting.speakerName)) {
            const auto source = byID.find(converted.id);
            if (source == byID.end()) continue;
            std::string key = prefix + converted.id;
            // A line whose key is too long is left out and the key is not shortened, because a
            // shortened key could no longer be looked up and might match another.
            if (API::RequestLimits::utf16Length(key) > maxLibraryKeyChars) continue;
            // Must come before the key is moved into the outgoing line.
            keys.insert_or_assign(key, KeyedLine{position, *source->second});
            converted.id = std::move(key);
            if (title) {
                // A speaker "Guest" in a meeting titled "Budget" becomes "Guest · Budget", so the
                // lines of different meetings can be told apart. The joined text is held to the
                // limit.
                converted.speaker = TranscriptPayload::clamp(
                    converted.speaker + " \u00b7 " + *title, maxLibrarySpeakerChars);
            }
            all.push_back(std::move(converted));
        }
    }
    // The lines stand in the order the library returned the meetings, so that order decides which
    // come first when not everything fits.
    auto fitting = TranscriptPayload::firstFitting(all);
    if (fitting.empty()) throw OrvoAPIError(Case::emptyTranscript);

    // Per eligible meeting, the fitting lines that went out for it.
    std::vector<std::vector<const API::APITranscriptLine*>> sentOf(eligible.size());
    // Has the same index as sentOf: entry n of both belongs to eligible meeting n. One holds the
    // converted lines, the other their sources.
    std::vector<std::vector<const TranscriptLine*>> sourcesOf(eligible.size());
    std::unordered_set<std::string> fittingKeys;
    for (const auto& line : fitting) {
        const auto found = keys.find(line.id);
        if (found == keys.end()) continue;
        fittingKeys.insert(line.id);
        sentOf[found->second.meeting].push_back(&line);
        sourcesOf[found->second.meeting].push_back(&found->second.line);
    }
    std::vector<std::size_t> included;
    std::set<std::string> meetingIDs;
    std::vector<TranscriptLine> includedLines;
    for (std::size_t position = 0; position < eligible.size(); ++position) {
        // A meeting none of whose lines fitted counts neither as covered nor as included, and gets
        // no log entry.
        if (sentOf[position].empty()) continue;
        included.push_back(position);
        meetingIDs.insert(eligible[position].meetingID);
        const auto& lines = eligible[position].lines;
        // Takes all lines of an included meeting, not just those sent; they serve only for the
        // language hint.
        includedLines.insert(includedLines.end(), lines.begin(), lines.end());
    }

    // A conversation goes on only while it covers the same meetings.
    const auto remembered = state->libraryHistoryMeetingIDs.find(scope);
    // If the last question covered meetings A and B and this one covers A and C, the old turns are
    // dropped. This must happen before turnsOf is called below, or the request would carry turns
    // about other meetings.
    if (remembered == state->libraryHistoryMeetingIDs.end() || remembered->second != meetingIDs) {
        state->history.erase(scope);
        state->libraryHistoryMeetingIDs[scope] = meetingIDs;
    }

    ChatRequest request;
    // One fixed ID stands in the request, since the question belongs to no single meeting.
    request.meetingID = std::string(libraryMeetingID);
    request.languageHint = TranscriptPayload::languageHint(includedLines);
    // The glossary of the first eligible meeting serves the whole request. The list cannot be
    // empty here, as that case threw above.
    request.glossary = TranscriptPayload::glossary(eligible.front().glossary);
    // Copied and not moved: sentOf holds pointers into this vector, and the log entries below
    // still read through them.
    request.lines = fitting;
    request.question = TranscriptPayload::redact(asked);
    request.history = state->turnsOf(scope);
    // Without a meeting ID the provider is not tied to one meeting.
    request.knowledge = state->noteList(asked, std::nullopt);
    request.suggest = state->suggest();

    std::vector<CloudRequestLog> entries;
    // One entry for each included meeting, with its own line and character counts.
    for (const auto position : included) {
        CloudRequestLog entry;
        entry.meetingID = eligible[position].meetingID;
        entry.kind = CloudRequestKind::askAcross;
        entry.lineCount = static_cast<std::int64_t>(sentOf[position].size());
        for (const auto* line : sentOf[position]) {
            entry.charCount += API::RequestLimits::utf16Length(line->text);
        }
        entry.redactions = redactionsIn(sourcesOf[position]);
        // Every entry carries the total: a question that sent lines from three meetings gives
        // three entries, each with a count of 3.
        entry.meetingCount = static_cast<std::int64_t>(included.size());
        entries.push_back(std::move(entry));
    }

    std::weak_ptr<State> weak = state;
    auto call = RequestLog::logged(state->client->chat(std::move(request), std::move(stop)),
                                   std::move(entries), state->recorder, state->now);
    state.reset();
    const auto response = co_await std::move(call);

    std::vector<ResolvedCitation> citations;
    std::unordered_set<std::string> seen;
    for (const auto& key : response.answer.citations) {
        // Drops repeated citations and keys that were not part of the request. What passes is
        // certain to be in the key map, so the lookup below cannot fail.
        if (!seen.insert(key).second || !fittingKeys.contains(key)) continue;
        const auto& keyed = keys.at(key);
        // Returns the line's original ID with its meeting; the request's keys do not leave this
        // method.
        citations.push_back({keyed.line.id, CitationResolver::timeLabel(keyed.line),
                             eligible[keyed.meeting].meetingID});
    }
    AskAnswer result{asked, response.answer.status, response.answer.answer, std::move(citations),
                     suggestion(response.answer)};
    if (auto alive = weak.lock()) {
        // An overlapping question that changed the covered meetings has
        // started a new conversation; this turn does not belong to it.
        const auto current = alive->libraryHistoryMeetingIDs.find(scope);
        // Two overlapping questions over the same meetings are both kept, in the order their
        // replies arrive.
        if (current != alive->libraryHistoryMeetingIDs.end() && current->second == meetingIDs) {
            alive->remember({asked, response.answer.answer}, scope);
        }
    }
    co_return result;
}

std::optional<std::vector<ChatNote>> BackendAskService::noteList(
    const std::string& question, const std::optional<std::string>& meetingID) const {
    return state_->noteList(question, meetingID);
}

void BackendAskService::remember(const ChatTurn& turn, const AskScope& scope) {
    state_->executor.assertMainThread();
    // Adds a turn without sending anything, under the same redaction and length limits as an
    // answered question.
    state_->remember(turn, scope);
}

void BackendAskService::clearHistory(const AskScope& scope) {
    state_->history.erase(scope);
    // A library reply finds no meeting set and is not kept either.
    state_->libraryHistoryMeetingIDs.erase(scope);
    // Raised and not erased. Starting again from zero would let a late reply to a question asked
    // at zero match the new conversation.
    ++state_->conversation[scope];
}

std::vector<ChatTurn> BackendAskService::history(const AskScope& scope) const {
    return state_->turnsOf(scope).value_or(std::vector<ChatTurn>{});
}

std::optional<std::string> BackendAskService::suggestion(const API::ChatAnswer& answer) {
    // A suggestion that comes with any other status is ignored.
    if (answer.status != API::ChatAnswer::Status::notInTranscript || !answer.suggestion) {
        return std::nullopt;
    }
    std::string text = trimmed(answer.suggestion->text);
    // A suggestion of nothing but white space counts as none.
    if (text.empty()) return std::nullopt;
    return text;
}

std::int64_t BackendAskService::catchUpWindow() const {
    return state_->catchUpWindow;
}

void BackendAskService::setCatchUpWindow(std::int64_t seconds) {
    // Read when a catch-up question is asked, so a request already running keeps the window it
    // started with.
    state_->catchUpWindow = seconds;
}

const BackendAskService::Recorder& BackendAskService::recorder() const {
    return state_->recorder;
}

void BackendAskService::setRecorder(Recorder recorder) {
    state_->recorder = std::move(recorder);
}

const BackendAskService::NotesProvider& BackendAskService::notes() const {
    return state_->notes;
}

void BackendAskService::setNotes(NotesProvider notes) {
    // An empty function turns notes off: noteList then returns none.
    state_->notes = std::move(notes);
}

const std::function<bool()>& BackendAskService::suggestsAnswers() const {
    return state_->suggestsAnswers;
}

void BackendAskService::setSuggestsAnswers(std::function<bool()> suggests) {
    // Asked anew for each request. An empty function leaves the suggestion field unset.
    state_->suggestsAnswers = std::move(suggests);
}

}  // namespace OrvoBackend::Adapters
