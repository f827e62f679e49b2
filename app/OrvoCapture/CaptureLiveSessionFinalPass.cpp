// The final pass over a run that returned: its notes, its final speakers,
// its background voices removed, its final lines filtered as live lines are
// (without the echo test), the marks kept on lines that still exist, and
// the end of the recording.

#include "OrvoCapture/CaptureLiveSession.h"

#include <algorithm>

namespace OrvoCapture {

using namespace OrvoUI::Model;

namespace {

// Settles a returned run into the session's last state. finalPass takes the outcome's notes and
// speakers, lets dropBackground remove voices, then builds a new transcript_.order from the lines
// that pass the filters. moveMarksOffMissingLines depends on that order, and the shown lines and
// diagnostics are rebuilt after it. Every step works on the shared transcript_, and end() comes
// last because it stores the lines, marks and roster as they then stand.
bool isSpeakerNote(const std::string& note) {
    return note.starts_with("unified diarization") || note.starts_with("Unified speaker engine");
}

// Gives the room setting that a run without the unified engine is stored with. A value that no
// case names falls through to meOnly.
RoomVoices roomVoices(OrvoPipeline::MicSpeakers::Mode mode) {
    switch (mode) {
        case OrvoPipeline::MicSpeakers::Mode::meOnly:
            return RoomVoices::meOnly;
        case OrvoPipeline::MicSpeakers::Mode::diarize:
            return RoomVoices::separate;
        case OrvoPipeline::MicSpeakers::Mode::dropBackground:
            return RoomVoices::dropBackground;
    }
    return RoomVoices::meOnly;
}

// Length shared by two spans: positive when they overlap, 0 when they only touch, and minus the
// gap when they are apart. Spans 2 to 5 and 4 to 9 give 1; spans 0 to 2 and 3 to 4 give -1.
double overlap(const OrvoDomain::TimeSpan& a, const OrvoDomain::TimeSpan& b) {
    return std::min(a.end, b.end) - std::max(a.start, b.start);
}

}  // namespace

void CaptureLiveSession::dropBackground(const std::vector<std::string>& ids) {
    const auto background = transcript_.backgroundLineCount;
    const auto shown = transcript_.dropBackground(ids);
    // An unchanged count is taken to mean that no line was removed, so marks and stored lines are
    // left alone.
    if (background == transcript_.backgroundLineCount) return;
    emitChange(Topic::lineCounts);
    for (const auto& id : ids) {
        if (bookmarks_.erase(id)) emitChange(Topic::bookmarks);
        if (highlights_.erase(id)) emitChange(Topic::highlights);
    }
    // Stored lines can only be removed once the meeting has its row, and only the ids that the
    // transcript handed back are passed on.
    if (recordedMeetingID_ && !shown.empty() && recorder_)
        recorder_->removeLiveLines(shown, *recordedMeetingID_);
}

void CaptureLiveSession::finalPass(const Message::Finished& finished) {
    const RunOutcome& outcome = finished.outcome;
    auto notes = frontEndNotes_;
    // Keeps the notes in order of arrival and skips one whose exact text is already there.
    auto addNote = [&](const std::string& note) {
        if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
    };
    for (const auto& note : outcome.skipped) {
        // Speaker notes are held back here; updateDiagnostics picks them out of the same list by
        // the same prefixes.
        if (!isSpeakerNote(note)) addNote(note);
    }
    for (const auto& note : finished.frontEndNotes) addNote(note);
    setFrontEndNotes(std::move(notes));

    if (outcome.unified) {
        appliedRoomVoices_ =
            runFrontEnd_.dropBackground ? RoomVoices::dropBackground : RoomVoices::separate;
        transcript_.pipelineDone = true;
        transcript_.unifiedRun = true;
        transcript_.identities = outcome.speakers;
        auto roster = transcript_.labels.apply(outcome.speakers);
        // Merges the user made during the recording carry over.
        for (auto& info : roster) {
            if (!info.key.empty()) info.key = speakerOverrides_.speaker("", info.key, info.uid);
        }
        // rebuildLines works the roster out again further down. When it comes out equal and the
        // stored one is not dirty, refreshRoster stops there, and the write is left to
        // finalizeRecording.
        setRoster(std::move(roster));
    } else {
        appliedRoomVoices_ = roomVoices(outcome.micSpeakers);
        transcript_.pipelineDone = true;
    }

    // Must run before the loop over the outcome's lines, which skips the ids in droppedLineIDs.
    dropBackground(outcome.backgroundLines);

    const auto filtered = transcript_.filteredLineCount;
    // Copied before the loop writes to the domain, so that a mark whose line gets lost can still
    // be matched by that line's earlier track and span.
    const auto before = transcript_.domain;
    std::vector<std::string> order;
    for (const auto& line : outcome.lines) {
        // A line dropped live (language, echo, background) stays dropped.
        if (transcript_.droppedLineIDs.count(line.id)) continue;
        auto cleaned = LiveTranscript::withoutStrayScripts(line, allowedLanguages_);
        if (!cleaned) {
            // The id is remembered as dropped, so a later pass over the same id skips it and does
            // not count it twice.
            transcript_.droppedLineIDs.insert(line.id);
            ++transcript_.filteredLineCount;
            continue;
        }
        // A line that already has a language tag is not tested again. Another is tested on its
        // cleaned text and gets its tag only when it is kept.
        if (!transcript_.lineLanguages.count(line.id)) {
            const auto verdict = LanguageFilter::verdict(cleaned->text, allowedLanguages_);
            if (!verdict.keep) {
                transcript_.droppedLineIDs.insert(line.id);
                ++transcript_.filteredLineCount;
                continue;
            }
            transcript_.lineLanguages[line.id] = verdict.tag;
        }
        transcript_.domain[line.id] = *cleaned;
        order.push_back(line.id);
    }
    if (filtered != transcript_.filteredLineCount) emitChange(Topic::lineCounts);
    transcript_.order = std::move(order);
    transcript_.diarization = outcome.diarization;
    // Needs the new order and domain in place, and must come before end(), which stores the marks.
    moveMarksOffMissingLines(before);
    rebuildLines();
    updateDiagnostics(&outcome);
    end();
}

// The stored meeting never gets a mark without its line: a mark on a line
// the outcome no longer holds moves to the outcome line of the same track
// that overlaps it most (the earliest on a tie), or goes.
void CaptureLiveSession::moveMarksOffMissingLines(
    const std::map<std::string, OrvoDomain::TranscriptLine>& before) {
    const std::set<std::string> kept(transcript_.order.begin(), transcript_.order.end());
    auto replacement = [&](const std::string& id) -> std::optional<std::string> {
        const auto old = before.find(id);
        if (old == before.end()) return std::nullopt;
        std::optional<std::string> best;
        double bestOverlap = 0;
        double bestStart = 0;
        for (const auto& candidateID : transcript_.order) {
            // at() cannot throw here: finalPass wrote a domain entry for each id it put in the
            // order.
            const auto& candidate = transcript_.domain.at(candidateID);
            if (candidate.track != old->second.track) continue;
            const double shared = overlap(candidate.span, old->second.span);
            if (shared <= 0) continue;
            // For a lost line from 10 to 14, candidates at 9 to 12 and 12 to 16 both share 2, so
            // the tie goes to the one starting at 9.
            if (!best || shared > bestOverlap ||
                (shared == bestOverlap && candidate.span.start < bestStart)) {
                best = candidateID;
                bestOverlap = shared;
                bestStart = candidate.span.start;
            }
        }
        return best;
    };
    // Builds a new set instead of changing the one being walked. Two lost marks may move to the
    // same line, where the set joins them into one.
    auto remap = [&](std::set<std::string>& marks, Topic topic) {
        std::set<std::string> next;
        for (const auto& id : marks) {
            if (kept.count(id)) {
                next.insert(id);
            } else if (auto moved = replacement(id)) {
                next.insert(*moved);
            }
        }
        assign(marks, std::move(next), topic);
    };
    remap(bookmarks_, Topic::bookmarks);
    remap(highlights_, Topic::highlights);
}

}  // namespace OrvoCapture
