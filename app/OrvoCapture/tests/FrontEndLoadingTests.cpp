/*
 * Runs the real model loads against a private cache folder, without a download. A load is first
 * tried while the folder is empty, to see the note or error it gives. For the noise filter and the
 * voice detector the test then writes small synthetic weights into the same folder and loads again
 * through the same object, so a miss must not be remembered.
 */
#include "OrvoCapture/DiarizerMode.h"
#include "OrvoCapture/FrontEndModels.h"
#include "OrvoCapture/SpeechModelCache.h"
#include "OrvoCapture/SpeechModels.h"

#include "MLXCommon/CoreMLLoader.h"
#include "OrvoEngine/Module/LibtorchEngine.h"
#include "OrvoSpeech/FrontEndLoaderError.h"
#include "SileroReference.h"
#include "SyntheticRNNoise.h"
#include "ZadidiRIR/SileroVADModel.h"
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
    // The variable belongs to the whole process, so only one PrivateCache should exist at a time,
    // and it must live as long as the loads that read it. The folder is a member because the
    // constructor needs its path.
    platform::testing::TemporaryFolder folder{"orvo-capture-cache"};
    PrivateCache() { ::setenv("QWEN3_CACHE_DIR", folder.path().c_str(), 1); }
    ~PrivateCache() { ::unsetenv("QWEN3_CACHE_DIR"); }
    // Resolves the directory from an explicit map with the same value, so the test writes where
    // the loaders look.
    fs::path models() const {
        return SpeechModels::cacheDirectory({{"QWEN3_CACHE_DIR", folder.path().string()}});
    }
};

TEST(FrontEndModels, TheSystemModelsLoadThroughTheFrontEndLoader) {
    const PrivateCache cache;
    const auto engine = std::make_shared<OrvoEngine::LibtorchEngine>(
        std::make_shared<const MLXCommon::CoreMLLoader>(
            std::make_shared<MLXCommon::MLNetworkRegistry>()));
    const FrontEndModels models = FrontEndModels::system(cache.models(), true, engine);
    EXPECT_EQ(models.cache, cache.models());

    OrvoUI::Model::CaptureFrontEnd choice;
    // With echo removal off, the missing noise filter weights account for the one note expected
    // below.
    choice.echoCancellation = false;
    choice.noiseFilter = OrvoUI::Model::NoiseFilter::rnnoise;
    const FrontEndLoad missing = models.load(choice);
    EXPECT_FALSE(missing.components.makeDenoiser);
    ASSERT_EQ(missing.notes.size(), 1u);

    const fs::path weights =
        SpeechModels::folder(SpeechModels::rnnoise(), cache.models()) / "weights_blob.bin";
    // An ofstream does not create folders, so they are made first. The stream is a temporary that
    // closes at the end of its statement, so the weights are on disk before the next load.
    fs::create_directories(weights.parent_path());
    std::ofstream(weights)
        << OrvoPipeline::synthetic::constantGainWeights(OrvoPipeline::synthetic::passBias).text();
    const FrontEndLoad loaded = models.load(choice);
    EXPECT_TRUE(loaded.notes.empty());
    ASSERT_TRUE(loaded.components.makeDenoiser);
    // The factory is called twice because one load must serve for more than one denoiser.
    EXPECT_TRUE(loaded.components.makeDenoiser(Track::me));
    EXPECT_TRUE(loaded.components.makeDenoiser(Track::me));
}

TEST(DiarizerMode, ReadsItsNameAndLoadsOfflineOnly) {
    EXPECT_EQ(platform::fromRawValue<DiarizerMode>("hybrid"), DiarizerMode::hybrid);
    // Raw names match by exact case, so "Hybrid" gives no mode.
    EXPECT_EQ(platform::fromRawValue<DiarizerMode>("Hybrid"), std::nullopt);
    EXPECT_TRUE(releasesTranscriberWhenDone(DiarizerMode::hybrid));
    EXPECT_FALSE(releasesTranscriberWhenDone(DiarizerMode::sortformer));
    const PrivateCache cache;
    OrvoEngine::LibtorchEngine engine(std::make_shared<const MLXCommon::CoreMLLoader>(
        std::make_shared<MLXCommon::MLNetworkRegistry>()));
    // The cache is empty and the last argument asks for offline loading, so both modes must throw
    // instead of fetching files.
    for (DiarizerMode mode : {DiarizerMode::hybrid, DiarizerMode::sortformer}) {
        try {
            (void)loadFactory(mode, engine, true);
            ADD_FAILURE() << "loaded without files";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find("offline cache miss"), std::string::npos)
                << error.what();
        }
    }
}

// The cache's own production loads read the default cache and, offline,
// nothing else.
TEST(SpeechModelCache, TheSystemLoadsReadTheSpeechModelCache) {
    const PrivateCache cache;
    const auto engine = std::make_shared<OrvoEngine::LibtorchEngine>(
        std::make_shared<const MLXCommon::CoreMLLoader>(
            std::make_shared<MLXCommon::MLNetworkRegistry>()));
    const SpeechModelCache::Loads loads = SpeechModelCache::Loads::system(engine);
    // Passes only if the load throws and its message names the offline miss; another error fails
    // the test and prints its text.
    const auto offlineMiss = [](const std::function<void()>& load) {
        try {
            load();
            ADD_FAILURE() << "loaded without files";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find("offline cache miss"), std::string::npos)
                << error.what();
        }
    };
    offlineMiss([&] { (void)loads.vad(true); });
    offlineMiss([&] { (void)loads.diarizer(DiarizerMode::sortformer, true); });
    offlineMiss([&] { (void)loads.unified(true); });

    // Written after the three misses, so the same loads object has to find the files on its next
    // call.
    ZadidiRIR::testing::writeSileroWeights(
        SpeechModels::folder(SpeechModels::vad(), cache.models()),
        ZadidiRIR::testing::sileroWeights(3));
    const SpeechModelCache::VADModel vad = loads.vad(true);
    ASSERT_TRUE(vad);
    EXPECT_EQ(vad->inputSampleRate(), 16000);
    // A cast to a reference throws if the model is of another class, which also fails the test.
    EXPECT_TRUE(dynamic_cast<ZadidiRIR::SileroVADModel&>(*vad).isLoaded());
}

}  // namespace
}  // namespace OrvoCapture
