/*
 * Drives a meeting through its recording: one function creates it, another picks it up again, and
 * both return a writer bound to the meeting id and the shared store. The writer appends and
 * rewrites lines while the meeting records, updates title and duration, and finally marks it
 * finished. Line changes check the lifecycle inside the same store write that makes them. Changes
 * written here to lines, title or lifecycle are announced only after their write returns, so a
 * write that throws sends no notice.
 */
#include "OrvoStore/LiveTranscriptWriter.h"

namespace OrvoStore {

using OrvoUI::Model::LineMark;

// Creates the meeting in the recording state and returns its writer. If the chosen folder no
// longer exists, the meeting is created without one; other store errors reach the caller.
LiveTranscriptWriter beginLiveMeeting(const std::shared_ptr<OrvoStore>& store,
                                      const std::string& id, const std::string& title,
                                      std::optional<double> startedAt,
                                      const std::string& templateName,
                                      const std::vector<std::string>& participantIDs,
                                      PrivacyState privacy,
                                      const std::optional<std::string>& folderID) {
    MeetingRecord record;
    record.id = id;
    record.title = title;
    // Without a start time the meeting starts at the store's current time.
    record.startedAt = startedAt ? *startedAt : store->now();
    record.template_ = templateName;
    record.participantIDs = participantIDs;
    record.privacy = privacy;
    // Later, finish replaces this state with queued or off, unless its caller passes one.
    record.aiState = privacy == PrivacyState::cloudAllowed ? AIState::generating : AIState::off;
    record.lifecycle = MeetingLifecycle::recording;
    record.folderID = folderID;
    try {
        store->createMeeting(record);
    } catch (const StoreError&) {
        // Only a folder deleted meanwhile is worked around; a busy database
        // or a taken id must not silently lose the folder.
        const bool folderGone = folderID && store->read([&](Connection& c) {
            return c.scalarInt("SELECT count(*) FROM folders WHERE id = ?", {*folderID});
        }) == 0;
        // A meeting without a folder always rethrows here, since folderGone needs both a requested
        // id and a count of 0.
        if (!folderGone) throw;
        record.folderID.reset();
        store->createMeeting(record);
    }
    return LiveTranscriptWriter(id, store);
}

// Continues an existing meeting without changing its lifecycle. An unknown id and a finished
// meeting are both refused before a writer exists.
LiveTranscriptWriter resumeLiveMeeting(const std::shared_ptr<OrvoStore>& store,
                                       const std::string& id) {
    const auto meeting = store->meeting(id);
    if (!meeting) throw StoreError::notFound("meeting");
    if (meeting->lifecycle == MeetingLifecycle::finished) throw StoreError::meetingFinished(id);
    try {
        store->refreshAudio(id);
    } catch (const std::exception&) {
        // A resumed recording does not depend on its file sizes.
    }
    return LiveTranscriptWriter(id, store);
}

// Taking element 0 relies on insertLines returning one record for each line it is given.
LineRecord LiveTranscriptWriter::append(const NewLine& line) {
    return append(std::vector<NewLine>{line}).at(0);
}

namespace {

// Inside a write: lines change only while the meeting records.
void requireRecording(Connection& c, const std::string& meetingID) {
    // The query yields one entry per matching row, so an empty result means the meeting does not
    // exist, not that its lifecycle is blank.
    const auto lifecycle = c.query("SELECT lifecycle FROM meetings WHERE id = ?", {meetingID},
                                   [](const Row& r) { return r.text(0); });
    if (lifecycle.empty()) throw StoreError::notFound("meeting");
    // Any state other than recording is reported as finished.
    if (lifecycle.front() != "recording") throw StoreError::meetingFinished(meetingID);
}

}  // namespace

// The check and the inserts share one write, so the meeting cannot be found recording in one write
// and receive its lines in another. An empty batch neither checks the meeting nor sends a notice.
std::vector<LineRecord> LiveTranscriptWriter::append(const std::vector<NewLine>& lines) {
    if (lines.empty()) return {};
    auto stored = store_->write([&](Connection& c) {
        requireRecording(c, meetingID_);
        return OrvoStore::insertLines(c, meetingID_, lines);
    });
    store_->notify({StoreChange::transcript(meetingID_)});
    return stored;
}

// Replaces the content of a stored line found by its id. Its seq and track stay as they were, so
// the line keeps its place in the transcript.
void LiveTranscriptWriter::rewrite(const NewLine& line) {
    store_->write([&](Connection& c) {
        requireRecording(c, meetingID_);
        // search_text is derived from text, so both must change together or search would work on
        // the old wording.
        c.run(
            "UPDATE transcript_lines SET start_ms = ?, end_ms = ?, speaker_key = ?, speaker_uid = "
            "?, language = ?, text = ?, search_text = ? WHERE meeting_id = ? AND line_id = ?",
            {line.startMs, line.endMs, line.speakerKey, line.speakerUID,
             std::string(rawValue(line.language)), line.text,
             OrvoUI::Model::plainTextOf(line.text, false), meetingID_, line.id.value_or("")});
    });
    store_->notify({StoreChange::transcript(meetingID_)});
}

bool LiveTranscriptWriter::toggleBookmark(const std::string& lineID) {
    return store_->toggleMark(LineMark::bookmark, meetingID_, lineID);
}

bool LiveTranscriptWriter::toggleHighlight(const std::string& lineID) {
    return store_->toggleMark(LineMark::highlight, meetingID_, lineID);
}

void LiveTranscriptWriter::nameSpeaker(const std::string& speakerKey,
                                       const std::optional<std::string>& name) {
    store_->nameSpeaker(meetingID_, speakerKey, name);
}

void LiveTranscriptWriter::setTitle(const std::string& title) {
    // One statement: a read-modify-write of the whole record could undo a
    // change made to its other fields in between.
    const double t = store_->now();
    // The change count is read inside the write, on the connection that ran the update. Zero means
    // no meeting has this id.
    const auto changed = store_->write([&](Connection& c) {
        c.run("UPDATE meetings SET title = ?, updated_at = ? WHERE id = ?", {title, t, meetingID_});
        return c.changes();
    });
    if (changed == 0) throw StoreError::notFound("meeting");
    store_->notify({StoreChange::meetings({meetingID_})});
}

// The lifecycle condition makes a late call after finish a no-op, so it cannot overwrite the final
// duration. No notice is sent from here.
void LiveTranscriptWriter::setDuration(std::int64_t seconds) {
    const double t = store_->now();
    store_->write([&](Connection& c) {
        c.run(
            "UPDATE meetings SET duration_seconds = ?, updated_at = ? WHERE id = ? AND lifecycle = "
            "'recording'",
            {seconds, t, meetingID_});
    });
}

// Ends the recording and returns the stored meeting. An exception from the write means it was not
// finished here, while an empty result can follow a successful finish, so callers must not take it
// as a failure to finish.
std::optional<MeetingRecord> LiveTranscriptWriter::finish(std::int64_t durationSeconds,
                                                          std::optional<AIState> aiState) {
    const double t = store_->now();
    store_->write([&](Connection& c) {
        const auto privacy = c.query("SELECT privacy FROM meetings WHERE id = ?", {meetingID_},
                                     [](const Row& r) { return r.text(0); });
        if (privacy.empty()) throw StoreError::notFound("meeting");
        // A state passed by the caller wins. Otherwise the stored privacy decides, not the value
        // the recording began with: "cloud" gives queued, anything else off.
        const AIState state =
            aiState ? *aiState : (privacy.front() == "cloud" ? AIState::queued : AIState::off);
        c.run(
            "UPDATE meetings SET lifecycle = 'finished', duration_seconds = ?, ai_state = ?, "
            "updated_at = ? WHERE id = ?",
            {durationSeconds, std::string(rawValue(state)), t, meetingID_});
    });
    store_->notify({StoreChange::meetings({meetingID_})});
    // The meeting is finished from here on, whatever the read-back does.
    try {
        // A StoreError from this read is logged and not passed on, because throwing would suggest
        // that the write above had failed.
        return store_->meeting(meetingID_);
    } catch (const StoreError& error) {
        store_->log().error("finished meeting not read back: {}",
                            platform::pub(error.logDescription()));
        return std::nullopt;
    }
}

}  // namespace OrvoStore
