#include "OrvoCapture/DiarizerMode.h"
#include "OrvoCapture/FrontEndModels.h"
#include "OrvoCapture/SpeechModels.h"

#include "MLXCommon/CoreMLLoader.h"
#include "OrvoSpeech/FrontEndLoaderError.h"
#include "SyntheticRNNoise.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace OrvoCapture {
namespace {

namespace fs = std::filesystem;
using OrvoDomain::Track;

// The speech model cache in a private folder, as the environment names it.
struct PrivateCache {
    platform::testing::TemporaryFolder folder{"orvo-capture-cache"};
    PrivateCache() { ::setenv("QWEN3_CACHE_DIR", folder.path().c_str(), 1); }
    ~PrivateCache() { ::unsetenv("QWEN3_CACHE_DIR"); }
    fs::path models() const {
        return SpeechModels::cacheDirectory({{"QWEN3_CACHE_DIR", folder.path().string()}});
    }
};

TEST(FrontEndModels, TheSystemModelsLoadThroughTheFrontEndLoader) {
    const PrivateCache cache;
    const auto runner = std::make_shared<const MLXCommon::CoreMLLoader>(
        std::make_shared<MLXCommon::MLNetworkRegistry>());
    const FrontEndModels models = FrontEndModels::system(cache.models(), true, runner);
    EXPECT_EQ(models.cache, cache.models());

    OrvoUI::Model::CaptureFrontEnd choice;
    choice.echoCancellation = false;
    choice.noiseFilter = OrvoUI::Model::NoiseFilter::rnnoise;
    const FrontEndLoad missing = models.load(choice);
    EXPECT_FALSE(missing.components.makeDenoiser);
    ASSERT_EQ(missing.notes.size(), 1u);

    const fs::path weights =
        SpeechModels::folder(SpeechModels::rnnoise(), cache.models()) / "weights_blob.bin";
    fs::create_directories(weights.parent_path());
    std::ofstream(weights)
        << OrvoPipeline::synthetic::constantGainWeights(OrvoPipeline::synthetic::passBias).text();
    const FrontEndLoad loaded = models.load(choice);
    EXPECT_TRUE(loaded.notes.empty());
    ASSERT_TRUE(loaded.components.makeDenoiser);
    EXPECT_TRUE(loaded.components.makeDenoiser(Track::me));
    EXPECT_TRUE(loaded.components.makeDenoiser(Track::me));
}

TEST(DiarizerMode, ReadsItsNameAndLoadsOfflineOnly) {
    EXPECT_EQ(platform::fromRawValue<DiarizerMode>("hybrid"), DiarizerMode::hybrid);
    EXPECT_EQ(platform::fromRawValue<DiarizerMode>("Hybrid"), std::nullopt);
    EXPECT_TRUE(releasesTranscriberWhenDone(DiarizerMode::hybrid));
    EXPECT_FALSE(releasesTranscriberWhenDone(DiarizerMode::sortformer));
    const PrivateCache cache;
    const MLXCommon::CoreMLLoader runner(std::make_shared<MLXCommon::MLNetworkRegistry>());
    for (DiarizerMode mode : {DiarizerMode::hybrid, DiarizerMode::sortformer}) {
        try {
            (void)loadFactory(mode, runner, true);
            ADD_FAILURE() << "loaded without files";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find("offline cache miss"), std::string::npos)
                << error.what();
        }
    }
}

}  // namespace
}  // namespace OrvoCapture
