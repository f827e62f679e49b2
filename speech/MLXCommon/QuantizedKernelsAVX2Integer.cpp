// The 4-bit row kernel on AVX2 without VNNI: the integer kernels' digits
// (digitsForNibbles) against the nibbles in bytes, on AVX2's byte
// multiply-adds. The float kernel widens every nibble to a float and spends
// four instructions on each eight columns: one core computes slower than it
// reads, so that a 4-bit product takes as long as an 8-bit one. Here one
// multiply-add takes 32 columns of one digit, and the sums stay exact
// integers up to one conversion per sixteen columns.
// Each step takes two groups at once, the halves of their bytes interleaved
// eight at a time, so that every 16-bit lane belongs to one group all
// through the step: the four products of a digit add up in 16 bits before
// they are widened, once for the two groups (widening each group alone took
// a third of the kernel's multiplies). Interleaving within 128-bit lanes
// costs two cheap shuffles a pair, where swapping 128-bit halves cost about
// twice as much. Each pair's sums meet their scales spread across its lanes
// in one multiply-add, and the lanes add up once per row: adding them
// across per group took three horizontal adds for every eight groups, about
// a tenth of the kernel. This core reaches the vector units at some two
// operations a cycle and a 4-bit product is bound by it, not by memory, so
// every operation taken off a step is taken off the product.
// As in the AVX2 file, only functions marked ORVO_AVX2 use the instruction
// set, they are reached only after avx2Available() said yes, and no header is
// included under a target pragma.

#include "MLXCommon/VectorKernelSupport.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define ORVO_AVX2 __attribute__((target("avx2,fma,f16c")))
#define ORVO_AVX2_INLINE ORVO_AVX2 inline __attribute__((always_inline))
#endif

namespace MLXCommon::quantized {

void groupScalesOfDigits(const float* blockScales, std::int64_t groups, float* out) {
    for (std::int64_t g = 0; g < groups; ++g) out[g] = blockScales[g / 2 * 16 + g % 2 * 8];
}

void pairDigitsForAVX2(std::int8_t* digits, std::int64_t blocks) {
    // Each digit's 128 bytes of a block hold sixteen runs of 8: the first
    // group's even columns (four runs), the second's, then the odd columns
    // alike. The kernel reads the first and third run of each group's even
    // columns side by side, those of the odd columns, then the second and
    // fourth runs alike.
    constexpr int order[16] = {0, 4, 2, 6, 8, 12, 10, 14, 1, 5, 3, 7, 9, 13, 11, 15};
    std::int8_t runs[128];
    for (std::int64_t plane = 0; plane < blocks * integerDigits; ++plane) {
        std::int8_t* at = digits + plane * 128;
        std::memcpy(runs, at, sizeof runs);
        for (int k = 0; k < 16; ++k) std::memcpy(at + 8 * k, runs + 8 * order[k], 8);
    }
}

#if defined(__x86_64__)

namespace {

// Where each of `rows` activation rows from `q0` keeps its digits, its
// groups' digit scales and its group sums.
template <int rows>
struct DigitRows {
    DigitRows(const PackedMatrix& m, const Activations& a, std::int64_t q0) {
        const std::int64_t blocks = (m.columns + 127) / 128;
        for (int q = 0; q < rows; ++q) {
            digits[q] = a.digits + (q0 + q) * blocks * integerBlockBytes;
            scales[q] = a.groupScales + (q0 + q) * m.groups;
            sums[q] = a.groupSums + (q0 + q) * m.groups;
        }
    }
    const std::int8_t* digits[rows] = {};
    const float* scales[rows] = {};
    const float* sums[rows] = {};
};

ORVO_AVX2_INLINE __m256i digitsAt(const std::int8_t* digits, int at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(digits + at));
}

// The low and high nibbles of groups g and g + 1 (or g alone, its partner's
// lanes zero, when it is the row's last): in each 128-bit lane the first 8
// bytes of g's half of it beside the first 8 of g + 1's, then the other 8 of
// each. The 16-bit lanes 0-3 of each 128-bit lane are g's, 4-7 g + 1's.
struct PairNibbles {
    __m256i firstLow;
    __m256i firstHigh;
    __m256i secondLow;
    __m256i secondHigh;
};

ORVO_AVX2_INLINE PairNibbles pairNibblesOf(const std::uint8_t* row, std::int64_t g, bool pair) {
    const __m256i lowNibbles = _mm256_set1_epi8(0x0F);
    const __m256i one = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + g * 32));
    const __m256i other =
        pair ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + g * 32 + 32))
             : _mm256_setzero_si256();
    const __m256i first = _mm256_unpacklo_epi64(one, other);
    const __m256i second = _mm256_unpackhi_epi64(one, other);
    return {_mm256_and_si256(first, lowNibbles),
            _mm256_and_si256(_mm256_srli_epi16(first, 4), lowNibbles),
            _mm256_and_si256(second, lowNibbles),
            _mm256_and_si256(_mm256_srli_epi16(second, 4), lowNibbles)};
}

