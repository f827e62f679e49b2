#include "MLXCommon/RoPE.h"
#include "MLXCommon/TensorThreads.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <cmath>

namespace MLXCommon {
namespace {

TEST(RoPE, TurnsTheTwoHalvesByPositionAndOffset) {
    const RoPE rope(8, 100.0f);
    at::manual_seed(1);
    const at::Tensor x = at::randn({1, 2, 5, 8});
    const at::Tensor y = rope(x, 3);
    for (int p = 0; p < 5; ++p) {
        for (int i = 0; i < 4; ++i) {
            const double angle = (3 + p) * std::pow(100.0, -2.0 * i / 8);
            const double a = x[0][1][p][i].item<double>(), b = x[0][1][p][i + 4].item<double>();
            EXPECT_NEAR(y[0][1][p][i].item<double>(), a * std::cos(angle) - b * std::sin(angle),
                        1e-5);
            EXPECT_NEAR(y[0][1][p][i + 4].item<double>(), b * std::cos(angle) + a * std::sin(angle),
                        1e-5);
        }
    }
    // An offset equals the same positions of a longer sequence.
    const at::Tensor longer = rope(at::cat({at::zeros({1, 2, 3, 8}), x}, 2), 0);
    EXPECT_TRUE(longer.narrow(2, 3, 5).allclose(y, 1e-6, 1e-6));
    EXPECT_TRUE(rope(x, 0).narrow(2, 0, 1).equal(x.narrow(2, 0, 1)));  // position 0 stays
}

// The rotation written out per element in double precision.
at::Tensor rotated(const at::Tensor& x, std::int64_t dimensions, double base, std::int64_t offset) {
    at::Tensor y = x.to(at::kDouble).clone();
    const at::Tensor source = x.to(at::kDouble);
    const std::int64_t half = dimensions / 2, length = x.size(-2);
    for (std::int64_t p = 0; p < length; ++p) {
        for (std::int64_t i = 0; i < half; ++i) {
            // The angle is formed in float32, as the embedding defines it.
            const float frequency = static_cast<float>(std::pow(base, -2.0 * i / dimensions));
            const double angle = static_cast<float>(offset + p) * frequency;
            const at::Tensor a = source.select(-2, p).select(-1, i);
            const at::Tensor b = source.select(-2, p).select(-1, i + half);
            y.select(-2, p).select(-1, i).copy_(a * std::cos(angle) - b * std::sin(angle));
            y.select(-2, p).select(-1, i + half).copy_(b * std::cos(angle) + a * std::sin(angle));
        }
    }
    return y;
}

TEST(RoPE, FarOffsetsStridedHeadsAndAPartialRotation) {
    struct Case {
        std::int64_t dimensions, width, offset;
    };
    const Case cases[] = {{8, 8, 0}, {8, 8, 517}, {16, 16, 40000}, {8, 12, 9}, {4, 10, 1023}};
    at::manual_seed(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.dimensions << " of " << c.width << " from " << c.offset);
        const RoPE rope(c.dimensions, 10000.0f);
        // [B, L, H, D] permuted to [B, H, L, D], as a decoder's heads arrive.
        const at::Tensor x = at::randn({2, 3, 4, c.width}).permute({0, 2, 1, 3});
        const at::Tensor y = rope(x, c.offset);
        ASSERT_EQ(y.sizes(), x.sizes());
        EXPECT_LT((y.to(at::kDouble) - rotated(x, c.dimensions, 10000.0, c.offset))
                      .abs()
                      .max()
                      .item<double>(),
                  2e-5);
        // One position at a time, as steps run, equals the whole sequence.
        for (std::int64_t p = 0; p < 3; ++p) {
            EXPECT_TRUE(
                rope(x.narrow(2, p, 1), c.offset + p).allclose(y.narrow(2, p, 1), 1e-6, 1e-6));
        }
    }
}

// A prompt's heads, many rows of them, are turned on eight threads as on one,
// each row by its own position, from a strided view of them too.
TEST(RoPE, APromptsHeadsOnEightThreadsAreThoseOfOne) {
    const RoPE rope(128, 1000000.0f);
    const at::Tensor x = at::randn({1, 400, 16, 128}).permute({0, 2, 1, 3});
    at::Tensor alone;
    {
        TensorThreadScope scope(1);
        alone = rope(x, 7);
    }
    TensorThreadScope scope(8);
    EXPECT_TRUE(rope(x, 7).equal(alone));
}

}  // namespace
}  // namespace MLXCommon
