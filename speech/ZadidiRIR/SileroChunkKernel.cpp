#include "ZadidiRIR/SileroChunkKernel.h"

#include "ZadidiRIR/SileroVADNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ZadidiRIR {

namespace {

// [out, kernel, in] -> [kernel][in][out], so the inner loops run along the
// outputs with unit stride.
std::vector<float> outputsInnermost(const at::Tensor& weight) {
    at::Tensor w = weight.to(at::kFloat).permute({1, 2, 0}).contiguous();
    return std::vector<float>(w.data_ptr<float>(), w.data_ptr<float>() + w.numel());
}

std::vector<float> flat(const at::Tensor& t) {
    at::Tensor c = t.to(at::kFloat).contiguous();
    return std::vector<float>(c.data_ptr<float>(), c.data_ptr<float>() + c.numel());
}

float sigmoid(float x) {
    return 1.0f / (1.0f + std::exp(-x));
}

// out[j] += sum over i of rows[i][j] * x[i]. Blocks of 32 outputs stay in
// registers while the inputs stream past, so each weight is loaded once and
// nothing is stored until the block is done; built for AVX2 with FMA as well
// as the baseline, chosen at run time.
__attribute__((target_clones("arch=haswell", "default"))) void accumulate(
    float* __restrict out, const float* __restrict rows, const float* __restrict x, int inputs,
    int outputs) {
    constexpr int block = 32;
    int j = 0;
    for (; j + block <= outputs; j += block) {
        float sums[block];
        for (int b = 0; b < block; ++b) sums[b] = out[j + b];
        for (int i = 0; i < inputs; ++i) {
            const float xi = x[i];
            const float* row = rows + static_cast<std::ptrdiff_t>(i) * outputs + j;
            for (int b = 0; b < block; ++b) sums[b] += row[b] * xi;
        }
        for (int b = 0; b < block; ++b) out[j + b] = sums[b];
    }
    for (; j < outputs; ++j) {
        float sum = out[j];
        for (int i = 0; i < inputs; ++i)
            sum += rows[static_cast<std::ptrdiff_t>(i) * outputs + j] * x[i];
        out[j] = sum;
    }
}

}  // namespace

void SileroChunkKernel::Conv::run(const float* in, int inputFrames, float* out) const {
    const int frames = outputFrames(inputFrames);
    for (int t = 0; t < frames; ++t) {
        float* o = out + static_cast<std::ptrdiff_t>(t) * outputs;
        for (int j = 0; j < outputs; ++j) o[j] = bias.empty() ? 0.0f : bias[j];
        // The taps inside the input are contiguous in both the weights and
        // the channels-last input: one accumulation over all of them.
        const int first = std::max(0, padding - t * stride);
        const int last = std::min(kernel, inputFrames + padding - t * stride);
        if (first >= last) continue;
        const int source = t * stride + first - padding;
        accumulate(o, weights.data() + static_cast<std::ptrdiff_t>(first) * inputs * outputs,
                   in + static_cast<std::ptrdiff_t>(source) * inputs, (last - first) * inputs,
                   outputs);
    }
}

