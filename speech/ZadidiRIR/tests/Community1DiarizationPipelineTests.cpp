#include "Community1TestBundle.h"
#include "MLXCommon/CommonWeightLoader.h"
#include "MLXCommon/SafeTensors.h"
#include "RandomWeights.h"
#include "RunnerStandIn.h"
#include "ZadidiRIR/Community1Config.h"
#include "ZadidiRIR/Community1DiarizationPipeline.h"
#include "ZadidiRIR/Community1Networks.h"
#include "ZadidiRIR/DiarizationErrorRate.h"
#include "ZadidiRIR/SegmentationModel.h"
#include "ZadidiRIR/WeSpeakerNetwork.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace ZadidiRIR {
namespace {

namespace fs = std::filesystem;
using AudioCommon::DiarizedSegment;
using MLXCommon::MLFeatures;
using MLXCommon::MLMultiArray;
using Pipeline = Community1DiarizationPipeline;
using testing::ScriptedRunner;

// An identity-like PLDA: LDA keeps the first 128 coordinates.
void writePLDA(const fs::path& file) {
    at::Tensor lda = at::zeros({256, 128});
    for (int i = 0; i < 128; ++i) lda[i][i] = 1.0f;
    MLXCommon::writeSafeTensors(file, {{"xvector.mean1", at::zeros({256})},
                                       {"xvector.mean2", at::zeros({128})},
                                       {"xvector.lda", lda},
                                       {"plda.mean", at::zeros({128})},
                                       {"plda.transform", at::eye(128)},
                                       {"plda.phi", at::full({128}, 4.0f)}});
}

struct BundleFolder {
    testing::TemporaryFolder folder;
    BundleFolder() {
        std::ofstream(folder / "config.json") << testing::linuxBundleManifest;
        writePLDA(folder / "plda.safetensors");
        fs::create_directories(folder / "segmentation.mlmodelc");
        fs::create_directories(folder / "embedding.mlmodelc");
    }
};

// Which local speakers talk in global frame g; slot k is speaker k in every
// window.
using Scene = std::function<std::array<bool, 3>(std::int64_t g)>;

int powersetClassOf(const std::array<bool, 3>& on) {
    const int count = on[0] + on[1] + on[2];
    if (count == 0) return 0;
    if (count == 1) return on[0] ? 1 : on[1] ? 2 : 3;
    return on[2] ? (on[0] ? 5 : 6) : 4;
}

// Scripted networks: segmentation scores from the scene by window (in call
// order), embeddings one axis per local speaker.
struct ScriptedPipeline : BundleFolder {
    std::shared_ptr<ScriptedRunner> segmentation = std::make_shared<ScriptedRunner>();
    std::shared_ptr<ScriptedRunner> embedding = std::make_shared<ScriptedRunner>();
    std::shared_ptr<MLXCommon::MLNetworkRegistry> registry =
        std::make_shared<MLXCommon::MLNetworkRegistry>();
    MLXCommon::CoreMLLoader loader{registry};
    Scene scene = [](std::int64_t) { return std::array<bool, 3>{}; };
    std::shared_ptr<Pipeline> pipeline;

    ScriptedPipeline() {
        for (auto [name, runner] :
             {std::pair{Community1CoreMLModels::segmentationNetwork, segmentation},
              std::pair{Community1CoreMLModels::embeddingNetwork, embedding}}) {
            registry->registerNetwork(name, [runner](const fs::path&, const auto&) {
                return std::static_pointer_cast<MLXCommon::MLModel>(runner);
            });
        }
        segmentation->answer = [this](std::size_t call, const MLFeatures&) {
            std::vector<float> scores(589 * 7, 0.0f);
            const std::int64_t start = Pipeline::frameStart(static_cast<std::int64_t>(call));
            for (std::int64_t j = 0; j < 589; ++j)
                scores[j * 7 + powersetClassOf(scene(start + j))] = 5;
            return MLFeatures{{"log_probabilities", MLMultiArray{{1, 589, 7}, scores}}};
        };
        embedding->answer = [](std::size_t, const MLFeatures&) {
            std::vector<float> values(768, 0.0f);
            for (std::size_t k = 0; k < 3; ++k) values[k * 256 + k * 10] = 1.0f;
            return MLFeatures{{"embedding", MLMultiArray{{1, 3, 256}, values}}};
        };
        pipeline = Pipeline::fromLocal(folder.path(), loader);
    }
    DiarizationResult run(double seconds, const Pipeline::Progress& progress = {}) {
        const std::vector<float> audio(static_cast<std::size_t>(seconds * 16000), 0.01f);
        return pipeline->diarize(audio, 16000, Community1SpeakerBounds::inferred(), progress);
    }
};

// Frames [from, to) of speaker k, expected as [t(from), t(to)).
struct Turn {
    std::int64_t speaker, from, to;
};

std::array<bool, 3> speaking(const std::vector<Turn>& turns, std::int64_t g) {
    std::array<bool, 3> on{};
    for (const Turn& t : turns) on[t.speaker] = on[t.speaker] || (g >= t.from && g < t.to);
    return on;
}

std::vector<DiarizedSegment> expected(const std::vector<Turn>& turns) {
    std::vector<DiarizedSegment> out;
    for (const Turn& t : turns)
        out.push_back({Pipeline::frameTime(t.from), Pipeline::frameTime(t.to), t.speaker});
    return out;
}

void expectSegments(const std::vector<DiarizedSegment>& got,
                    const std::vector<DiarizedSegment>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].startTime, want[i].startTime) << i;
        EXPECT_EQ(got[i].endTime, want[i].endTime) << i;
        EXPECT_EQ(got[i].speakerId, want[i].speakerId) << i;
    }
}

