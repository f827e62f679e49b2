// The AVX2 kernels are marked ORVO_AVX2 and reached only after
// avx2Available() said yes, so the same binary runs on processors without it.

#include "MLXCommon/OneQueryAttention.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/QuantizedKernels.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define ORVO_AVX2 __attribute__((target("avx2,fma")))
#endif

namespace MLXCommon {

namespace {

// The rows of one key-value head: `positions` rows of `width` floats,
// `stride` floats apart, and the `group` query rows (contiguous) that read it.
struct HeadRows {
    const float* rows;
    std::int64_t stride, positions, width;
    const float* queries;
    std::int64_t group;
};

// scores[g * positions + j] = scale * query g . key j; each key is read once
// for the whole group.
void scoresPortable(const HeadRows& keys, float scale, float* scores) {
    for (std::int64_t j = 0; j < keys.positions; ++j) {
        const float* key = keys.rows + j * keys.stride;
        for (std::int64_t g = 0; g < keys.group; ++g) {
            const float* query = keys.queries + g * keys.width;
            // Eight running sums, so the compiler keeps them in vector registers.
            float lanes[8] = {};
            std::int64_t c = 0;
            for (; c + 8 <= keys.width; c += 8) {
                for (int l = 0; l < 8; ++l) lanes[l] += query[c + l] * key[c + l];
            }
            float total = ((lanes[0] + lanes[4]) + (lanes[1] + lanes[5])) +
                          ((lanes[2] + lanes[6]) + (lanes[3] + lanes[7]));
            for (; c < keys.width; ++c) total += query[c] * key[c];
            scores[g * keys.positions + j] = total * scale;
        }
    }
}

// out[g] = sum over j of weights[g * positions + j] * value j.
void weightedSumPortable(const HeadRows& values, const float* weights, float* out) {
    std::fill(out, out + values.group * values.width, 0.0f);
    for (std::int64_t j = 0; j < values.positions; ++j) {
        const float* value = values.rows + j * values.stride;
        for (std::int64_t g = 0; g < values.group; ++g) {
            const float w = weights[g * values.positions + j];
            float* row = out + g * values.width;
            for (std::int64_t c = 0; c < values.width; ++c) row[c] += w * value[c];
        }
    }
}

#if defined(__x86_64__)

ORVO_AVX2 inline float horizontalSum(__m256 v) {
    __m128 s = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    s = _mm_add_ps(s, _mm_movehl_ps(s, s));
    s = _mm_add_ss(s, _mm_movehdup_ps(s));
    return _mm_cvtss_f32(s);
}

ORVO_AVX2 void scoresAVX2(const HeadRows& keys, float scale, float* scores) {
    const std::int64_t width = keys.width, vectorWidth = width / 8 * 8;
    for (std::int64_t j = 0; j < keys.positions; ++j) {
        const float* key = keys.rows + j * keys.stride;
        for (std::int64_t g = 0; g < keys.group; ++g) {
            const float* query = keys.queries + g * width;
            __m256 first = _mm256_setzero_ps(), second = _mm256_setzero_ps();
            std::int64_t c = 0;
            for (; c + 16 <= vectorWidth; c += 16) {
                first =
                    _mm256_fmadd_ps(_mm256_loadu_ps(query + c), _mm256_loadu_ps(key + c), first);
                second = _mm256_fmadd_ps(_mm256_loadu_ps(query + c + 8),
                                         _mm256_loadu_ps(key + c + 8), second);
            }
            if (c < vectorWidth) {
                first =
                    _mm256_fmadd_ps(_mm256_loadu_ps(query + c), _mm256_loadu_ps(key + c), first);
                c += 8;
            }
            float total = horizontalSum(_mm256_add_ps(first, second));
            for (; c < width; ++c) total += query[c] * key[c];
            scores[g * keys.positions + j] = total * scale;
        }
    }
}

ORVO_AVX2 void weightedSumAVX2(const HeadRows& values, const float* weights, float* out) {
    const std::int64_t width = values.width, vectorWidth = width / 8 * 8;
    std::fill(out, out + values.group * width, 0.0f);
    for (std::int64_t j = 0; j < values.positions; ++j) {
        const float* value = values.rows + j * values.stride;
        for (std::int64_t g = 0; g < values.group; ++g) {
            const float w = weights[g * values.positions + j];
            const __m256 weight = _mm256_set1_ps(w);
            float* row = out + g * width;
            std::int64_t c = 0;
            for (; c < vectorWidth; c += 8) {
                _mm256_storeu_ps(row + c, _mm256_fmadd_ps(weight, _mm256_loadu_ps(value + c),
                                                          _mm256_loadu_ps(row + c)));
            }
            for (; c < width; ++c) row[c] += w * value[c];
        }
    }
}

#endif

void softmaxRows(float* scores, std::int64_t rows, std::int64_t width) {
    for (std::int64_t r = 0; r < rows; ++r) {
        float* w = scores + r * width;
        const float largest = *std::max_element(w, w + width);
        float total = 0;
        for (std::int64_t j = 0; j < width; ++j) total += (w[j] = std::exp(w[j] - largest));
        const float inverse = 1.0f / total;
        for (std::int64_t j = 0; j < width; ++j) w[j] *= inverse;
    }
}

bool unitRows(const at::Tensor& t) {
    return t.size(3) <= 1 || t.stride(3) == 1;
}

}  // namespace

at::Tensor attendOneQuery(const at::Tensor& q, const at::Tensor& k, const at::Tensor& v,
                          float scale) {
    if (q.dim() != 4 || k.dim() != 4 || v.dim() != 4 || q.size(2) != 1 || k.sizes() != v.sizes() ||
        q.size(0) != k.size(0) || q.size(3) != k.size(3) || k.size(1) <= 0 ||
        q.size(1) % k.size(1) != 0 || k.size(2) == 0) {
        platform::programmingError("attendOneQuery: shapes are not one query over a cache");
    }
    if (q.scalar_type() != at::kFloat || k.scalar_type() != at::kFloat ||
        v.scalar_type() != at::kFloat || !unitRows(k) || !unitRows(v)) {
        platform::programmingError("attendOneQuery: float32 rows of unit stride expected");
    }
    const std::int64_t batch = q.size(0), queryHeads = q.size(1), kvHeads = k.size(1);
    const std::int64_t positions = k.size(2), headDim = q.size(3);
    const std::int64_t group = queryHeads / kvHeads;
    const at::Tensor queries = q.contiguous();
    at::Tensor out = at::empty({batch, 1, queryHeads * headDim}, at::kFloat);
    const float* qData = queries.data_ptr<float>();
    const float* kData = k.data_ptr<float>();
    const float* vData = v.data_ptr<float>();
    float* outData = out.data_ptr<float>();

    auto scores = &scoresPortable;
    auto weightedSum = &weightedSumPortable;
#if defined(__x86_64__)
    if (quantized::avx2Available()) {
        scores = &scoresAVX2;
        weightedSum = &weightedSumAVX2;
    }
#endif
    auto task = [&](std::int64_t chunk) {
        const std::int64_t b = chunk / kvHeads, head = chunk % kvHeads;
        const std::int64_t firstQuery = b * queryHeads + head * group;
        const float* query = qData + firstQuery * headDim;
        const HeadRows keys{kData + b * k.stride(0) + head * k.stride(1),
                            k.stride(2),
                            positions,
                            headDim,
                            query,
                            group};
        const HeadRows values{vData + b * v.stride(0) + head * v.stride(1),
                              v.stride(2),
                              positions,
                              headDim,
                              query,
                              group};
        std::vector<float> weights(static_cast<std::size_t>(group * positions));
        scores(keys, scale, weights.data());
        softmaxRows(weights.data(), group, positions);
        weightedSum(values, weights.data(), outData + firstQuery * headDim);
    };
    const std::int64_t chunks = batch * kvHeads;
    // A short cache is read faster than the pool wakes up.
    const std::int64_t work = chunks * positions * headDim;
    const int threads = work < (std::int64_t{1} << 15)
                            ? 1
                            : static_cast<int>(std::min<std::int64_t>(tensorThreads(), chunks));
    if (threads <= 1) {
        for (std::int64_t chunk = 0; chunk < chunks; ++chunk) task(chunk);
    } else {
        tensorPool().run(chunks, threads, task);
    }
    return out;
}

}  // namespace MLXCommon
