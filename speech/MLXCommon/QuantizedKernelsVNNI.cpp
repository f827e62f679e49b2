// The 4-bit row kernel on AVX-512 VNNI. Unpacking nibbles into floats costs
// more instructions than reading them costs time, even sixteen lanes wide;
// in bytes they unpack with one mask and one shift, and one integer dot
// product multiplies 64 of them. The activations become integers for it,
// three signed byte digits of a 24-bit value per column against the
// largest of its group, so that a product stays as close to the float sums
// as float rounding is; the digits' sums are exact.
// A 256-bit form does the same on AVX-VNNI. As in the AVX2 file, only
// functions marked ORVO_VNNI or ORVO_AVXVNNI use the instruction sets, they
// are reached only after avx512VNNIAvailable() or avxVNNIAvailable() said
// yes, and no header is included under a target pragma.

#include "MLXCommon/QuantizedKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__)
// GCC 12 takes the deliberately undefined source of the unmasked AVX-512
// intrinsics for an uninitialized read once they are inlined here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#define ORVO_VNNI __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx512vnni,fma,f16c")))
#endif

namespace MLXCommon::quantized {

namespace {

// The largest value three balanced digits hold: 127 * (65536 + 256 + 1).
constexpr std::int32_t largestDigits = 8355711;

}  // namespace

bool integerKernelHandles(const PackedMatrix& m) {
    return m.bits == 4 && m.groupSize == integerGroupSize;
}

void digitsForNibbles(const float* x, std::int64_t columns, std::int8_t* digits,
                      float* blockScales) {
    const std::int64_t blocks = (columns + 127) / 128;
    std::fill(digits, digits + blocks * integerBlockBytes, std::int8_t{0});
    std::fill(blockScales, blockScales + blocks * 16, 0.0f);
    for (std::int64_t start = 0; start < columns; start += integerGroupSize) {
        const std::int64_t block = start / 128;
        const int half = static_cast<int>(start % 128 / integerGroupSize);
        float largest = 0;
        int finite = 1;
        for (int c = 0; c < integerGroupSize; ++c) {
            const float magnitude = std::fabs(x[start + c]);
            largest = magnitude > largest ? magnitude : largest;
            // False for a NaN as for an infinity.
            finite &= magnitude <= std::numeric_limits<float>::max();
        }
        // A group that is all zeros has zero digits; one that holds an
        // infinity or NaN gives NaN, as the float sums would.
        const float scale = finite ? largest / static_cast<float>(largestDigits) : std::nanf("");
        std::fill_n(blockScales + block * 16 + half * 8, 8, scale);
        if (!finite || !(largest > 0)) continue;
        const float inverse = static_cast<float>(largestDigits) / largest;
        // Column start + 2k + odd is byte k of the group's packed words, its
        // low nibble for an even column and its high one for an odd one.
        std::int8_t* out = digits + block * integerBlockBytes + half * 32;
        for (int odd = 0; odd < 2; ++odd) {
            for (int k = 0; k < integerGroupSize / 2; ++k) {
                const float scaled = x[start + 2 * k + odd] * inverse;
                std::int32_t value =
                    static_cast<std::int32_t>(scaled + (scaled < 0 ? -0.5f : 0.5f));
                value = std::clamp(value, -largestDigits, largestDigits);
                for (int digit = 0; digit < 3; ++digit) {
                    const std::int32_t low = ((value + 128) & 255) - 128;
                    value = (value - low) >> 8;
                    // The most significant digit comes first.
                    out[(2 - digit) * 128 + odd * 64 + k] = static_cast<std::int8_t>(low);
                }
            }
        }
    }
}

#if defined(__x86_64__)

namespace {

#define ORVO_VNNI_INLINE ORVO_VNNI inline __attribute__((always_inline))

// The weight blocks of 128 columns (two groups) a row is walked in.
inline std::int64_t blocksOf(const PackedMatrix& m) {
    return (m.columns + 127) / 128;
}

// Where each of `rows` activation rows from `q0` keeps its digits, block
// scales and group sums, for both widths of the kernel.
template <int rows>
struct ActivationRows {
    ActivationRows(const PackedMatrix& m, const Activations& a, std::int64_t q0) {
        const std::int64_t blocks = blocksOf(m);
        for (int q = 0; q < rows; ++q) {
            digits[q] = a.digits + (q0 + q) * blocks * integerBlockBytes;
            blockScales[q] = a.blockScales + (q0 + q) * blocks * 16;
            sums[q] = a.groupSums + (q0 + q) * m.groups;
        }
    }
    const std::int8_t* digits[rows] = {};
    const float* blockScales[rows] = {};
    const float* sums[rows] = {};
};

ORVO_VNNI_INLINE __m512i digitsAt(const std::int8_t* digits, int at) {
    return _mm512_loadu_si512(digits + at);
}

// The bias terms of a row: its offsets against the groups' sums of
// activations, sixteen groups at a time, into `total`.
template <int rows, ScaleType type>
ORVO_VNNI_INLINE void addBiasTerms(const PackedMatrix& m, std::int64_t base,
                                   const float* const* sums, __m512* total) {
    for (std::int64_t g = 0; g < m.groups; g += 16) {
        const __mmask16 lanes = m.groups - g >= 16
                                    ? __mmask16(0xFFFF)
                                    : static_cast<__mmask16>((1u << (m.groups - g)) - 1);
        __m512 bias;
        if constexpr (type == ScaleType::float32) {
            bias = _mm512_maskz_loadu_ps(lanes, static_cast<const float*>(m.biases) + base + g);
        } else {
            const __m256i stored = _mm256_maskz_loadu_epi16(
                lanes, static_cast<const std::uint16_t*>(m.biases) + base + g);
            if constexpr (type == ScaleType::float16) {
                bias = _mm512_cvtph_ps(stored);
            } else {
                bias = _mm512_castsi512_ps(_mm512_slli_epi32(_mm512_cvtepu16_epi32(stored), 16));
            }
        }
        for (int q = 0; q < rows; ++q) {
            total[q] = _mm512_fmadd_ps(bias, _mm512_maskz_loadu_ps(lanes, sums[q] + g), total[q]);
        }
    }
}

// The scales of groups `g` and g + 1 (when `both`) of a row, the first in
// lanes 0 to 7 and the second in lanes 8 to 15, as floats.
template <ScaleType type>
ORVO_VNNI_INLINE __m512 scalePair(const void* values, std::int64_t index, bool both) {
    if constexpr (type == ScaleType::float32) {
        const float* at = static_cast<const float*>(values) + index;
        const __m512 first = _mm512_set1_ps(at[0]);
        return both ? _mm512_mask_blend_ps(0xFF00, first, _mm512_set1_ps(at[1])) : first;
    } else {
        const std::uint16_t* at = static_cast<const std::uint16_t*>(values) + index;
        const __m256i first = _mm256_set1_epi16(static_cast<short>(at[0]));
        const __m256i stored =
            both ? _mm256_mask_blend_epi16(0xFF00, first,
                                           _mm256_set1_epi16(static_cast<short>(at[1])))
                 : first;
        if constexpr (type == ScaleType::float16) {
            return _mm512_cvtph_ps(stored);
        } else {
            return _mm512_castsi512_ps(_mm512_slli_epi32(_mm512_cvtepu16_epi32(stored), 16));
        }
    }
}

// Output rows [firstRow, endRow) for activation rows [q0, q0 + rows). Each
// 64 bytes of a weight row are two groups: their low nibbles and their
// high ones, each a vector of 64 bytes, meet the digits in three dot
// products apiece, the more significant sums shifted up between digits,
// so that each lane ends with one exact sum of eight columns of one group.
template <int rows, ScaleType type>
ORVO_VNNI void rowBlock(const PackedMatrix& m, const Activations& a, std::int64_t q0,
                        std::int64_t firstRow, std::int64_t endRow, float* out,
                        std::int64_t outStride) {
    const std::int64_t blocks = blocksOf(m);
    const ActivationRows<rows> in(m, a, q0);
    const auto& digits = in.digits;
    const auto& blockScales = in.blockScales;
    const auto& sums = in.sums;
    const __m512i lowNibbles = _mm512_set1_epi8(0x0F);
    // A last block of one group reads its 32 bytes and leaves the rest zero.
    const bool partial = m.columns % 128 != 0;
    for (std::int64_t r = firstRow; r < endRow; ++r) {
        const std::uint8_t* row = m.words + r * m.rowBytes;
        const std::int64_t base = r * m.groups;
        prefetchRow(m, r + prefetchDistance, endRow);
        __m512 total[rows];
        for (int q = 0; q < rows; ++q) total[q] = _mm512_setzero_ps();
        addBiasTerms<rows, type>(m, base, sums, total);
        for (std::int64_t b = 0; b < blocks; ++b) {
            const bool whole = !partial || b + 1 < blocks;
            const __m512i bytes = whole ? _mm512_loadu_si512(row + b * 64)
                                        : _mm512_maskz_loadu_epi8(0xFFFFFFFFull, row + b * 64);
            const __m512i even = _mm512_and_si512(bytes, lowNibbles);
            const __m512i odd = _mm512_and_si512(_mm512_srli_epi16(bytes, 4), lowNibbles);
            const __m512 scale = scalePair<type>(m.scales, base + 2 * b, whole);
#pragma GCC unroll 4
            for (int q = 0; q < rows; ++q) {
                const std::int8_t* d = digits[q] + b * integerBlockBytes;
                __m512i sum = _mm512_dpbusd_epi32(_mm512_setzero_si512(), even, digitsAt(d, 0));
                sum = _mm512_dpbusd_epi32(sum, odd, digitsAt(d, 64));
                sum = _mm512_slli_epi32(sum, 8);
                sum = _mm512_dpbusd_epi32(sum, even, digitsAt(d, 128));
                sum = _mm512_dpbusd_epi32(sum, odd, digitsAt(d, 192));
                sum = _mm512_slli_epi32(sum, 8);
                sum = _mm512_dpbusd_epi32(sum, even, digitsAt(d, 256));
                sum = _mm512_dpbusd_epi32(sum, odd, digitsAt(d, 320));
                const __m512 factor =
                    _mm512_mul_ps(scale, _mm512_loadu_ps(blockScales[q] + b * 16));
                total[q] = _mm512_fmadd_ps(_mm512_cvtepi32_ps(sum), factor, total[q]);
            }
        }
        for (int q = 0; q < rows; ++q) {
            out[(q0 + q) * outStride + r - firstRow] = _mm512_reduce_add_ps(total[q]);
        }
    }
}

// Up to four activation rows share one walk over the weights, as in the
// float kernel.
template <ScaleType type>
ORVO_VNNI void rowsOf(const PackedMatrix& m, const Activations& a, std::int64_t firstRow,
                      std::int64_t endRow, float* out, std::int64_t outStride) {
    std::int64_t q0 = 0;
    for (; a.count - q0 >= 4; q0 += 4) {
        rowBlock<4, type>(m, a, q0, firstRow, endRow, out, outStride);
    }
    switch (a.count - q0) {
        case 3:
            return rowBlock<3, type>(m, a, q0, firstRow, endRow, out, outStride);
        case 2:
            return rowBlock<2, type>(m, a, q0, firstRow, endRow, out, outStride);
        case 1:
            return rowBlock<1, type>(m, a, q0, firstRow, endRow, out, outStride);
        default:
            return;
    }
}

// The same on the 256-bit dot products of AVX-VNNI, for processors that
// have them without AVX-512: one group (32 bytes) per step, its low and
// high nibbles against its half of the block's digits.
#define ORVO_AVXVNNI __attribute__((target("avx2,fma,f16c,avxvnni")))

template <ScaleType type>
ORVO_AVXVNNI inline float scalarScale(const void* values, std::int64_t index) {
    if constexpr (type == ScaleType::float32) {
        return static_cast<const float*>(values)[index];
    } else if constexpr (type == ScaleType::float16) {
        return _cvtsh_ss(static_cast<const std::uint16_t*>(values)[index]);
    } else {
        return bfloat16ToFloat(static_cast<const std::uint16_t*>(values)[index]);
    }
}

ORVO_AVXVNNI inline __m256i digitsAt256(const std::int8_t* digits, int at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(digits + at));
}

ORVO_AVXVNNI inline float horizontalSum256(__m256 v) {
    __m128 s = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    s = _mm_add_ps(s, _mm_movehl_ps(s, s));
    s = _mm_add_ss(s, _mm_movehdup_ps(s));
    return _mm_cvtss_f32(s);
}

template <int rows, ScaleType type>
ORVO_AVXVNNI void rowBlock256(const PackedMatrix& m, const Activations& a, std::int64_t q0,
                              std::int64_t firstRow, std::int64_t endRow, float* out,
                              std::int64_t outStride) {
    const ActivationRows<rows> in(m, a, q0);
    const auto& digits = in.digits;
    const auto& blockScales = in.blockScales;
    const auto& sums = in.sums;
    const __m256i lowNibbles = _mm256_set1_epi8(0x0F);
    for (std::int64_t r = firstRow; r < endRow; ++r) {
        const std::uint8_t* row = m.words + r * m.rowBytes;
        const std::int64_t base = r * m.groups;
        prefetchRow(m, r + prefetchDistance, endRow);
        __m256 total[rows];
        float offset[rows];
        for (int q = 0; q < rows; ++q) {
            total[q] = _mm256_setzero_ps();
            offset[q] = 0;
        }
        for (std::int64_t g = 0; g < m.groups; ++g) {
            const __m256i bytes =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + g * 32));
            const __m256i even = _mm256_and_si256(bytes, lowNibbles);
            const __m256i odd = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), lowNibbles);
            const __m256 scale = _mm256_set1_ps(scalarScale<type>(m.scales, base + g));
            const float bias = scalarScale<type>(m.biases, base + g);
            const std::int64_t b = g / 2;
            const int half = static_cast<int>(g % 2) * 32;
