// The user's corrections of a meeting's speakers: merges and line moves,
// each stored with a snapshot of everything it can change, and the undo of
// the newest one from that snapshot.

#include "OrvoStore/JSONColumn.h"
#include "OrvoStore/OrvoStore.h"

#include "OrvoUI/Model/SpeakerKeys.h"

#include <algorithm>
#include <set>

namespace OrvoStore {

using OrvoUI::Model::SpeakerOverrides;

namespace SpeakerKeys = OrvoUI::Model::SpeakerKeys;

namespace {

// "?, ?, ?" for an IN list; the values are always bound.
std::string placeholders(std::size_t count) {
    // A count of 0 gives an empty string; both callers return early on an empty list, so their IN
    // lists hold at least one value.
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += i == 0 ? "?" : ", ?";
    return out;
}

// The meeting id followed by the list, for "meeting_id = ? AND x IN (...)".
std::vector<SQLValue> meetingAnd(const std::string& meetingID,
                                 const std::vector<std::string>& list) {
    // The order must follow the question marks of the statement: the meeting id binds the first
    // one, the list the rest. Callers that need a further value insert it at the matching place.
    std::vector<SQLValue> values{meetingID};
    values.insert(values.end(), list.begin(), list.end());
    return values;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Expects the columns line_id, speaker_key, speaker_uid in this order, as both edits select them.
SpeakerEditUndo::Line lineRow(const Row& r) {
    return SpeakerEditUndo::Line{r.text(0), r.text(1), r.optionalInt(2)};
}

// The pointer refers into undo.speakers and holds only while that vector is unchanged. Null means
// the key had no speaker row when the snapshot was taken.
const SpeakerEditUndo::Speaker* speakerIn(const SpeakerEditUndo& undo, const std::string& key) {
    for (const auto& s : undo.speakers)
        if (s.key == key) return &s;
    return nullptr;
}

// Zero is how the callers learn that no line of the meeting uses the key, for instance because the
// text is a person id.
std::int64_t linesWithKey(Connection& c, const std::string& meetingID, const std::string& key) {
    return c.scalarInt(
        "SELECT count(*) FROM transcript_lines WHERE meeting_id = ? AND speaker_key = ?",
        {meetingID, key});
}

// The first time is what speakersChangedSinceSummary compares with the summary's creation time;
// both get the same value as the alias row of the edit.
void stampEdit(Connection& c, const std::string& meetingID, double t) {
    c.run("UPDATE meetings SET speakers_changed_at = ?, updated_at = ? WHERE id = ?",
          {t, t, meetingID});
}

// Carried out of the transaction by undoSpeakerEdit, so that logging and notifying happen after
// the write.
enum class UndoOutcome { undone, nothing, notNewest };

}  // namespace

// Accepts a speaker key or a person id. A key that has lines wins; otherwise the person's linked
// key with the most lines is taken, ties going to the key that sorts first. With "a" on 3 lines
// and "b" on 10, both linked to the person, the result is "b". When nothing matches, the request
// comes back unchanged and can become a key of its own.
std::string OrvoStore::targetKey(Connection& c, const std::string& meetingID,
                                 const std::string& requested) {
    if (linesWithKey(c, meetingID, requested) > 0) return requested;
    const auto owned = c.query(
        "SELECT s.speaker_key FROM meeting_speakers s WHERE s.meeting_id = ? AND s.person_id = ? "
        "ORDER BY (SELECT count(*) FROM transcript_lines l WHERE l.meeting_id = s.meeting_id AND "
        "l.speaker_key = s.speaker_key) DESC, s.speaker_key LIMIT 1",
        {meetingID, requested}, [](const Row& r) { return r.text(0); });
    return owned.empty() ? requested : owned.front();
}

// Gathers the keys that stand for one speaker. A person can be linked to several keys of a
// meeting, and a merge has to take them all; without a link the id is itself taken as the key.
std::vector<std::string> OrvoStore::keys(Connection& c, const std::string& meetingID,
                                         const std::string& sourceID) {
    auto owned = c.query(
        "SELECT speaker_key FROM meeting_speakers WHERE meeting_id = ? AND person_id = ? ORDER BY "
        "speaker_key",
        {meetingID, sourceID}, [](const Row& r) { return r.text(0); });
    if (owned.empty()) return {sourceID};
    // Lines can also carry the person id directly as their key without a speaker row for it, and
    // those would otherwise stay behind.
    if (!contains(owned, sourceID) && linesWithKey(c, meetingID, sourceID) > 0)
        owned.push_back(sourceID);
    return owned;
}

// Has to run before the first write of the edit, since it reads the current rows. The caller
// passes the lines it is about to move; speakers, roster and participants are captured for the
// whole meeting, because the undo replaces those tables' rows for the meeting as a whole.
SpeakerEditUndo OrvoStore::snapshot(Connection& c, const std::string& meetingID,
                                    std::vector<SpeakerEditUndo::Line> lines) {
    SpeakerEditUndo undo;
    undo.lines = std::move(lines);
    undo.speakers = c.query(
        "SELECT speaker_key, person_id, display_name FROM meeting_speakers WHERE meeting_id = ? "
        "ORDER BY speaker_key",
        {meetingID}, [](const Row& r) {
            return SpeakerEditUndo::Speaker{r.text(0), r.optionalText(1), r.optionalText(2)};
        });
    undo.roster = c.query(
        "SELECT speaker_uid, speaker_key, is_me, me_evidence, mic_seconds, system_seconds, "
        "first_seen, is_background, voice FROM meeting_roster WHERE meeting_id = ? ORDER BY "
        "speaker_uid",
        {meetingID}, [](const Row& r) {
            return SpeakerEditUndo::RosterRow{r.int_(0),         r.text(1),      r.int_(2) != 0,
                                              r.optionalText(3), r.double_(4),   r.double_(5),
                                              r.double_(6),      r.int_(7) != 0, r.optionalText(8)};
        });
    // Filled in step with the participants, so index i of both describes the same row.
    std::vector<std::int64_t> positions;
    c.forEachRow(
        "SELECT person_id, position FROM meeting_participants WHERE meeting_id = ? ORDER BY "
        "position",
        {meetingID}, [&](const Row& r) {
            undo.participants.push_back(r.text(0));
            positions.push_back(r.int_(1));
        });
    undo.participantPositions = std::move(positions);
    const auto changed = c.query("SELECT speakers_changed_at FROM meetings WHERE id = ?",
                                 {meetingID}, [](const Row& r) { return r.optionalDouble(0); });
    // Stays absent when the meeting has no row or was never edited; the undo then writes that
    // absence back.
    if (!changed.empty()) undo.speakersChangedAt = changed.front();
    return undo;
}

// Takes a person off the participants unless a speaker row links to them or a line has their id as
// its key. Call it after lines and speaker rows have been changed, or the old references still
// count. Returns whether a row was deleted.
bool OrvoStore::dropUnlinkedParticipant(Connection& c, const std::string& meetingID,
                                        const std::string& personID) {
    const auto linked =
        c.scalarInt("SELECT count(*) FROM meeting_speakers WHERE meeting_id = ? AND person_id = ?",
                    {meetingID, personID});
    if (linked > 0 || linesWithKey(c, meetingID, personID) > 0) return false;
    c.run("DELETE FROM meeting_participants WHERE meeting_id = ? AND person_id = ?",
          {meetingID, personID});
    return c.changes() > 0;
}

// Moves all lines of one speaker to another in a single transaction: resolve the keys, capture the
// old state, rewrite lines, roster and speaker rows, then record the edit as an alias row. The
// result holds the alias id, which undoSpeakerEdit takes, and the number of moved lines; it is
// absent when there was nothing to merge.
std::optional<SpeakerEditResult> OrvoStore::mergeSpeaker(const std::string& meetingID,
                                                         const std::string& speakerID,
                                                         const std::string& into) {
    const double t = now();
    // A merge only takes participants away: their meeting counts change.
    std::vector<std::string> attended;
    const auto result = write([&](Connection& c) -> std::optional<SpeakerEditResult> {
        // Read before the writes, so that people the merge removes are still in the notification.
        attended = participantsOf(c, meetingID);
        const auto target = targetKey(c, meetingID, into);
        std::vector<std::string> merged;
        // Leaves the target out, so a speaker is not merged into itself. If the source person owns
        // "a" and "b" and the target is "b", only "a" is merged.
        for (auto& key : keys(c, meetingID, speakerID))
            if (key != target) merged.push_back(std::move(key));
        if (merged.empty() || !SpeakerKeys::canReceive(target)) return std::nullopt;

        // The fragment and the values belong together: one question mark per merged key, after the
        // one for the meeting.
        const auto inMerged = " IN (" + placeholders(merged.size()) + ")";
        const auto values = meetingAnd(meetingID, merged);
        auto captured = c.query(
            "SELECT line_id, speaker_key, speaker_uid FROM transcript_lines WHERE meeting_id = ? "
            "AND speaker_key" +
                inMerged + " ORDER BY seq",
            values, lineRow);
        // Without lines to move no edit is recorded, even if speaker or roster rows exist for the
        // merged keys.
        if (captured.empty()) return std::nullopt;
        // Taken ahead of the first write below; the name takeover and the deletions also look up
        // the old speaker rows in it.
        const auto undo = snapshot(c, meetingID, captured);

        // A target that already has a person or a name keeps it; a diarized
        // or room-voice target without either takes over the first merged
        // key's.
        const auto* own = speakerIn(undo, target);
        if (!(own && (own->personID || own->name)) && SpeakerKeys::defaultName(target) &&
            target != SpeakerKeys::me) {
            for (const auto& key : merged) {
                const auto* row = speakerIn(undo, key);
                if (!row || !(row->personID || row->name)) continue;
                // The target may already have a row with neither person nor name, hence the update
                // on conflict.
                c.run(
                    "INSERT INTO meeting_speakers (meeting_id, speaker_key, person_id, "
                    "display_name) VALUES (?, ?, ?, ?) ON CONFLICT(meeting_id, speaker_key) DO "
                    "UPDATE SET person_id = excluded.person_id, display_name = "
                    "excluded.display_name",
                    {meetingID, target, row->personID, row->name});
                // The first key with a person or name decides; a later one must not overwrite it.
                // The order is the sorted one from keys, with an unlinked source id last.
                break;
            }
        }

        auto retarget = values;
        // The new key binds the SET clause, so it goes ahead of the rest: target, meeting, then
        // the merged keys.
        retarget.insert(retarget.begin(), target);
        c.run("UPDATE transcript_lines SET speaker_key = ? WHERE meeting_id = ? AND speaker_key" +
                  inMerged,
              retarget);
        // The uids must be read before the next update: afterwards these rows carry the target key
        // and can't be told from the target's own.
        const auto rosterUIDs =
            c.query("SELECT speaker_uid FROM meeting_roster WHERE meeting_id = ? AND speaker_key" +
                        inMerged,
                    values, [](const Row& r) { return r.int_(0); });
        c.run("UPDATE meeting_roster SET speaker_key = ? WHERE meeting_id = ? AND speaker_key" +
                  inMerged,
              retarget);
        // The target is not among the merged keys, so its own row, perhaps just filled in above,
        // survives.
        c.run("DELETE FROM meeting_speakers WHERE meeting_id = ? AND speaker_key" + inMerged,
              values);

        // A participant leaves only when nothing in the meeting points to
        // the person any more.
        std::set<std::string> candidates(merged.begin(), merged.end());
        // The merged keys are candidates themselves because a key can be a person id; the people
        // linked to them come from the snapshot, as their rows are already gone.
        for (const auto& key : merged)
            if (const auto* row = speakerIn(undo, key); row && row->personID)
                candidates.insert(*row->personID);
        // The owner stays a participant even when all their lines are merged into someone else.
        candidates.erase(std::string(SpeakerKeys::me));
        for (const auto& candidate : candidates) dropUnlinkedParticipant(c, meetingID, candidate);

        // Unites the uids of the roster and of the moved lines, without duplicates and in rising
        // order: 2, 5 and 5, 7 are stored as 2, 5, 7.
        std::set<std::int64_t> uids(rosterUIDs.begin(), rosterUIDs.end());
        for (const auto& line : captured)
            if (line.uid) uids.insert(*line.uid);
        // Keys that cannot receive lines have no merge to replay, so the
        // moved lines are kept: a later sync then still finds them, whatever
        // key the diarizer gives them by then.
        std::vector<std::string> lineIDs;
        if (std::any_of(merged.begin(), merged.end(),
                        [](const std::string& k) { return !SpeakerKeys::canReceive(k); }))
            for (const auto& line : captured) lineIDs.push_back(line.id);

        c.run(
            "INSERT INTO speaker_aliases (meeting_id, kind, from_keys, to_key, speaker_uids, "
            "line_ids, undo, created_at) VALUES (?, 'merge', ?, ?, ?, ?, ?, ?)",
            {meetingID, JSONColumn::encode(merged), target,
             JSONColumn::encode(std::vector<std::int64_t>(uids.begin(), uids.end())),
             JSONColumn::encode(lineIDs), JSONColumn::encode(undo), t});
        // Must follow the insert of the alias row directly, since another insert would change the
        // value.
        const auto id = c.lastInsertRowID();
        stampEdit(c, meetingID, t);
        return SpeakerEditResult{id, static_cast<std::int64_t>(captured.size())};
    });
    std::sort(attended.begin(), attended.end());
    // Sent after the transaction and only for a recorded edit, so listeners that read again find
    // the new state.
    if (result)
        notify({StoreChange::transcript(meetingID), StoreChange::meetings({meetingID}),
                StoreChange::people(std::move(attended))});
    return result;
}

// Gives single lines to another speaker. Unlike a merge it leaves speaker rows, roster and
// participants as they are, and it records the line ids instead of uids, so the move applies to
// exactly these lines when the edits are replayed.
std::optional<SpeakerEditResult> OrvoStore::reassignLines(const std::string& meetingID,
                                                          const std::vector<std::string>& lineIDs,
                                                          const std::string& to) {
    if (lineIDs.empty()) return std::nullopt;
    const double t = now();
    const auto result = write([&](Connection& c) -> std::optional<SpeakerEditResult> {
        const auto target = targetKey(c, meetingID, to);
        if (!SpeakerKeys::canReceive(target)) return std::nullopt;
        auto values = meetingAnd(meetingID, lineIDs);
        // Second place, to match the statement: meeting, target, then the line ids. For l1 and l2
        // the values are meeting, target, l1, l2.
        values.insert(values.begin() + 1, target);
        // Lines that already have the target key and ids the meeting doesn't know drop out, so the
        // count returned covers lines that really change.
        auto captured = c.query(
            "SELECT line_id, speaker_key, speaker_uid FROM transcript_lines WHERE meeting_id = ? "
            "AND speaker_key <> ? AND line_id IN (" +
                placeholders(lineIDs.size()) + ") ORDER BY seq",
            values, lineRow);
        if (captured.empty()) return std::nullopt;
        // Holds the whole speaker state although only lines change, as undoSpeakerEdit restores
        // both kinds of edit along the same path.
        const auto undo = snapshot(c, meetingID, captured);

        std::vector<std::string> fromKeys;
        std::vector<std::string> moved;
        for (const auto& line : captured) {
            c.run(
                "UPDATE transcript_lines SET speaker_key = ? WHERE meeting_id = ? AND line_id = ?",
                {target, meetingID, line.id});
            // Lists each old key once, in the order its first line appears in the transcript.
            if (!contains(fromKeys, line.key)) fromKeys.push_back(line.key);
            moved.push_back(line.id);
        }
        c.run(
            "INSERT INTO speaker_aliases (meeting_id, kind, from_keys, to_key, speaker_uids, "
            "line_ids, undo, created_at) VALUES (?, 'lines', ?, ?, '[]', ?, ?, ?)",
            {meetingID, JSONColumn::encode(fromKeys), target, JSONColumn::encode(moved),
             JSONColumn::encode(undo), t});
        const auto id = c.lastInsertRowID();
        stampEdit(c, meetingID, t);
        return SpeakerEditResult{id, static_cast<std::int64_t>(captured.size())};
    });
    // No change of people is announced, because the participants are untouched.
    if (result) notify({StoreChange::transcript(meetingID), StoreChange::meetings({meetingID})});
    return result;
}

// Puts back the state from the snapshot of one edit and removes its alias row. Only the newest
// edit of a meeting qualifies: the snapshot replaces whole sets of rows, so undoing an older one
// would wipe out what later edits did. An unknown id or an unreadable snapshot changes nothing.
void OrvoStore::undoSpeakerEdit(const std::string& meetingID, std::int64_t id) {
    const double t = now();
    // The participants before and after: the edit's undo may replace them.
    std::set<std::string> attended;
    const auto outcome = write([&](Connection& c) {
        for (auto& person : participantsOf(c, meetingID)) attended.insert(std::move(person));
        // The meeting has to match too, so an id from another meeting finds nothing.
        const auto texts =
            c.query("SELECT undo FROM speaker_aliases WHERE id = ? AND meeting_id = ?",
                    {id, meetingID}, [](const Row& r) { return r.text(0); });
        if (texts.empty()) return UndoOutcome::nothing;
        if (c.scalarInt("SELECT max(id) FROM speaker_aliases WHERE meeting_id = ?", {meetingID}) !=
            id)
            return UndoOutcome::notNewest;
        const auto undo = JSONColumn::decodeIfValid<SpeakerEditUndo>(texts.front());
        // The alias row stays in this case, so the edit keeps being replayed and still counts as
        // the newest.
        if (!undo) return UndoOutcome::nothing;

        // Restores just the lines the edit moved; one that has been deleted since matches no row
        // and is not created again.
        for (const auto& line : undo->lines)
            c.run(
                "UPDATE transcript_lines SET speaker_key = ?, speaker_uid = ? WHERE meeting_id = "
                "? AND line_id = ?",
                {line.key, line.uid, meetingID, line.id});
        // Cleared first, so speaker rows that the edit or anything after it added don't outlive
        // the undo.
        c.run("DELETE FROM meeting_speakers WHERE meeting_id = ?", {meetingID});
        for (const auto& speaker : undo->speakers) {
            // The person may have been deleted since the edit.
            if (speaker.personID) {
                ensurePerson(c, *speaker.personID, t);
                attended.insert(*speaker.personID);
            }
            c.run(
                "INSERT INTO meeting_speakers (meeting_id, speaker_key, person_id, display_name) "
                "VALUES (?, ?, ?, ?)",
                {meetingID, speaker.key, speaker.personID, speaker.name});
        }
        c.run("DELETE FROM meeting_roster WHERE meeting_id = ?", {meetingID});
        for (const auto& row : undo->roster)
            c.run(
                "INSERT OR REPLACE INTO meeting_roster (meeting_id, speaker_uid, speaker_key, "
                "is_me, me_evidence, mic_seconds, system_seconds, first_seen, is_background, "
                "voice) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {meetingID, row.uid, row.key, row.isMe, row.meEvidence, row.micSeconds,
                 row.systemSeconds, row.firstSeen, row.isBackground, row.voice});
        // The stored positions, gaps included, when the payload has them.
        const auto& positions = undo->participantPositions;
        // Equal lengths are needed for the shared index below. With participants a, b and
        // positions 0, 2 the gap at 1 is kept; otherwise writeParticipants stores the list.
        if (positions && positions->size() == undo->participants.size()) {
            c.run("DELETE FROM meeting_participants WHERE meeting_id = ?", {meetingID});
            for (std::size_t i = 0; i < positions->size(); ++i) {
                ensurePerson(c, undo->participants[i], t);
                c.run(
                    "INSERT OR IGNORE INTO meeting_participants (meeting_id, person_id, position) "
                    "VALUES (?, ?, ?)",
                    {meetingID, undo->participants[i], (*positions)[i]});
            }
        } else {
            writeParticipants(c, meetingID, undo->participants, t);
        }
        // Puts back the earlier time, or none, instead of stamping the undo as an edit, so
        // speakersChangedSinceSummary answers as it did before the edit.
        c.run("UPDATE meetings SET speakers_changed_at = ? WHERE id = ?",
              {undo->speakersChangedAt, meetingID});
        // The edit before this one now has the highest id and can be undone next, and
        // speakerOverrides no longer replays the removed one.
        c.run("DELETE FROM speaker_aliases WHERE id = ?", {id});
        // Adds people who are back through the undo to those present before it; the set drops
        // duplicates.
        for (auto& person : participantsOf(c, meetingID)) attended.insert(std::move(person));
        return UndoOutcome::undone;
    });
    if (outcome == UndoOutcome::notNewest)
        log().info("speaker edit {} not undone: a later edit of its meeting exists",
                   platform::pub(id));
    if (outcome == UndoOutcome::undone)
        notify({StoreChange::transcript(meetingID), StoreChange::meetings({meetingID}),
                StoreChange::people(std::vector<std::string>(attended.begin(), attended.end()))});
}

// Returns the edits oldest first, the order in which speakerOverrides has to replay them. The undo
// payload is not read here.
std::vector<SpeakerAliasRecord> OrvoStore::speakerAliases(const std::string& meetingID) {
    return read([&](Connection& c) {
        return c.query(
            "SELECT id, meeting_id, kind, from_keys, to_key, speaker_uids, line_ids, created_at "
            "FROM speaker_aliases WHERE meeting_id = ? ORDER BY id",
            {meetingID}, [](const Row& r) {
                using Strings = std::vector<std::string>;
                // The values follow the column order of the query. A kind other than "merge" is
                // read as a line move.
                return SpeakerAliasRecord{
                    r.int_(0),
                    r.text(1),
                    r.text(2) == "merge" ? SpeakerAliasRecord::Kind::merge
                                         : SpeakerAliasRecord::Kind::lines,
                    JSONColumn::decode<Strings>(r.text(3), {}),
                    r.text(4),
                    JSONColumn::decode<std::vector<std::int64_t>>(r.text(5), {}),
                    JSONColumn::decode<Strings>(r.text(6), {}),
                    r.double_(7)};
            });
    });
}

// Rebuilds the meeting's corrections from the stored edits by replaying them in order, so that
// later edits are applied on top of earlier ones. Line moves go by line id, merges by key and
// uids.
SpeakerOverrides OrvoStore::speakerOverrides(const std::string& meetingID) {
    SpeakerOverrides overrides;
    for (const auto& alias : speakerAliases(meetingID)) {
        if (alias.kind == SpeakerAliasRecord::Kind::lines) {
            overrides.move(alias.lineIDs, alias.toKey);
            continue;
        }
        const std::set<std::int64_t> uids(alias.speakerUIDs.begin(), alias.speakerUIDs.end());
        bool movedLines = false;
        // One merge can hold both kinds of key: those that can receive lines are replayed as
        // merges, the others need the stored line ids.
        for (const auto& key : alias.fromKeys) {
            if (SpeakerKeys::canReceive(key))
                overrides.merge(key, alias.toKey, uids);
            else
                movedLines = true;
        }
        // Once after the loop is enough, because mergeSpeaker stores the lines of all merged keys
        // together as soon as one of them cannot receive lines.
        if (movedLines) overrides.move(alias.lineIDs, alias.toKey);
    }
    return overrides;
}

// True when the last speaker edit is later than the current summary: an edit at 200 and a summary
// from 150 give true, equal times give false.
bool OrvoStore::speakersChangedSinceSummary(const std::string& meetingID) {
    return read([&](Connection& c) {
        struct Times {
            std::optional<double> changed, summary;
        };
        // The left join keeps the meeting's row when it has no current summary; the summary time
        // is then null.
        const auto rows = c.query(
            "SELECT m.speakers_changed_at, s.created_at FROM meetings m LEFT JOIN summaries s ON "
            "s.meeting_id = m.id AND s.is_current = 1 WHERE m.id = ? LIMIT 1",
            {meetingID}, [](const Row& r) {
                return Times{r.optionalDouble(0), r.optionalDouble(1)};
            });
        // An unknown meeting, one without edits and one without a current summary all answer
        // false.
        if (rows.empty() || !rows.front().changed || !rows.front().summary) return false;
        return *rows.front().changed > *rows.front().summary;
    });
}

// Picks a key from those already in use in the meeting. Lines, speaker rows and roster are all
// consulted, because a key can occur in one of them alone; UNION removes the duplicates. Nothing
// is stored or reserved: the key counts as used once an edit has written it.
std::string OrvoStore::newSpeakerKey(const std::string& meetingID) {
    return read([&](Connection& c) {
        return SpeakerKeys::newSpeakerKey(c.query(
            "SELECT speaker_key FROM transcript_lines WHERE meeting_id = ?1 UNION SELECT "
            "speaker_key FROM meeting_speakers WHERE meeting_id = ?1 UNION SELECT speaker_key "
            "FROM meeting_roster WHERE meeting_id = ?1",
            {meetingID}, [](const Row& r) { return r.text(0); }));
    });
}

}  // namespace OrvoStore
