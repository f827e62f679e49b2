#pragma once
// Settings of the unified engine's live speaker tracker (the tracker names
// this type as StreamingSpeakerTracker::Config).

namespace OrvoPipeline {

struct StreamingSpeakerTrackerConfig {
    double hopSeconds = 1.0;           // audio between two analysed windows
    double latencySeconds = 2.5;       // how far behind the analysed audio labels are confirmed
    double mergeGapSeconds = 0.3;      // largest gap over which a speaker's open span is extended
    double speechPadSeconds = 0.2;     // padding around detected speech when speech-gated
    double neighbourGapSeconds = 0.5;  // closeness of a pending speaker's surrounding speaker

    friend bool operator==(const StreamingSpeakerTrackerConfig&,
                           const StreamingSpeakerTrackerConfig&) = default;
};

}  // namespace OrvoPipeline
