#pragma once
// What the channels-last convolution kernels (WinogradConvolution.cpp,
// PackedConvolution.cpp) share: 8-float vectors, and the 16-float ones of
// their AVX-512 builds, whose helpers are inlined into each build of a
// kernel (AVX2/FMA and the baseline, target_clones; AVX-512 by a target
// attribute), so their values never cross a call the ABI would govern; and
// a tensor's strides as the kernels read them.

#include "MLXCommon/ConvolutionBuild.h"

#include <ATen/ATen.h>

#include <cstdint>
#include <cstring>

namespace MLXCommon::kernels {

using Lanes = float __attribute__((vector_size(32)));
constexpr std::int64_t lanes = 8;
using Wide = float __attribute__((vector_size(64)));

// A vector of either width from `p`.
template <typename Vector>
[[gnu::always_inline]] inline Vector loadVector(const float* p) {
    Vector v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline Lanes load(const float* p) {
    return loadVector<Lanes>(p);
}

template <typename Vector>
[[gnu::always_inline]] inline void store(float* p, Vector v) {
    std::memcpy(p, &v, sizeof v);
}

// The AVX-512 builds' target: only functions marked with it use those
// instructions, reached after wideBuilds() said yes.
#define ORVO_CONVOLUTION_AVX512 \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,fma,f16c")))

// Of a [B, C, H, W] tensor.
struct Strides {
    std::int64_t item, channel, row, column;
};

inline Strides stridesOf(const at::Tensor& t) {
    return {t.stride(0), t.stride(1), t.stride(2), t.stride(3)};
}

// A float CPU tensor outside autograd, which the kernels read directly.
inline bool plainFloat(const at::Tensor& t) {
    return t.scalar_type() == at::kFloat && t.device().is_cpu() && !t.requires_grad();
}

}  // namespace MLXCommon::kernels
