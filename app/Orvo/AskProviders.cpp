/*
 * Gathers what a question to the AI is answered from: transcript lines with speaker names,
 * glossary terms, attached context and saved notes. askServiceProviders binds the free functions
 * here into callbacks, which look up the live session, the library and the model anew on each
 * call, so any of these may be gone by then and the answer is just empty. The AI permission is
 * handled in two ways: transcripts carry it as a flag beside their text, while notes are filtered
 * by it before they are returned. StoreAgentEnvironment gives an agent a view of the same store
 * and denies every action it asks about.
 */
#include "Orvo/AskProviders.h"

#include "OrvoUI/Model/Areas/AppModelContext.h"

#include <map>
#include <set>
#include <utility>

namespace Orvo {

namespace {

using OrvoBackend::Adapters::AskNotes;
using OrvoBackend::Adapters::AskTranscript;
using OrvoUI::Model::TranscriptLine;

std::vector<std::string> glossaryTerms(const OrvoUI::Model::MeetingStore& store) {
    std::vector<std::string> terms;
    for (const auto& term : store.glossary()) terms.push_back(term.term);
    return terms;
}

// The names of the keys that occur in the lines, looked up once; a key
// asked for that does not occur comes back unchanged.
std::function<std::string(const std::string&)> speakerNames(
    const std::vector<TranscriptLine>& lines,
    const std::function<std::string(const std::string&)>& name) {
    // The names are resolved here, while the store or the live session is at hand. The returned
    // function owns this map and never calls `name` again, so it stays valid after the references
    // captured by the caller's lambda are gone. The price is that a speaker renamed later keeps
    // the old name in this transcript.
    std::map<std::string, std::string> names;
    for (const auto& line : lines)
        if (!names.contains(line.speakerID)) names.emplace(line.speakerID, name(line.speakerID));
    return [names = std::move(names)](const std::string& key) {
        const auto found = names.find(key);
        return found == names.end() ? key : found->second;
    };
}

OrvoBackend::API::ChatNote chatNote(const OrvoUI::Model::KnowledgeNote& note, std::string scope) {
    return {note.id, std::move(scope), note.question, note.answer};
}

}  // namespace

// Gives nothing when the scope has no lines, when a live scope comes without a session, or when
// the scope is of another kind. `aiEnabled` is only reported: the lines are filled in whether it
// is true or false, so whoever takes the transcript has to look at it.
std::optional<AskTranscript> askTranscript(const OrvoUI::Model::AskScope& scope,
                                           const OrvoUI::Model::MeetingStore& store,
                                           const OrvoUI::Model::LiveSession* live,
                                           const AttachedText& attached) {
    using Kind = OrvoUI::Model::AskScope::Kind;
    // An empty `attached` means no attached text; it is tested first, as calling an empty function
    // would fail.
    const auto attachedText = [&](const std::optional<std::string>& meetingID) {
        return attached ? attached(meetingID) : std::string();
    };
    if (scope.kind == Kind::meeting) {
        auto lines = store.transcript(scope.id);
        if (lines.empty()) return std::nullopt;
        AskTranscript transcript;
        transcript.meetingID = scope.id;
        // Must come before the lines are moved into the transcript, since the names are collected
        // from them.
        transcript.speakerName =
            speakerNames(lines, [&](const std::string& key) { return store.person(key).name; });
        transcript.lines = std::move(lines);
        transcript.glossary = glossaryTerms(store);
        transcript.aiEnabled = store.isAIAllowed(scope.id);
        transcript.attached = attachedText(scope.id);
        return transcript;
    }
    if (scope.kind == Kind::live && live) {
        auto lines = live->lines();
        if (lines.empty()) return std::nullopt;
        // Read once, so that the ID and the attached context below speak of the same meeting.
        // Without a meeting yet, the ID becomes "live" while attachedText still gets the empty
        // optional.
        const auto recorded = live->recordedMeetingID();
        AskTranscript transcript;
        transcript.meetingID = recorded.value_or("live");
        transcript.speakerName =
            speakerNames(lines, [&](const std::string& key) { return live->displayName(key); });
        transcript.lines = std::move(lines);
        transcript.glossary = glossaryTerms(store);
        transcript.aiEnabled = live->aiEnabled();
        // Before the recording has a meeting, the context attached for the
        // next recording.
        transcript.attached = attachedText(recorded);
        return transcript;
    }
    return std::nullopt;
}

// The excerpts keep the order the store returns them in. Asked for five, the store may find four,
// and if one of those was deleted meanwhile, three transcripts come back; the gap is not filled
// with another meeting.
std::vector<AskTranscript> askLibrary(const std::string& question,
                                      const std::optional<std::string>& folderID,
                                      const OrvoStore::UI::PersistentMeetingStore& store) {
    static constexpr std::int64_t maxMeetings = 5;
    // The same for every meeting, so it is read once and copied into each transcript.
    const auto glossary = glossaryTerms(store);
    std::vector<AskTranscript> transcripts;
    for (auto& [meetingID, lines] : store.askExcerpts(question, folderID, maxMeetings)) {
        // Deleted between the search and now.
        const auto meeting = store.meeting(meetingID);
        if (!meeting) continue;
        AskTranscript transcript;
        transcript.meetingID = meetingID;
        transcript.speakerName =
            speakerNames(lines, [&](const std::string& key) { return store.person(key).name; });
        transcript.lines = std::move(lines);
        transcript.glossary = glossary;
        transcript.aiEnabled = store.isAIAllowed(meetingID);
        // The title joins the two with a middle dot: "Budget" and "Monday" give "Budget · Monday".
        transcript.title = meeting->short_ + " \u00b7 " + meeting->when;
        transcript.folderID = meeting->folderID;
        transcripts.push_back(std::move(transcript));
    }
    return transcripts;
}

AskNotes askNotes(const std::string& question, const std::optional<std::string>& meetingID,
                  const OrvoStore::UI::PersistentMeetingStore& store) {
    AskNotes notes;
    // A question about a meeting closed to AI gets no notes at all, not even library notes from
    // meetings that allow it. Without a meeting ID only the check on each note below applies.
    if (meetingID && !store.isAIAllowed(*meetingID)) return notes;
    const auto found = store.knowledgeForQuestion(question, meetingID);
    // A note says what was said in its meeting: it goes only where that
    // meeting's own text may go, whichever list it came in.
    const auto allowed = [&](const OrvoUI::Model::KnowledgeNote& note) {
        return store.isAIAllowed(note.meetingID);
    };
    for (const auto& note : found.meeting)
        if (allowed(note)) notes.meeting.push_back(chatNote(note, "meeting"));
    for (const auto& note : found.library)
        if (allowed(note)) notes.library.push_back(chatNote(note, "library"));
    return notes;
}

// The callback shares the ModelRef and asks it for the model at each call, so it can be made
// before there is a model; until then the digest is empty.
AttachedText attachedContextDigest(std::shared_ptr<ModelRef> modelRef) {
    return [modelRef = std::move(modelRef)](const std::optional<std::string>& meetingID) {
        const auto model = modelRef->get();
        return model ? contextOf(*model).attachedContextDigest(meetingID) : std::string();
    };
}

// `store` must not be null: the transcript callback owns a share of it and uses it unchecked. The
// library and the live session are held weakly, so the callbacks do not keep them alive between
// calls.
AskServiceProviders askServiceProviders(
    std::shared_ptr<OrvoUI::Model::MeetingStore> store,
    std::weak_ptr<OrvoStore::UI::PersistentMeetingStore> library,
    std::weak_ptr<OrvoUI::Model::LiveSession> live, std::shared_ptr<ModelRef> modelRef) {
    AskServiceProviders providers;
    providers.transcript = [store = std::move(store), live = std::move(live),
                            attached = attachedContextDigest(std::move(modelRef))](
                               const OrvoUI::Model::AskScope& scope) {
        // The locked pointer keeps the session alive until askTranscript returns; if it has ended,
        // a live scope gives no transcript.
        const auto session = live.lock();
        return askTranscript(scope, *store, session.get(), attached);
    };
    providers.library = [library](const std::string& question,
                                  const std::optional<std::string>& folderID) {
        const auto store = library.lock();
        return store ? askLibrary(question, folderID, *store) : std::vector<AskTranscript>{};
    };
    providers.notes = [library](const std::string& question,
                                const std::optional<std::string>& meetingID) {
        const auto store = library.lock();
        return store ? askNotes(question, meetingID, *store) : AskNotes{};
    };
    return providers;
}

// Shares ownership of the store, which must not be null, as the methods below use it without a
// check.
StoreAgentEnvironment::StoreAgentEnvironment(
    std::shared_ptr<OrvoStore::UI::PersistentMeetingStore> store)
    : store_(std::move(store)) {}

std::vector<OrvoUI::Model::Meeting> StoreAgentEnvironment::meetings() const {
    return store_->meetings();
}

std::vector<TranscriptLine> StoreAgentEnvironment::transcript(const std::string& meetingID) const {
    return store_->transcript(meetingID);
}

// Names are looked up by speaker key alone; the second argument is not used.
std::string StoreAgentEnvironment::speakerName(const std::string& speakerID,
                                               const std::string&) const {
    return store_->person(speakerID).name;
}

bool StoreAgentEnvironment::isAIAllowed(const std::string& meetingID) const {
    return store_->isAIAllowed(meetingID);
}

// Runs the same search as askLibrary, over all folders and with the caller's limit, and keeps only
// the meeting IDs.
std::vector<std::string> StoreAgentEnvironment::searchMeetings(const std::string& query,
                                                               std::size_t limit) const {
    std::vector<std::string> ids;
    for (const auto& excerpt :
         store_->askExcerpts(query, std::nullopt, static_cast<std::int64_t>(limit)))
        ids.push_back(excerpt.first);
    return ids;
}

// Answers at once without putting the question to anyone, whatever the action is.
QCoro::Task<OrvoUI::Model::AgentDecision> StoreAgentEnvironment::ask(OrvoUI::Model::AgentAction) {
    co_return OrvoUI::Model::AgentDecision::deny;
}

// Events are dropped, as nothing here shows an agent's progress; cloud requests, in contrast, are
// recorded in the store below.
void StoreAgentEnvironment::emitEvent(const OrvoUI::Model::AgentEvent&) {}

void StoreAgentEnvironment::logCloud(const OrvoUI::Model::CloudRequestLog& entry) {
    store_->recordCloudRequest(entry);
}

}  // namespace Orvo
