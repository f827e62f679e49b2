// The sample store's library reads, action items, marks, audio, AI flag,
// cloud log, knowledge notes and search; SampleMeetingStoreSpeakers.cpp has
// the speaker edits, meeting edits and folders, SampleMeetingStoreSummaries.cpp
// the summaries and web pages.

#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"

#include "OrvoUI/Model/Initials.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/SampleData/SampleDataGlossary.h"
#include "OrvoUI/Model/SampleData/SampleDataResults.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/UnicodeText.h"

#include "Text/Text.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace OrvoUI::Model {
namespace {

// The meeting ID is appended to this as plain text, so the trailing slash has to stay. For "loan"
// the microphone path becomes /nonexistent/Orvo/Audio/loan/mic-me.m4a.
constexpr const char* audioFolder = "/nonexistent/Orvo/Audio/";

// Looks through the demo items themselves, so confirming or rejecting a suggestion in the store
// has no effect on the answer.
bool hasActionItem(const std::string& meetingID) {
    const auto& items = SampleData::actionItems();
    return std::any_of(items.begin(), items.end(),
                       [&](const ActionItem& item) { return item.meetingID == meetingID; });
}

// Set filters combine with "and": the first one that fails rejects the meeting, and a filter left
// unset is skipped. With no filter set, each meeting passes.
bool passes(const Meeting& meeting, const SearchFilters& filters) {
    if (filters.template_ && meeting.template_ != *filters.template_) return false;
    if (filters.personID && std::find(meeting.speakerIDs.begin(), meeting.speakerIDs.end(),
                                      *filters.personID) == meeting.speakerIDs.end())
        return false;
    if (filters.hasActionItems && !hasActionItem(meeting.id)) return false;
    // The demo meetings carry display texts only, so "today" is all a
    // range can be told from.
    if (filters.dateRange == SearchDateRange::today && !meeting.when.starts_with("Today"))
        return false;
    // This check returns in both of its branches, so it has to come last; a filter added below it
    // would be skipped whenever a folder is chosen. The unfiled choice matches meetings without a
    // folder ID, any other choice needs the same ID.
    if (filters.folder) {
        if (filters.folder->isUnfiled()) return !meeting.folderID.has_value();
        return meeting.folderID == filters.folder->folderID;
    }
    return true;
}

}  // namespace

// Meetings and folders are copied out of the demo data, so edits change this store's own lists.
// The seeds give visible state from the start: items a7 and a8 are done and line l7 of "loan" is
// bookmarked. The fallback and the clock are moved out of `setup`, but the calendar is not, so it
// can still be read for the cloud log.
SampleMeetingStore::SampleMeetingStore(OrvoRuntime::MainExecutor& executor, Setup setup)
    : executor_(executor),
      personFallback_(std::move(setup.personFallback)),
      latency_(setup.latency),
      wallClock_(std::move(setup.wallClock)),
      meetings_(SampleData::meetings()),
      folders_(SampleData::folders()),
      done_{{"a7", true}, {"a8", true}},
      lineMarks_{{"loan", {{LineMark::bookmark, {"l7"}}}}},
      cloudRequests_(sampleCloudLog(setup.calendar)) {}

