/*
 * Checks that segmentation and speaker embedding give the same numbers through the model runner as
 * the networks give when called directly. A fixture writes a bundle to a temporary folder and puts
 * the same random weights into networks it keeps in memory. A test opens the bundle, runs a
 * ten-second window through the runner and compares the result with the in-memory network, with
 * mask handling and pooling worked out by hand where needed. The last test damages the embedding
 * weights and expects opening to fail.
 */
#include "Community1TestBundle.h"
#include "MLXCommon/CommonWeightLoader.h"
#include "MLXCommon/SafeTensors.h"
#include "RandomWeights.h"
#include "TemporaryFolder.h"
#include "ZadidiRIR/Community1Config.h"
#include "ZadidiRIR/Community1CoreMLModels.h"
#include "ZadidiRIR/Community1Networks.h"
#include "ZadidiRIR/MelFeatureExtractor.h"
#include "ZadidiRIR/SegmentationModel.h"
#include "ZadidiRIR/WeSpeakerNetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

namespace ZadidiRIR {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<float>>;

// Small networks of the bundle's structure (the segmentation keeps its
// 589-frame grid).
Community1NetworkSizes smallSizes() {
    return {SegmentationConfig({6, 4, 4}, {251, 5, 5}, {10, 1, 1}, 6, 1, 6, 1), 4};
}

// A bundle written as the Linux build ships it, with random weights.
struct NetworkBundle {
    testing::TemporaryFolder folder;
    std::shared_ptr<SegmentationModel> segmentation;
    std::shared_ptr<WeSpeakerNetwork> embedding;
    std::shared_ptr<MLXCommon::MLNetworkRegistry> registry =
        std::make_shared<MLXCommon::MLNetworkRegistry>();
    // Members are initialised in declaration order, so `registry` has to stay above `loader`,
    // whose initialiser reads it.
    MLXCommon::CoreMLLoader loader{registry};

