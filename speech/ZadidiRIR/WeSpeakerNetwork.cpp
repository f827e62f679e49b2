#include "ZadidiRIR/WeSpeakerNetwork.h"

#include "MLXCommon/CommonWeightLoader.h"
#include "MLXCommon/PooledProducts.h"

#include <string>

namespace ZadidiRIR {

namespace {

std::shared_ptr<MLXCommon::Conv2d> conv3x3(std::int64_t in, std::int64_t out, std::int64_t stride) {
    return std::make_shared<MLXCommon::Conv2d>(in, out, MLXCommon::Conv2d::Pair{3, 3},
                                               MLXCommon::Conv2d::Pair{stride, stride},
                                               MLXCommon::Conv2d::Pair{1, 1});
}

// relu(stem convolution) of one-channel features [B, F, T] (3 x 3, padding
// 1): each output position's nine inputs times the weight read as [out, 9],
// one product whose rows come out as the channels-last [B, out, F, T] the
// first stage runs in. As a convolution of a single input channel it ran at
// a small fraction of the processor's rate.
at::Tensor stemChannelsLast(const at::Tensor& features, const MLXCommon::Conv2d& conv) {
    const std::int64_t batch = features.size(0), bands = features.size(1);
    const std::int64_t frames = features.size(2);
    const at::Tensor padded = at::constant_pad_nd(features, {1, 1, 1, 1}).contiguous();
    const std::int64_t rowLength = frames + 2;
    const at::Tensor patches =
        padded
            .as_strided({batch, bands, frames, 3, 3},
                        {(bands + 2) * rowLength, rowLength, 1, rowLength, 1})
            .reshape({batch, bands * frames, 9});
    const at::Tensor& weight = conv.parameter("weight");  // [out, 3, 3, 1]
    const at::Tensor y =
        MLXCommon::pooledLinear(patches, weight.reshape({weight.size(0), 9}),
                                conv.parameter("bias"), MLXCommon::Activation::relu);
    return y.view({batch, bands, frames, weight.size(0)}).permute({0, 3, 1, 2});
}

}  // namespace

WeSpeakerBasicBlock::WeSpeakerBasicBlock(std::int64_t inChannels, std::int64_t outChannels,
                                         std::int64_t stride)
    : conv1_(conv3x3(inChannels, outChannels, stride)),
      conv2_(conv3x3(outChannels, outChannels, 1)) {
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
    const at::Tensor h = conv1_->forwardChannelsFirst(x, Activation::relu);
    return conv2_->forwardChannelsFirst(h, Activation::relu,
                                        shortcut_ ? shortcut_->forwardChannelsFirst(x) : x);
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
            layer.push_back(std::make_shared<WeSpeakerBasicBlock>(channels, out, stride));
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
    // Height is frequency, width is time, one input channel. The first
    // stage's narrow convolutions run in channels-last (twice as fast there,
    // measured; the wider stages are faster channels-first).
    at::Tensor x = stemChannelsLast(features.transpose(1, 2), *conv1_);
    for (std::size_t stage = 0; stage < layers_.size(); ++stage) {
        if (stage == 1) x = x.contiguous();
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
