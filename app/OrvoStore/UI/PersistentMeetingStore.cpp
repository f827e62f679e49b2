/*
 * Holds a display-ready copy of the store's lists for the main thread and tells listeners, by
 * topic, what differs. Records come in through snapshots, whole-list reloads or patches of named
 * ids, are turned into display items, and are compared with what is held before a list topic is
 * emitted. A listener thread waits on the change stream but hands the work to the main thread one
 * change at a time, so the lists themselves need no lock. Side maps of records, positions and
 * counts serve lookups by id and must change in step with the lists. Background work and
 * coroutines hold a weak alive flag and check it before touching the object. Failed reads leave
 * the held lists as they were.
 */
#include "OrvoStore/UI/PersistentMeetingStore.h"

#include "OrvoStore/OpenFailure.h"
#include "OrvoStore/UI/DisplayFormat.h"
#include "OrvoStore/UI/RecordMapping.h"

#include "Files/Files.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <unordered_set>
#include <utility>

namespace OrvoStore::UI {

using OrvoUI::Model::MeetingSpeakerInfo;
using OrvoUI::Model::SpeakerPairSet;
using OrvoUI::Model::SpeakerPresence;
using OrvoUI::Model::TranscriptLine;

namespace {

// The element type is taken from convert's result without running it, so calling this with an
// empty list is fine: front() appears only inside decltype. The converter has to return by value,
// since a vector cannot hold references.
template <class Record, class Convert>
auto converted(const std::vector<Record>& records, Convert&& convert) {
    std::vector<decltype(convert(records.front()))> out;
    out.reserve(records.size());
    for (const auto& record : records) out.push_back(convert(record));
    return out;
}

// The first record of an id wins; the tables' keys make repeats impossible,
// but a map must not let a later one replace what the list shows.
template <class Record, class Key>
std::map<std::string, Record> byID(const std::vector<Record>& records, Key&& key) {
    std::map<std::string, Record> out;
    for (const auto& record : records) out.try_emplace(key(record), record);
    return out;
}

}  // namespace

namespace {

// Every list but the meetings and the action items, and the directory
// when `s` is to hold it.
void readLists(OrvoStore& store, Snapshot& s) {
    s.people = store.people();
    // The caller settles directoryRead before this point. When it is false the directory stays
    // empty, and apply() then treats it as owed rather than as a library without people.
    if (s.directoryRead) s.directory = store.directory();
    s.glossary = store.glossary();
    s.templates = store.templates();
    s.folders = store.folders();
    s.knowledge = store.allKnowledge();
}

}  // namespace

// Touches only the store and a local, so it can run off the main thread: refresh() hands it to the
// background, while reload() and the constructor call it in place.
Snapshot Snapshot::read(OrvoStore& store) {
    Snapshot s;
    s.meetings = store.meetings();
    s.actionItems = store.placedActionItems(std::nullopt);
    readLists(store, s);
    return s;
}

// Reads up to a first page of meetings and records in meetingsComplete whether that was
// everything. The directory is left out, to be read when somebody asks for it. The lists of
// people, glossary, templates, folders and knowledge are still read in full.
Snapshot Snapshot::readFirst(OrvoStore& store, std::size_t perFolder) {
    Snapshot s;
    s.directoryRead = false;
    auto first = store.firstMeetings(static_cast<std::int64_t>(perFolder));
    s.meetings = std::move(first.meetings);
    s.meetingsComplete = first.complete;
    readLists(store, s);
    // When the first page already holds the whole library, the action items are read whole as
    // well, and the constructor finds nothing left to fetch later.
    if (s.meetingsComplete) {
        s.actionItems = store.placedActionItems(std::nullopt);
        return s;
    }
    // The action items of those meetings alone; the others' come with them.
    std::vector<std::string> ids;
    ids.reserve(s.meetings.size());
    for (const auto& meeting : s.meetings) ids.push_back(meeting.id);
    s.actionItems = store.placedActionItems(ids);
    // Items asked for by meeting are put in position order here, because setActions() lists
    // records in the order given and later lookups halve that list on position. Out of order, a
    // lookup would miss items that are there.
    std::sort(s.actionItems.begin(), s.actionItems.end(),
              [](const PlacedActionItem& a, const PlacedActionItem& b) {
                  return a.position < b.position;
              });
    return s;
}

// Has to run on the main thread and fills the lists before it returns. The order matters:
// subscribe, read, apply, and only then start the listener. If the first reading was partial, the
// rest is handed to paging.later, which decides when readRest() begins.
PersistentMeetingStore::PersistentMeetingStore(std::shared_ptr<OrvoStore> store,
                                               OrvoRuntime::MainExecutor& executor, bool observe,
                                               Clock now, PersonFallback personFallback,
                                               OrvoUI::Model::Calendar calendar,
                                               MeetingPaging paging)
    : store_(std::move(store)),
      executor_(executor),
      now_(std::move(now)),
      personFallback_(std::move(personFallback)),
      calendar_(std::move(calendar)) {
    executor_.assertMainThread();
    // Subscribed before the first read: a write committed between the two
    // is then both in the snapshot and announced, never in neither.
    if (observe) stream_ = store_->changes();
    // Only the first load may leave the lists empty.
    apply(load([&] {
              // A paging.later that is set is what asks for the short first reading; without it
              // the snapshot is read whole.
              return paging.later ? Snapshot::readFirst(*store_, paging.firstPage)
                                  : Snapshot::read(*store_);
          }).value_or(Snapshot{}));
    // The thread works through this object, so the destructor must join it before the members go.
    if (observe) listener_ = std::jthread([this](std::stop_token stop) { listen(stop); });
    if (wholeList_ && wholeActions_) return;
    restIn_ = std::move(paging.whole);
    paging.later([this, alive = std::weak_ptr<bool>(alive_), pageSize = paging.restPage] {
        // Full readings meanwhile made the lists whole.
        if (!isAlive(alive) || (wholeList_ && wholeActions_)) return;
        OrvoRuntime::spawn(readRest(pageSize), "meetings after the first pages");
    });
}

// False in two cases: the flag has been freed with its object, or the destructor has begun and set
// it to false. The flag is a plain bool, so the check means something only on the main thread,
// where the destructor writes it.
bool PersistentMeetingStore::isAlive(const std::weak_ptr<bool>& alive) {
    const auto living = alive.lock();
    return living && *living;
}

// The alive flag goes first, so work already posted to the main thread does nothing from here on.
// Running searches are then waited out, the day and retry work is told to stop, and the listener
// is joined. The stream is finished last because the listener waits on it until the join.
PersistentMeetingStore::~PersistentMeetingStore() {
    *alive_ = false;
    {
        std::unique_lock lock(searches_->mutex);
        // Set under the same mutex as the running count. The wait below gives the mutex up, so
        // searches still running can count themselves out and wake it.
        searches_->closed = true;
        searches_->idle.wait(lock, [&] { return searches_->running == 0; });
    }
    if (days_) days_->request_stop();
    if (finishRetries_) finishRetries_->request_stop();
    listener_.request_stop();
    // The listener may be waiting for a posted change that cannot run while this destructor holds
    // the main thread. This extra permit wakes it, and as the stop was requested just before, it
    // then leaves its loop instead of waiting for another change. Without it the join could hang.
    applied_.release();
    if (listener_.joinable()) listener_.join();
    if (stream_) stream_->finish();
}

// The change is taken from the stream on the main thread, so a change
// announced is either still in the stream or already applied.
void PersistentMeetingStore::listen(std::stop_token stop) {
    // The flag is copied into each posted call, which may run after the object is gone. The loop
    // posts one call and then waits on applied_, so at most one is outstanding and changes are
    // applied in stream order.
    const std::weak_ptr<bool> alive = alive_;
    while (!stop.stop_requested()) {
        if (!stream_->waitForChange(stop)) return;
        executor_.post([this, alive] {
            const auto living = alive.lock();
            // No permit is released here: the destructor has released one already, and applied_
            // may no longer exist.
            if (!living || !*living) return;
            if (auto delivered = stream_->tryNextDelivered(); delivered && !echoShown(*delivered))
                apply(delivered->change, delivered->own);
            // Released even when the stream had nothing to deliver or the echo was skipped;
            // otherwise the listener would wait for good.
            applied_.release();
        });
        applied_.acquire();
    }
}

// Remembers what an own write has already put on display, under the write's serial, for
// echoShown() to match later. A serial of zero marks no write and is not kept.
void PersistentMeetingStore::noteShown(const ChangeStream::OwnWrites& own, ShownWrite shown) {
    if (own.serial() != 0) shownWrites_.insert_or_assign(own.serial(), std::move(shown));
}

// True when the change only repeats what this object has shown already, so listen() can drop it.
// Say write 7 was noted with meeting A: its echo naming A is skipped, but one naming A and B, or
// naming no ids, is applied as usual.
bool PersistentMeetingStore::echoShown(const ChangeStream::Delivered& delivered) {
    if (!delivered.own || delivered.write == 0) return false;
    // The stream keeps the order of announcements: what earlier own writes
    // showed has had all its echo.
    shownWrites_.erase(shownWrites_.begin(), shownWrites_.lower_bound(delivered.write));
    // The entry is kept after a match, since one write may be announced under several kinds, each
    // checked against its own part of the entry. It goes once a later own write arrives.
    const auto shown = shownWrites_.find(delivered.write);
    if (shown == shownWrites_.end()) return false;
    // A change without ids may concern the whole list, so it never counts as shown.
    const auto within = [](const std::optional<std::vector<std::string>>& named,
                           const std::vector<std::string>& done) {
        return named && std::all_of(named->begin(), named->end(), [&](const std::string& id) {
                   return std::find(done.begin(), done.end(), id) != done.end();
               });
    };
    const auto& change = delivered.change;
    switch (change.kind) {
        case StoreChange::Kind::meetings:
            return within(change.meetingIDs, shown->second.meetings);
        case StoreChange::Kind::actionItems:
            return within(change.meetingIDs, shown->second.actionsOf);
        case StoreChange::Kind::people:
            return within(change.personIDs, shown->second.people);
        case StoreChange::Kind::knowledge:
            return shown->second.knowledge;
        default:
            return false;
    }
}

// Without a subscription there is no stream and the answer is false. It relies on listen() leaving
// a change in the stream until the main thread takes it.
bool PersistentMeetingStore::hasUnappliedChanges() const {
    return stream_ && stream_->pending() > 0;
}

// Takes the store rather than using this object, so that refresh() can log from a background
// thread when the object may be gone. The kinds are told apart by type, and an unknown one is
// logged by a fixed word instead of its message, which might carry the user's data.
void PersistentMeetingStore::logFailure(const OrvoStore& store, const std::exception& error) {
    std::string text;
    if (const auto* storeError = dynamic_cast<const StoreError*>(&error))
        text = storeError->logDescription();
    else if (dynamic_cast<const platform::files::FileError*>(&error))
        // The step and the errno tell a drive gone from a file removed; the
        // path stays out, as every value of the user's does.
        text = "FileError: " + platform::files::logDescription(error).value_or("");
    else if (dynamic_cast<const std::bad_alloc*>(&error))
        text = "OutOfMemory";
    else
        text = "UnexpectedError";
    store.log().error("store access failed: {}", platform::pub(text));
}

// quietFailures_ silences the log alone; the failure is still kept for lastFailure().
void PersistentMeetingStore::noteFailure(const std::exception& error) const {
    if (!quietFailures_) logFailure(error);
    lastFailure_ = ::OrvoStore::openFailureOf(error);
}

std::optional<OrvoUI::Model::LibraryOpenFailure> PersistentMeetingStore::lastFailure() const {
    executor_.assertMainThread();
    return lastFailure_;
}

template <class T>
void PersistentMeetingStore::publish(std::vector<T>& field, std::vector<T> value, Topic topic) {
    OrvoUI::Model::setIfChanged(field, std::move(value), [&] { emit changed(topic); });
}

// Reads, converts and publishes one list. A failed read yields no records, so the field keeps its
// items and nothing is emitted.
template <class T, class Read, class Convert>
void PersistentMeetingStore::reloadList(std::vector<T>& field, Read&& read, Convert&& convert,
                                        Topic topic) {
    if (auto records = load(read)) publish(field, converted(*records, convert), topic);
}

// Names no meetings, so listeners must take it as concerning any of them; the overload below names
// those concerned. In both, the number rises before the announcement, so a listener that asks for
// it sees the new one.
void PersistentMeetingStore::bumpRevision() {
    ++revision_;
    emit changed(Topic::meetingData);
}

void PersistentMeetingStore::bumpRevision(std::vector<std::string> meetingIDs) {
    ++revision_;
    announceMeetingData(std::move(meetingIDs));
}

// List entries are built through here, so transcript progress is laid over the stored status again
// whenever a meeting is converted anew.
OrvoUI::Model::Meeting PersistentMeetingStore::shown(const MeetingRecord& record,
                                                     DisplayFormat::Dates& dates) const {
    return withProgress(ui(record, dates));
}

// Changes the display copy only. The record keeps its own status, which shows again at the first
// conversion after the progress entry is gone.
OrvoUI::Model::Meeting PersistentMeetingStore::withProgress(OrvoUI::Model::Meeting meeting) const {
    const auto progress = transcriptProgress_.find(meeting.id);
    if (progress != transcriptProgress_.end()) {
        meeting.status = DisplayFormat::transcriptProgress(progress->second);
        meeting.tone = OrvoUI::Model::MeetingTone::queued;
    }
    return meeting;
}

void PersistentMeetingStore::setMeetings(const std::vector<MeetingRecord>& records) {
    // A reading counts as whole by default; apply() corrects the flag afterwards for a first-page
    // snapshot. Names gathered while the list was partial have no use once a whole reading
    // replaces it.
    wholeList_ = true;
    namedBeforeWhole_.clear();
    ++listReadings_;
    meetingRecords_ = byID(records, [](const MeetingRecord& r) { return r.id; });
    DisplayFormat::Dates dates(now_(), calendar_);
    shownDay_ = dates.startOfToday();
    OrvoUI::Model::MeetingList::Entries entries;
    entries.reserve(records.size());
    for (const MeetingRecord& r : records)
        entries.push_back(std::make_shared<const OrvoUI::Model::Meeting>(shown(r, dates)));
    OrvoUI::Model::MeetingList next(std::move(entries));
    // The records and the day were already replaced above, so they are current even when the
    // display is equal and nothing is announced.
    if (next == listed()) return;
    // Listeners patch the meetings named rather than read the whole list.
    auto touched = OrvoUI::Model::changedMeetingIDs(listed(), next);
    // A new list: one handed out stays as it was.
    list_ = std::make_shared<OrvoUI::Model::MeetingList>(std::move(next));
    // Without a set of ids to name, listeners are told to read the whole list.
    if (touched) {
        announceMeetings(std::move(*touched));
    } else {
        emit changed(Topic::meetings);
    }
}

namespace {

// Library order, as the store reads the list: newest first, then by id.
// Every meeting of the list has its start, from its record.
bool shownBefore(const OrvoUI::Model::Meeting& meeting, double startedAt, const std::string& id) {
    // Serves as the test for halving the list, so it must hold for a front stretch and fail from
    // there on. With entries 200/x, 100/a, 100/b, 50/c and a search for start 100 and id b, it
    // gives true, true, false, false, and the search lands on index 2.
    const double start = meeting.startedAt.value_or(0);
    if (start != startedAt) return start > startedAt;
    return meeting.id < id;
}

}  // namespace

// Halves the list on the start kept in meetingRecords_, so that record must be the one the list
// entry was made from. This is why place() asks for the position before it replaces the record.
// The index holds only until the list next changes.
std::optional<std::size_t> PersistentMeetingStore::positionOf(const std::string& meetingID) const {
    const auto record = meetingRecords_.find(meetingID);
    if (record == meetingRecords_.end()) return std::nullopt;
    const auto& meetings = listed();
    const auto at = std::partition_point(
        meetings.begin(), meetings.end(), [&](const OrvoUI::Model::Meeting& m) {
            return shownBefore(m, record->second.startedAt, meetingID);
        });
    if (at != meetings.end() && at->id == meetingID)
        return static_cast<std::size_t>(at - meetings.begin());
    // A start the order cannot place (not a number) is looked for in turn.
    const auto found =
        std::find_if(meetings.begin(), meetings.end(),
                     [&](const OrvoUI::Model::Meeting& m) { return m.id == meetingID; });
    if (found == meetings.end()) return std::nullopt;
    return static_cast<std::size_t>(found - meetings.begin());
}

// Brings one meeting's record and list entry up to date and returns whether the list changed;
// announcing is left to the caller. No record means the store no longer has the meeting, so it is
// removed. The position is taken first, while the old record still says where to look.
bool PersistentMeetingStore::place(const std::string& meetingID,
                                   std::optional<MeetingRecord> record,
                                   DisplayFormat::Dates& dates) {
    // Read by itself, so newer than what the rest read before brings.
    if (!wholeList_) namedBeforeWhole_.insert(meetingID);
    const auto at = positionOf(meetingID);
    if (!record) {
        meetingRecords_.erase(meetingID);
        if (!at) return false;
        auto& meetings = ownMeetings();
        meetings.erase(meetings.begin() + static_cast<std::ptrdiff_t>(*at));
        return true;
    }
    auto meeting = shown(*record, dates);
    // Copied out because the record is moved into the map on the next line, and the start is
    // needed below to find the new place.
    const double startedAt = record->startedAt;
    meetingRecords_.insert_or_assign(meetingID, std::move(*record));
    if (at) {
        const auto& held = listed()[*at];
        // With the same start and id the order cannot have changed, so the entry is swapped where
        // it stands. An equal one returns before ownMeetings(), which spares copying a list
        // somebody else holds.
        if (held.startedAt == meeting.startedAt) {
            if (held == meeting) return false;
            ownMeetings()[*at] = std::make_shared<const OrvoUI::Model::Meeting>(std::move(meeting));
            return true;
        }
    }
    auto& meetings = ownMeetings();
    if (at) meetings.erase(meetings.begin() + static_cast<std::ptrdiff_t>(*at));
    // Searched only after the old entry is out, so the remaining list is in order. With A at 300,
    // B at 200 and C at 100, a C moved to 250 is first erased; the test then holds for A and fails
    // for B, and C goes in at index 1.
    const auto to = std::partition_point(meetings.begin(), meetings.end(),
                                         [&](const OrvoUI::Model::MeetingList::Entry& m) {
                                             return shownBefore(*m, startedAt, meetingID);
                                         });
    meetings.insert(to, std::make_shared<const OrvoUI::Model::Meeting>(std::move(meeting)));
    return true;
}

// Reads the named meetings in one load, so a failure part way shows none of them. True means the
// rows were read, not that something changed; setStarred() relies on that to know the store's echo
// can be skipped.
bool PersistentMeetingStore::patchMeetings(const std::vector<std::string>& meetingIDs) {
    auto rows = load([&] {
        std::vector<std::pair<std::string, std::optional<MeetingRecord>>> read;
        read.reserve(meetingIDs.size());
        for (const auto& id : meetingIDs) read.emplace_back(id, store_->meeting(id));
        return read;
    });
    if (!rows) return false;
    showMeetings(std::move(*rows));
    return true;
}

// Places rows that were already read and announces once for the batch. A caller that knows the new
// record, such as setAIEnabled(), can show it without another read.
void PersistentMeetingStore::showMeetings(
    std::vector<std::pair<std::string, std::optional<MeetingRecord>>> rows) {
    DisplayFormat::Dates dates(now_(), calendar_);
    // Another day changes the date texts of meetings nobody named: the
    // list's listeners then read all of it.
    bool redated = false;
    if (dates.startOfToday() != shownDay_) {
        shownDay_ = dates.startOfToday();
        redated = redateMeetings(dates);
    }
    std::vector<std::string> touched;
    std::unordered_set<std::string> named;
    // Each row is placed, even when its id repeats, and the later one stands; the set only keeps
    // an id from being announced twice.
    for (auto& [id, record] : rows)
        if (place(id, std::move(record), dates) && named.insert(id).second) touched.push_back(id);
    // The announcement for the whole list also covers the meetings placed above, so they are not
    // named separately.
    if (redated) {
        emit changed(Topic::meetings);
    } else if (!touched.empty()) {
        announceMeetings(std::move(touched));
    }
}

// Builds the texts again from the records in memory, with no store read. The list is made writable
// only at the first entry that differs, and listed() is called afresh each time because
// ownMeetings() may put another list in its place.
bool PersistentMeetingStore::redateMeetings(DisplayFormat::Dates& dates) {
    bool redated = false;
    for (std::size_t at = 0; at < listed().size(); ++at) {
        const auto record = meetingRecords_.find(listed()[at].id);
        if (record == meetingRecords_.end()) continue;
        auto again = shown(record->second, dates);
        if (again == listed()[at]) continue;
        ownMeetings()[at] = std::make_shared<const OrvoUI::Model::Meeting>(std::move(again));
        redated = true;
    }
    return redated;
}

// Calling it again does nothing while days_ is set. announcedDay_ is kept apart from shownDay_
// because a patch just after midnight can move shownDay_ first, and the new day must still be
// announced.
void PersistentMeetingStore::followDays() {
    executor_.assertMainThread();
    if (days_) return;
    days_.emplace();
    announcedDay_ = DisplayFormat::Dates(now_(), calendar_).startOfToday();
    OrvoRuntime::spawn(waitForDays(executor_, alive_, this, days_->get_token()),
                       "library day changes");
}

// Works from its parameters because it can outlast the object. self is used only right after a
// check of the alive flag, with no suspension in between.
QCoro::Task<void> PersistentMeetingStore::waitForDays(OrvoRuntime::MainExecutor& executor,
                                                      std::weak_ptr<bool> alive,
                                                      PersistentMeetingStore* self,
                                                      std::stop_token stop) {
    while (!stop.stop_requested() && isAlive(alive)) {
        // With 3600 seconds left in the day the sleep is 3601 seconds; with no answer from the
        // calendar it is 86400, after which the day is looked at again.
        const auto wait = OrvoUI::Model::secondsToNextDay(self->now_(), self->calendar_);
        try {
            // A second past midnight, so the clock the texts read shows the
            // new day; a day when the calendar cannot tell. A wall clock set
            // meanwhile ends the wait: the day is looked at again and the
            // next midnight is found from the clock as it now reads.
            co_await executor.sleepOnWallClock(wait ? *wait + 1 : 24 * 60 * 60, stop);
        } catch (const platform::CancellationError&) {
            co_return;
        }
        // The object may have been destroyed during the sleep, so this comes before the first use
        // of self.
        if (!isAlive(alive) || stop.stop_requested()) co_return;
        self->startDay();
    }
}

// Brings what still shows an older day up to date and then announces the new one. Meetings and
// action items each remember the day they were built for, so whichever was refreshed since
// midnight is not done twice.
void PersistentMeetingStore::startDay() {
    DisplayFormat::Dates dates(now_(), calendar_);
    const auto today = dates.startOfToday();
    // Woken early (a set clock that stayed on the same day): nothing moved.
    if (today == announcedDay_) return;
    announcedDay_ = today;
    if (today != shownDay_) {
        shownDay_ = today;
        if (redateMeetings(dates)) emit changed(Topic::meetings);
    }
    // Meetings are redated from records in memory, but no action item records are kept, so these
    // are read again. If that read fails, actionsDay_ stays old and the next patchActions() that
    // reads its items tries the whole list again.
    if (today != actionsDay_) reloadActions();
    // Sent after both lists have been dealt with, so a listener to this topic does not read them
    // too early.
    emit changed(Topic::today);
}

void PersistentMeetingStore::reloadAround(const std::string& changedMeeting) {
    // Each step announces what it read, which can take away whatever held
    // the caller's id; the later steps read a copy.
    const std::string meetingID = changedMeeting;
    patchAround(meetingID);
    patchActions({meetingID});
    bumpRevision();
}

void PersistentMeetingStore::patchAround(const std::string& changedMeeting) {
    // Read again after the meetings' announcement.
    const std::string meetingID = changedMeeting;
    const auto attendees = [&] {
        const auto record = meetingRecords_.find(meetingID);
        return record == meetingRecords_.end() ? std::vector<std::string>{}
                                               : record->second.participantIDs;
    };
    // Attendees from both before and after the patch are read again, since somebody taken off a
    // meeting is affected as much as somebody added. With A and B before and B and C after,
    // patchPeople() gets A, B, B, C and drops the repeat.
    auto people = attendees();
    patchMeetings({meetingID});
    const auto after = attendees();
    people.insert(people.end(), after.begin(), after.end());
    patchPeople(std::move(people));
}

void PersistentMeetingStore::setPeople(const std::vector<PersonRecord>& people) {
    // Filled before the list is published, so a listener that answers by calling person() finds
    // the new records.
    peopleByID_ = byID(people, [](const PersonRecord& r) { return r.id; });
    publish(people_, converted(people, [](const PersonRecord& r) { return ui(r); }), Topic::people);
}

void PersistentMeetingStore::setDirectory(const std::vector<DirectoryEntry>& directory) {
    auto shown = converted(directory, [](const DirectoryEntry& e) { return uiSummary(e); });
    // Nobody read it since it was owed: there is no one to tell.
    if (directoryOwed_) {
        directoryOwed_ = false;
        directory_ = std::move(shown);
        return;
    }
    publish(directory_, std::move(shown), Topic::directory);
}

// Empties the directory and leaves it to be read by the next call of directory(). Until then
// patches and people reloads leave it alone, which saves reading it for nobody.
void PersistentMeetingStore::oweDirectory() {
    if (directoryOwed_) return;
    // Whoever read it before reads it again.
    publish(directory_, {}, Topic::directory);
    directoryOwed_ = true;
}

// Const because directory() is, yet it fills the list on first use. It emits nothing, as the
// caller is the one about to get the result. A failed read leaves the debt standing, so the next
// caller tries again.
void PersistentMeetingStore::readOwedDirectory() const {
    if (!directoryOwed_) return;
    if (auto entries = load([&] { return store_->directory(); })) {
        directory_ = converted(*entries, [](const DirectoryEntry& e) { return uiSummary(e); });
        directoryOwed_ = false;
    }
}

// Rebuilds the list and its side maps together: positions by id, items per meeting and pending
// suggestions. The records must arrive in position order, since the lookups halve the list on it.
void PersistentMeetingStore::setActions(const std::vector<PlacedActionItem>& records) {
    ++actionReadings_;
    wholeActions_ = true;
    pendingSuggestions_.clear();
    actionPositions_.clear();
    actionCounts_.clear();
    actionPositions_.reserve(records.size());
    for (const auto& placed : records) {
        if (actionPositions_.try_emplace(placed.item.id, placed.position).second)
            notePending(placed.item);
        // Counted for each record, a repeated id included, because the list below shows each
        // record and the count has to match the list.
        ++actionCounts_[placed.item.meetingID];
    }
    const DisplayFormat::Dates dates(now_(), calendar_);
    actionsDay_ = dates.startOfToday();
    publish(actionItems_,
            converted(records,
                      [&](const PlacedActionItem& r) { return ListedAction(ui(r.item, dates)); }),
            Topic::actionItems);
}

// Reads the items of the named meetings and fits them into the list. If the same items stand at
// the same positions, replaceActions() updates them in place; otherwise the old ones are taken out
// and the fresh ones inserted by position. The ids are sorted first because membership is tested
// by binary search.
void PersistentMeetingStore::patchActions(std::vector<std::string> meetingIDs) {
    std::sort(meetingIDs.begin(), meetingIDs.end());
    meetingIDs.erase(std::unique(meetingIDs.begin(), meetingIDs.end()), meetingIDs.end());
    if (meetingIDs.empty()) return;
    ++actionReadings_;
    auto fresh = load([&] { return store_->placedActionItems(meetingIDs); });
    if (!fresh) return;
    const DisplayFormat::Dates dates(now_(), calendar_);
    // Another day changes the due texts of items nobody named.
    if (dates.startOfToday() != actionsDay_) {
        reloadActions();
        return;
    }
    std::sort(fresh->begin(), fresh->end(),
              [](const PlacedActionItem& a, const PlacedActionItem& b) {
                  return a.position < b.position;
              });
    if (replaceActions(*fresh, meetingIDs, dates)) return;
    // An item may have come from a meeting nobody named. Matching on the fresh ids as well removes
    // its old row, so it is not listed twice.
    std::unordered_set<std::string> freshIDs;
    for (const auto& placed : *fresh) freshIDs.insert(placed.item.id);
    // The named meetings' items as listed and as read, both by position:
    // the list changed when they differ.
    std::vector<OrvoUI::Model::ActionItem> before;
    // Each listed item shows its record's meeting.
    std::erase_if(actionItems_, [&](const ListedAction& listed) {
        const OrvoUI::Model::ActionItem& item = *listed;
        const bool named =
            std::binary_search(meetingIDs.begin(), meetingIDs.end(), item.meetingID) ||
            freshIDs.contains(item.id);
        if (!named) return false;
        pendingSuggestions_.erase(item.id);
        actionPositions_.erase(item.id);
        // A count that reaches zero is erased, so a meeting without an entry is one with no listed
        // items; dropActionsOf() returns early on that.
        if (const auto count = actionCounts_.find(item.meetingID);
            count != actionCounts_.end() && --count->second == 0)
            actionCounts_.erase(count);
        before.push_back(item);
        return true;
    });
    std::vector<OrvoUI::Model::ActionItem> after;
    after.reserve(fresh->size());
    // The fresh items are in position order, so each search starts just after the last insertion.
    // With 1, 4, 9 listed and 5 and 10 to add, 5 goes before 9, and the search for 10 looks at 9
    // alone and ends at the back.
    auto at = actionItems_.begin();
    for (auto& placed : *fresh) {
        // A repeated id is passed over: the first one holds the position, and a second row would
        // upset the counts.
        if (!actionPositions_.try_emplace(placed.item.id, placed.position).second) continue;
        notePending(placed.item);
        ++actionCounts_[placed.item.meetingID];
        at = std::partition_point(at, actionItems_.end(), [&](const ListedAction& a) {
            const auto position = actionPositions_.find(a->id);
            return position != actionPositions_.end() && position->second < placed.position;
        });
        auto shown = ui(placed.item, dates);
        after.push_back(shown);
        // Inserting may move the whole vector, so the search goes on from the iterator that insert
        // returns and not from the old one.
        at = actionItems_.insert(at, ListedAction(std::move(shown))) + 1;
    }
    if (before != after) emit changed(Topic::actionItems);
}

// The quick path for edits that neither add, remove nor move items. It returns false before
// changing anything, so patchActions() can still take the longer way from an untouched state.
bool PersistentMeetingStore::replaceActions(const std::vector<PlacedActionItem>& fresh,
                                            const std::vector<std::string>& meetingIDs,
                                            const DisplayFormat::Dates& dates) {
    std::size_t listed = 0;
    for (const auto& id : meetingIDs)
        if (const auto count = actionCounts_.find(id); count != actionCounts_.end())
            listed += count->second;
    // Only the totals over the named meetings need to agree. If A lists 2 items, B lists 1 and 3
    // are read, the check passes even when one moved from A to B; the counts are then shifted in
    // the second loop.
    if (listed != fresh.size()) return false;
    const auto positionOf = [&](const std::string& id) {
        const auto position = actionPositions_.find(id);
        return position == actionPositions_.end() ? std::optional<std::int64_t>()
                                                  : std::optional(position->second);
    };
    // As many listed as read, each read one listed at its position: the
    // same items, so each is put where it is.
    std::vector<std::size_t> rows;
    rows.reserve(fresh.size());
    for (const auto& placed : fresh) {
        if (positionOf(placed.item.id) != placed.position) return false;
        const auto at = std::partition_point(actionItems_.begin(), actionItems_.end(),
                                             [&](const ListedAction& a) {
                                                 const auto position = positionOf(a->id);
                                                 return position && *position < placed.position;
                                             });
        if (at == actionItems_.end() || (*at)->id != placed.item.id) return false;
        rows.push_back(static_cast<std::size_t>(at - actionItems_.begin()));
    }
    // Writing starts only now that each row has been found, so a refusal above never leaves the
    // list half updated.
    bool differs = false;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        const auto& item = fresh[i].item;
        auto& listedItem = *actionItems_[rows[i]];
        // An item taken over by another of the named meetings counts there.
        if (listedItem.meetingID != item.meetingID) {
            if (--actionCounts_[listedItem.meetingID] == 0)
                actionCounts_.erase(listedItem.meetingID);
            ++actionCounts_[item.meetingID];
        }
        // Done before the equality check, so the pending set follows the record even when the
        // display item comes out the same.
        notePending(item);
        auto shown = ui(item, dates);
        if (shown == listedItem) continue;
        listedItem = std::move(shown);
        differs = true;
    }
    if (differs) emit changed(Topic::actionItems);
    return true;
}

