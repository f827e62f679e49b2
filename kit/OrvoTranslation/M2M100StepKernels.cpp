#include "OrvoTranslation/M2M100StepKernels.h"

#include "MLXCommon/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// Each loop is built twice, for the AVX2/FMA processors this runs on and for
// the baseline, and the loader picks one; the project's flags stay at the
// baseline.
#define ORVO_STEP_TARGETS __attribute__((target_clones("arch=x86-64-v3", "default")))

namespace OrvoTranslation::stepKernels {
namespace {

// The helpers below pass 32-byte vectors by value; they are internal and
// inlined into loops built for one target each, so the warning that such
// arguments change the calling convention between targets does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

using Lanes = float __attribute__((vector_size(32)));
constexpr std::int64_t lanes = 8;

inline Lanes load(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(float* p, Lanes v) {
    std::memcpy(p, &v, sizeof v);
}

inline Lanes broadcast(float value) {
    return Lanes{} + value;
}

inline float dot(const float* a, const float* b, std::int64_t n) {
    Lanes sum{};
    std::int64_t i = 0;
    for (; i + lanes <= n; i += lanes) sum += load(a + i) * load(b + i);
    float total = 0;
    for (int l = 0; l < lanes; ++l) total += sum[l];
    for (; i < n; ++i) total += a[i] * b[i];
    return total;
}

// out += weight * v.
inline void accumulate(float* out, float weight, const float* v, std::int64_t n) {
    const Lanes w = broadcast(weight);
    std::int64_t i = 0;
    for (; i + lanes <= n; i += lanes) store(out + i, load(out + i) + w * load(v + i));
    for (; i < n; ++i) out[i] += weight * v[i];
}

// One head of one row; `scratch` holds headDim + length floats.
ORVO_STEP_TARGETS
void attendHead(const float* query, const float* queryBias, const float* keys, const float* values,
                std::int64_t length, std::int64_t headDim, const float* mask, float scale,
                float* out, float* scratch) {
    float* q = scratch;
    float* scores = scratch + headDim;
    for (std::int64_t d = 0; d < headDim; ++d) q[d] = (query[d] + queryBias[d]) * scale;
    float best = -std::numeric_limits<float>::infinity();
    for (std::int64_t j = 0; j < length; ++j) {
        const float score = dot(q, keys + j * headDim, headDim) + (mask ? mask[j] : 0.0f);
        scores[j] = score;
        best = std::max(best, score);
    }
    std::fill_n(out, headDim, 0.0f);
    if (best == -std::numeric_limits<float>::infinity()) return;
    float sum = 0;
    for (std::int64_t j = 0; j < length; ++j) {
        scores[j] = std::exp(scores[j] - best);
        sum += scores[j];
    }
    for (std::int64_t j = 0; j < length; ++j) {
        accumulate(out, scores[j], values + j * headDim, headDim);
    }
    const float inverse = 1.0f / sum;
    for (std::int64_t d = 0; d < headDim; ++d) out[d] *= inverse;
}

// Below this many multiply-adds a step's attention runs on the calling
// thread: waking the pool would cost more than the heads take.
constexpr std::int64_t pooledAttentionWork = 1 << 17;

}  // namespace

void storePosition(const float* projected, const float* bias, std::int64_t position,
                   const HeadCache& cache) {
    const std::int64_t width = cache.heads * cache.headDim;
    for (std::int64_t r = 0; r < cache.rows; ++r) {
        for (std::int64_t h = 0; h < cache.heads; ++h) {
            const float* from = projected + r * width + h * cache.headDim;
            const float* offset = bias + h * cache.headDim;
            float* to =
                cache.data + ((r * cache.heads + h) * cache.capacity + position) * cache.headDim;
            for (std::int64_t d = 0; d < cache.headDim; ++d) to[d] = from[d] + offset[d];
        }
    }
}

void attendOneQuery(const float* queries, const float* queryBias, const HeadCache& keys,
                    const HeadCache& values, std::int64_t length, const float* mask, float scale,
                    float* out, int threads) {
    const std::int64_t heads = keys.heads;
    const std::int64_t headDim = keys.headDim;
    const std::int64_t width = heads * headDim;
    auto task = [&](std::int64_t chunk) {
        thread_local std::vector<float> scratch;
        scratch.resize(static_cast<std::size_t>(headDim + length));
        const std::int64_t r = chunk / heads;
        const std::int64_t h = chunk % heads;
        const std::int64_t head = (r * heads + h) * keys.capacity * headDim;
        const std::int64_t valueHead = (r * heads + h) * values.capacity * headDim;
        attendHead(queries + r * width + h * headDim, queryBias + h * headDim, keys.data + head,
                   values.data + valueHead, length, headDim, mask ? mask + r * length : nullptr,
                   scale, out + r * width + h * headDim, scratch.data());
    };
    const std::int64_t chunks = keys.rows * heads;
    if (threads > 1 && chunks > 1 && chunks * length * headDim >= pooledAttentionWork) {
        MLXCommon::WorkerPool::shared().run(chunks, threads, task);
    } else {
        for (std::int64_t chunk = 0; chunk < chunks; ++chunk) task(chunk);
    }
}

ORVO_STEP_TARGETS
void addProjection(float* x, const float* y, const float* bias, std::int64_t rows,
                   std::int64_t columns) {
    for (std::int64_t r = 0; r < rows; ++r) {
        float* to = x + r * columns;
        const float* from = y + r * columns;
        std::int64_t c = 0;
        for (; c + lanes <= columns; c += lanes) {
            store(to + c, load(to + c) + load(from + c) + load(bias + c));
        }
        for (; c < columns; ++c) to[c] += from[c] + bias[c];
    }
}

ORVO_STEP_TARGETS
void biasRelu(float* y, const float* bias, std::int64_t rows, std::int64_t columns) {
    const Lanes zero{};
    for (std::int64_t r = 0; r < rows; ++r) {
        float* row = y + r * columns;
        std::int64_t c = 0;
        for (; c + lanes <= columns; c += lanes) {
            const Lanes v = load(row + c) + load(bias + c);
            store(row + c, v > zero ? v : zero);
        }
        for (; c < columns; ++c) row[c] = std::max(row[c] + bias[c], 0.0f);
    }
}

ORVO_STEP_TARGETS
void scaleAndOffset(float* x, float scale, const float* offset, std::int64_t rows,
                    std::int64_t columns) {
    const Lanes factor = broadcast(scale);
    for (std::int64_t r = 0; r < rows; ++r) {
        float* row = x + r * columns;
        std::int64_t c = 0;
        for (; c + lanes <= columns; c += lanes) {
            store(row + c, load(row + c) * factor + load(offset + c));
        }
        for (; c < columns; ++c) row[c] = row[c] * scale + offset[c];
    }
}

}  // namespace OrvoTranslation::stepKernels
