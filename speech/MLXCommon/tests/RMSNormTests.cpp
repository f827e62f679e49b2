#include "MLXCommon/Layers.h"
#include "MLXCommon/TensorThreads.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <cmath>

namespace MLXCommon {
namespace {

TEST(RMSNorm, ScalesEachRowByItsRootMeanSquareAndTheWeight) {
    RMSNorm norm(6, 1e-3);
    const at::Tensor weight = at::tensor({1.0f, -2.0f, 0.5f, 3.0f, 0.0f, 1.5f});
    norm.updateParameters({{"weight", weight}});
    at::manual_seed(3);
    // Rows of a permuted view, and a row of zeros that the epsilon keeps finite.
    at::Tensor x = at::randn({4, 3, 6}).transpose(0, 1);
    x[1][2].zero_();
    const at::Tensor y = norm(x);
    ASSERT_EQ(y.sizes(), x.sizes());
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            const at::Tensor row = x[i][j].to(at::kDouble);
            const double scale = 1 / std::sqrt(row.pow(2).mean().item<double>() + 1e-3);
            EXPECT_TRUE(
                y[i][j].to(at::kDouble).allclose(row * scale * weight.to(at::kDouble), 1e-5, 1e-6))
                << i << "," << j;
        }
    }
    EXPECT_TRUE(y[1][2].eq(0).all().item<bool>());
}

// A prompt's rows, many enough to be shared over the pool, come out on eight
// threads as on one, permuted view and all.
TEST(RMSNorm, APromptsRowsOnEightThreadsAreThoseOfOne) {
    RMSNorm norm(1024, 1e-6);
    norm.updateParameters({{"weight", at::randn({1024})}});
    const at::Tensor x = at::randn({400, 2, 1024}).transpose(0, 1);
    at::Tensor alone;
    {
        TensorThreadScope scope(1);
        alone = norm(x);
    }
    TensorThreadScope scope(8);
    EXPECT_TRUE(norm(x).equal(alone));
}

}  // namespace
}  // namespace MLXCommon
