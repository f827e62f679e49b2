#include "MLXCommon/RoPE.h"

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

}  // namespace
}  // namespace MLXCommon
