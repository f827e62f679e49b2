/*
 * Holds the segmentation network to slow, plain computations of the same results.
 * naiveSegmentation takes the same named weights as the model and runs its stages one after
 * another in double precision, and matchesReference compares the two frame by frame. Other tests
 * set the fused convolution and the normalisation against libtorch on one and several threads, pin
 * down parameter names, shapes and frame counts, and feed spoiled checkpoints to the loader. The
 * last ones run speech detection over whole buffers with a network rigged to report speech.
 */
#include "AudioCommon/AudioModelError.h"
#include "MLXCommon/CommonWeightLoader.h"
#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WeightLoadingError.h"
#include "MLXCommon/WorkerPool.h"
#include "RandomWeights.h"
#include "TemporaryFolder.h"
#include "ZadidiRIR/FrontEndConvolution.h"
#include "ZadidiRIR/PyannoteVADModel.h"
#include "ZadidiRIR/SegmentationModel.h"
#include "ZadidiRIR/VADPipeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace ZadidiRIR {
namespace {

using Matrix = std::vector<std::vector<double>>;  // [time][channel]

using testing::randomWeights;

// The network written out from its definition in double precision.
Matrix naiveSegmentation(const SegmentationConfig& config, const MLXCommon::TensorMap& w,
                         const std::vector<float>& samples) {
    // Normalises each channel over time, in place. The variance divides by the number of rows, not
    // by one less. The three passes must stay separate: the mean has to be complete before the
    // variance, and both before a row is overwritten. x needs at least one row.
    auto norm = [&](Matrix& x, const std::string& key) {
        const auto weight = testing::doublesOf(w.at(key + ".weight")),
                   bias = testing::doublesOf(w.at(key + ".bias"));
        for (std::size_t c = 0; c < x[0].size(); ++c) {
            double mean = 0, var = 0;
            for (auto& row : x) mean += row[c] / x.size();
            for (auto& row : x) var += (row[c] - mean) * (row[c] - mean) / x.size();
            for (auto& row : x)
                row[c] = (row[c] - mean) / std::sqrt(var + 1e-5) * weight[c] + bias[c];
        }
    };
    // Leaky rectifier: 2 stays 2, and -2 becomes max(-2, -0.02) = -0.02.
    auto leaky = [](double v) { return std::max(v, 0.01 * v); };
    Matrix x;
    for (float s : samples) x.push_back({s});
    norm(x, "sincnet.wav_norm");
    // Each round convolves, pools by three, normalises and rectifies, in that order. In the
    // reduced network 3000 samples become (3000 - 9) / 2 + 1 = 1496 frames, pooled to 498, then
    // 496, pooled to 165.
    for (std::size_t k = 0; k < config.sincnetFilters().size(); ++k) {
        const std::string key = "sincnet.conv." + std::to_string(k);
        const at::Tensor weight = w.at(key + ".weight");
        const auto wv = testing::doublesOf(weight), bv = testing::doublesOf(w.at(key + ".bias"));
        const int out = weight.size(0), kernel = weight.size(1), in = weight.size(2);
        const int stride = config.sincnetStrides()[k];
        // There is no padding, so the input must be at least one kernel long. It must also leave
        // three frames or more, or the unsigned subtraction in the pooled size below would wrap.
        const int frames = (static_cast<int>(x.size()) - kernel) / stride + 1;
        Matrix y(frames, std::vector<double>(out));
        for (int t = 0; t < frames; ++t) {
            for (int o = 0; o < out; ++o) {
                double sum = bv[o];
                for (int j = 0; j < kernel; ++j) {
                    for (int i = 0; i < in; ++i)
                        sum += wv[(o * kernel + j) * in + i] * x[t * stride + j][i];
                }
                // The first layer alone takes the absolute value, and it does so before pooling,
                // which affects which frame wins.
                y[t][o] = k == 0 ? std::abs(sum) : sum;
            }
        }
        Matrix pooled((y.size() - 3) / 3 + 1, std::vector<double>(out));
        for (std::size_t t = 0; t < pooled.size(); ++t) {
            for (int o = 0; o < out; ++o)
                pooled[t][o] = std::max({y[3 * t][o], y[3 * t + 1][o], y[3 * t + 2][o]});
        }
        norm(pooled, "sincnet.norm." + std::to_string(k));
        for (auto& row : pooled)
            for (double& v : row) v = leaky(v);
        x = pooled;
    }
    auto sigmoid = [](double v) { return 1 / (1 + std::exp(-v)); };
    // One direction of an LSTM layer. Wx has four rows per hidden unit, in blocks of h: input
    // gate, forget gate, candidate, output gate. Both states start at zero on each call, so
    // nothing carries over between layers or windows.
    auto direction = [&](const Matrix& in, const std::string& key, bool reverse) {
        const at::Tensor wx = w.at(key + ".Wx");
        const int h = wx.size(0) / 4, inputs = wx.size(1);
        const auto wxv = testing::doublesOf(wx), whv = testing::doublesOf(w.at(key + ".Wh")),
                   bv = testing::doublesOf(w.at(key + ".bias"));
        std::vector<double> hidden(h, 0), cell(h, 0);
        Matrix out(in.size(), std::vector<double>(h));
        for (std::size_t step = 0; step < in.size(); ++step) {
            // The backward pass reads the last frame first but stores each result at the frame's
            // own time. With 10 frames, step 0 reads and fills row 9, so the two directions line
            // up when joined.
            const std::size_t t = reverse ? in.size() - 1 - step : step;
            std::vector<double> g(4 * h);
            for (int r = 0; r < 4 * h; ++r) {
                double sum = bv[r];
                for (int i = 0; i < inputs; ++i) sum += wxv[r * inputs + i] * in[t][i];
                for (int i = 0; i < h; ++i) sum += whv[r * h + i] * hidden[i];
                g[r] = sum;
            }
            // The states change only after all 4h sums are formed, because each sum reads the
            // previous hidden state. The new cell value comes before the hidden value that depends
            // on it.
            for (int j = 0; j < h; ++j) {
                cell[j] = sigmoid(g[h + j]) * cell[j] + sigmoid(g[j]) * std::tanh(g[2 * h + j]);
                hidden[j] = sigmoid(g[3 * h + j]) * std::tanh(cell[j]);
            }
            out[t] = hidden;
        }
        return out;
    };
    for (int layer = 0; layer < config.lstmNumLayers(); ++layer) {
        const std::string suffix = ".layers." + std::to_string(layer);
        // Both directions must read the same x, so it is replaced after they are joined. The
        // output is 2h wide, and the next layer's Wx takes that many inputs.
        Matrix f = direction(x, "lstm_fwd" + suffix, false),
               b = direction(x, "lstm_bwd" + suffix, true);
        for (std::size_t t = 0; t < x.size(); ++t) {
            f[t].insert(f[t].end(), b[t].begin(), b[t].end());
        }
        x = f;
    }
    auto dense = [&](const Matrix& in, const std::string& key, bool activate) {
        const at::Tensor weight = w.at(key + ".weight");
        const auto wv = testing::doublesOf(weight), bv = testing::doublesOf(w.at(key + ".bias"));
        const int out = weight.size(0), inputs = weight.size(1);
        Matrix y(in.size(), std::vector<double>(out));
        for (std::size_t t = 0; t < in.size(); ++t) {
            for (int o = 0; o < out; ++o) {
                double sum = bv[o];
                for (int i = 0; i < inputs; ++i) sum += wv[o * inputs + i] * in[t][i];
                y[t][o] = activate ? leaky(sum) : sum;
            }
        }
        return y;
    };
    for (int k = 0; k < config.linearNumLayers(); ++k)
        x = dense(x, "linear." + std::to_string(k), true);
    x = dense(x, "classifier", false);
    for (auto& row : x) {
        // Subtracting the row's maximum makes the largest exponent 0, so exp cannot overflow and
        // the sum is at least 1.
        const double m = *std::max_element(row.begin(), row.end());
        double sum = 0;
        for (double& v : row) sum += v = std::exp(v - m);
        for (double& v : row) v /= sum;
    }
    return x;
}

// Small enough for the reference's nested loops to be quick. The widths 4, 3, 8 and 5 all differ,
// so swapped dimensions would not fit by chance.
const SegmentationConfig reduced({4, 3}, {9, 3}, {2, 1}, 8, 1, 5, 1);

std::vector<float> wave(std::size_t n, double phase) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(0.3 * std::sin(0.01 * i + phase) + 0.1 * std::sin(0.37 * i));
    return x;
}

