#pragma once
// One block of captured audio: mono float samples with their rate and the
// time of the block's first sample.

#include <cstdint>
#include <optional>
#include <vector>

namespace AudioCommon {

struct CapturedAudioChunk {
    std::vector<float> samples;
    std::int64_t sampleRate = 0;
    // Nanoseconds of CLOCK_MONOTONIC at the block's first sample; absent when
    // the source has no valid time for it (file streams never set it).
    std::optional<std::uint64_t> hostTime;
    // Position of the first sample in its stream, in samples at sampleRate.
    // Live capture puts 0 on every chunk.
    std::int64_t frameIndex = 0;
    bool isFinal = false;

    bool operator==(const CapturedAudioChunk&) const = default;
};

}  // namespace AudioCommon
