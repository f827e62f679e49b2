#include "MLXCommon/PooledProducts.h"
#include "MLXCommon/QuantizedProduct.h"
#include "MLXCommon/TensorThreads.h"
#include "TensorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace MLXCommon {
namespace {

using testing::allClose;

at::Tensor activatedReference(const at::Tensor& y, Activation activation) {
    return activation == Activation::relu   ? at::relu(y)
           : activation == Activation::gelu ? at::gelu(y)
                                            : y;
}

TEST(PooledProducts, ProductPiecesEqualTheWholeProduct) {
    struct Case {
        std::vector<std::int64_t> inputShape;
        std::int64_t outputs;
        bool bias;
        Activation activation;
        int threads;
    };
    // Small ones stay on the caller; the rest are cut into column blocks,
    // row blocks or both, with outputs that are not whole column quanta.
    const Case cases[] = {
        {{3, 5}, 7, true, Activation::none, 4},
        {{390, 96}, 200, true, Activation::gelu, 8},
        {{2, 150, 64}, 301, false, Activation::relu, 3},
        {{700, 128}, 40, true, Activation::none, 6},
        {{1, 1024}, 3000, true, Activation::gelu, 8},
        {{64, 256}, 256, false, Activation::none, 1},
    };
    const int threadsBefore = tensorThreads();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << at::IntArrayRef(c.inputShape) << " x " << c.outputs
                                          << " threads " << c.threads);
        const at::Tensor x = at::randn(c.inputShape);
        const at::Tensor w = at::randn({c.outputs, c.inputShape.back()});
        const at::Tensor b = c.bias ? at::randn({c.outputs}) : at::Tensor();
        at::Tensor expected = at::matmul(x.to(at::kDouble), w.to(at::kDouble).t());
        if (c.bias) expected = expected + b.to(at::kDouble);
        expected = activatedReference(expected, c.activation);
        EXPECT_TRUE(allClose(pooledLinear(x, w, b, c.activation, c.threads), expected, 1e-3));
        configureTensorThreads(c.threads);
        EXPECT_TRUE(allClose(pooledLinear(x, w, b, c.activation), expected, 1e-3));
    }
    configureTensorThreads(threadsBefore);
    // Other types keep libtorch's own product.
    const at::Tensor x = at::randn({4, 8}, at::kDouble), w = at::randn({5, 8}, at::kDouble);
    EXPECT_TRUE(allClose(pooledLinear(x, w), at::matmul(x, w.t()), 1e-12));
}

// A 16-bit weight is read as float32 in blocks of rows: the products equal
// the float product of its values, on the caller and cut into pieces, with
// inputs wide enough that a piece takes several blocks and a short last one.
TEST(PooledProducts, SixteenBitWeightsGiveTheProductOfTheirValues) {
    struct Case {
        at::ScalarType type;
        std::int64_t rows, inputs, outputs;
        int threads;
    };
    const Case cases[] = {
        {at::kHalf, 3, 8192, 300, 1},      {at::kHalf, 37, 8192, 300, 4},
        {at::kBFloat16, 37, 8192, 300, 4}, {at::kHalf, 390, 896, 3584, 8},
        {at::kBFloat16, 5, 64, 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.rows << " x " << c.inputs << " x "
                                          << c.outputs << " threads " << c.threads);
        const at::Tensor x = at::randn({c.rows, c.inputs});
        const at::Tensor w = (at::randn({c.outputs, c.inputs}) * 0.05).to(c.type);
        const at::Tensor b = at::randn({c.outputs});
        const at::Tensor expected =
            at::gelu(at::matmul(x.to(at::kDouble), w.to(at::kDouble).t()) + b.to(at::kDouble));
        EXPECT_TRUE(allClose(pooledLinear(x, w, b, Activation::gelu, c.threads), expected, 1e-3));
    }
}

