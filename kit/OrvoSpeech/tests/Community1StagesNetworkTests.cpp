/*
 * Runs the analyzer on small networks whose random weights are written to a temporary folder as a
 * bundle and read back through the loader. One test compares it with direct calls to the same
 * models; the other compares two analyzers on shared networks, running in parallel, with one
 * running alone. Results are compared for exact equality, so both sides must take the same
 * computation path.
 */
#include "OrvoSpeech/Community1Stages.h"

#include "Community1TestBundle.h"
#include "MLXCommon/CommonWeightLoader.h"
#include "MLXCommon/SafeTensors.h"
#include "RandomWeights.h"
#include "TemporaryFolder.h"
#include "ZadidiRIR/Community1BundleManifest.h"
#include "ZadidiRIR/Community1CoreMLModels.h"
#include "ZadidiRIR/Community1Networks.h"
#include "ZadidiRIR/SegmentationModel.h"
#include "ZadidiRIR/WeSpeakerNetwork.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace OrvoSpeech {
namespace {

namespace fs = std::filesystem;

// The bundle as the Linux build ships it, on small networks of the real
// structure with random weights, served by the runner's libtorch backend.
struct NetworkBundle {
    ZadidiRIR::testing::TemporaryFolder folder;
    const ZadidiRIR::Community1NetworkSizes sizes{
        ZadidiRIR::SegmentationConfig({6, 4, 4}, {251, 5, 5}, {10, 1, 1}, 6, 1, 6, 1), 4};
    std::shared_ptr<MLXCommon::MLNetworkRegistry> registry =
        std::make_shared<MLXCommon::MLNetworkRegistry>();
    MLXCommon::CoreMLLoader loader{registry};

