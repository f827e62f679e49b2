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

namespace OrvoSpeech {
namespace {

namespace fs = std::filesystem;

// The bundle as the Linux build ships it, on small networks of the real
// structure with random weights, served by the runner's libtorch backend.
TEST(Community1Stages, OnTheNetworksEqualsTheBackendCalledDirectly) {
    at::NoGradGuard noGrad;
    ZadidiRIR::testing::TemporaryFolder folder;
    const ZadidiRIR::Community1NetworkSizes sizes{
        ZadidiRIR::SegmentationConfig({6, 4, 4}, {251, 5, 5}, {10, 1, 1}, 6, 1, 6, 1), 4};
    std::ofstream(folder / "config.json") << ZadidiRIR::testing::linuxBundleManifest;
    ZadidiRIR::SegmentationModel segmentation(sizes.segmentation);
    ZadidiRIR::WeSpeakerNetwork embedding(sizes.embeddingChannels);
    for (auto [name, network, seed] : {std::tuple<const char*, MLXCommon::Module*, std::uint64_t>{
                                           "segmentation.mlmodelc", &segmentation, 31},
                                       {"embedding.mlmodelc", &embedding, 32}}) {
        fs::create_directories(folder / name);
        MLXCommon::writeSafeTensors(folder / name / "model.safetensors",
                                    ZadidiRIR::testing::randomWeights(*network, seed));
    }
    auto registry = std::make_shared<MLXCommon::MLNetworkRegistry>();
    ZadidiRIR::registerCommunity1Networks(*registry, sizes);
    const MLXCommon::CoreMLLoader loader(registry);

    Community1Stages stages(folder.path(), MLXCommon::MLComputeUnits::cpuAndNeuralEngine, loader);
    const ZadidiRIR::Community1CoreMLModels direct(
        folder.path(), ZadidiRIR::Community1BundleManifest::load(folder.path()),
        MLXCommon::MLComputeUnits::cpuAndNeuralEngine, loader);

    std::vector<float> window(160000);
    for (std::size_t i = 0; i < window.size(); ++i) {
        window[i] = 0.3f * std::sin(0.02f * i) * std::sin(0.0003f * i) + 0.05f * std::sin(1.7f * i);
    }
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
    ASSERT_TRUE(anyone) << "the random network found nobody";
    // The wrapper chooses clean or full masks by the same rule.
    const auto vectors = direct.embed(window, rows);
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
    std::vector<float> mask(589, 0.0f);
    for (std::size_t f = 100; f < 300; ++f) mask[f] = 1.0f;
    std::vector<std::vector<float>> masks(589, std::vector<float>(3, 0.0f));
    for (std::size_t f = 0; f < 589; ++f) masks[f][0] = mask[f];
    EXPECT_EQ(stages.embed(window, mask), direct.embed(window, masks)[0]);
}

}  // namespace
}  // namespace OrvoSpeech
