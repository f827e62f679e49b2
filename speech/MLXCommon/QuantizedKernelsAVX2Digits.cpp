// The integer kernels' digits (digitsForNibbles) on AVX2. The caller of a
// product makes them alone while the pool's threads wait, for every 4-bit
// product of a decoder step, and one value at a time they took some 4.5 ns a
// column, about a twentieth of a step on eight threads; here about 0.55 ns.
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
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define ORVO_AVX2_ONLY __attribute__((target("avx2")))
#define ORVO_AVX2_ONLY_INLINE ORVO_AVX2_ONLY inline __attribute__((always_inline))
#endif

namespace MLXCommon::quantized {

#if defined(__x86_64__)

namespace {

// Even (odd = 0) or odd columns of 16 from `x`, in order.
ORVO_AVX2_ONLY_INLINE __m256 alternateColumns(const float* x, int odd) {
    const __m256 first = _mm256_loadu_ps(x);
    const __m256 second = _mm256_loadu_ps(x + 8);
    const __m256 picked =
        odd != 0 ? _mm256_shuffle_ps(first, second, 0xDD) : _mm256_shuffle_ps(first, second, 0x88);
    return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(picked), 0xD8));
}

// A group's largest magnitude and whether all its values are finite.
struct GroupRange {
    float most;
    bool finite;
};

ORVO_AVX2_ONLY_INLINE GroupRange rangeOfGroup(const float* x) {
    const __m256 magnitudeBits = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 largestFinite = _mm256_set1_ps(std::numeric_limits<float>::max());
    __m256 largest = _mm256_setzero_ps();
    int finite = 1;
    for (int c = 0; c < integerGroupSize; c += 8) {
        const __m256 magnitude = _mm256_and_ps(_mm256_loadu_ps(x + c), magnitudeBits);
        largest = _mm256_max_ps(largest, magnitude);
        // False for a NaN as for an infinity.
        finite &= _mm256_movemask_ps(_mm256_cmp_ps(magnitude, largestFinite, _CMP_LE_OQ)) == 0xFF;
    }
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, largest);
    return {*std::max_element(lanes, lanes + 8), finite != 0};
}

// Bytes packed as digitBytes packs them, in order and signed.
ORVO_AVX2_ONLY_INLINE __m256i inOrder(__m256i bytes) {
    return _mm256_xor_si256(
        _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)),
        _mm256_set1_epi8(static_cast<char>(0x80)));
}

// Digit d of a group's 32 even (odd = 0) or odd columns as bytes, in
// order, in digits[d], least significant first; `inverse` is the digits'
// largest over the group's. Within the clamp a value v has one pair of
// balanced digits, v = d0 + 256 d1, each in [-128, 127], and v + 0x8080,
// from 257 to 65535, holds d + 128 in each of its two bytes: the digits are
// those bytes with their top bits flipped, with no carry to follow.
ORVO_AVX2_ONLY_INLINE void digitBytes(const float* x, int odd, __m256 inverse,
                                      __m256i (&digits)[integerDigits]) {
    __m256i biased[4];
    for (int part = 0; part < 4; ++part) {
        const __m256 scaled = _mm256_mul_ps(alternateColumns(x + part * 16, odd), inverse);
        const __m256 rounding =
            _mm256_blendv_ps(_mm256_set1_ps(0.5f), _mm256_set1_ps(-0.5f),
                             _mm256_cmp_ps(scaled, _mm256_setzero_ps(), _CMP_LT_OQ));
        __m256i value = _mm256_cvttps_epi32(_mm256_add_ps(scaled, rounding));
        value = _mm256_min_epi32(_mm256_max_epi32(value, _mm256_set1_epi32(-largestDigitValue)),
                                 _mm256_set1_epi32(largestDigitValue));
        biased[part] = _mm256_add_epi32(value, _mm256_set1_epi32(0x8080));
    }
    // In 16 bits, exactly: in each 128-bit lane 4 values of one part, then 4
    // of the next; their low and high bytes apart, in 8 bits the four
    // parts' 4 values of a 128-bit lane side by side.
    const __m256i first = _mm256_packus_epi32(biased[0], biased[1]);
    const __m256i second = _mm256_packus_epi32(biased[2], biased[3]);
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    digits[0] = inOrder(
        _mm256_packus_epi16(_mm256_and_si256(first, lowBytes), _mm256_and_si256(second, lowBytes)));
    digits[1] =
        inOrder(_mm256_packus_epi16(_mm256_srli_epi16(first, 8), _mm256_srli_epi16(second, 8)));
}

}  // namespace

