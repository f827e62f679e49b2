#pragma once
// Convolutions of small kernels and any stride over channels-last input, as
// products of weights packed once for the layer: each run of output
// positions along a row takes, for every tap, the input channels that lie
// next to each other at the positions it reads, against a block of output
// channels' weights for that tap. The speaker trunk's strided 3 x 3 layers
// and 1 x 1 shortcuts ran in libtorch's blocked kernel at a third of the
// rate of its 3 x 3 Winograd layers, and were a fifth of its time on one
// thread.
//
// The rows of output positions are shared out on the worker pool; each
// piece adds the bias and a residual and applies the activation as it
// writes its outputs.

#include "MLXCommon/PooledProducts.h"

#include <ATen/ATen.h>

#include <array>
#include <cstdint>

namespace MLXCommon {

// The packed weights of channels-first weights [out, in, kH, kW]: [out
// rounded up to 16 / 16, kH, kW, in, 16], the extra outputs zero.
at::Tensor packedConvolutionWeights(const at::Tensor& weight);

// activation(conv2d(x, weight, bias, stride, padding) + residual) from
// `packed` = packedConvolutionWeights(weight), whose shape tells the kernel:
// x a float [B, in, H, W] of any strides (taken channels-last), bias [out]
// or undefined, residual undefined or of the output's shape (any strides);
// the output channels-last.
at::Tensor packedConv2d(const at::Tensor& x, const at::Tensor& packed, std::int64_t outChannels,
                        const at::Tensor& bias, std::array<std::int64_t, 2> stride,
                        std::array<std::int64_t, 2> padding,
                        Activation activation = Activation::none, const at::Tensor& residual = {},
                        int threads = tensorThreads());

}  // namespace MLXCommon
