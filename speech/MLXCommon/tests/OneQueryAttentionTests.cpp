#include "MLXCommon/GrowingTensor.h"
#include "MLXCommon/OneQueryAttention.h"
#include "MLXCommon/QuantizedProduct.h"
#include "MLXCommon/SDPA.h"
#include "MLXCommon/TensorThreads.h"
#include "TensorTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace MLXCommon {
namespace {

using testing::allClose;

TEST(OneQueryAttention, EqualsTheGeneralAttentionWithMergedHeads) {
    struct Case {
        std::int64_t batch, queryHeads, kvHeads, positions, headDim;
        int threads;
    };
    // The last cases are long enough to be split over the pool; those of
    // more than 128 positions are read in blocks merged afterwards, the
    // last block of 129 a single position. Heads of 64 and 128 columns are
    // summed two query rows at a time where the processor allows, an odd
    // group's last row alone.
    const Case cases[] = {{1, 16, 8, 1, 128, 1},   {1, 4, 4, 9, 8, 1},   {2, 6, 2, 13, 12, 1},
                          {1, 16, 8, 400, 128, 4}, {3, 8, 2, 90, 64, 3}, {2, 6, 3, 600, 20, 8},
                          {1, 4, 2, 129, 36, 2},   {2, 2, 1, 257, 9, 1}, {1, 6, 2, 150, 128, 2},
                          {2, 3, 3, 40, 64, 1}};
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
        // Half-precision keys and values, as the quantized decoder caches
        // them, are read as the floats they stand for, bit for bit, and the
        // AVX2 path sums as the widest one does.
        configureTensorThreads(c.threads);
        const at::Tensor kHalf = appendGrowing(at::Tensor(), k.to(at::kHalf), 2);
        const at::Tensor vHalf = appendGrowing(at::Tensor(), v.to(at::kHalf), 2);
        const at::Tensor widened =
            attendOneQuery(q, kHalf.to(at::kFloat), vHalf.to(at::kFloat), 0.2f);
        EXPECT_TRUE(at::equal(attendOneQuery(permuted, kHalf, vHalf, 0.2f), widened));
        useKernelPath(KernelPath::avx2);
        EXPECT_TRUE(at::equal(attendOneQuery(q, kHalf, vHalf, 0.2f), widened));
        EXPECT_TRUE(at::equal(attendOneQuery(q, k, v, 0.2f), split));
        useKernelPath(KernelPath::fastest);
    }
    configureTensorThreads(threadsBefore);
}

TEST(OneQueryAttentionDeathTest, KeysAndValuesOfAnotherTypeAreAProgrammingError) {
    const at::Tensor q = at::randn({1, 2, 1, 8});
    const at::Tensor k = at::randn({1, 1, 3, 8});
    EXPECT_DEATH(attendOneQuery(q, k.to(at::kHalf), k, 0.1f), "float32 or half rows");
    EXPECT_DEATH(attendOneQuery(q, k.to(at::kDouble), k.to(at::kDouble), 0.1f),
                 "float32 or half rows");
}

TEST(OneQueryAttention, LargeScoresStayFinite) {
    // Over many positions the blocks' largest scores lie hundreds apart, so
    // that a block's sums count for nothing beside another's.
    for (const std::int64_t positions : {5, 300, 1000}) {
        SCOPED_TRACE(positions);
        at::Tensor q = at::full({1, 2, 1, 4}, 30.0f);
        at::Tensor k = at::randn({1, 1, positions, 4}) * 10;
        at::Tensor v = at::randn({1, 1, positions, 4});
        const at::Tensor out = attendOneQuery(q, k, v, 1.0f);
        EXPECT_TRUE(out.isfinite().all().item<bool>());
        EXPECT_TRUE(allClose(out, SDPA::attendAndMerge(q, k, v, 1.0f, SDPA::NoMask{}), 1e-4));
    }
}

TEST(OneQueryAttention, ANaNKeyMakesItsHeadNaN) {
    // A NaN score must not be lost in a block's largest score or its
    // exponentials, in the first block or a later one.
    for (const std::int64_t at : {3, 200}) {
        SCOPED_TRACE(at);
        const at::Tensor q = at::randn({1, 4, 1, 8});
        at::Tensor k = at::randn({1, 2, 300, 8});
        const at::Tensor v = at::randn({1, 2, 300, 8});
        k[0][1][at][2] = std::numeric_limits<float>::quiet_NaN();
        const at::Tensor out = attendOneQuery(q, k, v, 0.3f).reshape({4, 8});
        EXPECT_TRUE(out.narrow(0, 0, 2).isfinite().all().item<bool>());
        EXPECT_TRUE(out.narrow(0, 2, 2).isnan().all().item<bool>());
    }
}

}  // namespace
}  // namespace MLXCommon
