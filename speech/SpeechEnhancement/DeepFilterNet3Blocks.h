#pragma once
// The layers of the noise suppressor's network on libtorch. Activations are
// held as [1, channels, time, frequency]; convolution weights are kept in
// libtorch's [out, in / groups, time kernel, frequency kernel], permuted once
// from the checkpoint's [out, time kernel, frequency kernel, in / groups].
// Time padding is always in front, so a frame never sees the frames after it.

#include "SpeechEnhancement/DeepFilterNet3Config.h"

#include <ATen/ATen.h>

#include <cstdint>
#include <vector>

namespace SpeechEnhancement::DeepFilterNet3Blocks {

// The checkpoint's convolution layout in libtorch's.
at::Tensor convWeight(const at::Tensor& checkpointWeight);
// The same, reversed along the frequency kernel: the transposed blocks run as
// plain convolutions over zero-interleaved input.
at::Tensor flippedConvWeight(const at::Tensor& checkpointWeight);

// An unpadded convolution, stride 1 in time; `bias` may be undefined.
at::Tensor convolve(const at::Tensor& x, const at::Tensor& weight, const at::Tensor& bias,
                    std::int64_t groups = 1, std::int64_t fstride = 1);

// Full convolution over `timePadding` past frames and one bin either side;
// then, when present, a 1x1 convolution; ReLU.
struct InputConv {
    at::Tensor conv;
    at::Tensor convBias;  // may be undefined
    at::Tensor pw;        // may be undefined, with pwBias
    at::Tensor pwBias;
    std::int64_t groups = 1;
};
at::Tensor inputConv(const at::Tensor& x, const InputConv& block, std::int64_t timePadding = 2);

// Depthwise 1x3 convolution at a frequency stride, 1x1 convolution, ReLU.
struct SepConv {
    at::Tensor dw;
    at::Tensor pw;
    at::Tensor pwBias;
    std::int64_t fstride = 1;
};
at::Tensor sepConv(const at::Tensor& x, const SepConv& block);

// Frequency upsampling by two: zeros after every bin, the flipped depthwise
// kernel, 1x1 convolution, ReLU.
struct SepConvT {
    at::Tensor dwFlipped;
    at::Tensor pw;
    at::Tensor pwBias;
};
at::Tensor sepConvT(const at::Tensor& x, const SepConvT& block);

// Per-channel scale and bias, ReLU.
struct Pathway {
    at::Tensor w;  // [C]
    at::Tensor bias;
};
at::Tensor pathway(const at::Tensor& x, const Pathway& block);

// [T, G * I] with weight [G, I, K] -> [T, G * K], one batched product.
at::Tensor groupedLinear(const at::Tensor& x, const at::Tensor& weight);

// Gates in the order reset, update, candidate; the candidate's hidden bias
// sits inside the reset product. Starts from zeros; [T, in] -> [T, H].
struct GRULayer {
    at::Tensor wx;   // [3H, in]
    at::Tensor wh;   // [3H, H]
    at::Tensor b;    // [3H]
    at::Tensor bhn;  // [H]
    std::int64_t hidden = 0;
};
at::Tensor gruLayer(const at::Tensor& x, const GRULayer& layer);

struct SqueezedGRU {
    at::Tensor linearIn;
    std::vector<GRULayer> layers;
    at::Tensor linearOut;  // may be undefined
};
// ReLU(linearIn), the recurrent layers, then ReLU(linearOut) when present.
at::Tensor squeezedGru(const at::Tensor& x, const SqueezedGRU& block);

}  // namespace SpeechEnhancement::DeepFilterNet3Blocks