    NetworkBundle() {
        std::ofstream(folder / "config.json") << ZadidiRIR::testing::linuxBundleManifest;
        // These networks only supply tensors for the files. They must be built with the same
        // `sizes` as the registration below, or the stored shapes would not fit the networks that
        // load them.
        ZadidiRIR::SegmentationModel segmentation(sizes.segmentation);
        ZadidiRIR::WeSpeakerNetwork embedding(sizes.embeddingChannels);
        for (auto [name, network, seed] :
             {std::tuple<const char*, MLXCommon::Module*, std::uint64_t>{"segmentation.mlmodelc",
                                                                         &segmentation, 31},
              {"embedding.mlmodelc", &embedding, 32}}) {
            fs::create_directories(folder / name);
            MLXCommon::writeSafeTensors(folder / name / "model.safetensors",
                                        ZadidiRIR::testing::randomWeights(*network, seed));
        }
        // `loader` was built while `registry` was still empty. The networks are added to that same
        // shared object, so they must be in place before open() is called.
        ZadidiRIR::registerCommunity1Networks(*registry, sizes);
    }
    Community1Stages open() const {
        return Community1Stages(folder.path(), MLXCommon::MLComputeUnits::cpuAndNeuralEngine,
                                loader);
    }
};

// A window someone speaks in for the random networks; `phase` makes others.
std::vector<float> speechWindow(float phase = 0.0f) {
    std::vector<float> window(160000);
    // The slow sine is an envelope that passes through zero about every 10500 samples (0.65 s), so
    // loud and faint stretches alternate. `phase` shifts only the carrier.
    for (std::size_t i = 0; i < window.size(); ++i) {
        window[i] =
            0.3f * std::sin(0.02f * i + phase) * std::sin(0.0003f * i) + 0.05f * std::sin(1.7f * i);
    }
    return window;
}

TEST(Community1Stages, OnTheNetworksEqualsTheBackendCalledDirectly) {
    // Turns off gradient recording for the calls on this thread; the setting is thread-local.
    at::NoGradGuard noGrad;
    const NetworkBundle bundle;
    const ZadidiRIR::testing::TemporaryFolder& folder = bundle.folder;
    Community1Stages stages = bundle.open();
    const ZadidiRIR::Community1CoreMLModels direct(
        folder.path(), ZadidiRIR::Community1BundleManifest::load(folder.path()),
        MLXCommon::MLComputeUnits::cpuAndNeuralEngine, bundle.loader);

    const std::vector<float> window = speechWindow();
    const auto result = stages.analyze(window);
    const auto rows = direct.segment(window);
    ASSERT_EQ(result.activity.size(), rows.size());
    bool anyone = false;
    for (std::size_t f = 0; f < rows.size(); ++f) {
        for (std::size_t s = 0; s < 3; ++s) {
            ASSERT_EQ(result.activity[f][s], rows[f][s] > 0) << f << " " << s;
            anyone = anyone || rows[f][s] > 0;
        }
    }
    // If nobody were active, the activity rows would still agree and no embedding would be
    // compared.
    ASSERT_TRUE(anyone) << "the random network found nobody";
    // The wrapper chooses clean or full masks by the same rule.
    const auto vectors = direct.embed(window, rows);
    // A speaker without an active frame must have no embedding in the analyzer's result, so the
    // vectors are compared only for speakers who are active somewhere.
    for (std::size_t s = 0; s < 3; ++s) {
        bool active = false;
        for (const auto& row : rows) active = active || row[s] > 0;
        if (!active) {
            EXPECT_FALSE(result.embeddings[s]) << s;
            continue;
        }
        ASSERT_TRUE(result.embeddings[s]) << s;
        EXPECT_EQ(*result.embeddings[s], vectors[s]) << s;
    }
    // Sets frames 100 to 299 of 589. The direct call takes one row per frame with a column per
    // speaker, so the mask goes into column 0 and only the first vector is compared.
    std::vector<float> mask(589, 0.0f);
    for (std::size_t f = 100; f < 300; ++f) mask[f] = 1.0f;
    std::vector<std::vector<float>> masks(589, std::vector<float>(3, 0.0f));
    for (std::size_t f = 0; f < 589; ++f) masks[f][0] = mask[f];
    EXPECT_EQ(stages.embed(window, mask), direct.embed(window, masks)[0]);
}

// Two tracks' analyzers on one pair of networks, each on its own thread,
// give what an analyzer alone on its own load gives, window after window.
TEST(Community1Stages, AnalyzersSharingNetworksRunAtOnceAsEachAlone) {
    const NetworkBundle bundle;
    const std::vector<float> windows[2] = {speechWindow(), speechWindow(1.3f)};
    Community1Stages alone = bundle.open();
    OrvoPipeline::SpeakerWindow expected[2];
    // The expected results are finished one after another before a thread starts, so they cannot
    // be affected by parallel use.
    for (int track = 0; track < 2; ++track) expected[track] = alone.analyze(windows[track]);
    ASSERT_TRUE(expected[0].embeddings[0] || expected[0].embeddings[1] || expected[0].embeddings[2])
        << "the random network found nobody";
    // If both windows gave the same embeddings, results swapped between the tracks would go
    // unnoticed.
    ASSERT_NE(expected[0].embeddings, expected[1].embeddings);

    Community1Stages first = bundle.open();
    // One analyzer is a copy of `first`, the other comes from its sharingNetworks(), so both work
    // from a single load.
    const std::shared_ptr<Community1Stages> analyzers[2] = {
        std::make_shared<Community1Stages>(first), first.sharingNetworks()};
    ASSERT_NE(analyzers[0], analyzers[1]);
    ASSERT_EQ(analyzers[1]->names(), first.names());
    // Each thread appends only to its own vector, and the threads are joined at the end of the
    // block, so the checks below need no lock.
    std::vector<OrvoPipeline::SpeakerWindow> seen[2];
    {
        std::vector<std::jthread> threads;
        for (int track = 0; track < 2; ++track) {
            threads.emplace_back([&, track] {
                // Repeating the same window gives the threads more chance to overlap and shows up
                // state carried from one analyze() call into the next.
                for (int round = 0; round < 6; ++round)
                    seen[track].push_back(analyzers[track]->analyze(windows[track]));
            });
        }
    }
    for (int track = 0; track < 2; ++track) {
        for (const OrvoPipeline::SpeakerWindow& window : seen[track]) {
            EXPECT_EQ(window.activity, expected[track].activity) << track;
            EXPECT_EQ(window.embeddings, expected[track].embeddings) << track;
        }
    }
}

}  // namespace
}  // namespace OrvoSpeech