// Takes a meeting's items out of the list and its side maps without reading the store. It returns
// whether rows went and emits nothing itself. The item ids are a hint that saves a scan; when they
// do not account for the counted rows, the list is searched.
bool PersistentMeetingStore::dropActionsOf(const std::string& meetingID,
                                           const std::optional<std::vector<std::string>>& itemIDs) {
    const auto count = actionCounts_.find(meetingID);
    if (count == actionCounts_.end()) return false;
    const auto positionOf = [&](const std::string& id) {
        const auto position = actionPositions_.find(id);
        return position == actionPositions_.end() ? std::optional<std::int64_t>()
                                                  : std::optional(position->second);
    };
    // Each found by halving on its position, which orders the list.
    std::vector<std::size_t> rows;
    for (const auto& id : itemIDs.value_or(std::vector<std::string>{})) {
        const auto position = positionOf(id);
        if (!position) continue;
        const auto at = std::partition_point(actionItems_.begin(), actionItems_.end(),
                                             [&](const ListedAction& a) {
                                                 const auto held = positionOf(a->id);
                                                 return held && *held < *position;
                                             });
        // A hinted id counts only when it is found in its place and belongs to this meeting, so a
        // stale hint cannot remove another meeting's item.
        if (at != actionItems_.end() && (*at)->id == id && (*at)->meetingID == meetingID)
            rows.push_back(static_cast<std::size_t>(at - actionItems_.begin()));
    }
    if (rows.size() != count->second) {
        // Not all the list holds of it, or not where their positions say.
        rows.clear();
        for (std::size_t i = 0; i < actionItems_.size(); ++i)
            if (actionItems_[i]->meetingID == meetingID) rows.push_back(i);
    }
    actionCounts_.erase(count);
    if (rows.empty()) return false;
    std::sort(rows.begin(), rows.end());
    // The positions are erased only after the searches are finished, because halving the list
    // depends on them.
    for (const auto row : rows) {
        pendingSuggestions_.erase(actionItems_[row]->id);
        actionPositions_.erase(actionItems_[row]->id);
    }
    // One shift of what follows the first, however many go.
    auto kept = actionItems_.begin() + static_cast<std::ptrdiff_t>(rows.front());
    auto next = rows.begin();
    // Items to keep slide down over those that go. With rows 1 and 3 of a, b, c, d, e dropped, c
    // moves to index 1 and e to index 2, and the tail from index 3 is then erased.
    for (auto at = kept; at != actionItems_.end(); ++at) {
        const auto index = static_cast<std::size_t>(at - actionItems_.begin());
        if (next != rows.end() && *next == index) {
            ++next;
            continue;
        }
        if (kept != at) *kept = std::move(*at);
        ++kept;
    }
    actionItems_.erase(kept, actionItems_.end());
    return true;
}