std::vector<CloudRequestLog> SampleMeetingStore::sampleCloudLog(const Calendar& calendar) {
    // Each row is placed relative to this one time, so the gaps between requests hold in any
    // calendar. If the calendar yields no date the base is 0, and the three entries are stamped 0,
    // 648 and 3030.
    const double base = dateAt(calendar, 2026, 10, 10, 10, 2, 10).value_or(0);
    struct Row {
        std::int64_t id;
        CloudRequestKind kind;
        double offset;
        std::int64_t lines, chars, redactions, input, output;
        double cost;
    };
    // The IDs run from 1 without gaps because recordCloudRequest numbers the next entry from the
    // size of the log.
    const Row rows[] = {
        {1, CloudRequestKind::liveSummary, 0, 24, 3120, 0, 1204, 310, 0.01},
        {2, CloudRequestKind::catchUp, 648, 31, 4870, 0, 2880, 420, 0.01},
        {3, CloudRequestKind::finalSummary, 3030, 130, 41800, 1, 31950, 3370, 0.16},
    };
    std::vector<CloudRequestLog> log;
    for (const Row& row : rows) {
        CloudRequestLog entry;
        entry.id = row.id;
        entry.meetingID = "loan";
        entry.kind = row.kind;
        entry.sentAt = base + row.offset;
        entry.lineCount = row.lines;
        entry.charCount = row.chars;
        entry.redactions = row.redactions;
        entry.meetingCount = 1;
        entry.model = "orvo-ai";
        entry.inputTokens = row.input;
        entry.outputTokens = row.output;
        entry.costUSD = row.cost;
        entry.succeeded = true;
        log.push_back(std::move(entry));
    }
    return log;
}

bool SampleMeetingStore::isSampleStore() const {
    assertMainThread();
    return true;
}

// The pointer leads into meetings_ itself, so the caller can edit in place. It is good only until
// the list gains or loses an entry; look the meeting up again after anything that may do that,
// such as announcing a change.
Meeting* SampleMeetingStore::findMeeting(const std::string& meetingID) {
    auto found = std::find_if(meetings_.begin(), meetings_.end(),
                              [&](const Meeting& m) { return m.id == meetingID; });
    return found == meetings_.end() ? nullptr : &*found;
}

bool SampleMeetingStore::knowsMeeting(const std::string& meetingID) const {
    return std::any_of(meetings_.begin(), meetings_.end(),
                       [&](const Meeting& m) { return m.id == meetingID; });
}

// Guards the setters, so that an unknown ID neither leaves an entry in the override maps and sets
// nor announces a change.
bool SampleMeetingStore::knowsActionItem(const std::string& itemID) const {
    const auto& items = SampleData::actionItems();
    return std::any_of(items.begin(), items.end(),
                       [&](const ActionItem& item) { return item.id == itemID; });
}

