/*
 * The tests compare the LSTM code with results worked out without it: sums done by hand in double
 * precision, zero weights whose output is known, and one long run set against the same run in
 * pieces. Parameters go in by name, a sequence goes through the cell, the stack or the bare step
 * loop, and the outputs and carried state are compared.
 */
#include "MLXCommon/EncodecLSTM.h"
#include "MLXCommon/LSTMStep.h"
#include "TensorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace MLXCommon {
namespace {

double sigmoid(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

TEST(EncodecLSTM, ZeroParametersGiveZerosAndTheSkipGivesTheInput) {
    EncodecLSTMCell cell(2, 3);
    // Both matrices stack the four gates along their rows, so 3 hidden units give 4 * 3 = 12 rows;
    // only the columns differ, 2 inputs against 3 hidden values.
    EXPECT_EQ(cell.parameter("Wx").sizes(), (std::vector<std::int64_t>{12, 2}));
    EXPECT_EQ(cell.parameter("Wh").sizes(), (std::vector<std::int64_t>{12, 3}));
    EXPECT_EQ(cell.parameter("bias").sizes(), (std::vector<std::int64_t>{12}));
    at::Tensor out = cell(at::randn({1, 4, 2}));
    EXPECT_EQ(out.sizes(), (std::vector<std::int64_t>{1, 4, 3}));
    EXPECT_TRUE(out.eq(0).all().item<bool>());

    at::Tensor x = at::randn({2, 5, 4});
    // With zero weights both layers put out zeros, so only the skip's copy of x remains. With no
    // layers, on the next line, the stack hands x through and the skip adds it again, giving x +
    // x.
    EXPECT_TRUE(EncodecLSTM(4, 2)(x).equal(x));
    EXPECT_TRUE(EncodecLSTM(4, 0)(x).equal(x + x));
    std::vector<std::string> names;
    for (const auto& [name, value] : EncodecLSTM(4, 2).namedParameters()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"lstm.0.Wx", "lstm.0.Wh", "lstm.0.bias", "lstm.1.Wx",
                                               "lstm.1.Wh", "lstm.1.bias"}));
}

TEST(EncodecLSTM, GatesRunInTheOrderInputForgetCandidateOutput) {
    // One unit, one input: each gate gets its own weight so a swapped order
    // changes the result.
    EncodecLSTMCell cell(1, 1);
    const double wx[4] = {0.5, -0.3, 0.8, 0.2};
    const double wh[4] = {0.1, 0.4, -0.6, 0.7};
    const double b[4] = {0.05, 0.3, -0.1, 0.2};
    cell.updateParameters({{"Wx", at::tensor({0.5f, -0.3f, 0.8f, 0.2f}).reshape({4, 1})},
                           {"Wh", at::tensor({0.1f, 0.4f, -0.6f, 0.7f}).reshape({4, 1})},
                           {"bias", at::tensor({0.05f, 0.3f, -0.1f, 0.2f})}});
    const double inputs[2] = {1.5, -0.7};
    double h = 0, c = 0;
    std::vector<double> expected;
    for (double x : inputs) {
        double g[4];
        // First step, x = 1.5 and h = 0: the gate sums are 0.8, -0.15, 1.1 and 0.5, which give c
        // of about 0.55 and h of about 0.31. The second step then tests wh and the forget gate,
        // which have nothing to act on while h and c are zero.
        for (int k = 0; k < 4; ++k) g[k] = wx[k] * x + wh[k] * h + b[k];
        double i = sigmoid(g[0]), f = sigmoid(g[1]), z = std::tanh(g[2]), o = sigmoid(g[3]);
        c = f * c + i * z;
        h = o * std::tanh(c);
        expected.push_back(h);
    }
    at::Tensor out = cell(at::tensor({1.5f, -0.7f}).reshape({1, 2, 1}));
    EXPECT_NEAR(out[0][0][0].item<float>(), expected[0], 1e-6);
    EXPECT_NEAR(out[0][1][0].item<float>(), expected[1], 1e-6);
    EXPECT_EQ(cell(at::randn({3, 1, 1})).sizes(), (std::vector<std::int64_t>{3, 1, 1}));
}

}  // namespace
}  // namespace MLXCommon

namespace MLXCommon {
namespace {

TEST(LSTMSteps, CarriedStateContinuesASequenceAndNoStateEqualsZeroState) {
    const std::int64_t h = 3;
    at::Tensor projected = at::randn({2, 5, 4 * h});
    at::Tensor wh = at::randn({4 * h, h});
    auto [whole, last] = runLSTMSteps(projected, wh, std::nullopt);
    at::Tensor zeros = at::zeros({2, h});
    auto [fromZeros, lastFromZeros] = runLSTMSteps(projected, wh, LSTMState{zeros, zeros});
    EXPECT_TRUE(testing::allClose(whole, fromZeros, 1e-6));

    // Cutting five steps into 2 and 3 must change nothing, provided the state after the first
    // piece is passed to the second.
    auto [head, middle] = runLSTMSteps(projected.narrow(1, 0, 2), wh, std::nullopt);
    auto [tail, end] = runLSTMSteps(projected.narrow(1, 2, 3), wh, middle);
    EXPECT_TRUE(testing::allClose(at::cat({head, tail}, 1), whole, 1e-6));
    EXPECT_TRUE(testing::allClose(end->h, last->h, 1e-6));
    EXPECT_TRUE(testing::allClose(end->c, last->c, 1e-6));

    // A run of no steps gives an output of length 0 and hands back the state it was given.
    auto [none, unchanged] = runLSTMSteps(projected.narrow(1, 0, 0), wh, middle);
    EXPECT_EQ(none.sizes(), (std::vector<std::int64_t>{2, 0, h}));
    EXPECT_TRUE(unchanged->h.equal(middle->h));
}

}  // namespace
}  // namespace MLXCommon
