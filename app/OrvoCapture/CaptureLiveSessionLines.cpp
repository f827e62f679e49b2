// The session's side of the pipeline's events: the line being recognised,
// admitted lines, echoes and background voices removed after the fact, the
// roster of a unified run and the speaker diagnostics.

#include "OrvoCapture/CaptureLiveSession.h"

#include "OrvoCapture/LineMapping.h"

#include <algorithm>

namespace OrvoCapture {

using namespace OrvoUI::Model;

// Turns pipeline events into what the session shows and stores. A span being recognised lives in
// partial_ until a new line or the end of transcription clears it, while a finished line goes
// through applyLine into transcript_. Changes to lines or identities meet in rebuildLines, which
// renders the lines, stores them and then refreshes the roster. Diagnostics are worked out from
// that result, so they come after it.
void CaptureLiveSession::apply(const OrvoPipeline::PipelineRunner::Event& event) {
    using Event = OrvoPipeline::PipelineRunner::Event;
    std::visit(
        [&](const auto& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, Event::Transcribing>) {
                const std::string key = transcript_.provisionalKey(payload.track, payload.span);
                isRecognizing_ = true;
                const std::string time = lineTimeText(payload.span.start);
                std::string text = "\u2026";
                // Text already recognised for the same displayed start time is kept, so a repeated
                // event does not put the ellipsis back over it.
                if (partial_ && partial_->time == time && partial_->text != "\u2026")
                    text = partial_->text;
                setPartial(PartialLine{speakerOverrides_.resolve(key), time, text});
                // Restarts the clock by which tick() clears a partial that has gone stale.
                partialSince_ = now();
            } else if constexpr (std::is_same_v<T, Event::Partial>) {
                std::string key;
                if (partial_) {
                    // Keeps the speaker already shown, so the label does not change while the text
                    // grows. With no partial yet, only the microphone track of a run that is not
                    // unified can be given to the user at once.
                    key = partial_->speakerID;
                } else {
                    key = payload.track == OrvoDomain::Track::others || transcript_.unifiedRun
                              ? CaptureSpeaker::pending()
                              : CaptureSpeaker::me();
                }
                setPartial(PartialLine{key, lineTimeText(payload.span.start),
                                       LineText::sanitize(payload.text)});
                partialSince_ = now();
            } else if constexpr (std::is_same_v<T, Event::Diarization>) {
                transcript_.diarization = payload.spans;
                announceTimeline();
            } else if constexpr (std::is_same_v<T, Event::TranscriptionComplete>) {
                isRecognizing_ = false;
                setPartial(std::nullopt);
                // Only while finishing is there a wait for final speakers to show; end() switches
                // it off again.
                if (isFinishing_) setSettlingSpeakers(true);
            } else if constexpr (std::is_same_v<T, Event::Line>) {
                applyLine(payload.line);
            }
        },
        event.value);
}

void CaptureLiveSession::applyLine(const OrvoDomain::TranscriptLine& line) {
    isRecognizing_ = false;
    // The counts are read before accept() changes them, so that announceCounts can tell which ones
    // moved.
    const auto filtered = transcript_.filteredLineCount;
    const auto echoes = transcript_.echoLineCount;
    const auto background = transcript_.backgroundLineCount;
    const auto admission = transcript_.accept(line, allowedLanguages_);
    if (admission.ignored) return;
    // A new line ends the partial even when it is then refused, since its audio is no longer being
    // recognised.
    if (admission.isNew) setPartial(std::nullopt);
    if (admission.echoDetected) report(CaptureCondition::echo());
    if (admission.removedEcho) {
        const std::string& echoID = *admission.removedEcho;
        // The marks of the removed microphone line go to the line it repeated.
        if (bookmarks_.erase(echoID)) {
            bookmarks_.insert(line.id);
            emitChange(Topic::bookmarks);
        }
        if (highlights_.erase(echoID)) {
            highlights_.insert(line.id);
            emitChange(Topic::highlights);
        }
        if (recordedMeetingID_ && recorder_)
            recorder_->removeLiveLines({echoID}, *recordedMeetingID_);
    }
    announceCounts(filtered, echoes, background);
    // A refused new line needs its counts announced but no rebuild. An update to a known line goes
    // on to the rebuild whatever admitted says.
    if (admission.isNew && !admission.admitted) return;
    rebuildLines();
}

