#include "OrvoPipeline/RNNoiseDenoiser.h"

#include <algorithm>
#include <cassert>

namespace OrvoPipeline {

RNNoiseDenoiser::RNNoiseDenoiser(std::shared_ptr<const RNNoiseModel> model)
    : model_(std::move(model)) {
    assert(model_ && "a denoiser needs a loaded model");
    try {
        state_ = model_->makeState();
    } catch (const RNNoiseState::Error& error) {
        throw RNNoiseModel::LoadError::invalid("(RNNoise model)", error.what());
    }
}

std::vector<float> RNNoiseDenoiser::process(std::span<const float> samples) {
    compensator_.willConsume(static_cast<std::int64_t>(samples.size()));
    return compensator_.emit(runChain(samples));
}

std::vector<float> RNNoiseDenoiser::flush() {
    std::vector<float> result;
    while (compensator_.owed() > 0) {
        // 160 samples at 16 kHz fill exactly one 480-sample frame at 48 kHz.
        // The silence is not consumed input, so the compensator only lets
        // through what is still owed.
        const std::vector<float> silence(std::max<std::int64_t>(compensator_.owed(), 160), 0.0f);
        const std::vector<float> emitted = compensator_.emit(runChain(silence));
        result.insert(result.end(), emitted.begin(), emitted.end());
    }
    return result;
}

std::vector<float> RNNoiseDenoiser::runChain(std::span<const float> samples) {
    const std::vector<float> upsampled = up_.process(samples);
    pending48k_.insert(pending48k_.end(), upsampled.begin(), upsampled.end());

    constexpr std::size_t frame = RNNoiseState::frameSize;
    const std::size_t frames = pending48k_.size() / frame;
    if (frames == 0) return {};

    // The suppressor takes the -1..1 scale and moves samples to the 16-bit
    // scale of its network itself.
    std::vector<float> output48k;
    output48k.reserve(pending48k_.size() + padding48k);
    if (!padded_) {
        output48k.assign(padding48k, 0.0f);
        padded_ = true;
    }
    const std::size_t start = output48k.size();
    output48k.resize(start + frames * frame);
    for (std::size_t f = 0; f < frames; ++f) {
        state_->processFrame(std::span<const float, frame>(pending48k_.data() + f * frame, frame),
                             std::span<float, frame>(output48k.data() + start + f * frame, frame));
    }
    pending48k_.erase(pending48k_.begin(), pending48k_.begin() + frames * frame);
    return down_.process(output48k);
}

}  // namespace OrvoPipeline