// The pointer leads into actionItems_ and is good only until that list next changes. The id is
// compared at the end because the search only tells where the item ought to be.
const OrvoUI::Model::ActionItem* PersistentMeetingStore::listedAction(
    const std::string& itemID) const {
    const auto position = actionPositions_.find(itemID);
    if (position == actionPositions_.end()) return nullptr;
    const auto at =
        std::partition_point(actionItems_.begin(), actionItems_.end(), [&](const ListedAction& a) {
            const auto held = actionPositions_.find(a->id);
            return held != actionPositions_.end() && held->second < position->second;
        });
    return at != actionItems_.end() && (*at)->id == itemID ? &**at : nullptr;
}

// An item no longer pending is taken out as well, so reading it again after a decision is enough
// to clear it.
void PersistentMeetingStore::notePending(const ActionItemRecord& item) {
    if (item.suggestion == SuggestionState::pending)
        pendingSuggestions_.insert(item.id);
    else
        pendingSuggestions_.erase(item.id);
}

void PersistentMeetingStore::reloadAction(const std::string& itemID) {
    if (const auto* listed = listedAction(itemID)) {
        // The meeting id is copied into the argument before the call, which matters because
        // patchActions() may move or erase the item that listed points at.
        patchActions({listed->meetingID});
        return;
    }
    // A rejected suggestion is not listed: its meeting is read.
    if (auto item = load([&] { return store_->actionItem(itemID); }); item && *item)
        patchActions({(*item)->meetingID});
}

