#pragma once
// Band-limited sample-rate conversion (libsoxr) of interleaved float audio,
// one stream at a time: push blocks and take what is ready, or let the
// converter pull its input through a callback.

#include "Media/MediaError.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace platform::media {

enum class ResamplerQuality {
    high,      // 20-bit precision, the default
    veryHigh,  // 28-bit precision, for mastering
};

class Resampler {
  public:
    // Throws MediaError::resamplerFailed for rates that are not positive and
    // finite, no channels, or when the converter cannot be made.
    Resampler(double inputRate, double outputRate, unsigned channels,
              ResamplerQuality quality = ResamplerQuality::high);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    double inputRate() const { return inputRate_; }
    double outputRate() const { return outputRate_; }
    unsigned channels() const { return channels_; }

    // Feeds interleaved frames and appends the frames that are ready; the
    // filter state carries over to the next block.
    void process(std::span<const float> interleaved, std::vector<float>& output);
    // Ends the input and appends everything still inside the filter.
    void flush(std::vector<float>& output);
    // Output frames the filter currently holds back.
    double delay() const;

    // Pull mode. The source is asked for at most `maxFrames` frames and
    // returns the next interleaved block, or an empty span at the end of the
    // input; the span must stay valid until the next call. pull() fills
    // `output` with up to `capacity` frames, asking the source as often as
    // needed, and returns the frames written: fewer than asked only once the
    // input has ended and the filter is drained. An exception thrown by the
    // source ends the input and is rethrown by pull().
    using Source = std::function<std::span<const float>(std::size_t maxFrames)>;
    std::size_t pull(const Source& source, std::size_t capacity, std::vector<float>& output);

    // One-shot conversion of a whole interleaved buffer (filter flushed).
    static std::vector<float> convert(std::span<const float> interleaved, double inputRate,
                                      double outputRate, unsigned channels,
                                      ResamplerQuality quality = ResamplerQuality::high);

  private:
    static std::size_t pullInput(void* context, const void** data, std::size_t requested);

    struct State;
    std::unique_ptr<State> state_;
    double inputRate_;
    double outputRate_;
    unsigned channels_;
};

}  // namespace platform::media
