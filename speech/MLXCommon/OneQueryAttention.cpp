// The AVX2 kernels are marked ORVO_AVX2 and reached only after
// avx2Available() said yes, the AVX-512 one ORVO_AVX512 and reached only
// after avx512Available() did, so the same binary runs on processors
// without them.

#include "MLXCommon/OneQueryAttention.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/Float16.h"
#include "MLXCommon/QuantizedKernels.h"
#include "MLXCommon/QuantizedProduct.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/VectorKernelSupport.h"
#include "MLXCommon/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define ORVO_AVX2 __attribute__((target("avx2,fma,f16c")))
#define ORVO_AVX512 __attribute__((target("avx512f,avx2,fma,f16c")))
#endif

namespace MLXCommon {

namespace {

// A cache's values as stored: float32, or half precision as its 16 bits.
inline float valueAt(const float* row, std::int64_t c) {
    return row[c];
}
inline float valueAt(const std::uint16_t* row, std::int64_t c) {
    return Float16{row[c]}.toFloat();
}

// The rows of one key-value head: `positions` rows of `width` values,
// `stride` values apart, and the `group` query rows (contiguous, float32)
// that read it.
template <typename Value>
struct HeadRows {
    const Value* rows;
    std::int64_t stride, positions, width;
    const float* queries;
    std::int64_t group;
};

// scores[g * positions + j] = scale * query g . key j; each key is read once
// for the whole group.
template <typename Value>
void scoresPortable(const HeadRows<Value>& keys, float scale, float* scores) {
    for (std::int64_t j = 0; j < keys.positions; ++j) {
        const Value* key = keys.rows + j * keys.stride;
        for (std::int64_t g = 0; g < keys.group; ++g) {
            const float* query = keys.queries + g * keys.width;
            // Eight running sums, so the compiler keeps them in vector registers.
            float lanes[8] = {};
            std::int64_t c = 0;
            for (; c + 8 <= keys.width; c += 8) {
                for (int l = 0; l < 8; ++l) lanes[l] += query[c + l] * valueAt(key, c + l);
            }
            float total = ((lanes[0] + lanes[4]) + (lanes[1] + lanes[5])) +
                          ((lanes[2] + lanes[6]) + (lanes[3] + lanes[7]));
            for (; c < keys.width; ++c) total += query[c] * valueAt(key, c);
            scores[g * keys.positions + j] = total * scale;
        }
    }
}

// out[g] = sum over j of weights[g * positions + j] * value j.
template <typename Value>
void weightedSumPortable(const HeadRows<Value>& values, const float* weights, float* out) {
    std::fill(out, out + values.group * values.width, 0.0f);
    for (std::int64_t j = 0; j < values.positions; ++j) {
        const Value* value = values.rows + j * values.stride;
        for (std::int64_t g = 0; g < values.group; ++g) {
            const float w = weights[g * values.positions + j];
            float* row = out + g * values.width;
            for (std::int64_t c = 0; c < values.width; ++c) row[c] += w * valueAt(value, c);
        }
    }
}

#if defined(__x86_64__)

using quantized::horizontalSum;

ORVO_AVX2 inline __m256 load8(const float* at) {
    return _mm256_loadu_ps(at);
}
ORVO_AVX2 inline __m256 load8(const std::uint16_t* at) {
    return _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}
ORVO_AVX512 inline __m512 load16(const float* at) {
    return _mm512_loadu_ps(at);
}
// Merged into zeros: GCC 12's plain form starts from an undefined vector
// and warns that it may be used uninitialized.
ORVO_AVX512 inline __m512 load16(const std::uint16_t* at) {
    return _mm512_mask_cvtph_ps(_mm512_setzero_ps(), 0xFFFF,
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
}

template <typename Value>
ORVO_AVX2 void scoresAVX2(const HeadRows<Value>& keys, float scale, float* scores) {
    const std::int64_t width = keys.width, vectorWidth = width / 8 * 8;
    for (std::int64_t j = 0; j < keys.positions; ++j) {
        const Value* key = keys.rows + j * keys.stride;
        for (std::int64_t g = 0; g < keys.group; ++g) {
            const float* query = keys.queries + g * width;
            __m256 first = _mm256_setzero_ps(), second = _mm256_setzero_ps();
            std::int64_t c = 0;
            for (; c + 16 <= vectorWidth; c += 16) {
                first = _mm256_fmadd_ps(_mm256_loadu_ps(query + c), load8(key + c), first);
                second =
                    _mm256_fmadd_ps(_mm256_loadu_ps(query + c + 8), load8(key + c + 8), second);
            }
            if (c < vectorWidth) {
                first = _mm256_fmadd_ps(_mm256_loadu_ps(query + c), load8(key + c), first);
                c += 8;
            }
            float total = horizontalSum(_mm256_add_ps(first, second));
            for (; c < width; ++c) total += query[c] * valueAt(key, c);
            scores[g * keys.positions + j] = total * scale;
        }
    }
}

template <typename Value>
ORVO_AVX2 void weightedSumAVX2(const HeadRows<Value>& values, const float* weights, float* out) {
    const std::int64_t width = values.width, vectorWidth = width / 8 * 8;
    std::fill(out, out + values.group * width, 0.0f);
    for (std::int64_t j = 0; j < values.positions; ++j) {
        const Value* value = values.rows + j * values.stride;
        for (std::int64_t g = 0; g < values.group; ++g) {
            const float w = weights[g * values.positions + j];
            const __m256 weight = _mm256_set1_ps(w);
            float* row = out + g * width;
            std::int64_t c = 0;
            for (; c < vectorWidth; c += 8) {
                _mm256_storeu_ps(
                    row + c, _mm256_fmadd_ps(weight, load8(value + c), _mm256_loadu_ps(row + c)));
            }
            for (; c < width; ++c) row[c] += w * valueAt(value, c);
        }
    }
}

// The weighted sums of `queries` query rows from `g`, `lanes` times sixteen
// columns each, all kept in registers while the positions go by: each
// value row is read once, in order, and no sum is stored until the end.
// Adding each position into the rows in memory, as the AVX2 kernel does,
// took a sixth longer from memory (the stores); walking the columns in
// strips of registers on AVX2 instead took a third longer (strided reads).
// Each sum is made in the same order as there, so the two agree bit for bit.
template <int queries, int lanes, typename Value>
ORVO_AVX512 void weightedRows512(const HeadRows<Value>& values, const float* weights,
                                 std::int64_t g, float* out) {
    __m512 sums[queries][lanes];
    for (int q = 0; q < queries; ++q)
        for (int l = 0; l < lanes; ++l) sums[q][l] = _mm512_setzero_ps();
    for (std::int64_t j = 0; j < values.positions; ++j) {
        const Value* value = values.rows + j * values.stride;
        __m512 weight[queries];
        for (int q = 0; q < queries; ++q)
            weight[q] = _mm512_set1_ps(weights[(g + q) * values.positions + j]);
#pragma GCC unroll 8
        for (int l = 0; l < lanes; ++l) {
            const __m512 v = load16(value + 16 * l);
            for (int q = 0; q < queries; ++q)
                sums[q][l] = _mm512_fmadd_ps(weight[q], v, sums[q][l]);
        }
    }
    for (int q = 0; q < queries; ++q)
        for (int l = 0; l < lanes; ++l)
            _mm512_storeu_ps(out + (g + q) * values.width + 16 * l, sums[q][l]);
}

template <int lanes, typename Value>
ORVO_AVX512 void weightedGroup512(const HeadRows<Value>& values, const float* weights, float* out) {
    std::int64_t g = 0;
    for (; g + 2 <= values.group; g += 2) weightedRows512<2, lanes>(values, weights, g, out);
    if (g < values.group) weightedRows512<1, lanes>(values, weights, g, out);
}

// Heads of 64 or 128 columns (two query rows' sums fill sixteen of the 32
// registers); others as on AVX2.
template <typename Value>
ORVO_AVX512 void weightedSumAVX512(const HeadRows<Value>& values, const float* weights,
                                   float* out) {
    if (values.width == 128) return weightedGroup512<8>(values, weights, out);
    if (values.width == 64) return weightedGroup512<4>(values, weights, out);
    weightedSumAVX2(values, weights, out);
}

// exp(x) for x of at most 0 (a score less the largest), within a few units
// in the last place: the scalar std::exp of every score took about a
// twentieth of a step's attention. A NaN stays NaN; below -87 the result
// stays at exp(-87), where 2^n still has a normal exponent, which beside the
// largest score's 1 adds nothing to a sum.
ORVO_AVX2 inline __m256 exponential(__m256 x) {
    x = _mm256_min_ps(_mm256_set1_ps(88.0f), _mm256_max_ps(_mm256_set1_ps(-87.0f), x));
    const __m256 n = _mm256_round_ps(_mm256_mul_ps(x, _mm256_set1_ps(1.44269504088896341f)),
                                     _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    // x - n ln 2 in two parts, the first exact in float.
    __m256 r = _mm256_fnmadd_ps(n, _mm256_set1_ps(0.693359375f), x);
    r = _mm256_fnmadd_ps(n, _mm256_set1_ps(-2.12194440e-4f), r);
    __m256 p = _mm256_set1_ps(1.9875691500e-4f);
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(1.3981999507e-3f));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(8.3334519073e-3f));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(4.1665795894e-2f));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(1.6666665459e-1f));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(5.0000001201e-1f));
    const __m256 y =
        _mm256_add_ps(_mm256_fmadd_ps(p, _mm256_mul_ps(r, r), r), _mm256_set1_ps(1.0f));
    const __m256i power =
        _mm256_slli_epi32(_mm256_add_epi32(_mm256_cvtps_epi32(n), _mm256_set1_epi32(127)), 23);
    return _mm256_mul_ps(y, _mm256_castsi256_ps(power));
}

