/*
 * Buffers a 16 kHz stream and returns it denoised in blocks. process() adds samples and flush()
 * drains what is left; both go through run(), which calls enhanceBlock() for each block due and
 * then trim(). Positions count from the start of the stream: inputStart_ is that of the first
 * buffered sample, emitted_ that of the next one to return. previousTail_ carries the enhanced
 * look-ahead from one block into the next. Nothing is locked, so calls must not overlap.
 */
#include "OrvoSpeech/DeepFilterNetDenoiser.h"

#include "AudioCommon/AudioModelError.h"
#include "MLXCommon/ThreadBudget.h"
#include "OrvoPipeline/Resampler3x.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <string>
#include <utility>

namespace OrvoSpeech {

namespace {

// Erasing from the front of a vector moves all that remains, so trim() waits until more than this
// many samples can go.
constexpr std::int64_t trimStep = 160000;

// Drops any fraction: 1.00003 s is 16000.48 samples and gives 16000. The range is checked first
// because converting a double that does not fit is undefined. Negative counts pass; the
// constructor raises them.
std::int64_t samplesOf(double seconds, const char* name) {
    const double samples = seconds * 16000.0;
    // 2^63 as a double: anything at or above it does not fit.
    if (!std::isfinite(samples) || samples >= 9223372036854775808.0 ||
        samples < -9223372036854775808.0) {
        throw AudioCommon::AudioModelError::invalidConfiguration(
            "DeepFilterNetDenoiser",
            std::string(name) + " must give a finite sample count within 64 bits");
    }
    return static_cast<std::int64_t>(samples);
}

}  // namespace

// The lower bound on the block also keeps run() finite, since a block of 0 would never advance
// emitted_.
DeepFilterNetDenoiser::DeepFilterNetDenoiser(
    std::shared_ptr<AudioCommon::SpeechEnhancementModel> enhancer, const Config& config)
    : enhancer_(std::move(enhancer)),
      block_(std::max<std::int64_t>(1600, samplesOf(config.blockSeconds, "blockSeconds"))),
      context_(std::max<std::int64_t>(0, samplesOf(config.contextSeconds, "contextSeconds"))),
      lookahead_(
          std::max<std::int64_t>(0, samplesOf(config.lookaheadSeconds, "lookaheadSeconds"))) {}

// Needs `count` samples buffered from emitted_ on. With the defaults and emitted_ at 32000, the
// window runs from 16000 to 49600: 16000 samples of context, the block, and 1600 of look-ahead.
// Context is shorter at the start of the stream, look-ahead at its end.
std::vector<float> DeepFilterNetDenoiser::enhanceBlock(std::int64_t count) {
    // On the track's thread, with the speaker models of the same track.
    const MLXCommon::TensorConsumerScope consumer(MLXCommon::TensorConsumer::speakers);
    const std::int64_t end = inputStart_ + static_cast<std::int64_t>(input_.size());
    const std::int64_t windowStart = std::max(inputStart_, emitted_ - context_);
    const std::int64_t windowEnd = std::min(emitted_ + count + lookahead_, end);
    const std::span<const float> slice =
        std::span<const float>(input_).subspan(static_cast<std::size_t>(windowStart - inputStart_),
                                               static_cast<std::size_t>(windowEnd - windowStart));
    // Everything that can fail comes before any state changes.
    const std::vector<float> up = OrvoPipeline::Resampler3x::upsampleBlock(slice);
    const std::vector<float> enhanced = enhancer_->enhance(up, 48000);
    std::vector<float> down = OrvoPipeline::Resampler3x::downsampleBlock(enhanced);
    // Pads a short result with silence so that the block and its tail can be cut at the positions
    // they had in the input.
    if (down.size() < slice.size()) down.resize(slice.size(), 0.0f);

    const std::size_t offset = static_cast<std::size_t>(emitted_ - windowStart);
    std::vector<float> out(down.begin() + static_cast<std::ptrdiff_t>(offset),
                           down.begin() + static_cast<std::ptrdiff_t>(offset + count));
    // Fades from the previous tail, which covers the same positions as the start of this block.
    // The weights are squared cosine and sine and add up to 1; for n = 3 the new block gets about
    // 0.15, 0.5 and 0.85. The first block has no tail and is not faded.
    const std::size_t n = std::min(out.size(), previousTail_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const float w = static_cast<float>(std::sin(
            static_cast<double>(i + 1) * (std::numbers::pi / 2) / static_cast<double>(n + 1)));
        out[i] = (1 - w * w) * previousTail_[i] + w * w * out[i];
    }
    const std::size_t tailEnd = std::min(slice.size(), down.size());
    // The max leaves an empty tail when no look-ahead was there, as for the last block of a flush.
    previousTail_.assign(
        down.begin() + static_cast<std::ptrdiff_t>(offset + count),
        down.begin() + static_cast<std::ptrdiff_t>(std::max(tailEnd, offset + count)));
    emitted_ += count;
    return out;
}

void DeepFilterNetDenoiser::trim() {
    const std::int64_t newStart = std::max(inputStart_, emitted_ - context_);
    const std::int64_t drop = newStart - inputStart_;
    // With the defaults and inputStart_ at 0, emitted_ = 176000 frees exactly 160000 samples and
    // erases nothing; one block later 176000 go. The second test empties the buffer whenever none
    // of it is needed, which takes a context of 0.
    if (drop > trimStep || drop == static_cast<std::int64_t>(input_.size())) {
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(drop));
        inputStart_ = newStart;
    }
}

template <class More, class Count>
std::vector<float> DeepFilterNetDenoiser::run(More more, Count count) {
    std::vector<float> result;
    while (more()) {
        std::vector<float> out;
        try {
            out = enhanceBlock(count());
        } catch (...) {
            // Blocks already enhanced are not lost; this one is retried.
            if (result.empty()) throw;
            return result;
        }
        result.insert(result.end(), out.begin(), out.end());
    }
    trim();
    return result;
}

// The samples are buffered before anything can fail, so after an error the caller must not pass
// them again.
std::vector<float> DeepFilterNetDenoiser::process(std::span<const float> samples) {
    input_.insert(input_.end(), samples.begin(), samples.end());
    return run(
        [this] {
            const std::int64_t end = inputStart_ + static_cast<std::int64_t>(input_.size());
            // With the defaults the first block is due at 17600 samples.
            return end >= emitted_ + block_ + lookahead_;
        },
        [this] { return block_; });
}

std::vector<float> DeepFilterNetDenoiser::flush() {
    auto end = [this] { return inputStart_ + static_cast<std::int64_t>(input_.size()); };
    // The end is read afresh for each block: 20000 samples left come out as 16000 and then 4000.
    return run([this, end] { return emitted_ < end(); },
               [this, end] { return std::min(end() - emitted_, block_); });
}

std::shared_ptr<SpeechEnhancement::SpeechEnhancer> DeepFilterNetDenoiser::load(
    const MLXCommon::CoreMLLoader& runner, bool offline) {
    return SpeechEnhancement::SpeechEnhancer::fromPretrained(
        runner, std::nullopt, SpeechEnhancement::SpeechEnhancerEngine::mlx, std::nullopt, offline);
}

}  // namespace OrvoSpeech
