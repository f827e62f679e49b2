#pragma once
// What every speaker diarizer of the speech package returns and is
// configured with.

#include "AudioCommon/SpeechSegments.h"

#include <cstdint>
#include <vector>

namespace ZadidiRIR {

struct DiarizationResult {
    std::vector<AudioCommon::DiarizedSegment> segments;
    std::int64_t numSpeakers = 0;
    // One vector per speaker (index = speaker id); may be empty.
    std::vector<std::vector<float>> speakerEmbeddings;
};

struct DiarizationConfig {
    float onset = 0.5f;                  // a turn starts at activity at least this
    float offset = 0.3f;                 // an open turn ends below this
    float minSpeechDuration = 0.3f;      // seconds; shorter turns are dropped
    float minSilenceDuration = 0.15f;    // seconds; shorter gaps of one speaker are bridged
    float clusteringThreshold = 0.715f;  // cosine distance below which clusters merge

    // The field defaults above.
    static const DiarizationConfig& defaultConfig();
    // The streaming diarizers' preset: offset 0.5.
    static const DiarizationConfig& sortformer();

    friend bool operator==(const DiarizationConfig&, const DiarizationConfig&) = default;
};

}  // namespace ZadidiRIR
