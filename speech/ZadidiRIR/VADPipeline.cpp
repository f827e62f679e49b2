/*
 * Cuts a buffer into windows, averages the windows' frame probabilities on one common grid and
 * turns that track into timed regions. windowPositions gives the spans to score, aggregateFrames
 * pairs the scores with those spans by index, and binarize reads the averaged track. The methods
 * keep no state between calls and share only the configuration, the sample rate and the frame
 * count per window.
 */
#include "ZadidiRIR/VADPipeline.h"

#include "AudioCommon/AudioModelError.h"

#include <cmath>

namespace ZadidiRIR {

using AudioCommon::SpeechSegment;

float VADPipeline::frameDuration() const {
    return config.windowDuration / static_cast<float>(framesPerChunk);
}

std::vector<std::pair<std::int64_t, std::int64_t>> VADPipeline::windowPositions(
    std::int64_t numSamples) const {
    const float rate = static_cast<float>(sampleRate);
    // The casts truncate to whole samples. A 10 s window with a step ratio of 0.1 at 16 kHz gives
    // 160000 and 16000.
    const auto window = static_cast<std::int64_t>(config.windowDuration * rate);
    const auto step = static_cast<std::int64_t>(config.windowDuration * config.stepRatio * rate);
    std::vector<std::pair<std::int64_t, std::int64_t>> positions;
    if (numSamples <= 0) return positions;
    // A step (or window) below one sample would never advance.
    if (window < 1 || step < 1) {
        throw AudioCommon::AudioModelError::invalidConfiguration(
            "VADPipeline", "window and step must each span at least one sample");
    }
    if (window >= numSamples) {
        // The pair ends at the buffer's end, so it may span less than a full window.
        positions.emplace_back(0, numSamples);
        return positions;
    }
    std::int64_t start = 0;
    // With a window of 160000 and a step of 16000, 200000 samples give starts at 0, 16000 and
    // 32000. The last of these ends at 192000, so a further window is placed at 40000.
    for (; start + window <= numSamples; start += step)
        positions.emplace_back(start, start + window);
    // The early return for short buffers means the loop has added at least one window, so back()
    // has an element to return.
    if (positions.back().second < numSamples) {
        positions.emplace_back(numSamples - window, numSamples);
    }
    return positions;
}

std::vector<float> VADPipeline::aggregateFrames(
    const std::vector<std::vector<float>>& windowProbs,
    const std::vector<std::pair<std::int64_t, std::int64_t>>& positions,
    std::int64_t numSamples) const {
    const float d = frameDuration();
    const float rate = static_cast<float>(sampleRate);
    // Rounded up, so a partial frame at the end of the buffer still gets a slot.
    const auto total =
        static_cast<std::int64_t>(std::ceil(static_cast<float>(numSamples) / rate / d));
    if (total <= 0) return {};
    std::vector<float> sums(static_cast<std::size_t>(total), 0.0f);
    std::vector<float> counts(static_cast<std::size_t>(total), 0.0f);
    // Scores without a position, or positions without scores, are ignored.
    const std::size_t windows = std::min(windowProbs.size(), positions.size());
    for (std::size_t i = 0; i < windows; ++i) {
        // The window's first frame on the buffer's grid, then one frame per
        // step: (start + d·j) / d in single precision lands on j − 1 for many
        // j and leaves frames uncovered. The margin keeps whole offsets whole.
        const auto first = static_cast<std::int64_t>(
            std::floor(static_cast<double>(positions[i].first) / static_cast<double>(sampleRate) /
                           static_cast<double>(d) +
                       1e-6));
        const std::vector<float>& probs = windowProbs[i];
        for (std::size_t j = 0; j < probs.size(); ++j) {
            const std::int64_t k = first + static_cast<std::int64_t>(j);
            // Drops frames past the buffer's end, which arise when a buffer shorter than the
            // window still gets a full window's frames.
            if (k < 0 || k >= total) continue;
            sums[static_cast<std::size_t>(k)] += probs[j];
            counts[static_cast<std::size_t>(k)] += 1.0f;
        }
    }
    for (std::size_t k = 0; k < sums.size(); ++k) {
        // Frames no window reached are skipped, since 0 / 0 would put NaN in the track.
        if (counts[k] > 0) sums[k] /= counts[k];
    }
    return sums;
}

std::vector<SpeechSegment> VADPipeline::binarize(std::span<const float> probs) const {
    const float d = frameDuration();
    std::vector<SpeechSegment> segments;
    bool active = false;
    float start = 0;
    for (std::size_t i = 0; i < probs.size(); ++i) {
        const float p = probs[i];
        // With onset 0.767 and offset 0.377, the probabilities 0.8, 0.5, 0.3 open a region at
        // frame 0, keep it open at 0.5 and close it at frame 2.
        if (!active && p >= config.onset) {
            active = true;
            start = d * static_cast<float>(i);
        } else if (active && p < config.offset) {
            segments.push_back({start, d * static_cast<float>(i)});
            active = false;
        }
    }
    // A region still open at the end of the track is closed there.
    if (active) segments.push_back({start, d * static_cast<float>(probs.size())});
    return filterDurations(segments);
}

std::vector<SpeechSegment> VADPipeline::filterDurations(
    const std::vector<SpeechSegment>& segments) const {
    std::vector<SpeechSegment> kept;
    // Length is tested before merging, so with a 0.136 s minimum two bursts of 0.1 s are both
    // dropped, however small the gap between them.
    for (const SpeechSegment& segment : segments) {
        if (segment.endTime - segment.startTime >= config.minSpeechDuration)
            kept.push_back(segment);
    }
    std::vector<SpeechSegment> merged;
    for (const SpeechSegment& segment : kept) {
        // The gap is measured from the end of the merged region, so a chain of close regions joins
        // into one. This needs the segments in time order.
        if (!merged.empty() &&
            segment.startTime - merged.back().endTime < config.minSilenceDuration) {
            merged.back().endTime = segment.endTime;
        } else {
            merged.push_back(segment);
        }
    }
    return merged;
}

}  // namespace ZadidiRIR
