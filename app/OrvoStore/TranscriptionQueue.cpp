// Meetings whose transcript is made from their audio after the recording.

#include "OrvoStore/OrvoStore.h"
#include "OrvoStore/SQLite/StoreError.h"

namespace OrvoStore {

// A meeting waits at most once: a second call while it is queued changes no row, so it keeps its
// first queued_at and its place in the order queuedTranscriptions returns.
void OrvoStore::queueTranscription(const std::string& meetingID) {
    write([&](Connection& c) {
        if (c.scalarInt("SELECT count(*) FROM meetings WHERE id = ?", {meetingID}) == 0)
            throw StoreError::notFound("meeting");
        c.run(
            "INSERT INTO transcription_queue (meeting_id, queued_at) VALUES (?, ?) "
            "ON CONFLICT (meeting_id) DO NOTHING",
            {meetingID, now()});
    });
    notify({StoreChange::meetings({meetingID})});
}

void OrvoStore::unqueueTranscription(const std::string& meetingID) {
    write([&](Connection& c) {
        c.run("DELETE FROM transcription_queue WHERE meeting_id = ?", {meetingID});
    });
}

// Oldest first, with the id deciding between equal times, so the order is the same at each call. A
// queued meeting that is not yet finished keeps its row and is left out here until its lifecycle
// is 'finished'.
std::vector<std::string> OrvoStore::queuedTranscriptions() {
    return read([&](Connection& c) {
        // The queue drives the join (CROSS JOIN keeps SQLite's order): left
        // to itself the planner walked every meeting to find the few queued,
        // on the main thread at each start.
        return c.query(
            "SELECT q.meeting_id FROM transcription_queue q CROSS JOIN meetings m ON m.id = "
            "q.meeting_id WHERE m.lifecycle = 'finished' ORDER BY q.queued_at, q.meeting_id",
            {}, [](const Row& r) { return r.text(0); });
    });
}

std::vector<LineRecord> OrvoStore::completeTranscription(const std::string& meetingID,
                                                         const std::vector<NewLine>& lines) {
    auto stored = write([&](Connection& c) {
        // The lines go in before the queue row goes out: if the insert throws, the delete is not
        // reached.
        auto inserted = insertLines(c, meetingID, lines);
        c.run("DELETE FROM transcription_queue WHERE meeting_id = ?", {meetingID});
        return inserted;
    });
    notify({StoreChange::transcript(meetingID), StoreChange::meetings({meetingID})});
    return stored;
}

// For a meeting that already has its lines: sets who spoke them and leaves text and times as
// stored, where completeTranscription inserts lines.
void OrvoStore::completeSpeakerPass(const std::string& meetingID,
                                    const std::vector<OrvoUI::Model::MeetingSpeakerInfo>& roster,
                                    SpeakerEngine engine,
                                    const std::vector<LineSpeaker>& speakers) {
    const double t = now();
    write([&](Connection& c) {
        // An empty roster leaves the stored one alone instead of clearing it.
        if (!roster.empty()) writeRoster(c, meetingID, roster, engine, t);
        // An id the meeting has no line for matches no row and changes nothing.
        for (const auto& line : speakers)
            c.run(
                "UPDATE transcript_lines SET speaker_key = ?, speaker_uid = ? WHERE meeting_id = "
                "? AND line_id = ?",
                {line.speakerKey, line.speakerUID, meetingID, line.lineID});
        c.run("DELETE FROM transcription_queue WHERE meeting_id = ?", {meetingID});
    });
    notify({StoreChange::transcript(meetingID), StoreChange::meetings({meetingID})});
}

}  // namespace OrvoStore
