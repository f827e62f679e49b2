#pragma once
// Canonical 16-bit PCM WAV files (a 44-byte header, then the samples) from
// float samples: each clamped to -1 ... 1, times 32767, truncated toward
// zero. What a NaN sample becomes is the caller's choice.

#include <cstdint>
#include <span>
#include <vector>

namespace platform::media {

enum class NaNSample {
    silence,    // written as 0
    fullScale,  // written as 32767, like a sample above 1
};

// One channel, or two (min(left, right) frames, interleaved left then right)
// when `right` is given. Throws std::length_error when the rate or the length
// cannot be stated in the header's 32-bit fields.
std::vector<std::uint8_t> encodeWAV(std::span<const float> left, std::span<const float> right,
                                    bool stereo, std::int64_t sampleRate, NaNSample nan);

inline std::vector<std::uint8_t> encodeMonoWAV(std::span<const float> samples,
                                               std::int64_t sampleRate, NaNSample nan) {
    return encodeWAV(samples, {}, false, sampleRate, nan);
}

}  // namespace platform::media