ORVO_AVX2 float exponentiateAVX2(float* w, std::int64_t width, float largest) {
    const __m256 shift = _mm256_set1_ps(largest);
    __m256 sum = _mm256_setzero_ps();
    std::int64_t j = 0;
    for (; j + 8 <= width; j += 8) {
        const __m256 e = exponential(_mm256_sub_ps(_mm256_loadu_ps(w + j), shift));
        _mm256_storeu_ps(w + j, e);
        sum = _mm256_add_ps(sum, e);
    }
    if (j < width) {
        alignas(32) float tail[8];
        const std::int64_t left = width - j;
        std::fill(tail, tail + 8, largest);
        std::copy_n(w + j, left, tail);
        const __m256 e = exponential(_mm256_sub_ps(_mm256_load_ps(tail), shift));
        _mm256_store_ps(tail, e);
        std::copy_n(tail, left, w + j);
        // The padding's lanes are left out of the sum.
        float total = horizontalSum(sum);
        for (std::int64_t l = 0; l < left; ++l) total += tail[l];
        return total;
    }
    return horizontalSum(sum);
}

#endif

// A row of scores becomes exp(score - largest); returns their sum.
float exponentiatePortable(float* w, std::int64_t width, float largest) {
    float total = 0;
    for (std::int64_t j = 0; j < width; ++j) total += (w[j] = std::exp(w[j] - largest));
    return total;
}

