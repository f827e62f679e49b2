#include "MLXCommon/Layers.h"
#include "MLXCommon/TensorThreads.h"
#include "TensorTestSupport.h"

#include <gtest/gtest.h>

namespace MLXCommon {
namespace {

using testing::allClose;

// The row loop agrees with libtorch's layer norm in every shape it takes
// (widths with and without a tail past the vector lanes, several leading
// dimensions, a prompt's rows shared over threads) and in those it leaves to
// libtorch.
TEST(LayerNormRows, MatchesLibtorch) {
    const TensorThreadScope threads(8);
    struct Case {
        const char* name;
        std::int64_t width;
        at::Tensor input;
    };
    at::manual_seed(3);
    const std::vector<Case> cases = {
        {"one wide row", 1024, at::randn({1, 1024}) * 3 + 2},
        {"rows with a tail", 70, at::randn({3, 5, 70})},
        {"narrower than the lanes", 7, at::randn({2, 7})},
        {"one dimension", 16, at::randn({16})},
        {"a prompt's rows", 1280, at::randn({750, 1280})},
        {"transposed (libtorch's path)", 6, at::randn({6, 4}).t()},
        {"double (libtorch's path)", 9, at::randn({4, 9}, at::kDouble)},
    };
    for (const auto& c : cases) {
        LayerNorm norm(c.width, 1e-5);
        const at::Tensor weight = (at::randn({c.width}) + 1).to(c.input.scalar_type());
        const at::Tensor bias = at::randn({c.width}).to(c.input.scalar_type());
        norm.updateParameters({{"weight", weight}, {"bias", bias}});
        const at::Tensor actual = norm(c.input);
        const at::Tensor expected = at::layer_norm(
            c.input.to(at::kDouble), {c.width}, weight.to(at::kDouble), bias.to(at::kDouble), 1e-5);
        EXPECT_EQ(actual.scalar_type(), c.input.scalar_type()) << c.name;
        EXPECT_TRUE(allClose(actual, expected, 1e-4)) << c.name;
    }
}

// A constant row has no spread: it normalises to zero, leaving the bias.
TEST(LayerNormRows, ConstantRowGivesTheBias) {
    LayerNorm norm(32, 1e-5);
    const at::Tensor bias = at::arange(32, at::kFloat);
    norm.updateParameters({{"weight", at::full({32}, 5.0f)}, {"bias", bias}});
    EXPECT_TRUE(allClose(norm(at::full({2, 32}, 7.0f)), bias.expand({2, 32}), 0.0));
}

}  // namespace
}  // namespace MLXCommon
