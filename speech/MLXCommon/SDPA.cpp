#include "MLXCommon/SDPA.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace MLXCommon::SDPA {

namespace {

// In place on scores of their whole shape, which the mask broadcasts to.
void applyMask(at::Tensor& scores, const MaskArray& mask) {
    if (mask.scalar_type() == at::kBool) {
        scores.masked_fill_(mask.logical_not(), -std::numeric_limits<float>::infinity());
        return;
    }
    scores.add_(mask.to(scores.scalar_type()));
}

at::Tensor splitHeads(const at::Tensor& x, std::int64_t heads, std::int64_t headDim) {
    std::int64_t length = x.size(1);
    return x.reshape({-1, length, heads, headDim}).permute({0, 2, 1, 3});
}

// A mask that broadcasts against [B, H, L, S], made to broadcast against the
// grouped scores [B, Hkv, group, L, S].
MaskArray groupedMask(const MaskArray& mask, std::int64_t kvHeads, std::int64_t group) {
    at::Tensor m = mask;
    while (m.dim() < 4) m = m.unsqueeze(0);
    if (m.size(1) == 1) return m.unsqueeze(2);
    return m.reshape({m.size(0), kvHeads, group, m.size(2), m.size(3)});
}

// The attention weights, written over the scores (a product's own result,
// of no other use): masked, then each row's softmax. A new tensor for each
// of the two was, beside the scores, the largest part of a 30 s prefill's
// scratch, 20 MB of its 50 a layer.
at::Tensor weightsOverScores(at::Tensor scores, const MaskMode& mask, std::int64_t kvHeads,
                             std::int64_t group) {
    auto shaped = [&](const MaskArray& m) {
        return group == 1 ? m : groupedMask(m, kvHeads, group);
    };
    if (const auto* array = std::get_if<MaskArray>(&mask)) {
        if (array->defined()) applyMask(scores, shaped(*array));
    } else if (const auto* arrays = std::get_if<std::vector<MaskArray>>(&mask)) {
        for (const MaskArray& each : *arrays) applyMask(scores, shaped(each));
    } else if (std::holds_alternative<CausalMask>(mask)) {
        std::int64_t l = scores.size(-2);
        std::int64_t s = scores.size(-1);
        at::Tensor rows = at::arange(l, at::kLong).unsqueeze(1) + (s - l);
        at::Tensor columns = at::arange(s, at::kLong).unsqueeze(0);
        applyMask(scores, columns <= rows);
    }
    // A row's softmax reads the row's largest value first, then writes each
    // value from itself alone, so it may overwrite its input.
    at::_softmax_out(scores, scores, -1, false);
    return scores;
}

at::Tensor attendOnThisThread(const at::Tensor& q, const at::Tensor& k, const at::Tensor& v,
                              float scale, const MaskMode& mask) {
    std::int64_t queryHeads = q.size(1);
    std::int64_t kvHeads = k.size(1);
    if (kvHeads == queryHeads) {
        at::Tensor scores = at::matmul(q * scale, k.transpose(-2, -1));  // [B, H, L, S]
        return at::matmul(weightsOverScores(std::move(scores), mask, kvHeads, 1), v);
    }
    if (kvHeads <= 0 || queryHeads % kvHeads != 0) {
        platform::programmingError("attention: query heads do not divide into key heads");
    }
    // The query heads that share a key-value head are stacked as rows of one
    // product with it, so the shared heads are never repeated in memory.
    const std::int64_t group = queryHeads / kvHeads;
    const std::int64_t length = q.size(2), positions = k.size(2);
    at::Tensor stacked = (q * scale).reshape({q.size(0), kvHeads, group * length, q.size(3)});
    at::Tensor scores =
        at::matmul(stacked, k.transpose(-2, -1)).reshape({-1, kvHeads, group, length, positions});
    const at::Tensor weights = weightsOverScores(std::move(scores), mask, kvHeads, group);
    return at::matmul(weights.reshape({-1, kvHeads, group * length, positions}), v)
        .reshape({-1, queryHeads, length, v.size(3)});
}

// Below this many multiply-adds of scores (batch, heads, queries, keys and
// the head's size) the heads are attended on the calling thread.
constexpr double smallestSharedAttention = 4e6;

// The part of a mask that applies to batch `b` and the query heads
// [firstHead, firstHead + heads).
MaskArray maskPart(const MaskArray& mask, std::int64_t b, std::int64_t firstHead,
                   std::int64_t heads) {
    if (!mask.defined()) return mask;
    at::Tensor m = mask;
    while (m.dim() < 4) m = m.unsqueeze(0);
    if (m.size(0) != 1) m = m.narrow(0, b, 1);
    if (m.size(1) != 1) m = m.narrow(1, firstHead, heads);
    return m;
}

MaskMode maskPart(const MaskMode& mask, std::int64_t b, std::int64_t firstHead,
                  std::int64_t heads) {
    if (const auto* array = std::get_if<MaskArray>(&mask))
        return maskPart(*array, b, firstHead, heads);
    if (const auto* arrays = std::get_if<std::vector<MaskArray>>(&mask)) {
        std::vector<MaskArray> parts;
        parts.reserve(arrays->size());
        for (const MaskArray& each : *arrays) parts.push_back(maskPart(each, b, firstHead, heads));
        return parts;
    }
    return mask;
}

}  // namespace

