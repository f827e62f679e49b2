#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioModelError.h"
#include "MLXCommon/CommonWeightLoader.h"
#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WeightLoadingError.h"
#include "RandomWeights.h"
#include "RunnerStandIn.h"
#include "ZadidiRIR/MelFeatureExtractor.h"
#include "ZadidiRIR/WeSpeakerModel.h"
#include "ZadidiRIR/WeSpeakerNetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace ZadidiRIR {
namespace {

namespace fs = std::filesystem;
using AudioCommon::AudioModelError;
using MLXCommon::Float16;
using MLXCommon::MLFeatures;
using MLXCommon::MLMultiArray;
using MLXCommon::TensorMap;

// Channels x height x width in double precision.
struct Map {
    // Values lie channel by channel, then row by row, so one step in x is one element. In this
    // file h is the frequency axis and w is time.
    std::int64_t c = 0, h = 0, w = 0;
    std::vector<double> v;
    double& at(std::int64_t i, std::int64_t y, std::int64_t x) { return v[(i * h + y) * w + x]; }
    double at(std::int64_t i, std::int64_t y, std::int64_t x) const {
        return v[(i * h + y) * w + x];
    }
};

// A convolution over the checkpoint's [out, kH, kW, in] weights.
Map naiveConv(const Map& x, const TensorMap& weights, const std::string& key, std::int64_t stride,
              std::int64_t padding) {
    // The output channel is the slowest index and the input channel the fastest, unlike PyTorch's
    // usual [out, in, kH, kW].
    const at::Tensor weight = weights.at(key + ".weight");
    const auto w = testing::doublesOf(weight), b = testing::doublesOf(weights.at(key + ".bias"));
    const std::int64_t out = weight.size(0), kH = weight.size(1), kW = weight.size(2),
                       in = weight.size(3);
    // Integer division rounds the size down. With kernel 3, stride 2 and padding 1, 13 columns
    // give (13 + 2 - 3) / 2 + 1 = 7.
    Map y{out, (x.h + 2 * padding - kH) / stride + 1, (x.w + 2 * padding - kW) / stride + 1, {}};
    y.v.assign(static_cast<std::size_t>(y.c * y.h * y.w), 0.0);
    for (std::int64_t o = 0; o < out; ++o) {
        for (std::int64_t i = 0; i < y.h; ++i) {
            for (std::int64_t j = 0; j < y.w; ++j) {
                double sum = b[o];
                for (std::int64_t u = 0; u < kH; ++u) {
                    for (std::int64_t v = 0; v < kW; ++v) {
                        const std::int64_t r = i * stride - padding + u,
                                           s = j * stride - padding + v;
                        // Positions in the padding count as zero, so leaving them out of the sum
                        // is the same as padding the input.
                        if (r < 0 || r >= x.h || s < 0 || s >= x.w) continue;
                        for (std::int64_t k = 0; k < in; ++k) {
                            sum += w[((o * kH + u) * kW + v) * in + k] * x.at(k, r, s);
                        }
                    }
                }
                y.at(o, i, j) = sum;
            }
        }
    }
    return y;
}

void relu(Map& x) {
    for (double& v : x.v) v = std::max(v, 0.0);
}

// The trunk written out: frames [T'][C * F], from features [T][80].
std::vector<std::vector<double>> naiveFrames(const TensorMap& weights,
                                             const std::vector<std::vector<float>>& features) {
    // One input channel, 80 mel bands as height and time as width. The features come as
    // [time][band], so the copy below swaps the axes.
    Map x{1, 80, static_cast<std::int64_t>(features.size()), {}};
    x.v.resize(static_cast<std::size_t>(80 * x.w));
    for (std::int64_t t = 0; t < x.w; ++t) {
        for (std::int64_t f = 0; f < 80; ++f) x.at(0, f, t) = features[t][f];
    }
    x = naiveConv(x, weights, "conv1", 1, 1);
    relu(x);
    const int blocks[] = {3, 4, 6, 3};
    for (int stage = 0; stage < 4; ++stage) {
        for (int b = 0; b < blocks[stage]; ++b) {
            const std::string key = "layer" + std::to_string(stage + 1) + "." + std::to_string(b);
            // Only the first block of stages 2 to 4 halves both axes. The 80 bands shrink to 40,
            // 20 and then 10.
            const std::int64_t stride = stage > 0 && b == 0 ? 2 : 1;
            Map h = naiveConv(x, weights, key + ".conv1", stride, 1);
            // The second convolution gets no rectifier of its own. It is applied after the
            // shortcut has been added, so negative values still take part in the sum.
            relu(h);
            h = naiveConv(h, weights, key + ".conv2", 1, 1);
            // A block that changes size needs a 1x1 convolution with stride 2 to match; the rest
            // add their input unchanged. For 13 columns it gives (13 - 1) / 2 + 1 = 7, the same as
            // the main path, so the element-wise sum lines up.
            const Map s = stride == 2 ? naiveConv(x, weights, key + ".shortcut", 2, 0) : x;
            for (std::size_t i = 0; i < h.v.size(); ++i) h.v[i] = std::max(h.v[i] + s.v[i], 0.0);
            x = h;
        }
    }
    std::vector<std::vector<double>> frames(static_cast<std::size_t>(x.w));
    for (std::int64_t t = 0; t < x.w; ++t) {
        for (std::int64_t c = 0; c < x.c; ++c) {
            // Band runs fastest within a channel, so value c * F + f of a frame is channel c, band
            // f. The projection weights depend on this order.
            for (std::int64_t f = 0; f < x.h; ++f) frames[t].push_back(x.at(c, f, t));
        }
    }
    return frames;
}

// Weighted mean and sqrt(variance + 1e-10), then the projection.
std::vector<double> naiveProjection(const TensorMap& weights,
                                    const std::vector<std::vector<double>>& frames,
                                    const std::vector<double>& frameWeights) {
    // Needs at least one frame, and frame weights that do not sum to zero.
    const std::size_t d = frames[0].size();
    double total = 0;
    for (double w : frameWeights) total += w;
    // The first d entries are the means and the next d the deviations.
    std::vector<double> pooled(2 * d, 0.0);
    for (std::size_t t = 0; t < frames.size(); ++t) {
        for (std::size_t i = 0; i < d; ++i) pooled[i] += frameWeights[t] * frames[t][i] / total;
    }
    // The deviations need the finished means, hence a second pass over the frames.
    for (std::size_t i = 0; i < d; ++i) {
        double variance = 0;
        for (std::size_t t = 0; t < frames.size(); ++t) {
            variance += frameWeights[t] * std::pow(frames[t][i] - pooled[i], 2) / total;
        }
        // The small term keeps the root above zero: a value that is constant over time, or a
        // single frame, gives 1e-5.
        pooled[d + i] = std::sqrt(variance + 1e-10);
    }
    const auto w = testing::doublesOf(weights.at("embedding.weight")),
               b = testing::doublesOf(weights.at("embedding.bias"));
    // Starts from the bias; the weighted inputs are added on top.
    std::vector<double> y(b);
    for (std::size_t o = 0; o < y.size(); ++o) {
        for (std::size_t i = 0; i < pooled.size(); ++i)
            y[o] += w[o * pooled.size() + i] * pooled[i];
    }
    return y;
}

std::vector<double> normalised(std::vector<double> y) {
    double sum = 0;
    for (double v : y) sum += v * v;
    // The small term avoids dividing by zero, so a zero vector stays zero.
    for (double& v : y) v /= std::sqrt(sum + 1e-10);
    return y;
}

std::vector<std::vector<float>> randomFeatures(std::int64_t frames, unsigned seed) {
    // A fixed seed makes a failing case repeatable.
    std::mt19937 random(seed);
    std::normal_distribution<float> normal;
    std::vector<std::vector<float>> features(static_cast<std::size_t>(frames),
                                             std::vector<float>(80));
    for (auto& row : features) {
        for (float& v : row) v = normal(random);
    }
    return features;
}

at::Tensor featureTensor(const std::vector<std::vector<float>>& features) {
    std::vector<float> flat;
    for (const auto& row : features) flat.insert(flat.end(), row.begin(), row.end());
    // One batch of T frames by 80 bands with a trailing channel axis. at::tensor copies the
    // values, so the local vector may go.
    return at::tensor(flat).reshape({1, static_cast<std::int64_t>(features.size()), 80, 1});
}

void expectClose(const at::Tensor& actual, const std::vector<double>& expected, double tolerance) {
    const std::vector<double> got = testing::doublesOf(actual);
    // A fatal assertion ends only this helper, not the calling test, but it keeps the loop below
    // from reading past the shorter vector.
    ASSERT_EQ(got.size(), expected.size());
    double worst = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::abs(got[i] - expected[i]));
    EXPECT_LT(worst, tolerance);
}

