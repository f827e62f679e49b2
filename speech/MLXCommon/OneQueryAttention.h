#pragma once
// Attention of one new query position over a cache, as a decoder step needs
// it: a plain loop per key-value head, the heads split over the worker pool,
// each key and value row read once for all the query heads it serves. At one
// query the products are too small for a matrix routine, and libtorch's way
// spends most of its time dispatching and copying the grouped heads.

#include <ATen/ATen.h>

namespace MLXCommon {

// q [B, Hq, 1, D] float32, k and v [B, Hkv, S, D] both float32 or both half
// precision (widened as they are read; the sums are float32), with unit
// stride along D (views of a growing cache are fine); Hkv divides Hq, and
// query head h reads key-value head h / (Hq / Hkv). Returns softmax(scale
// q k^T) v with the heads merged, [B, 1, Hq * D], unmasked: the one query
// sees every key.
at::Tensor attendOneQuery(const at::Tensor& q, const at::Tensor& k, const at::Tensor& v,
                          float scale);

}  // namespace MLXCommon