#pragma GCC unroll 4
            for (int q = 0; q < rows; ++q) {
                const std::int8_t* d = digits[q] + b * integerBlockBytes + half;
                __m256i sum =
                    _mm256_dpbusd_avx_epi32(_mm256_setzero_si256(), even, digitsAt256(d, 0));
                sum = _mm256_dpbusd_avx_epi32(sum, odd, digitsAt256(d, 64));
                sum = _mm256_slli_epi32(sum, 8);
                sum = _mm256_dpbusd_avx_epi32(sum, even, digitsAt256(d, 128));
                sum = _mm256_dpbusd_avx_epi32(sum, odd, digitsAt256(d, 192));
                sum = _mm256_slli_epi32(sum, 8);
                sum = _mm256_dpbusd_avx_epi32(sum, even, digitsAt256(d, 256));
                sum = _mm256_dpbusd_avx_epi32(sum, odd, digitsAt256(d, 320));
                const __m256 factor =
                    _mm256_mul_ps(scale, _mm256_loadu_ps(blockScales[q] + b * 16 + half / 4));
                total[q] = _mm256_fmadd_ps(_mm256_cvtepi32_ps(sum), factor, total[q]);
                offset[q] += bias * sums[q][g];
            }
        }
        for (int q = 0; q < rows; ++q) {
            out[(q0 + q) * outStride + r - firstRow] = horizontalSum256(total[q]) + offset[q];
        }
    }
}

