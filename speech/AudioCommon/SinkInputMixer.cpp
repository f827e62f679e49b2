/*
 * Collects samples per stream and adds them up in blocks of fixed length, which go to the handler
 * on the thread that called push() or remove(). Each push() dates the stream's buffer, drops what
 * a joining stream has from time already mixed, and then mixes as many blocks as the streams
 * allow. The end time of the last block links the two steps: mixing moves it on, and joining
 * streams are cut against it.
 */
#include "AudioCommon/SinkInputMixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AudioCommon {

SinkInputMixer::SinkInputMixer(double rate, std::size_t blockFrames, std::size_t stallFrames,
                               BlockHandler onBlock)
    : rate_(rate),
      blockFrames_(blockFrames),
      stallFrames_(stallFrames),
      onBlock_(std::move(onBlock)) {}

void SinkInputMixer::push(std::uint32_t id, std::span<const float> samples, std::uint64_t endNs) {
    if (samples.empty()) return;
    Stream& stream = streams_[id];
    if (stream.stalled) {
        // A stream that resumes joins the mix at its current position.
        stream.samples.clear();
        stream.stalled = false;
        stream.joining = true;
    }
    // The time of the first buffered sample is counted back from the end of the new ones: 480
    // buffered plus 480 new samples at 48000 Hz span 20 ms, so the head lies 20 ms before endNs.
    // Times that would fall below zero become 0.
    const auto spanNs = static_cast<std::uint64_t>(
        std::llround(static_cast<double>(samples.size() + stream.samples.size()) / rate_ * 1e9));
    stream.headNs = endNs > spanNs ? endNs - spanNs : 0;
    stream.samples.insert(stream.samples.end(), samples.begin(), samples.end());
    if (stream.joining) skipMixedTime(stream);
    mixReady();
}

// A burst that comes after the stream was set aside holds the audio of the
// time the others were mixed alone; kept, it would be mixed after them and
// that stretch written twice, with everything after it as late.
void SinkInputMixer::skipMixedTime(Stream& stream) {
    if (mixedEndNs_ && stream.headNs < *mixedEndNs_) {
        const auto covered = static_cast<std::size_t>(
            std::llround(static_cast<double>(*mixedEndNs_ - stream.headNs) * rate_ / 1e9));
        const std::size_t skipped = std::min(covered, stream.samples.size());
        stream.samples.erase(stream.samples.begin(),
                             stream.samples.begin() + static_cast<std::ptrdiff_t>(skipped));
        stream.headNs = *mixedEndNs_;
    }
    // A stream whose samples were all covered stays joining, so its next push is cut as well.
    stream.joining = stream.samples.empty();
}

void SinkInputMixer::remove(std::uint32_t id) {
    streams_.erase(id);
    // The removed stream may have been the one the others were waiting for.
    mixReady();
}

void SinkInputMixer::clear() {
    streams_.clear();
    mixedEndNs_.reset();
}

void SinkInputMixer::mixReady() {
    for (;;) {
        std::size_t fewest = std::numeric_limits<std::size_t>::max();
        std::size_t most = 0;
        for (const auto& [id, stream] : streams_) {
            if (stream.stalled) continue;
            fewest = std::min(fewest, stream.samples.size());
            most = std::max(most, stream.samples.size());
        }
        if (most == 0) return;
        if (fewest < blockFrames_) {
            // With blocks of 480 and a stall limit of 4800, a short stream holds the mix back
            // until another one has 5280 samples. The longest stream has more than a block by
            // then, so at least one stays in the mix.
            if (most < blockFrames_ + stallFrames_) return;
            for (auto& [id, stream] : streams_) {
                if (!stream.stalled && stream.samples.size() < blockFrames_) {
                    stream.stalled = true;
                    stream.samples.clear();
                }
            }
            continue;
        }
        std::vector<float> block(blockFrames_, 0.0f);
        std::optional<std::uint64_t> firstNs;
        const auto blockNs = static_cast<std::uint64_t>(
            std::llround(static_cast<double>(blockFrames_) / rate_ * 1e9));
        for (auto& [id, stream] : streams_) {
            if (stream.stalled) continue;
            // The block takes its time from the first stream in id order that is not stalled; the
            // others are added by position.
            if (!firstNs) firstNs = stream.headNs;
            for (std::size_t i = 0; i < blockFrames_; ++i) block[i] += stream.samples[i];
            stream.samples.erase(
                stream.samples.begin(),
                stream.samples.begin() + static_cast<std::ptrdiff_t>(blockFrames_));
            stream.headNs += blockNs;
        }
        mixedEndNs_ = *firstNs + blockNs;
        onBlock_(std::move(block), *firstNs);
    }
}

}  // namespace AudioCommon
