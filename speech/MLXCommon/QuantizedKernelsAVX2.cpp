// The AVX2 row kernels. Only functions marked ORVO_AVX2 use the instruction
// set, and they are reached only after avx2Available() said yes, so the same
// binary runs on processors without it. No header is included under a
// target pragma: inline library code compiled for AVX2 could otherwise be
// merged into callers that run anywhere.

#include "MLXCommon/VectorKernelSupport.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define ORVO_AVX2 __attribute__((target("avx2,fma,f16c")))
#endif

namespace MLXCommon::quantized {

#if defined(__x86_64__)

namespace {

// Eight unsigned bytes widened to eight floats.
ORVO_AVX2 inline __m256 bytesToFloats(__m128i bytes) {
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes));
}

// One group of an 8-bit row against `rows` activation rows: lanes of
// x * w summed into first and second (two chains, so the adds overlap).
template <int rows>
ORVO_AVX2 inline void group8(const std::uint8_t* w, const float* const* x, int groupSize,
                             __m256* first, __m256* second) {
    int c = 0;
    for (; c + 16 <= groupSize; c += 16) {
        const __m256 w0 = bytesToFloats(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + c)));
        const __m256 w1 =
            bytesToFloats(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + c + 8)));
#pragma GCC unroll 4
        for (int q = 0; q < rows; ++q) {
            first[q] = _mm256_fmadd_ps(w0, _mm256_loadu_ps(x[q] + c), first[q]);
            second[q] = _mm256_fmadd_ps(w1, _mm256_loadu_ps(x[q] + c + 8), second[q]);
        }
    }
    if (c < groupSize) {
        const __m256 w0 = bytesToFloats(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + c)));
#pragma GCC unroll 4
        for (int q = 0; q < rows; ++q) {
            first[q] = _mm256_fmadd_ps(w0, _mm256_loadu_ps(x[q] + c), first[q]);
        }
    }
}

// One group of a 4-bit row: each 16 bytes hold 32 values, split into the
// low nibbles (even values) and the high ones (odd values); the activations
// come interleaved to match (interleaveForNibbles).
template <int rows>
ORVO_AVX2 inline void group4(const std::uint8_t* w, const float* const* x, int groupSize,
                             __m256* first, __m256* second) {
    const __m128i low = _mm_set1_epi8(0x0F);
    for (int c = 0; c < groupSize; c += 32) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + c / 2));
        const __m128i even = _mm_and_si128(bytes, low);
        const __m128i odd = _mm_and_si128(_mm_srli_epi16(bytes, 4), low);
        const __m256 w0 = bytesToFloats(even);
        const __m256 w1 = bytesToFloats(_mm_srli_si128(even, 8));
        const __m256 w2 = bytesToFloats(odd);
        const __m256 w3 = bytesToFloats(_mm_srli_si128(odd, 8));
#pragma GCC unroll 4
        for (int q = 0; q < rows; ++q) {
            first[q] = _mm256_fmadd_ps(w0, _mm256_loadu_ps(x[q] + c), first[q]);
            second[q] = _mm256_fmadd_ps(w1, _mm256_loadu_ps(x[q] + c + 8), second[q]);
            first[q] = _mm256_fmadd_ps(w2, _mm256_loadu_ps(x[q] + c + 16), first[q]);
            second[q] = _mm256_fmadd_ps(w3, _mm256_loadu_ps(x[q] + c + 24), second[q]);
        }
    }
}