::testing::AssertionResult matchesReference(const at::Tensor& probabilities,
                                            const Matrix& expected) {
    if (probabilities.size(0) != static_cast<std::int64_t>(expected.size())) {
        return ::testing::AssertionFailure()
               << probabilities.size(0) << " frames, expected " << expected.size();
    }
    double worst = 0;
    for (std::size_t t = 0; t < expected.size(); ++t) {
        for (int c = 0; c < 7; ++c)
            worst = std::max(worst, std::abs(probabilities[t][c].item<double>() - expected[t][c]));
    }
    if (worst > 1e-4) return ::testing::AssertionFailure() << "largest difference " << worst;
    return ::testing::AssertionSuccess();
}

TEST(SegmentationModel, EqualsTheNaiveReferenceAndBatchesLikeSingleWindows) {
    SegmentationModel model(reduced);
    const auto weights = randomWeights(model, 1);
    MLXCommon::CommonWeightLoader::applyWeightsStrictly(model, weights, "w");
    const std::vector<float> a = wave(3000, 0), b = wave(3000, 1.5);
    std::vector<float> both = a;
    both.insert(both.end(), b.begin(), b.end());
    // from_blob does not copy, so the vector must outlive the tensor. The two windows lie one
    // after the other to match the shape.
    const at::Tensor batch = model(at::from_blob(both.data(), {2, 1, 3000}, at::kFloat));
    EXPECT_EQ(batch.size(1), model.outputFrames(3000));
    EXPECT_TRUE(matchesReference(batch[0], naiveSegmentation(reduced, weights, a)));
    EXPECT_TRUE(matchesReference(batch[1], naiveSegmentation(reduced, weights, b)));
    std::vector<float> single = b;
    EXPECT_TRUE(at::allclose(model(at::from_blob(single.data(), {1, 1, 3000}, at::kFloat))[0],
                             batch[1], 1e-5, 1e-6));
    // The scores before the softmax come out too.
    const SegmentationOutput out =
        model.forward(at::from_blob(single.data(), {1, 1, 3000}, at::kFloat));
    EXPECT_TRUE(at::allclose(at::softmax(out.logits, -1), out.probabilities, 1e-6, 1e-7));
}

