#pragma once
// The float networks' matrix products and convolutions on the worker pool.
// libtorch's own team stays at one thread (TensorThreads.h), so a product
// here is cut into pieces of its output (column blocks of a product; batch
// items, column bands or channel groups of a convolution), each made by
// libtorch's one-thread kernel on a pool thread, which also adds the bias and
// a residual and applies the activation to its piece while it is in cache.
// Work too small to share stays on the calling thread.
//
// The quantized products of a decoder step use the same pool, and the pool
// serves one job at a time: a float network and a decoder that run at once
// take turns with the workers (the one that finds them busy runs its job on
// its own thread) rather than putting two teams of threads on the same cores.

#include "MLXCommon/TensorThreads.h"

#include <ATen/ATen.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace MLXCommon {

enum class Activation { none, relu, gelu };  // gelu: the exact form, with erf

// The memory layout a convolution runs in and gives its output in:
// channels-first whatever the input's strides (as the wide layers run
// fastest), or channels-last, which layers of few channels (the speaker
// trunk's first stage) ran in half the time.
enum class ConvolutionLayout { channelsFirst, channelsLast };

// How a 3 x 3 convolution of stride 1 and padding 1 is made: directly, or by
// the transform of WinogradConvolution.h on tiles of 2 x 2 or 4 x 4 outputs,
// which layers ask for where they measured faster with it. Other
// convolutions are made directly whatever is asked.
enum class ConvolutionAlgorithm { direct, winograd2x2, winograd4x4 };

// Which build of the channels-last kernels (Winograd and direct) runs: the
// widest this processor has (AVX-512 where it has it), or the AVX2 one that
// processors without it run. Both give the same values; tests compare them.
enum class ConvolutionBuild { widest, avx2 };
void useConvolutionBuild(ConvolutionBuild build);

at::Tensor activate(const at::Tensor& y, Activation activation);

// activation(x weight^T + bias): x [..., in], weight [out, in], bias [out] or
// undefined; [..., out]. A weight in half precision or bf16 is read as
// float32 a block of rows at a time, into scratch each thread keeps. Other
// than float32 inputs and biases take libtorch's own product on the calling
// thread, with the same result.
at::Tensor pooledLinear(const at::Tensor& x, const at::Tensor& weight, const at::Tensor& bias = {},
                        Activation activation = Activation::none, int threads = tensorThreads());

// activation(conv2d(x, weight, bias) + residual), as at::conv2d with
// dilation 1: x [B, in, H, W], weight [out, in / groups, kH, kW], bias [out]
// or undefined, residual undefined or of the output's shape. Left whole,
// channels-first takes the layout libtorch picks from x's strides.
at::Tensor pooledConv2d(const at::Tensor& x, const at::Tensor& weight, const at::Tensor& bias,
                        std::array<std::int64_t, 2> stride, std::array<std::int64_t, 2> padding,
                        std::int64_t groups = 1, Activation activation = Activation::none,
                        const at::Tensor& residual = {}, int threads = tensorThreads(),
                        ConvolutionLayout layout = ConvolutionLayout::channelsFirst);

// A convolution layer's weights stored as the checkpoints keep them, [out,
// kH, kW, in], made ready once for each stored tensor rather than at every
// call: channels-first (the copy of a deep layer's weights took a sixth of
// its convolution on 8 threads), and, where libtorch hands the convolution to
// its blocked kernel (oneDNN), also in that kernel's own layout for each
// group of output channels the convolution is cut into. That kernel reorders
// plain weights at every call, so each piece of a cut convolution reordered
// the whole weight, the pieces side by side writing fresh copies of it: the
// trunk's deep layers took 10-20 % longer for it on 8 threads.
class ConvolutionWeights {
  public:
    using Pair = std::array<std::int64_t, 2>;

    // [out, in, kH, kW], contiguous; made again when `stored` is another
    // tensor or was changed in place.
    at::Tensor channelsFirst(const at::Tensor& stored) const;
    // The transformed filters of winogradConv2d for tiles of `tileSize`
    // outputs a side, made again as channelsFirst.
    at::Tensor winograd(const at::Tensor& stored, std::int64_t tileSize) const;
    // The packed weights of packedConv2d, made again as channelsFirst.
    at::Tensor packed(const at::Tensor& stored) const;
    // pooledConv2d with the weights `stored`: the same values as libtorch's
    // convolution of the whole input (within rounding by `algorithm`). Run
    // channels-last, the convolutions the Winograd transform does not make
    // are products of the packed weights (PackedConvolution.h).
    at::Tensor convolve(const at::Tensor& stored, const at::Tensor& x, const at::Tensor& bias,
                        Pair stride, Pair padding, std::int64_t groups = 1,
                        Activation activation = Activation::none, const at::Tensor& residual = {},
                        int threads = tensorThreads(),
                        ConvolutionLayout layout = ConvolutionLayout::channelsFirst,
                        ConvolutionAlgorithm algorithm = ConvolutionAlgorithm::direct) const;
    // Lets go of the copies (and of the stored tensor they were made from).
    void clear();
    // Lets go of the blocked kernel's copies only, made again by the next
    // call that wants them: for a layer that runs in bursts, whose copies
    // would stay resident between them.
    void clearBlocked() const;

    // The blocked kernel's copies of output channels [low, high) of the
    // channels-first `weight` for convolutions of `padding`, `stride` and
    // `groups`, one for each of `ranges`: kept from the first call that wants
    // them when `weight` is this object's channelsFirst copy, else made anew.
    struct Range {
        std::int64_t low, high;
    };
    std::vector<at::Tensor> blocked(const at::Tensor& weight, const std::vector<Range>& ranges,
                                    Pair padding, Pair stride, std::int64_t groups) const;

  private:
    struct Blocked {
        std::vector<std::int64_t> key;
        std::vector<at::Tensor> kernels;
    };
    mutable std::mutex mutex_;
    mutable at::Tensor source_, weights_;
    mutable std::array<at::Tensor, 2> winograd_;  // for 2 x 2 and 4 x 4 tiles
    mutable at::Tensor packed_;
    mutable std::int64_t version_ = 0;
    // One set for each way of cutting the layer met so far (it follows the
    // thread count), the oldest let go first.
    mutable std::vector<Blocked> blocked_;
};

}  // namespace MLXCommon