// Positions of a head's cache read as one chunk. A head alone as a chunk
// left a step's eight threads eight chunks, one each, so that every layer's
// attention waited for its slowest thread. Cut into blocks of a fixed size,
// whatever the thread count, a head sums alike on one thread as on many.
constexpr std::int64_t blockPositions = 128;

// What a block of positions leaves for the merge of a query row: its
// largest score and its sum of exp(score - largest); its weighted sum of
// values lies beside it.
struct Partial {
    float largest, total;
};

bool unitRows(const at::Tensor& t) {
    return t.size(3) <= 1 || t.stride(3) == 1;
}

// The attention over keys and values stored as Value (float32 or the bits
// of half precision) into out [B, 1, Hq * D].
template <typename Value>
void attendStored(const at::Tensor& queries, const at::Tensor& k, const at::Tensor& v, float scale,
                  const at::Tensor& out) {
    const std::int64_t batch = queries.size(0), queryHeads = queries.size(1), kvHeads = k.size(1);
    const std::int64_t positions = k.size(2), headDim = queries.size(3);
    const std::int64_t group = queryHeads / kvHeads;
    const float* qData = queries.data_ptr<float>();
    const auto* kData = static_cast<const Value*>(k.data_ptr());
    const auto* vData = static_cast<const Value*>(v.data_ptr());
    float* outData = out.data_ptr<float>();

    auto scores = &scoresPortable<Value>;
    auto exponentiate = &exponentiatePortable;
    auto weightedSum = &weightedSumPortable<Value>;
#if defined(__x86_64__)
    if (quantized::avx2Available()) {
        scores = &scoresAVX2<Value>;
        weightedSum = &weightedSumAVX2<Value>;
        exponentiate = &exponentiateAVX2;
    }
    if (quantized::avx512Available() && kernelPath() == KernelPath::fastest)
        weightedSum = &weightedSumAVX512<Value>;
#endif
    const std::int64_t blocks = (positions + blockPositions - 1) / blockPositions;
    const std::int64_t heads = batch * kvHeads;
    // With more than one block, each leaves its partial sums for the last
    // of its head's blocks to finish, which merges them. The caller keeps
    // their storage from call to call (a step attends in every layer); the
    // chunks reach it through the pointers, as named in a chunk it would be
    // the running thread's own.
    thread_local std::vector<Partial> partialStore;
    thread_local std::vector<float> partialSumStore;
    partialStore.resize(static_cast<std::size_t>(blocks > 1 ? heads * blocks * group : 0));
    partialSumStore.resize(partialStore.size() * static_cast<std::size_t>(headDim));
    Partial* const partials = partialStore.data();
    float* const partialSums = partialSumStore.data();
    std::unique_ptr<std::atomic<std::int64_t>[]> blocksDone(
        blocks > 1 ? new std::atomic<std::int64_t>[static_cast<std::size_t>(heads)]() : nullptr);
    auto merge = [&](std::int64_t pair, float* out) {
        // Each block's rescaling, on the merging thread, kept between calls.
        thread_local std::vector<float> factors;
        factors.resize(static_cast<std::size_t>(blocks));
        float* const factor = factors.data();
        for (std::int64_t g = 0; g < group; ++g) {
            const Partial* own = partials + pair * blocks * group + g;
            float largest = own[0].largest;
            for (std::int64_t i = 1; i < blocks; ++i)
                largest = std::max(largest, own[i * group].largest);
            float total = 0;
            for (std::int64_t i = 0; i < blocks; ++i) {
                factor[i] = std::exp(own[i * group].largest - largest);
                total += factor[i] * own[i * group].total;
            }
            const float inverse = 1.0f / total;
            float* row = out + g * headDim;
            std::fill(row, row + headDim, 0.0f);
            for (std::int64_t i = 0; i < blocks; ++i) {
                const float w = factor[i] * inverse;
                const float* sum = partialSums + ((pair * blocks + i) * group + g) * headDim;
                for (std::int64_t c = 0; c < headDim; ++c) row[c] += w * sum[c];
            }
        }
    };
    auto task = [&](std::int64_t chunk) {
        const std::int64_t pair = chunk / blocks, block = chunk % blocks;
        const std::int64_t b = pair / kvHeads, head = pair % kvHeads;
        const std::int64_t first = block * blockPositions;
        const std::int64_t count = std::min(positions, first + blockPositions) - first;
        const std::int64_t firstQuery = b * queryHeads + head * group;
        const float* query = qData + firstQuery * headDim;
        auto rowsOf = [&](const Value* data, const at::Tensor& t) {
            return HeadRows<Value>{
                data + b * t.stride(0) + head * t.stride(1) + first * t.stride(2),
                t.stride(2),
                count,
                headDim,
                query,
                group};
        };
        const HeadRows<Value> keys = rowsOf(kData, k), values = rowsOf(vData, v);
        thread_local std::vector<float> weights;
        weights.resize(static_cast<std::size_t>(group * count));
        scores(keys, scale, weights.data());
        float* out = outData + firstQuery * headDim;
        Partial* partial = blocks > 1 ? partials + chunk * group : nullptr;
        for (std::int64_t g = 0; g < group; ++g) {
            float* w = weights.data() + g * count;
            const float largest = *std::max_element(w, w + count);
            const float total = exponentiate(w, count, largest);
            if (partial != nullptr) {
                partial[g] = {largest, total};
                continue;
            }
            const float inverse = 1.0f / total;
            for (std::int64_t j = 0; j < count; ++j) w[j] *= inverse;
        }
        if (partial == nullptr) {
            weightedSum(values, weights.data(), out);
            return;
        }
        weightedSum(values, weights.data(), partialSums + chunk * group * headDim);
        if (blocksDone[pair].fetch_add(1, std::memory_order_acq_rel) == blocks - 1)
            merge(pair, out);
    };
    const std::int64_t chunks = heads * blocks;
    // A short cache is read faster than the pool wakes up.
    const std::int64_t work = heads * positions * headDim;
    const int threads = work < (std::int64_t{1} << 15)
                            ? 1
                            : static_cast<int>(std::min<std::int64_t>(tensorThreads(), chunks));
    if (threads <= 1) {
        for (std::int64_t chunk = 0; chunk < chunks; ++chunk) task(chunk);
    } else {
        tensorPool().run(chunks, threads, task);
    }
}

}  // namespace