TEST(SegmentationModel, DefaultNetworkOnTwoSecondsEqualsTheReference) {
    SegmentationModel model;
    const auto weights = randomWeights(model, 2);
    MLXCommon::CommonWeightLoader::applyWeightsStrictly(model, weights, "w");
    std::vector<float> x = wave(32000, 0.5);
    const at::Tensor p = model(at::from_blob(x.data(), {1, 1, 32000}, at::kFloat));
    // 32000 samples give 3175 frames, pooled to 1058, then 1054 and 351, then 347 and 115.
    EXPECT_EQ(p.size(1), 115);
    EXPECT_TRUE(
        matchesReference(p[0], naiveSegmentation(SegmentationConfig::defaultConfig(), weights, x)));
}

// The network's loops (its front end's products, the recurrent layers'
// steps) take the scope's threads on the scope's pool, and none of the
// shared pool's.
TEST(SegmentationModel, RunsOnTheThreadsAndPoolOfItsScope) {
    SegmentationModel model;
    MLXCommon::CommonWeightLoader::applyWeightsStrictly(model, randomWeights(model, 4), "w");
    std::vector<float> x = wave(32000, 0.5);
    const at::Tensor input = at::from_blob(x.data(), {1, 1, 32000}, at::kFloat);
    const at::Tensor alone = [&] {
        const MLXCommon::TensorThreadScope scope(1);
        return model(input);
    }();
    // Earlier tests in the same process may have started shared workers, so the count is compared
    // with its present value and not with zero.
    const int sharedBefore = MLXCommon::WorkerPool::shared().startedWorkers();
    const auto pool = std::make_shared<MLXCommon::WorkerPool>();
    const at::Tensor pooled = [&] {
        const MLXCommon::TensorThreadScope scope(6, pool);
        return model(input);
    }();
    // Six threads are the calling one and five workers from the pool.
    EXPECT_EQ(pool->startedWorkers(), 5);
    EXPECT_EQ(MLXCommon::WorkerPool::shared().startedWorkers(), sharedBefore);
    EXPECT_LT((pooled - alone).abs().max().item<float>(), 1e-5);
}

