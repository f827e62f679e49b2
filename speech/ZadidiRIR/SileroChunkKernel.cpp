/*
 * Scores one chunk through the whole network in plain loops: a transform to magnitudes, four
 * convolutions, one LSTM step and a sigmoid output. The constructor repacks the network's weights,
 * sizes the buffers once and checks that the shapes fit what score assumes. score overwrites those
 * buffers, so one object serves one call at a time. The recurrent state belongs to the caller, who
 * passes it from chunk to chunk.
 */
#include "ZadidiRIR/SileroChunkKernel.h"

#include "ZadidiRIR/SileroVADNetwork.h"

#include "Error/ProgrammingError.h"

#include <ATen/ATen.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ZadidiRIR {

namespace {

// contiguous() guarantees that the values lie in index order behind the pointer; the returned
// vector is a copy of its own.
std::vector<float> flat(const at::Tensor& t) {
    at::Tensor c = t.to(at::kFloat).contiguous();
    return std::vector<float>(c.data_ptr<float>(), c.data_ptr<float>() + c.numel());
}

float chunkSigmoid(float x) {
    return 1.0f / (1.0f + std::exp(-x));
}

}  // namespace

SileroChunkKernel::SileroChunkKernel(const SileroVADNetwork& network) {
    auto prepare = [](Conv& conv, const MLXCommon::Conv1d& layer, int stride, int padding) {
        // [out, kernel, in] -> rows (kernel, in), columns out: the taps of
        // one output frame are contiguous in a channels-last input.
        const at::Tensor& weight = layer.parameter("weight");
        conv.kernel = static_cast<int>(weight.size(1));
        conv.inputChannels = static_cast<int>(weight.size(2));
        conv.stride = stride;
        conv.padding = padding;
        // For the first encoder layer, [128, 3, 129] becomes 387 rows by 128 columns, one row per
        // tap and input channel.
        conv.product = packPanels(weight.permute({1, 2, 0}).reshape({-1, weight.size(0)}),
                                  layer.parameter("bias"));
    };
    // Strides and paddings are written out here rather than read from the layers, so they have to
    // match the network's forward.
    prepare(stft_, network.stft(), 128, 0);
    const int strides[4] = {1, 2, 2, 1};
    for (int i = 0; i < 4; ++i) prepare(encoder_[i], network.encoder(i), strides[i], 1);
    const LSTMLayer& lstm = network.lstm();
    // Wx and Wh are joined as 256 inputs, x before h. score fills lstmInput_ in the same order.
    lstm_ = packPanels(at::cat({lstm.wx(), lstm.wh()}, 1).t(), lstm.bias());
    decoderWeight_ = flat(network.decoder().parameter("weight"));
    decoderBias_ = flat(network.decoder().parameter("bias")).at(0);

    // 576 samples plus 64 reflected ones make 640. With a 256 sample kernel and stride 128 that is
    // (640 - 256) / 128 + 1 = 4 frames, and the encoder takes them to 4, 2, 1 and 1.
    padded_.assign(inputSamples + 64, 0.0f);
    frames_[0] = stft_.outputFrames(inputSamples + 64);
    spectrum_.assign(static_cast<std::size_t>(frames_[0]) * stft_.product.padded, 0.0f);
    const int bins = stft_.product.outputs / 2;
    // The two extra frames are the zero padding. They are cleared only here, so score must write
    // from frame 1 on and leave the edges alone.
    magnitude_.assign(static_cast<std::size_t>(frames_[0] + 2) * bins, 0.0f);
    for (int i = 0; i < 4; ++i) {
        frames_[i + 1] = encoder_[i].outputFrames(frames_[i]);
        stage_[i].assign(static_cast<std::size_t>(frames_[i + 1] + 2) * encoder_[i].product.padded,
                         0.0f);
    }
    // score does no bounds checks and relies on these facts: one final frame as wide as the state,
    // channels matching from layer to layer, and no panel padding between encoder frames, since a
    // stage's padded width is used as the next layer's channel count.
    bool fits = frames_[4] == 1 && stft_.product.outputs == 258 &&
                encoder_[3].product.outputs == stateSize && lstm_.inputs == 2 * stateSize;
    for (int i = 0; i < 4; ++i) {
        const int channels = i == 0 ? bins : encoder_[i - 1].product.outputs;
        fits = fits && encoder_[i].inputChannels == channels && encoder_[i].padding == 1 &&
               encoder_[i].kernel == 3 && encoder_[i].product.outputs == encoder_[i].product.padded;
    }
    if (!fits) {
        platform::programmingError("SileroChunkKernel: network of an unexpected shape");
    }
    lstmInput_.assign(2 * stateSize, 0.0f);
    gates_.assign(static_cast<std::size_t>(lstm_.padded), 0.0f);
}