TEST(WeSpeakerNetwork, MatchesAPlainLoopReference) {
    at::NoGradGuard noGrad;
    // 12 channels: the stem's eight channels at a time and the rest one by one.
    for (std::int64_t width : {4, 12}) {
        WeSpeakerNetwork network(width);
        const TensorMap weights = testing::randomWeights(network, 5);
        // Both sides must use the same weights: the network gets them here and the loops read them
        // from the map.
        MLXCommon::CommonWeightLoader::applyWeightsStrictly(network, weights, "w");
        // The odd length shrinks 13, 7, 4, 2 and so tests the rounding. The even one shrinks 8, 4,
        // 2, 1 and leaves a single frame, whose deviation is only the small term.
        for (std::int64_t frames : {13, 8}) {
            SCOPED_TRACE(::testing::Message() << width << " channels, " << frames << " frames");
            const auto features = randomFeatures(frames, static_cast<unsigned>(frames));
            const at::Tensor x = featureTensor(features);
            const auto reference = naiveFrames(weights, features);
            // Time halved three times, rounding up; 8 x width channels x 10 bands.
            const at::Tensor trunk = network.frameFeatures(x.squeeze(-1));
            ASSERT_EQ(trunk.sizes().vec(),
                      (std::vector<std::int64_t>{1, static_cast<std::int64_t>(reference.size()),
                                                 80 * width}));
            std::vector<double> flat;
            for (const auto& row : reference) flat.insert(flat.end(), row.begin(), row.end());
            expectClose(trunk, flat, 1e-4);
            // Equal weights make the weighted statistics plain ones, which is what the network
            // computes when given no frame weights.
            const std::vector<double> ones(reference.size(), 1.0);
            // The network's output is already normalised, so the reference must be too. The
            // tolerance covers float against double arithmetic.
            expectClose(network(x)[0], normalised(naiveProjection(weights, reference, ones)), 1e-4);
        }
    }
}

