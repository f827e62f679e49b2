// The AVX-512 row kernels: sixteen lanes per instruction where the AVX2
// kernel has eight, and four activation rows per walk over the weights. At 4
// bits unpacking a weight costs more instructions than reading it costs time,
// so halving the instructions is what lets one core keep up with memory.
// As in the AVX2 file, only functions marked ORVO_AVX512 use the instruction
// set, they are reached only after avx512Available() said yes, and no header
// is included under a target pragma.

#include "MLXCommon/QuantizedKernels.h"

#if defined(__x86_64__)
// GCC 12 takes the deliberately undefined source of the unmasked AVX-512
// intrinsics for an uninitialized read once they are inlined here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#define ORVO_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,fma,f16c")))
#endif

namespace MLXCommon::quantized {

#if defined(__x86_64__)

namespace {

// Lanes [0, count) of sixteen, count at most 16.
ORVO_AVX512 inline __mmask16 firstLanes(std::int64_t count) {
    return count >= 16 ? __mmask16(0xFFFF) : static_cast<__mmask16>((1u << count) - 1);
}

// Scales (or offsets) from `index` on, in the lanes of `lanes`, widened to
// floats; the other lanes are zero.
template <ScaleType type>
ORVO_AVX512 inline __m512 scalesAt(const void* values, std::int64_t index, __mmask16 lanes) {
    if constexpr (type == ScaleType::float32) {
        return _mm512_maskz_loadu_ps(lanes, static_cast<const float*>(values) + index);
    } else {
        const __m256i stored =
            _mm256_maskz_loadu_epi16(lanes, static_cast<const std::uint16_t*>(values) + index);
        if constexpr (type == ScaleType::float16) {
            return _mm512_cvtph_ps(stored);
        } else {
            return _mm512_castsi512_ps(_mm512_slli_epi32(_mm512_cvtepu16_epi32(stored), 16));
        }
    }
}

// One scale in every lane.
template <ScaleType type>
ORVO_AVX512 inline __m512 broadcastScale(const void* values, std::int64_t index) {
    if constexpr (type == ScaleType::float32) {
        return _mm512_set1_ps(static_cast<const float*>(values)[index]);
    } else {
        const short stored = static_cast<const short*>(values)[index];
        if constexpr (type == ScaleType::float16) {
            return _mm512_cvtph_ps(_mm256_set1_epi16(stored));
        } else {
            return _mm512_castsi512_ps(_mm512_slli_epi32(_mm512_set1_epi16(stored), 16));
        }
    }
}

// Sixteen unsigned bytes widened to sixteen floats.
ORVO_AVX512 inline __m512 bytesToFloats(__m128i bytes) {
    return _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(bytes));
}

ORVO_AVX512 inline __m128i load16(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The group helpers are always inlined: called, they would keep their sums
// in memory rather than in registers. `fixed` is the group size when it is
// known when compiling (the common 64, whose loops then unroll), else 0.
#define ORVO_AVX512_INLINE ORVO_AVX512 inline __attribute__((always_inline))

// One group of an 8-bit row against `rows` activation rows, added to sum; a
// group that is not a multiple of sixteen ends with a masked load.
template <int rows, int fixed>
ORVO_AVX512_INLINE void group8(const std::uint8_t* w, const float* const* x, int groupSize,
                               __m512* sum) {
    const int size = fixed ? fixed : groupSize;
    int c = 0;
#pragma GCC unroll 8
    for (; c + 16 <= size; c += 16) {
        const __m512 w0 = bytesToFloats(load16(w + c));
#pragma GCC unroll 4
        for (int q = 0; q < rows; ++q) {
            sum[q] = _mm512_fmadd_ps(w0, _mm512_loadu_ps(x[q] + c), sum[q]);
        }
    }
    if (c < size) {
        const __mmask16 lanes = firstLanes(size - c);
        const __m512 w0 = bytesToFloats(_mm_maskz_loadu_epi8(lanes, w + c));
#pragma GCC unroll 4
        for (int q = 0; q < rows; ++q) {
            sum[q] = _mm512_fmadd_ps(w0, _mm512_maskz_loadu_ps(lanes, x[q] + c), sum[q]);
        }
    }
}

// One group of a 4-bit row: each 16 bytes hold 32 values, their low nibbles
// the even ones and their high nibbles the odd ones, against activations
// split to match (splitForBytes): each byte is read as its low nibble and as
// its whole value.
template <int rows, int fixed>
ORVO_AVX512_INLINE void group4(const std::uint8_t* w, const float* const* x, int groupSize,
                               __m512* sum) {
    const int size = fixed ? fixed : groupSize;
    // The low nibble's float is looked up: the permute reads only the low
    // four bits of each lane, so it needs neither mask nor conversion.
    const __m512 levels = _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // The whole bytes' products run on a chain of their own, so that a
    // group's additions do not wait on each other one by one.
    __m512 wholes[rows];
    for (int q = 0; q < rows; ++q) wholes[q] = _mm512_setzero_ps();
#pragma GCC unroll 8
    for (int c = 0; c < size; c += 32) {
        const __m512i bytes = _mm512_cvtepu8_epi32(load16(w + c / 2));
        const __m512 low = _mm512_permutexvar_ps(bytes, levels);
        const __m512 whole = _mm512_cvtepi32_ps(bytes);
#pragma GCC unroll 4
        for (int q = 0; q < rows; ++q) {
            sum[q] = _mm512_fmadd_ps(low, _mm512_loadu_ps(x[q] + c), sum[q]);
            wholes[q] = _mm512_fmadd_ps(whole, _mm512_loadu_ps(x[q] + c + 16), wholes[q]);
        }
    }
    for (int q = 0; q < rows; ++q) sum[q] = _mm512_add_ps(sum[q], wholes[q]);
}

// Output rows [firstRow, endRow) for activation rows [q0, q0 + rows): each
// weight row's words are walked once, in order. The offsets' terms of a row
// are one dot product of its offsets with the groups' sums of activations,
// sixteen groups at a time.
template <int rows, int bits, ScaleType type, int fixed>
ORVO_AVX512 void rowBlock(const PackedMatrix& m, const Activations& a, std::int64_t q0,
                          std::int64_t firstRow, std::int64_t endRow, float* out,
                          std::int64_t outStride) {
    const float* x[rows];
    const float* sums[rows];
    for (int q = 0; q < rows; ++q) {
        x[q] = a.values + (q0 + q) * m.columns;
        sums[q] = a.groupSums + (q0 + q) * m.groups;
    }
    const int groupSize = fixed ? fixed : m.groupSize;
    const std::int64_t groupBytes = groupSize * bits / 8;
    for (std::int64_t r = firstRow; r < endRow; ++r) {
        const std::uint8_t* row = m.words + r * m.rowBytes;
        const std::int64_t base = r * m.groups;
        prefetchRow(m, r + prefetchDistance, endRow);
        __m512 total[rows];
        for (int q = 0; q < rows; ++q) total[q] = _mm512_setzero_ps();
        for (std::int64_t g = 0; g < m.groups; g += 16) {
            const __mmask16 lanes = firstLanes(m.groups - g);
            const __m512 bias = scalesAt<type>(m.biases, base + g, lanes);
            for (int q = 0; q < rows; ++q) {
                total[q] =
                    _mm512_fmadd_ps(bias, _mm512_maskz_loadu_ps(lanes, sums[q] + g), total[q]);
            }
        }
        for (std::int64_t g = 0; g < m.groups; ++g) {
            __m512 sum[rows];
            const float* groupX[rows];
            for (int q = 0; q < rows; ++q) {
                sum[q] = _mm512_setzero_ps();
                groupX[q] = x[q] + g * groupSize;
            }
            if constexpr (bits == 8) {
                group8<rows, fixed>(row + g * groupBytes, groupX, groupSize, sum);
            } else {
                group4<rows, fixed>(row + g * groupBytes, groupX, groupSize, sum);
            }
            const __m512 scale = broadcastScale<type>(m.scales, base + g);
            for (int q = 0; q < rows; ++q) total[q] = _mm512_fmadd_ps(sum[q], scale, total[q]);
        }
        for (int q = 0; q < rows; ++q) {
            out[(q0 + q) * outStride + r - firstRow] = _mm512_reduce_add_ps(total[q]);
        }
    }
}

template <int bits, ScaleType type, int fixed>
ORVO_AVX512 void rowBlocks(const PackedMatrix& m, const Activations& a, std::int64_t firstRow,
                           std::int64_t endRow, float* out, std::int64_t outStride) {
    std::int64_t q0 = 0;
    for (; a.count - q0 >= 4; q0 += 4) {
        rowBlock<4, bits, type, fixed>(m, a, q0, firstRow, endRow, out, outStride);
    }
    switch (a.count - q0) {
        case 3:
            return rowBlock<3, bits, type, fixed>(m, a, q0, firstRow, endRow, out, outStride);
        case 2:
            return rowBlock<2, bits, type, fixed>(m, a, q0, firstRow, endRow, out, outStride);
        case 1:
            return rowBlock<1, bits, type, fixed>(m, a, q0, firstRow, endRow, out, outStride);
        default:
            return;
    }
}

// Up to four activation rows share one walk over the weights (their sums
// still fit in registers); further rows walk the same chunk again while it
// is still in the core's cache.
template <int bits, ScaleType type>
void rowsOf(const PackedMatrix& m, const Activations& a, std::int64_t firstRow, std::int64_t endRow,
            float* out, std::int64_t outStride) {
    if (m.groupSize == 64) return rowBlocks<bits, type, 64>(m, a, firstRow, endRow, out, outStride);
    rowBlocks<bits, type, 0>(m, a, firstRow, endRow, out, outStride);
}

}  // namespace

bool avx512Available() {
    static const bool available =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("fma") && __builtin_cpu_supports("f16c");
    return available;
}

void avx512Rows(const PackedMatrix& m, const Activations& a, std::int64_t firstRow,
                std::int64_t endRow, float* out, std::int64_t outStride) {
    forWidthAndScales(m, [&]<int bits, ScaleType type>() {
        rowsOf<bits, type>(m, a, firstRow, endRow, out, outStride);
    });
}

#else

bool avx512Available() {
    return false;
}

void avx512Rows(const PackedMatrix& m, const Activations& a, std::int64_t firstRow,
                std::int64_t endRow, float* out, std::int64_t outStride) {
    portableRows(m, a, firstRow, endRow, out, outStride);
}

#endif

}  // namespace MLXCommon::quantized