float SileroChunkKernel::score(std::span<const float> input, std::vector<float>& h,
                               std::vector<float>& c, bool& hasState) {
    const int n = inputSamples;
    std::copy_n(input.begin(), n, padded_.begin());
    // Reflects the end without repeating the last sample: padded_[576] is input[574] and
    // padded_[639] is input[511].
    for (int k = 0; k < 64; ++k) padded_[n + k] = input[n - 2 - k];

    // The transform: frame t is the 256 samples from 128 t.
    multiplyPanels(stft_.product, padded_.data(), stft_.stride, frames_[0], spectrum_.data(),
                   stft_.product.padded);
    const int bins = stft_.product.outputs / 2;
    for (int t = 0; t < frames_[0]; ++t) {
        const float* s = spectrum_.data() + static_cast<std::ptrdiff_t>(t) * stft_.product.padded;
        float* m = magnitude_.data() + static_cast<std::ptrdiff_t>(t + 1) * bins;
        // The first 129 columns pair with the second 129: a pair of 3 and 4 gives the magnitude 5.
        for (int b = 0; b < bins; ++b) m[b] = std::sqrt(s[b] * s[b] + s[bins + b] * s[bins + b]);
    }

    // Padding 1 and kernel 3: output frame t reads input frames s t - 1 to
    // s t + 1, that is the padded frames from s t on.
    const float* current = magnitude_.data();
    int channels = bins;
    for (int i = 0; i < 4; ++i) {
        const Conv& conv = encoder_[i];
        const int width = conv.product.padded;
        float* out = stage_[i].data() + width;
        // The step is counted in floats. The second layer, stride 2 and 128 channels, moves 256
        // floats, so its two outputs read padded frames 0 to 2 and 2 to 4.
        multiplyPanels(conv.product, current, conv.stride * channels, frames_[i + 1], out, width);
        // Rectifies in place; a NaN fails the comparison and becomes 0 as well.
        for (int k = 0; k < frames_[i + 1] * width; ++k) out[k] = out[k] > 0.0f ? out[k] : 0.0f;
        // Points at the leading zero frame, not at out, because the next layer's first output
        // reads it.
        current = stage_[i].data();
        channels = width;
    }

    const int H = stateSize;
    // Skips the zero frame to reach the single output frame.
    const float* features = stage_[3].data() + H;
    std::copy_n(features, H, lstmInput_.begin());
    // Without a state the old contents of h are not read, and c starts from zero.
    if (hasState) {
        std::copy_n(h.begin(), H, lstmInput_.begin() + H);
    } else {
        std::fill(lstmInput_.begin() + H, lstmInput_.end(), 0.0f);
        c.assign(H, 0.0f);
    }
    multiplyPanels(lstm_, lstmInput_.data(), 0, 1, gates_.data(), lstm_.padded);
    h.resize(H);
    c.resize(H);
    float head = decoderBias_;
    // The four gates lie one after the other, 128 values each: input, forget, candidate, output.
    // The previous h was already used in the product above, so h and c can be overwritten here; c
    // goes first because h needs the new value.
    for (int j = 0; j < H; ++j) {
        const float in = chunkSigmoid(gates_[j]);
        const float forget = chunkSigmoid(gates_[H + j]);
        const float candidate = std::tanh(gates_[2 * H + j]);
        const float out = chunkSigmoid(gates_[3 * H + j]);
        c[j] = forget * c[j] + in * candidate;
        h[j] = out * std::tanh(c[j]);
        // Only the output head sees the rectified h; the stored state keeps its negative values
        // for the next step.
        head += decoderWeight_[j] * (h[j] > 0.0f ? h[j] : 0.0f);
    }
    hasState = true;
    return chunkSigmoid(head);
}

// The final 1 is the decoder's bias. Working buffers are left out.
std::int64_t SileroChunkKernel::bytes() const {
    std::size_t floats = stft_.product.weights.size() + stft_.product.bias.size() +
                         lstm_.weights.size() + lstm_.bias.size() + decoderWeight_.size() + 1;
    for (const Conv& conv : encoder_)
        floats += conv.product.weights.size() + conv.product.bias.size();
    return static_cast<std::int64_t>(floats * sizeof(float));
}

}  // namespace ZadidiRIR