// Two activation rows share one walk, as in the AVX2 float kernel.
template <ScaleType type>
ORVO_AVXVNNI void rowsOf256(const PackedMatrix& m, const Activations& a, std::int64_t firstRow,
                            std::int64_t endRow, float* out, std::int64_t outStride) {
    for (std::int64_t q0 = 0; q0 < a.count; q0 += 2) {
        if (a.count - q0 == 1) {
            rowBlock256<1, type>(m, a, q0, firstRow, endRow, out, outStride);
        } else {
            rowBlock256<2, type>(m, a, q0, firstRow, endRow, out, outStride);
        }
    }
}

}  // namespace

bool avxVNNIAvailable() {
    static const bool available = avx2Available() && __builtin_cpu_supports("avxvnni");
    return available;
}

void avxIntegerRows(const PackedMatrix& m, const Activations& a, std::int64_t firstRow,
                    std::int64_t endRow, float* out, std::int64_t outStride) {
    switch (m.scaleType) {
        case ScaleType::float32:
            return rowsOf256<ScaleType::float32>(m, a, firstRow, endRow, out, outStride);
        case ScaleType::float16:
            return rowsOf256<ScaleType::float16>(m, a, firstRow, endRow, out, outStride);
        case ScaleType::bfloat16:
            return rowsOf256<ScaleType::bfloat16>(m, a, firstRow, endRow, out, outStride);
    }
}