at::Tensor attendOneQuery(const at::Tensor& q, const at::Tensor& k, const at::Tensor& v,
                          float scale) {
    if (q.dim() != 4 || k.dim() != 4 || v.dim() != 4 || q.size(2) != 1 || k.sizes() != v.sizes() ||
        q.size(0) != k.size(0) || q.size(3) != k.size(3) || k.size(1) <= 0 ||
        q.size(1) % k.size(1) != 0 || k.size(2) == 0) {
        platform::programmingError("attendOneQuery: shapes are not one query over a cache");
    }
    const bool stored = k.scalar_type() == v.scalar_type() &&
                        (k.scalar_type() == at::kFloat || k.scalar_type() == at::kHalf);
    if (q.scalar_type() != at::kFloat || !stored || !unitRows(k) || !unitRows(v)) {
        platform::programmingError(
            "attendOneQuery: a float32 query over float32 or half rows of unit stride expected");
    }
    const at::Tensor queries = q.contiguous();
    at::Tensor out = at::empty({q.size(0), 1, q.size(1) * q.size(3)}, at::kFloat);
    if (k.scalar_type() == at::kHalf) {
        attendStored<std::uint16_t>(queries, k, v, scale, out);
    } else {
        attendStored<float>(queries, k, v, scale, out);
    }
    return out;
}

}  // namespace MLXCommon
