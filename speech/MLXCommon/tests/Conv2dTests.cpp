/*
 * Compares Conv2d with a slow reference that is simple enough to check by eye. naiveConv2d reads
 * the layer's current weights and bias through parameter(), so both sides compute from the same
 * numbers and a difference points at the layer's own handling of axes, groups or stored weights.
 * One test varies the geometry; the other keeps it fixed and changes the weights between calls.
 */
#include "MLXCommon/Layers.h"
#include "TensorTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace MLXCommon {
namespace {

// The convolution written out over channels-last input and the checkpoint's
// [out, kH, kW, in / groups] weights, in double precision.
at::Tensor naiveConv2d(const at::Tensor& input, const at::Tensor& weight, const at::Tensor& bias,
                       Conv2d::Pair stride, Conv2d::Pair padding, std::int64_t groups) {
    // The accessors below need exactly this element type, hence the conversion.
    const at::Tensor x = input.to(at::kDouble).contiguous();
    const at::Tensor w = weight.to(at::kDouble).contiguous();
    const auto B = x.size(0), H = x.size(1), W = x.size(2);
    const auto out = w.size(0), kH = w.size(1), kW = w.size(2), inPerGroup = w.size(3);
    const auto outPerGroup = out / groups;
    // Integer division drops a last step that does not fit: height 7, kernel 2, stride 2 and no
    // padding give 5 / 2 + 1 = 3 rows.
    const auto Ho = (H + 2 * padding[0] - kH) / stride[0] + 1;
    const auto Wo = (W + 2 * padding[1] - kW) / stride[1] + 1;
    at::Tensor y = at::zeros({B, Ho, Wo, out}, at::kDouble);
    auto xa = x.accessor<double, 4>();
    auto wa = w.accessor<double, 4>();
    auto ya = y.accessor<double, 4>();
    for (std::int64_t b = 0; b < B; ++b) {
        for (std::int64_t i = 0; i < Ho; ++i) {
            for (std::int64_t j = 0; j < Wo; ++j) {
                for (std::int64_t o = 0; o < out; ++o) {
                    // A layer made without bias hands over an undefined tensor, which counts as
                    // zero.
                    double sum = bias.defined() ? bias[o].item<double>() : 0.0;
                    // With 4 inputs, 6 outputs and 2 groups, output 4 falls in group 1 and reads
                    // only input channels 2 and 3.
                    const std::int64_t group = o / outPerGroup;
                    for (std::int64_t u = 0; u < kH; ++u) {
                        for (std::int64_t v = 0; v < kW; ++v) {
                            const std::int64_t h = i * stride[0] - padding[0] + u;
                            const std::int64_t c = j * stride[1] - padding[1] + v;
                            // Padding is zeros, so positions outside the input add nothing: with
                            // padding 1, the first row starts at h = -1 and is skipped.
                            if (h < 0 || h >= H || c < 0 || c >= W) continue;
                            for (std::int64_t k = 0; k < inPerGroup; ++k) {
                                sum += wa[o][u][v][k] * xa[b][h][c][group * inPerGroup + k];
                            }
                        }
                    }
                    ya[b][i][j][o] = sum;
                }
            }
        }
    }
    return y;
}

TEST(Conv2d, MatchesAPlainLoopForKernelsStridesPaddingsAndGroups) {
    at::manual_seed(3);
    // The last case has as many groups as channels, so each output sees a single input channel.
    const struct {
        std::int64_t in, out;
        Conv2d::Pair kernel, stride, padding;
        std::int64_t groups;
        bool bias;
    } cases[] = {
        {1, 4, {3, 3}, {1, 1}, {1, 1}, 1, true},
        {3, 6, {2, 5}, {2, 1}, {0, 2}, 1, true},  // asymmetric: a swapped axis shows
        {4, 6, {1, 3}, {1, 2}, {0, 1}, 2, false},
        {6, 6, {3, 1}, {2, 2}, {1, 0}, 6, true},
    };
    for (const auto& c : cases) {
        Conv2d conv(c.in, c.out, c.kernel, c.stride, c.padding, c.groups, c.bias);
        EXPECT_EQ(conv.parameter("weight").sizes().vec(),
                  (std::vector<std::int64_t>{c.out, c.kernel[0], c.kernel[1], c.in / c.groups}));
        // Height and width differ, so mixing them up changes the result's shape or values.
        const at::Tensor x = at::randn({2, 7, 9, c.in});
        const at::Tensor expected = naiveConv2d(x, conv.parameter("weight"), conv.parameter("bias"),
                                                c.stride, c.padding, c.groups);
        EXPECT_TRUE(testing::allClose(conv(x), expected, 1e-5));
        // The channels-first entry point must give the same numbers with the axes moved, so one
        // reference serves both.
        EXPECT_TRUE(testing::allClose(conv.forwardChannelsFirst(x.permute({0, 3, 1, 2})),
                                      expected.permute({0, 3, 1, 2}), 1e-5));
    }
}

// The layer keeps its weights channels-first between calls: a loaded
// replacement, a change in place and a cleared-and-refilled slot each show
// in the next result.
TEST(Conv2d, FollowsItsWeightsAfterEveryUpdate) {
    at::manual_seed(4);
    Conv2d conv(3, 5, {3, 3}, {1, 1}, {1, 1});
    const at::Tensor x = at::randn({1, 6, 8, 3});
    // Fetches the parameters anew at each step, so the expectation follows every update.
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        const at::Tensor expected =
            naiveConv2d(x, conv.parameter("weight"), conv.parameter("bias"), {1, 1}, {1, 1}, 1);
        EXPECT_TRUE(testing::allClose(conv(x), expected, 1e-5));
    };
    check("as made");
    // Only the weight is replaced; the bias stays as it was made.
    conv.updateParameters({{"weight", at::randn({5, 3, 3, 3})}});
    check("replaced");
    // Changes the values inside the same tensor, so a layer that looked only for a new tensor
    // would miss it.
    conv.parameter("weight").mul_(-2.0);
    check("changed in place");
    conv.clearParameters();
    // Clearing removed both parameters, so the bias has to be supplied again too.
    conv.updateParameters({{"weight", at::randn({5, 3, 3, 3})}, {"bias", at::randn({5})}});
    check("cleared and refilled");
}

}  // namespace
}  // namespace MLXCommon
