#pragma once
// The audio encoder: 1-second chunks of the log-mel spectrogram through three
// stride-2 convolutions, per-chunk sinusoidal positions, pre-norm transformer
// layers that attend inside windows of about 8 seconds, and a projector to the
// text decoder's width. Parameter paths are the checkpoint's names
// ("layers.3.self_attn.q_proj.weight"). Activations are float32; the linear
// layers' matrices are held in half precision.

#include "MLXCommon/Layers.h"
#include "MLXCommon/Module.h"
#include "Qwen3ASR/Qwen3ASRConfig.h"

#include <ATen/ATen.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Qwen3ASR {

// 3 x 3 kernel, stride 2, padding 1, with bias, followed by the GELU every
// use of it applies. The kernel keeps the checkpoint layout [out, 3, 3, in];
// input and output are channels-first.
class AudioConv2d final : public MLXCommon::Module {
  public:
    AudioConv2d(std::int64_t inputChannels, std::int64_t outputChannels);
    at::Tensor operator()(const at::Tensor& x) const;
    // Lets go of what the pass's calls made of the weights for the blocked
    // kernel: 8 MB a deep layer, which would stay resident between passes.
    void endPass() const;
    void clearParameters() override;

  private:
    MLXCommon::ConvolutionWeights weights_;
};

class AudioSelfAttention final : public MLXCommon::Module {
  public:
    AudioSelfAttention(std::int64_t hiddenSize, std::int64_t numHeads);
    // x [B, L, D], additive mask broadcastable to [B, H, L, L].
    at::Tensor operator()(const at::Tensor& x, const std::optional<at::Tensor>& mask) const;
    // The same result as a block mask over the window boundaries, computed
    // window by window: each frame attends only to its own window.
    at::Tensor attendWithinWindows(const at::Tensor& x,
                                   const std::vector<std::int64_t>& cuSeqlens) const;

    std::int64_t numHeads() const { return numHeads_; }
    std::int64_t headDim() const { return headDim_; }
    float scale() const { return scale_; }
    MLXCommon::Linear& qProj() const { return *qProj_; }
    MLXCommon::Linear& kProj() const { return *kProj_; }
    MLXCommon::Linear& vProj() const { return *vProj_; }
    MLXCommon::Linear& outProj() const { return *outProj_; }

  private:
    std::int64_t numHeads_;
    std::int64_t headDim_;
    float scale_;
    std::shared_ptr<MLXCommon::Linear> qProj_, kProj_, vProj_, outProj_;
};

class AudioEncoderLayer final : public MLXCommon::Module {
  public:
    AudioEncoderLayer(std::int64_t hiddenSize, std::int64_t numHeads, std::int64_t ffnDim,
                      float layerNormEps);
    at::Tensor operator()(const at::Tensor& x, const std::optional<at::Tensor>& mask) const;
    at::Tensor forwardWithinWindows(const at::Tensor& x,
                                    const std::vector<std::int64_t>& cuSeqlens) const;

    AudioSelfAttention& selfAttn() const { return *selfAttn_; }
    MLXCommon::LayerNorm& selfAttnLayerNorm() const { return *selfAttnLayerNorm_; }
    MLXCommon::Linear& fc1() const { return *fc1_; }
    MLXCommon::Linear& fc2() const { return *fc2_; }
    MLXCommon::LayerNorm& finalLayerNorm() const { return *finalLayerNorm_; }

  private:
    at::Tensor feedForward(const at::Tensor& h) const;

    std::shared_ptr<AudioSelfAttention> selfAttn_;
    std::shared_ptr<MLXCommon::LayerNorm> selfAttnLayerNorm_;
    std::shared_ptr<MLXCommon::Linear> fc1_, fc2_;
    std::shared_ptr<MLXCommon::LayerNorm> finalLayerNorm_;
};

// One forward pass at a time: the position tables are cached without a lock.
class Qwen3AudioEncoder final : public MLXCommon::Module {
  public:
    explicit Qwen3AudioEncoder(const Qwen3AudioEncoderConfig& config);

    // [1, 128, T] float32 -> [N, outputDim]; T = 0 gives [0, outputDim].
    at::Tensor operator()(const at::Tensor& features) const;
    // The [N, dModel] sequence that enters the first layer.
    at::Tensor embedChunks(const at::Tensor& features) const;

    // N for T mel frames.
    std::int64_t getOutputLength(std::int64_t frames) const;
    // Window boundaries in output frames, starting at 0 and ending at N.
    std::vector<std::int64_t> attentionWindows(std::int64_t frames) const;

    // [1, 1, L, L]: 0 inside a window, -1e9 across windows.
    static at::Tensor createBlockAttentionMask(std::int64_t seqLen,
                                               const std::vector<std::int64_t>& cuSeqlens);
    // [1, L, D]: sines of every frequency, then cosines.
    static at::Tensor createSinusoidalPositionEmbeddings(std::int64_t seqLen, std::int64_t dModel);

    const Qwen3AudioEncoderConfig& config() const { return config_; }
    AudioConv2d& conv2d1() const { return *conv2d1_; }
    AudioConv2d& conv2d2() const { return *conv2d2_; }
    AudioConv2d& conv2d3() const { return *conv2d3_; }
    MLXCommon::Linear& convOut() const { return *convOut_; }
    MLXCommon::LayerNorm& lnPost() const { return *lnPost_; }
    MLXCommon::Linear& proj1() const { return *proj1_; }
    MLXCommon::Linear& proj2() const { return *proj2_; }
    const std::vector<std::shared_ptr<AudioEncoderLayer>>& layers() const { return layers_; }

  private:
    struct Chunking;
    Chunking chunking(std::int64_t frames) const;
    const at::Tensor& positions(std::int64_t length) const;

    Qwen3AudioEncoderConfig config_;
    mutable std::map<std::int64_t, at::Tensor> cachedPosEmbeddings_;
    std::shared_ptr<AudioConv2d> conv2d1_, conv2d2_, conv2d3_;
    std::shared_ptr<MLXCommon::Linear> convOut_;
    std::shared_ptr<MLXCommon::LayerNorm> lnPost_;
    std::shared_ptr<MLXCommon::Linear> proj1_, proj2_;
    std::vector<std::shared_ptr<AudioEncoderLayer>> layers_;
};

}  // namespace Qwen3ASR
