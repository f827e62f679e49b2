// What the vector kernels share: a row's weight scales and offsets as they
// read them, in any of the three stored types, and the sum of a vector's
// lanes. Only functions of the kernel files marked for AVX2 (or for more)
// call these, after the processor was asked; this header includes nothing
// under a target pragma.

#pragma once

#include "MLXCommon/QuantizedKernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace MLXCommon::quantized {

#define ORVO_AVX2_SCALES \
    __attribute__((target("avx2,fma,f16c"))) inline __attribute__((always_inline))

// The value of a row's scales or offsets at `index`, as a float.
template <ScaleType type>
ORVO_AVX2_SCALES float scaleAt(const void* values, std::int64_t index) {
    if constexpr (type == ScaleType::float32) {
        return static_cast<const float*>(values)[index];
    } else if constexpr (type == ScaleType::float16) {
        return _cvtsh_ss(static_cast<const std::uint16_t*>(values)[index]);
    } else {
        return bfloat16ToFloat(static_cast<const std::uint16_t*>(values)[index]);
    }
}

// Eight values of a row's scales or offsets from `index`, as floats.
template <ScaleType type>
ORVO_AVX2_SCALES __m256 eightScales(const void* values, std::int64_t index) {
    if constexpr (type == ScaleType::float32) {
        return _mm256_loadu_ps(static_cast<const float*>(values) + index);
    } else {
        const __m128i stored = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(static_cast<const std::uint16_t*>(values) + index));
        if constexpr (type == ScaleType::float16) {
            return _mm256_cvtph_ps(stored);
        } else {
            return _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_cvtepu16_epi32(stored), 16));
        }
    }
}

// The sum of the eight lanes of `v`, in the same order wherever it is made.
__attribute__((target("avx2"))) inline __attribute__((always_inline)) float horizontalSum(
    __m256 v) {
    __m128 s = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    s = _mm_add_ps(s, _mm_movehl_ps(s, s));
    s = _mm_add_ss(s, _mm_movehdup_ps(s));
    return _mm_cvtss_f32(s);
}

#undef ORVO_AVX2_SCALES

}  // namespace MLXCommon::quantized

#endif
