/*
 * Keeps each live meeting it is told about in one map, under an id made from a running counter. A
 * meeting is begun, has its lines replaced whole by every sync, and is then finished, which stores
 * the last lines, title, duration and AI flag. Calls with an unknown id do nothing, and every call
 * must come from the main thread.
 */
#include "OrvoUI/Model/ContractKit/FakeLiveMeetingRecorder.h"

#include "Text/Text.h"

namespace OrvoUI::Model::ContractKit {

std::optional<std::string> FakeLiveMeetingRecorder::beginLiveMeeting(const std::string& title,
                                                                     bool aiEnabled) {
    assertMainThread();
    const std::string id = "fake-" + std::to_string(nextID_++);
    recordings[id] = Recording{title, aiEnabled, {}, false, 0};
    return id;
}

void FakeLiveMeetingRecorder::syncLiveLines(const std::vector<TranscriptLine>& lines,
                                            const std::string& meetingID) {
    assertMainThread();
    auto found = recordings.find(meetingID);
    // A sync that arrives after the finish must not replace the final lines. setLiveAIEnabled has
    // no such check, so the flag can still change then.
    if (found == recordings.end() || found->second.finished) return;
    found->second.lines = lines;
}

void FakeLiveMeetingRecorder::setLiveAIEnabled(bool enabled, const std::string& meetingID) {
    assertMainThread();
    auto found = recordings.find(meetingID);
    if (found != recordings.end()) found->second.aiEnabled = enabled;
}

void FakeLiveMeetingRecorder::finishLiveMeeting(const std::string& meetingID,
                                                const std::string& title,
                                                const std::vector<TranscriptLine>& lines,
                                                const SpeakerNames&, const LineIDs&, const LineIDs&,
                                                std::int64_t durationSeconds, bool aiEnabled) {
    assertMainThread();
    auto found = recordings.find(meetingID);
    if (found == recordings.end() || found->second.finished) return;
    Recording& recording = found->second;
    recording.lines = lines;
    const auto trimmed = platform::text::trimmedWhiteSpace(title);
    // A blank title keeps the one from the begin: begun as "Call" and finished with "  ", the
    // meeting stays "Call".
    if (!trimmed.empty()) recording.title = std::string(trimmed);
    recording.durationSeconds = durationSeconds;
    recording.aiEnabled = aiEnabled;
    recording.finished = true;
}

}  // namespace OrvoUI::Model::ContractKit