// Each key-value head, with the query heads it serves, is attended on its own
// on the tensor pool: a prompt's attention, a fifth of its prefill, was
// otherwise left to the calling thread while the others waited. Each part is
// the same products and softmax as the whole, so the threads change no value.
at::Tensor scaledDotProductAttention(const at::Tensor& q, const at::Tensor& k, const at::Tensor& v,
                                     float scale, const MaskMode& mask) {
    const std::int64_t batch = q.size(0), queryHeads = q.size(1), kvHeads = k.size(1);
    const std::int64_t parts = batch * kvHeads;
    const double work = static_cast<double>(batch * queryHeads) * static_cast<double>(q.size(2)) *
                        static_cast<double>(k.size(2)) * static_cast<double>(q.size(3));
    const int threads = threadsWorth(work, smallestSharedAttention, parts);
    if (threads <= 1 || kvHeads <= 0 || queryHeads % kvHeads != 0) {
        return attendOnThisThread(q, k, v, scale, mask);
    }
    const std::int64_t group = queryHeads / kvHeads;
    at::Tensor out = at::empty({batch, queryHeads, q.size(2), v.size(3)},
                               q.options().dtype(at::result_type(q, v)));
    tensorPool().run(parts, threads, [&](std::int64_t part) {
        const std::int64_t b = part / kvHeads, head = part % kvHeads;
        const std::int64_t first = head * group;
        out.narrow(0, b, 1)
            .narrow(1, first, group)
            .copy_(attendOnThisThread(
                q.narrow(0, b, 1).narrow(1, first, group), k.narrow(0, b, 1).narrow(1, head, 1),
                v.narrow(0, b, 1).narrow(1, head, 1), scale, maskPart(mask, b, first, group)));
    });
    return out;
}

at::Tensor mergeHeads(const at::Tensor& x) {
    std::int64_t heads = x.size(1);
    std::int64_t length = x.size(2);
    std::int64_t headDim = x.size(3);
    return x.permute({0, 2, 1, 3}).reshape({-1, length, heads * headDim});
}

at::Tensor multiHead(const at::Tensor& q, const at::Tensor& k, const at::Tensor& v,
                     std::int64_t numHeads, std::int64_t headDim, float scale,
                     const std::optional<MaskArray>& mask) {
    return multiHead(q, k, v, numHeads, numHeads, headDim, scale, mask);
}

at::Tensor multiHead(const at::Tensor& q, const at::Tensor& k, const at::Tensor& v,
                     std::int64_t numQueryHeads, std::int64_t numKVHeads, std::int64_t headDim,
                     float scale, const std::optional<MaskArray>& mask) {
    at::Tensor heads = scaledDotProductAttention(
        splitHeads(q, numQueryHeads, headDim), splitHeads(k, numKVHeads, headDim),
        splitHeads(v, numKVHeads, headDim), scale, mask ? MaskMode(*mask) : MaskMode(NoMask{}));
    return mergeHeads(heads);
}

at::Tensor attendAndMerge(const at::Tensor& qHeads, const at::Tensor& kHeads,
                          const at::Tensor& vHeads, float scale,
                          const std::optional<MaskArray>& mask) {
    return attendAndMerge(qHeads, kHeads, vHeads, scale,
                          mask ? MaskMode(*mask) : MaskMode(NoMask{}));
}

at::Tensor attendAndMerge(const at::Tensor& qHeads, const at::Tensor& kHeads,
                          const at::Tensor& vHeads, float scale, const MaskMode& mask) {
    return mergeHeads(scaledDotProductAttention(qHeads, kHeads, vHeads, scale, mask));
}

}  // namespace MLXCommon::SDPA
