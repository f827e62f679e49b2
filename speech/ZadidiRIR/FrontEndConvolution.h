#pragma once
// The convolutions of the segmentation network's waveform front end, each
// fused with the max pooling (and, for the first, the rectification) that
// follows it: the frames are read straight from the channels-last input, so
// the first block's 251-tap frames at a stride of 10 samples are never
// gathered into a matrix 25 times the waveform's size, and only the pooled
// frames are written. Bands of pooled frames share the tensor threads.

#include <ATen/core/Tensor.h>

#include <cstdint>

namespace ZadidiRIR {

// x [L, C] (channels-last, float), weight [out, kernel, C], bias [out], a
// valid convolution of `stride` frames: y[t][o] = bias[o] + sum over j < kernel
// and c < C of weight[o][j][c] x[t * stride + j][c], |y| when `rectify`, then
// the largest of each three frames in turn, [(F - 3) / 3 + 1, out] for the F
// frames of the convolution (none when F < 3).
at::Tensor convolveAndPool(const at::Tensor& x, const at::Tensor& weight, const at::Tensor& bias,
                           std::int64_t stride, bool rectify, int threads);

// Instance normalisation of y [L, C] (contiguous float) in place: each
// channel less its mean over the frames, over the square root of its
// population variance plus 1e-5, times weight[c] plus bias[c]; then, when
// `leaky`, max(v, 0.01 v). Blocks of channels, then bands of frames, share
// `threads`; the result does not depend on how many.
void normaliseChannels(at::Tensor& y, const at::Tensor& weight, const at::Tensor& bias, bool leaky,
                       int threads);

}  // namespace ZadidiRIR
