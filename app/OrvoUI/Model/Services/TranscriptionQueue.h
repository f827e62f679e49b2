#pragma once
// The library's side of transcripts made after the recording: the finished
// meetings recorded without their speech models, where their track files
// are, and the transcript stored once it is made.
//
// For implementers: main thread only; nothing throws (a failed read gives
// nothing, a failed write answers false and leaves the meeting waiting).

#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/MainThreadBound.h"
#include "OrvoUI/Model/SpeakerPresence.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

struct QueuedTranscription {
    std::string meetingID;
    std::optional<std::filesystem::path> me;      // the microphone track's file
    std::optional<std::filesystem::path> others;  // the system audio's
    double durationSeconds = 0;                   // the longer track's

    bool operator==(const QueuedTranscription&) const = default;
};

class TranscriptionQueue : public virtual MainThreadBound {
  public:
    virtual ~TranscriptionQueue() = default;

    // The longest waiting first.
    virtual std::vector<QueuedTranscription> queuedTranscriptions() = 0;
    // Stores the lines and the speakers and takes the meeting off the queue.
    virtual bool completeTranscription(const std::string& meetingID,
                                       const std::vector<TranscriptLine>& lines,
                                       const std::vector<MeetingSpeakerInfo>& speakers,
                                       SpeakerEngine engine) = 0;
};

}  // namespace OrvoUI::Model