// Four seconds: the trunk's convolutions are cut into pieces on the pool.
TEST(WeSpeakerNetwork, OneAndFourThreadsGiveTheSameEmbedding) {
    at::NoGradGuard noGrad;
    WeSpeakerNetwork network(8);
    MLXCommon::CommonWeightLoader::applyWeightsStrictly(network, testing::randomWeights(network, 7),
                                                        "w");
    const at::Tensor x = featureTensor(randomFeatures(400, 3));
    const auto run = [&](int threads) {
        // The scope object lives until the forward pass has returned, so the whole pass runs under
        // this setting.
        const MLXCommon::TensorThreadScope scope(threads);
        return network(x);
    };
    const at::Tensor one = run(1);
    const at::Tensor four = run(4);
    ASSERT_EQ(one.sizes(), four.sizes());
    // A tolerance rather than equality, since cutting the work differently may change the
    // rounding.
    EXPECT_LT((one - four).abs().max().item<float>(), 1e-5f);
}

TEST(WeSpeakerNetwork, DefaultShapesAndStrictLoading) {
    WeSpeakerNetwork network;
    std::map<std::string, std::vector<std::int64_t>> shapes;
    for (const auto& [name, tensor] : network.namedParameters())
        shapes[name] = tensor.sizes().vec();
    // The stem has a weight and a bias, each of the 3 + 4 + 6 + 3 = 16 blocks two convolutions
    // with both, three stages a shortcut, and the projection two: 74 in all. The count comes first
    // because operator[] below would add an empty entry for a missing name.
    EXPECT_EQ(shapes.size(), 2u + 16 * 4 + 3 * 2 + 2);
    EXPECT_EQ(shapes["conv1.weight"], (std::vector<std::int64_t>{32, 3, 3, 1}));
    EXPECT_EQ(shapes["layer1.2.conv2.weight"], (std::vector<std::int64_t>{32, 3, 3, 32}));
    EXPECT_EQ(shapes["layer2.0.conv1.weight"], (std::vector<std::int64_t>{64, 3, 3, 32}));
    EXPECT_EQ(shapes["layer2.0.shortcut.weight"], (std::vector<std::int64_t>{64, 1, 1, 32}));
    EXPECT_EQ(shapes["layer4.0.shortcut.bias"], (std::vector<std::int64_t>{256}));
    EXPECT_EQ(shapes["layer3.5.conv1.weight"], (std::vector<std::int64_t>{128, 3, 3, 128}));
    // 256 channels by 10 bands make 2560 values per frame, and mean and deviation together double
    // that to 5120.
    EXPECT_EQ(shapes["embedding.weight"], (std::vector<std::int64_t>{256, 5120}));
    // Blocks that keep their size have no shortcut weights. contains is used since it adds no
    // entry.
    EXPECT_FALSE(shapes.contains("layer1.0.shortcut.weight"));
    EXPECT_FALSE(shapes.contains("layer2.1.shortcut.weight"));

    using Kind = MLXCommon::WeightLoadingError::Kind;
    WeSpeakerNetwork small(4);
    // Each entry spoils a good checkpoint in one way and names the error kind and the tensor to be
    // reported: an extra tensor, a missing one, and a wrong shape. At width 4 the third should be
    // {8, 3, 3, 4}, so only its input channels are off.
    testing::expectCheckpointsRefused(
        [&](const auto& folder) { WeSpeakerWeightLoader::loadWeights(small, folder); },
        testing::randomWeights(small, 6),
        {
            {[](auto& w) { w["foo.weight"] = at::zeros({2}); }, Kind::incompatibleWeights,
             "foo.weight"},
            {[](auto& w) { w.erase("layer3.0.shortcut.bias"); }, Kind::missingRequiredWeight,
             "layer3.0.shortcut.bias"},
            {[](auto& w) {
                 w["layer2.0.conv1.weight"] = at::zeros({8, 3, 3, 5});
             },
             Kind::incompatibleWeights, "layer2.0.conv1.weight"},
        });
}

