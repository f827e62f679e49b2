#pragma once
// The float loops of the translation decoder's one-token step, on plain
// buffers: attention of one query per row and head over cached keys and
// values, and the bias, activation and residual adds folded into one pass
// each. Between the step's quantised products these replace dozens of
// small libtorch operations whose dispatch cost more than their arithmetic.

#include <cstdint>

namespace OrvoTranslation::stepKernels {

// Keys or values of `rows` rows and `heads` heads, each head holding
// `capacity` positions of `headDim` floats: [rows, heads, capacity, headDim].
struct HeadCache {
    float* data;
    std::int64_t rows;
    std::int64_t heads;
    std::int64_t headDim;
    std::int64_t capacity;
};

// Writes projections [rows, heads * headDim] (rows `stride` floats apart)
// plus their bias [heads * headDim] into position `position` of every row
// and head of `cache`.
void storePosition(const float* projected, std::int64_t stride, const float* bias,
                   std::int64_t position, const HeadCache& cache);

// For each row and head: softmax(scale * (q + queryBias) . k_j + mask_j)
// over the first `length` positions, times the values; queries [rows,
// heads * headDim] with rows `stride` floats apart, output [rows, heads *
// headDim]. `mask` [rows, length] is additive (0 or -inf) or
// null. A row whose every position is masked attends to nothing (zeros).
// Heads are split over the worker pool when there is enough work for it.
void attendOneQuery(const float* queries, std::int64_t stride, const float* queryBias,
                    const HeadCache& keys, const HeadCache& values, std::int64_t length,
                    const float* mask, float scale, float* out, int threads);

// x[r, c] += y[r, c] + bias[c] for rows of `columns`.
void addProjection(float* x, const float* y, const float* bias, std::int64_t rows,
                   std::int64_t columns);

// y[r, c] = max(y[r, c] + bias[c], 0).
void biasRelu(float* y, const float* bias, std::int64_t rows, std::int64_t columns);

// x[r, c] = x[r, c] * scale + offset[c].
void scaleAndOffset(float* x, float scale, const float* offset, std::int64_t rows,
                    std::int64_t columns);

}  // namespace OrvoTranslation::stepKernels