// Reads the named people and rebuilds both lists around them. Those the store no longer returns
// are simply not put back, which is how a removal shows. False means the read failed and nothing
// was changed; an empty request succeeds without a read.
bool PersistentMeetingStore::patchPeople(std::vector<std::string> personIDs) {
    std::sort(personIDs.begin(), personIDs.end());
    personIDs.erase(std::unique(personIDs.begin(), personIDs.end()), personIDs.end());
    if (personIDs.empty()) return true;
    auto fresh = load([&] { return store_->placedPeople(personIDs); });
    if (!fresh) return false;
    const auto named = [&](const std::string& id) {
        return std::binary_search(personIDs.begin(), personIDs.end(), id);
    };
    std::vector<OrvoUI::Model::Person> people;
    std::vector<OrvoUI::Model::PersonSummary> directory;
    people.reserve(people_.size() + fresh->size());
    for (const auto& person : people_)
        if (!named(person.id)) people.push_back(person);
    // An owed directory is read whole by its first reader.
    const bool patchesDirectory = !directoryOwed_;
    if (patchesDirectory) {
        directory.reserve(directory_.size() + fresh->size());
        for (const auto& entry : directory_)
            if (!named(entry.personID)) directory.push_back(entry);
    }
    // Erased for each named id, not just those read back, so a removed person does not linger in
    // the lookup.
    for (const auto& id : personIDs) peopleByID_.erase(id);
    // By index, so each lands where the store's order puts it among those
    // placed before it.
    for (const auto& placed : *fresh) {
        // A negative index becomes 0, and one past the end is cut to the end. With A, C, D kept, B
        // at index 1 gives A, B, C, D, and E at index 4 then goes last.
        const auto index = static_cast<std::size_t>(std::max<std::int64_t>(placed.index, 0));
        peopleByID_.try_emplace(placed.entry.person.id, placed.entry.person);
        people.insert(people.begin() + static_cast<std::ptrdiff_t>(std::min(index, people.size())),
                      ui(placed.entry.person));
        if (patchesDirectory)
            directory.insert(
                directory.begin() + static_cast<std::ptrdiff_t>(std::min(index, directory.size())),
                uiSummary(placed.entry));
    }
    // Published only once both lists and the lookup are built, so a listener to the first topic
    // already finds matching records through person().
    publish(people_, std::move(people), Topic::people);
    if (patchesDirectory) publish(directory_, std::move(directory), Topic::directory);
    return true;
}

