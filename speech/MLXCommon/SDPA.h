#pragma once
// Multi-head attention from matrix products and a softmax (libtorch 1.13 has
// no fused kernel): splitting projections into heads, grouped-query heads by
// repeating key and value heads, masks, and merging heads back.

#include <ATen/ATen.h>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace MLXCommon::SDPA {

// A boolean mask keeps the positions that are true; any other mask is added
// to the scores. Either broadcasts against [B, H, L, S].
using MaskArray = at::Tensor;

struct NoMask {};
// Query i (of L) may attend key j (of S) when j <= i + S - L.
struct CausalMask {};
using MaskMode = std::variant<NoMask, CausalMask, MaskArray, std::vector<MaskArray>>;

// q [B, L, H*D], k and v [B, S, H*D] -> [B, L, H*D].
at::Tensor multiHead(const at::Tensor& q, const at::Tensor& k, const at::Tensor& v,
                     std::int64_t numHeads, std::int64_t headDim, float scale,
                     const std::optional<MaskArray>& mask);
// q [B, L, Hq*D], k and v [B, S, Hkv*D]; each key and value head serves
// Hq / Hkv consecutive query heads.
at::Tensor multiHead(const at::Tensor& q, const at::Tensor& k, const at::Tensor& v,
                     std::int64_t numQueryHeads, std::int64_t numKVHeads, std::int64_t headDim,
                     float scale, const std::optional<MaskArray>& mask);

// q [B, H, L, D], k and v [B, Hkv, S, D] -> [B, L, H*D].
at::Tensor attendAndMerge(const at::Tensor& qHeads, const at::Tensor& kHeads,
                          const at::Tensor& vHeads, float scale,
                          const std::optional<MaskArray>& mask);
at::Tensor attendAndMerge(const at::Tensor& qHeads, const at::Tensor& kHeads,
                          const at::Tensor& vHeads, float scale, const MaskMode& mask);

// [B, H, L, D] -> [B, L, H*D].
at::Tensor mergeHeads(const at::Tensor& x);

// softmax(scale * q k^T (masked)) v on heads, [B, H, L, D]; key and value heads
// are repeated when there are fewer of them.
at::Tensor scaledDotProductAttention(const at::Tensor& q, const at::Tensor& k, const at::Tensor& v,
                                     float scale, const MaskMode& mask);

}  // namespace MLXCommon::SDPA