// One digit's products of a pair in 16-bit lanes: four byte multiply-adds of
// two products of at most 15 * 128 each, at most 15360.
ORVO_AVX2_INLINE __m256i digitSum(const PairNibbles& n, const std::int8_t* d) {
    return _mm256_add_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(n.firstLow, digitsAt(d, 0)),
                                             _mm256_maddubs_epi16(n.firstHigh, digitsAt(d, 32))),
                            _mm256_add_epi16(_mm256_maddubs_epi16(n.secondLow, digitsAt(d, 64)),
                                             _mm256_maddubs_epi16(n.secondHigh, digitsAt(d, 96))));
}

// The exact sums of a pair of groups, lanes 0, 1, 4 and 5 the first group's
// and the others the second's, each over 16 columns: at most 16 * 15 * 32639,
// below 2^24, so that they become floats exactly. `d` is the pair's block of
// digits in the order pairDigitsForAVX2 leaves them, the more significant
// digit first.
ORVO_AVX2_INLINE __m256 pairSum(const PairNibbles& n, const std::int8_t* d) {
    return _mm256_cvtepi32_ps(
        _mm256_add_epi32(_mm256_madd_epi16(digitSum(n, d), _mm256_set1_epi16(256)),
                         _mm256_madd_epi16(digitSum(n, d + 128), _mm256_set1_epi16(1))));
}

// The block of digits of groups g and g + 1 (g even) of one activation row.
ORVO_AVX2_INLINE const std::int8_t* pairDigits(const std::int8_t* digits, std::int64_t g) {
    return digits + (g >> 1) * integerBlockBytes;
}

// Scales of a pair's lanes: lanes 0, 1, 4 and 5 of the pair of `scales` k
// and k + 1 (k = 2 * pair), the others its second.
ORVO_AVX2_INLINE __m256 spreadOverPair(__m256 scales, int pair) {
    const int k = 2 * pair;
    return _mm256_permutevar8x32_ps(scales,
                                    _mm256_setr_epi32(k, k, k + 1, k + 1, k, k, k + 1, k + 1));
}

// Rows ahead of the one the kernel reads whose words, scales and offsets it
// asks for, into the second level of the cache: one core streamed a product
// from memory some 13 % faster so.
constexpr std::int64_t prefetchAhead = 8;

