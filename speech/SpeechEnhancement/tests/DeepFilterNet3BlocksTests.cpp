// Each layer of the noise suppressor's network on seeded random weights
// against a double-precision plain loop written from the checkpoint layout.

#include "SpeechEnhancement/DeepFilterNet3Blocks.h"

#include "DeepFilterNet3Reference.h"

#include <gtest/gtest.h>

namespace SpeechEnhancement {
namespace {

using namespace DeepFilterNet3Blocks;
namespace ref = testing;

// Two or more dimensions divide by the square root of the values per first-dimension entry: {8, 3,
// 3, 1} holds 72 values, 9 per output channel, so the normal values shrink by 3 and outputs keep
// roughly the scale of their inputs. That lets one absolute tolerance serve layers of different
// width. One-dimensional biases are simply halved.
at::Tensor randomWeight(std::vector<std::int64_t> shape) {
    at::Tensor t = at::randn(shape, at::kFloat);
    return shape.size() > 1 ? t / std::sqrt(static_cast<double>(t.numel() / shape[0])) : t * 0.5;
}

constexpr double tolerance = 1e-5;

// The kernels are three frames by three bins. Groups of one and two build two different blocks: a
// plain convolution with its own bias, and a grouped one followed by a pointwise stage that
// carries the bias instead.
TEST(DeepFilterNet3Blocks, InputConvolutionSeesOnlyTheCurrentAndTwoPastFrames) {
    at::manual_seed(11);
    for (const std::int64_t groups : {1, 2}) {
        SCOPED_TRACE(groups);
        const std::int64_t in = groups;  // one channel per group, as both encoders have
        const at::Tensor w = randomWeight({8, 3, 3, 1});
        const at::Tensor b = randomWeight({8});
        const at::Tensor pw = randomWeight({8, 1, 1, 8});
        const at::Tensor pwBias = randomWeight({8});
        const at::Tensor x = at::randn({1, in, 6, 10});
        // Undefined tensors stand for the parts a variant lacks, so the group count decides both
        // which bias is set and whether there is a pointwise stage.
        InputConv block{convWeight(w), groups == 1 ? b : at::Tensor(),
                        groups == 2 ? convWeight(pw) : at::Tensor(),
                        groups == 2 ? pwBias : at::Tensor(), groups};
        const at::Tensor y = inputConv(x, block);
        const ref::Act expected =
            ref::inputConv(ref::fromTorch(x), w, groups == 1 ? b : at::Tensor(),
                           groups == 2 ? pw : at::Tensor(), pwBias, groups);
        EXPECT_LT(ref::maxDifference(y, expected), tolerance);

        // A change in the last frame reaches no earlier output frame.
        at::Tensor later = x.clone();
        // select returns a view, so this edits the clone in place and leaves x as the input that
        // produced y. Frame 5 is the last of six: outputs 0 to 4 must stay identical bit for bit,
        // and frame 5 must change.
        later.select(2, 5).add_(3.0);
        const at::Tensor moved = inputConv(later, block);
        EXPECT_TRUE(at::equal(moved.slice(2, 0, 5), y.slice(2, 0, 5)));
        EXPECT_FALSE(at::equal(moved.slice(2, 5), y.slice(2, 5)));
    }
}

TEST(DeepFilterNet3Blocks, SeparableConvolutionAtStridesOneAndTwo) {
    at::manual_seed(12);
    for (const std::int64_t stride : {1, 2}) {
        for (const std::int64_t bins : {8, 32, 96}) {
            SCOPED_TRACE(std::to_string(stride) + " " + std::to_string(bins));
            const at::Tensor dw = randomWeight({16, 1, 3, 1});
            const at::Tensor pw = randomWeight({16, 1, 1, 16});
            const at::Tensor pwBias = randomWeight({16});
            const at::Tensor x = at::randn({1, 16, 4, bins});
            const at::Tensor y = sepConv(x, {convWeight(dw), convWeight(pw), pwBias, stride});
            // Only the bin axis is strided: 96 bins become 48 at stride two and stay 96 at stride
            // one.
            EXPECT_EQ(y.size(3), stride == 2 ? bins / 2 : bins);
            EXPECT_LT(
                ref::maxDifference(y, ref::sepConv(ref::fromTorch(x), dw, pw, pwBias, stride)),
                tolerance);
        }
    }
}

TEST(DeepFilterNet3Blocks, TransposedBlockEqualsTheScatterFormWithTheStoredKernel) {
    at::manual_seed(13);
    for (const std::int64_t bins : {8, 16}) {
        const at::Tensor dwt = randomWeight({16, 1, 3, 1});
        const at::Tensor pw = randomWeight({16, 1, 1, 16});
        const at::Tensor pwBias = randomWeight({16});
        const at::Tensor x = at::randn({1, 16, 3, bins});
        // Scattering each input through a kernel equals gathering with that kernel reversed. The
        // block therefore takes the flipped weight while the reference takes the stored one.
        const at::Tensor y = sepConvT(x, {flippedConvWeight(dwt), convWeight(pw), pwBias});
        EXPECT_EQ(y.size(3), 2 * bins);
        EXPECT_LT(ref::maxDifference(y, ref::sepConvT(ref::fromTorch(x), dwt, pw, pwBias)),
                  tolerance);
        // The unflipped kernel is a different, wrong layer (asymmetric kernels).
        const at::Tensor wrong = sepConvT(x, {convWeight(dwt), convWeight(pw), pwBias});
        // The lower bound is a thousand times the tolerance, so a missing flip cannot pass as
        // rounding error.
        EXPECT_GT(ref::maxDifference(wrong, ref::sepConvT(ref::fromTorch(x), dwt, pw, pwBias)),
                  1e-2);
    }
}

TEST(DeepFilterNet3Blocks, PathwayAndGroupedLinear) {
    at::manual_seed(14);
    const at::Tensor w = randomWeight({16, 1, 1, 1});
    const at::Tensor b = randomWeight({16});
    const at::Tensor x = at::randn({1, 16, 5, 8});
    EXPECT_LT(
        ref::maxDifference(pathway(x, {w.reshape({-1}), b}), ref::pathway(ref::fromTorch(x), w, b)),
        tolerance);

    // Each shape is groups, inputs per group, outputs per group. {16, 32, 16} maps 512 values to
    // 256, {32, 96, 16} maps 3072 to 512, and {16, 16, 60} maps 256 to 960.
    for (const std::vector<std::int64_t>& shape :
         {std::vector<std::int64_t>{16, 32, 16}, {32, 96, 16}, {16, 16, 60}}) {
        const at::Tensor weight = randomWeight(shape);
        const at::Tensor rows = at::randn({7, shape[0] * shape[1]});
        const at::Tensor y = groupedLinear(rows, weight);
        EXPECT_EQ(y.size(1), shape[0] * shape[2]);
        EXPECT_LT(ref::maxDifference(y, ref::groupedLinear(ref::rowsOf(rows), weight)), tolerance);
    }
}

// The input, recurrent and bias tensors stack three gates of 24 rows each, 72 in all. The
// candidate's recurrent bias travels separately because the reset gate multiplies it, so it cannot
// be added into the shared bias beforehand.
TEST(DeepFilterNet3Blocks, RecurrentLayerKeepsTheCandidateBiasInsideTheResetProduct) {
    at::manual_seed(15);
    const std::int64_t hidden = 24;
    for (const std::int64_t input : {24, 40}) {
        const at::Tensor wx = randomWeight({3 * hidden, input});
        const at::Tensor wh = randomWeight({3 * hidden, hidden});
        const at::Tensor b = randomWeight({3 * hidden});
        // A large candidate bias shows where it is added.
        const at::Tensor bhn = randomWeight({hidden}) * 4.0;
        const at::Tensor x = at::randn({9, input});
        const at::Tensor y = gruLayer(x, {wx, wh, b, bhn, hidden});
        EXPECT_LT(ref::maxDifference(y, ref::gru(ref::rowsOf(x), wx, wh, b, bhn)), tolerance);

        // Four groups take 12 values each and give 6, so rows of 48 are squeezed to 24, pass the
        // recurrent layer and widen back to 48. The slice trims wx to those 24 columns when the
        // outer loop uses 40.
        SqueezedGRU block{randomWeight({4, 24 / 4 * 2, 6}),
                          {{wx.slice(1, 0, 24), wh, b, bhn, hidden}},
                          randomWeight({4, 6, 12})};
        const at::Tensor in = at::randn({5, 48});
        // The expected value chains the reference layers by hand, with a ReLU after each of the
        // two grouped linear layers and none straight after the recurrent one.
        ref::Rows expected = ref::relu(ref::groupedLinear(ref::rowsOf(in), block.linearIn));
        expected = ref::gru(expected, block.layers[0].wx, wh, b, bhn);
        expected = ref::relu(ref::groupedLinear(expected, block.linearOut));
        EXPECT_LT(ref::maxDifference(squeezedGru(in, block), expected), tolerance);
    }
}

}  // namespace
}  // namespace SpeechEnhancement
