#pragma once
// The layers the speech networks are built from, in the checkpoints' layout:
// linear layers ([out, in] weights, plain or affine-quantized), normalisations,
// embeddings (plain and pre-quantized), 1-D and 2-D convolutions with
// channels-last input, and the gated feed-forward block.

#include "MLXCommon/Module.h"
#include "MLXCommon/PooledProducts.h"

#include <ATen/ATen.h>

#include <array>
#include <cstdint>
#include <memory>

namespace MLXCommon {

class Linear : public Module {
  public:
    Linear(std::int64_t inputDimensions, std::int64_t outputDimensions, bool bias);
    at::Tensor operator()(const at::Tensor& x) const { return forward(x, Activation::none); }
    // activation(layer(x)); a float layer applies it to each piece of its
    // product on the worker pool (PooledProducts.h).
    virtual at::Tensor forward(const at::Tensor& x, Activation activation) const;

    const at::Tensor& weight() const { return parameter("weight"); }
    const at::Tensor& bias() const { return parameter("bias"); }

  protected:
    struct Quantized {};
    Linear(Quantized, std::int64_t inputDimensions, std::int64_t outputDimensions, bool bias,
           int groupSize, int bits);
};

// Weight [out, in * bits / 32] int32 words, scales and biases [out, in / groupSize].
class QuantizedLinear final : public Linear {
  public:
    QuantizedLinear(std::int64_t inputDimensions, std::int64_t outputDimensions, bool bias,
                    int groupSize, int bits);
    at::Tensor forward(const at::Tensor& x, Activation activation) const override;

    int groupSize() const { return groupSize_; }
    int bits() const { return bits_; }
    const at::Tensor& scales() const { return parameter("scales"); }
    const at::Tensor& biases() const { return parameter("biases"); }

  private:
    int groupSize_;
    int bits_;
};

// residual + layer(x), residual of the output's shape: a quantized layer
// without a bias has each of its product's threads add the residual to the
// outputs it made.
at::Tensor residualPlus(const at::Tensor& residual, const Linear& layer, const at::Tensor& x);

// A plain linear layer for bits <= 0, else a quantized one.
std::shared_ptr<Linear> makeMaybeQuantizedLinear(std::int64_t inputDimensions,
                                                 std::int64_t outputDimensions, bool bias,
                                                 int groupSize, int bits);

class LayerNorm final : public Module {
  public:
    explicit LayerNorm(std::int64_t dimensions, double eps = 1e-5);
    at::Tensor operator()(const at::Tensor& x) const;

  private:
    std::int64_t dimensions_;
    double eps_;
};

class RMSNorm final : public Module {
  public:
    explicit RMSNorm(std::int64_t dimensions, double eps = 1e-5);
    at::Tensor operator()(const at::Tensor& x) const;
    // The weight's values for float32 rows of `width`, or null unless it is
    // a contiguous float32 weight of as many.
    const float* floatGains(std::int64_t width) const;
    // One float32 row times those gains into `out`, as operator() normalises
    // each row of float32.
    void normalizeRow(const float* row, std::int64_t width, const float* gains, float* out) const;

  private:
    double eps_;
};

class Embedding final : public Module {
  public:
    Embedding(std::int64_t embeddingCount, std::int64_t dimensions);
    at::Tensor operator()(const at::Tensor& ids) const;
};

// Input [B, T, in], weight [out, kernel, in], output [B, T', out].
class Conv1d final : public Module {
  public:
    Conv1d(std::int64_t inputChannels, std::int64_t outputChannels, std::int64_t kernelSize,
           std::int64_t stride = 1, std::int64_t padding = 0, bool bias = true);
    at::Tensor operator()(const at::Tensor& x) const;

  private:
    std::int64_t stride_;
    std::int64_t padding_;
};

// Input [B, T, in], weight [out, kernel, in], output [B, T', out].
class ConvTransposed1d final : public Module {
  public:
    ConvTransposed1d(std::int64_t inputChannels, std::int64_t outputChannels,
                     std::int64_t kernelSize, std::int64_t stride = 1, std::int64_t padding = 0,
                     bool bias = true);
    at::Tensor operator()(const at::Tensor& x) const;

  private:
    std::int64_t stride_;
    std::int64_t padding_;
};

// Input [B, H, W, in], weight [out, kH, kW, in / groups] (the checkpoints'
// layout), output [B, H', W', out]. Networks that keep [B, C, H, W] between
// layers call forwardChannelsFirst.
class Conv2d final : public Module {
  public:
    using Pair = std::array<std::int64_t, 2>;  // {height, width}

    Conv2d(std::int64_t inputChannels, std::int64_t outputChannels, Pair kernelSize,
           Pair stride = {1, 1}, Pair padding = {0, 0}, std::int64_t groups = 1, bool bias = true);
    at::Tensor operator()(const at::Tensor& x) const;
    // [B, in, H, W] -> [B, out, H', W']: activation(conv(x) + residual), the
    // residual undefined or of the output's shape, run and given in `layout`
    // (pooledConv2d), by `algorithm` where it applies.
    at::Tensor forwardChannelsFirst(
        const at::Tensor& x, Activation activation = Activation::none,
        const at::Tensor& residual = {},
        ConvolutionLayout layout = ConvolutionLayout::channelsFirst,
        ConvolutionAlgorithm algorithm = ConvolutionAlgorithm::direct) const;
    void clearParameters() override;

  private:
    Pair stride_;
    Pair padding_;
    std::int64_t groups_;
    ConvolutionWeights weights_;
};

// A token table kept packed: lookups dequantize only the rows they take, and
// asLinear multiplies against the packed table. Frozen from construction.
class PreQuantizedEmbedding final : public Module {
  public:
    PreQuantizedEmbedding(std::int64_t embeddingCount, std::int64_t dimensions, int groupSize,
                          int bits);
    // Ids of any shape -> that shape followed by dimensions.
    at::Tensor operator()(const at::Tensor& ids) const;
    // [..., dimensions] -> [..., embeddingCount].
    at::Tensor asLinear(const at::Tensor& x) const;

    int groupSize() const { return groupSize_; }
    int bits() const { return bits_; }
    std::int64_t embeddingCount() const { return embeddingCount_; }
    std::int64_t dimensions() const { return dimensions_; }
    const at::Tensor& weight() const { return parameter("weight"); }
    const at::Tensor& scales() const { return parameter("scales"); }
    const at::Tensor& biases() const { return parameter("biases"); }

  private:
    int groupSize_;
    int bits_;
    std::int64_t embeddingCount_;
    std::int64_t dimensions_;
};

// downProj(silu(gateProj(x)) * upProj(x)), no biases.
class MLP : public Module {
  public:
    MLP(std::int64_t hiddenSize, std::int64_t intermediateSize);
    at::Tensor operator()(const at::Tensor& x) const;

    Linear& gateProj() const { return *gateProj_; }
    Linear& upProj() const { return *upProj_; }
    Linear& downProj() const { return *downProj_; }

  protected:
    MLP(std::shared_ptr<Linear> gate, std::shared_ptr<Linear> up, std::shared_ptr<Linear> down);

  private:
    std::shared_ptr<Linear> gateProj_;
    std::shared_ptr<Linear> upProj_;
    std::shared_ptr<Linear> downProj_;
};

// The same block with quantized projections when bits >= 1.
class QuantizedMLP final : public MLP {
  public:
    QuantizedMLP(std::int64_t hiddenSize, std::int64_t intermediateSize, int groupSize, int bits);
};

}  // namespace MLXCommon