// Output rows [firstRow, endRow) for activation rows [q0, q0 + rows). Each
// run of eight groups multiplies its weight scales by the digits' scales
// once; every pair's sums meet their two scales spread over its lanes in a
// multiply-add (into two totals, alternately, so that the adds overlap),
// and the offsets meet the group sums in one more. The last groups of a row
// short of a run of eight go a pair at a time, a last odd group alone.
template <int rows, ScaleType type>
ORVO_AVX2 void rowBlock(const PackedMatrix& m, const Activations& a, std::int64_t q0,
                        std::int64_t firstRow, std::int64_t endRow, float* out,
                        std::int64_t outStride) {
    const DigitRows<rows> in(m, a, q0);
    const std::int64_t wholeGroups = m.groups / 8 * 8;
    for (std::int64_t r = firstRow; r < endRow; ++r) {
        const std::uint8_t* row = m.words + r * m.rowBytes;
        const std::int64_t base = r * m.groups;
        prefetchRow(m, r + prefetchAhead, endRow);
        __m256 total[rows][2];
        for (int q = 0; q < rows; ++q) total[q][0] = total[q][1] = _mm256_setzero_ps();
        for (std::int64_t g = 0; g < wholeGroups; g += 8) {
            const __m256 scales = eightScales<type>(m.scales, base + g);
            const __m256 biases = eightScales<type>(m.biases, base + g);
            __m256 both[rows];
#pragma GCC unroll 2
            for (int q = 0; q < rows; ++q) {
                both[q] = _mm256_mul_ps(scales, _mm256_loadu_ps(in.scales[q] + g));
                total[q][0] = _mm256_fmadd_ps(biases, _mm256_loadu_ps(in.sums[q] + g), total[q][0]);
            }
#pragma GCC unroll 4
            for (int pair = 0; pair < 4; ++pair) {
                const PairNibbles nibbles = pairNibblesOf(row, g + 2 * pair, true);
#pragma GCC unroll 2
                for (int q = 0; q < rows; ++q) {
                    const __m256 sums = pairSum(nibbles, pairDigits(in.digits[q], g + 2 * pair));
                    total[q][pair % 2] =
                        _mm256_fmadd_ps(sums, spreadOverPair(both[q], pair), total[q][pair % 2]);
                }
            }
        }
        for (std::int64_t g = wholeGroups; g < m.groups; g += 2) {
            const bool pair = g + 1 < m.groups;
            const PairNibbles nibbles = pairNibblesOf(row, g, pair);
            const float firstScale = scaleAt<type>(m.scales, base + g);
            const float secondScale = pair ? scaleAt<type>(m.scales, base + g + 1) : 0.0f;
            for (int q = 0; q < rows; ++q) {
                const float first = firstScale * in.scales[q][g];
                const float second = pair ? secondScale * in.scales[q][g + 1] : 0.0f;
                const __m256 spread =
                    _mm256_setr_ps(first, first, second, second, first, first, second, second);
                total[q][1] = _mm256_fmadd_ps(pairSum(nibbles, pairDigits(in.digits[q], g)), spread,
                                              total[q][1]);
            }
        }
        for (int q = 0; q < rows; ++q) {
            float offsets = 0;
            for (std::int64_t g = wholeGroups; g < m.groups; ++g) {
                offsets += scaleAt<type>(m.biases, base + g) * in.sums[q][g];
            }
            out[(q0 + q) * outStride + r - firstRow] =
                horizontalSum(_mm256_add_ps(total[q][0], total[q][1])) + offsets;
        }
    }
}

// Two activation rows share one walk over the weights, as in the float
// kernel.
template <ScaleType type>
ORVO_AVX2 void rowsOf(const PackedMatrix& m, const Activations& a, std::int64_t firstRow,
                      std::int64_t endRow, float* out, std::int64_t outStride) {
    for (std::int64_t q0 = 0; q0 < a.count; q0 += 2) {
        if (a.count - q0 == 1) {
            rowBlock<1, type>(m, a, q0, firstRow, endRow, out, outStride);
        } else {
            rowBlock<2, type>(m, a, q0, firstRow, endRow, out, outStride);
        }
    }
}

}  // namespace

void avx2IntegerRows(const PackedMatrix& m, const Activations& a, std::int64_t firstRow,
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

void avx2IntegerRows(const PackedMatrix& m, const Activations& a, std::int64_t firstRow,
                     std::int64_t endRow, float* out, std::int64_t outStride) {
    portableRows(m, a, firstRow, endRow, out, outStride);
}

#endif

}  // namespace MLXCommon::quantized
