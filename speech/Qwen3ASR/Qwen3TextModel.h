#pragma once
// The Qwen3 text decoder: token embedding, pre-norm layers with grouped-query
// attention, per-head query and key RMS norms, rotary positions and a gated
// feed-forward block, and a final RMS norm. One body serves both kinds:
// quantized (packed projections and embedding; the recognizer and the
// quantized aligners) and float (the bf16 aligner). Parameter paths are the
// checkpoint's names ("layers.0.mlp.gate_proj.weight"). Activations are float32.

#include "MLXCommon/JoinedProjections.h"
#include "MLXCommon/Layers.h"
#include "MLXCommon/Module.h"
#include "MLXCommon/RoPE.h"
#include "Qwen3ASR/Qwen3ASRConfig.h"

#include <ATen/ATen.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Qwen3ASR {

// One (keys, values) pair per layer, each [B, numKVHeads, P, headDim]; keys
// after the rotary embedding. Owned by the caller. The quantized decoder
// starts its caches in half precision, the float one in float32 (see
// Qwen3TextModel::cacheType); a cache passed in keeps its element type.
using KVCache = std::vector<std::pair<at::Tensor, at::Tensor>>;

struct DecoderOutput {
    at::Tensor hidden;  // [B, L, hiddenSize], after the final norm
    KVCache cache;
};

// What the aligner needs of whichever decoder it holds.
class ForcedAlignerTextDecoding {
  public:
    virtual ~ForcedAlignerTextDecoding() = default;
    // Ids [B, L] -> [B, L, hiddenSize] float32.
    virtual at::Tensor embeddings(const at::Tensor& ids) const = 0;
    virtual DecoderOutput decode(const at::Tensor& inputsEmbeds,
                                 const std::optional<at::Tensor>& attentionMask,
                                 const KVCache* cache) const = 0;
};

class TextAttention final : public MLXCommon::Module {
  public:
    TextAttention(const TextDecoderConfig& config, bool quantized);
    // x [B, L, H]; returns residual (of x's shape) plus the output, and this
    // layer's grown keys and values.
    std::pair<at::Tensor, std::pair<at::Tensor, at::Tensor>> operator()(
        const at::Tensor& x, const std::optional<at::Tensor>& mask,
        const std::pair<at::Tensor, at::Tensor>* cache, const at::Tensor& residual) const;

    std::int64_t numHeads() const { return numHeads_; }
    std::int64_t numKVHeads() const { return numKVHeads_; }
    std::int64_t headDim() const { return headDim_; }
    float scale() const { return scale_; }
    at::ScalarType cacheType() const { return cacheType_; }

    // Keeps the query, key and value projections' weights in one matrix, read
    // in one product; done again whenever their weights are replaced (until
    // then each is read on its own).
    void joinProjections();
    void clearParameters() override;

  private:
    // The rotated query heads [B, Hq, 1, D] and the grown keys and values.
    struct Step {
        at::Tensor query, keys, values;
    };
    // A step of one position from the normalised input x [B, 1, H] over a
    // cache with room for it: its heads projected, then normalised, turned
    // and written into that room; none (and nothing claimed or projected)
    // for any other step, which takes the general path.
    std::optional<Step> stepInPlace(const at::Tensor& x, const std::optional<at::Tensor>& mask,
                                    const std::pair<at::Tensor, at::Tensor>* cache) const;

    std::int64_t numHeads_;
    std::int64_t numKVHeads_;
    std::int64_t headDim_;
    float scale_;
    at::ScalarType cacheType_;
    std::shared_ptr<MLXCommon::Linear> qProj_, kProj_, vProj_, oProj_;
    MLXCommon::JoinedProjections queryKeyValue_;
    std::shared_ptr<MLXCommon::RMSNorm> qNorm_, kNorm_;
    MLXCommon::RoPE rope_;
};

class TextMLP final : public MLXCommon::Module {
  public:
    TextMLP(const TextDecoderConfig& config, bool quantized);
    // residual (of x's shape) plus the block's output.
    at::Tensor operator()(const at::Tensor& x, const at::Tensor& residual) const;

    // The same for the gate and up projections.
    void joinProjections();
    void clearParameters() override;

  private:
    std::shared_ptr<MLXCommon::Linear> gateProj_, upProj_, downProj_;
    MLXCommon::JoinedProjections gateUp_;
};

class TextDecoderLayer final : public MLXCommon::Module {
  public:
    TextDecoderLayer(const TextDecoderConfig& config, bool quantized);
    std::pair<at::Tensor, std::pair<at::Tensor, at::Tensor>> operator()(
        const at::Tensor& x, const std::optional<at::Tensor>& mask,
        const std::pair<at::Tensor, at::Tensor>* cache) const;

    void joinProjections();

  private:
    std::shared_ptr<TextAttention> selfAttn_;
    std::shared_ptr<TextMLP> mlp_;
    std::shared_ptr<MLXCommon::RMSNorm> inputLayerNorm_, postAttentionLayerNorm_;
};

class Qwen3TextModel : public MLXCommon::Module, public ForcedAlignerTextDecoding {
  public:
    const TextDecoderConfig& config() const { return config_; }
    bool isQuantized() const { return quantized_; }
    // The element type of the caches it starts: half precision for the
    // quantized decoder, whose steps read every cached position (half the
    // bytes; each key and value within 2^-11 of itself), float32 for the
    // float one. A cache passed in keeps its own type, so a caller can step
    // on float32 keys and values by passing an empty float32 cache.
    at::ScalarType cacheType() const;

    // Embeddings win over ids; with neither the process stops. Without a mask
    // a causal one is built for L > 1; a cache shorter than the layer count
    // stops the process.
    DecoderOutput operator()(const std::optional<at::Tensor>& inputIds,
                             const std::optional<at::Tensor>& inputsEmbeds,
                             const std::optional<at::Tensor>& attentionMask,
                             const KVCache* cache) const;

    at::Tensor embeddings(const at::Tensor& ids) const override;
    DecoderOutput decode(const at::Tensor& inputsEmbeds,
                         const std::optional<at::Tensor>& attentionMask,
                         const KVCache* cache) const override;

    // [1, 1, L, P + L]: -1e9 where column > row + P.
    static at::Tensor causalMask(std::int64_t length, std::int64_t cached);

    const std::vector<std::shared_ptr<TextDecoderLayer>>& layers() const { return layers_; }

    // Joins every layer's projections of one input into one matrix each (see
    // TextAttention::joinProjections); loaders call it once the weights are
    // in place.
    void joinProjections();

  protected:
    Qwen3TextModel(const TextDecoderConfig& config, bool quantized);
    std::shared_ptr<MLXCommon::Module> embedTokens_;

  private:
    TextDecoderConfig config_;
    bool quantized_;
    std::vector<std::shared_ptr<TextDecoderLayer>> layers_;
    std::shared_ptr<MLXCommon::RMSNorm> norm_;
};

// Projections and embedding packed with the configuration's group size and bits.
class QuantizedTextModel final : public Qwen3TextModel {
  public:
    explicit QuantizedTextModel(const TextDecoderConfig& config);
    // The tied output head: logits = embedTokens().asLinear(hidden).
    MLXCommon::PreQuantizedEmbedding& embedTokens() const;
};

class FloatTextModel final : public Qwen3TextModel {
  public:
    explicit FloatTextModel(const TextDecoderConfig& config);
    MLXCommon::Embedding& embedTokens() const;
};

}  // namespace Qwen3ASR
