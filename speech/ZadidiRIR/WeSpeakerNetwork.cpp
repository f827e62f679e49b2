#include "ZadidiRIR/WeSpeakerNetwork.h"

#include "MLXCommon/CommonWeightLoader.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"

#include <cstring>
#include <string>

namespace ZadidiRIR {

namespace {

std::shared_ptr<MLXCommon::Conv2d> conv3x3(std::int64_t in, std::int64_t out, std::int64_t stride) {
    return std::make_shared<MLXCommon::Conv2d>(in, out, MLXCommon::Conv2d::Pair{3, 3},
                                               MLXCommon::Conv2d::Pair{stride, stride},
                                               MLXCommon::Conv2d::Pair{1, 1});
}

// One row of the stem's output positions, channels-last: `top` the padded
// input row above the output row, `taps` [9, out], `bias` [out]. Built for
// AVX2/FMA processors and the baseline, the loader picking one.
__attribute__((target_clones("arch=x86-64-v3", "default"))) void stemRow(
    const float* top, std::int64_t rowLength, std::int64_t frames, const float* taps,
    const float* bias, std::int64_t channels, float* to) {
    using Lanes = float __attribute__((vector_size(32)));
    constexpr std::int64_t lanes = 8;
    const Lanes zero{};
    for (std::int64_t t = 0; t < frames; ++t, to += channels) {
        float x[9];
        for (int k = 0; k < 9; ++k) x[k] = top[k / 3 * rowLength + t + k % 3];
        std::int64_t c = 0;
        for (; c + lanes <= channels; c += lanes) {
            Lanes sum, w;
            std::memcpy(&sum, bias + c, sizeof sum);
            for (int k = 0; k < 9; ++k) {
                std::memcpy(&w, taps + k * channels + c, sizeof w);
                sum += w * x[k];
            }
            // relu as libtorch's: a NaN stays NaN.
            sum = sum < zero ? zero : sum;
            std::memcpy(to + c, &sum, sizeof sum);
        }
        for (; c < channels; ++c) {
            float sum = bias[c];
            for (int k = 0; k < 9; ++k) sum += taps[k * channels + c] * x[k];
            to[c] = sum < 0.0f ? 0.0f : sum;
        }
    }
}

// relu(stem convolution) of one-channel features [B, F, T] (3 x 3, padding
// 1), written channels-last [B, out, F, T] as the first stage runs: each
// position's channels at once from its nine inputs, a row of positions per
// pool thread. As a convolution of a single input channel libtorch's ran at
// a small fraction of the processor's rate, and a product of gathered
// patches spent most of its time gathering them on the calling thread.
at::Tensor stemChannelsLast(const at::Tensor& features, const MLXCommon::Conv2d& conv) {
    const std::int64_t batch = features.size(0), bands = features.size(1);
    const std::int64_t frames = features.size(2);
    const std::int64_t rowLength = frames + 2;
    const at::Tensor padded =
        at::constant_pad_nd(features.to(at::kFloat), {1, 1, 1, 1}).contiguous();
    const at::Tensor& stored = conv.parameter("weight");  // [out, 3, 3, 1]
    const std::int64_t channels = stored.size(0);
    const at::Tensor taps = stored.to(at::kFloat).reshape({channels, 9}).t().contiguous();
    const at::Tensor bias = conv.parameter("bias").to(at::kFloat).contiguous();
    at::Tensor out = at::empty({batch, bands, frames, channels}, at::kFloat);
    MLXCommon::tensorPool().run(batch * bands, MLXCommon::tensorThreads(), [&](std::int64_t row) {
        stemRow(padded.data_ptr<float>() + (row / bands * (bands + 2) + row % bands) * rowLength,
                rowLength, frames, taps.data_ptr<float>(), bias.data_ptr<float>(), channels,
                out.data_ptr<float>() + row * frames * channels);
    });
    return out.permute({0, 3, 1, 2});
}

}  // namespace

WeSpeakerBasicBlock::WeSpeakerBasicBlock(std::int64_t inChannels, std::int64_t outChannels,
                                         std::int64_t stride, MLXCommon::ConvolutionLayout layout,
                                         MLXCommon::ConvolutionAlgorithm algorithm)
    : conv1_(conv3x3(inChannels, outChannels, stride)),
      conv2_(conv3x3(outChannels, outChannels, 1)),
      layout_(layout),
      algorithm_(algorithm) {
    registerModule("conv1", conv1_);
    registerModule("conv2", conv2_);
    if (stride != 1 || inChannels != outChannels) {
        shortcut_ = std::make_shared<MLXCommon::Conv2d>(inChannels, outChannels,
                                                        MLXCommon::Conv2d::Pair{1, 1},
                                                        MLXCommon::Conv2d::Pair{stride, stride});
        registerModule("shortcut", shortcut_);
    }
}

at::Tensor WeSpeakerBasicBlock::operator()(const at::Tensor& x) const {
    using MLXCommon::Activation;
    const at::Tensor h = conv1_->forwardChannelsFirst(x, Activation::relu, {}, layout_, algorithm_);
    return conv2_->forwardChannelsFirst(
        h, Activation::relu,
        shortcut_ ? shortcut_->forwardChannelsFirst(x, Activation::none, {}, layout_) : x, layout_,
        algorithm_);
}

WeSpeakerNetwork::WeSpeakerNetwork(std::int64_t baseChannels)
    : baseChannels_(baseChannels), conv1_(conv3x3(1, baseChannels, 1)) {
    registerModule("conv1", conv1_);
    const std::int64_t blocks[] = {3, 4, 6, 3};
    std::int64_t channels = baseChannels;
    for (int stage = 0; stage < 4; ++stage) {
        const std::int64_t out = baseChannels << stage;
        std::vector<std::shared_ptr<WeSpeakerBasicBlock>> layer;
        for (std::int64_t b = 0; b < blocks[stage]; ++b) {
            const std::int64_t stride = stage > 0 && b == 0 ? 2 : 1;
            // Channels-last throughout, the 3 x 3 convolutions of stride 1 by
            // the Winograd transform: faster than the direct form in either
            // layout at every stage, on 1 and 8 threads (measured); the
            // direct first stage ran twice as fast channels-last, the wider
            // ones somewhat faster channels-first. On 4 x 4 tiles: as fast
            // as or faster than 2 x 2 ones at every stage (measured).
            layer.push_back(std::make_shared<WeSpeakerBasicBlock>(
                channels, out, stride, MLXCommon::ConvolutionLayout::channelsLast,
                MLXCommon::ConvolutionAlgorithm::winograd4x4));
            channels = out;
        }
        registerModule("layer" + std::to_string(stage + 1),
                       std::make_shared<MLXCommon::ModuleList<WeSpeakerBasicBlock>>(layer));
        layers_.push_back(std::move(layer));
    }
    embedding_ =
        std::make_shared<MLXCommon::Linear>(2 * frameFeatureSize(), embeddingDimension, true);
    registerModule("embedding", embedding_);
}

at::Tensor WeSpeakerNetwork::frameFeatures(const at::Tensor& features) const {
    // Height is frequency, width is time, one input channel; every stage
    // runs channels-last.
    at::Tensor x = stemChannelsLast(features.transpose(1, 2), *conv1_);
    for (std::size_t stage = 0; stage < layers_.size(); ++stage) {
        for (const auto& block : layers_[stage]) x = (*block)(x);
    }
    // [B, C, F, T'] -> [B, T', C, F] -> [B, T', C * F]
    return x.permute({0, 3, 1, 2}).reshape({x.size(0), x.size(3), -1});
}

at::Tensor WeSpeakerNetwork::statisticsPooling(const at::Tensor& frames) {
    const at::Tensor mean = frames.mean(1);
    const at::Tensor variance = (frames - mean.unsqueeze(1)).square().mean(1);
    return at::cat({mean, at::sqrt(variance + 1e-10)}, -1);
}

at::Tensor WeSpeakerNetwork::project(const at::Tensor& pooled) const {
    return (*embedding_)(pooled);
}

at::Tensor WeSpeakerNetwork::operator()(const at::Tensor& x) const {
    const at::Tensor y = project(statisticsPooling(frameFeatures(x.squeeze(-1))));
    return y / at::sqrt(y.square().sum(-1, true) + 1e-10);
}

namespace WeSpeakerWeightLoader {

void loadWeights(WeSpeakerNetwork& model, const std::filesystem::path& folder) {
    MLXCommon::CommonWeightLoader::loadWeightsStrictly(model, folder);
}

}  // namespace WeSpeakerWeightLoader

}  // namespace ZadidiRIR