    NetworkBundle() {
        const Community1NetworkSizes sizes = smallSizes();
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before anything can load it.
        std::ofstream(folder / "config.json") << testing::linuxBundleManifest;
        segmentation = std::make_shared<SegmentationModel>(sizes.segmentation);
        embedding = std::make_shared<WeSpeakerNetwork>(sizes.embeddingChannels);
        write("segmentation.mlmodelc", *segmentation, 21);
        write("embedding.mlmodelc", *embedding, 22);
        // The sizes must be those the two networks above were built with, because the weights on
        // disk are loaded strictly. The loader was created before this call, so it depends on
        // sharing the registry to find the factories.
        registerCommunity1Networks(*registry, sizes);
    }
    // One weight map goes both to disk and into the in-memory network. That makes the direct
    // network a valid reference for what the runner computes; changing only one of the two would
    // break the comparisons.
    void write(const std::string& name, MLXCommon::Module& network, std::uint64_t seed) {
        fs::create_directories(folder / name);
        const MLXCommon::TensorMap weights = testing::randomWeights(network, seed);
        MLXCommon::writeSafeTensors(folder / name / "model.safetensors", weights);
        MLXCommon::CommonWeightLoader::applyWeightsStrictly(network, weights, name);
    }
    // Reads the manifest and weights from the folder again on each call, so a test may change the
    // files between two calls.
    Community1CoreMLModels open() const {
        return Community1CoreMLModels(folder.path(), Community1BundleManifest::load(folder.path()),
                                      MLXCommon::MLComputeUnits::cpuAndNeuralEngine, loader);
    }
};

// 160000 samples are 10 s at 16 kHz. A tone of about 51 Hz (0.02 * 16000 / 2π) swells and fades at
// about 0.8 Hz under weak noise, so the frames differ over time and pooling the wrong ones changes
// the result. The same seed gives the same window.
std::vector<float> speechLikeWindow(unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> normal(0.0f, 0.05f);
    std::vector<float> window(160000);
    for (std::size_t i = 0; i < window.size(); ++i) {
        window[i] = 0.3f * std::sin(0.02f * static_cast<float>(i)) *
                        std::sin(0.0003f * static_cast<float>(i)) +
                    normal(random);
    }
    return window;
}

// The trunk's frames of a window, straight from the network.
at::Tensor trunkFrames(const NetworkBundle& bundle, const std::vector<float>& window) {
    MelFeatureExtractor::Features features = MelFeatureExtractor().extractRaw(window);
    EXPECT_EQ(features.nFrames, 1001);
    // `from_blob` borrows the mel buffer, which dies when this function returns, so the result is
    // cloned to own its storage. Index 0 drops the batch dimension.
    return bundle.embedding
        ->frameFeatures(
            at::from_blob(features.melSpec.data(), {1, features.nFrames, 80}, at::kFloat))[0]
        .clone();
}

TEST(Community1Networks, SegmentationThroughTheRunnerEqualsTheNetwork) {
    at::NoGradGuard noGrad;
    NetworkBundle bundle;
    const Community1CoreMLModels models = bundle.open();
    std::vector<float> window = speechLikeWindow(1);
    const Rows rows = models.segment(window);

    const at::Tensor logits =
        bundle.segmentation->forward(at::from_blob(window.data(), {1, 1, 160000}, at::kFloat))
            .logits[0];
    // Seven classes fit three speakers of whom at most two talk at once: one for silence, three
    // single speakers and three pairs.
    ASSERT_EQ(logits.sizes().vec(), (std::vector<std::int64_t>{589, 7}));
    const at::Tensor expected = PowersetDecoder::hardSpeakerActivity(logits);
    ASSERT_EQ(rows.size(), 589u);
    for (std::size_t f = 0; f < rows.size(); ++f) {
        for (std::size_t s = 0; s < 3; ++s) {
            // Exact equality works because the decoded activity is hard: a tiny difference in the
            // logits disappears unless it changes the winning class.
            ASSERT_EQ(rows[f][s], expected[f][s].item<float>()) << f << " " << s;
        }
    }
}

TEST(Community1Networks, EachSpeakerPoolsTheTrunkFramesItsMaskCovers) {
    at::NoGradGuard noGrad;
    NetworkBundle bundle;
    const Community1CoreMLModels models = bundle.open();
    const std::vector<float> window = speechLikeWindow(2);

    // Speaker 0 in the first 200 frames, speaker 2 in frames 150 to 500
    // (alone after 200), speaker 1 never.
    Rows masks(589, {0, 0, 0});
    for (std::size_t f = 0; f < 200; ++f) masks[f][0] = 1;
    for (std::size_t f = 150; f < 500; ++f) masks[f][2] = 1;
    const Rows embeddings = models.embed(window, masks);
    ASSERT_EQ(embeddings.size(), 3u);

    const at::Tensor frames = trunkFrames(bundle, window).to(at::kDouble);  // [126, D]
    // The accessor demands the exact element type and rank, hence the conversion to double above.
    // It points into `frames`, which has to outlive it.
    const auto x = frames.accessor<double, 2>();
    ASSERT_EQ(frames.size(0), 126);
    // Clean masks: speaker 0 keeps frames 0-149, speaker 2 frames 200-499.
    auto plainPooling = [&](std::size_t first, std::size_t last) {
        const std::int64_t d = frames.size(1);
        std::vector<double> mean(d, 0.0), deviation(d, 0.0);
        double total = 0;
        std::vector<double> weight(126, 0.0);
        for (std::int64_t t = 0; t < 126; ++t) {
            // Maps a trunk frame to a mask frame, rounding down. Frame 32 reads 32 * 589 / 126 =
            // 149 and still counts for speaker 0, while frame 33 reads 154 and does not, which
            // leaves 33 frames. Speaker 2 gets trunk frames 43 (mask frame 201) to 106 (495), 64
            // in number.
            const std::size_t covered = static_cast<std::size_t>(t * 589 / 126);
            weight[t] = covered >= first && covered < last ? 1.0 : 0.0;
            total += weight[t];
        }
        for (std::int64_t t = 0; t < 126; ++t) {
            for (std::int64_t i = 0; i < d; ++i) mean[i] += weight[t] * x[t][i] / total;
        }
        for (std::int64_t t = 0; t < 126; ++t) {
            for (std::int64_t i = 0; i < d; ++i)
                deviation[i] += weight[t] * std::pow(x[t][i] - mean[i], 2) / total;
        }
        // The small constant is added under the root, as part of the expected formula, so a
        // channel with no variance gives 1e-5 and not 0.
        for (double& v : deviation) v = std::sqrt(v + 1e-10);
        // The projection takes the means followed by the deviations, so the vector is twice the
        // trunk's width.
        mean.insert(mean.end(), deviation.begin(), deviation.end());
        return bundle.embedding->project(at::tensor(mean, at::kFloat));
    };
    const struct { std::size_t speaker, first, last; } cases[] = {{0, 0, 150}, {2, 200, 500}};
    for (const auto& c : cases) {
        const at::Tensor expected = plainPooling(c.first, c.last);
        for (std::int64_t i = 0; i < 256; ++i) {
            EXPECT_NEAR(embeddings[c.speaker][i], expected[i].item<float>(), 1e-4)
                << c.speaker << " " << i;
        }
    }
    // A speaker whose mask is empty gets an exact zero vector, not the projection of empty
    // statistics, which would divide by a total weight of 0.
    EXPECT_EQ(embeddings[1], std::vector<float>(256, 0.0f));
}

TEST(Community1Networks, AllOnesMasksArePlainStatisticsPooling) {
    at::NoGradGuard noGrad;
    NetworkBundle bundle;
    const Community1CoreMLModels models = bundle.open();
    const std::vector<float> window = speechLikeWindow(3);
    // With three speakers active in every frame nobody is ever alone, so masks without overlap
    // would be empty. The expected value still pools the whole window, which means the full mask
    // has to be used in that case.
    const Rows embeddings = models.embed(window, Rows(589, {1, 1, 1}));
    const at::Tensor frames = trunkFrames(bundle, window);
    const at::Tensor expected =
        bundle.embedding->project(WeSpeakerNetwork::statisticsPooling(frames.unsqueeze(0)))[0];
    for (std::size_t s = 0; s < 3; ++s) {
        for (std::int64_t i = 0; i < 256; ++i)
            ASSERT_NEAR(embeddings[s][i], expected[i].item<float>(), 1e-4) << s << " " << i;
    }
    // Not normalised: the PLDA centres raw embeddings.
    double norm = 0;
    for (float v : embeddings[0]) norm += v * v;
    EXPECT_GT(std::abs(std::sqrt(norm) - 1.0), 1e-3);
}

TEST(Community1Networks, FactoriesReadOnlyTheirWeightsStrictly) {
    NetworkBundle bundle;
    // The segmentation weights stay in place, so the failure can only come from the embedding
    // model, which the message has to name.
    fs::remove(bundle.folder / "embedding.mlmodelc" / "model.safetensors");
    try {
        bundle.open();
        ADD_FAILURE();
    } catch (const Community1Error& error) {
        EXPECT_TRUE(error.message().starts_with("could not load embedding model: "))
            << error.message();
    }
    // Weights of another shape (the full-size trunk's stem) are refused.
    MLXCommon::writeSafeTensors(bundle.folder / "embedding.mlmodelc" / "model.safetensors",
                                {{"conv1.weight", at::zeros({32, 3, 3, 1})}});
    // The registered embedding network was built with 4 channels, so a first weight with 32 cannot
    // fit it.
    EXPECT_THROW(bundle.open(), Community1Error);
}

}  // namespace
}  // namespace ZadidiRIR
