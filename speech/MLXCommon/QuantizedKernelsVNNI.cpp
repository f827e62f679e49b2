// The 4-bit row kernel on AVX-512 VNNI. Unpacking nibbles into floats costs
// more instructions than reading them costs time, even sixteen lanes wide;
// in bytes they unpack with one mask and one shift, and one integer dot
// product multiplies 64 of them. The activations become integers for it,
// two signed byte digits of a 16-bit value per column against the largest
// of its group; the digits' sums are exact, and small enough (eight columns
// of 15 * 32639 a lane, below 2^24) that they become floats exactly.
// A 256-bit form does the same on AVX-VNNI. As in the AVX2 file, only
// functions marked ORVO_VNNI or ORVO_AVXVNNI use the instruction sets, they
// are reached only after avx512VNNIAvailable() or avxVNNIAvailable() said
// yes, and no header is included under a target pragma.

#include "MLXCommon/VectorKernelSupport.h"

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

bool integerKernelHandles(int bits, int groupSize) {
    return bits == 4 && groupSize == integerGroupSize;
}

bool integerKernelHandles(const PackedMatrix& m) {
    return integerKernelHandles(m.bits, m.groupSize);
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
        const float scale =
            finite ? largest / static_cast<float>(largestDigitValue) : std::nanf("");
        std::fill_n(blockScales + block * 16 + half * 8, 8, scale);
        if (!finite || !(largest > 0)) continue;
        const float inverse = static_cast<float>(largestDigitValue) / largest;
        // Column start + 2k + odd is byte k of the group's packed words, its
        // low nibble for an even column and its high one for an odd one.
        std::int8_t* out = digits + block * integerBlockBytes + half * 32;
        for (int odd = 0; odd < 2; ++odd) {
            for (int k = 0; k < integerGroupSize / 2; ++k) {
                const float scaled = x[start + 2 * k + odd] * inverse;
                std::int32_t value =
                    static_cast<std::int32_t>(scaled + (scaled < 0 ? -0.5f : 0.5f));
                value = std::clamp(value, -largestDigitValue, largestDigitValue);
                for (int digit = 0; digit < integerDigits; ++digit) {
                    const std::int32_t low = ((value + 128) & 255) - 128;
                    value = (value - low) >> 8;
                    // The most significant digit comes first.
                    out[(integerDigits - 1 - digit) * 128 + odd * 64 + k] =
                        static_cast<std::int8_t>(low);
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

// Asks for the cache line at `at` into the first level of the cache, as
// prefetchLine does into the second; `at` may lie past the words, which a
// prefetch never faults on.
inline __attribute__((always_inline)) void prefetchLineNear(const void* at) {
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(at)));
}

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
// lanes 0 to 7 and the second in lanes 8 to 15, as floats; without the
// second, lanes 8 to 15 are zero. Both are read in one load and spread in
// one or two steps: this runs once per 128 weights, and broadcasting each
// scale apart cost some 6 % of the loop.
template <ScaleType type>
ORVO_VNNI_INLINE __m512 scalePair(const void* values, std::int64_t index, bool both) {
    if (!both) return _mm512_maskz_mov_ps(0x00FF, _mm512_set1_ps(scaleAt<type>(values, index)));
    if constexpr (type == ScaleType::float32) {
        const float* at = static_cast<const float*>(values) + index;
        // Two floats need only their own alignment: an unaligned 8-byte load.
        const __m128 pair = _mm_castsi128_ps(_mm_loadu_si64(at));
        return _mm512_permutexvar_ps(
            _mm512_set_epi32(1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0),
            _mm512_castps128_ps512(pair));
    } else {
        const __m128i pair = _mm_loadu_si32(static_cast<const std::uint16_t*>(values) + index);
        if constexpr (type == ScaleType::float16) {
            // Lanes 0 to 7 take bytes 0 and 1 of the pair, lanes 8 to 15
            // bytes 2 and 3.
            const __m256i control = _mm256_set_epi8(3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2,
                                                    1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0);
            return _mm512_cvtph_ps(_mm256_shuffle_epi8(_mm256_broadcastd_epi32(pair), control));
        } else {
            // A bfloat16 is the high half of its float: the first scale is
            // shifted up in lanes 0 to 7, the second kept in place in 8 to 15.
            const __m512i spread = _mm512_broadcastd_epi32(pair);
            const __m512i second =
                _mm512_and_si512(spread, _mm512_set1_epi32(static_cast<int>(0xFFFF0000u)));
            return _mm512_castsi512_ps(_mm512_mask_slli_epi32(second, 0x00FF, spread, 16));
        }
    }
}

// The sums of the lanes of `first` and `second`, in lanes 0 and 1. Each
// sum is made in the same order whatever the other vector holds, so that a
// row's product does not depend on whether it was reduced beside another.
ORVO_VNNI_INLINE __m128 laneSums(__m512 first, __m512 second) {
    const __m512 halves = _mm512_add_ps(_mm512_shuffle_f32x4(first, second, 0x44),
                                        _mm512_shuffle_f32x4(first, second, 0xEE));
    __m256 sums = _mm256_hadd_ps(_mm512_castps512_ps256(halves), _mm512_extractf32x8_ps(halves, 1));
    sums = _mm256_hadd_ps(sums, sums);
    return _mm_add_ps(_mm256_castps256_ps128(sums), _mm256_extractf128_ps(sums, 1));
}

// Output rows [firstRow, endRow) for activation rows [q0, q0 + rows),
// `walked` weight rows at a time. Each 64 bytes of a weight row are two
// groups: their low nibbles and their high ones, each a vector of 64
// bytes, meet the digits in two dot products apiece, the more significant
// digit's sums shifted up before the other's, so that each lane ends with
// one exact sum of eight columns of one group. With one activation row (a decoder's
// step), four weight rows share each load of its digits and two
// reductions: its rows are eight blocks long, and the work of a row outside
// its blocks was a fifth of the loop.
template <int rows, int walked, ScaleType type>
ORVO_VNNI void rowBlock(const PackedMatrix& m, const Activations& a, std::int64_t q0,
                        std::int64_t firstRow, std::int64_t endRow, float* out,
                        std::int64_t outStride) {
    static_assert(walked == 1 || (walked == 4 && rows == 1));
    const std::int64_t blocks = blocksOf(m);
    const ActivationRows<rows> in(m, a, q0);
    const auto& digits = in.digits;
    const auto& blockScales = in.blockScales;
    const auto& sums = in.sums;
    const __m512i lowNibbles = _mm512_set1_epi8(0x0F);
    // A last block of one group reads its 32 bytes and leaves the rest zero.
    const bool partial = m.columns % 128 != 0;
    // The rows walked side by side come from the four quarters of the
    // range, each read in one ascending stream: four streams kept the
    // memory busier than one (a third faster from memory, where the loop
    // alone is a fifth faster), and adjacent rows read in turn ran at half
    // the speed (interleaved streams the prefetcher did not follow). Each
    // stream asks for the line wordsAhead bytes past each 64 it reads, into
    // the first level of the cache: left to the hardware's prefetcher, half
    // of the loop waited on the first use of a block's words, and a
    // decoder's 4-bit step took some 15 % longer on one and four threads
    // (whole rows asked for at once into the second level, as the other
    // kernels do, made the streams a fifth slower). They also ask for the
    // scales and offsets of the row two ahead: those are read at the start
    // of each row, a few bytes from two other places, and on four and eight
    // threads a third of the loop waited on them there; asked for, a
    // decoder's 4-bit step took a tenth less on four and eight threads,
    // though some 6 % more on one.
    constexpr std::int64_t wordsAhead = 2048;
    constexpr std::int64_t scalesAhead = 2;
    const std::int64_t stride = walked > 1 ? (endRow - firstRow) / walked : 1;
    const std::int64_t last = walked > 1 ? firstRow + stride : endRow;
    for (std::int64_t r = firstRow; r < last; ++r) {
        const std::uint8_t* row[walked];
        std::int64_t base[walked];
        __m512 total[walked][rows];
#pragma GCC unroll 4
        for (int w = 0; w < walked; ++w) {
            if constexpr (walked > 1) {
                prefetchScalesOfRow(m, r + w * stride + scalesAhead, firstRow + (w + 1) * stride);
            }
            row[w] = m.words + (r + w * stride) * m.rowBytes;
            base[w] = (r + w * stride) * m.groups;
            for (int q = 0; q < rows; ++q) total[w][q] = _mm512_setzero_ps();
            addBiasTerms<rows, type>(m, base[w], sums, total[w]);
        }
        for (std::int64_t b = 0; b < blocks; ++b) {
            const bool whole = !partial || b + 1 < blocks;
            __m512i even[walked], odd[walked];
            __m512 scale[walked];
#pragma GCC unroll 4
            for (int w = 0; w < walked; ++w) {
                if constexpr (walked > 1) prefetchLineNear(row[w] + b * 64 + wordsAhead);
                const __m512i bytes = whole
                                          ? _mm512_loadu_si512(row[w] + b * 64)
                                          : _mm512_maskz_loadu_epi8(0xFFFFFFFFull, row[w] + b * 64);
                even[w] = _mm512_and_si512(bytes, lowNibbles);
                odd[w] = _mm512_and_si512(_mm512_srli_epi16(bytes, 4), lowNibbles);
                scale[w] = scalePair<type>(m.scales, base[w] + 2 * b, whole);
            }
#pragma GCC unroll 4
            for (int q = 0; q < rows; ++q) {
                const std::int8_t* d = digits[q] + b * integerBlockBytes;
                __m512i sum[walked];
#pragma GCC unroll 4
                for (int w = 0; w < walked; ++w) sum[w] = _mm512_setzero_si512();
#pragma GCC unroll 2
                for (int digit = 0; digit < integerDigits; ++digit) {
                    const __m512i evenDigits = digitsAt(d, digit * 128);
                    const __m512i oddDigits = digitsAt(d, digit * 128 + 64);
#pragma GCC unroll 4
                    for (int w = 0; w < walked; ++w) {
                        if (digit > 0) sum[w] = _mm512_slli_epi32(sum[w], 8);
                        sum[w] = _mm512_dpbusd_epi32(sum[w], even[w], evenDigits);
                        sum[w] = _mm512_dpbusd_epi32(sum[w], odd[w], oddDigits);
                    }
                }
                const __m512 activationScale = _mm512_loadu_ps(blockScales[q] + b * 16);
#pragma GCC unroll 4
                for (int w = 0; w < walked; ++w) {
                    total[w][q] =
                        _mm512_fmadd_ps(_mm512_cvtepi32_ps(sum[w]),
                                        _mm512_mul_ps(scale[w], activationScale), total[w][q]);
                }
            }
        }
        for (int q = 0; q < rows; ++q) {
            float* at = out + (q0 + q) * outStride + r - firstRow;
#pragma GCC unroll 4
            for (int w = 0; w < walked; w += 2) {
                const __m128 both = laneSums(total[w][q], total[std::min(w + 1, walked - 1)][q]);
                at[w * stride] = _mm_cvtss_f32(both);
                if (w + 1 < walked) at[(w + 1) * stride] = _mm_cvtss_f32(_mm_movehdup_ps(both));
            }
        }
    }
}

// Up to four activation rows share one walk over the weights, as in the
// float kernel; a single one walks four weight rows at a time.
template <ScaleType type>
ORVO_VNNI void rowsOf(const PackedMatrix& m, const Activations& a, std::int64_t firstRow,
                      std::int64_t endRow, float* out, std::int64_t outStride) {
    std::int64_t q0 = 0;
    for (; a.count - q0 >= 4; q0 += 4) {
        rowBlock<4, 1, type>(m, a, q0, firstRow, endRow, out, outStride);
    }
    switch (a.count - q0) {
        case 3:
            return rowBlock<3, 1, type>(m, a, q0, firstRow, endRow, out, outStride);
        case 2:
            return rowBlock<2, 1, type>(m, a, q0, firstRow, endRow, out, outStride);
        case 1: {
            constexpr int streams = avx512IntegerStreams(1);
            // The rows past a multiple of the streams go one at a time.
            const std::int64_t split = firstRow + (endRow - firstRow) / streams * streams;
            rowBlock<1, streams, type>(m, a, q0, firstRow, split, out, outStride);
            return rowBlock<1, 1, type>(m, a, q0, split, endRow, out + (split - firstRow),
                                        outStride);
        }
        default:
            return;
    }
}

// The same on the 256-bit dot products of AVX-VNNI, for processors that
// have them without AVX-512: one group (32 bytes) per step, its low and
// high nibbles against its half of the block's digits.
#define ORVO_AVXVNNI __attribute__((target("avx2,fma,f16c,avxvnni")))

ORVO_AVXVNNI inline __m256i digitsAt256(const std::int8_t* digits, int at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(digits + at));
}

// The exact sums of one group's 32 bytes against its half of a block of one
// activation row's digits, eight columns a lane.
ORVO_AVXVNNI inline __m256i groupSum256(const std::uint8_t* bytes, const std::int8_t* d) {
    const __m256i lowNibbles = _mm256_set1_epi8(0x0F);
    const __m256i packed = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i even = _mm256_and_si256(packed, lowNibbles);
    const __m256i odd = _mm256_and_si256(_mm256_srli_epi16(packed, 4), lowNibbles);
    __m256i sum = _mm256_dpbusd_avx_epi32(_mm256_setzero_si256(), even, digitsAt256(d, 0));
    sum = _mm256_dpbusd_avx_epi32(sum, odd, digitsAt256(d, 64));
    sum = _mm256_slli_epi32(sum, 8);
    sum = _mm256_dpbusd_avx_epi32(sum, even, digitsAt256(d, 128));
    return _mm256_dpbusd_avx_epi32(sum, odd, digitsAt256(d, 192));
}

// Output rows [firstRow, endRow) for activation rows [q0, q0 + rows), one
// group (32 bytes) a step. Each run of eight groups reads its weight scales
// and offsets in one load each: their products with the digits' scales are
// made once a run and spread to each group's lanes in one step, and the
// offsets meet the group sums in one multiply-add. Taking a group's scale and
// offset one value at a time, its offset added in a scalar chain, held one
// core to three quarters of the AVX2 kernel's speed. The groups' sums go into
// two totals in turn, so that the adds overlap. The groups of a row short of
// a run of eight go one at a time.
template <int rows, ScaleType type>
ORVO_AVXVNNI void rowBlock256(const PackedMatrix& m, const Activations& a, std::int64_t q0,
                              std::int64_t firstRow, std::int64_t endRow, float* out,
                              std::int64_t outStride) {
    const ActivationRows<rows> in(m, a, q0);
    const float* groupScales[rows];
    for (int q = 0; q < rows; ++q) groupScales[q] = a.groupScales + (q0 + q) * m.groups;
    const std::int64_t wholeGroups = m.groups / 8 * 8;
    // A group's digits: its block's, from the group's half of each digit.
    const auto digitsOf = [&](int q, std::int64_t g) {
        return in.digits[q] + g / 2 * integerBlockBytes + g % 2 * 32;
    };
    for (std::int64_t r = firstRow; r < endRow; ++r) {
        const std::uint8_t* row = m.words + r * m.rowBytes;
        const std::int64_t base = r * m.groups;
        prefetchRow(m, r + prefetchDistance, endRow);
        __m256 total[rows][2];
        __m256 offsets[rows];
        for (int q = 0; q < rows; ++q) {
            total[q][0] = total[q][1] = offsets[q] = _mm256_setzero_ps();
        }
        for (std::int64_t g0 = 0; g0 < wholeGroups; g0 += 8) {
            const __m256 scales = eightScales<type>(m.scales, base + g0);
            const __m256 biases = eightScales<type>(m.biases, base + g0);
            __m256 both[rows];
            for (int q = 0; q < rows; ++q) {
                both[q] = _mm256_mul_ps(scales, _mm256_loadu_ps(groupScales[q] + g0));
                offsets[q] = _mm256_fmadd_ps(biases, _mm256_loadu_ps(in.sums[q] + g0), offsets[q]);
            }
#pragma GCC unroll 8
            for (int k = 0; k < 8; ++k) {
#pragma GCC unroll 2
                for (int q = 0; q < rows; ++q) {
                    const __m256i sum = groupSum256(row + (g0 + k) * 32, digitsOf(q, g0 + k));
                    const __m256 factor = _mm256_permutevar8x32_ps(both[q], _mm256_set1_epi32(k));
                    total[q][k % 2] =
                        _mm256_fmadd_ps(_mm256_cvtepi32_ps(sum), factor, total[q][k % 2]);
                }
            }
        }
        float tail[rows] = {};
        for (std::int64_t g = wholeGroups; g < m.groups; ++g) {
            const float scale = scaleAt<type>(m.scales, base + g);
            const float bias = scaleAt<type>(m.biases, base + g);
            for (int q = 0; q < rows; ++q) {
                const __m256i sum = groupSum256(row + g * 32, digitsOf(q, g));
                total[q][1] =
                    _mm256_fmadd_ps(_mm256_cvtepi32_ps(sum),
                                    _mm256_set1_ps(scale * groupScales[q][g]), total[q][1]);
                tail[q] += bias * in.sums[q][g];
            }
        }
        for (int q = 0; q < rows; ++q) {
            out[(q0 + q) * outStride + r - firstRow] =
                horizontalSum(_mm256_add_ps(total[q][0], total[q][1])) +
                (horizontalSum(offsets[q]) + tail[q]);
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
