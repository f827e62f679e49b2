#pragma once
// What the channels-last convolution kernels (WinogradConvolution.cpp,
// PackedConvolution.cpp) share: 8-float vectors, whose helpers are inlined
// into each build of a kernel (AVX2/FMA and the baseline, target_clones),
// so their 256-bit values never cross a call the ABI would govern; and a
// tensor's strides as the kernels read them.

#include <ATen/ATen.h>

#include <cstdint>
#include <cstring>

namespace MLXCommon::kernels {

using Lanes = float __attribute__((vector_size(32)));
constexpr std::int64_t lanes = 8;

[[gnu::always_inline]] inline Lanes load(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void store(float* p, Lanes v) {
    std::memcpy(p, &v, sizeof v);
}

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