void PersistentMeetingStore::apply(const Snapshot& s) {
    setMeetings(s.meetings);
    // Has to follow setMeetings(), which marks the list whole whatever it was given. The same goes
    // for wholeActions_ after setActions() below.
    wholeList_ = s.meetingsComplete;
    setPeople(s.people);
    if (s.directoryRead)
        setDirectory(s.directory);
    else
        oweDirectory();
    setActions(s.actionItems);
    wholeActions_ = s.meetingsComplete;
    publish(glossary_, converted(s.glossary, [](const GlossaryRecord& r) { return uiTerm(r); }),
            Topic::glossary);
    publish(templates_, converted(s.templates, [](const TemplateRecord& r) { return ui(r); }),
            Topic::templates);
    publish(folders_, converted(s.folders, [](const FolderRecord& r) { return ui(r); }),
            Topic::folders);
    publish(knowledge_, converted(s.knowledge, [](const KnowledgeRecord& r) { return ui(r); }),
            Topic::knowledge);
    // Raised even when none of the lists differed, because a snapshot says nothing about
    // transcripts or summaries, which are read on demand and may have changed.
    bumpRevision();
}

// The echo of a write this object made and already announced raises the
// revision no further; lists are read again either way and announce only
// what differs.
void PersistentMeetingStore::apply(const StoreChange& change, bool own) {
    executor_.assertMainThread();
    using Kind = StoreChange::Kind;
    // Changes that carry ids are patched, and those without them have the whole list read again.
    // Kinds that concern one meeting's data touch no list and only raise the revision.
    switch (change.kind) {
        case Kind::transcript:
        case Kind::summary:
        case Kind::translations:
        case Kind::marks:
        case Kind::cloudLog:
        case Kind::meetingContext:
            // That meeting's data alone: a listener following named
            // meetings (the AI flags) need not read every meeting again.
            if (!own) bumpRevision({change.meetingID});
            return;
        // A computation under way is left to finish.
        case Kind::audio:
            forgetWaveform(change.meetingID);
            if (!own) bumpRevision({change.meetingID});
            return;
        case Kind::meetings:
            if (change.meetingIDs) {
                patchMeetings(*change.meetingIDs);
            } else {
                reloadMeetings();
            }
            return;
        case Kind::actionItems:
            if (change.meetingIDs) {
                patchActions(*change.meetingIDs);
            } else {
                reloadActions();
            }
            return;
        case Kind::people:
            if (change.personIDs) {
                patchPeople(*change.personIDs);
            } else {
                reloadPeople();
            }
            return;
        // A failed read keeps what the list had, the knowledge notes too.
        case Kind::glossary:
            reloadGlossary();
            return;
        case Kind::knowledge:
            reloadKnowledge();
            return;
        case Kind::templates:
            reloadList(
                templates_, [&] { return store_->templates(); },
                [](const TemplateRecord& r) { return ui(r); }, Topic::templates);
            return;
        case Kind::folders:
            reloadFolders();
            return;
        case Kind::all:
            // The change may concern the audio of any meeting, so what is remembered about
            // waveforms, missing ones included, is dropped. reload() does not do this itself.
            waveformMemo_.clear();
            waveformMissing_.clear();
            reload();
            return;
    }
}

