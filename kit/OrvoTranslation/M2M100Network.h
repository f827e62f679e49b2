#pragma once
// The translation network's layers on libtorch: pre-norm encoder and
// decoder stacks with fixed sinusoidal positions, the one-token decoder step
// with key/value caches, and logits through the shared embedding. Internal
// to the module (it includes torch): callers use M2M100Model.

#include "MLXCommon/JoinedProjections.h"
#include "MLXCommon/Layers.h"
#include "MLXCommon/SafeTensors.h"
#include "OrvoTranslation/M2M100Config.h"

#include <ATen/ATen.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OrvoTranslation {

// Linear layers whose input width is a multiple of this are quantised, and
// the shared embedding with them.
inline constexpr int quantizationGroupSize = 64;

// Whether `bits` asks for quantised weights (8 or 4); anything else keeps
// them float.
bool quantizes(int bits);

// A numbered list of sub-modules ("layers.0", "layers.1", ...).
class ModuleList : public MLXCommon::Module {
  public:
    void append(std::shared_ptr<MLXCommon::Module> module) {
        registerModule(std::to_string(count_++), std::move(module));
    }

  private:
    int count_ = 0;
};

class M2MAttention : public MLXCommon::Module {
  public:
    M2MAttention(std::int64_t dims, std::int64_t heads, int bits);

    // [B, L, dims] -> [B, heads, L, headDim].
    at::Tensor split(const at::Tensor& x) const;
    // Attention of query heads over key and value heads, with an additive
    // bias broadcast to [B, heads, L, S] when given; then the output projection.
    at::Tensor attend(const at::Tensor& q, const at::Tensor& k, const at::Tensor& v,
                      const std::optional<at::Tensor>& bias) const;

    void clearParameters() override;

    std::shared_ptr<MLXCommon::Linear> qProj, kProj, vProj, outProj;
    // The query, key and value projections as row ranges of one matrix each,
    // joined again whenever their weights are replaced. Its product,
    // x [B, dims] -> [B, 3 * dims], leaves out the projections' biases.
    MLXCommon::JoinedProjections queryKeyValue;
    std::int64_t heads;
    std::int64_t headDim;
    float scale;
};

struct M2MFeedForward {
    std::shared_ptr<MLXCommon::Linear> fc1, fc2;
    at::Tensor operator()(const at::Tensor& x) const;
};

class M2MEncoderLayer : public MLXCommon::Module {
  public:
    M2MEncoderLayer(const M2M100Config& config, int bits);
    at::Tensor operator()(const at::Tensor& x, const std::optional<at::Tensor>& bias) const;

    std::shared_ptr<M2MAttention> selfAttn;
    std::shared_ptr<MLXCommon::LayerNorm> selfAttnLayerNorm;
    M2MFeedForward ffn;
    std::shared_ptr<MLXCommon::LayerNorm> finalLayerNorm;
};

class M2MDecoderLayer : public MLXCommon::Module {
  public:
    M2MDecoderLayer(const M2M100Config& config, int bits);

    std::shared_ptr<M2MAttention> selfAttn;
    std::shared_ptr<MLXCommon::LayerNorm> selfAttnLayerNorm;
    std::shared_ptr<M2MAttention> encoderAttn;
    std::shared_ptr<MLXCommon::LayerNorm> encoderAttnLayerNorm;
    M2MFeedForward ffn;
    std::shared_ptr<MLXCommon::LayerNorm> finalLayerNorm;
};

// Per-call state of decoding one batch: the encoder side, laid out for the
// step once per source, and the self-attention caches, written in place one
// position a step.
struct M2MDecoderState {
    std::vector<std::pair<at::Tensor, at::Tensor>> cross;  // per layer: keys, values [B, H, S, D]
    at::Tensor crossBias;                                  // [B, 1, 1, S]: 0 or -inf
    // Per layer: keys, values [B, H, capacity, D]; the first `length` positions hold the steps.
    std::vector<std::pair<at::Tensor, at::Tensor>> cache;
    std::int64_t length = 0;

    std::int64_t capacity() const { return cache.empty() ? 0 : cache.front().first.size(2); }
};

class M2MNetwork : public MLXCommon::Module {
  public:
    // Fresh parameters; with bits 8 or 4 the eligible layers are quantised.
    M2MNetwork(const M2M100Config& config, int bits);

    const M2M100Config& config() const { return config_; }
    int bits() const { return bits_; }
    float embedScale() const { return embedScale_; }
    const at::Tensor& positions() const { return positions_; }

    // Position table [count, dims]: sines then cosines of p * 10000^(-k/(half-1)),
    // a zero column for an odd dims, the padding row zero.
    static at::Tensor sinusoids(std::int64_t count, std::int64_t dims, std::int64_t padding);
    // Mask [B, L] (1 real, 0 padding) -> additive bias [B, 1, 1, L]: 0 or -inf.
    static at::Tensor paddingBias(const at::Tensor& mask);

    // Token embeddings times the scale, float.
    at::Tensor embed(const at::Tensor& ids) const;
    // Ids and mask [B, L] -> the encoder output [B, L, dModel].
    at::Tensor encode(const at::Tensor& ids, const at::Tensor& mask) const;
    // Projects the cross keys and values once per batch, and makes room for
    // `positions` steps (the caches grow beyond that when needed).
    M2MDecoderState startDecoding(const at::Tensor& memory, const at::Tensor& mask,
                                  std::int64_t positions = 32) const;
    // Tokens [B, 1] at step s (0 for the start token) -> logits [B, vocab];
    // extends the caches by one position.
    at::Tensor decoderStep(const at::Tensor& tokens, std::int64_t step,
                           M2MDecoderState& state) const;

    // Greedy search with the target language forced first (see M2M100Model).
    std::vector<std::vector<std::int64_t>> generate(
        const std::vector<std::vector<std::int64_t>>& sources, std::int64_t target,
        std::optional<std::int64_t> maxNew) const;

    // Sets the network's weights from a checkpoint whose names and shapes
    // were checked against m2m100WeightLayout; float tensors are widened to
    // float32 and quantised where the layer is.
    void assignWeights(const MLXCommon::TensorMap& weights);

  private:
    // Token embeddings without the scale, float.
    at::Tensor lookup(const at::Tensor& ids) const;
    at::Tensor logits(const at::Tensor& hidden) const;

    M2M100Config config_;
    int bits_;
    float embedScale_;
    at::Tensor positions_;
    std::shared_ptr<MLXCommon::Embedding> shared_;
    std::shared_ptr<MLXCommon::PreQuantizedEmbedding> quantizedShared_;
    std::vector<std::shared_ptr<M2MEncoderLayer>> encoderLayers_;
    std::shared_ptr<MLXCommon::LayerNorm> encoderNorm_;
    std::vector<std::shared_ptr<M2MDecoderLayer>> decoderLayers_;
    std::shared_ptr<MLXCommon::LayerNorm> decoderNorm_;
};

// The float checkpoint's tensor names and shapes for a configuration, in
// the network's order (the tied output names not included).
std::vector<std::pair<std::string, std::vector<std::int64_t>>> m2m100WeightLayout(
    const M2M100Config& config);

}  // namespace OrvoTranslation