TEST(Community1DiarizationPipeline, WindowsAndTheFrameGrid) {
    using Starts = std::vector<std::int64_t>;
    EXPECT_EQ(Pipeline::chunkStarts(0), Starts{});
    EXPECT_EQ(Pipeline::chunkStarts(80000), Starts{0});
    EXPECT_EQ(Pipeline::chunkStarts(160000), Starts{0});
    EXPECT_EQ(Pipeline::chunkStarts(160001), (Starts{0, 16000}));
    EXPECT_EQ(Pipeline::chunkStarts(176000), (Starts{0, 16000}));
    EXPECT_EQ(Pipeline::chunkStarts(176500), (Starts{0, 16000, 32000}));
    EXPECT_EQ(Pipeline::frameStart(0), 0);
    EXPECT_EQ(Pipeline::frameStart(1), 59);
    EXPECT_EQ(Pipeline::frameStart(2), 119);
    EXPECT_EQ(Pipeline::frameStart(10), 593);
    EXPECT_EQ(Pipeline::frameCount(1), 594);
    EXPECT_EQ(Pipeline::frameCount(2), 653);
    EXPECT_EQ(Pipeline::frameTime(0), 0.03096875f);
    EXPECT_EQ(Pipeline::frameTime(100), 100.0f * 0.016875f + 0.03096875f);

    // One window all active: the 5 frames past it count 0.
    const Pipeline::Segmentations one{std::vector<std::vector<float>>(589, {1, 0, 0})};
    const auto counts = Pipeline::speakerCount(one);
    ASSERT_EQ(counts.size(), 594u);
    EXPECT_EQ(counts[588], 1);
    for (std::size_t g = 589; g < 594; ++g) EXPECT_EQ(counts[g], 0) << g;
    // Overlapping windows average: 1 and 2 speakers give 2 (half to even: 1.5 -> 2),
    // 1 and 0 give 0 (0.5 -> 0).
    Pipeline::Segmentations two{std::vector<std::vector<float>>(589, {1, 0, 0}),
                                std::vector<std::vector<float>>(589, {1, 1, 0})};
    EXPECT_EQ(Pipeline::speakerCount(two)[59], 2);
    two[1].assign(589, {0, 0, 0});
    EXPECT_EQ(Pipeline::speakerCount(two)[59], 0);
    EXPECT_EQ(Pipeline::speakerCount(two)[58], 1);
}

