/*
 * Checks what the loaders build from given settings, how often each part is handed out, and what
 * they release when a load fails. A private model cache holds a small Community-1 bundle, and the
 * registry makes a new scripted runner for each network a loader asks for, so the number of
 * runners shows how many networks were loaded. The loaders return factories; asking one for a part
 * that was already taken or was not loaded raises an error that names it. One test also pushes
 * audio through the windowed diarizer to check its block reports.
 */
#include "Community1TestBundle.h"
#include "MLXCommon/SafeTensors.h"
#include "OrvoPipeline/RNNoiseModel.h"
#include "OrvoSpeech/Community1Stages.h"
#include "OrvoSpeech/FrontEndLoader.h"
#include "OrvoSpeech/FrontEndLoaderError.h"
#include "OrvoSpeech/HybridDiarization.h"
#include "OrvoSpeech/UnifiedDiarizationLoader.h"
#include "PrivateModelCache.h"
#include "RunnerStandIn.h"
#include "SyntheticRNNoise.h"
#include "ZadidiRIR/Community1CoreMLModels.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace OrvoSpeech {
namespace {

namespace fs = std::filesystem;
using MLXCommon::MLFeatures;
using MLXCommon::MLMultiArray;
using OrvoDomain::Track;
using ZadidiRIR::testing::ScriptedRunner;

// A Community-1 bundle in the private model cache whose networks are
// scripted runners made afresh for every load (so a test can see them
// released): nobody speaks, embeddings one axis per local speaker.
struct Community1Cache {
    testing::PrivateModelCache cache;
    // Depends on cache, and loader below depends on registry, so the order of these members
    // matters: they are initialised from top to bottom.
    fs::path folder = cache.of(std::string(Community1Stages::modelId));
    std::shared_ptr<MLXCommon::MLNetworkRegistry> registry =
        std::make_shared<MLXCommon::MLNetworkRegistry>();
    MLXCommon::CoreMLLoader loader{registry};
    // Weak pointers, so this list does not keep a runner alive. Expired entries stay in it, so its
    // size counts the runners made and alive() those still held somewhere.
    std::vector<std::weak_ptr<ScriptedRunner>> runners;

