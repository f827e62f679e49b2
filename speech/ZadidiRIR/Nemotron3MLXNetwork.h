#pragma once
// The second end-to-end diarizer's network on the tensor layer: a
// pre-encoder that stacks 8 mel frames and projects them to one embedding,
// a pre-norm transformer encoder with rotary positions over the packed
// speaker cache, FIFO and chunk, and a head that splits every 80 ms frame
// into eight 10 ms frames of per-speaker probabilities. Sizes are
// parameters so tests can build small networks; linear layers are 8-bit
// affine (group 64) or full precision, chosen per layer at construction.

#include "MLXCommon/Layers.h"
#include "MLXCommon/Module.h"
#include "MLXCommon/SafeTensors.h"

#include <ATen/ATen.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZadidiRIR {

struct Nemotron3NetworkShape {
    std::int64_t melBins = 128;
    std::int64_t stack = 8;  // mel frames per encoder frame
    std::int64_t width = 512;
    std::int64_t heads = 8;
    std::int64_t layers = 31;
    std::int64_t feedForward = 2048;
    std::int64_t headWidth = 192;
    std::int64_t speakers = 8;
    std::int64_t upsample = 8;  // 10 ms frames per encoder frame
    std::int64_t positions = 684;

    std::int64_t headDimension() const { return width / heads; }
};

// Whether the linear layer at a dotted path is stored quantized.
using Nemotron3QuantizedLayers = std::function<bool(const std::string& path)>;

class Nemotron3RoPE {
  public:
    Nemotron3RoPE(std::int64_t headDimension, std::int64_t positions);
    // x [B, heads, T, D] with T <= positions.
    at::Tensor apply(const at::Tensor& x) const;

  private:
    at::Tensor cosine_;  // [positions, D]
    at::Tensor sine_;
};

class Nemotron3MLXAttention final : public MLXCommon::Module {
  public:
    Nemotron3MLXAttention(const Nemotron3NetworkShape& shape, const std::string& path,
                          const Nemotron3QuantizedLayers& quantized,
                          std::shared_ptr<const Nemotron3RoPE> rope);
    at::Tensor operator()(const at::Tensor& x, const at::Tensor& mask) const;

  private:
    std::int64_t heads_;
    std::int64_t headDimension_;
    float scale_;
    std::shared_ptr<MLXCommon::Linear> qkv_;
    std::shared_ptr<MLXCommon::Linear> out_;
    std::shared_ptr<const Nemotron3RoPE> rope_;
};

class Nemotron3MLXFeedForward final : public MLXCommon::Module {
  public:
    Nemotron3MLXFeedForward(const Nemotron3NetworkShape& shape, const std::string& path,
                            const Nemotron3QuantizedLayers& quantized);
    at::Tensor operator()(const at::Tensor& x) const;

  private:
    std::shared_ptr<MLXCommon::Linear> linear1_;
    std::shared_ptr<MLXCommon::Linear> linear2_;
};

class Nemotron3MLXLayer final : public MLXCommon::Module {
  public:
    Nemotron3MLXLayer(const Nemotron3NetworkShape& shape, const std::string& path,
                      const Nemotron3QuantizedLayers& quantized,
                      std::shared_ptr<const Nemotron3RoPE> rope);
    at::Tensor operator()(const at::Tensor& x, const at::Tensor& mask) const;

  private:
    std::shared_ptr<MLXCommon::LayerNorm> norm1_;
    std::shared_ptr<Nemotron3MLXAttention> attention_;
    std::shared_ptr<MLXCommon::LayerNorm> norm2_;
    std::shared_ptr<Nemotron3MLXFeedForward> feedForward_;
};

class Nemotron3MLXPreEncoder final : public MLXCommon::Module {
  public:
    Nemotron3MLXPreEncoder(const Nemotron3NetworkShape& shape, const std::string& path,
                           const Nemotron3QuantizedLayers& quantized);
    // [B, T, melBins] with T a multiple of stack (else the process stops)
    // to [B, T / stack, width].
    at::Tensor operator()(const at::Tensor& x) const;

