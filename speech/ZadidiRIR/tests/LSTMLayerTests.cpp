#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"
#include "ZadidiRIR/LSTMLayer.h"
#include "ZadidiRIR/PanelProduct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace ZadidiRIR {
namespace {

double sigmoid(double v) {
    return 1 / (1 + std::exp(-v));
}

// The layer written out step by step in double precision: x [T][in].
std::vector<std::vector<double>> naiveLayer(const LSTMLayer& layer,
                                            const std::vector<std::vector<double>>& x) {
    const int h = static_cast<int>(layer.hiddenSize());
    at::Tensor wx = layer.wx().to(at::kDouble), wh = layer.wh().to(at::kDouble),
               b = layer.bias().to(at::kDouble);
    std::vector<double> hidden(h, 0), cell(h, 0);
    std::vector<std::vector<double>> out;
    for (const std::vector<double>& step : x) {
        std::vector<double> g(4 * h);
        for (int r = 0; r < 4 * h; ++r) {
            double sum = b[r].item<double>();
            for (std::size_t i = 0; i < step.size(); ++i) sum += wx[r][i].item<double>() * step[i];
            for (int i = 0; i < h; ++i) sum += wh[r][i].item<double>() * hidden[i];
            g[r] = sum;
        }
        for (int j = 0; j < h; ++j) {
            cell[j] = sigmoid(g[h + j]) * cell[j] + sigmoid(g[j]) * std::tanh(g[2 * h + j]);
            hidden[j] = sigmoid(g[3 * h + j]) * std::tanh(cell[j]);
        }
        out.push_back(hidden);
    }
    return out;
}

std::vector<std::vector<double>> rows(const at::Tensor& x) {  // [T, in]
    std::vector<std::vector<double>> r;
    for (std::int64_t t = 0; t < x.size(0); ++t) {
        std::vector<double> step;
        for (std::int64_t i = 0; i < x.size(1); ++i) step.push_back(x[t][i].item<double>());
        r.push_back(step);
    }
    return r;
}

TEST(LSTMLayer, MatchesANaiveLoopAndKeepsLeadingAxes) {
    at::manual_seed(7);
    LSTMLayer layer(3, 4);
    at::Tensor x = at::randn({2, 2, 5, 3});
    at::Tensor y = layer(x);
    ASSERT_EQ(y.sizes(), (std::vector<std::int64_t>{2, 2, 5, 4}));
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            auto expected = naiveLayer(layer, rows(x[a][b]));
            for (int t = 0; t < 5; ++t) {
                for (int j = 0; j < 4; ++j)
                    EXPECT_NEAR(y[a][b][t][j].item<double>(), expected[t][j], 1e-5);
            }
        }
    }
    // Initial weights lie in [-1/sqrt(H), 1/sqrt(H)].
    EXPECT_LE(layer.wx().abs().max().item<float>(), 0.5f);
    EXPECT_EQ(layer.namedParameters().size(), 3u);
}

TEST(LSTMLayer, ZeroWeightsGiveZerosAndOnlyTheCellLinksStepsWithoutRecurrence) {
    LSTMLayer zero(3, 2);
    zero.updateParameters(
        {{"Wx", at::zeros({8, 3})}, {"Wh", at::zeros({8, 2})}, {"bias", at::zeros({8})}});
    EXPECT_TRUE(zero(at::randn({1, 4, 3})).equal(at::zeros({1, 4, 2})));

    at::manual_seed(3);
    LSTMLayer layer(3, 2);
    layer.updateParameters({{"Wh", at::zeros({8, 2})}});
    at::Tensor x = at::randn({1, 4, 3});
    // Without Wh the gates see only their own step, but the cell still
    // carries earlier steps through the forget gate...
    EXPECT_FALSE(at::allclose(layer(x).narrow(1, 3, 1), layer(x.narrow(1, 3, 1)), 1e-4, 1e-5));
    // ...and closing that gate leaves every step on its own.
    at::Tensor bias = layer.bias().clone();
    bias.narrow(0, 2, 2).fill_(-100.0f);
    layer.updateParameters({{"bias", bias}});
    at::Tensor whole = layer(x);
    for (int t = 0; t < 4; ++t) {
        at::Tensor alone = layer(x.narrow(1, t, 1));
        EXPECT_TRUE(at::allclose(whole.narrow(1, t, 1), alone, 1e-6, 1e-7)) << t;
    }
}

TEST(LSTMLayer, CarriedStateContinuesTheSequence) {
    at::manual_seed(11);
    LSTMLayer layer(3, 4);
    at::Tensor x = at::randn({2, 6, 3});
    at::Tensor whole = layer(x);
    auto [head, state] = layer.run(x.narrow(1, 0, 4), std::nullopt);
    auto [tail, end] = layer.run(x.narrow(1, 4, 2), state);
    EXPECT_TRUE(at::allclose(at::cat({head, tail}, 1), whole, 1e-6, 1e-7));
}