    Community1Cache() {
        fs::create_directories(folder / "segmentation.mlmodelc");
        fs::create_directories(folder / "embedding.mlmodelc");
        // The registered factories ignore both of their arguments, so the scripted networks do not
        // depend on this text.
        std::ofstream(folder / "segmentation.mlmodelc/model.safetensors") << "network";
        std::ofstream(folder / "embedding.mlmodelc/model.safetensors") << "network";
        std::ofstream(folder / "config.json") << ZadidiRIR::testing::linuxBundleManifest;
        at::Tensor lda = at::zeros({256, 128});
        // Ones on the diagonal of a 256 by 128 matrix: the projection keeps the first 128 values
        // of a vector and drops the rest. With zero means and an identity transform, the numbers
        // stay easy to follow.
        for (int i = 0; i < 128; ++i) lda[i][i] = 1.0f;
        MLXCommon::writeSafeTensors(folder / "plda.safetensors",
                                    {{"xvector.mean1", at::zeros({256})},
                                     {"xvector.mean2", at::zeros({128})},
                                     {"xvector.lda", lda},
                                     {"plda.mean", at::zeros({128})},
                                     {"plda.transform", at::eye(128)},
                                     {"plda.phi", at::full({128}, 4.0f)}});
        // The lambdas capture this, so the object must not be moved and must outlive each load
        // made through its loader.
        registry->registerNetwork(
            ZadidiRIR::Community1CoreMLModels::segmentationNetwork,
            [this](const auto&, const auto&) {
                auto runner = std::make_shared<ScriptedRunner>();
                runner->answer = [](std::size_t, const MLFeatures&) {
                    std::vector<float> scores(589 * 7, 0.0f);
                    // Class 0 scores 5 and the other six 0 in every frame, which reads as silence.
                    for (int f = 0; f < 589; ++f) scores[f * 7] = 5;
                    return MLFeatures{{"log_probabilities", MLMultiArray{{1, 589, 7}, scores}}};
                };
                runners.push_back(runner);
                return std::static_pointer_cast<MLXCommon::MLModel>(runner);
            });
        registry->registerNetwork(
            ZadidiRIR::Community1CoreMLModels::embeddingNetwork, [this](const auto&, const auto&) {
                auto runner = std::make_shared<ScriptedRunner>();
                runner->answer = [](std::size_t, const MLFeatures&) {
                    std::vector<float> values(768, 0.0f);
                    // Sets the values at 0, 257 and 514, one in each row of 256, so the three
                    // vectors are perpendicular to each other.
                    for (int k = 0; k < 3; ++k) values[k * 256 + k] = 1;
                    return MLFeatures{{"embedding", MLMultiArray{{1, 3, 256}, values}}};
                };
                runners.push_back(runner);
                return std::static_pointer_cast<MLXCommon::MLModel>(runner);
            });
    }
    std::size_t alive() const {
        std::size_t count = 0;
        for (const auto& runner : runners) count += runner.expired() ? 0 : 1;
        return count;
    }
};

// Returns the name carried by a FrontEndLoaderError. Other exceptions are not caught and fail the
// test, so a wrong kind of error cannot pass for a missing part.
std::string notLoadedName(const std::function<void()>& body) {
    try {
        body();
    } catch (const FrontEndLoaderError& error) {
        return error.name();
    }
    return "(nothing thrown)";
}

const OrvoPipeline::WindowedDiarizer::Config window{600, 300, 5, 0.6, true};

TEST(UnifiedDiarizationLoader, LoadsOneAnalyzerPerTrackAndOnePipelineForTheRefinedTracks) {
    struct Case {
        std::set<Track> tracks;
        std::set<Track> refine;
        std::size_t runners;  // two for the analyzers together, two for the pipeline
        bool final;
    };
    // The final pipeline is loaded only if a track is both loaded and refined. In the second case
    // others is loaded but only me is refined, so just the analyzers' two runners are made; with
    // no tracks, nothing is loaded.
    const Case cases[] = {
        {{Track::me, Track::others}, {Track::me, Track::others}, 4, true},
        {{Track::others}, {Track::me}, 2, false},
        {{Track::me, Track::others}, {Track::others}, 4, true},
        {{}, {Track::me, Track::others}, 0, false},
    };
    for (const Case& c : cases) {
        Community1Cache bundle;
        OrvoPipeline::UnifiedDiarization::Config config;
        config.refineTracks = c.refine;
        auto components =
            UnifiedDiarizationLoader::load(bundle.loader, config, c.tracks, true, window);
        // Two tracks still cost only one pair of networks for their analyzers, so the first case
        // has 2 + 2 = 4 runners and not 6.
        EXPECT_EQ(bundle.runners.size(), c.runners);
        EXPECT_EQ(static_cast<bool>(components.makeFinal), c.final);
        EXPECT_FALSE(components.debug);
        EXPECT_EQ(components.embeddingModel.has_value(), !c.tracks.empty());
        // Each track has an analyzer and a final pass of its own, as each
        // runs on its own thread.
        std::set<std::shared_ptr<OrvoPipeline::SpeakerWindowAnalyzer>> handedOut;
        // decltype does not evaluate the call, so this line is fine even when makeFinal is empty.
        std::set<decltype(components.makeFinal(Track::me))> finals;
        for (Track track : {Track::me, Track::others}) {
            const std::string name(rawValue(track));
            if (c.tracks.count(track)) {
                auto analyzer = components.makeAnalyzer(track);
                ASSERT_TRUE(analyzer);
                EXPECT_EQ(analyzer->embeddingModel(), "pyannote-community-1/embedding@unknown");
                // The set also keeps each analyzer alive. Otherwise a released one could give its
                // address to the next, and two different objects would look the same.
                EXPECT_TRUE(handedOut.insert(analyzer).second);
            }
            // Asked again, or never loaded: the track is named.
            EXPECT_EQ(notLoadedName([&] { (void)components.makeAnalyzer(track); }),
                      "Community-1 stages for " + name);
            // Calling an empty std::function throws bad_function_call, so the requests are made
            // only when there is a factory.
            if (components.makeFinal) {
                if (c.tracks.count(track) && c.refine.count(track)) {
                    auto final = components.makeFinal(track);
                    EXPECT_TRUE(final);
                    EXPECT_TRUE(finals.insert(final).second);
                }
                // Reached by a second request for a refined track as well as by a first one for a
                // track that was not loaded or not refined; both give the same error.
                EXPECT_EQ(notLoadedName([&] { (void)components.makeFinal(track); }),
                          "Community-1 for " + name);
            }
        }
    }
}

TEST(UnifiedDiarizationLoader, AFailedLoadReleasesWhatItHadLoaded) {
    Community1Cache bundle;
    // The analyzers do not need this file but the final pipeline does, so the load gets halfway
    // before it fails.
    fs::remove(bundle.folder / "plda.safetensors");
    OrvoPipeline::UnifiedDiarization::Config config;
    EXPECT_THROW(UnifiedDiarizationLoader::load(bundle.loader, config, {Track::me, Track::others},
                                                true, window),
                 std::exception);
    EXPECT_EQ(bundle.runners.size(), 2u);  // the analyzers' one pair loaded first
    // Nothing may hold the first pair once the exception has left the loader.
    EXPECT_EQ(bundle.alive(), 0u);
}

// A requested number of speakers is only an upper limit for a block, since some of them may be
// silent during it. So exact stays empty and the minimum stays 1 even when 4 are asked for, and
// with neither number given there is no maximum.
TEST(HybridDiarization, BoundsTheSpeakersOfEachBlock) {
    const std::tuple<std::optional<std::int64_t>, std::optional<std::int64_t>,
                     std::optional<std::int64_t>>
        cases[] = {{4, std::nullopt, 4},
                   {4, 3, 3},
                   {std::nullopt, 2, 2},
                   {std::nullopt, std::nullopt, std::nullopt}};
    for (const auto& [speakers, maxSpeakers, maximum] : cases) {
        const auto bounds = HybridDiarization::speakerBounds(speakers, maxSpeakers);
        EXPECT_EQ(bounds.exact, std::nullopt);
        EXPECT_EQ(bounds.minimum, 1);
        EXPECT_EQ(bounds.maximum, maximum);
    }
}

TEST(HybridDiarization, ReportsEveryBlockToItsObserverOnce) {
    Community1Cache bundle;
    // Declared before the diarizer because the observer writes to it by reference, possibly until
    // the diarizer is gone.
    std::vector<std::pair<std::int64_t, std::int64_t>> seen;
    auto factory = HybridDiarization::loadWindowedCommunity1(
        bundle.loader, true, {12, 1, 1, 0.6, false}, 4, std::nullopt,
        [&](std::int64_t index, std::int64_t samples, const OrvoPipeline::BlockDiarization& block) {
            EXPECT_TRUE(block.spans.empty());
            EXPECT_TRUE(block.embeddings.empty());
            seen.emplace_back(index, samples);
        });
    auto diarizer = factory();
    // The factory gives out its diarizer once; a second request fails instead of sharing the first
    // one's state.
    EXPECT_EQ(notLoadedName([&] { (void)factory(); }), "Community-1");
    (void)diarizer->push(std::vector<float>(26 * 16000, 0.0f));
    // The totals below hold only after finish, when the last, shorter block has been reported too.
    const auto snapshot = diarizer->finish();
    EXPECT_TRUE(snapshot.spans.empty());
    ASSERT_GE(seen.size(), 2u);
    std::int64_t total = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, static_cast<std::int64_t>(i));
        total += seen[i].second;
    }
    // The reported lengths add up to the 416000 samples pushed, so no sample is counted in two
    // blocks or left out. The indexes run from 0 without gaps.
    EXPECT_EQ(total, 26 * 16000);
}

