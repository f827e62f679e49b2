#include "MLXCommon/GrowingTensor.h"
#include "MLXCommon/OneQueryAttention.h"
#include "MLXCommon/SDPA.h"
#include "MLXCommon/TensorThreads.h"
#include "TensorTestSupport.h"

#include <gtest/gtest.h>

namespace MLXCommon {
namespace {

using testing::allClose;

TEST(OneQueryAttention, EqualsTheGeneralAttentionWithMergedHeads) {
    struct Case {
        std::int64_t batch, queryHeads, kvHeads, positions, headDim;
        int threads;
    };
    // The last cases are long enough to be split over the pool.
    const Case cases[] = {{1, 16, 8, 1, 128, 1},   {1, 4, 4, 9, 8, 1},   {2, 6, 2, 13, 12, 1},
                          {1, 16, 8, 400, 128, 4}, {3, 8, 2, 90, 64, 3}, {2, 6, 3, 600, 20, 8}};
    const int threadsBefore = tensorThreads();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.batch << " " << c.queryHeads << "/" << c.kvHeads
                                          << " " << c.positions << " threads " << c.threads);
        configureTensorThreads(c.threads);
        const at::Tensor q = at::randn({c.batch, c.queryHeads, 1, c.headDim});
        const at::Tensor k = at::randn({c.batch, c.kvHeads, c.positions, c.headDim});
        const at::Tensor v = at::randn({c.batch, c.kvHeads, c.positions, c.headDim});
        const at::Tensor expected = SDPA::attendAndMerge(q, k, v, 0.2f, SDPA::NoMask{});
        EXPECT_TRUE(allClose(attendOneQuery(q, k, v, 0.2f), expected, 1e-5));
        // Keys and values as a cache holds them: views of a longer buffer,
        // and queries with the heads permuted ahead of the position.
        const at::Tensor kCache = appendGrowing(at::Tensor(), k, 2);
        const at::Tensor vCache = appendGrowing(at::Tensor(), v, 2);
        ASSERT_GT(growingCapacity(kCache, 2), c.positions);
        const at::Tensor permuted = q.permute({0, 2, 1, 3}).contiguous().permute({0, 2, 1, 3});
        EXPECT_TRUE(allClose(attendOneQuery(permuted, kCache, vCache, 0.2f), expected, 1e-5));
        // However the heads are shared out, each is summed alike: the same
        // bits on one thread as on many.
        const at::Tensor split = attendOneQuery(q, k, v, 0.2f);
        configureTensorThreads(1);
        EXPECT_TRUE(at::equal(split, attendOneQuery(q, k, v, 0.2f)));
    }
    configureTensorThreads(threadsBefore);
}

TEST(OneQueryAttention, LargeScoresStayFinite) {
    at::Tensor q = at::full({1, 2, 1, 4}, 30.0f);
    at::Tensor k = at::randn({1, 1, 5, 4}) * 10;
    at::Tensor v = at::randn({1, 1, 5, 4});
    const at::Tensor out = attendOneQuery(q, k, v, 1.0f);
    EXPECT_TRUE(out.isfinite().all().item<bool>());
    EXPECT_TRUE(allClose(out, SDPA::attendAndMerge(q, k, v, 1.0f, SDPA::NoMask{}), 1e-4));
}

}  // namespace
}  // namespace MLXCommon