TEST(Community1DiarizationPipeline, ReconstructionTakesTheBestClustersOfEachFrame) {
    // Slots 0 and 1 share cluster 0 against slot 2 in cluster 1: the larger
    // of the two counts, not their sum, the first or the last.
    const Pipeline::Segmentations segmentations{
        {{0.3f, 0.6f, 0.5f}, {0.6f, 0.3f, 0.5f}, {0.3f, 0.3f, 0.5f}, {0, 0, 1}}};
    const std::vector<std::vector<std::int64_t>> clusters{{0, 0, 1}};
    std::vector<std::int64_t> counts(594, 0);
    counts[0] = counts[1] = counts[2] = 1;
    counts[3] = 2;  // one positive cluster: the lowest-index zero one joins it
    const auto activity = Pipeline::reconstruct(segmentations, clusters, counts, 3);
    ASSERT_EQ(activity.size(), 594u);
    EXPECT_EQ(activity[0], (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(activity[1], (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(activity[2], (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(activity[3], (std::vector<float>{1, 1, 0}));
    EXPECT_EQ(activity[4], (std::vector<float>{0, 0, 0}));
    // The largest count widens the table beyond the clusters.
    counts[5] = 4;
    EXPECT_EQ(Pipeline::reconstruct(segmentations, clusters, counts, 3)[5].size(), 4u);

    // Turns: open at frame 0, closed below 0.5, still open at the end.
    std::vector<std::vector<float>> table(6, {0, 0});
    table[0][0] = table[1][0] = 1;
    table[3][1] = table[4][1] = table[5][1] = 1;
    table[3][0] = 1;
    expectSegments(Pipeline::toSegments(table),
                   {{Pipeline::frameTime(0), Pipeline::frameTime(2), 0},
                    {Pipeline::frameTime(3), Pipeline::frameTime(4), 0},
                    {Pipeline::frameTime(3), Pipeline::frameTime(5), 1}});
    EXPECT_TRUE(Pipeline::toSegments({{1, 1}}).empty());
}

TEST(Community1DiarizationPipeline, ScriptedScenesGiveTheirTurns) {
    const struct {
        const char* name;
        double seconds;
        std::vector<Turn> turns;
    } scenes[] = {
        {"alternating", 12, {{0, 0, 300}, {1, 300, 650}}},
        {"overlap", 12, {{0, 0, 400}, {1, 250, 650}}},
        {"silent windows", 21, {{0, 0, 150}, {1, 1080, 1240}}},
    };
    for (const auto& s : scenes) {
        SCOPED_TRACE(s.name);
        ScriptedPipeline scripted;
        scripted.scene = [&](std::int64_t g) { return speaking(s.turns, g); };
        const DiarizationResult result = scripted.run(s.seconds);
        expectSegments(result.segments, expected(s.turns));
        EXPECT_EQ(result.numSpeakers, 2);
        ASSERT_EQ(result.speakerEmbeddings.size(), 2u);
        EXPECT_EQ(result.speakerEmbeddings[0].size(), 256u);

        // Scored against its own turns, with the labels as they are and swapped.
        const std::vector<DiarizedSegment> reference = expected(s.turns);
        EXPECT_EQ(computeDERWithOptimalMapping(reference, result.segments, 0.05f, 0.01f).der(),
                  0.0f);
        std::vector<DiarizedSegment> swapped = result.segments;
        for (auto& segment : swapped) segment.speakerId = 1 - segment.speakerId;
        EXPECT_EQ(computeDERWithOptimalMapping(reference, swapped, 0.05f, 0.01f).der(), 0.0f);
        EXPECT_GT(computeDER(reference, swapped, 0.05f, 0.01f).der(), 0.5f);
    }
}

TEST(Community1DiarizationPipeline, ProgressSilenceAndBounds) {
    ScriptedPipeline scripted;
    const std::vector<Turn> turns{{0, 0, 300}, {1, 300, 650}};
    scripted.scene = [&](std::int64_t g) { return speaking(turns, g); };
    std::vector<std::pair<float, std::string>> reports;
    scripted.run(12, [&](float f, const std::string& text) {
        reports.emplace_back(f, text);
        return true;
    });
    const std::vector<std::pair<float, std::string>> expectedReports{
        {0.0f / 7, "Community-1 segmentation 1/3"}, {1.0f / 7, "Community-1 segmentation 2/3"},
        {2.0f / 7, "Community-1 segmentation 3/3"}, {3.0f / 7, "Community-1 embeddings 1/3"},
        {4.0f / 7, "Community-1 embeddings 2/3"},   {5.0f / 7, "Community-1 embeddings 3/3"},
        {6.0f / 7, "Community-1 VBx clustering"},   {1.0f, "Ready"}};
    EXPECT_EQ(reports, expectedReports);

    // Stopped at the first embedding report: nothing, and no clustering.
    ScriptedPipeline stopped;
    stopped.scene = scripted.scene;
    reports.clear();
    const DiarizationResult none = stopped.run(12, [&](float f, const std::string& text) {
        reports.emplace_back(f, text);
        return !text.starts_with("Community-1 embeddings");
    });
    EXPECT_TRUE(none.segments.empty());
    EXPECT_EQ(none.numSpeakers, 0);
    EXPECT_EQ(reports.size(), 4u);
    EXPECT_TRUE(stopped.embedding->inputs.empty());

    // Silence: no embedding pass at all; no audio: no network call.
    ScriptedPipeline silent;
    EXPECT_TRUE(silent.run(12).segments.empty());
    EXPECT_EQ(silent.segmentation->inputs.size(), 3u);
    EXPECT_TRUE(silent.embedding->inputs.empty());
    EXPECT_TRUE(silent.run(0).segments.empty());
    EXPECT_EQ(silent.segmentation->inputs.size(), 3u);

    // Wrong bounds and too long audio fail before any network call.
    ScriptedPipeline refused;
    const std::vector<float> audio(32000, 0.1f);
    try {
        refused.pipeline->diarize(audio, 16000, Community1SpeakerBounds{std::nullopt, 0, {}});
        ADD_FAILURE();
    } catch (const Community1Error& error) {
        EXPECT_EQ(error.kind(), Community1Error::Kind::invalidSpeakerBounds);
    }
    const std::vector<float> long_(160000 + 1000 * 16000, 0.0f);
    try {
        refused.pipeline->diarize(long_, 16000, Community1SpeakerBounds::inferred());
        ADD_FAILURE();
    } catch (const Community1Error& error) {
        EXPECT_EQ(error.kind(), Community1Error::Kind::inference);
        EXPECT_EQ(error.stage(), "pipeline");
    }
    EXPECT_TRUE(refused.segmentation->inputs.empty());
}

TEST(Community1DiarizationPipeline, LoadsBundlesWithTheRealNetworks) {
    BundleFolder bundle;
    const Community1NetworkSizes sizes{
        SegmentationConfig({2, 2, 2}, {251, 5, 5}, {10, 1, 1}, 2, 1, 2, 1), 1};
    SegmentationModel segmentation(sizes.segmentation);
    WeSpeakerNetwork embedding(sizes.embeddingChannels);
    MLXCommon::writeSafeTensors(bundle.folder / "segmentation.mlmodelc" / "model.safetensors",
                                testing::randomWeights(segmentation, 1));
    MLXCommon::writeSafeTensors(bundle.folder / "embedding.mlmodelc" / "model.safetensors",
                                testing::randomWeights(embedding, 2));
    auto registry = std::make_shared<MLXCommon::MLNetworkRegistry>();
    registerCommunity1Networks(*registry, sizes);
    const MLXCommon::CoreMLLoader loader(registry);

    std::vector<std::pair<double, std::string>> reports;
    auto record = [&](double f, const std::string& text) { reports.emplace_back(f, text); };
    auto pipeline =
        Pipeline::fromLocal(bundle.folder.path(), loader, Community1Config::defaultConfig(),
                            MLXCommon::MLComputeUnits::cpuAndNeuralEngine, record);
    EXPECT_EQ(reports, (std::vector<std::pair<double, std::string>>{
                           {0.0, "Validating Community-1 bundle..."},
                           {0.25, "Loading Community-1 Core ML models..."},
                           {1.0, "Ready"}}));
    reports.clear();
    Pipeline::fromPretrained(loader, "kestrova/community", bundle.folder.path(), true,
                             Community1Config::defaultConfig(),
                             MLXCommon::MLComputeUnits::cpuAndNeuralEngine, record);
    EXPECT_EQ(reports, (std::vector<std::pair<double, std::string>>{
                           {0.0, "Downloading Community-1 bundle..."},
                           {0.75, "Downloading Community-1 bundle..."},
                           {0.75, "Validating Community-1 bundle..."},
                           {0.8125, "Loading Community-1 Core ML models..."},
                           {1.0, "Ready"}}));

    // A 60 s recording runs through.
    std::vector<float> audio(60 * 16000);
    for (std::size_t i = 0; i < audio.size(); ++i) {
        audio[i] = 0.2f * std::sin(0.01f * static_cast<float>(i)) *
                   std::sin(0.0002f * static_cast<float>(i));
    }
    const DiarizationResult result =
        pipeline->diarize(audio, 16000, Community1SpeakerBounds::inferred());
    EXPECT_EQ(result.numSpeakers, static_cast<std::int64_t>(result.speakerEmbeddings.size()));
    for (const auto& segment : result.segments) {
        EXPECT_LT(segment.speakerId, result.numSpeakers);
        EXPECT_LT(segment.startTime, segment.endTime);
    }
    pipeline->prewarm();

    fs::remove(bundle.folder / "plda.safetensors");
    try {
        Pipeline::fromLocal(bundle.folder.path(), loader);
        ADD_FAILURE();
    } catch (const Community1Error& error) {
        EXPECT_TRUE(error.message().starts_with("missing PLDA weights at ")) << error.message();
        EXPECT_TRUE(error.message().ends_with("plda.safetensors")) << error.message();
    }
}

}  // namespace
}  // namespace ZadidiRIR