// An injected clock takes precedence, so a caller can fix the times stamped on deletions and
// notes. Otherwise this is the system clock in seconds, fractions included.
double SampleMeetingStore::now() const {
    if (wallClock_) return wallClock_();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Library reads

std::vector<Meeting> SampleMeetingStore::meetings() const {
    assertMainThread();
    return meetings_;
}

std::vector<Person> SampleMeetingStore::people() const {
    assertMainThread();
    std::vector<Person> people;
    // Goes through person() instead of copying the demo entry, so that a renamed speaker shows the
    // new name and initials here too.
    for (const Person& demo : SampleData::people()) people.push_back(person(demo.id));
    return people;
}

std::vector<PersonSummary> SampleMeetingStore::directory() const {
    assertMainThread();
    return SampleData::directory();
}

std::vector<ActionItem> SampleMeetingStore::actionItems() const {
    assertMainThread();
    // A rejected suggestion leaves the list, as it does in the stored library.
    std::vector<ActionItem> items;
    for (const ActionItem& item : SampleData::actionItems()) {
        if (!rejected_.contains(item.id)) items.push_back(item);
    }
    return items;
}

std::vector<GlossaryTerm> SampleMeetingStore::glossary() const {
    assertMainThread();
    // Tests whether an edited glossary exists, not whether it has terms: one edited down to
    // nothing stays empty and does not bring the demo terms back.
    return editedGlossary_ ? *editedGlossary_ : SampleData::glossary();
}

std::vector<SummaryTemplate> SampleMeetingStore::templates() const {
    assertMainThread();
    return SampleData::templates();
}

Person SampleMeetingStore::person(const std::string& id) const {
    assertMainThread();
    // Looks in three places in order: the demo people, the fallback given at setup, then
    // SampleData::person for IDs neither of them knows. The fallback is therefore not asked about
    // a demo person.
    Person person = [&] {
        const auto& demo = SampleData::peopleByID();
        if (const auto found = demo.find(id); found != demo.end()) return found->second;
        if (personFallback_) {
            if (auto fallback = personFallback_(id)) return std::move(*fallback);
        }
        return SampleData::person(id);
    }();
    // A name given in this store is laid over whichever source answered. The initials are derived
    // again from it, since the old ones would belong to the former name.
    if (const auto named = speakerNames_.find(id); named != speakerNames_.end()) {
        person.name = named->second;
        person.initials = Model::initials(named->second);
    }
    return person;
}

std::optional<Meeting> SampleMeetingStore::meeting(const std::string& id) const {
    assertMainThread();
    for (const Meeting& meeting : meetings_) {
        if (meeting.id == id) return meeting;
    }
    return std::nullopt;
}

std::vector<TranscriptLine> SampleMeetingStore::transcript(const std::string& meetingID) const {
    assertMainThread();
    if (!knowsMeeting(meetingID)) return {};
    std::vector<TranscriptLine> lines = SampleData::transcript(meetingID);
    // Speaker changes are kept apart from the demo transcript, as a map from line ID to new
    // speaker, and applied to this copy on each read. Lines without an entry keep their demo
    // speaker.
    if (const auto moved = lineSpeakers_.find(meetingID); moved != lineSpeakers_.end()) {
        for (TranscriptLine& line : lines) {
            if (const auto to = moved->second.find(line.id); to != moved->second.end())
                line.speakerID = to->second;
        }
    }
    return lines;
}

// Action items

bool SampleMeetingStore::isDone(const ActionItem& item) const {
    assertMainThread();
    // A recorded entry decides either way, so a stored false reopens an item whose own status is
    // done. The item's status counts only when there is no entry.
    if (const auto found = done_.find(item.id); found != done_.end()) return found->second;
    return item.status == ActionStatus::done;
}

void SampleMeetingStore::setDone(const std::string& itemID, bool done) {
    assertMainThread();
    if (!knowsActionItem(itemID)) return;
    const auto found = done_.find(itemID);
    // Only a recorded value is compared. The first call for an item without an entry is stored and
    // announced even if it agrees with the item's own status; repeating it then does nothing.
    if (found != done_.end() && found->second == done) return;
    done_[itemID] = done;
    emit changed(Topic::actionItems);
}

void SampleMeetingStore::confirmSuggestion(const std::string& itemID) {
    assertMainThread();
    // The insert reports whether the ID was new, so confirming the same suggestion twice announces
    // once.
    if (knowsActionItem(itemID) && confirmed_.insert(itemID).second)
        emit changed(Topic::actionItems);
}

void SampleMeetingStore::rejectSuggestion(const std::string& itemID) {
    assertMainThread();
    if (knowsActionItem(itemID) && rejected_.insert(itemID).second)
        emit changed(Topic::actionItems);
}

bool SampleMeetingStore::isPendingSuggestion(const ActionItem& item) const {
    assertMainThread();
    return item.aiSuggested && !confirmed_.contains(item.id) && !rejected_.contains(item.id);
}

ActionStatus SampleMeetingStore::status(const ActionItem& item) const {
    assertMainThread();
    if (const auto set = statuses_.find(item.id); set != statuses_.end()) return set->second;
    if (const auto done = done_.find(item.id); done != done_.end()) {
        if (done->second) return ActionStatus::done;
        return item.status == ActionStatus::done ? ActionStatus::todo : item.status;
    }
    return item.status;
}

void SampleMeetingStore::setStatus(const std::string& itemID, ActionStatus status) {
    assertMainThread();
    if (!knowsActionItem(itemID)) return;
    const auto found = statuses_.find(itemID);
    if (found == statuses_.end() || found->second != status) {
        statuses_[itemID] = status;
        emit changed(Topic::actionItems);
    }
    setDone(itemID, status == ActionStatus::done);
}

// Marks and audio

std::set<std::string> SampleMeetingStore::marks(LineMark mark, const std::string& meetingID) const {
    assertMainThread();
    // Uses find at both levels, so reading marks creates no entries. A meeting or a kind of mark
    // without an entry gives an empty set.
    const auto meeting = lineMarks_.find(meetingID);
    if (meeting == lineMarks_.end()) return {};
    const auto kind = meeting->second.find(mark);
    return kind == meeting->second.end() ? std::set<std::string>{} : kind->second;
}

void SampleMeetingStore::toggleMark(LineMark mark, const std::string& meetingID,
                                    const std::string& lineID) {
    assertMainThread();
    // Must come before the lookup below, which creates the entries it does not find.
    if (!knowsMeeting(meetingID)) return;
    std::set<std::string>& lines = lineMarks_[meetingID][mark];
    // Erase doubles as the test: 0 removed means the line was unmarked, so it is added. Toggling
    // the bookmark on l7 of "loan" first removes the seeded mark, and a second toggle restores it.
    if (lines.erase(lineID) == 0) lines.insert(lineID);
    emit changed(Topic::meetingData);
}

bool SampleMeetingStore::hasAudio(const std::string& meetingID) const {
    assertMainThread();
    return knowsMeeting(meetingID) && !audioDeleted_.contains(meetingID);
}

std::optional<AudioDeletion> SampleMeetingStore::deleteAudio(const std::string& meetingID) {
    assertMainThread();
    // A second deletion, or one for an unknown meeting, returns nothing, so the caller gets no
    // undo record for something it did not delete.
    if (!hasAudio(meetingID)) return std::nullopt;
    // Deleting only notes the meeting ID. hasAudio and audioFiles consult this set, and
    // undoDeleteAudio brings the audio back by erasing the ID.
    audioDeleted_.insert(meetingID);
    emit changed(Topic::meetingData);
    return AudioDeletion{meetingID, {1, 2}, now()};
}

void SampleMeetingStore::undoDeleteAudio(const AudioDeletion& deletion) {
    assertMainThread();
    if (audioDeleted_.erase(deletion.meetingID) > 0) emit changed(Topic::meetingData);
}

std::vector<AudioFileInfo> SampleMeetingStore::audioFiles(const std::string& meetingID) const {
    assertMainThread();
    if (!hasAudio(meetingID)) return {};
    const std::filesystem::path folder = std::string(audioFolder) + meetingID;
    constexpr double seconds = SampleData::meetingSeconds;
    return {
        {"mic-me.m4a", Track::me, 24'100'000, seconds, folder / "mic-me.m4a", false},
        {"system-others.m4a", Track::others, 31'600'000, seconds, folder / "system-others.m4a",
         false},
    };
}

// AI flag and cloud log

bool SampleMeetingStore::isAIAllowed(const std::string& meetingID) const {
    assertMainThread();
    const auto found = meeting(meetingID);
    return found && found->tone != MeetingTone::local;
}

// The tone is the actual switch, since isAIAllowed reads it; the status is the matching text.
// Returns false only for an unknown meeting, and true also when the flag already had the wanted
// value.
bool SampleMeetingStore::setAIEnabled(bool enabled, const std::string& meetingID) {
    assertMainThread();
    Meeting* meeting = findMeeting(meetingID);
    if (meeting == nullptr) return false;
    const auto announce = [&] { announceMeetings({meetingID}); };
    setIfChanged(meeting->tone, enabled ? MeetingTone::ready : MeetingTone::local, announce);
    // An observer of the first announcement may have edited the list.
    meeting = findMeeting(meetingID);
    if (meeting != nullptr)
        setIfChanged(meeting->status, std::string(enabled ? "AI on" : "AI off"), announce);
    return true;
}

bool SampleMeetingStore::hasCurrentCloudContext(const std::string& meetingID) const {
    assertMainThread();
    if (!isAIAllowed(meetingID)) return false;
    // Hashes the transcript as it reads now, with speaker changes applied. A successful request
    // counts only while its recorded hash equals this one.
    const std::string hash = SummaryDocument::contextHash(transcript(meetingID));
    return std::any_of(cloudRequests_.begin(), cloudRequests_.end(),
                       [&](const CloudRequestLog& entry) {
                           return entry.meetingID == meetingID && entry.succeeded &&
                                  entry.sourceContextHash == hash;
                       });
}

std::vector<CloudRequestLog> SampleMeetingStore::cloudLog(const std::string& meetingID) const {
    assertMainThread();
    std::vector<CloudRequestLog> entries;
    for (const CloudRequestLog& entry : cloudRequests_) {
        if (entry.meetingID == meetingID) entries.push_back(entry);
    }
    return entries;
}

void SampleMeetingStore::recordCloudRequest(const CloudRequestLog& entry) {
    assertMainThread();
    CloudRequestLog stored = entry;
    // The caller's ID is replaced by the next number: after the three seeded entries the first
    // recorded one gets 4. This keeps IDs unique only as long as entries are never removed from
    // the log.
    stored.id = static_cast<std::int64_t>(cloudRequests_.size()) + 1;
    cloudRequests_.push_back(std::move(stored));
    emit changed(Topic::meetingData);
}

// Knowledge notes

std::vector<KnowledgeNote> SampleMeetingStore::knowledge() const {
    assertMainThread();
    return knowledge_;
}

// A note with the same ID is replaced, and the saved one goes to the front, so the list runs from
// the latest save to the oldest. The caller's updatedAt is overwritten with the store's clock, and
// the second argument is ignored.
void SampleMeetingStore::saveKnowledge(const KnowledgeNote& note, const std::string&) {
    assertMainThread();
    KnowledgeNote saved = note;
    saved.updatedAt = now();
    if (std::erase_if(knowledge_, [&](const KnowledgeNote& n) { return n.id == saved.id; }) > 0)
        emit changed(Topic::knowledge);
    knowledge_.insert(knowledge_.begin(), std::move(saved));
    emit changed(Topic::knowledge);
}

void SampleMeetingStore::deleteKnowledge(const std::string& noteID) {
    assertMainThread();
    if (std::erase_if(knowledge_, [&](const KnowledgeNote& n) { return n.id == noteID; }) > 0)
        emit changed(Topic::knowledge);
}

// Search

std::vector<SearchResultGroup> SampleMeetingStore::search(const std::string& query) const {
    assertMainThread();
    // The query decides only whether there are results: blank text gives none, and any other text
    // gives the same demo groups.
    if (platform::text::trimmedHorizontalSpace(query).empty()) return {};
    return SampleData::searchGroups();
}

std::vector<SearchResultGroup> SampleMeetingStore::searchFiltered(
    const std::string& query, const SearchFilters& filters) const {
    assertMainThread();
    std::vector<SearchResultGroup> groups = search(query);
    // Without filters the groups go out untouched, with the count texts they came with.
    if (filters == SearchFilters::none()) return groups;
    std::vector<SearchResultGroup> kept;
    for (SearchResultGroup& group : groups) {
        // A hit without a meeting, or with one the store does not know, cannot be checked and is
        // dropped. Meetings are read from the store, so edits to them affect what passes.
        std::erase_if(group.hits, [&](const SearchHit& hit) {
            const auto found = hit.meetingID ? meeting(*hit.meetingID) : std::nullopt;
            return !found || !passes(*found, filters);
        });
        if (group.hits.empty()) continue;
        // The count is display text and has to be rewritten after hits are removed: a group of
        // three hits of which one passes shows "1". Groups left empty were skipped above.
        group.count = std::to_string(group.hits.size());
        kept.push_back(std::move(group));
    }
    return kept;
}

std::optional<std::string> SampleMeetingStore::storageLocation() const {
    assertMainThread();
    // A fixed text; the "~" is not expanded here, so it is not a path to open as it stands.
    return "~/.local/share/Orvo";
}

}  // namespace OrvoUI::Model