TEST(WeSpeakerModel, PretrainedNetworkWithZeroWeightsGivesTheNormalisedBias) {
    testing::TemporaryFolder folder;
    WeSpeakerNetwork layout;
    TensorMap weights;
    for (const auto& [name, tensor] : layout.namedParameters())
        weights[name] = at::zeros_like(tensor);
    // With all other weights zero, nothing of the audio reaches the output and the projection
    // returns its bias, here -100 to 155. The expected embedding is therefore known without
    // running the network.
    weights["embedding.bias"] = at::arange(256, at::kFloat) - 100.0f;
    MLXCommon::writeSafeTensors(folder / "model.safetensors", weights);

    std::vector<std::pair<double, std::string>> reports;
    auto model = WeSpeakerModel::fromPretrained(
        testing::noBackend(), std::nullopt, WeSpeakerEngine::mlx, folder.path(), true,
        [&](double fraction, const std::string& text) { reports.emplace_back(fraction, text); });
    EXPECT_EQ(model->engine(), WeSpeakerEngine::mlx);
    // Both texts and order are compared, so a changed message or an added step fails here. The
    // fraction may repeat but does not fall.
    EXPECT_EQ(reports, (std::vector<std::pair<double, std::string>>{
                           {0.0, "Downloading speaker embedding model..."},
                           {0.8, "Downloading weights..."},
                           {0.8, "Loading model..."},
                           {1.0, "Ready"}}));

    std::vector<float> audio(16000);
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = 0.1f * std::sin(0.05f * i);
    const std::vector<float> embedding = model->embed(audio, 16000);
    ASSERT_EQ(embedding.size(), 256u);
    const std::vector<double> expected = normalised(testing::doublesOf(weights["embedding.bias"]));
    for (std::size_t i = 0; i < 256; ++i) EXPECT_NEAR(embedding[i], expected[i], 1e-5) << i;
    EXPECT_NEAR(WeSpeakerModel::cosineSimilarity(embedding, embedding), 1.0f, 1e-5);

    EXPECT_TRUE(model->isLoaded());
    // More than six million parameters at four bytes each.
    EXPECT_GT(model->memoryFootprint(), 6'000'000 * 4);
    model->unload();
    EXPECT_FALSE(model->isLoaded());
    EXPECT_EQ(model->memoryFootprint(), 0);
    // Unloading twice is allowed; the second call must not throw.
    model->unload();
}