std::shared_ptr<LSTMStack> stack(int layers, int input, int hidden) {
    std::vector<std::shared_ptr<LSTMLayer>> list;
    for (int i = 0; i < layers; ++i)
        list.push_back(std::make_shared<LSTMLayer>(i == 0 ? input : 2 * hidden, hidden));
    return std::make_shared<LSTMStack>(list);
}

TEST(BiLSTM, OneStepGivesBothDirectionsSideBySide) {
    at::manual_seed(5);
    auto fwd = stack(1, 3, 2), bwd = stack(1, 3, 2);
    at::Tensor x = at::randn({1, 1, 3});
    at::Tensor y = runBiLSTM(x, *fwd, *bwd);
    EXPECT_TRUE(y.equal(at::cat({(*fwd->layers()[0])(x), (*bwd->layers()[0])(x)}, -1)));
    EXPECT_TRUE(runBiLSTM(x, LSTMStack({}), *bwd).equal(x));
    std::vector<std::string> names;
    for (const auto& [name, value] : fwd->namedParameters()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"layers.0.Wx", "layers.0.Wh", "layers.0.bias"}));
}

TEST(BiLSTM, ForwardHalfSeesOnlyThePastAndBackwardHalfOnlyTheFuture) {
    at::manual_seed(9);
    const int T = 6, H = 3;
    // One layer: from the second layer on, both halves read the whole
    // sequence through the first layer's two directions.
    auto fwd = stack(1, 4, H), bwd = stack(1, 4, H);
    at::Tensor x = at::randn({1, T, 4});
    at::Tensor base = runBiLSTM(x, *fwd, *bwd);
    ASSERT_EQ(base.sizes(), (std::vector<std::int64_t>{1, T, 2 * H}));
    for (int changed = 0; changed < T; ++changed) {
        at::Tensor other = x.clone();
        other[0][changed] += 1.0f;
        at::Tensor y = runBiLSTM(other, *fwd, *bwd);
        for (int t = 0; t < T; ++t) {
            const bool forwardSame = y[0][t].narrow(0, 0, H).equal(base[0][t].narrow(0, 0, H));
            const bool backwardSame = y[0][t].narrow(0, H, H).equal(base[0][t].narrow(0, H, H));
            EXPECT_EQ(forwardSame, t < changed) << "step " << t << " input " << changed;
            EXPECT_EQ(backwardSame, t > changed) << "step " << t << " input " << changed;
        }
    }
}

// The batched step loop against the per-layer reference: hidden sizes whose
// gate rows fill whole 64-wide panels and leave a 16-wide rest, one step and
// many, a batch split unevenly into groups, on one thread and on several.
TEST(BiLSTM, TheBatchedLoopEqualsTheReferenceAndEachSequenceAlone) {
    const int threadsBefore = MLXCommon::tensorThreads();
    struct Case {
        int layers, input, hidden, steps, batch;
    };
    for (const Case& c : {Case{2, 7, 20, 9, 5}, Case{1, 60, 128, 1, 3}, Case{4, 60, 128, 30, 6}}) {
        at::manual_seed(c.hidden + c.steps);
        auto fwd = stack(c.layers, c.input, c.hidden), bwd = stack(c.layers, c.input, c.hidden);
        const at::Tensor x = at::randn({c.batch, c.steps, c.input});
        const at::Tensor expected = runBiLSTM(x, *fwd, *bwd);
        for (int threads : {1, 4}) {
            MLXCommon::configureTensorThreads(threads);
            const at::Tensor y = runBiLSTMBatched(x, *fwd, *bwd);
            ASSERT_EQ(y.sizes(), expected.sizes());
            EXPECT_LT((y - expected).abs().max().item<float>(), 1e-5)
                << c.hidden << " hidden, " << c.steps << " steps, " << threads << " threads";
            for (int b = 0; b < c.batch; ++b) {
                const at::Tensor alone = runBiLSTMBatched(x.narrow(0, b, 1), *fwd, *bwd);
                EXPECT_LT((alone - y.narrow(0, b, 1)).abs().max().item<float>(), 1e-5);
            }
        }
    }
    MLXCommon::configureTensorThreads(threadsBefore);
    auto fwd = stack(1, 3, 2), bwd = stack(1, 3, 2);
    EXPECT_EQ(runBiLSTMBatched(at::zeros({2, 0, 3}), *fwd, *bwd).sizes(),
              (std::vector<std::int64_t>{2, 0, 4}));
}