TEST(PooledProducts, ConvolutionPiecesEqualTheWholeConvolution) {
    struct Case {
        std::vector<std::int64_t> inputShape;  // B, C, H, W
        std::int64_t outputs, kernel, stride, padding, groups;
        bool bias, residual;
        Activation activation;
        int threads;
    };
    // Batch items, column bands with their halo (strided or not), channel
    // groups where bands would be too narrow, grouped kernels, a residual;
    // all but the first two are large enough to be cut.
    const Case cases[] = {
        {{1, 2, 5, 6}, 3, 3, 1, 1, 1, true, false, Activation::none, 4},
        {{1, 32, 8, 40}, 32, 3, 1, 1, 1, true, true, Activation::relu, 1},
        {{9, 8, 48, 30}, 32, 3, 2, 1, 1, true, false, Activation::gelu, 4},
        {{1, 8, 20, 301}, 16, 3, 1, 1, 1, true, true, Activation::relu, 8},
        {{1, 32, 20, 37}, 64, 3, 2, 1, 1, false, false, Activation::relu, 6},
        {{2, 64, 24, 90}, 64, 1, 2, 0, 1, true, false, Activation::none, 5},
        {{1, 16, 16, 200}, 16, 3, 1, 1, 2, true, true, Activation::none, 3},
        {{1, 12, 9, 240}, 24, 5, 1, 2, 1, true, false, Activation::gelu, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << at::IntArrayRef(c.inputShape) << " -> " << c.outputs << " k" << c.kernel
                     << " s" << c.stride << " g" << c.groups << " threads " << c.threads);
        const at::Tensor x = at::randn(c.inputShape);
        const at::Tensor w =
            at::randn({c.outputs, c.inputShape[1] / c.groups, c.kernel, c.kernel}) * 0.3;
        const at::Tensor b = c.bias ? at::randn({c.outputs}) : at::Tensor();
        at::Tensor expected =
            at::conv2d(x.to(at::kDouble), w.to(at::kDouble), c.bias ? b.to(at::kDouble) : b,
                       {c.stride, c.stride}, {c.padding, c.padding}, {1, 1}, c.groups);
        const at::Tensor residual = c.residual ? at::randn(expected.sizes()) : at::Tensor();
        if (c.residual) expected = expected + residual.to(at::kDouble);
        expected = activatedReference(expected, c.activation);
        // A transposed weight view, as the layers pass the checkpoint's layout.
        const at::Tensor view = w.permute({0, 2, 3, 1}).contiguous().permute({0, 3, 1, 2});
        const at::Tensor y = pooledConv2d(x, view, b, {c.stride, c.stride}, {c.padding, c.padding},
                                          c.groups, c.activation, residual, c.threads);
        EXPECT_TRUE(allClose(y, expected, 1e-3));
        // Channels-first, whatever the weights' strides: the next layer takes
        // it as its input, and a channels-last one makes its convolution
        // channels-last too, at up to twice the time.
        EXPECT_TRUE(y.is_contiguous());
    }
}

TEST(PooledProducts, PreparedWeightsGiveLibtorchsConvolution) {
    struct Case {
        std::vector<std::int64_t> inputShape;  // B, C, H, W
        std::int64_t outputs, kernel, stride, padding;
        bool residual;
        Activation activation;
        int threads;
    };
    // Weights large enough for the blocked kernel's own copies, whole (one
    // thread: libtorch's own call) and cut into batch items, column bands
    // (strided, too) and channel groups; a small stem-like layer and a
    // pointwise one that keep the plain weights.
    const Case cases[] = {
        {{1, 64, 12, 60}, 64, 3, 1, 1, true, Activation::relu, 1},
        {{1, 64, 12, 60}, 64, 3, 1, 1, true, Activation::relu, 8},
        {{1, 64, 10, 40}, 128, 3, 1, 1, false, Activation::relu, 8},
        {{6, 16, 32, 25}, 128, 3, 2, 1, false, Activation::gelu, 4},
        {{1, 128, 40, 125}, 128, 1, 2, 0, false, Activation::none, 6},
        {{1, 1, 80, 400}, 32, 3, 1, 1, false, Activation::relu, 8},
        {{1, 128, 16, 40}, 128, 1, 1, 0, true, Activation::none, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << at::IntArrayRef(c.inputShape) << " -> " << c.outputs << " k" << c.kernel
                     << " s" << c.stride << " threads " << c.threads);
        const at::Tensor x = at::randn(c.inputShape);
        // The checkpoints' layout, [out, kH, kW, in].
        at::Tensor stored = at::randn({c.outputs, c.kernel, c.kernel, c.inputShape[1]}) * 0.2;
        const at::Tensor b = at::randn({c.outputs});
        auto reference = [&](const at::Tensor& residual) {
            at::Tensor y = at::conv2d(x, stored.permute({0, 3, 1, 2}).contiguous(), b,
                                      {c.stride, c.stride}, {c.padding, c.padding});
            if (residual.defined()) y = y + residual;
            return activatedReference(y, c.activation);
        };
        const at::Tensor residual = c.residual ? at::randn(reference({}).sizes()) : at::Tensor();
        const ConvolutionWeights weights;
        auto convolve = [&] {
            return weights.convolve(stored, x, b, {c.stride, c.stride}, {c.padding, c.padding}, 1,
                                    c.activation, residual, c.threads);
        };
        const at::Tensor first = convolve();
        EXPECT_TRUE(allClose(first, reference(residual), 1e-5));
        EXPECT_TRUE(first.is_contiguous());
        // The second call takes the copies the first made.
        EXPECT_TRUE(at::equal(convolve(), first));
        // Weights changed in place, as loading does, are copied again.
        stored.mul_(-0.5);
        EXPECT_TRUE(allClose(convolve(), reference(residual), 1e-5));
        stored = at::randn(stored.sizes()) * 0.2;
        EXPECT_TRUE(allClose(convolve(), reference(residual), 1e-5));
    }
}

