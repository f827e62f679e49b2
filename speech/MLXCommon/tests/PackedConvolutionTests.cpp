#include "MLXCommon/PackedConvolution.h"
#include "MLXCommon/PooledProducts.h"
#include "TensorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace MLXCommon {
namespace {

using testing::allClose;

TEST(PackedConvolution, ChannelsLastLayersEqualLibtorchsConvolution) {
    struct Case {
        std::vector<std::int64_t> inputShape;  // B, C, H, W
        std::int64_t outputs;
        ConvolutionWeights::Pair kernel, stride, padding;
        bool bias, residual, inputChannelsLast;
        Activation activation;
        int threads;
    };
    // The trunk's strided 3 x 3 layers and 1 x 1 shortcuts, with runs of
    // outputs that end in part runs, taps that fall off every edge, channels
    // in and out that are not whole vectors or whole blocks, batches, weights
    // too large to stay in cache (rows cut into parts, one of them short),
    // other kernels, strides and paddings, input in either layout, whole and
    // cut.
    const Case cases[] = {
        {{1, 32, 20, 61}, 64, {3, 3}, {2, 2}, {1, 1}, true, false, true, Activation::relu, 8},
        {{1, 32, 20, 61}, 64, {1, 1}, {2, 2}, {0, 0}, true, false, true, Activation::none, 3},
        {{2, 5, 7, 9}, 7, {3, 3}, {2, 2}, {1, 1}, true, true, false, Activation::relu, 1},
        {{1, 13, 6, 17}, 21, {1, 1}, {1, 1}, {0, 0}, false, true, true, Activation::none, 4},
        {{1, 128, 9, 101}, 256, {3, 3}, {2, 2}, {1, 1}, true, true, true, Activation::relu, 3},
        {{3, 40, 5, 11}, 40, {3, 3}, {1, 1}, {1, 1}, true, true, false, Activation::relu, 8},
        {{1, 3, 8, 12}, 6, {2, 5}, {2, 1}, {0, 2}, true, false, true, Activation::none, 2},
        {{1, 16, 4, 4}, 24, {3, 3}, {3, 3}, {2, 2}, true, true, true, Activation::relu, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << at::IntArrayRef(c.inputShape) << " -> " << c.outputs << " kernel "
                     << c.kernel[0] << "x" << c.kernel[1] << " stride " << c.stride[0] << ","
                     << c.stride[1] << " threads " << c.threads);
        at::Tensor x = at::randn(c.inputShape);
        const double scale =
            1.0 / std::sqrt(static_cast<double>(c.inputShape[1] * c.kernel[0] * c.kernel[1]));
        // The checkpoints' layout [out, kH, kW, in].
        const at::Tensor stored =
            at::randn({c.outputs, c.kernel[0], c.kernel[1], c.inputShape[1]}) * scale;
        const at::Tensor b = c.bias ? at::randn({c.outputs}) : at::Tensor();
        at::Tensor expected =
            at::conv2d(x.to(at::kDouble), stored.permute({0, 3, 1, 2}).to(at::kDouble),
                       c.bias ? b.to(at::kDouble) : b, {c.stride[0], c.stride[1]},
                       {c.padding[0], c.padding[1]});
        at::Tensor residual;
        if (c.residual) {
            // Channels-first, read at its own strides beside the output's.
            residual = at::randn(expected.sizes());
            expected = expected + residual.to(at::kDouble);
        }
        if (c.activation == Activation::relu) expected = at::relu(expected);
        if (c.inputChannelsLast) x = x.contiguous(at::MemoryFormat::ChannelsLast);
        const ConvolutionWeights weights;
        const at::Tensor y = weights.convolve(stored, x, b, c.stride, c.padding, 1, c.activation,
                                              residual, c.threads, ConvolutionLayout::channelsLast);
        EXPECT_TRUE(allClose(y, expected, 1e-4));
        EXPECT_TRUE(y.is_contiguous(at::MemoryFormat::ChannelsLast));
        // The second call takes the packed weights the first made.
        EXPECT_TRUE(
            at::equal(weights.convolve(stored, x, b, c.stride, c.padding, 1, c.activation, residual,
                                       c.threads, ConvolutionLayout::channelsLast),
                      y));
    }
}

TEST(PackedConvolution, AResidualNaNStaysNaNAndChangedWeightsArePackedAgain) {
    const at::Tensor x = at::randn({1, 8, 6, 10}).contiguous(at::MemoryFormat::ChannelsLast);
    at::Tensor stored = at::randn({12, 3, 3, 8}) * 0.2;
    const at::Tensor b = at::randn({12});
    at::Tensor residual = at::zeros({1, 12, 3, 5});
    residual[0][9][1][4] = std::numeric_limits<float>::quiet_NaN();
    const ConvolutionWeights weights;
    auto convolve = [&] {
        return weights.convolve(stored, x, b, {2, 2}, {1, 1}, 1, Activation::relu, residual, 1,
                                ConvolutionLayout::channelsLast);
    };
    auto reference = [&] {
        return at::relu(at::conv2d(x, stored.permute({0, 3, 1, 2}), b, {2, 2}, {1, 1}) + residual);
    };
    EXPECT_TRUE(std::isnan(convolve()[0][9][1][4].item<float>()));
    // Changed in place, as loading does.
    stored.mul_(-0.5);
    EXPECT_TRUE(at::allclose(convolve(), reference(), 1e-5, 1e-5, /*equal_nan=*/true));
}

TEST(PackedConvolutionDeathTest, AResidualOfAnotherShapeIsAProgrammingError) {
    const at::Tensor x = at::randn({1, 2, 8, 8});
    const at::Tensor packed = packedConvolutionWeights(at::randn({4, 2, 3, 3}));
    EXPECT_DEATH(
        packedConv2d(x, packed, 4, {}, {2, 2}, {1, 1}, Activation::none, at::zeros({1, 4, 4, 3})),
        "residual");
}

}  // namespace
}  // namespace MLXCommon
