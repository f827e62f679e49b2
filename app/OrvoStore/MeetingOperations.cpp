// Meetings, people and the speakers of each meeting.

#include "OrvoStore/AudioPaths.h"
#include "OrvoStore/JSONColumn.h"
#include "OrvoStore/OrvoStore.h"

#include <algorithm>
#include <iterator>

namespace fs = std::filesystem;

namespace OrvoStore {
namespace {

// meetingRow reads these by index, from id at 0 to speaker_engine at 14, so a column put in the
// middle shifts every index after it. The first twelve must also stay in step with meetingValues.
constexpr const char* kMeetingColumns =
    "id, title, short_title, started_at, duration_seconds, template, privacy, ai_state, "
    "lifecycle, starred, tags, folder_id, room_voices, background_lines, speaker_engine";

// personRow reads these by index, 0 to 5. directory and placedPeople spell out the same six with a
// table prefix and put their own columns after them, from index 6 on.
constexpr const char* kPersonColumns = "id, name, initials, role, slot, voice_profile";

// The first twelve meeting columns, in the order of kMeetingColumns.
std::vector<SQLValue> meetingValues(const MeetingRecord& m) {
    // insertMeeting and updateMeeting bind these by place, so their column lists must follow this
    // order. The room voices, background lines and speaker engine are absent: saving a whole
    // record does not write them, and an update leaves the stored ones as they are.
    return {m.id,
            m.title,
            m.shortTitle,
            m.startedAt,
            m.durationSeconds,
            m.template_,
            std::string(rawValue(m.privacy)),
            std::string(rawValue(m.aiState)),
            std::string(rawValue(m.lifecycle)),
            m.starred,
            JSONColumn::encode(m.tags),
            m.folderID};
}

// Texts written by another version read as the safe default: not shared
// with AI, no summary, finished.
MeetingRecord meetingRow(const Row& r, std::vector<std::string> participants) {
    MeetingRecord m;
    m.id = r.text(0);
    m.title = r.text(1);
    m.shortTitle = r.text(2);
    m.startedAt = r.double_(3);
    m.durationSeconds = r.int_(4);
    m.template_ = r.text(5);
    // Compared with the one text that allows sharing, so an empty or unknown text reads as
    // localOnly.
    m.privacy = r.text(6) == "cloud" ? PrivacyState::cloudAllowed : PrivacyState::localOnly;
    m.aiState = fromRawValue<AIState>(r.text(7)).value_or(AIState::off);
    m.lifecycle =
        r.text(8) == "recording" ? MeetingLifecycle::recording : MeetingLifecycle::finished;
    m.starred = r.int_(9) != 0;
    m.tags = JSONColumn::decode<std::vector<std::string>>(r.text(10), {});
    m.folderID = r.optionalText(11);
    // A NULL column and a text that matches no known value both leave the field empty. The speaker
    // engine below is read the same way.
    if (const auto voices = r.optionalText(12)) m.roomVoices = fromRawValue<RoomVoices>(*voices);
    m.backgroundLines = r.int_(13);
    if (const auto engine = r.optionalText(14))
        m.speakerEngine = fromRawValue<SpeakerEngine>(*engine);
    m.participantIDs = std::move(participants);
    return m;
}

// Reads the first six columns of a row and ignores what follows, which lets directory and
// placedPeople use it on their wider rows. An unknown voice text reads as none.
PersonRecord personRow(const Row& r) {
    return PersonRecord{
        r.text(0), r.text(1), r.text(2),
        r.text(3), r.int_(4), fromRawValue<VoiceProfile>(r.text(5)).value_or(VoiceProfile::none)};
}

}  // namespace

// Routines inside a write

void OrvoStore::insertMeeting(Connection& c, const MeetingRecord& meeting, double now) {
    // The twelve record values are followed by the same time twice, for created_at and updated_at,
    // which fills the fourteen placeholders.
    auto values = meetingValues(meeting);
    values.emplace_back(now);
    values.emplace_back(now);
    c.run(
        "INSERT INTO meetings (id, title, short_title, started_at, duration_seconds, template, "
        "privacy, ai_state, lifecycle, starred, tags, folder_id, created_at, updated_at) VALUES "
        "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        values);
    // The same time goes to any placeholder people made here, so they are not newer than the
    // meeting. nameAndLinkSpeaker relies on that: it considers removing a participant only when
    // the person was created after the meeting.
    writeParticipants(c, meeting.id, meeting.participantIDs, now);
}

// Makes sure a people row exists for the id before something refers to it. A person already stored
// is left untouched, name and creation time included; otherwise a placeholder derived from the id
// is added.
void OrvoStore::ensurePerson(Connection& c, const std::string& personID, double now) {
    const PersonRecord p = placeholderPerson(personID);
    c.run(
        "INSERT OR IGNORE INTO people (id, name, initials, role, slot, voice_profile, created_at, "
        "updated_at) VALUES (?, ?, ?, '', ?, 'No profile', ?, ?)",
        {p.id, p.name, p.initials, p.slot, now, now});
}

// Replaces the whole list: the old rows go first, then each person is written with the index in
// the list as position. An empty list leaves the meeting without participants.
void OrvoStore::writeParticipants(Connection& c, const std::string& meetingID,
                                  const std::vector<std::string>& personIDs, double now) {
    c.run("DELETE FROM meeting_participants WHERE meeting_id = ?", {meetingID});
    for (std::size_t i = 0; i < personIDs.size(); ++i) {
        ensurePerson(c, personIDs[i], now);
        // A repeated id keeps its first place: for a, b, a the rows are a at 0 and b at 1, and the
        // third is ignored. Positions may therefore have gaps, which ordering does not mind.
        c.run(
            "INSERT OR IGNORE INTO meeting_participants (meeting_id, person_id, position) VALUES "
            "(?, ?, ?)",
            {meetingID, personIDs[i], static_cast<std::int64_t>(i)});
    }
}

// On a known id created_at is left out of the update, so an edited person keeps the place in the
// people list and still counts as older or newer than a meeting as before.
void OrvoStore::upsertPersonRow(Connection& c, const PersonRecord& p, double now) {
    c.run(
        "INSERT INTO people (id, name, initials, role, slot, voice_profile, created_at, "
        "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET name = "
        "excluded.name, initials = excluded.initials, role = excluded.role, slot = "
        "excluded.slot, voice_profile = excluded.voice_profile, updated_at = excluded.updated_at",
        {p.id, p.name, p.initials, p.role, p.slot, std::string(rawValue(p.voice)), now, now});
}

// Reads the links of the whole library in one query, so meetings() needs no query per meeting. A
// meeting without participants has no entry in the map, which callers must allow for.
std::map<std::string, std::vector<std::string>> OrvoStore::participants(Connection& c) {
    std::map<std::string, std::vector<std::string>> out;
    c.forEachRow(
        "SELECT meeting_id, person_id FROM meeting_participants ORDER BY meeting_id, position", {},
        [&](const Row& r) { out[r.text(0)].push_back(r.text(1)); });
    return out;
}

std::vector<std::string> OrvoStore::participantsOf(Connection& c, const std::string& meetingID) {
    return c.query(
        "SELECT person_id FROM meeting_participants WHERE meeting_id = ? ORDER BY position",
        {meetingID}, [](const Row& r) { return r.text(0); });
}

namespace {

// The people a change of participants touches: their meeting counts
// change, and a placeholder may have been made for them.
std::vector<std::string> peopleOf(std::vector<std::string> before,
                                  const std::vector<std::string>& after) {
    before.insert(before.end(), after.begin(), after.end());
    // std::unique drops equal neighbours only, so the list has to be sorted first: b, a before and
    // b, c after become a, b, c.
    std::sort(before.begin(), before.end());
    before.erase(std::unique(before.begin(), before.end()), before.end());
    return before;
}

}  // namespace

// Meetings

void OrvoStore::createMeeting(const MeetingRecord& meeting) {
    const double t = now();
    write([&](Connection& c) { insertMeeting(c, meeting, t); });
    notify({StoreChange::meetings({meeting.id}),
            StoreChange::people(peopleOf({}, meeting.participantIDs))});
}

void OrvoStore::updateMeeting(const MeetingRecord& meeting) {
    const double t = now();
    auto before = write([&](Connection& c) {
        // Read before writeParticipants deletes the rows. Afterwards the people taken off the
        // meeting could no longer be found, and their changed meeting counts would go unannounced.
        auto was = participantsOf(c, meeting.id);
        auto values = meetingValues(meeting);
        // The UPDATE takes the id last, in its WHERE clause, so it is copied before being erased
        // from the front. The order bound is eleven columns, the update time, then the id.
        const SQLValue id = values.front();
        values.erase(values.begin());
        values.emplace_back(t);
        values.push_back(id);
        c.run(
            "UPDATE meetings SET title = ?, short_title = ?, started_at = ?, duration_seconds = ?, "
            "template = ?, privacy = ?, ai_state = ?, lifecycle = ?, starred = ?, tags = ?, "
            "folder_id = ?, updated_at = ? WHERE id = ?",
            values);
        writeParticipants(c, meeting.id, meeting.participantIDs, t);
        return was;
    });
    notify({StoreChange::meetings({meeting.id}),
            StoreChange::people(peopleOf(std::move(before), meeting.participantIDs))});
}

std::vector<MeetingRecord> OrvoStore::meetings() {
    return read([&](Connection& c) {
        // Read in the same read as the meetings themselves, then handed out one list per row.
        // Moving a list out of the map is fine because each meeting id comes up in one row.
        auto byMeeting = participants(c);
        return c.query(std::string("SELECT ") + kMeetingColumns +
                           " FROM meetings ORDER BY started_at DESC, id",
                       {}, [&](const Row& r) {
                           auto it = byMeeting.find(r.text(0));
                           return meetingRow(r, it == byMeeting.end() ? std::vector<std::string>{}
                                                                      : std::move(it->second));
                       });
    });
}

// Gives up to perFolder newest meetings of each folder, and of the meetings without a folder,
// merged into one list. It first gathers the folder ids, then reads each folder's share, and fills
// in participants for the chosen meetings alone.
OrvoStore::FirstMeetings OrvoStore::firstMeetings(std::int64_t perFolder) {
    return read([&](Connection& c) {
        FirstMeetings first;
        // Each folder id's newest through meetings_by_folder, so the read
        // grows with the workspaces, not with the library: the ids too, one
        // seek each past the last, where a DISTINCT walks every meeting's
        // entry.
        std::vector<std::optional<std::string>> folders;
        // Meetings without a folder are looked for separately, since min() skips NULL and a
        // comparison with NULL matches nothing, so the walk below would miss them.
        if (c.scalarInt("SELECT EXISTS (SELECT 1 FROM meetings WHERE folder_id IS NULL)") != 0)
            folders.emplace_back();
        // Finds the smallest folder id above the given one, or the smallest of all without one.
        // min() over no rows still returns one row holding NULL, which comes back as an empty
        // optional and ends the loop: with folders a and b the calls give a, b, then nothing.
        const auto nextFolder = [&](const std::optional<std::string>& after) {
            auto next = after ? c.query("SELECT min(folder_id) FROM meetings WHERE folder_id > ?",
                                        {*after}, [](const Row& r) { return r.optionalText(0); })
                              : c.query("SELECT min(folder_id) FROM meetings", {},
                                        [](const Row& r) { return r.optionalText(0); });
            return next.empty() ? std::nullopt : std::move(next.front());
        };
        for (auto folder = nextFolder(std::nullopt); folder; folder = nextFolder(folder))
            folders.push_back(folder);
        for (const auto& folder : folders) {
            // IS instead of = lets the empty folder match NULL. A negative perFolder is raised to
            // 0, because SQLite takes a negative LIMIT as no limit at all.
            auto rows = c.query(std::string("SELECT ") + kMeetingColumns +
                                    " FROM meetings WHERE folder_id IS ? ORDER BY started_at "
                                    "DESC, id LIMIT ?",
                                {folder, std::max<std::int64_t>(perFolder, 0)},
                                [](const Row& r) { return meetingRow(r, {}); });
            // A full share counts as incomplete because the query cannot tell whether more rows
            // follow. With perFolder 20, a folder of exactly 20 meetings clears the flag just as
            // one of 50 does, while 19 leave it alone.
            if (static_cast<std::int64_t>(rows.size()) >= perFolder) first.complete = false;
            std::move(rows.begin(), rows.end(), std::back_inserter(first.meetings));
        }
        for (auto& meeting : first.meetings) meeting.participantIDs = participantsOf(c, meeting.id);
        // Library order across the folders, as meetings() reads it.
        std::sort(first.meetings.begin(), first.meetings.end(),
                  [](const MeetingRecord& a, const MeetingRecord& b) {
                      // The lists were joined folder by folder, each sorted within itself, so they
                      // need one more sort. Equal start times fall back to the id, which keeps the
                      // order the same from read to read.
                      if (a.startedAt != b.startedAt) return a.startedAt > b.startedAt;
                      return a.id < b.id;
                  });
        return first;
    });
}

// Reads the page that follows the cursor in the order of meetings(), or the first page without
// one. For a cursor at start 100 and id b, a meeting at 100 with id c follows and so does any at
// 90, while one at 100 with id a came earlier and is left out.
std::vector<MeetingRecord> OrvoStore::meetingsAfter(const std::optional<MeetingCursor>& after,
                                                    std::int64_t limit) {
    return read([&](Connection& c) {
        // Raised to 0 for the same reason as in firstMeetings: a negative LIMIT would return the
        // whole rest of the library.
        const std::int64_t count = std::max<std::int64_t>(limit, 0);
        // The bound on started_at alone keeps the read on meetings_by_start,
        // ending after the page.
        auto page = after ? c.query(std::string("SELECT ") + kMeetingColumns +
                                        " FROM meetings WHERE started_at <= ? AND (started_at < "
                                        "? OR id > ?) ORDER BY started_at DESC, id LIMIT ?",
                                    {after->startedAt, after->startedAt, after->id, count},
                                    [](const Row& r) { return meetingRow(r, {}); })
                          : c.query(std::string("SELECT ") + kMeetingColumns +
                                        " FROM meetings ORDER BY started_at DESC, id LIMIT ?",
                                    {count}, [](const Row& r) { return meetingRow(r, {}); });
        for (auto& meeting : page) meeting.participantIDs = participantsOf(c, meeting.id);
        return page;
    });
}

std::vector<MeetingRecord> OrvoStore::unfinishedMeetings() {
    return read([&](Connection& c) {
        auto recording = c.query(std::string("SELECT ") + kMeetingColumns +
                                     " FROM meetings WHERE lifecycle = 'recording' ORDER BY "
                                     "started_at DESC, id",
                                 {}, [](const Row& r) { return meetingRow(r, {}); });
        // One small query for each meeting found, instead of reading the links of the whole
        // library as meetings() does.
        for (auto& meeting : recording) meeting.participantIDs = participantsOf(c, meeting.id);
        return recording;
    });
}

std::optional<MeetingRecord> OrvoStore::meeting(const std::string& id) {
    return read([&](Connection& c) -> std::optional<MeetingRecord> {
        // Read before the meeting's row, because the row callback below needs the list to build
        // the record. Both come from one read. An unknown id gives an empty list here and no
        // record below.
        auto ids = c.query(
            "SELECT person_id FROM meeting_participants WHERE meeting_id = ? ORDER BY position",
            {id}, [](const Row& r) { return r.text(0); });
        auto rows =
            c.query(std::string("SELECT ") + kMeetingColumns + " FROM meetings WHERE id = ?", {id},
                    [&](const Row& r) { return meetingRow(r, ids); });
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    });
}

std::int64_t OrvoStore::meetingCount() {
    return read([](Connection& c) { return c.scalarInt("SELECT count(*) FROM meetings"); });
}

void OrvoStore::setTitle(const std::string& id, const std::string& title) {
    const double t = now();
    write([&](Connection& c) {
        // The short title is emptied along with the change, so one belonging to the earlier title
        // does not stay beside the new one. An unknown id changes no row and raises no error.
        c.run("UPDATE meetings SET title = ?, short_title = '', updated_at = ? WHERE id = ?",
              {title, t, id});
    });
    notify({StoreChange::meetings({id})});
}

void OrvoStore::setTemplate(const std::string& id, const std::string& templateName) {
    const double t = now();
    write([&](Connection& c) {
        c.run("UPDATE meetings SET template = ?, updated_at = ? WHERE id = ?",
              {templateName, t, id});
    });
    notify({StoreChange::meetings({id})});
}

void OrvoStore::updateColumn(const std::string& id, MeetingColumn column, const SQLValue& value) {
    // One literal statement per column: nothing from outside reaches the SQL.
    const char* sql = nullptr;
    // Each statement takes the value, the time and the id in that order, as bound below. There is
    // no default case, so a new MeetingColumn needs its own statement here; otherwise sql stays
    // null.
    switch (column) {
        case MeetingColumn::starred:
            sql = "UPDATE meetings SET starred = ?, updated_at = ? WHERE id = ?";
            break;
        case MeetingColumn::aiState:
            sql = "UPDATE meetings SET ai_state = ?, updated_at = ? WHERE id = ?";
            break;
    }
    const double t = now();
    write([&](Connection& c) { c.run(sql, {value, t, id}); });
    notify({StoreChange::meetings({id})});
}

void OrvoStore::setStarred(const std::string& id, bool starred) {
    updateColumn(id, MeetingColumn::starred, starred);
}

void OrvoStore::setAIState(const std::string& id, AIState state) {
    // Stored as the raw text that meetingRow turns back into the state.
    updateColumn(id, MeetingColumn::aiState, std::string(rawValue(state)));
}

void OrvoStore::setPrivacy(const std::string& id, PrivacyState privacy) {
    const double t = now();
    write([&](Connection& c) {
        // Unlike the other setters here, this one reports a missing meeting, so a caller is not
        // left believing that a privacy choice was stored. The throw also skips the announcement.
        if (c.scalarInt("SELECT count(*) FROM meetings WHERE id = ?", {id}) < 1)
            throw StoreError::notFound("meeting");
        c.run("UPDATE meetings SET privacy = ?, updated_at = ? WHERE id = ?",
              {std::string(rawValue(privacy)), t, id});
    });
    notify({StoreChange::meetings({id})});
}

// Writes two columns that meetingValues leaves out, so a later updateMeeting does not overwrite
// them. A negative line count is stored as 0.
void OrvoStore::setRoomVoices(const std::string& id, RoomVoices voices,
                              std::int64_t backgroundLines) {
    const double t = now();
    write([&](Connection& c) {
        c.run(
            "UPDATE meetings SET room_voices = ?, background_lines = ?, updated_at = ? WHERE id "
            "= ?",
            {std::string(rawValue(voices)), std::max<std::int64_t>(backgroundLines, 0), t, id});
    });
    notify({StoreChange::meetings({id})});
}

void OrvoStore::deleteMeeting(const std::string& id) {
    // The id is used as a folder name further down, so one that is not a plain path component is
    // refused before any row or file is touched.
    if (!audio_paths::isPlainComponent(id)) throw StoreError::audioOutsideStore();
    // Kept outside the write because the write already returns the paths, and the announcement at
    // the end needs the people too.
    std::vector<std::string> attended;
    const auto paths = write([&](Connection& c) {
        // The index rows go after the announcement (scheduleIndexUpkeep).
        struct Deleting {
            Connection& c;
            explicit Deleting(Connection& connection) : c(connection) {
                c.setDeletingMeetings(true);
            }
            // Runs when a statement throws as well, so the flag does not stay set on the
            // connection for later writes.
            ~Deleting() { c.setDeletingMeetings(false); }
            Deleting(const Deleting&) = delete;
            Deleting& operator=(const Deleting&) = delete;
        } deleting(c);
        // The participants and the audio paths are both read before the DELETE, since the rows
        // holding them go with the meeting.
        attended = participantsOf(c, id);
        std::vector<std::string> out;
        c.forEachRow("SELECT relative_path, trash_path FROM audio_files WHERE meeting_id = ?", {id},
                     [&](const Row& r) {
                         // Both places are collected: the path of the audio, and the one in the
                         // trash if the row has it. They go into one list without a note of which
                         // is which.
                         out.push_back(r.text(0));
                         if (auto trash = r.optionalText(1)) out.push_back(std::move(*trash));
                     });
        c.run("DELETE FROM meetings WHERE id = ?", {id});
        return out;
    });
    // Stored paths are the store's own, but a damaged row, or a link put in
    // the folder, must never make this remove something elsewhere.
    const auto removeInside = [&](const fs::path& base, const std::string& relative) {
        // Most of these places hold nothing; what is not there needs no
        // check of where it leads.
        std::error_code unread;
        // symlink_status looks at the link itself and does not follow it, so a link whose target
        // is gone still counts as present and goes on to the check below.
        if (fs::symlink_status(base / relative, unread).type() == fs::file_type::not_found) return;
        // No path comes back when the place is not inside the base, and then nothing is removed.
        // Failures of the removal itself are ignored: the rows are already gone, and the
        // announcement must still be made.
        if (const auto path = audio_paths::contained(base, relative)) {
            removeIgnoringFailure(*path);
        }
    };
    // Files are removed after the write has returned, so a write that throws leaves the audio in
    // place. As the list mixes both kinds of path, each is tried under both folders; a file with a
    // trash path makes four tries, and a place that holds nothing is skipped.
    for (const auto& p : paths) {
        removeInside(audioRoot(), p);
        removeInside(root() / "Trash", p);
    }
    // The meeting's folders go with it: its audio's, and the one its audio
    // was moved into when it went to the trash.
    removeInside(audioRoot(), id);
    removeInside(root() / "Trash", id);
    // Everything the meeting's rows took with them, named, so a listener
    // reads that meeting and the lists it was part of rather than the whole
    // library.
    notify({StoreChange::meetings({id}), StoreChange::transcript(id), StoreChange::summary(id),
            StoreChange::translations(id), StoreChange::marks(id), StoreChange::audio(id),
            StoreChange::cloudLog(id), StoreChange::meetingContext(id),
            StoreChange::actionItems({id}), StoreChange::people(peopleOf(std::move(attended), {})),
            StoreChange::knowledge()});
    // Comes last, so listeners hear of the deletion without waiting for the index rows that the
    // write left behind.
    scheduleIndexUpkeep();
}

// People

void OrvoStore::upsertPerson(const PersonRecord& person) {
    const double t = now();
    write([&](Connection& c) { upsertPersonRow(c, person, t); });
    notify({StoreChange::people({person.id})});
}

std::vector<PersonRecord> OrvoStore::people() {
    return read([](Connection& c) {
        // slot <> 0 is 0 for slot 0 and 1 for any other, which puts slot 0 first. The rest follow
        // by age, with rowid to settle ties, as placeholders made in one write share their
        // created_at. directory and placedPeople must keep to this same order.
        return c.query(std::string("SELECT ") + kPersonColumns +
                           " FROM people ORDER BY slot <> 0, created_at, rowid",
                       {}, personRow);
    });
}

std::optional<PersonRecord> OrvoStore::person(const std::string& id) {
    return read([&](Connection& c) -> std::optional<PersonRecord> {
        auto rows = c.query(std::string("SELECT ") + kPersonColumns + " FROM people WHERE id = ?",
                            {id}, personRow);
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    });
}

std::vector<DirectoryEntry> OrvoStore::directory() {
    return read([](Connection& c) {
        // The LEFT JOIN keeps people who are in no meeting. Counting mp.meeting_id skips the NULL
        // such a person gets and gives 0, where count(*) would give 1.
        return c.query(
            "SELECT p.id, p.name, p.initials, p.role, p.slot, p.voice_profile, "
            "count(mp.meeting_id) FROM people p LEFT JOIN meeting_participants mp ON mp.person_id "
            "= p.id GROUP BY p.id ORDER BY p.slot <> 0, p.created_at, p.rowid",
            {}, [](const Row& r) {
                return DirectoryEntry{personRow(r), r.int_(6)};
            });
    });
}

// Gives each person asked for together with the index that person has in directory(), without
// reading the whole list. The index is the number of people who sort before: with one person of
// slot 0 and two others created at 10 and 20, the indexes are 0, 1 and 2. Unknown ids give no
// entry.
std::vector<PlacedPerson> OrvoStore::placedPeople(const std::vector<std::string>& ids) {
    return read([&](Connection& c) {
        std::vector<PlacedPerson> out;
        for (const auto& id : ids) {
            auto rows = c.query(
                "SELECT p.id, p.name, p.initials, p.role, p.slot, p.voice_profile, (SELECT "
                "count(*) FROM meeting_participants WHERE person_id = p.id), (SELECT count(*) "
                "FROM people q WHERE (q.slot <> 0, q.created_at, q.rowid) < (p.slot <> 0, "
                "p.created_at, p.rowid)) FROM people p WHERE p.id = ?",
                {id}, [](const Row& r) {
                    return PlacedPerson{r.int_(7), DirectoryEntry{personRow(r), r.int_(6)}};
                });
            std::move(rows.begin(), rows.end(), std::back_inserter(out));
        }
        // Sorted by index whatever the order of the ids asked for, so the result runs in directory
        // order.
        std::sort(out.begin(), out.end(),
                  [](const PlacedPerson& a, const PlacedPerson& b) { return a.index < b.index; });
        return out;
    });
}

std::vector<std::string> OrvoStore::meetingIDs(const std::string& withPerson) {
    return read([&](Connection& c) {
        return c.query(
            "SELECT m.id FROM meetings m JOIN meeting_participants mp ON mp.meeting_id = m.id "
            "WHERE mp.person_id = ? ORDER BY m.started_at DESC",
            {withPerson}, [](const Row& r) { return r.text(0); });
    });
}

void OrvoStore::deletePerson(const std::string& id) {
    // The user's own row is kept: the call returns without writing or announcing anything.
    if (id == "me") return;
    auto attended = write([&](Connection& c) {
        // Read before the person is deleted, while the links can still be found. These meetings
        // lose a participant, so they are announced along with the person.
        auto meetings = c.query(
            "SELECT meeting_id FROM meeting_participants WHERE person_id = ? ORDER BY "
            "meeting_id",
            {id}, [](const Row& r) { return r.text(0); });
        c.run("DELETE FROM people WHERE id = ?", {id});
        return meetings;
    });
    notify({StoreChange::people({id}), StoreChange::meetings(std::move(attended))});
}

// Meeting speakers

namespace {

// Touches the display name and nothing else, so a link to a person made earlier for the same key
// stays. An empty name stores NULL, which takes the name away but keeps the row.
void writeSpeakerName(Connection& c, const std::string& meetingID, const std::string& speakerKey,
                      const std::optional<std::string>& name) {
    c.run(
        "INSERT INTO meeting_speakers (meeting_id, speaker_key, display_name) VALUES (?, ?, ?) "
        "ON CONFLICT(meeting_id, speaker_key) DO UPDATE SET display_name = excluded.display_name",
        {meetingID, speakerKey, name});
}

// The counterpart of writeSpeakerName: it sets the person and leaves the display name. An empty
// personID removes the link but not the participant, which is left to the caller.
void writeSpeakerLink(Connection& c, const std::string& meetingID, const std::string& speakerKey,
                      const std::optional<std::string>& personID, double now) {
    // Done first, so that the link and the participant row below refer to a person who exists, if
    // need be as a placeholder.
    if (personID) OrvoStore::ensurePerson(c, *personID, now);
    c.run(
        "INSERT INTO meeting_speakers (meeting_id, speaker_key, person_id) VALUES (?, ?, ?) "
        "ON CONFLICT(meeting_id, speaker_key) DO UPDATE SET person_id = excluded.person_id",
        {meetingID, speakerKey, personID});
    if (personID) {
        // A linked person joins the end of the participants: after positions 0 and 1 comes 2, and
        // the first one gets 0. Someone already taking part keeps the old position, because the
        // insert is then ignored.
        const auto position = c.scalarInt(
            "SELECT coalesce(max(position) + 1, 0) FROM meeting_participants WHERE meeting_id = ?",
            {meetingID});
        c.run(
            "INSERT OR IGNORE INTO meeting_participants (meeting_id, person_id, position) VALUES "
            "(?, ?, ?)",
            {meetingID, *personID, position});
    }
}

}  // namespace

void OrvoStore::nameSpeaker(const std::string& meetingID, const std::string& speakerKey,
                            const std::optional<std::string>& name) {
    write([&](Connection& c) { writeSpeakerName(c, meetingID, speakerKey, name); });
    notify({StoreChange::transcript(meetingID), StoreChange::meetings({meetingID})});
}

void OrvoStore::linkSpeaker(const std::string& meetingID, const std::string& speakerKey,
                            const std::optional<std::string>& personID) {
    const double t = now();
    // A person linked to this key before stays a participant of the meeting. nameAndLinkSpeaker is
    // the call that also looks at whether that person should go.
    write([&](Connection& c) { writeSpeakerLink(c, meetingID, speakerKey, personID, t); });
    notify({StoreChange::transcript(meetingID), StoreChange::meetings({meetingID}),
            StoreChange::people(personID ? std::vector{*personID} : std::vector<std::string>{})});
}

// Sets link and name in one write, then takes the person linked before off the meeting if nothing
// else keeps them there. The people whose meeting counts may have changed are gathered in touched
// for the announcement.
void OrvoStore::nameAndLinkSpeaker(const std::string& meetingID, const std::string& speakerKey,
                                   const std::optional<std::string>& personID,
                                   const std::optional<std::string>& name) {
    const double t = now();
    std::vector<std::string> touched;
    if (personID) touched.push_back(*personID);
    write([&](Connection& c) {
        // Must be read before the new link overwrites it. The result is empty when the key has no
        // row yet or its row has no person.
        const auto before = c.query(
            "SELECT person_id FROM meeting_speakers WHERE meeting_id = ? AND speaker_key = ? AND "
            "person_id IS NOT NULL",
            {meetingID, speakerKey}, [](const Row& r) { return r.text(0); });
        writeSpeakerLink(c, meetingID, speakerKey, personID, t);
        writeSpeakerName(c, meetingID, speakerKey, name);
        for (const auto& left : before) {
            // Only a person the library got after the meeting can have come
            // in through its speakers alone: the user and the people the
            // meeting was made with (the calendar's, the user's) stay.
            const bool madeSince =
                c.scalarInt(
                    "SELECT count(*) FROM people p JOIN meetings m ON m.id = ? WHERE "
                    "p.id = ? AND p.created_at > m.created_at",
                    {meetingID, left}) > 0;
            // An empty personID differs from any id, so unlinking can drop a participant too. For
            // a meeting created at 100, a person created at 200 may be dropped and one created at
            // 100 or earlier may not. The drop comes after the new link is written, and the person
            // is announced only if it took place.
            if (left != personID && left != "me" && madeSince &&
                dropUnlinkedParticipant(c, meetingID, left))
                touched.push_back(left);
        }
    });
    // Puts the ids in order, as peopleOf does. The newly linked person is not listed twice, since
    // the loop leaves out a former link to that same person.
    std::sort(touched.begin(), touched.end());
    notify({StoreChange::transcript(meetingID), StoreChange::meetings({meetingID}),
            StoreChange::people(std::move(touched))});
}

std::vector<SpeakerRecord> OrvoStore::speakers(const std::string& meetingID) {
    return read([&](Connection& c) {
        return c.query(
            "SELECT speaker_key, person_id, display_name FROM meeting_speakers WHERE meeting_id = "
            "?",
            {meetingID}, [&](const Row& r) {
                // Name and person are independent: a speaker may have both, one or neither, and a
                // NULL comes back as an empty optional.
                return SpeakerRecord{meetingID, r.text(0), r.optionalText(1), r.optionalText(2)};
            });
    });
}

}  // namespace OrvoStore