TEST(WeSpeakerModel, LibtorchEngineEmbedsTheFeaturesAtSixteenKilohertz) {
    // The model shares this network, so calling it directly below gives the embedding that the
    // model should return.
    auto network = std::make_shared<WeSpeakerNetwork>(4);
    MLXCommon::CommonWeightLoader::applyWeightsStrictly(*network,
                                                        testing::randomWeights(*network, 8), "w");
    WeSpeakerModel model(network);
    std::mt19937 random(4);
    std::normal_distribution<float> normal(0.0f, 0.2f);
    std::vector<float> audio(48000);
    for (float& v : audio) v = normal(random);

    at::NoGradGuard noGrad;
    MelFeatureExtractor extractor;
    auto features = extractor.extractRaw(audio);
    // from_blob does not copy, so the feature buffer must stay alive until the call has finished.
    const at::Tensor direct = (*network)(
        at::from_blob(features.melSpec.data(), {1, features.nFrames, 80, 1}, at::kFloat))[0];
    const std::vector<float> at16k = model.embed(audio, 16000);
    expectClose(at::tensor(at16k), testing::doublesOf(direct), 1e-6);
    double norm = 0;
    for (float v : at16k) norm += v * v;
    // The embedding has unit length, which makes the dot product of two of them their cosine.
    EXPECT_NEAR(norm, 1.0, 1e-5);

    // Another rate is resampled first.
    const auto resampled = AudioCommon::AudioFileLoader::resample(audio, 48000, 16000);
    // The same 48000 samples are now one second instead of three. The result must equal resampling
    // by hand first, and must differ from the 16 kHz embedding, which shows that the rate is not
    // ignored.
    const std::vector<float> at48k = model.embed(audio, 48000);
    expectClose(at::tensor(at48k), testing::doublesOf(at::tensor(model.embed(resampled, 16000))),
                1e-6);
    EXPECT_LT(WeSpeakerModel::cosineSimilarity(at48k, at16k), 0.9999f);
    // No audio: zeros rather than statistics of nothing.
    EXPECT_EQ(model.embed({}, 16000), std::vector<float>(256, 0.0f));
}

TEST(WeSpeakerModel, CompiledEngineSendsFixedLengthsAndNormalisesItsOutput) {
    testing::StandInBundle bundle("wespeaker.mlmodelc");
    std::vector<float> raw(256);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<float>(i % 7) - 3.0f;
    MLMultiArray output{{1, 256}, raw};
    // The lambda holds output by reference, so assigning a new array to it later changes what the
    // runner answers.
    bundle.runner->answer = [&](std::size_t, const MLFeatures&) {
        return MLFeatures{{"embedding", output}};
    };
    auto model =
        WeSpeakerModel::fromPretrained(bundle.loader, std::string("kestrova/wespeaker"),
                                       WeSpeakerEngine::coreml, bundle.folder.path(), true);
    EXPECT_EQ(model->engine(), WeSpeakerEngine::coreml);

    // 1 s: 101 frames padded to 200.
    std::vector<float> audio(16000);
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = 0.1f * std::sin(0.03f * i);
    const std::vector<float> embedding = model->embed(audio, 16000);
    // The runner keeps its inputs in call order: 0 is this call and 1 the longer one below.
    const MLMultiArray& mel = bundle.runner->inputs.at(0).at("mel");
    EXPECT_EQ(mel.shape, (std::vector<std::int64_t>{1, 200, 80}));
    // Must be fatal, as std::get below throws if the array holds another type.
    ASSERT_EQ(mel.dataType(), MLXCommon::MLMultiArrayDataType::float16);
    const auto features = MelFeatureExtractor().extractRaw(audio);
    const auto& halves = std::get<std::vector<Float16>>(mel.values);
    // The first 101 x 80 = 8080 values are the features in half precision, and the rest up to 200
    // x 80 = 16000 are zeros.
    for (std::size_t i = 0; i < halves.size(); ++i) {
        const Float16 expected = i < features.melSpec.size()
                                     ? Float16::fromFloat(features.melSpec[i])
                                     : Float16::fromFloat(0.0f);
        ASSERT_EQ(halves[i], expected) << i;
    }
    double norm = 0;
    for (float v : raw) norm += v * v;
    // The raw answer is not of unit length, so the model has to divide by the norm itself.
    for (std::size_t i = 0; i < 256; ++i) EXPECT_FLOAT_EQ(embedding[i], raw[i] / std::sqrt(norm));

    // 2500 frames are cut to 2000; the output's type is read as it comes.
    std::vector<double> wide(raw.begin(), raw.end());
    output = MLMultiArray{{1, 256}, wide};
    std::vector<float> long_(2500 * 80);
    // Each value is its frame's number. A last value of 1999 then proves that the first 2000
    // frames were kept; half precision holds whole numbers up to 2048 exactly.
    for (std::size_t i = 0; i < long_.size(); ++i) long_[i] = static_cast<float>(i / 80);
    // The doubles hold the same numbers as the earlier floats, so the embedding must not change.
    EXPECT_EQ(model->embedCoreML(long_, 2500), embedding);
    const MLMultiArray& cut = bundle.runner->inputs.at(1).at("mel");
    EXPECT_EQ(cut.shape, (std::vector<std::int64_t>{1, 2000, 80}));
    EXPECT_EQ(std::get<std::vector<Float16>>(cut.values).back(), Float16::fromFloat(1999.0f));
    // Lengths round up to the next fixed size: 20 fits exactly while 21 already needs 50.
    for (auto [frames, length] :
         {std::pair{20, 20}, {21, 50}, {1000, 1000}, {1001, 1500}, {1501, 2000}})
        EXPECT_EQ(WeSpeakerModel::coreMLLength(frames), length) << frames;

    // A missing output is an error of its own; a failure embeds as zeros.
    bundle.runner->answer = [](std::size_t, const MLFeatures&) {
        return MLFeatures{{"vector", MLMultiArray{{256}, std::vector<float>(256, 1.0f)}}};
    };
    try {
        model->embedCoreML(long_, 10);
        ADD_FAILURE();
    } catch (const AudioModelError& error) {
        EXPECT_EQ(error.reason(), "Missing 'embedding' output");
    }
    EXPECT_EQ(model->embed(audio, 16000), std::vector<float>(256, 0.0f));
    model->unload();
    EXPECT_EQ(model->memoryFootprint(), 0);
    // An unloaded model still answers with zeros instead of throwing.
    EXPECT_EQ(model->embed(audio, 16000), std::vector<float>(256, 0.0f));
}

