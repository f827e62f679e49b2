/*
 * Turns a channel choice into a checked list of indices, then averages those channels into one.
 * resolveChannels must run first: mixToMono indexes and divides by the list without checking it,
 * relying on it being non-empty and in range.
 */
#include "AudioCommon/AudioChannelSelection.h"

#include "AudioCommon/AudioLoadError.h"

#include <algorithm>

namespace AudioCommon {

std::vector<std::int64_t> resolveChannels(const AudioChannelSelection& selection,
                                          std::int64_t available) {
    std::vector<std::int64_t> requested;
    switch (selection.kind) {
        case AudioChannelSelection::Kind::first:
            requested = {0};
            break;
        case AudioChannelSelection::Kind::select:
            requested = selection.channels;
            break;
        case AudioChannelSelection::Kind::mixAll:
            for (std::int64_t c = 0; c < available; ++c) requested.push_back(c);
            break;
    }
    // Catches an empty select list as well as mixAll on a source with no channels.
    if (requested.empty()) throw AudioLoadError::invalidChannelSelection(requested, available);
    // Every index is in range once the repeats are gone exactly when every
    // index is in range, so the range is checked first and the repeats are
    // then dropped against one flag per channel: linear in the list.
    for (std::int64_t c : requested) {
        if (c < 0 || c >= available) {
            throw AudioLoadError::invalidChannelSelection(requested, available);
        }
    }
    // The cast and the flag lookups below rely on the range check above. A request for {2, 0, 2}
    // out of 3 channels becomes {2, 0}.
    std::vector<bool> seen(static_cast<std::size_t>(available), false);
    std::vector<std::int64_t> unique;
    for (std::int64_t c : requested) {
        if (!seen[static_cast<std::size_t>(c)]) {
            seen[static_cast<std::size_t>(c)] = true;
            unique.push_back(c);
        }
    }
    return unique;
}

std::vector<float> mixToMono(std::span<const std::vector<float>> channels,
                             const std::vector<std::int64_t>& selected) {
    if (selected.size() == 1) return channels[static_cast<std::size_t>(selected[0])];
    // The first selected channel sets the output length; a longer channel is cut to it, and a
    // shorter one adds nothing past its own end while the weight stays 1/n.
    const std::size_t length =
        channels.empty() ? 0 : channels[static_cast<std::size_t>(selected[0])].size();
    std::vector<float> mono(length, 0.0f);
    const float weight = 1.0f / static_cast<float>(selected.size());
    for (std::int64_t c : selected) {
        const auto& channel = channels[static_cast<std::size_t>(c)];
        const std::size_t n = std::min(length, channel.size());
        for (std::size_t i = 0; i < n; ++i) mono[i] += weight * channel[i];
    }
    return mono;
}

}  // namespace AudioCommon