// A layer that runs in bursts lets its blocked copies go between them: the
// next call makes them again, with the same values as before.
TEST(PooledProducts, BlockedCopiesLetGoAreMadeAgain) {
    const at::Tensor stored = at::randn({64, 3, 3, 32}) * 0.2;
    const at::Tensor x = at::randn({8, 32, 16, 25});
    const at::Tensor b = at::randn({64});
    const ConvolutionWeights weights;
    auto convolve = [&] {
        return weights.convolve(stored, x, b, {2, 2}, {1, 1}, 1, Activation::gelu, {}, 8);
    };
    const at::Tensor weight = weights.channelsFirst(stored);
    const std::vector<ConvolutionWeights::Range> ranges{{0, 64}};
    auto kept = [&] { return weights.blocked(weight, ranges, {1, 1}, {2, 2}, 1).front(); };
    const at::Tensor first = convolve();
    const at::Tensor copy = kept();
    EXPECT_TRUE(kept().is_same(copy));
    weights.clearBlocked();
    const at::Tensor again = kept();
    EXPECT_FALSE(again.is_same(copy));
    EXPECT_TRUE(kept().is_same(again));
    weights.clearBlocked();
    EXPECT_TRUE(at::equal(convolve(), first));
    EXPECT_TRUE(weights.channelsFirst(stored).is_same(weight));
}

TEST(PooledProducts, AResidualIsReadAtItsOwnStrides) {
    // Left whole and cut into pieces, on channels-first and channels-last
    // input run in its own layout (which the output keeps); the residual contiguous, a view
    // of a wider tensor (rows not adjacent) and channels-last (columns not
    // adjacent); a NaN in it stays NaN through the activation, as in
    // libtorch's.
    enum class Layout { contiguous, narrowed, channelsLast };
    const at::Tensor input = at::randn({1, 32, 12, 64});
    const at::Tensor w = at::randn({32, 32, 3, 3}) * 0.1, b = at::randn({32});
    const at::Tensor expected = at::conv2d(input, w, b, {1, 1}, {1, 1});
    const auto channelsLast = at::MemoryFormat::ChannelsLast;
    for (const bool inputChannelsLast : {false, true}) {
        const at::Tensor x = inputChannelsLast ? input.contiguous(channelsLast) : input;
        for (const int threads : {1, 8}) {
            for (const Layout layout :
                 {Layout::contiguous, Layout::narrowed, Layout::channelsLast}) {
                for (const Activation activation : {Activation::none, Activation::relu}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "input channels-last " << inputChannelsLast << " threads "
                                 << threads << " layout " << static_cast<int>(layout)
                                 << " activation " << static_cast<int>(activation));
                    at::Tensor residual = at::randn(expected.sizes());
                    if (layout == Layout::narrowed) {
                        residual = at::randn({1, 32, 12, 80}).narrow(3, 7, 64);
                    } else if (layout == Layout::channelsLast) {
                        residual = residual.contiguous(channelsLast);
                    }
                    residual[0][5][3][40] = std::numeric_limits<float>::quiet_NaN();
                    const at::Tensor y =
                        pooledConv2d(x, w, b, {1, 1}, {1, 1}, 1, activation, residual, threads,
                                     inputChannelsLast ? ConvolutionLayout::channelsLast
                                                       : ConvolutionLayout::channelsFirst);
                    const at::Tensor reference =
                        activatedReference(expected + residual, activation);
                    EXPECT_TRUE(std::isnan(y[0][5][3][40].item<float>()));
                    EXPECT_TRUE(at::allclose(y, reference, 1e-5, 1e-5, /*equal_nan=*/true));
                    EXPECT_EQ(y.is_contiguous(channelsLast) && !y.is_contiguous(),
                              inputChannelsLast);
                }
            }
        }
    }
}

