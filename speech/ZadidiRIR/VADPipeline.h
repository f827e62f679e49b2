#pragma once
// Frame-level post-processing shared by the offline voice activity
// detectors: analysis windows over a buffer, averaging of the windows' frame
// probabilities into one track, onset/offset binarisation and the
// minimum-duration clean-up. Single-precision arithmetic throughout, so frame
// times agree with the detectors' own.

#include "AudioCommon/SpeechSegments.h"
#include "ZadidiRIR/VADConfig.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace ZadidiRIR {

struct VADPipeline {
    VADConfig config;
    std::int64_t sampleRate = 16000;
    std::int64_t framesPerChunk = 1;  // frames the scorer gives per window

    // Seconds per frame: windowDuration / framesPerChunk.
    float frameDuration() const;

    // (start, end) sample pairs, end exclusive: windows every step while they
    // fit, then one aligned to the end when audio is left over; one window
    // (0, n) when the buffer is no longer than a window. Throws
    // AudioModelError::invalidConfiguration when the window or the step is
    // shorter than one sample.
    std::vector<std::pair<std::int64_t, std::int64_t>> windowPositions(
        std::int64_t numSamples) const;

    // The plain mean of every window's frames that land on each frame of the
    // buffer; 0 where no window reaches.
    std::vector<float> aggregateFrames(
        const std::vector<std::vector<float>>& windowProbs,
        const std::vector<std::pair<std::int64_t, std::int64_t>>& positions,
        std::int64_t numSamples) const;

    // Regions from onset to the first frame below offset, then filterDurations.
    std::vector<AudioCommon::SpeechSegment> binarize(std::span<const float> probs) const;

    // Drops regions shorter than minSpeechDuration, then bridges gaps shorter
    // than minSilenceDuration (merged regions are not measured again).
    std::vector<AudioCommon::SpeechSegment> filterDurations(
        const std::vector<AudioCommon::SpeechSegment>& segments) const;
};

}  // namespace ZadidiRIR