// Walks one configuration through several settings, changing it between loads. Each section
// switches its feature off again before the next, so the order of the sections matters: a feature
// left on would be loaded along with the following one.
TEST(FrontEndLoader, LoadsWhatTheSettingsAskFor) {
    Community1Cache bundle;
    const DeepFilterNetDenoiser::Config denoiser;
    OrvoPipeline::PipelineRunnerConfig config;
    config.frontEnd = OrvoPipeline::FrontEnd::off();
    auto none =
        FrontEndLoader::load(bundle.loader, config, {Track::me, Track::others}, true, denoiser);
    EXPECT_FALSE(none.makeDenoiser);
    EXPECT_FALSE(none.makeEchoCanceller);
    EXPECT_FALSE(none.makeMicDiarizer);

    // Echo cancellation needs both tracks; without them nothing is loaded.
    config.frontEnd.echoCancellation = OrvoPipeline::FrontEnd::EchoCancellerKind::ambrel;
    auto micOnly = FrontEndLoader::load(bundle.loader, config, {Track::me}, true, denoiser);
    EXPECT_FALSE(micOnly.makeEchoCanceller);
    // Offline, with no canceller files anywhere and no mask network
    // registered: the adaptive filter alone needs neither.
    auto echo =
        FrontEndLoader::load(bundle.loader, config, {Track::me, Track::others}, true, denoiser);
    ASSERT_TRUE(echo.makeEchoCanceller);
    EXPECT_TRUE(echo.makeEchoCanceller());
    // The canceller, like the diarizers, is handed out once, and the second request names it.
    EXPECT_EQ(notLoadedName([&] { (void)echo.makeEchoCanceller(); }), "Ambrel");
    config.frontEnd.echoCancellation = OrvoPipeline::FrontEnd::EchoCancellerKind::off;

    // An enhancer for no track loads nothing, and every request names its track.
    config.frontEnd.denoiser = OrvoPipeline::FrontEnd::DenoiserKind::deepFilterNet;
    // Only me is to be denoised. The load for others alone therefore succeeds without the
    // enhancer's files, yet still returns a factory, which refuses both tracks by name.
    config.frontEnd.denoiseTracks = {Track::me};
    auto elsewhere = FrontEndLoader::load(bundle.loader, config, {Track::others}, true, denoiser);
    ASSERT_TRUE(elsewhere.makeDenoiser);
    EXPECT_EQ(notLoadedName([&] { (void)elsewhere.makeDenoiser(Track::others); }),
              "DeepFilterNet3 for others");
    EXPECT_EQ(notLoadedName([&] { (void)elsewhere.makeDenoiser(Track::me); }),
              "DeepFilterNet3 for me");
    // Offline without the enhancer's files: the download error.
    EXPECT_THROW(FrontEndLoader::load(bundle.loader, config, {Track::me}, true, denoiser),
                 std::exception);

    // RNNoise: missing weights fail the load.
    config.frontEnd.denoiser = OrvoPipeline::FrontEnd::DenoiserKind::rnnoise;
    // The expected path lies in the private cache, so the weights written below stay inside the
    // test's own folder.
    EXPECT_EQ(FrontEndLoader::rnnoiseWeightsURL(),
              bundle.cache.of("xiph/RNNoise-v0.2") / "weights_blob.bin");
    // Must run before the weights are written, as the missing file is what makes it fail.
    EXPECT_THROW(FrontEndLoader::load(bundle.loader, config, {Track::me}, true, denoiser),
                 OrvoPipeline::RNNoiseModel::LoadError);
    fs::create_directories(FrontEndLoader::rnnoiseWeightsURL().parent_path());
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before the next load reads it.
    std::ofstream(FrontEndLoader::rnnoiseWeightsURL())
        << OrvoPipeline::synthetic::constantGainWeights(OrvoPipeline::synthetic::passBias).text();
    auto rnnoise = FrontEndLoader::load(bundle.loader, config, {Track::me}, true, denoiser);
    ASSERT_TRUE(rnnoise.makeDenoiser);
    // One set of weights serves any number of denoisers.
    auto first = rnnoise.makeDenoiser(Track::me);
    // Unlike the parts handed out once, a second request succeeds here and must give a separate
    // denoiser, since two streams may not share their running state.
    auto second = rnnoise.makeDenoiser(Track::me);
    EXPECT_TRUE(first && second && first != second);

    // Background voices: the windowed diarizer, handed out once.
    config.frontEnd.denoiser = OrvoPipeline::FrontEnd::DenoiserKind::off;
    // The microphone diarizer depends on this mode and not on the front end's own switches, which
    // are all off again by now.
    config.micSpeakers.mode = OrvoPipeline::MicSpeakers::Mode::dropBackground;
    auto speakers = FrontEndLoader::load(bundle.loader, config, {Track::me}, true, denoiser);
    ASSERT_TRUE(speakers.makeMicDiarizer);
    EXPECT_TRUE(speakers.makeMicDiarizer());
    EXPECT_EQ(notLoadedName([&] { (void)speakers.makeMicDiarizer(); }), "Community-1");
}

}  // namespace
}  // namespace OrvoSpeech
