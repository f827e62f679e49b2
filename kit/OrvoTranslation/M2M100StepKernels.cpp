#include "OrvoTranslation/M2M100StepKernels.h"

#include "MLXCommon/TensorThreads.h"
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

// The helpers below pass 32-byte vectors by value, which the targets pass
// differently. Each is forced inline into the loop built for one target, in
// unoptimised builds too: called out of line, the target's clone and the
// default helper disagree on where the vector is and read garbage.
#pragma GCC diagnostic ignored "-Wpsabi"
#define ORVO_LANE_HELPER inline __attribute__((always_inline))

using Lanes = float __attribute__((vector_size(32)));
constexpr std::int64_t lanes = 8;

ORVO_LANE_HELPER Lanes load(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

ORVO_LANE_HELPER void store(float* p, Lanes v) {
    std::memcpy(p, &v, sizeof v);
}

ORVO_LANE_HELPER Lanes broadcast(float value) {
    return Lanes{} + value;
}

ORVO_LANE_HELPER float total(Lanes v) {
    float sum = 0;
    for (int l = 0; l < lanes; ++l) sum += v[l];
    return sum;
}

ORVO_LANE_HELPER float dot(const float* a, const float* b, std::int64_t n) {
    Lanes sum{};
    std::int64_t i = 0;
    for (; i + lanes <= n; i += lanes) sum += load(a + i) * load(b + i);
    float result = total(sum);
    for (; i < n; ++i) result += a[i] * b[i];
    return result;
}

using Integers = std::int32_t __attribute__((vector_size(32)));

// e^x for x <= 0 (a score less the row's largest), within two units in the
// last place; below the smallest normal result, and for -inf, exactly 0.
ORVO_LANE_HELPER Lanes exponential(Lanes x) {
    const Lanes tooSmall = broadcast(-87.0f);
    const Lanes clamped = x < tooSmall ? tooSmall : x;
    // e^x = 2^n e^r with n = floor(x log2 e + 1/2) and |r| <= ln 2 / 2.
    Lanes n = clamped * 1.44269504088896341f + 0.5f;
    const Lanes truncated = __builtin_convertvector(__builtin_convertvector(n, Integers), Lanes);
    n = truncated > n ? truncated - 1.0f : truncated;
    const Lanes r = clamped - n * 0.693359375f + n * 2.12194440e-4f;
    Lanes y = broadcast(1.9875691500e-4f);
    y = y * r + 1.3981999507e-3f;
    y = y * r + 8.3334519073e-3f;
    y = y * r + 4.1665795894e-2f;
    y = y * r + 1.6666665459e-1f;
    y = y * r + 5.0000001201e-1f;
    y = y * (r * r) + r + 1.0f;
    const Integers bits = (__builtin_convertvector(n, Integers) + 127) << 23;
    Lanes scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return x < tooSmall ? Lanes{} : y * scale;
}

// The largest number of lanes a head's output keeps in registers.
constexpr std::int64_t maxHeadBlocks = 16;

// One head of one row; `scratch` holds headDim + length floats.
ORVO_STEP_TARGETS
void attendHead(const float* query, const float* queryBias, const float* keys, const float* values,
                std::int64_t length, std::int64_t headDim, const float* mask, float scale,
                float* out, float* scratch) {
    float* q = scratch;
    float* scores = scratch + headDim;
    for (std::int64_t d = 0; d < headDim; ++d) q[d] = (query[d] + queryBias[d]) * scale;
    std::int64_t j = 0;
    if (headDim % lanes == 0) {
        // Four keys at a time: four independent sums instead of one chain.
        for (; j + 4 <= length; j += 4) {
            const float* k = keys + j * headDim;
            Lanes s0{}, s1{}, s2{}, s3{};
            for (std::int64_t d = 0; d < headDim; d += lanes) {
                const Lanes qd = load(q + d);
                s0 += qd * load(k + d);
                s1 += qd * load(k + headDim + d);
                s2 += qd * load(k + 2 * headDim + d);
                s3 += qd * load(k + 3 * headDim + d);
            }
            scores[j] = total(s0);
            scores[j + 1] = total(s1);
            scores[j + 2] = total(s2);
            scores[j + 3] = total(s3);
        }
    }
    for (; j < length; ++j) scores[j] = dot(q, keys + j * headDim, headDim);
    float best = -std::numeric_limits<float>::infinity();
    for (j = 0; j < length; ++j) {
        if (mask) scores[j] += mask[j];
        best = std::max(best, scores[j]);
    }
    std::fill_n(out, headDim, 0.0f);
    if (best == -std::numeric_limits<float>::infinity()) return;
    Lanes sums{};
    for (j = 0; j + lanes <= length; j += lanes) {
        const Lanes e = exponential(load(scores + j) - best);
        store(scores + j, e);
        sums += e;
    }
    float sum = total(sums);
    for (; j < length; ++j) {
        scores[j] = std::exp(scores[j] - best);
        sum += scores[j];
    }
    const std::int64_t blocks = headDim / lanes;
    if (headDim % lanes == 0 && blocks <= maxHeadBlocks) {
        Lanes accumulated[maxHeadBlocks] = {};
        for (j = 0; j < length; ++j) {
            const Lanes weight = broadcast(scores[j]);
            const float* v = values + j * headDim;
            for (std::int64_t b = 0; b < blocks; ++b)
                accumulated[b] += weight * load(v + b * lanes);
        }
        const Lanes inverse = broadcast(1.0f / sum);
        for (std::int64_t b = 0; b < blocks; ++b) store(out + b * lanes, accumulated[b] * inverse);
        return;
    }
    for (j = 0; j < length; ++j) {
        const float weight = scores[j];
        const float* v = values + j * headDim;
        for (std::int64_t d = 0; d < headDim; ++d) out[d] += weight * v[d];
    }
    const float inverse = 1.0f / sum;
    for (std::int64_t d = 0; d < headDim; ++d) out[d] *= inverse;
}

// Below this many multiply-adds a step's attention runs on the calling
// thread: waking the pool would cost more than the heads take.
constexpr std::int64_t pooledAttentionWork = 1 << 17;

}  // namespace

void storePosition(const float* projected, std::int64_t stride, const float* bias,
                   std::int64_t position, const HeadCache& cache) {
    for (std::int64_t r = 0; r < cache.rows; ++r) {
        for (std::int64_t h = 0; h < cache.heads; ++h) {
            const float* from = projected + r * stride + h * cache.headDim;
            const float* offset = bias + h * cache.headDim;
            float* to =
                cache.data + ((r * cache.heads + h) * cache.capacity + position) * cache.headDim;
            for (std::int64_t d = 0; d < cache.headDim; ++d) to[d] = from[d] + offset[d];
        }
    }
}

void attendOneQuery(const float* queries, std::int64_t stride, const float* queryBias,
                    const HeadCache& keys, const HeadCache& values, std::int64_t length,
                    const float* mask, float scale, float* out, int threads) {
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
        attendHead(queries + r * stride + h * headDim, queryBias + h * headDim, keys.data + head,
                   values.data + valueHead, length, headDim, mask ? mask + r * length : nullptr,
                   scale, out + r * width + h * headDim, scratch.data());
    };
    const std::int64_t chunks = keys.rows * heads;
    if (threads > 1 && chunks > 1 && chunks * length * headDim >= pooledAttentionWork) {
        MLXCommon::tensorPool().run(chunks, threads, task);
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