TEST(BiLSTMDeathTest, ABackwardStackShorterThanTheForwardOneStops) {
    auto fwd = stack(2, 3, 2), bwd = stack(1, 3, 2);
    EXPECT_DEATH(runBiLSTM(at::randn({1, 2, 3}), *fwd, *bwd), "fewer layers");
    EXPECT_DEATH(runBiLSTMBatched(at::randn({1, 2, 3}), *fwd, *bwd), "fewer layers");
}

// Each output is its bias plus its products added in input order, one
// rounding each, on whichever instruction set's kernel the processor picks:
// whole panels and 16-wide rests, every group of frames, strided rows.
TEST(PanelProduct, AddsEachOutputsProductsToItsBiasInInputOrder) {
    at::manual_seed(7);
    const int inputs = 37, outputs = 150, xStride = inputs + 3;
    const at::Tensor w = at::randn({inputs, outputs}), bias = at::randn({outputs});
    const PanelWeights panels = packPanels(w, bias);
    ASSERT_EQ(panels.padded, 160);
    const float* wv = w.data_ptr<float>();
    const float* bv = bias.data_ptr<float>();
    for (int frames : {1, 2, 3, 4, 5, 7}) {
        const at::Tensor x = at::randn({frames, xStride});
        const int outStride = panels.padded + 5;
        std::vector<float> out(static_cast<std::size_t>(frames) * outStride, NAN);
        multiplyPanels(panels, x.data_ptr<float>(), xStride, frames, out.data(), outStride);
        for (int f = 0; f < frames; ++f) {
            for (int j = 0; j < panels.padded; ++j) {
                float expected = 0.0f;
                if (j < outputs) {
                    expected = bv[j];
                    for (int i = 0; i < inputs; ++i) {
                        // Kept apart so that no multiply-add fuses them.
                        volatile float product = wv[i * outputs + j] * x[f][i].item<float>();
                        expected = expected + product;
                    }
                }
                ASSERT_EQ(out[static_cast<std::size_t>(f * outStride + j)], expected)
                    << frames << " frames, frame " << f << ", output " << j;
            }
        }
    }
}

}  // namespace
// Fewer sequences than threads (one live window is two: one per
// direction): each direction of each sequence takes a thread of the scope's
// pool, with the numbers of one thread. The input side is too small to be
// cut, so the workers started are the recurrent steps' alone.
TEST(BiLSTM, FewSequencesTakeAThreadForEachDirection) {
    for (int batch : {1, 3}) {
        at::manual_seed(batch);
        auto fwd = stack(2, 8, 128), bwd = stack(2, 8, 128);
        const at::Tensor x = at::randn({batch, 6, 8});
        const at::Tensor alone = [&] {
            const MLXCommon::TensorThreadScope scope(1);
            return runBiLSTMBatched(x, *fwd, *bwd);
        }();
        const auto pool = std::make_shared<MLXCommon::WorkerPool>();
        const at::Tensor shared = [&] {
            const MLXCommon::TensorThreadScope scope(8, pool);
            return runBiLSTMBatched(x, *fwd, *bwd);
        }();
        EXPECT_EQ(pool->startedWorkers(), 2 * batch - 1) << batch << " sequences";
        EXPECT_TRUE(shared.equal(alone)) << batch << " sequences";
        EXPECT_LT((shared - runBiLSTM(x, *fwd, *bwd)).abs().max().item<float>(), 1e-5);
    }
}

// The packed recurrent weights follow the stored ones: a checkpoint loaded
// after a run, or weights changed in place, are what the next run uses.
TEST(BiLSTM, TheBatchedLoopFollowsRecurrentWeightsChangedAfterARun) {
    struct Case {
        const char* name;
        std::function<void(LSTMLayer&)> change;
    };
    const Case cases[] = {
        {"loaded",
         [](LSTMLayer& layer) {
             layer.updateParameters({{"Wh", at::randn({4 * 16, 16}) * 0.3}});
         }},
        {"in place",
         [](LSTMLayer& layer) {
             const at::NoGradGuard noGrad;
             const_cast<at::Tensor&>(layer.wh()).mul_(-2.0);
         }},
    };
    for (const Case& c : cases) {
        at::manual_seed(13);
        auto fwd = stack(1, 5, 16), bwd = stack(1, 5, 16);
        const at::Tensor x = at::randn({2, 7, 5});
        const at::Tensor before = runBiLSTMBatched(x, *fwd, *bwd);
        c.change(*fwd->layers()[0]);
        c.change(*bwd->layers()[0]);
        const at::Tensor after = runBiLSTMBatched(x, *fwd, *bwd);
        EXPECT_GT((after - before).abs().max().item<float>(), 1e-3) << c.name;
        EXPECT_LT((after - runBiLSTM(x, *fwd, *bwd)).abs().max().item<float>(), 1e-5) << c.name;
    }
}

}  // namespace ZadidiRIR
