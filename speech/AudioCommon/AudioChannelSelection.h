#pragma once
// Which channels of a multi-channel source are mixed to mono, and the
// resampling quality of file loading and streaming.

#include <cstdint>
#include <span>
#include <vector>

namespace AudioCommon {

enum class ResampleQuality {
    standard,   // the resampler's default quality
    mastering,  // its highest quality
};

struct AudioChannelSelection {
    enum class Kind { select, mixAll, first };

    // Exactly these channels, averaged.
    static AudioChannelSelection select(std::vector<std::int64_t> channels) {
        return {Kind::select, std::move(channels)};
    }
    // Every channel of the source, averaged.
    static AudioChannelSelection mixAll() { return {Kind::mixAll, {}}; }
    // Channel 0 alone.
    static AudioChannelSelection first() { return {Kind::first, {}}; }

    Kind kind = Kind::mixAll;
    std::vector<std::int64_t> channels;  // for select

    bool operator==(const AudioChannelSelection&) const = default;
};

// The channel indices to mix for a source of `available` channels: duplicates
// dropped (first occurrence kept), every index checked. Throws
// AudioLoadError::invalidChannelSelection.
std::vector<std::int64_t> resolveChannels(const AudioChannelSelection& selection,
                                          std::int64_t available);

// Averages the given channels: one channel is copied unchanged; n channels
// are summed in list order with weight 1/n (computed once in single precision).
std::vector<float> mixToMono(std::span<const std::vector<float>> channels,
                             const std::vector<std::int64_t>& selected);

}  // namespace AudioCommon
