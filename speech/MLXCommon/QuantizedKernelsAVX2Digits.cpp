// The integer kernels' digits (digitsForNibbles) on AVX2. The caller of a
// product makes them alone while the pool's threads wait, for every 4-bit
// product of a decoder step, and one value at a time they took some 4.5 ns a
// column, about a twentieth of a step on eight threads; here under 1 ns.
// They come out bit for bit as the portable form's: the same float
// operations (a multiply, then an add: the target leaves out FMA, which
// the compiler could fuse them into) and the same integer ones.
// As in the other AVX2 files, only functions marked ORVO_AVX2_ONLY use the
// instruction set, they are reached only after avx2Available() said yes,
// and no header is included under a target pragma.

#include "MLXCommon/QuantizedKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#define ORVO_AVX2_ONLY __attribute__((target("avx2")))
#define ORVO_AVX2_ONLY_INLINE ORVO_AVX2_ONLY inline __attribute__((always_inline))
#endif

namespace MLXCommon::quantized {

#if defined(__x86_64__)

namespace {

// The largest value three balanced digits hold, as digitsForNibbles.
constexpr std::int32_t largestDigits = 8355711;

// Even (odd = 0) or odd columns of 16 from `x`, in order.
ORVO_AVX2_ONLY_INLINE __m256 alternateColumns(const float* x, int odd) {
    const __m256 first = _mm256_loadu_ps(x);
    const __m256 second = _mm256_loadu_ps(x + 8);
    const __m256 picked =
        odd != 0 ? _mm256_shuffle_ps(first, second, 0xDD) : _mm256_shuffle_ps(first, second, 0x88);
    return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(picked), 0xD8));
}

// 32 values of [-128, 127] in four vectors, as 32 bytes in order.
ORVO_AVX2_ONLY_INLINE void storeBytes(const __m256i (&values)[4], std::int8_t* out) {
    const __m256i words = _mm256_packs_epi16(_mm256_packs_epi32(values[0], values[1]),
                                             _mm256_packs_epi32(values[2], values[3]));
    const __m256i ordered =
        _mm256_permutevar8x32_epi32(words, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), ordered);
}

}  // namespace

ORVO_AVX2_ONLY void digitsForNibblesAVX2(const float* x, std::int64_t columns, std::int8_t* digits,
                                         float* blockScales) {
    const std::int64_t blocks = (columns + 127) / 128;
    std::fill(digits, digits + blocks * integerBlockBytes, std::int8_t{0});
    std::fill(blockScales, blockScales + blocks * 16, 0.0f);
    const __m256 magnitudeBits = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 largestFinite = _mm256_set1_ps(std::numeric_limits<float>::max());
    for (std::int64_t start = 0; start < columns; start += integerGroupSize) {
        const std::int64_t block = start / 128;
        const int half = static_cast<int>(start % 128 / integerGroupSize);
        __m256 largest = _mm256_setzero_ps();
        int finite = 1;
        for (int c = 0; c < integerGroupSize; c += 8) {
            const __m256 magnitude = _mm256_and_ps(_mm256_loadu_ps(x + start + c), magnitudeBits);
            largest = _mm256_max_ps(largest, magnitude);
            // False for a NaN as for an infinity.
            finite &=
                _mm256_movemask_ps(_mm256_cmp_ps(magnitude, largestFinite, _CMP_LE_OQ)) == 0xFF;
        }
        alignas(32) float lanes[8];
        _mm256_store_ps(lanes, largest);
        const float most = *std::max_element(lanes, lanes + 8);
        const float scale = finite ? most / static_cast<float>(largestDigits) : std::nanf("");
        std::fill_n(blockScales + block * 16 + half * 8, 8, scale);
        if (!finite || !(most > 0)) continue;
        const __m256 inverse = _mm256_set1_ps(static_cast<float>(largestDigits) / most);
        std::int8_t* out = digits + block * integerBlockBytes + half * 32;
        for (int odd = 0; odd < 2; ++odd) {
            // Digit d of the 32 columns, least significant first.
            __m256i planes[3][4];
            for (int part = 0; part < 4; ++part) {
                const __m256 scaled =
                    _mm256_mul_ps(alternateColumns(x + start + part * 16, odd), inverse);
                const __m256 rounding =
                    _mm256_blendv_ps(_mm256_set1_ps(0.5f), _mm256_set1_ps(-0.5f),
                                     _mm256_cmp_ps(scaled, _mm256_setzero_ps(), _CMP_LT_OQ));
                __m256i value = _mm256_cvttps_epi32(_mm256_add_ps(scaled, rounding));
                value = _mm256_min_epi32(_mm256_max_epi32(value, _mm256_set1_epi32(-largestDigits)),
                                         _mm256_set1_epi32(largestDigits));
                for (int digit = 0; digit < 3; ++digit) {
                    const __m256i low = _mm256_sub_epi32(
                        _mm256_and_si256(_mm256_add_epi32(value, _mm256_set1_epi32(128)),
                                         _mm256_set1_epi32(255)),
                        _mm256_set1_epi32(128));
                    value = _mm256_srai_epi32(_mm256_sub_epi32(value, low), 8);
                    planes[digit][part] = low;
                }
            }
            // The most significant digit comes first.
            for (int digit = 0; digit < 3; ++digit) {
                storeBytes(planes[digit], out + (2 - digit) * 128 + odd * 64);
            }
        }
    }
}

#else

void digitsForNibblesAVX2(const float* x, std::int64_t columns, std::int8_t* digits,
                          float* blockScales) {
    digitsForNibbles(x, columns, digits, blockScales);
}

#endif

}  // namespace MLXCommon::quantized