TEST(WeSpeakerModel, CompiledBundlesThatCannotLoadAreTypedErrors) {
    {
        // The bundle has a different name from the one looked for, so the error must give the full
        // path that was tried.
        testing::StandInBundle bundle("other.mlmodelc");
        std::vector<std::pair<double, std::string>> reports;
        try {
            WeSpeakerModel::fromPretrained(
                bundle.loader, std::nullopt, WeSpeakerEngine::coreml, bundle.folder.path(), true,
                [&](double f, const std::string& t) { reports.emplace_back(f, t); });
            ADD_FAILURE();
        } catch (const AudioModelError& error) {
            EXPECT_EQ(error.reason(), "CoreML model not found at " +
                                          (bundle.folder / "wespeaker.mlmodelc").string());
        }
        // The last report comes before the failure, so no "Ready" is sent for a model that did not
        // load.
        EXPECT_EQ(reports.back(), (std::pair<double, std::string>{0.8, "Loading CoreML model..."}));
    }
    {
        testing::TemporaryFolder folder;
        // An empty folder is enough to pass the existence check, so the failure comes from
        // loading. The reason stays general and the cause appears in the user description.
        fs::create_directories(folder / "wespeaker.mlmodelc");
        try {
            WeSpeakerModel::fromPretrained(testing::noBackend(), std::nullopt,
                                           WeSpeakerEngine::coreml, folder.path(), true);
            ADD_FAILURE();
        } catch (const AudioModelError& error) {
            EXPECT_EQ(error.reason(), "Failed to load CoreML model");
            EXPECT_NE(error.userDescription().find("is not available on this platform"),
                      std::string::npos)
                << error.userDescription();
        }
    }
}

TEST(WeSpeakerModel, CosineSimilarityAndEngineNames) {
    const std::vector<float> a{1, 2, 3}, b{2, 4, 6}, zero(3, 0.0f), other{1, 2};
    EXPECT_NEAR(WeSpeakerModel::cosineSimilarity(a, b), 1.0f, 1e-6);
    // A zero vector, unequal lengths and empty input have no cosine and give exactly 0, not NaN or
    // an error.
    EXPECT_EQ(WeSpeakerModel::cosineSimilarity(a, zero), 0.0f);
    EXPECT_EQ(WeSpeakerModel::cosineSimilarity(a, other), 0.0f);
    EXPECT_EQ(WeSpeakerModel::cosineSimilarity({}, {}), 0.0f);
    // Perpendicular: 1 * -3 + 2 * 0 + 3 * 1 = 0.
    EXPECT_NEAR(WeSpeakerModel::cosineSimilarity(a, std::vector<float>{-3, 0, 1}), 0.0f, 1e-6);
    EXPECT_EQ(rawValue(WeSpeakerEngine::coreml), "coreml");
    EXPECT_EQ(fromRawValue<WeSpeakerEngine>("mlx"), WeSpeakerEngine::mlx);
    // Names are matched with their case, and an unknown one gives no value.
    EXPECT_EQ(fromRawValue<WeSpeakerEngine>("MLX"), std::nullopt);
}

}  // namespace
}  // namespace ZadidiRIR
