/*
 * Runs the Community-1 stages against scripted networks, so each test decides the scores and
 * vectors and can inspect the inputs the networks received. A bundle folder is written to disk, a
 * registry hands out the two runners, and the stages opened on the folder turn one window of
 * samples into speaker activity per frame and up to three embeddings. The runners read the
 * bundle's fields at call time, so a test may change them between two calls on the same stages.
 * Later tests cover malformed outputs, wrong input lengths and unusual configuration files.
 */
#include "OrvoSpeech/Community1Stages.h"

#include "Community1TestBundle.h"
#include "MLXCommon/Float16.h"
#include "RunnerStandIn.h"
#include "ZadidiRIR/Community1Config.h"
#include "ZadidiRIR/Community1CoreMLModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace OrvoSpeech {
namespace {

namespace fs = std::filesystem;
using MLXCommon::MLFeatures;
using MLXCommon::MLMultiArray;
using ZadidiRIR::Community1Error;
using ZadidiRIR::testing::ScriptedRunner;

// A bundle folder with both networks served by scripted runners: the
// segmentation answers one powerset class per frame from `classes`, the
// embedding answers `vectors` (three of 256 values).
struct ScriptedBundle {
    ZadidiRIR::testing::TemporaryFolder folder;
    // Shared with the registry's factories, so a test still sees the recorded inputs after the
    // stages have taken the same runner. The lambdas set in the constructor capture this, so a
    // bundle must stay where it was built and outlive the stages opened on it.
    std::shared_ptr<ScriptedRunner> segmentation = std::make_shared<ScriptedRunner>();
    std::shared_ptr<ScriptedRunner> embedding = std::make_shared<ScriptedRunner>();
    std::shared_ptr<MLXCommon::MLNetworkRegistry> registry =
        std::make_shared<MLXCommon::MLNetworkRegistry>();
    MLXCommon::CoreMLLoader loader{registry};
    // One class per frame. As the tests below show, 0 is nobody, 1 to 3 are speakers 0 to 2 alone,
    // and 4 is speakers 0 and 1 together.
    std::vector<int> classes = std::vector<int>(589, 0);
    // Three rows of 256 laid end to end: speaker s owns the values from s * 256 up to (s + 1) *
    // 256.
    std::vector<float> vectors = std::vector<float>(768, 0.5f);
    // The names the answers are filed under; they must match the configuration, or the stages
    // report a missing output.
    std::string segOutput = "log_probabilities";
    std::string embOutput = "embedding";