// The fused convolution against libtorch's convolution, rectification and
// pooling: one channel and many, outputs that fill whole panels and ones
// that leave a rest, odd and even pooled counts, too few frames to pool, on
// one thread and cut into bands on several.
TEST(FrontEndConvolution, EqualsConvolutionThenPoolingInBandsAndAlone) {
    struct Case {
        int length, channels, outputs, kernel, stride;
        bool rectify;
    };
    // Frames before pooling are (length - kernel) / stride + 1, which gives 375, 896, 596, 17 and
    // 3. They pool to 125, 298, 198, 5 and 1; the two frames left over in the middle three cases
    // are dropped.
    const Case cases[] = {{4000, 1, 80, 251, 10, true},
                          {900, 80, 60, 5, 1, false},
                          {600, 60, 60, 5, 1, false},
                          {37, 3, 17, 4, 2, true},
                          {7, 2, 5, 3, 2, false}};
    for (const Case& c : cases) {
        at::manual_seed(c.length);
        const at::Tensor x = at::randn({c.length, c.channels});
        const at::Tensor weight = at::randn({c.outputs, c.kernel, c.channels}) * 0.1;
        const at::Tensor bias = at::randn({c.outputs});
        at::Tensor expected =
            at::conv1d(x.t().unsqueeze(0), weight.permute({0, 2, 1}), bias, c.stride);
        // Rectifying has to come before pooling: frames of -5, 1 and 2 give 5, while pooling first
        // would give 2.
        if (c.rectify) expected = expected.abs();
        const std::int64_t frames = expected.size(2);
        // libtorch refuses to pool fewer than three frames, so the empty result for that case is
        // written out by hand.
        expected = frames < 3 ? at::zeros({0, c.outputs}) : at::max_pool1d(expected, 3, 3)[0].t();
        for (int threads : {1, 4}) {
            const at::Tensor y = convolveAndPool(x, weight, bias, c.stride, c.rectify, threads);
            // Shapes come first, as a mismatch could broadcast or throw in the subtraction. max()
            // on an empty tensor throws too, hence the skip after this check.
            ASSERT_EQ(y.sizes(), expected.sizes()) << c.length << " samples";
            if (y.numel() == 0) continue;
            EXPECT_LT((y - expected).abs().max().item<float>(), 1e-4)
                << c.length << " samples, " << threads << " threads";
        }
    }
}

