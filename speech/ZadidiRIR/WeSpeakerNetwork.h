#pragma once
// The ResNet34 speaker-embedding trunk on libtorch: a 3 x 3 stem and four
// stages of residual blocks (3, 4, 6, 3; the last three halve frequency and
// time), statistics pooling over time and a linear projection to 256
// values. No normalisation layers: every convolution has its own bias.

#include "MLXCommon/Layers.h"
#include "MLXCommon/Module.h"

#include <ATen/ATen.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace ZadidiRIR {

class WeSpeakerBasicBlock final : public MLXCommon::Module {
  public:
    // Its convolutions run and give their output in `layout`, the 3 x 3 ones
    // of stride 1 by `algorithm`.
    WeSpeakerBasicBlock(std::int64_t inChannels, std::int64_t outChannels, std::int64_t stride,
                        MLXCommon::ConvolutionLayout layout,
                        MLXCommon::ConvolutionAlgorithm algorithm);
    // [B, in, H, W] -> [B, out, H / stride, W / stride] (rounded up).
    at::Tensor operator()(const at::Tensor& x) const;

  private:
    std::shared_ptr<MLXCommon::Conv2d> conv1_, conv2_, shortcut_;
    MLXCommon::ConvolutionLayout layout_;
    MLXCommon::ConvolutionAlgorithm algorithm_;
};

class WeSpeakerNetwork final : public MLXCommon::Module {
  public:
    static constexpr std::int64_t bands = 80;
    static constexpr std::int64_t embeddingDimension = 256;

    // 32 channels in the published network; fewer make small test networks
    // of the same structure.
    explicit WeSpeakerNetwork(std::int64_t baseChannels = 32);

    // Features [B, T, 80, 1] -> unit-length embeddings [B, 256].
    at::Tensor operator()(const at::Tensor& x) const;
    // Features [B, T, 80] -> frame statistics inputs [B, T', 8 * base * 10],
    // T' being T halved three times, rounding up.
    at::Tensor frameFeatures(const at::Tensor& features) const;
    // Mean and standard deviation [B, 2 D] -> [B, 256], not normalised.
    at::Tensor project(const at::Tensor& pooled) const;

    // [B, T', D] -> [B, 2 D]: mean over time and sqrt(population variance +
    // 1e-10).
    static at::Tensor statisticsPooling(const at::Tensor& frames);

    std::int64_t frameFeatureSize() const { return 8 * baseChannels_ * (bands / 8); }

  private:
    std::int64_t baseChannels_;
    std::shared_ptr<MLXCommon::Conv2d> conv1_;
    std::vector<std::vector<std::shared_ptr<WeSpeakerBasicBlock>>> layers_;
    std::shared_ptr<MLXCommon::Linear> embedding_;
};

namespace WeSpeakerWeightLoader {

// "model.safetensors" of the folder, all or nothing. Throws
// WeightLoadingError (noWeightsFound with the folder; a key, shape or type
// that does not fit, naming file and key) or SafeTensorsError.
void loadWeights(WeSpeakerNetwork& model, const std::filesystem::path& folder);

}  // namespace WeSpeakerWeightLoader

}  // namespace ZadidiRIR
