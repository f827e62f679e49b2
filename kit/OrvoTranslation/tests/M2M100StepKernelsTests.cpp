#include "OrvoTranslation/M2M100StepKernels.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <limits>

using namespace OrvoTranslation;

namespace {

// softmax(scale * (q + bias) k^T + mask) v with libtorch, in double.
at::Tensor expectedAttention(const at::Tensor& queries, const at::Tensor& queryBias,
                             const at::Tensor& keys, const at::Tensor& values, std::int64_t length,
                             const at::Tensor& mask, float scale) {
    const std::int64_t rows = keys.size(0), heads = keys.size(1), headDim = keys.size(3);
    const at::Tensor q = (queries + queryBias).reshape({rows, heads, 1, headDim}).to(at::kDouble);
    const at::Tensor k = keys.narrow(2, 0, length).to(at::kDouble);
    const at::Tensor v = values.narrow(2, 0, length).to(at::kDouble);
    at::Tensor scores = at::matmul(q, k.transpose(2, 3)) * scale;
    if (mask.defined()) scores = scores + mask.reshape({rows, 1, 1, length}).to(at::kDouble);
    return at::matmul(at::softmax(scores, -1), v).reshape({rows, heads * headDim});
}

}  // namespace

// One query per row and head over the first positions of a cache with
// spare room, on the calling thread and split over the pool (the second
// case is large enough to be split), with and without a mask; a row whose
// every position is masked gives zeros, not NaN.
TEST(M2M100StepKernels, OneQueryAttentionMatchesLibtorch) {
    struct Case {
        std::int64_t rows, heads, headDim, capacity, length;
        bool masked;
    };
    at::manual_seed(5);
    for (const Case& c : {Case{2, 3, 20, 9, 7, true}, Case{3, 4, 64, 320, 300, false},
                          Case{3, 4, 64, 300, 300, true}}) {
        const std::int64_t width = c.heads * c.headDim;
        // Queries are the first third of wider rows, as in a joined product.
        const at::Tensor joined = at::randn({c.rows, 3 * width});
        const at::Tensor queries = joined.narrow(1, 0, width);
        const at::Tensor queryBias = at::randn({width});
        at::Tensor keys = at::randn({c.rows, c.heads, c.capacity, c.headDim});
        at::Tensor values = at::randn({c.rows, c.heads, c.capacity, c.headDim});
        at::Tensor mask;
        if (c.masked) {
            mask = at::zeros({c.rows, c.length});
            mask[0]
                .narrow(0, c.length / 2, c.length - c.length / 2)
                .fill_(-std::numeric_limits<float>::infinity());
            mask[c.rows - 1].fill_(-std::numeric_limits<float>::infinity());
        }
        const float scale = 0.125f;
        const stepKernels::HeadCache keyHeads{keys.data_ptr<float>(), c.rows, c.heads, c.headDim,
                                              c.capacity};
        const stepKernels::HeadCache valueHeads{values.data_ptr<float>(), c.rows, c.heads,
                                                c.headDim, c.capacity};
        at::Tensor expected =
            expectedAttention(queries, queryBias, keys, values, c.length, mask, scale);
        if (c.masked) expected[c.rows - 1].zero_();
        for (int threads : {1, 4}) {
            at::Tensor out = at::full({c.rows, width}, std::nanf(""));
            stepKernels::attendOneQuery(joined.data_ptr<float>(), 3 * width,
                                        queryBias.data_ptr<float>(), keyHeads, valueHeads, c.length,
                                        c.masked ? mask.data_ptr<float>() : nullptr, scale,
                                        out.data_ptr<float>(), threads);
            const double difference = (out.to(at::kDouble) - expected).abs().max().item<double>();
            EXPECT_LT(difference, 1e-5) << c.headDim << " x " << c.length << ", " << threads;
        }
    }
}

// Positions land at their place in each row's and head's stretch, taken
// from the second half of wider rows with the projection's bias added, and
// nothing else is written.
TEST(M2M100StepKernels, StorePositionWritesOnePlace) {
    const std::int64_t rows = 2, heads = 3, headDim = 4, capacity = 5;
    at::Tensor cache = at::full({rows, heads, capacity, headDim}, -1.0f);
    const at::Tensor wide = at::arange(rows * 2 * heads * headDim, at::kFloat).reshape({rows, -1});
    const at::Tensor projected = wide.narrow(1, heads * headDim, heads * headDim);
    const at::Tensor bias = at::full({heads * headDim}, 0.5f);
    stepKernels::storePosition(projected.data_ptr<float>(), 2 * heads * headDim,
                               bias.data_ptr<float>(), 3,
                               {cache.data_ptr<float>(), rows, heads, headDim, capacity});
    EXPECT_TRUE(at::equal(cache.select(2, 3), (projected + bias).reshape({rows, heads, headDim})));
    EXPECT_TRUE(at::equal(cache.narrow(2, 0, 3), at::full({rows, heads, 3, headDim}, -1.0f)));
    EXPECT_TRUE(at::equal(cache.narrow(2, 4, 1), at::full({rows, heads, 1, headDim}, -1.0f)));
}