void PersistentMeetingStore::reloadFolders() {
    reloadList(
        folders_, [&] { return store_->folders(); }, [](const FolderRecord& r) { return ui(r); },
        Topic::folders);
}

// A failed read keeps the notes the list had.
void PersistentMeetingStore::reloadKnowledge() {
    reloadList(
        knowledge_, [&] { return store_->allKnowledge(); },
        [](const KnowledgeRecord& r) { return ui(r); }, Topic::knowledge);
}

void PersistentMeetingStore::reloadGlossary() {
    reloadList(
        glossary_, [&] { return store_->glossary(); },
        [](const GlossaryRecord& r) { return uiTerm(r); }, Topic::glossary);
}

// Through setActions() this also makes a first-page list whole, just as reloadMeetings() does for
// meetings. Once both are whole, the later reading planned by the constructor has nothing to do.
void PersistentMeetingStore::reloadActions() {
    if (auto records = load([&] { return store_->placedActionItems(std::nullopt); }))
        setActions(*records);
}

void PersistentMeetingStore::reloadMeetings() {
    if (auto records = load([&] { return store_->meetings(); })) setMeetings(*records);
}

// People and directory change together or not at all; an owed directory
// is left to its first reader.
void PersistentMeetingStore::reloadPeople() {
    // Both lists are read before either is set, so a failure of the second read leaves people and
    // directory matching each other.
    auto people = load([&] { return store_->people(); });
    if (!people) return;
    if (directoryOwed_) {
        setPeople(*people);
        return;
    }
    if (auto directory = load([&] { return store_->directory(); })) {
        setPeople(*people);
        setDirectory(*directory);
    }
}