  private:
    std::int64_t stack_;
    std::shared_ptr<MLXCommon::Linear> proj_;
};

class Nemotron3MLXEncoder final : public MLXCommon::Module {
  public:
    Nemotron3MLXEncoder(const Nemotron3NetworkShape& shape,
                        const Nemotron3QuantizedLayers& quantized);
    // Packed embeddings [B, T, width], additive key mask [1, 1, 1, T].
    at::Tensor encode(const at::Tensor& x, const at::Tensor& mask) const;
    const Nemotron3MLXPreEncoder& preEncode() const { return *preEncode_; }

  private:
    std::shared_ptr<Nemotron3MLXPreEncoder> preEncode_;
    std::shared_ptr<MLXCommon::LayerNorm> embedNorm_;
    std::vector<std::shared_ptr<Nemotron3MLXLayer>> layers_;
    std::shared_ptr<MLXCommon::LayerNorm> finalNorm_;
};

struct Nemotron3HeadTensors {
    at::Tensor high;  // [B, upsample x T, speakers]
    at::Tensor low;   // [B, T, speakers]
};

class Nemotron3MLXHead final : public MLXCommon::Module {
  public:
    Nemotron3MLXHead(const Nemotron3NetworkShape& shape, const Nemotron3QuantizedLayers& quantized);
    Nemotron3HeadTensors operator()(const at::Tensor& h, std::int64_t validLength) const;

  private:
    std::int64_t upsample_;
    std::int64_t headWidth_;
    std::shared_ptr<MLXCommon::Linear> encoderProjection_;
    std::shared_ptr<MLXCommon::Conv1d> subpixelUpsample_;
    std::shared_ptr<MLXCommon::Linear> hiddenProjection_;
    std::shared_ptr<MLXCommon::Linear> speakerProjection_;
};

class Nemotron3MLXNetwork final : public MLXCommon::Module {
  public:
    explicit Nemotron3MLXNetwork(const Nemotron3NetworkShape& shape,
                                 const Nemotron3QuantizedLayers& quantized = {});
    // x [B, T, width] already pre-encoded; keys from validLength on are masked.
    Nemotron3HeadTensors inferHead(const at::Tensor& x, std::int64_t validLength) const;
    // The same, computing only the rows that reach unzeroed outputs (0 ...
    // validLength: row V feeds the convolution at V - 1) and zero-filling
    // the rest; equal to inferHead up to rounding.
    Nemotron3HeadTensors inferHeadOnValidRows(const at::Tensor& x, std::int64_t validLength) const;
    const Nemotron3MLXEncoder& encoder() const { return *encoder_; }
    const Nemotron3NetworkShape& shape() const { return shape_; }

  private:
    Nemotron3NetworkShape shape_;
    std::shared_ptr<Nemotron3MLXEncoder> encoder_;
    std::shared_ptr<Nemotron3MLXHead> head_;
};

struct Nemotron3LoadedNetwork {
    std::shared_ptr<Nemotron3MLXNetwork> network;
    std::vector<float> learnedSilenceEmbedding;  // width values
};

// A checkpoint's tensors into a network of `shape`: the silence tensor
// taken out, tensors outside "encoder." and "sortformer_modules." dropped,
// ".ffn.net.0." / ".ffn.net.3." renamed, a linear layer quantized exactly
// when its ".scales" is present, then strictly applied. Throws
// Nemotron3DiarizationError::incompatibleWeights naming what does not fit.
// With dequantizeAtLoad, packed layers are widened to full precision once
// (more memory, plain matrix products).
Nemotron3LoadedNetwork loadNemotron3Network(MLXCommon::TensorMap weights,
                                            const Nemotron3NetworkShape& shape,
                                            const std::filesystem::path& file,
                                            bool dequantizeAtLoad = false);

}  // namespace ZadidiRIR
