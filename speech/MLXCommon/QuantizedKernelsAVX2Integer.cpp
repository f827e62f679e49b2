// The 4-bit row kernel on AVX2 without VNNI: the integer kernels' digits
// (digitsForNibbles) against the nibbles in bytes, on AVX2's byte
// multiply-adds. The float kernel widens every nibble to a float and spends
// four instructions on each eight columns: one core computes slower than it
// reads, so that a 4-bit product takes as long as an 8-bit one. Here one
// multiply-add takes 32 columns of one digit, the sums stay exact integers up
// to one conversion per sixteen columns, and eight groups' sums are added
// across their lanes together and scaled by one multiply-add.
// As in the AVX2 file, only functions marked ORVO_AVX2 use the instruction
// set, they are reached only after avx2Available() said yes, and no header is
// included under a target pragma.

#include "MLXCommon/QuantizedKernels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define ORVO_AVX2 __attribute__((target("avx2,fma,f16c")))
#define ORVO_AVX2_INLINE ORVO_AVX2 inline __attribute__((always_inline))
#endif

namespace MLXCommon::quantized {

void groupScalesOfDigits(const float* blockScales, std::int64_t groups, float* out) {
    for (std::int64_t g = 0; g < groups; ++g) out[g] = blockScales[g / 2 * 16 + g % 2 * 8];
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

// The exact sum of one group's 64 columns in eight lanes: its low nibbles
// (even columns) and high ones (odd columns) against the three digits of
// their activations, most significant first. A byte multiply-add sums two
// products of at most 15 * 128 into 16 bits; two of them (even and odd
// columns) at most 7680. Pairs of those widen to 32 bits, each digit's 256
// times the next, so that a lane holds at most 8 * 15 * 128 * 65793, about
// 1.01e9: two lanes still add without overflow.
ORVO_AVX2_INLINE __m256i groupSum(__m256i even, __m256i odd, const std::int8_t* d) {
    const __m256i high = _mm256_add_epi16(_mm256_maddubs_epi16(even, digitsAt(d, 0)),
                                          _mm256_maddubs_epi16(odd, digitsAt(d, 64)));
    const __m256i middle = _mm256_add_epi16(_mm256_maddubs_epi16(even, digitsAt(d, 128)),
                                            _mm256_maddubs_epi16(odd, digitsAt(d, 192)));
    const __m256i low = _mm256_add_epi16(_mm256_maddubs_epi16(even, digitsAt(d, 256)),
                                         _mm256_maddubs_epi16(odd, digitsAt(d, 320)));
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i upper = _mm256_add_epi32(_mm256_madd_epi16(high, _mm256_set1_epi16(256)),
                                           _mm256_madd_epi16(middle, ones));
    return _mm256_add_epi32(_mm256_slli_epi32(upper, 8), _mm256_madd_epi16(low, ones));
}

// Group g's digits of one activation row: block g / 2, its first or second
// half of each 64 bytes.
ORVO_AVX2_INLINE const std::int8_t* groupDigits(const std::int8_t* digits, std::int64_t g) {
    const auto group = static_cast<std::uint64_t>(g);
    return digits + (group >> 1) * integerBlockBytes + (group & 1) * 32;
}

// Eight values of a row's scales or offsets from `index`, as floats.
template <ScaleType type>
ORVO_AVX2_INLINE __m256 eightScales(const void* values, std::int64_t index) {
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

template <ScaleType type>
ORVO_AVX2_INLINE float scaleAt(const void* values, std::int64_t index) {
    if constexpr (type == ScaleType::float32) {
        return static_cast<const float*>(values)[index];
    } else if constexpr (type == ScaleType::float16) {
        return _cvtsh_ss(static_cast<const std::uint16_t*>(values)[index]);
    } else {
        return bfloat16ToFloat(static_cast<const std::uint16_t*>(values)[index]);
    }
}

ORVO_AVX2_INLINE float horizontalSum(__m256 v) {
    __m128 s = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    s = _mm_add_ps(s, _mm_movehl_ps(s, s));
    s = _mm_add_ss(s, _mm_movehdup_ps(s));
    return _mm_cvtss_f32(s);
}

// The low and high nibbles of group g's 32 bytes.
struct Nibbles {
    __m256i even;
    __m256i odd;
};

ORVO_AVX2_INLINE Nibbles nibblesOf(const std::uint8_t* row, std::int64_t g) {
    const __m256i lowNibbles = _mm256_set1_epi8(0x0F);
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + g * 32));
    return {_mm256_and_si256(bytes, lowNibbles),
            _mm256_and_si256(_mm256_srli_epi16(bytes, 4), lowNibbles)};
}

// Output rows [firstRow, endRow) for activation rows [q0, q0 + rows). Each
// eight groups' lane sums become one vector of their eight totals: pairs
// added as integers, then converted, then added in floats; that vector
// meets the groups' scales times the digits' scales, and the offsets meet
// the group sums, in two multiply-adds. A last run of fewer than eight
// groups goes one group at a time.
template <int rows, ScaleType type>
ORVO_AVX2 void rowBlock(const PackedMatrix& m, const Activations& a, std::int64_t q0,
                        std::int64_t firstRow, std::int64_t endRow, float* out,
                        std::int64_t outStride) {
    const DigitRows<rows> in(m, a, q0);
    const std::int64_t wholeGroups = m.groups / 8 * 8;
    for (std::int64_t r = firstRow; r < endRow; ++r) {
        const std::uint8_t* row = m.words + r * m.rowBytes;
        const std::int64_t base = r * m.groups;
        prefetchRow(m, r + prefetchDistance, endRow);
        __m256 total[rows];
        for (int q = 0; q < rows; ++q) total[q] = _mm256_setzero_ps();
        for (std::int64_t g = 0; g < wholeGroups; g += 8) {
            __m256 pairs[rows][4];
#pragma GCC unroll 4
            for (int pair = 0; pair < 4; ++pair) {
                const Nibbles first = nibblesOf(row, g + 2 * pair);
                const Nibbles second = nibblesOf(row, g + 2 * pair + 1);
#pragma GCC unroll 2
                for (int q = 0; q < rows; ++q) {
                    // The pair's block of digits, its first half the first
                    // group's.
                    const std::int8_t* block = groupDigits(in.digits[q], g + 2 * pair);
                    const __m256i one = groupSum(first.even, first.odd, block);
                    const __m256i other = groupSum(second.even, second.odd, block + 32);
                    // Lanes 0-1 and 4-5 the first group's, 2-3 and 6-7 the
                    // second's.
                    pairs[q][pair] = _mm256_cvtepi32_ps(_mm256_hadd_epi32(one, other));
                }
            }
            const __m256 scales = eightScales<type>(m.scales, base + g);
            const __m256 biases = eightScales<type>(m.biases, base + g);
#pragma GCC unroll 2
            for (int q = 0; q < rows; ++q) {
                // Lanes 0-3 groups g to g + 3 and lanes 4-7 the same, each
                // half of their columns; then halves of g to g + 3 and of
                // g + 4 to g + 7 side by side.
                const __m256 low = _mm256_hadd_ps(pairs[q][0], pairs[q][1]);
                const __m256 high = _mm256_hadd_ps(pairs[q][2], pairs[q][3]);
                const __m256 sums = _mm256_add_ps(_mm256_permute2f128_ps(low, high, 0x20),
                                                  _mm256_permute2f128_ps(low, high, 0x31));
                const __m256 factors = _mm256_mul_ps(scales, _mm256_loadu_ps(in.scales[q] + g));
                total[q] = _mm256_fmadd_ps(sums, factors, total[q]);
                total[q] = _mm256_fmadd_ps(biases, _mm256_loadu_ps(in.sums[q] + g), total[q]);
            }
        }
        float rest[rows] = {};
        for (std::int64_t g = wholeGroups; g < m.groups; ++g) {
            const Nibbles nibbles = nibblesOf(row, g);
            const float scale = scaleAt<type>(m.scales, base + g);
            const float bias = scaleAt<type>(m.biases, base + g);
            for (int q = 0; q < rows; ++q) {
                const __m256 sum = _mm256_cvtepi32_ps(
                    groupSum(nibbles.even, nibbles.odd, groupDigits(in.digits[q], g)));
                rest[q] += horizontalSum(sum) * (scale * in.scales[q][g]) + bias * in.sums[q][g];
            }
        }
        for (int q = 0; q < rows; ++q) {
            out[(q0 + q) * outStride + r - firstRow] = horizontalSum(total[q]) + rest[q];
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