// Reads on the calling thread, which must be the main one, and returns with the lists updated;
// refresh() does the same reading in the background.
void PersistentMeetingStore::reload() {
    executor_.assertMainThread();
    // A failed read keeps the lists it had instead of showing an empty
    // library.
    if (auto snapshot = load([&] { return Snapshot::read(*store_); })) apply(*snapshot);
}

// Every value of this coroutine is a named, non-const local: GCC 12
// destroys const locals and temporaries of a co_await expression twice.
QCoro::Task<void> PersistentMeetingStore::refresh() {
    executor_.assertMainThread();
    std::weak_ptr<bool> alive = alive_;
    // The background work holds its own share of the store, so the store outlives the reading even
    // if this object does not.
    std::shared_ptr<OrvoStore> store = store_;
    // Failures are caught inside the work and logged through the store alone. Nothing here touches
    // this object's members from the other thread.
    auto work = [store]() -> std::optional<Snapshot> {
        try {
            return Snapshot::read(*store);
        } catch (const std::exception& error) {
            logFailure(*store, error);
            return std::nullopt;
        }
    };
    auto background = executor_.runInBackground(std::move(work));
    std::optional<Snapshot> snapshot = co_await background;
    // The object may have gone while the reading ran, so the flag is checked before apply(). A
    // failed reading brings no snapshot and changes nothing.
    if (snapshot && isAlive(alive)) apply(*snapshot);
}

std::vector<OrvoUI::Model::Meeting> PersistentMeetingStore::meetings() const {
    executor_.assertMainThread();
    return listed().values();
}

// Hands out the list without copying it. The holder keeps the list as it stood, since later
// changes go to a copy or a new list; meetings() copies the values instead.
std::shared_ptr<const OrvoUI::Model::MeetingList> PersistentMeetingStore::sharedMeetings() const {
    executor_.assertMainThread();
    return list_;
}

// The one way to the entries for changing them. The call may replace list_, so iterators and
// references taken from listed() before it can belong to the old list; callers carry indexes
// across it.
OrvoUI::Model::MeetingList::Entries& PersistentMeetingStore::ownMeetings() {
    // A list handed out stays as it was: the change goes to a copy, of
    // pointers to meetings that never change.
    if (list_.use_count() > 1)
        list_ = std::make_shared<OrvoUI::Model::MeetingList>(*list_);
    else
        // A holder on another thread let go of it: its reads come before
        // the writes that follow.
        std::atomic_thread_fence(std::memory_order_acquire);
    return list_->entries();
}