// The order matters: persistLines may create the meeting row, and refreshRoster can store the
// roster only once that row exists.
void CaptureLiveSession::rebuildLines() {
    setLines(transcript_.sessionLines(speakerOverrides_, aiEnabled_));
    persistLines();
    refreshRoster();
}

void CaptureLiveSession::updateRoster(const std::vector<OrvoDomain::SpeakerIdentity>& identities) {
    transcript_.unifiedRun = true;
    transcript_.identities = identities;
    // Makes refreshRoster store the roster even when the new identities produce the same entries
    // as before.
    storedRosterDirty_ = true;
    rebuildLines();
    updateDiagnostics(nullptr);
}

void CaptureLiveSession::refreshRoster() {
    if (!transcript_.unifiedRun) return;
    auto infos = transcript_.labels.apply(transcript_.identities);
    for (auto& info : infos) {
        if (!info.key.empty()) info.key = speakerOverrides_.speaker("", info.key, info.uid);
    }
    // Spares a write on each rebuilt line while the roster stays the same. The dirty flag
    // overrides this when the stored copy is still behind.
    if (infos == roster_ && !storedRosterDirty_) return;
    setRoster(std::move(infos));
    storedRosterDirty_ = false;
    if (!recordedMeetingID_) {
        // Written once the meeting exists.
        storedRosterDirty_ = true;
        return;
    }
    if (!recorder_) return;
    recorder_->setLiveSpeakers(roster_, SpeakerEngine::unified, *recordedMeetingID_);
}

// Starts from the last diagnostics, so notes gathered earlier survive. With a null result only the
// speaker count of a unified run is refreshed.
void CaptureLiveSession::updateDiagnostics(const RunOutcome* result) {
    SpeakerDiagnostics diagnostics;
    if (speakerDiagnostics_) {
        diagnostics = *speakerDiagnostics_;
    } else {
        diagnostics.engine = runFrontEnd_.speakerEngine;
    }
    if (result) {
        for (const auto& note : result->skipped) {
            if (note.starts_with("unified diarization") ||
                note.starts_with("Unified speaker engine"))
                diagnostics.skipped.push_back(note);
        }
        // std::unique removes only neighbouring duplicates, so the notes have to be sorted first.
        std::sort(diagnostics.skipped.begin(), diagnostics.skipped.end());
        diagnostics.skipped.erase(
            std::unique(diagnostics.skipped.begin(), diagnostics.skipped.end()),
            diagnostics.skipped.end());
        diagnostics.backgroundLines = static_cast<std::int64_t>(result->backgroundLines.size());
        if (result->unified) {
            diagnostics.unifiedRan = true;
        } else {
            diagnostics.unifiedRan = false;
            std::set<std::string> speakers;
            for (const auto& line : lines_) {
                // Lines under the general "others" speaker name no one in particular and are not
                // counted: lines by me, others and me again give 1.
                if (line.speakerID != CaptureSpeaker::others()) speakers.insert(line.speakerID);
            }
            diagnostics.speakersFound = static_cast<std::int64_t>(speakers.size());
        }
    }
    // Once a unified roster has been applied its size is the count, replacing the one taken from
    // the lines even if the final result was not unified.
    if (transcript_.unifiedRun)
        diagnostics.speakersFound = static_cast<std::int64_t>(roster_.size());
    setDiagnostics(std::move(diagnostics));
}

}  // namespace OrvoCapture