// The normalisation against its definition in double: the waveform's one
// channel, channel counts that fill whole blocks of channels and ones that
// leave a rest, too few values to share the threads; every thread count
// gives the same digits as one.
TEST(FrontEndConvolution, NormalisesChannelsAlikeOnAnyThreads) {
    struct Case {
        int length, channels;
        bool leaky;
    };
    const Case cases[] = {
        {40000, 1, false}, {5000, 80, true}, {1700, 60, true}, {900, 13, false}, {50, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << " x " << c.channels);
        at::manual_seed(c.channels);
        const at::Tensor x = at::randn({c.length, c.channels}) * 3 + 0.5;
        const at::Tensor weight = at::randn({c.channels}), bias = at::randn({c.channels});
        const at::Tensor d = x.to(at::kDouble);
        const at::Tensor centred = d - d.mean(0);
        at::Tensor expected =
            centred / at::sqrt((centred * centred).mean(0) + 1e-5) * weight.to(at::kDouble) +
            bias.to(at::kDouble);
        if (c.leaky) expected = at::maximum(expected, 0.01 * expected);
        // normaliseChannels overwrites its argument, so each run gets its own copy of x.
        at::Tensor alone = x.clone();
        normaliseChannels(alone, weight, bias, c.leaky, 1);
        EXPECT_LT((alone - expected).abs().max().item<double>(), 1e-4);
        for (int threads : {3, 8}) {
            at::Tensor shared = x.clone();
            normaliseChannels(shared, weight, bias, c.leaky, threads);
            // This asks for exact equality, so the way values are summed must not depend on the
            // number of threads.
            EXPECT_TRUE(at::equal(shared, alone)) << threads << " threads";
        }
    }
}