    explicit ScriptedBundle(const std::string& config = ZadidiRIR::testing::linuxBundleManifest) {
        fs::create_directories(folder / "segmentation.mlmodelc");
        fs::create_directories(folder / "embedding.mlmodelc");
        // The stream is a temporary, so the file is closed, and its text written out, by the end
        // of this statement and before anything opens the folder.
        std::ofstream(folder / "config.json") << config;
        registry->registerNetwork(
            ZadidiRIR::Community1CoreMLModels::segmentationNetwork,
            [this](const auto&, const auto&) {
                return std::static_pointer_cast<MLXCommon::MLModel>(segmentation);
            });
        registry->registerNetwork(
            ZadidiRIR::Community1CoreMLModels::embeddingNetwork, [this](const auto&, const auto&) {
                return std::static_pointer_cast<MLXCommon::MLModel>(embedding);
            });
        segmentation->answer = [this](std::size_t, const MLFeatures&) {
            std::vector<float> scores;
            for (int c : classes) {
                // The chosen class gets 2 and the other six get -1, so each row has one clear
                // maximum. 589 rows of 7 make the 4123 values expected further down.
                for (int k = 0; k < 7; ++k) scores.push_back(k == c ? 2.0f : -1.0f);
            }
            return MLFeatures{{segOutput, MLMultiArray{{1, 589, 7}, scores}}};
        };
        embedding->answer = [this](std::size_t, const MLFeatures&) {
            return MLFeatures{{embOutput, MLMultiArray{{1, 3, 256}, vectors}}};
        };
    }
    Community1Stages open() const {
        return Community1Stages(folder.path(), MLXCommon::MLComputeUnits::cpuOnly, loader);
    }
    // The weights the embedding network was given last, per speaker.
    std::vector<std::vector<float>> lastWeights() const {
        // Needs at least one earlier run of the embedding network, since back() on an empty list
        // is undefined. Tests call this only after a window with an active speaker or after embed.
        const auto& weights = embedding->inputs.back().at("weights");
        // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot be used in
        // a function that returns a value.
        EXPECT_EQ(weights.shape, (std::vector<std::int64_t>{1, 3, 589}));
        std::vector<std::vector<float>> out;
        for (int s = 0; s < 3; ++s) {
            out.emplace_back(weights.floats().begin() + s * 589,
                             weights.floats().begin() + (s + 1) * 589);
        }
        return out;
    }
};

// At 16 kHz this is ten seconds. The samples have no influence on the scripted answers; only their
// number matters to the stages.
const std::vector<float> window(160000, 0.01f);

// Builds the expected weights of one speaker: 1 at the listed frames and 0 at the rest. An index
// outside 0 to 588 would write past the end.
std::vector<float> maskOf(const std::vector<int>& frames) {
    std::vector<float> mask(589, 0.0f);
    for (int f : frames) mask[static_cast<std::size_t>(f)] = 1.0f;
    return mask;
}

TEST(Community1Stages, DescribesItsWindows) {
    ScriptedBundle bundle;
    const Community1Stages stages = bundle.open();
    EXPECT_EQ(stages.windowSamples(), 160000);
    // In samples at 16 kHz the step is 270 and the first centre 495. The last of the 589 frames is
    // then centred at 0.0309375 + 588 * 0.016875 = 9.9534375 s, still inside the window.
    EXPECT_EQ(stages.frameStep(), 0.016875);
    EXPECT_EQ(stages.firstFrameCenter(), 0.0309375);
    EXPECT_EQ(stages.localSpeakers(), 3);
    EXPECT_EQ(Community1Stages::framesPerWindow, 589);
    EXPECT_EQ(Community1Stages::bundleFiles(),
              (std::vector<std::string>{"segmentation.mlmodelc/**", "embedding.mlmodelc/**",
                                        "plda.safetensors", "config.json"}));
}

TEST(Community1Stages, ASilentWindowNeverRunsTheEmbeddingNetwork) {
    ScriptedBundle bundle;
    Community1Stages stages = bundle.open();
    const auto result = stages.analyze(window);
    ASSERT_EQ(result.activity.size(), 589u);
    for (const auto& row : result.activity)
        EXPECT_EQ(row, (std::vector<bool>{false, false, false}));
    // Three empty optionals: the list keeps one slot per local speaker even when nobody speaks.
    EXPECT_EQ(result.embeddings, (std::vector<std::optional<std::vector<float>>>(3)));
    EXPECT_TRUE(bundle.embedding->inputs.empty());
    ASSERT_EQ(bundle.segmentation->inputs.size(), 1u);
    EXPECT_EQ(bundle.segmentation->inputs[0].at("waveform").shape,
              (std::vector<std::int64_t>{1, 1, 160000}));
}

// A speaker's clean frames are those where nobody else is active. Three of them are enough to be
// used alone, while two make the stages fall back to all the frames of that speaker, overlaps
// included.
TEST(Community1Stages, ChoosesCleanOrFullMasksAndKeepsFiniteEmbeddingsOfActiveSpeakers) {
    ScriptedBundle bundle;
    // Speaker 0 alone in frames 0-2 and with speaker 1 in frames 10-12;
    // speaker 1 otherwise alone only in frames 20-21; speaker 2 never.
    bundle.classes[0] = bundle.classes[1] = bundle.classes[2] = 1;
    bundle.classes[10] = bundle.classes[11] = bundle.classes[12] = 4;
    bundle.classes[20] = bundle.classes[21] = 2;
    // A rising ramp makes the three rows differ, so a row taken from the wrong offset is noticed:
    // speaker 1 must get 0.256 to 0.511.
    for (int i = 0; i < 768; ++i) bundle.vectors[static_cast<std::size_t>(i)] = 0.001f * i;
    Community1Stages stages = bundle.open();
    const auto result = stages.analyze(window);
    EXPECT_EQ(result.activity[0], (std::vector<bool>{true, false, false}));
    EXPECT_EQ(result.activity[11], (std::vector<bool>{true, true, false}));
    EXPECT_EQ(result.activity[21], (std::vector<bool>{false, true, false}));
    const auto weights = bundle.lastWeights();
    EXPECT_EQ(weights[0], maskOf({0, 1, 2}));             // three clean frames
    EXPECT_EQ(weights[1], maskOf({10, 11, 12, 20, 21}));  // two clean: the full mask
    EXPECT_EQ(weights[2], maskOf({}));
    ASSERT_TRUE(result.embeddings[0]);
    ASSERT_TRUE(result.embeddings[1]);
    EXPECT_EQ(*result.embeddings[1],
              std::vector<float>(bundle.vectors.begin() + 256, bundle.vectors.begin() + 512));
    EXPECT_FALSE(result.embeddings[2]);  // finite, but never active

    // A non-finite value drops that speaker's embedding only.
    bundle.vectors[300] = std::numeric_limits<float>::quiet_NaN();
    // Index 5 lies in the row of speaker 0 and index 300 in that of speaker 1, so both embeddings
    // go.
    bundle.vectors[5] = std::numeric_limits<float>::infinity();
    const auto dropped = stages.analyze(window);
    EXPECT_FALSE(dropped.embeddings[0]);
    EXPECT_FALSE(dropped.embeddings[1]);
    // Only the row of speaker 0 is finite again; the NaN at 300 stays, which shows that the rows
    // are judged separately and that the earlier drop left no trace.
    bundle.vectors[5] = 0;
    EXPECT_TRUE(stages.analyze(window).embeddings[0]);
}

// Unlike analyze, embed runs the network even for an all-zero mask and hands back a NaN instead of
// dropping the vector. The caller's mask goes in as the first speaker's weights, the other two
// rows are zeros, and the first 256 values are the result.
TEST(Community1Stages, EmbedsAMaskedWindowAsTheNetworkGivesIt) {
    ScriptedBundle bundle;
    bundle.vectors[3] = std::numeric_limits<float>::quiet_NaN();
    Community1Stages stages = bundle.open();
    const std::vector<float> zeros(589, 0.0f);
    const std::vector<float> first = stages.embed(window, zeros);
    ASSERT_EQ(first.size(), 256u);
    EXPECT_TRUE(std::isnan(first[3]));
    EXPECT_EQ(first[0], 0.5f);
    const auto weights = bundle.lastWeights();
    EXPECT_EQ(weights[0], zeros);
    std::vector<float> mask(589, 0.0f);
    // A fractional weight must arrive unchanged, neither rounded to 0 or 1 nor scaled.
    mask[7] = 0.25f;
    (void)stages.embed(window, mask);
    EXPECT_EQ(bundle.lastWeights()[0], mask);
    EXPECT_EQ(bundle.lastWeights()[1], zeros);
    EXPECT_EQ(bundle.lastWeights()[2], zeros);
}

// Runs the body and returns the text of its Community1Error, falling back to what() when the
// message is empty. Any other exception passes through and fails the test. When nothing is thrown,
// stage keeps its former value, so check the returned text as well.
std::string reasonOf(const std::function<void()>& body, std::string* stage = nullptr) {
    try {
        body();
    } catch (const Community1Error& error) {
        if (stage) *stage = error.stage();
        return error.message().empty() ? error.what() : error.message();
    }
    return "(nothing thrown)";
}

TEST(Community1Stages, ReportsUnusableOutputsAndWindows) {
    ScriptedBundle bundle;
    Community1Stages stages = bundle.open();
    std::string stage;
    bundle.segmentation->answer = [](std::size_t, const MLFeatures&) {
        // One value short of 589 * 7 = 4123. The count is what gets checked, not the shape: a flat
        // array of 768 is accepted as an embedding answer at the end of this test.
        return MLFeatures{{"log_probabilities", MLMultiArray{{4122}, std::vector<float>(4122)}}};
    };
    EXPECT_EQ(reasonOf([&] { (void)stages.analyze(window); }, &stage),
              "expected 4123 values, got 4122");
    EXPECT_EQ(stage, "output");
    bundle.segmentation->answer = [](std::size_t, const MLFeatures&) {
        return MLFeatures{{"other", MLMultiArray{{4123}, std::vector<float>(4123)}}};
    };
    EXPECT_EQ(reasonOf([&] { (void)stages.analyze(window); }, &stage), "missing output");
    EXPECT_EQ(stage, "segmentation");
    bundle.segmentation->answer = [](std::size_t, const MLFeatures&) {
        return MLFeatures{
            {"log_probabilities", MLMultiArray{{4123}, std::vector<std::int32_t>(4123)}}};
    };
    EXPECT_EQ(reasonOf([&] { (void)stages.analyze(window); }), "unsupported type 131104");
    // Half precision is widened.
    bundle.segmentation->answer = [](std::size_t, const MLFeatures&) {
        std::vector<MLXCommon::Float16> scores(4123, MLXCommon::Float16::fromFloat(0.0f));
        // Frame 1 starts at index 7, and class 3 within it is speaker 2 alone.
        scores[7 + 3] = MLXCommon::Float16::fromFloat(1.0f);  // frame 1: speaker 2
        return MLFeatures{{"log_probabilities", MLMultiArray{{1, 589, 7}, scores}}};
    };
    EXPECT_EQ(stages.analyze(window).activity[1], (std::vector<bool>{false, false, true}));

    bundle.embedding->answer = [](std::size_t, const MLFeatures&) {
        return MLFeatures{{"embedding", MLMultiArray{{767}, std::vector<float>(767)}}};
    };
    EXPECT_EQ(reasonOf([&] { (void)stages.embed(window, std::vector<float>(589)); }),
              "expected 768 values, got 767");
    // One sample short. The stage is "input" here, where the short network answer above gave
    // "output".
    EXPECT_EQ(reasonOf([&] { (void)stages.analyze(std::vector<float>(159999)); }, &stage),
              "expected 160000 samples, got 159999");
    EXPECT_EQ(stage, "input");
    EXPECT_EQ(reasonOf([&] { (void)stages.embed(window, std::vector<float>(588)); }),
              "expected 589 mask values, got 588");
    // The analyzer stays usable.
    bundle.embedding->answer = [](std::size_t, const MLFeatures&) {
        return MLFeatures{{"embedding", MLMultiArray{{768}, std::vector<float>(768, 1.0f)}}};
    };
    EXPECT_EQ(stages.embed(window, std::vector<float>(589)), std::vector<float>(256, 1.0f));
}

TEST(Community1Stages, ReadsItsNamesLeniently) {
    struct Case {
        const char* config;
        // Listed as segmentation input and output, then embedding waveform, weights and output.
        Community1Stages::Names names;
        const char* model;
    };
    const Community1Stages::Names defaults;
    const Case cases[] = {
        {R"({"embedding": {"output_name": "e"}})",
         {"waveform", "log_probabilities", "waveform", "weights", "e"},
         "pyannote-community-1/embedding@unknown"},
        {R"({"segmentation": {"input_name": "x", "output_name": "y"},
             "embedding": {"waveform_input_name": "w", "weights_input_name": 3},
             "source_revision": "abcdefghij"})",
         {"x", "y", "w", "weights", "embedding"},
         "pyannote-community-1/embedding@abcdefg"},
        {R"({"segmentation": "flat", "source_revision": 12})", defaults,
         "pyannote-community-1/embedding@unknown"},
        {R"({"source_revision": "abc"})", defaults, "pyannote-community-1/embedding@abc"},
        {R"([1, 2, 3])", defaults, "pyannote-community-1/embedding@unknown"},
    };
    // A value of the wrong JSON type counts as absent: the number 3 leaves "weights" in place, and
    // a revision of 12 reads as unknown. A revision is cut to seven characters, so "abcdefghij"
    // becomes "abcdefg" while "abc" stays whole. Even an array at the top level gives the
    // defaults.
    for (const Case& c : cases) {
        ScriptedBundle bundle(c.config);
        bundle.segOutput = c.names.segOutput;
        bundle.embOutput = c.names.embOutput;
        // One frame of speech is enough to make the embedding network run; in silence its inputs
        // would stay empty and the lookups below would fail.
        bundle.classes[0] = 1;
        Community1Stages stages = bundle.open();
        EXPECT_EQ(stages.names(), c.names) << c.config;
        EXPECT_EQ(stages.embeddingModel(), c.model) << c.config;
        // The names are the ones the networks are asked with.
        EXPECT_TRUE(stages.analyze(window).embeddings[0]) << c.config;
        EXPECT_EQ(bundle.segmentation->inputs[0].count(c.names.segInput), 1u);
        EXPECT_EQ(bundle.embedding->inputs[0].count(c.names.embWaveform), 1u);
        EXPECT_EQ(bundle.embedding->inputs[0].count(c.names.embWeights), 1u);
    }
    // Leniency ends at text that is not JSON or a file that is absent.
    EXPECT_THROW(ScriptedBundle("{not json").open(), Community1Error);
    ScriptedBundle missing;
    fs::remove(missing.folder / "config.json");
    EXPECT_THROW(missing.open(), Community1Error);
    ScriptedBundle noNetwork;
    // The directory is empty, so a plain remove deletes it. The error then comes from the model
    // loader and has another type, although the registry could still serve the network.
    fs::remove(noNetwork.folder / "embedding.mlmodelc");
    EXPECT_THROW(noNetwork.open(), MLXCommon::ModelRunnerError);
}

}  // namespace
}  // namespace OrvoSpeech