SileroChunkKernel::SileroChunkKernel(const SileroVADNetwork& network) {
    auto prepare = [](Conv& conv, const MLXCommon::Conv1d& layer, int stride, int padding) {
        const at::Tensor& weight = layer.parameter("weight");
        conv.outputs = static_cast<int>(weight.size(0));
        conv.kernel = static_cast<int>(weight.size(1));
        conv.inputs = static_cast<int>(weight.size(2));
        conv.stride = stride;
        conv.padding = padding;
        conv.weights = outputsInnermost(weight);
        const at::Tensor& bias = layer.parameter("bias");
        if (bias.defined()) conv.bias = flat(bias);
    };
    prepare(stft_, network.stft(), 128, 0);
    const int strides[4] = {1, 2, 2, 1};
    for (int i = 0; i < 4; ++i) prepare(encoder_[i], network.encoder(i), strides[i], 1);
    wx_ = flat(network.lstm().wx().t());
    wh_ = flat(network.lstm().wh().t());
    lstmBias_ = flat(network.lstm().bias());
    decoderWeight_ = flat(network.decoder().parameter("weight"));
    decoderBias_ = flat(network.decoder().parameter("bias")).at(0);

    padded_.assign(inputSamples + 64, 0.0f);
    int frames = inputSamples + 64;
    frames = stft_.outputFrames(frames);
    spectrum_.assign(static_cast<std::size_t>(frames) * stft_.outputs, 0.0f);
    magnitude_.assign(static_cast<std::size_t>(frames) * (stft_.outputs / 2), 0.0f);
    for (int i = 0; i < 4; ++i) {
        frames = encoder_[i].outputFrames(frames);
        stage_[i].assign(static_cast<std::size_t>(frames) * encoder_[i].outputs, 0.0f);
    }
    if (frames != 1 || stft_.outputs != 258 || encoder_[3].outputs != stateSize) {
        std::fprintf(stderr, "SileroChunkKernel: network of an unexpected shape\n");
        std::abort();
    }
    gates_.assign(4 * stateSize, 0.0f);
}

float SileroChunkKernel::score(std::span<const float> input, std::vector<float>& h,
                               std::vector<float>& c, bool& hasState) {
    const int n = inputSamples;
    for (int i = 0; i < n; ++i) padded_[i] = input[i];
    for (int k = 0; k < 64; ++k) padded_[n + k] = input[n - 2 - k];

    int frames = n + 64;
    stft_.run(padded_.data(), frames, spectrum_.data());
    frames = stft_.outputFrames(frames);
    const int bins = stft_.outputs / 2;
    for (int t = 0; t < frames; ++t) {
        const float* s = spectrum_.data() + static_cast<std::ptrdiff_t>(t) * stft_.outputs;
        float* m = magnitude_.data() + static_cast<std::ptrdiff_t>(t) * bins;
        for (int b = 0; b < bins; ++b) m[b] = std::sqrt(s[b] * s[b] + s[bins + b] * s[bins + b]);
    }
    const float* current = magnitude_.data();
    for (int i = 0; i < 4; ++i) {
        encoder_[i].run(current, frames, stage_[i].data());
        frames = encoder_[i].outputFrames(frames);
        for (float& v : stage_[i]) v = v > 0.0f ? v : 0.0f;
        current = stage_[i].data();
    }

    const int H = stateSize;
    for (int j = 0; j < 4 * H; ++j) gates_[j] = lstmBias_[j];
    accumulate(gates_.data(), wx_.data(), current, H, 4 * H);
    if (hasState) accumulate(gates_.data(), wh_.data(), h.data(), H, 4 * H);
    h.resize(H);
    c.resize(H);
    float head = decoderBias_;
    for (int j = 0; j < H; ++j) {
        const float in = sigmoid(gates_[j]);
        const float forget = sigmoid(gates_[H + j]);
        const float candidate = std::tanh(gates_[2 * H + j]);
        const float out = sigmoid(gates_[3 * H + j]);
        c[j] = hasState ? forget * c[j] + in * candidate : in * candidate;
        h[j] = out * std::tanh(c[j]);
        head += decoderWeight_[j] * (h[j] > 0.0f ? h[j] : 0.0f);
    }
    hasState = true;
    return sigmoid(head);
}

std::int64_t SileroChunkKernel::bytes() const {
    std::size_t floats = stft_.weights.size() + wx_.size() + wh_.size() + lstmBias_.size() +
                         decoderWeight_.size() + 1;
    for (const Conv& conv : encoder_) floats += conv.weights.size() + conv.bias.size();
    return static_cast<std::int64_t>(floats * sizeof(float));
}

}  // namespace ZadidiRIR
