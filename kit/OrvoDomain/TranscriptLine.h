#pragma once
// One recognised segment of one track inside the pipeline. The capture
// session compares deliveries with == to find lines whose content changed.

#include "OrvoDomain/SpeakerLabel.h"
#include "OrvoDomain/SplitReason.h"
#include "OrvoDomain/TimeSpan.h"
#include "OrvoDomain/Track.h"

#include <cstdint>
#include <optional>
#include <string>

namespace OrvoDomain {

struct TranscriptLine {
    std::string id;
    Track track = Track::me;
    SpeakerLabel speaker = SpeakerLabel::unknown();
    TimeSpan span;
    std::string text;
    SplitReason splitReason = SplitReason::vad;
    double asrComputeSeconds = 0;
    std::optional<double> latencySeconds;
    std::optional<double> speakerSettleLatencySeconds;
    std::optional<std::int64_t> roomSpeaker;
    std::optional<std::int64_t> speakerId;

    // "room_<n>" when the line has a room speaker, else the label's wire value.
    std::string wireSpeaker() const;

    friend bool operator==(const TranscriptLine&, const TranscriptLine&) = default;
};

}  // namespace OrvoDomain
