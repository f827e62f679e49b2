#pragma once
// 3 x 3 convolutions of stride 1 and padding 1 in less arithmetic: each 2 x 2
// block of outputs is made from the 4 x 4 inputs around it in a transformed
// space where the convolution is 16 products of channels by channels, 2.25
// times fewer multiply-adds than the direct form; or each 4 x 4 block from
// the 6 x 6 inputs around it in 36 products, 4 times fewer, with more
// rounding and larger transforms. The blocked kernel of the
// libtorch build here has this only for processors with 512-bit vectors, and
// the speaker trunk's 3 x 3 layers are most of live diarization's time.
//
// The work is cut into runs of blocks on the worker pool; each run transforms
// its inputs, makes its products and transforms them back with the bias,
// a residual and the activation while they are in cache.

#include "MLXCommon/PooledProducts.h"

#include <ATen/ATen.h>

#include <cstdint>

namespace MLXCommon {

// The transformed filters of channels-first weights [out, in, 3, 3] for
// tiles of `tileSize` (2 or 4) outputs a side: [(tileSize + 2)^2, out
// rounded up to 16 / 16, in, 16], the extra outputs zero. Made once for a
// layer.
at::Tensor winogradFilters(const at::Tensor& weight, std::int64_t tileSize = 2);

// activation(conv2d(x, weight, bias, stride 1, padding 1) + residual) from
// `filters` = winogradFilters(weight, tileSize), whose shape tells the
// tile size: x a float [B, in, H, W] of any strides,
// bias [out] or undefined, residual undefined or of the output's shape (any
// strides); the output in `layout`.
at::Tensor winogradConv2d(const at::Tensor& x, const at::Tensor& filters, std::int64_t outChannels,
                          const at::Tensor& bias, Activation activation = Activation::none,
                          const at::Tensor& residual = {}, int threads = tensorThreads(),
                          ConvolutionLayout layout = ConvolutionLayout::channelsLast);

}  // namespace MLXCommon