ORVO_AVX2_ONLY void digitsForNibblesAVX2(const float* x, std::int64_t columns, std::int8_t* digits,
                                         float* blockScales) {
    const std::int64_t blocks = (columns + 127) / 128;
    std::fill(digits, digits + blocks * integerBlockBytes, std::int8_t{0});
    std::fill(blockScales, blockScales + blocks * 16, 0.0f);
    for (std::int64_t start = 0; start < columns; start += integerGroupSize) {
        const std::int64_t block = start / 128;
        const int half = static_cast<int>(start % 128 / integerGroupSize);
        const GroupRange range = rangeOfGroup(x + start);
        const float scale =
            range.finite ? range.most / static_cast<float>(largestDigitValue) : std::nanf("");
        std::fill_n(blockScales + block * 16 + half * 8, 8, scale);
        if (!range.finite || !(range.most > 0)) continue;
        const __m256 inverse = _mm256_set1_ps(static_cast<float>(largestDigitValue) / range.most);
        std::int8_t* out = digits + block * integerBlockBytes + half * 32;
        for (int odd = 0; odd < 2; ++odd) {
            __m256i bytes[integerDigits];
            digitBytes(x + start, odd, inverse, bytes);
            // The most significant digit comes first.
            for (int digit = 0; digit < integerDigits; ++digit) {
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(out + (integerDigits - 1 - digit) * 128 + odd * 64),
                    bytes[digit]);
            }
        }
    }
}

ORVO_AVX2_ONLY void pairedDigitsForAVX2(const float* x, std::int64_t columns, std::int8_t* digits,
                                        float* groupScales) {
    const std::int64_t groups = columns / integerGroupSize;
    for (std::int64_t pair = 0; pair < (groups + 1) / 2; ++pair) {
        // Digit d of each column parity of the block's two groups, least
        // significant first; a last block of one group is padded with zeros.
        // Zeroed vector by vector where a group has none: zeroing the array
        // whole took the compiler's string store, half of this function.
        __m256i bytes[2][2][integerDigits];
        for (int half = 0; half < 2; ++half) {
            const std::int64_t g = 2 * pair + half;
            const float* start = x + g * integerGroupSize;
            const GroupRange range = g < groups ? rangeOfGroup(start) : GroupRange{0, true};
            if (g < groups) {
                groupScales[g] = range.finite ? range.most / static_cast<float>(largestDigitValue)
                                              : std::nanf("");
            }
            if (range.finite && range.most > 0) {
                const __m256 inverse =
                    _mm256_set1_ps(static_cast<float>(largestDigitValue) / range.most);
                for (int odd = 0; odd < 2; ++odd) digitBytes(start, odd, inverse, bytes[half][odd]);
            } else {
                for (auto& parity : bytes[half]) {
                    for (__m256i& digit : parity) digit = _mm256_setzero_si256();
                }
            }
        }
        // Each group's 32 bytes of a digit and parity are four runs of 8, two
        // in each 128-bit lane; the kernel reads the first and third of both
        // groups side by side, then the second and fourth.
        std::int8_t* block = digits + pair * integerBlockBytes;
        for (int digit = 0; digit < integerDigits; ++digit) {
            std::int8_t* plane = block + (integerDigits - 1 - digit) * 128;
            for (int odd = 0; odd < 2; ++odd) {
                const __m256i first = bytes[0][odd][digit];
                const __m256i second = bytes[1][odd][digit];
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(plane + odd * 32),
                                    _mm256_unpacklo_epi64(first, second));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(plane + 64 + odd * 32),
                                    _mm256_unpackhi_epi64(first, second));
            }
        }
    }
}

#else

void digitsForNibblesAVX2(const float* x, std::int64_t columns, std::int8_t* digits,
                          float* blockScales) {
    digitsForNibbles(x, columns, digits, blockScales);
}

void pairedDigitsForAVX2(const float* x, std::int64_t columns, std::int8_t* digits,
                         float* groupScales) {
    const std::int64_t blocks = (columns + 127) / 128;
    std::vector<float> blockScales(static_cast<std::size_t>(blocks * 16));
    digitsForNibbles(x, columns, digits, blockScales.data());
    pairDigitsForAVX2(digits, blocks);
    groupScalesOfDigits(blockScales.data(), columns / integerGroupSize, groupScales);
}

#endif

}  // namespace MLXCommon::quantized
