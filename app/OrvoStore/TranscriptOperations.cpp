// A meeting's transcript lines and the bookmarks and highlights on them.

#include "OrvoStore/OrvoStore.h"

#include "OrvoUI/Model/ClockText.h"

namespace OrvoStore {

using OrvoUI::Model::LineMark;
using OrvoUI::Model::TranscriptLine;

namespace {

// A code that matches no LineLanguage reads as en, so an unknown value in the column does not stop
// a line from loading.
LineLanguage languageOf(const std::string& code) {
    return fromRawValue<LineLanguage>(code).value_or(LineLanguage::en);
}

}  // namespace

// An empty list returns before the write, so nothing is announced for it. Otherwise the result is
// what insertLines hands back, and the notification follows the write.
std::vector<LineRecord> OrvoStore::appendLines(const std::string& meetingID,
                                               const std::vector<NewLine>& lines) {
    if (lines.empty()) return {};
    auto stored = write([&](Connection& c) { return insertLines(c, meetingID, lines); });
    notify({StoreChange::transcript(meetingID)});
    return stored;
}

// The stored rows in seq order, with the speaker key as it stands in the table. transcript() is
// the display form: it resolves speakers to people and sorts by start time.
std::vector<LineRecord> OrvoStore::lines(const std::string& meetingID) {
    return read([&](Connection& c) {
        return c.query(
            "SELECT line_id, seq, start_ms, end_ms, speaker_key, track, language, text, edited, "
            "speaker_uid FROM transcript_lines WHERE meeting_id = ? ORDER BY seq",
            {meetingID}, [&](const Row& r) {
                // Any track value other than "me" becomes others.
                return LineRecord{r.text(0),
                                  meetingID,
                                  r.int_(1),
                                  r.int_(2),
                                  r.optionalInt(3),
                                  r.text(4),
                                  r.text(5) == "me" ? Track::me : Track::others,
                                  languageOf(r.text(6)),
                                  r.text(7),
                                  r.int_(8) != 0,
                                  r.optionalInt(9)};
            });
    });
}

// Lines ordered by start time, with seq deciding between equal starts. The LEFT JOIN keeps lines
// whose speaker has no meeting_speakers row; for those, and for speakers without a person_id,
// coalesce falls back to the line's speaker key.
std::vector<TranscriptLine> OrvoStore::transcript(const std::string& meetingID) {
    return read([&](Connection& c) {
        return c.query(
            "SELECT l.line_id, l.start_ms, coalesce(s.person_id, l.speaker_key), l.language, "
            "l.text, l.end_ms, l.track, l.speaker_uid FROM transcript_lines l LEFT JOIN "
            "meeting_speakers s ON s.meeting_id = l.meeting_id AND s.speaker_key = l.speaker_key "
            "WHERE l.meeting_id = ? ORDER BY l.start_ms, l.seq",
            {meetingID}, [](const Row& r) {
                TranscriptLine line;
                line.id = r.text(0);
                const std::int64_t startMs = r.int_(1);
                // Whole seconds, rounded down: 61500 ms is formatted from 61. A negative start is
                // raised to 0 first, so -1500 gives 0 rather than -1.
                line.time = OrvoUI::Model::formatClock(std::max<std::int64_t>(startMs, 0) / 1000);
                line.speakerID = r.text(2);
                line.language = languageOf(r.text(3));
                line.text = r.text(4);
                // Set only when the clock text has dropped a fraction: 61500 ms gives 61.5, while
                // 61000 leaves the field untouched.
                if (startMs % 1000 != 0) line.startSeconds = static_cast<double>(startMs) / 1000.0;
                // Set whenever an end is stored, whole second or not, unlike the start.
                if (const auto endMs = r.optionalInt(5))
                    line.endSeconds = static_cast<double>(*endMs) / 1000.0;
                line.source = fromRawValue<Track>(r.text(6));
                line.speakerUID = r.optionalInt(7);
                return line;
            });
    });
}

std::int64_t OrvoStore::lineCount(const std::string& meetingID) {
    return read([&](Connection& c) {
        return c.scalarInt("SELECT count(*) FROM transcript_lines WHERE meeting_id = ?",
                           {meetingID});
    });
}

// Replaces the text and marks the line as edited. An id that matches no line updates nothing and
// raises no error here; the transcript change is announced either way.
void OrvoStore::editLine(const std::string& meetingID, const std::string& lineID,
                         const std::string& text) {
    write([&](Connection& c) {
        // search_text is derived from the same text in the same statement, so the two columns
        // cannot drift apart.
        c.run(
            "UPDATE transcript_lines SET text = ?, search_text = ?, edited = 1 WHERE meeting_id = "
            "? AND line_id = ?",
            {text, OrvoUI::Model::plainTextOf(text, false), meetingID, lineID});
    });
    notify({StoreChange::transcript(meetingID)});
}

// Changes the speaker key alone and leaves speaker_uid as stored; the overload below writes both.
void OrvoStore::reassignLine(const std::string& meetingID, const std::string& lineID,
                             const std::string& speakerKey) {
    write([&](Connection& c) {
        c.run("UPDATE transcript_lines SET speaker_key = ? WHERE meeting_id = ? AND line_id = ?",
              {speakerKey, meetingID, lineID});
    });
    notify({StoreChange::transcript(meetingID)});
}

// speaker_uid is written on every call, so passing nullopt replaces an earlier value instead of
// keeping it.
void OrvoStore::reassignLine(const std::string& meetingID, const std::string& lineID,
                             const std::string& speakerKey,
                             std::optional<std::int64_t> speakerUID) {
    write([&](Connection& c) {
        c.run(
            "UPDATE transcript_lines SET speaker_key = ?, speaker_uid = ? WHERE meeting_id = ? AND "
            "line_id = ?",
            {speakerKey, speakerUID, meetingID, lineID});
    });
    notify({StoreChange::transcript(meetingID)});
}

// Removes the line and its marks in one write, then announces both changes, whether or not the
// line had marks.
void OrvoStore::deleteLine(const std::string& meetingID, const std::string& lineID) {
    write([&](Connection& c) {
        c.run("DELETE FROM transcript_lines WHERE meeting_id = ? AND line_id = ?",
              {meetingID, lineID});
        // marks() reads line_marks without looking at transcript_lines, so a mark left here would
        // still be returned for a line that is gone.
        c.run("DELETE FROM line_marks WHERE meeting_id = ? AND line_id = ?", {meetingID, lineID});
    });
    notify({StoreChange::transcript(meetingID), StoreChange::marks(meetingID)});
}

// Sets an explicit state, so repeating a call is harmless: OR IGNORE skips a row that breaks a
// uniqueness constraint, and deleting an absent mark affects no row.
void OrvoStore::setMark(LineMark mark, const std::string& meetingID, const std::string& lineID,
                        bool on) {
    const double t = now();
    const std::string kind(rawValue(mark));
    write([&](Connection& c) {
        if (on) {
            c.run(
                "INSERT OR IGNORE INTO line_marks (meeting_id, line_id, kind, created_at) VALUES "
                "(?, ?, ?, ?)",
                {meetingID, lineID, kind, t});
        } else {
            c.run("DELETE FROM line_marks WHERE meeting_id = ? AND line_id = ? AND kind = ?",
                  {meetingID, lineID, kind});
        }
    });
    notify({StoreChange::marks(meetingID)});
}

// Returns the state after the call: true when the mark was added, false when it was removed.
bool OrvoStore::toggleMark(LineMark mark, const std::string& meetingID, const std::string& lineID) {
    const double t = now();
    const std::string kind(rawValue(mark));
    // The count and the change it decides share one write, so the choice rests on the same state
    // that is then altered.
    const bool set = write([&](Connection& c) {
        const auto count = c.scalarInt(
            "SELECT count(*) FROM line_marks WHERE meeting_id = ? AND line_id = ? AND kind = ?",
            {meetingID, lineID, kind});
        if (count < 1) {
            c.run(
                "INSERT INTO line_marks (meeting_id, line_id, kind, created_at) VALUES (?, ?, ?, "
                "?)",
                {meetingID, lineID, kind, t});
            return true;
        }
        c.run("DELETE FROM line_marks WHERE meeting_id = ? AND line_id = ? AND kind = ?",
              {meetingID, lineID, kind});
        return false;
    });
    notify({StoreChange::marks(meetingID)});
    return set;
}

// Ids come back in string order, not transcript order, and the set is empty when nothing is
// marked. The kind is matched by the same rawValue text that setMark and toggleMark store.
std::set<std::string> OrvoStore::marks(LineMark mark, const std::string& meetingID) {
    return read([&](Connection& c) {
        std::set<std::string> out;
        c.forEachRow("SELECT line_id FROM line_marks WHERE meeting_id = ? AND kind = ?",
                     {meetingID, std::string(rawValue(mark))},
                     [&](const Row& r) { out.insert(r.text(0)); });
        return out;
    });
}

}  // namespace OrvoStore