TEST(SegmentationModel, KeysShapesAndFrameCounts) {
    SegmentationModel model;
    std::map<std::string, std::vector<std::int64_t>> shapes;
    for (const auto& [name, tensor] : model.namedParameters()) shapes[name] = tensor.sizes().vec();
    // Weight and bias for the waveform norm, three convolutions and three norms, then Wx, Wh and
    // bias for two directions of four layers, then two linear layers and the classifier: 44 in
    // all.
    EXPECT_EQ(shapes.size(), 2u + 6 + 6 + 2 * 4 * 3 + 4 + 2);
    EXPECT_EQ(shapes.at("sincnet.wav_norm.weight"), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(shapes.at("sincnet.conv.0.weight"), (std::vector<std::int64_t>{80, 251, 1}));
    EXPECT_EQ(shapes.at("sincnet.conv.1.weight"), (std::vector<std::int64_t>{60, 5, 80}));
    EXPECT_EQ(shapes.at("sincnet.norm.2.bias"), (std::vector<std::int64_t>{60}));
    // 512 rows are four blocks of 128 hidden units. The first layer reads the 60 channels of the
    // last convolution, the later ones the 256 of both directions joined.
    EXPECT_EQ(shapes.at("lstm_fwd.layers.0.Wx"), (std::vector<std::int64_t>{512, 60}));
    EXPECT_EQ(shapes.at("lstm_bwd.layers.3.Wx"), (std::vector<std::int64_t>{512, 256}));
    EXPECT_EQ(shapes.at("lstm_bwd.layers.3.Wh"), (std::vector<std::int64_t>{512, 128}));
    EXPECT_EQ(shapes.at("linear.0.weight"), (std::vector<std::int64_t>{128, 256}));
    EXPECT_EQ(shapes.at("linear.1.weight"), (std::vector<std::int64_t>{128, 128}));
    EXPECT_EQ(shapes.at("classifier.weight"), (std::vector<std::int64_t>{7, 128}));

    // 160000 -> 15975 -> 5325 -> 5321 -> 1773 -> 1769 -> 589.
    EXPECT_EQ(model.outputFrames(160000), 589);
    // 80000 -> 7975 -> 2658 -> 2654 -> 884 -> 880 -> 293. That is less than half of 589, so a
    // frame's duration depends on the window length.
    EXPECT_EQ(model.outputFrames(80000), 293);
    EXPECT_EQ(model.outputFrames(250), 0);
    EXPECT_EQ(model.outputFrames(280), 0);  // 4 frames pool to 1, then too short
    // A window too short for one frame gives an empty result that keeps its seven classes, not an
    // error.
    const at::Tensor none = model(at::zeros({1, 1, 250}));
    EXPECT_EQ(none.sizes(), (std::vector<std::int64_t>{1, 0, 7}));
}

TEST(SegmentationModel, PowersetPoolingAndNormalisationBlocks) {
    for (int k = 0; k < 7; ++k) {
        // Class k wins with 0.4 against 0.1 for the others. Class 0 is no speaker, 1 to 3 are
        // single speakers and 4 to 6 are pairs, so k = 5 must switch on speakers 0 and 2.
        at::Tensor p = at::full({7}, 0.1f);
        p[k] = 0.4f;
        const at::Tensor active = PowersetDecoder::hardSpeakerActivity(p);
        const float expected[7][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                      {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
        for (int s = 0; s < 3; ++s) EXPECT_EQ(active[s].item<float>(), expected[k][s]) << k;
    }
    // Class 0 holds 0.25 and the other six 0.125 each. Speech is everything but class 0, 6 * 0.125
    // = 0.75.
    at::Tensor frame = at::full({1, 1, 7}, 0.125f);
    frame[0][0][0] = 0.25f;
    EXPECT_FLOAT_EQ(SegmentationModel::speechProbability(frame).item<float>(), 0.75f);

    // The windows are (3, 1, 2) and (0, 5, 4). The 9 is left over and dropped, although it is the
    // largest.
    const at::Tensor sequence = at::tensor({3.f, 1.f, 2.f, 0.f, 5.f, 4.f, 9.f}).reshape({1, 7, 1});
    const at::Tensor pooled = maxPool1d(sequence, 3, 3);
    EXPECT_TRUE(pooled.reshape({-1}).equal(at::tensor({3.f, 5.f})));
    EXPECT_EQ(maxPool1d(sequence.narrow(1, 0, 2), 3, 3).size(1), 0);

    InstanceNorm norm(2);
    norm.updateParameters({{"bias", at::tensor({0.5f, -2.f})}, {"weight", at::tensor({3.f, 3.f})}});
    // Channel 0 is constant, so its variance is 0; the 1e-5 keeps the division finite and the bias
    // 0.5 remains. Channel 1 runs from 0 to 4 with mean 2 and variance 2, so its last value
    // becomes about 2.24.
    at::Tensor x = at::stack({at::full({5}, 7.0f), at::arange(5, at::kFloat)}, 1).unsqueeze(0);
    const at::Tensor y = norm(x);
    for (int t = 0; t < 5; ++t) EXPECT_FLOAT_EQ(y[0][t][0].item<float>(), 0.5f);
    EXPECT_NEAR(y[0][4][1].item<float>(), 3 * 2 / std::sqrt(2.0 + 1e-5) - 2, 1e-5);
}

TEST(SegmentationWeightLoader, RefusesCheckpointsThatDoNotFit) {
    using Kind = MLXCommon::WeightLoadingError::Kind;
    SegmentationModel model;
    // Each case starts from a full copy of the good weights and makes one change: a key the
    // network does not have, a missing key, or six classes where seven are needed.
    testing::expectCheckpointsRefused(
        [&](const auto& folder) { SegmentationWeightLoader::loadWeights(model, folder); },
        randomWeights(model, 3),
        {
            {[](auto& w) { w["sincnet.conv.0.band"] = at::zeros({80}); }, Kind::incompatibleWeights,
             "sincnet.conv.0.band"},
            {[](auto& w) { w.erase("lstm_bwd.layers.2.Wh"); }, Kind::missingRequiredWeight,
             "lstm_bwd.layers.2.Wh"},
            {[](auto& w) {
                 w["classifier.weight"] = at::zeros({6, 128});
             },
             Kind::incompatibleWeights, "classifier.weight"},
        });
}

// A narrow network with the default frame grid whose classifier always says
// "speaker 0".
std::shared_ptr<SegmentationModel> alwaysSpeech() {
    // Kernels and strides match the default network, so outputFrames gives the same counts, while
    // the few filters and units keep it quick.
    auto model = std::make_shared<SegmentationModel>(
        SegmentationConfig({4, 3, 3}, {251, 5, 5}, {10, 1, 1}, 8, 1, 5, 1));
    auto weights = randomWeights(*model, 4);
    at::Tensor bias = at::zeros({7});
    // Class 1 is speaker 0 alone. A lead of 50 in its score leaves another class a share of
    // roughly exp(-50), far beyond what the small random weights can make up.
    bias[1] = 50.0f;
    weights["classifier.bias"] = bias;
    MLXCommon::CommonWeightLoader::applyWeightsStrictly(*model, weights, "w");
    return model;
}

TEST(PyannoteVADModel, WindowsCoverTheBufferAndFramesPastItsEndAreDropped) {
    auto network = alwaysSpeech();
    struct Case {
        float windowDuration;
        float seconds;
    };
    for (const Case c : {Case{10, 20}, Case{10, 5}, Case{5, 5}, Case{10, 10.5f}}) {
        VADConfig config = VADConfig::defaultConfig();
        config.windowDuration = c.windowDuration;
        PyannoteVADModel vad(network, config);
        const auto samples = static_cast<std::size_t>(c.seconds * 16000);
        const auto segments = vad.detectSpeech(wave(samples, 0), 16000);
        // Speech from neighbouring windows must merge into one segment. The test stops here
        // otherwise, since segments[0] is read below.
        ASSERT_EQ(segments.size(), 1u) << c.seconds;
        // Frames follow the network's length rule for the window's samples.
        const float d =
            c.windowDuration / static_cast<float>(network->outputFrames(
                                   static_cast<std::int64_t>(16000 * c.windowDuration)));
        // Counts the frames that begin inside the buffer. With 10 s windows d = 10 / 589 = 0.01698
        // s, so 10.5 s gives ceil(618.45) = 619. A 5 s buffer gives 295, and the window's other
        // frames must be dropped.
        const float total = std::ceil(static_cast<float>(samples) / 16000.0f / d);
        // The speech runs to the last frame a window reaches (an end-aligned
        // window may stop a frame short of the buffer's last frame).
        const auto positions =
            VADPipeline{config, 16000,
                        network->outputFrames(static_cast<std::int64_t>(16000 * c.windowDuration))}
                .windowPositions(static_cast<std::int64_t>(samples));
        // The 1e-6 keeps a quotient that should be whole from falling a frame short through
        // rounding. In the 10.5 s buffer, a last window starting at 0.5 s begins in frame 29 and
        // reaches 29 + 589 = 618, one below the total.
        const double lastFirst = std::floor(positions.back().first / 16000.0 / d + 1e-6);
        const float reached = std::min<float>(
            total, static_cast<float>(lastFirst) +
                       network->outputFrames(static_cast<std::int64_t>(16000 * c.windowDuration)));
        EXPECT_EQ(segments[0].startTime, 0.0f);
        EXPECT_FLOAT_EQ(segments[0].endTime, d * reached) << c.seconds;
    }
    PyannoteVADModel vad(network, VADConfig::defaultConfig());
    EXPECT_TRUE(vad.detectSpeech({}, 16000).empty());
    EXPECT_GT(vad.memoryFootprint(), 0);
    vad.unload();
    EXPECT_FALSE(vad.isLoaded());
    EXPECT_EQ(vad.memoryFootprint(), 0);
}

TEST(PyannoteVADModel, RefusesAStepBelowOneSample) {
    testing::TemporaryFolder folder;
    VADConfig config = VADConfig::defaultConfig();
    // For a 10 s window the step would be 160000 * 1e-6 = 0.16 samples, too little for windows to
    // advance.
    config.stepRatio = 1e-6f;
    // The folder holds no weights, yet the step is what gets refused, so the configuration is
    // checked before the weights are read. The default configuration gets further and fails on the
    // missing weights.
    EXPECT_THROW(PyannoteVADModel::fromFolder(folder.path(), config), AudioCommon::AudioModelError);
    EXPECT_THROW(PyannoteVADModel::fromFolder(folder.path(), VADConfig::defaultConfig()),
                 MLXCommon::WeightLoadingError);
}

}  // namespace
}  // namespace ZadidiRIR