std::vector<OrvoUI::Model::Person> PersistentMeetingStore::people() const {
    executor_.assertMainThread();
    return people_;
}

// The first call after the directory became owed reads the store on the main thread; later calls
// return the held list.
std::vector<OrvoUI::Model::PersonSummary> PersistentMeetingStore::directory() const {
    executor_.assertMainThread();
    readOwedDirectory();
    return directory_;
}

std::vector<OrvoUI::Model::ActionItem> PersistentMeetingStore::actionItems() const {
    executor_.assertMainThread();
    std::vector<OrvoUI::Model::ActionItem> items;
    items.reserve(actionItems_.size());
    for (const auto& listed : actionItems_) items.push_back(*listed);
    return items;
}

std::vector<OrvoUI::Model::GlossaryTerm> PersistentMeetingStore::glossary() const {
    executor_.assertMainThread();
    return glossary_;
}

std::vector<OrvoUI::Model::KnowledgeNote> PersistentMeetingStore::knowledge() const {
    executor_.assertMainThread();
    return knowledge_;
}

std::vector<OrvoUI::Model::SummaryTemplate> PersistentMeetingStore::templates() const {
    executor_.assertMainThread();
    return templates_;
}

std::vector<OrvoUI::Model::MeetingFolder> PersistentMeetingStore::folders() const {
    executor_.assertMainThread();
    return folders_;
}

std::optional<std::size_t> PersistentMeetingStore::meetingPosition(
    const std::string& meetingID) const {
    executor_.assertMainThread();
    return positionOf(meetingID);
}

// An id the list does not hold, as can happen while only the first pages are in, goes on to
// unlistedMeeting().
std::optional<OrvoUI::Model::Meeting> PersistentMeetingStore::meeting(const std::string& id) const {
    executor_.assertMainThread();
    if (const auto at = positionOf(id)) return listed()[*at];
    return unlistedMeeting(id);
}

// Gives a person for any id. A stored name equal to the id counts as no name, so a record p7 named
// p7 yields first to the fallback. If that has nothing, the stored record is used after all, and a
// placeholder is built only for an id without a record.
OrvoUI::Model::Person PersistentMeetingStore::person(const std::string& id) const {
    executor_.assertMainThread();
    const auto stored = peopleByID_.find(id);
    if (stored != peopleByID_.end() && stored->second.name != id) return ui(stored->second);
    if (personFallback_)
        if (auto fallback = personFallback_(id)) return *fallback;
    if (stored != peopleByID_.end()) return ui(stored->second);
    return ui(OrvoStore::placeholderPerson(id));
}

// Read from the store on each call and not kept here. A failed read gives an empty transcript, the
// same as a meeting that has none.
std::vector<TranscriptLine> PersistentMeetingStore::transcript(const std::string& meetingID) const {
    executor_.assertMainThread();
    return load([&] { return store_->transcript(meetingID); })
        .value_or(std::vector<TranscriptLine>{});
}

std::vector<OrvoUI::Model::SummarySection> PersistentMeetingStore::summary(
    const std::string& meetingID) const {
    executor_.assertMainThread();
    const auto record = load([&] { return store_->currentSummary(meetingID); });
    // Two levels of absence: the outer one is a failed read, the inner one a meeting without a
    // current summary. Both show as no sections.
    if (!record || !*record) return {};
    return uiSections(**record);
}

std::optional<SpeakerPresence> PersistentMeetingStore::speakerPresence(
    const std::string& meetingID, const std::string& speakerID) const {
    executor_.assertMainThread();
    // This id is answered without asking the store.
    if (speakerID == "me") return std::nullopt;
    return load([&] { return store_->speakerPresence(meetingID, speakerID); })
        .value_or(std::nullopt);
}

std::vector<OrvoUI::Model::SpeakerHint> PersistentMeetingStore::speakerHints(
    const std::string& meetingID) const {
    executor_.assertMainThread();
    const auto roster = load([&] { return store_->roster(meetingID); });
    // The two reads are independent, and a failure of either counts as an empty answer for that
    // part.
    const auto declined = load([&] { return store_->declinedSpeakerHints(meetingID); });
    return OrvoUI::Model::SpeakerHint::suggestions(
        roster.value_or(std::vector<MeetingSpeakerInfo>{}), declined.value_or(SpeakerPairSet{}));
}

void PersistentMeetingStore::declineSpeakerHint(const std::string& meetingID,
                                                const OrvoUI::Model::SpeakerHint& hint) {
    executor_.assertMainThread();
    load([&] { store_->declineSpeakerHint(meetingID, hint.pair); });
    // Hints are worked out on each call of speakerHints() and not held in a list, so raising the
    // revision is what tells listeners to ask again.
    bumpRevision();
}

void PersistentMeetingStore::setStarred(const std::string& meetingID, bool starred) {
    executor_.assertMainThread();
    // Taken before the write so that its serial can stand for that write when the echo comes.
    const auto own = ownWrites();
    if (!load([&] { store_->setStarred(meetingID, starred); })) return;
    // Shown at once; the store's own announcement of it is then not read
    // again.
    if (patchMeetings({meetingID})) noteShown(own, {.meetings = {meetingID}});
}

// Answered from the records in memory. A meeting without one counts as not allowed.
bool PersistentMeetingStore::isAIAllowed(const std::string& meetingID) const {
    executor_.assertMainThread();
    const auto it = meetingRecords_.find(meetingID);
    return it != meetingRecords_.end() && it->second.privacy == PrivacyState::cloudAllowed;
}

// Writes first and changes the display only if the write went through. False means the meeting is
// unknown here or the store did not take the change.
bool PersistentMeetingStore::setAIEnabled(bool enabled, const std::string& meetingID) {
    executor_.assertMainThread();
    const auto it = meetingRecords_.find(meetingID);
    if (it == meetingRecords_.end()) return false;
    const auto privacy = enabled ? PrivacyState::cloudAllowed : PrivacyState::localOnly;
    if (!load([&] { store_->setPrivacy(meetingID, privacy); })) return false;
    // Compared while the held record still has the old setting, since showMeetings() below
    // replaces it. Setting the same value again leaves the count alone.
    if (it->second.privacy != privacy) ++aiRevisions_[meetingID];
    // A copy is changed, not the held record, because place() needs the old state to find the
    // entry and see what differs.
    auto record = it->second;
    record.privacy = privacy;
    showMeetings({{meetingID, std::move(record)}});
    return true;
}

// Zero until the setting has been switched through setAIEnabled(); asking does not create an
// entry.
std::int64_t PersistentMeetingStore::aiRevision(const std::string& meetingID) const {
    const auto it = aiRevisions_.find(meetingID);
    return it == aiRevisions_.end() ? 0 : it->second;
}

}  // namespace OrvoStore::UI