bool avx512VNNIAvailable() {
    static const bool available = avx512Available() && __builtin_cpu_supports("avx512vnni");
    return available;
}

void avx512IntegerRows(const PackedMatrix& m, const Activations& a, std::int64_t firstRow,
                       std::int64_t endRow, float* out, std::int64_t outStride) {
    switch (m.scaleType) {
        case ScaleType::float32:
            return rowsOf<ScaleType::float32>(m, a, firstRow, endRow, out, outStride);
        case ScaleType::float16:
            return rowsOf<ScaleType::float16>(m, a, firstRow, endRow, out, outStride);
        case ScaleType::bfloat16:
            return rowsOf<ScaleType::bfloat16>(m, a, firstRow, endRow, out, outStride);
    }
}

#else

bool avxVNNIAvailable() {
    return false;
}

void avxIntegerRows(const PackedMatrix& m, const Activations& a, std::int64_t firstRow,
                    std::int64_t endRow, float* out, std::int64_t outStride) {
    portableRows(m, a, firstRow, endRow, out, outStride);
}

bool avx512VNNIAvailable() {
    return false;
}

void avx512IntegerRows(const PackedMatrix& m, const Activations& a, std::int64_t firstRow,
                       std::int64_t endRow, float* out, std::int64_t outStride) {
    portableRows(m, a, firstRow, endRow, out, outStride);
}

#endif

}  // namespace MLXCommon::quantized