// Output rows [firstRow, endRow) for activation rows [q0, q0 + rows): each
// weight row's words are walked once, in order.
template <int rows, int bits, ScaleType type>
ORVO_AVX2 void rowBlock(const PackedMatrix& m, const Activations& a, std::int64_t q0,
                        std::int64_t firstRow, std::int64_t endRow, float* out,
                        std::int64_t outStride) {
    const float* x[rows];
    const float* sums[rows];
    for (int q = 0; q < rows; ++q) {
        x[q] = a.values + (q0 + q) * m.columns;
        sums[q] = a.groupSums + (q0 + q) * m.groups;
    }
    const std::int64_t groupBytes = m.groupSize * bits / 8;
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
            __m256 first[rows];
            __m256 second[rows];
            const float* groupX[rows];
            for (int q = 0; q < rows; ++q) {
                first[q] = _mm256_setzero_ps();
                second[q] = _mm256_setzero_ps();
                groupX[q] = x[q] + g * m.groupSize;
            }
            if constexpr (bits == 8) {
                group8<rows>(row + g * groupBytes, groupX, m.groupSize, first, second);
            } else {
                group4<rows>(row + g * groupBytes, groupX, m.groupSize, first, second);
            }
            const __m256 scale = _mm256_set1_ps(scaleAt<type>(m.scales, base + g));
            const float bias = scaleAt<type>(m.biases, base + g);
            for (int q = 0; q < rows; ++q) {
                total[q] = _mm256_fmadd_ps(_mm256_add_ps(first[q], second[q]), scale, total[q]);
                offset[q] += bias * sums[q][g];
            }
        }
        for (int q = 0; q < rows; ++q) {
            out[(q0 + q) * outStride + r - firstRow] = horizontalSum(total[q]) + offset[q];
        }
    }
}

// Two activation rows share one walk over the weights; further pairs walk
// the same chunk again while it is still in the core's cache. (Four at once
// keep their sums in memory instead of registers, several times slower.)
template <int bits, ScaleType type>
ORVO_AVX2 void rowsOf(const PackedMatrix& m, const Activations& a, std::int64_t firstRow,
                      std::int64_t endRow, float* out, std::int64_t outStride) {
    for (std::int64_t q0 = 0; q0 < a.count; q0 += 2) {
        if (a.count - q0 == 1) {
            rowBlock<1, bits, type>(m, a, q0, firstRow, endRow, out, outStride);
        } else {
            rowBlock<2, bits, type>(m, a, q0, firstRow, endRow, out, outStride);
        }
    }
}

}  // namespace

ORVO_AVX2 void groupSumsAVX2(const float* x, std::int64_t groups, int groupSize, float* out) {
    for (std::int64_t g = 0; g < groups; ++g) {
        const float* start = x + g * groupSize;
        __m256 first = _mm256_loadu_ps(start);
        __m256 second = _mm256_setzero_ps();
        int c = 8;
        for (; c + 16 <= groupSize; c += 16) {
            second = _mm256_add_ps(second, _mm256_loadu_ps(start + c));
            first = _mm256_add_ps(first, _mm256_loadu_ps(start + c + 8));
        }
        if (c < groupSize) second = _mm256_add_ps(second, _mm256_loadu_ps(start + c));
        out[g] = horizontalSum(_mm256_add_ps(first, second));
    }
}

bool avx2Available() {
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                                  __builtin_cpu_supports("f16c");
    return available;
}

void avx2Rows(const PackedMatrix& m, const Activations& a, std::int64_t firstRow,
              std::int64_t endRow, float* out, std::int64_t outStride) {
    forWidthAndScales(m, [&]<int bits, ScaleType type>() {
        rowsOf<bits, type>(m, a, firstRow, endRow, out, outStride);
    });
}

#else

void groupSumsAVX2(const float* x, std::int64_t groups, int groupSize, float* out) {
    for (std::int64_t g = 0; g < groups; ++g) {
        float sum = 0;
        for (int c = 0; c < groupSize; ++c) sum += x[g * groupSize + c];
        out[g] = sum;
    }
}

bool avx2Available() {
    return false;
}

void avx2Rows(const PackedMatrix& m, const Activations& a, std::int64_t firstRow,
              std::int64_t endRow, float* out, std::int64_t outStride) {
    portableRows(m, a, firstRow, endRow, out, outStride);
}

#endif

}  // namespace MLXCommon::quantized
