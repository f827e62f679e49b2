/*
 * Compares the attention code with references written in the tests: a per-element loop in double
 * precision, a libtorch matmul and softmax over heads repeated in memory, and a stacked form with
 * the same shapes of products. The first two are compared within a tolerance of 1e-5, since they
 * round differently. The stacked form and the runs on one and eight threads must agree bit for
 * bit. The last test checks the shapes and feature layout of splitting and merging heads.
 */
#include "MLXCommon/SDPA.h"
#include "MLXCommon/TensorThreads.h"
#include "TensorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace MLXCommon {
namespace {

using testing::allClose;

// Attention written out element by element, for one batch of heads
// [B, H, L, D]; kv head of query head h is h / (Hq / Hkv). keep(b, h, i, j)
// says whether query i may see key j; additive is added to the score.
at::Tensor naiveAttention(const at::Tensor& q, const at::Tensor& k, const at::Tensor& v,
                          float scale,
                          const std::function<bool(int64_t, int64_t, int64_t, int64_t)>& keep,
                          const at::Tensor& additive = at::Tensor()) {
    // The result takes its last size from q, so the rows of v must be D wide as well, and k and v
    // must hold the same S positions.
    const int64_t B = q.size(0), H = q.size(1), L = q.size(2), D = q.size(3);
    const int64_t Hkv = k.size(1), S = k.size(2);
    at::Tensor out = at::zeros({B, H, L, D}, at::kDouble);
    auto qa = q.to(at::kDouble), ka = k.to(at::kDouble), va = v.to(at::kDouble);
    for (int64_t b = 0; b < B; ++b)
        for (int64_t h = 0; h < H; ++h)
            for (int64_t i = 0; i < L; ++i) {
                // With 8 query heads and 2 key-value heads each group is 4 wide, so heads 0 to 3
                // read key-value head 0 and head 5 reads 5 / 4 = 1. H has to be a multiple of Hkv.
                int64_t kh = h / (H / Hkv);
                // A key that keep refuses stays at minus infinity, and exp turns that into a
                // weight of exactly zero.
                std::vector<double> scores(S, -std::numeric_limits<double>::infinity());
                double top = -std::numeric_limits<double>::infinity();
                for (int64_t j = 0; j < S; ++j) {
                    if (!keep(b, h, i, j)) continue;
                    double s = 0;
                    for (int64_t d = 0; d < D; ++d)
                        s += qa[b][h][i][d].item<double>() * ka[b][kh][j][d].item<double>();
                    // The scale goes on before the additive mask, so mask values enter the score
                    // unscaled.
                    s *= scale;
                    // Indexed by query and key alone: one additive plane serves the whole batch
                    // and all heads.
                    if (additive.defined()) s += additive[i][j].item<double>();
                    scores[j] = s;
                    top = std::max(top, s);
                }
                double total = 0;
                // Subtracting the top score makes the largest exponential exp(0) = 1, so nothing
                // overflows and total is at least 1. The same pass overwrites each score with its
                // unnormalized weight. A query with no key kept would have top at minus infinity
                // and get NaN, so keep must admit at least one key per query.
                for (double& s : scores) total += (s = std::exp(s - top));
                // Indexing gives views, so the += writes the weighted row of D values straight
                // into out.
                for (int64_t j = 0; j < S; ++j) out[b][h][i] += va[b][kh][j] * (scores[j] / total);
            }
    return out;
}

TEST(SDPA, MatchesANaiveReference) {
    const float scale = 0.25f;
    at::Tensor q = at::randn({2, 4, 3, 8});
    at::Tensor k = at::randn({2, 4, 5, 8});
    at::Tensor v = at::randn({2, 4, 5, 8});
    auto all = [](int64_t, int64_t, int64_t, int64_t) { return true; };
    at::Tensor plain = SDPA::scaledDotProductAttention(q, k, v, scale, SDPA::NoMask{});
    EXPECT_TRUE(allClose(plain, naiveAttention(q, k, v, scale, all), 1e-5));

    // Causal with fewer queries than keys: query i sees keys up to i + S - L.
    auto causal = [](int64_t, int64_t, int64_t i, int64_t j) { return j <= i + 2; };
    // Here L is 3 and S is 5, so the shift is 2: query 0 sees keys 0 to 2 and query 2 sees all
    // five. The earlier keys act as positions already held before these queries.
    at::Tensor masked = SDPA::scaledDotProductAttention(q, k, v, scale, SDPA::CausalMask{});
    EXPECT_TRUE(allClose(masked, naiveAttention(q, k, v, scale, causal), 1e-5));

    // True means that the key may be seen, the same sense that keep has in the reference.
    at::Tensor keepMask = at::rand({3, 5}) > 0.3;
    keepMask.select(1, 0).fill_(true);  // every query sees at least one key
    auto fromMask = [&](int64_t, int64_t, int64_t i, int64_t j) {
        return keepMask[i][j].item<bool>();
    };
    EXPECT_TRUE(allClose(SDPA::scaledDotProductAttention(q, k, v, scale, SDPA::MaskArray(keepMask)),
                         naiveAttention(q, k, v, scale, fromMask), 1e-5));

    // A float mask goes through the same MaskArray type as the boolean one, but is added to the
    // scores instead of choosing among them.
    at::Tensor additive = at::randn({3, 5});
    EXPECT_TRUE(allClose(SDPA::scaledDotProductAttention(q, k, v, scale, SDPA::MaskArray(additive)),
                         naiveAttention(q, k, v, scale, all, additive), 1e-5));
    // A list of masks applies each one.
    EXPECT_TRUE(allClose(SDPA::scaledDotProductAttention(
                             q, k, v, scale, std::vector<SDPA::MaskArray>{keepMask, additive}),
                         naiveAttention(q, k, v, scale, fromMask, additive), 1e-5));

    // Grouped-query heads: 8 query heads share 2 key and value heads.
    at::Tensor gq = at::randn({1, 8, 3, 4});
    // The group is 8 / 2 = 4 query heads, and k and v carry six positions against three queries.
    at::Tensor gk = at::randn({1, 2, 6, 4});
    at::Tensor gv = at::randn({1, 2, 6, 4});
    EXPECT_TRUE(allClose(SDPA::scaledDotProductAttention(gq, gk, gv, scale, SDPA::NoMask{}),
                         naiveAttention(gq, gk, gv, scale, all), 1e-5));
}

// The libtorch way with the shared heads repeated in memory, as attention
// with grouped heads was computed before.
at::Tensor repeatedHeads(const at::Tensor& q, const at::Tensor& k, const at::Tensor& v, float scale,
                         const at::Tensor& mask) {
    // repeat_interleave lays the copies side by side, 0 0 1 1 for a group of two, which matches
    // query head h reading key-value head h / group. Repeating the whole block as 0 1 0 1 would
    // pair the wrong heads.
    const std::int64_t group = q.size(1) / k.size(1);
    at::Tensor scores = at::matmul(q * scale, k.repeat_interleave(group, 1).transpose(-2, -1));
    if (mask.defined()) {
        // An undefined mask means none. A boolean mask keeps where it is true, so its inverse is
        // filled with minus infinity; a mask of another type is added. Either broadcasts against
        // [batch, query heads, length, positions].
        scores =
            mask.scalar_type() == at::kBool
                ? scores.masked_fill(mask.logical_not(), -std::numeric_limits<float>::infinity())
                : scores + mask;
    }
    return at::matmul(at::softmax(scores, -1), v.repeat_interleave(group, 1));
}

// Runs five shapes through each mask form, with repeatedHeads as the expected value.
TEST(SDPA, GroupedHeadsEqualRepeatedHeadsUnderEveryKindOfMask) {
    struct Case {
        std::int64_t batch, length, positions, queryHeads, kvHeads;
    };
    // The shapes include a single query against many keys, as in step-by-step decoding, as many
    // queries as keys, and one key-value head shared by all query heads.
    const Case cases[] = {
        {1, 1, 9, 16, 8}, {2, 3, 7, 8, 2}, {1, 5, 5, 6, 3}, {3, 4, 11, 4, 1}, {1, 2, 40, 16, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.batch << " " << c.length << " " << c.positions << " "
                                          << c.queryHeads << "/" << c.kvHeads);
        const at::Tensor q = at::randn({c.batch, c.queryHeads, c.length, 8});
        const at::Tensor k = at::randn({c.batch, c.kvHeads, c.positions, 8});
        const at::Tensor v = at::randn({c.batch, c.kvHeads, c.positions, 8});
        const float scale = 0.35f;
        EXPECT_TRUE(allClose(SDPA::scaledDotProductAttention(q, k, v, scale, SDPA::NoMask{}),
                             repeatedHeads(q, k, v, scale, at::Tensor()), 1e-5));
        // For 3 queries over 7 positions the diagonal is 4, so query 0 sees keys 0 to 4 and query
        // 2 sees all seven. With one query the diagonal is positions - 1 and nothing is hidden.
        at::Tensor causal =
            at::ones({c.length, c.positions}, at::kBool).tril(c.positions - c.length);
        EXPECT_TRUE(allClose(SDPA::scaledDotProductAttention(q, k, v, scale, SDPA::CausalMask{}),
                             repeatedHeads(q, k, v, scale, causal), 1e-5));
        // Masks of every head, of every row of the batch, and of one row.
        const at::Tensor perHead = at::randn({c.batch, c.queryHeads, c.length, c.positions});
        // This mask has the full shape, so each query head in a group needs its own plane;
        // applying one plane per key-value head would fail here.
        EXPECT_TRUE(
            allClose(SDPA::scaledDotProductAttention(q, k, v, scale, SDPA::MaskArray(perHead)),
                     repeatedHeads(q, k, v, scale, perHead), 1e-5));
        // The head axis of size 1 broadcasts over the query heads while each batch row keeps its
        // own mask. Key 0 is opened for every query, because a row with no key left would make the
        // softmax NaN.
        at::Tensor keep = at::rand({c.batch, 1, c.length, c.positions}) > 0.4;
        keep.select(3, 0).fill_(true);
        EXPECT_TRUE(allClose(SDPA::scaledDotProductAttention(q, k, v, scale, SDPA::MaskArray(keep)),
                             repeatedHeads(q, k, v, scale, keep), 1e-5));
        // A single row of positions broadcasts to every query, head and batch row.
        const at::Tensor rows = at::randn({c.positions});
        // A list combines its masks: the float row is added where keep is true, and minus infinity
        // stands elsewhere. The expected side folds both into one float mask with where.
        EXPECT_TRUE(allClose(SDPA::scaledDotProductAttention(
                                 q, k, v, scale, std::vector<SDPA::MaskArray>{rows, keep}),
                             repeatedHeads(q, k, v, scale, at::where(keep, rows, -INFINITY)),
                             1e-5));
    }
}

// The weights are written over the scores: the values are libtorch's own
// masked sum and softmax of new tensors, bit for bit, and the inputs, the
// masks among them, are left as they were.
TEST(SDPA, WeightsWrittenOverTheScoresAreLibtorchsOwn) {
    const float scale = 0.35f;
    // Four key-value heads give groups of one, two give groups of two, so both plain and shared
    // heads are covered.
    for (const std::int64_t kvHeads : {std::int64_t{4}, std::int64_t{2}}) {
        SCOPED_TRACE(kvHeads);
        const at::Tensor q = at::randn({2, 4, 6, 8});
        const at::Tensor k = at::randn({2, kvHeads, 9, 8});
        const at::Tensor v = at::randn({2, kvHeads, 9, 8});
        const at::Tensor additive = at::randn({2, 1, 6, 9});
        const at::Tensor keep = at::rand({2, 1, 6, 9}) > 0.3;
        // Copying a tensor copies only a handle to the same storage, so a write to an input would
        // show through this list. The clones in before have storage of their own and keep the old
        // values.
        const std::vector<at::Tensor> inputs{q, k, v, additive, keep};
        std::vector<at::Tensor> before;
        for (const at::Tensor& t : inputs) before.push_back(t.clone());
        // Heads in groups as the attention stacks them; each mask broadcast.
        const std::int64_t group = 4 / kvHeads;
        // Bit equality depends on doing the same products in the same shapes. The queries of a
        // group are stacked along the length axis, so two key-value heads give 2 * 6 = 12 query
        // rows against one set of nine keys, and the scores are then split back into [2, kvHeads,
        // group, 6, 9] for the mask.
        auto reference = [&](const at::Tensor& mask) {
            at::Tensor scores =
                at::matmul((q * scale).reshape({2, kvHeads, group * 6, 8}), k.transpose(-2, -1))
                    .reshape({2, kvHeads, group, 6, 9});
            if (mask.defined()) {
                // The new axis turns [2, 1, 6, 9] into [2, 1, 1, 6, 9], which broadcasts over both
                // the key-value heads and the query heads in a group.
                const at::Tensor shaped = mask.unsqueeze(2);
                scores = mask.scalar_type() == at::kBool
                             ? scores.masked_fill(shaped.logical_not(), -INFINITY)
                             : scores + shaped;
            }
            // The weights are stacked again so that v multiplies once per key-value head, and the
            // last reshape restores the four query heads in order.
            return at::matmul(at::softmax(scores, -1).reshape({2, kvHeads, group * 6, 9}), v)
                .reshape({2, 4, 6, 8});
        };
        EXPECT_TRUE(at::equal(SDPA::scaledDotProductAttention(q, k, v, scale, SDPA::NoMask{}),
                              reference({})));
        EXPECT_TRUE(
            at::equal(SDPA::scaledDotProductAttention(q, k, v, scale, SDPA::MaskArray(additive)),
                      reference(additive)));
        EXPECT_TRUE(
            at::equal(SDPA::scaledDotProductAttention(q, k, v, scale, SDPA::MaskArray(keep)),
                      reference(keep)));
        // Checked after all three calls, so a write made under any of the mask modes is caught.
        for (std::size_t i = 0; i < inputs.size(); ++i)
            EXPECT_TRUE(at::equal(inputs[i], before[i]));
    }
}

// A prompt's attention is shared over the tensor pool by key-value heads,
// each with its query heads and its part of the masks; one thread and eight
// give the same values, bit for bit, for every kind of mask.
TEST(SDPA, HeadsSharedOverThreadsGiveWhatOneThreadGives) {
    const float scale = 0.125f;
    const std::int64_t batch = 2, queryHeads = 8, length = 200, size = 64;
    for (const std::int64_t kvHeads : {std::int64_t{8}, std::int64_t{2}}) {
        SCOPED_TRACE(std::to_string(kvHeads) + " key-value heads");
        const at::Tensor q = at::randn({batch, queryHeads, length, size});
        const at::Tensor k = at::randn({batch, kvHeads, length, size});
        const at::Tensor v = at::randn({batch, kvHeads, length, size});
        const at::Tensor perHead = at::randn({batch, queryHeads, length, length});
        const at::Tensor keep = at::rand({batch, 1, length, length}) > 0.2;
        const at::Tensor plane = at::randn({length, length});
        // The masks differ in which axes they have: one plane per query head, one per batch row,
        // or one for everything. Work divided by key-value head has to pick the matching part of
        // each, and the names label a failure.
        const std::vector<std::pair<const char*, SDPA::MaskMode>> masks{
            {"none", SDPA::NoMask{}},
            {"causal", SDPA::CausalMask{}},
            {"per head", SDPA::MaskArray(perHead)},
            {"kept", SDPA::MaskArray(keep)},
            {"one plane", SDPA::MaskArray(plane)},
            {"several", std::vector<SDPA::MaskArray>{perHead, keep}},
        };
        for (const auto& [name, mask] : masks) {
            SCOPED_TRACE(name);
            at::Tensor alone;
            {
                // The inner braces end this scope before the one for eight threads opens, so the
                // two settings never nest.
                TensorThreadScope scope(1);
                alone = SDPA::scaledDotProductAttention(q, k, v, scale, mask);
            }
            TensorThreadScope scope(8);
            EXPECT_TRUE(at::equal(SDPA::scaledDotProductAttention(q, k, v, scale, mask), alone));
        }
    }
}

// Covers both forms of multiHead, the one with equal heads and the one with separate query and
// key-value head counts, then mergeHeads and attendAndMerge.
TEST(SDPA, SplitsAndMergesHeads) {
    at::Tensor q = at::randn({2, 7, 64});
    at::Tensor k = at::randn({2, 9, 64});
    at::Tensor v = at::randn({2, 9, 64});
    // The 64 features split into 4 heads of 16, and the result keeps the batch and the 7 query
    // positions, not the 9 key positions.
    at::Tensor out = SDPA::multiHead(q, k, v, 4, 16, 0.25f, std::nullopt);
    EXPECT_EQ(out.sizes(), (std::vector<std::int64_t>{2, 7, 64}));
    // Head h of the result is attention over the h-th slice of 16 features.
    at::Tensor head2 = SDPA::scaledDotProductAttention(
        q.narrow(2, 32, 16).unsqueeze(1), k.narrow(2, 32, 16).unsqueeze(1),
        v.narrow(2, 32, 16).unsqueeze(1), 0.25f, SDPA::NoMask{});
    // Head 2 owns features 32 to 47, since 2 * 16 = 32. Comparing one inner head alone catches a
    // wrong order of heads that the shape check would miss.
    EXPECT_TRUE(allClose(out.narrow(2, 32, 16), head2.squeeze(1), 1e-5));

    // The head size is 16 on both sides: 8 * 16 = 128 query features and 2 * 16 = 32 key and value
    // features. The result has the query width.
    at::Tensor grouped = SDPA::multiHead(at::randn({2, 7, 128}), at::randn({2, 9, 32}),
                                         at::randn({2, 9, 32}), 8, 2, 16, 0.25f, std::nullopt);
    EXPECT_EQ(grouped.sizes(), (std::vector<std::int64_t>{2, 7, 128}));
    EXPECT_EQ(SDPA::mergeHeads(at::randn({1, 8, 3, 64})).sizes(),
              (std::vector<std::int64_t>{1, 3, 512}));
    at::Tensor heads = at::randn({1, 2, 3, 4});
    // Merging gives [1, 3, 8]: each position holds head 0 in features 0 to 3 and head 1 in 4 to 7.
    // A reshape without swapping the head and length axes first would have the right shape but mix
    // positions.
    at::Tensor merged = SDPA::mergeHeads(heads);
    EXPECT_TRUE(merged[0][1].narrow(0, 4, 4).equal(heads[0][1][1]));
    // The width comes from the query heads, 4 * 8 = 32, although only two key-value heads are
    // given.
    EXPECT_EQ(
        SDPA::attendAndMerge(at::randn({1, 4, 3, 8}), at::randn({1, 2, 5, 8}),
                             at::randn({1, 2, 5, 8}), 0.5f, SDPA::MaskMode(SDPA::CausalMask{}))
            .sizes(),
        (std::vector<std::int64_t>{1, 3, 32}));
}

}  // namespace
}  // namespace MLXCommon
