#pragma once
// The speaker segmentation network on libtorch: a waveform front end
// (three convolution blocks with max pooling and instance normalisation), a
// bidirectional LSTM stack, fully connected layers and a 7-way powerset
// classifier over "nobody", each of three local speakers alone and each pair.

#include "MLXCommon/Layers.h"
#include "MLXCommon/Module.h"
#include "ZadidiRIR/LSTMLayer.h"
#include "ZadidiRIR/VADConfig.h"

#include <ATen/ATen.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace ZadidiRIR {

// Per item and channel over time: population variance, eps 1e-5.
class InstanceNorm final : public MLXCommon::Module {
  public:
    explicit InstanceNorm(std::int64_t dimensions);
    // [B, L, d] -> [B, L, d]
    at::Tensor operator()(const at::Tensor& x) const;
};

// [B, L, C] -> [B, (L - k) / s + 1, C]; fewer than k frames give none.
at::Tensor maxPool1d(const at::Tensor& x, std::int64_t kernelSize, std::int64_t stride);

class SincNet final : public MLXCommon::Module {
  public:
    explicit SincNet(const SegmentationConfig& config);
    // [B, 1, N] -> [B, C, F]
    at::Tensor operator()(const at::Tensor& x) const;
    // Frames for N samples (0 when a block runs out of input).
    std::int64_t outputFrames(std::int64_t samples) const;

  private:
    std::shared_ptr<InstanceNorm> wavNorm_;
    std::vector<std::shared_ptr<MLXCommon::Conv1d>> conv_;
    std::vector<std::shared_ptr<InstanceNorm>> norm_;
    std::vector<std::int64_t> kernels_, strides_;
};

struct SegmentationOutput {
    at::Tensor probabilities;  // [B, F, 7]
    at::Tensor logits;         // [B, F, 7], before the softmax
};

class SegmentationModel final : public MLXCommon::Module {
  public:
    explicit SegmentationModel(
        const SegmentationConfig& config = SegmentationConfig::defaultConfig());

    // Waveforms [B, 1, N] -> class probabilities [B, F, 7].
    at::Tensor operator()(const at::Tensor& x) const { return forward(x).probabilities; }
    SegmentationOutput forward(const at::Tensor& x) const;
    // 589 for 160000 samples.
    std::int64_t outputFrames(std::int64_t samples) const {
        return sincnet_->outputFrames(samples);
    }

    // [B, F, 7] -> [B, F]: 1 - P(nobody).
    static at::Tensor speechProbability(const at::Tensor& probabilities);

  private:
    std::shared_ptr<SincNet> sincnet_;
    std::shared_ptr<LSTMStack> lstmFwd_, lstmBwd_;
    std::vector<std::shared_ptr<MLXCommon::Linear>> linear_;
    std::shared_ptr<MLXCommon::Linear> classifier_;
};

namespace PowersetDecoder {

// [..., 7] -> [..., 3] of 0/1: the speakers the most likely class switches on.
at::Tensor hardSpeakerActivity(const at::Tensor& probabilities);

}  // namespace PowersetDecoder

namespace SegmentationWeightLoader {

// "model.safetensors" of the folder, all or nothing. Throws
// WeightLoadingError (noWeightsFound with the folder; a key, shape or type
// that does not fit, naming file and key) or SafeTensorsError.
void loadWeights(SegmentationModel& model, const std::filesystem::path& folder);

}  // namespace SegmentationWeightLoader

}  // namespace ZadidiRIR