TEST(PooledProducts, WinogradEqualsTheDirectConvolution) {
    struct Case {
        std::vector<std::int64_t> inputShape;  // B, C, H, W
        std::int64_t outputs;
        bool residual, inputChannelsLast;
        ConvolutionLayout layout;
        Activation activation;
        int threads;
    };
    // Heights and widths that leave part tiles at the edges (one, two or
    // three rows and columns of 2 x 2 and 4 x 4 tiles), channels in and out
    // that are not whole vectors or whole register blocks, batches, both
    // layouts in and out, whole and cut (filters too large for a core's
    // cache also into groups of output channels, one of them wider, or into
    // runs of tiles, of both items, longer or shorter than the run such
    // filters are read for alone); each by both tile sizes.
    const Case cases[] = {
        {{1, 32, 80, 101}, 32, true, true, ConvolutionLayout::channelsLast, Activation::relu, 8},
        {{1, 5, 1, 9}, 7, true, false, ConvolutionLayout::channelsFirst, Activation::relu, 1},
        {{2, 13, 7, 1}, 21, false, true, ConvolutionLayout::channelsLast, Activation::none, 4},
        {{1, 64, 9, 33}, 40, true, false, ConvolutionLayout::channelsLast, Activation::relu, 3},
        {{3, 24, 11, 16}, 64, true, true, ConvolutionLayout::channelsFirst, Activation::none, 8},
        {{1, 256, 5, 13}, 256, true, false, ConvolutionLayout::channelsFirst, Activation::relu, 8},
        {{1, 128, 10, 37}, 200, true, true, ConvolutionLayout::channelsLast, Activation::relu, 3},
        {{2, 16, 6, 14}, 24, true, true, ConvolutionLayout::channelsLast, Activation::relu, 2},
        {{2, 64, 20, 131}, 64, true, true, ConvolutionLayout::channelsLast, Activation::relu, 3},
        {{1, 64, 24, 125}, 64, false, false, ConvolutionLayout::channelsFirst, Activation::none, 4},
    };
    const ConvolutionAlgorithm algorithms[] = {ConvolutionAlgorithm::winograd2x2,
                                               ConvolutionAlgorithm::winograd4x4};
    for (const ConvolutionAlgorithm algorithm : algorithms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << at::IntArrayRef(c.inputShape) << " -> " << c.outputs << " threads "
                         << c.threads << " layout " << static_cast<int>(c.layout) << " algorithm "
                         << static_cast<int>(algorithm));
            at::Tensor x = at::randn(c.inputShape);
            // 4 x 4 tiles round more, as their transforms weigh inputs and
            // products by up to 8: they are held to the same bound at the
            // weights' scale of a trained layer (by fan-in, as the trunk's
            // reference tests), the 2 x 2 ones also at a larger one.
            const double scale = algorithm == ConvolutionAlgorithm::winograd2x2
                                     ? 0.2
                                     : 1.0 / std::sqrt(9.0 * static_cast<double>(c.inputShape[1]));
            const at::Tensor stored = at::randn({c.outputs, 3, 3, c.inputShape[1]}) * scale;
            const at::Tensor b = at::randn({c.outputs});
            at::Tensor expected =
                at::conv2d(x.to(at::kDouble), stored.permute({0, 3, 1, 2}).to(at::kDouble),
                           b.to(at::kDouble), {1, 1}, {1, 1});
            at::Tensor residual;
            if (c.residual) {
                residual = at::randn(expected.sizes());
                // The opposite layout to the output's, read at its own strides.
                if (c.layout == ConvolutionLayout::channelsFirst) {
                    residual = residual.contiguous(at::MemoryFormat::ChannelsLast);
                }
                expected = expected + residual.to(at::kDouble);
            }
            expected = activatedReference(expected, c.activation);
            if (c.inputChannelsLast) x = x.contiguous(at::MemoryFormat::ChannelsLast);
            const ConvolutionWeights weights;
            const at::Tensor y = weights.convolve(stored, x, b, {1, 1}, {1, 1}, 1, c.activation,
                                                  residual, c.threads, c.layout, algorithm);
            EXPECT_TRUE(allClose(y, expected, 1e-4));
            EXPECT_TRUE(c.layout == ConvolutionLayout::channelsLast
                            ? y.is_contiguous(at::MemoryFormat::ChannelsLast)
                            : y.is_contiguous());
        }
        // A NaN in the residual stays NaN through the activation.
        const at::Tensor x = at::randn({1, 8, 4, 6});
        const at::Tensor stored = at::randn({8, 3, 3, 8});
        at::Tensor residual = at::zeros({1, 8, 4, 6});
        residual[0][3][1][2] = std::numeric_limits<float>::quiet_NaN();
        const ConvolutionWeights weights;
        const at::Tensor y =
            weights.convolve(stored, x, {}, {1, 1}, {1, 1}, 1, Activation::relu, residual, 1,
                             ConvolutionLayout::channelsLast, algorithm);
        EXPECT_TRUE(std::isnan(y[0][3][1][2].item<float>()));
    }
}

TEST(PooledProducts, TheAVX512BuildsOfTheChannelsLastKernelsGiveTheAVX2BuildsValues) {
    if (!isAvailable(QuantizedKernel::avx512)) GTEST_SKIP() << "no AVX-512 here";
    struct Restore {
        ~Restore() { useConvolutionBuild(ConvolutionBuild::widest); }
    } restore;
    struct Case {
        std::vector<std::int64_t> inputShape;  // B, C, H, W
        std::int64_t outputs;
        std::int64_t kernel, stride;
        ConvolutionAlgorithm algorithm;
        int threads;
    };
    // Output blocks in pairs and one left over, input channels that fill
    // sixteen-float vectors and ones that end in eight, part tiles and part
    // runs, channels beyond the last real one; by every kernel the wide
    // builds have (3 x 3 Winograd on both tile sizes, the direct 3 x 3
    // strided and 1 x 1).
    const Case cases[] = {
        {{1, 32, 20, 37}, 32, 3, 1, ConvolutionAlgorithm::winograd4x4, 3},
        {{2, 24, 9, 13}, 40, 3, 1, ConvolutionAlgorithm::winograd4x4, 1},
        {{1, 13, 7, 11}, 21, 3, 1, ConvolutionAlgorithm::winograd2x2, 2},
        {{1, 128, 10, 25}, 200, 3, 1, ConvolutionAlgorithm::winograd2x2, 8},
        {{1, 32, 20, 61}, 64, 3, 2, ConvolutionAlgorithm::direct, 8},
        {{1, 5, 7, 9}, 56, 3, 2, ConvolutionAlgorithm::direct, 1},
        {{1, 128, 9, 101}, 256, 1, 2, ConvolutionAlgorithm::direct, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << at::IntArrayRef(c.inputShape) << " -> " << c.outputs
                                          << " kernel " << c.kernel << " stride " << c.stride);
        const at::Tensor x = at::randn(c.inputShape).contiguous(at::MemoryFormat::ChannelsLast);
        const at::Tensor stored =
            at::randn({c.outputs, c.kernel, c.kernel, c.inputShape[1]}) *
            (1.0 / std::sqrt(static_cast<double>(c.kernel * c.kernel * c.inputShape[1])));
        const at::Tensor b = at::randn({c.outputs});
        const std::int64_t padding = c.kernel / 2;
        const std::int64_t outHeight = (c.inputShape[2] + 2 * padding - c.kernel) / c.stride + 1;
        const std::int64_t outWidth = (c.inputShape[3] + 2 * padding - c.kernel) / c.stride + 1;
        const at::Tensor residual = at::randn({c.inputShape[0], c.outputs, outHeight, outWidth});
        const ConvolutionWeights weights;
        auto convolve = [&](ConvolutionBuild build) {
            useConvolutionBuild(build);
            return weights.convolve(stored, x, b, {c.stride, c.stride}, {padding, padding}, 1,
                                    Activation::relu, residual, c.threads,
                                    ConvolutionLayout::channelsLast, c.algorithm);
        };
        EXPECT_TRUE(
            at::equal(convolve(ConvolutionBuild::widest), convolve(ConvolutionBuild::avx2)));
    }
}

TEST(PooledProductsDeathTest, AResidualOfAnotherShapeIsAProgrammingError) {
    const at::Tensor x = at::randn({1, 2, 8, 8}), w = at::randn({4, 2, 3, 3});
    EXPECT_DEATH(
        pooledConv2d(x, w, {}, {1, 1}, {1, 1}, 1, Activation::none, at::zeros({1, 4, 8, 7})),
        "residual");
}

}  // namespace
}  // namespace MLXCommon
