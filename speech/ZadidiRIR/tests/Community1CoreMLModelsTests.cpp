#include "RunnerStandIn.h"
#include "ZadidiRIR/Community1Config.h"
#include "ZadidiRIR/Community1CoreMLModels.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace ZadidiRIR {
namespace {

namespace fs = std::filesystem;
using MLXCommon::Float16;
using MLXCommon::MLFeatures;
using MLXCommon::MLMultiArray;
using testing::ScriptedRunner;
using Rows = std::vector<std::vector<float>>;

const char* manifestText = R"({
  "model_type": "pyannote-community-1-coreml", "sample_rate": 16000,
  "segmentation": {"model": "seg.mlmodelc", "input_name": "audio", "output_name": "logits"},
  "embedding": {"model": "emb.mlmodelc", "waveform_input_name": "wave",
                "weights_input_name": "masks", "output_name": "vectors"},
  "plda": {"dimension": 128, "weights": "plda.safetensors"}})";

// A bundle folder with both network folders, stand-ins registered under the
// runner's Community-1 names.
struct Bundle {
    testing::TemporaryFolder folder;
    std::shared_ptr<ScriptedRunner> segmentation = std::make_shared<ScriptedRunner>();
    std::shared_ptr<ScriptedRunner> embedding = std::make_shared<ScriptedRunner>();
    std::shared_ptr<MLXCommon::MLNetworkRegistry> registry =
        std::make_shared<MLXCommon::MLNetworkRegistry>();
    MLXCommon::CoreMLLoader loader{registry};
    std::vector<MLXCommon::MLComputeUnits> units;

    explicit Bundle(bool registered = true) {
        std::ofstream(folder / "config.json") << manifestText;
        fs::create_directories(folder / "seg.mlmodelc");
        fs::create_directories(folder / "emb.mlmodelc");
        if (!registered) return;
        for (auto [name, runner] :
             {std::pair{Community1CoreMLModels::segmentationNetwork, segmentation},
              std::pair{Community1CoreMLModels::embeddingNetwork, embedding}}) {
            registry->registerNetwork(name, [this, runner](const fs::path&, const auto& c) {
                units.push_back(c.computeUnits);
                return std::static_pointer_cast<MLXCommon::MLModel>(runner);
            });
        }
    }
    Community1CoreMLModels open() const {
        return Community1CoreMLModels(folder.path(), Community1BundleManifest::load(folder.path()),
                                      MLXCommon::MLComputeUnits::cpuAndNeuralEngine, loader);
    }
    void answerSegmentation(MLMultiArray array) {
        segmentation->answer = [array](std::size_t, const MLFeatures&) {
            return MLFeatures{{"logits", array}};
        };
    }
};

std::string failure(const std::function<void()>& call) {
    try {
        call();
    } catch (const Community1Error& error) {
        return error.errorDescription();
    }
    return "no error";
}

const std::vector<float> window(160000, 0.25f);

// Frame f's largest score is class f % 7, values small integers that every
// float width holds exactly.
std::vector<double> classScores() {
    std::vector<double> scores(589 * 7);
    for (std::size_t f = 0; f < 589; ++f) {
        for (std::size_t k = 0; k < 7; ++k) scores[f * 7 + k] = static_cast<double>(k % 3) - 4.0;
        scores[f * 7 + f % 7] = 5.0;
    }
    return scores;
}

Rows expectedRows() {
    Rows rows;
    for (std::size_t f = 0; f < 589; ++f) {
        const auto& active = Community1CoreMLModels::powersetSpeakers()[f % 7];
        rows.push_back({active[0] ? 1.0f : 0.0f, active[1] ? 1.0f : 0.0f, active[2] ? 1.0f : 0.0f});
    }
    return rows;
}

TEST(Community1CoreMLModels, SegmentationRowsAreTheSameForEveryFloatOutput) {
    Bundle bundle;
    const Community1CoreMLModels models = bundle.open();
    const std::vector<double> scores = classScores();
    std::vector<float> singles(scores.begin(), scores.end());
    std::vector<Float16> halves;
    for (double v : scores) halves.push_back(Float16::fromFloat(static_cast<float>(v)));
    // Class-major storage read through strides gives the frame-major order.
    std::vector<float> transposed(scores.size());
    for (std::size_t f = 0; f < 589; ++f) {
        for (std::size_t k = 0; k < 7; ++k) transposed[k * 589 + f] = singles[f * 7 + k];
    }
    const std::vector<MLMultiArray> outputs{
        MLMultiArray{{1, 589, 7}, singles}, MLMultiArray{{1, 589, 7}, halves},
        MLMultiArray{{1, 589, 7}, scores}, MLMultiArray{{1, 589, 7}, transposed, {0, 1, 589}}};
    for (const MLMultiArray& output : outputs) {
        bundle.answerSegmentation(output);
        EXPECT_EQ(models.segment(window), expectedRows()) << static_cast<int>(output.dataType());
    }
    const MLMultiArray& input = bundle.segmentation->inputs.at(0).at("audio");
    EXPECT_EQ(input.shape, (std::vector<std::int64_t>{1, 1, 160000}));
    EXPECT_EQ(input.floats(), window);
    EXPECT_EQ(bundle.units, (std::vector<MLXCommon::MLComputeUnits>(
                                2, MLXCommon::MLComputeUnits::cpuAndNeuralEngine)));
}

TEST(Community1CoreMLModels, EveryPowersetClassSwitchesOnItsSpeakers) {
    const std::vector<std::array<bool, 3>> table{
        {false, false, false}, {true, false, false}, {false, true, false}, {false, false, true},
        {true, true, false},   {true, false, true},  {false, true, true}};
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_EQ(Community1CoreMLModels::powersetSpeakers()[k], table[k]);

    using C = Community1CoreMLModels;
    EXPECT_EQ(C::powersetClass(std::vector<float>(7, 0.5f)), 0);
    EXPECT_EQ(C::powersetClass(std::vector<float>{0, 1, 3, 2, 3, 1, 0}), 2);
    EXPECT_EQ(C::powersetClass(std::vector<float>{0, 1, 3, 2, 3, 1, 3.5f}), 6);
    EXPECT_EQ(C::powersetClass(std::vector<float>{-1, -2, -3, -4, -5, -6, -7}), 0);

    // Through the network: all-equal frames are nobody, a 2-4 tie is speaker 1.
    Bundle bundle;
    const Community1CoreMLModels models = bundle.open();
    std::vector<float> scores(589 * 7, 1.0f);
    scores[7 * 1 + 2] = 4.0f;
    scores[7 * 1 + 4] = 4.0f;
    bundle.answerSegmentation(MLMultiArray{{589, 7}, scores});
    const Rows rows = models.segment(window);
    EXPECT_EQ(rows[0], (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(rows[1], (std::vector<float>{0, 1, 0}));
}

TEST(Community1CoreMLModels, OutputsThatCannotBeReadAreTypedErrors) {
    Bundle bundle;
    const Community1CoreMLModels models = bundle.open();
    const struct {
        MLMultiArray output;
        std::string name;
        std::string text;
    } cases[] = {
        {MLMultiArray{{589, 7}, std::vector<std::int32_t>(4123)}, "logits",
         "Community-1 segmentation inference failed: unsupported Core ML output type 131104"},
        {MLMultiArray{{4122}, std::vector<float>(4122)}, "logits",
         "Community-1 segmentation inference failed: expected 4123 output values, got 4122"},
        {MLMultiArray{{4123}, std::vector<float>(4123)}, "scores",
         "Community-1 segmentation inference failed: missing 'logits' output"},
    };
    for (const auto& c : cases) {
        bundle.segmentation->answer = [&](std::size_t, const MLFeatures&) {
            return MLFeatures{{c.name, c.output}};
        };
        EXPECT_EQ(failure([&] { models.segment(window); }), c.text);
    }
    // Storage shorter than its strides reach is refused, not read past.
    bundle.answerSegmentation(MLMultiArray{{589, 7}, std::vector<float>(100), {7, 1}});
    EXPECT_NE(failure([&] { models.segment(window); }), "no error");

    // A prediction's own error passes through, and the models stay usable.
    bundle.segmentation->answer = [](std::size_t, const MLFeatures&) -> MLFeatures {
        throw std::out_of_range("runner broke");
    };
    EXPECT_THROW(models.segment(window), std::out_of_range);
    bundle.answerSegmentation(MLMultiArray{{589, 7}, std::vector<float>(4123)});
    EXPECT_EQ(models.segment(window).size(), 589u);

    bundle.embedding->answer = [](std::size_t, const MLFeatures&) {
        return MLFeatures{{"vectors", MLMultiArray{{767}, std::vector<float>(767)}}};
    };
    EXPECT_EQ(failure([&] {
                  models.embed(window, Rows(589, {0, 0, 0}));
              }),
              "Community-1 embedding inference failed: expected 768 output values, got 767");
}

TEST(Community1CoreMLModels, WrongWindowsAndMasksFailBeforeAnyPrediction) {
    Bundle bundle;
    const Community1CoreMLModels models = bundle.open();
    for (std::size_t samples : {159999u, 160001u}) {
        const std::vector<float> audio(samples);
        const std::string count = std::to_string(samples);
        EXPECT_EQ(
            failure([&] { models.segment(audio); }),
            "Community-1 segmentation inference failed: expected 160000 samples, got " + count);
        EXPECT_EQ(failure([&] {
                      models.embed(audio, Rows(589, {0, 0, 0}));
                  }),
                  "Community-1 embedding inference failed: expected 160000 samples, got " + count);
    }
    Rows shortRow(589, {0, 0, 0});
    shortRow[300] = {1, 0};
    for (const Rows& masks : {Rows(588, {0, 0, 0}), Rows(590, {0, 0, 0}), shortRow}) {
        EXPECT_EQ(failure([&] { models.embed(window, masks); }),
                  "Community-1 embedding inference failed: expected masks shaped [589, 3]");
    }
    EXPECT_TRUE(bundle.segmentation->inputs.empty());
    EXPECT_TRUE(bundle.embedding->inputs.empty());
}

TEST(Community1CoreMLModels, EachSpeakerIsWeighedByItsCleanOrFullMask) {
    Bundle bundle;
    const Community1CoreMLModels models = bundle.open();
    std::vector<float> answer(768);
    for (std::size_t i = 0; i < answer.size(); ++i) answer[i] = static_cast<float>(i) * 0.5f - 7.0f;
    bundle.embedding->answer = [&](std::size_t, const MLFeatures&) {
        return MLFeatures{{"vectors", MLMultiArray{{1, 3, 256}, answer}}};
    };

    // Speaker 0: 3 frames alone and 2 beside speaker 1 (clean mask).
    // Speaker 1: 2 frames alone and those 2 overlapping (full mask).
    // Speaker 2: only beside speaker 1 at frame 20 (full mask).
    Rows masks(589, {0, 0, 0});
    for (std::size_t f : {0u, 1u, 2u}) masks[f] = {1, 0, 0};
    for (std::size_t f : {10u, 11u}) masks[f] = {1, 1, 0};
    for (std::size_t f : {12u, 13u}) masks[f] = {0, 1, 0};
    masks[20] = {0, 1, 1};
    std::vector<float> expected(3 * 589, 0.0f);
    for (std::size_t f : {0u, 1u, 2u}) expected[f] = 1;
    for (std::size_t f : {10u, 11u, 12u, 13u, 20u}) expected[589 + f] = 1;
    expected[2 * 589 + 20] = 1;

    const Rows embeddings = models.embed(window, masks);
    const MLFeatures& sent = bundle.embedding->inputs.at(0);
    EXPECT_EQ(sent.at("masks").shape, (std::vector<std::int64_t>{1, 3, 589}));
    EXPECT_EQ(sent.at("masks").floats(), expected);
    EXPECT_EQ(sent.at("wave").shape, (std::vector<std::int64_t>{1, 1, 160000}));
    EXPECT_EQ(sent.at("wave").floats(), window);
    // Three vectors as the network gave them, not normalised.
    ASSERT_EQ(embeddings.size(), 3u);
    for (std::size_t s = 0; s < 3; ++s) {
        EXPECT_EQ(embeddings[s],
                  std::vector<float>(answer.begin() + s * 256, answer.begin() + (s + 1) * 256));
    }

    // A speaker who never speaks is still embedded, with zeros; soft values
    // pass into the clean mask unchanged.
    Rows soft(589, {0, 0, 0});
    for (std::size_t f = 0; f < 5; ++f) soft[f] = {0.5f, 0, 0};
    models.embed(window, soft);
    std::vector<float> softExpected(3 * 589, 0.0f);
    for (std::size_t f = 0; f < 5; ++f) softExpected[f] = 0.5f;
    EXPECT_EQ(bundle.embedding->inputs.at(1).at("masks").floats(), softExpected);
}

TEST(Community1CoreMLModels, LoadFailuresNameTheStage) {
    {
        Bundle bundle;
        fs::remove(bundle.folder / "seg.mlmodelc");
        const std::string text = failure([&] { bundle.open(); });
        EXPECT_TRUE(text.starts_with("Invalid Community-1 bundle: missing segmentation model at "))
            << text;
        EXPECT_TRUE(text.ends_with("seg.mlmodelc")) << text;
        EXPECT_TRUE(bundle.units.empty());
    }
    {
        Bundle bundle;
        fs::remove(bundle.folder / "emb.mlmodelc");
        const std::string text = failure([&] { bundle.open(); });
        EXPECT_TRUE(text.starts_with("Invalid Community-1 bundle: missing embedding model at "))
            << text;
        EXPECT_TRUE(text.ends_with("emb.mlmodelc")) << text;
    }
    {
        Bundle bundle(false);
        EXPECT_EQ(failure([&] { bundle.open(); }),
                  "Invalid Community-1 bundle: could not load segmentation model: Model "
                  "'community1-segmentation' is not available on this platform");
    }
    {
        // The bundle's folder names alone do not reach the Community-1 networks.
        Bundle bundle(false);
        bundle.registry->registerNetwork("seg", [&](const fs::path&, const auto&) {
            return std::static_pointer_cast<MLXCommon::MLModel>(bundle.segmentation);
        });
        EXPECT_NE(failure([&] { bundle.open(); }), "no error");
    }
    {
        Bundle bundle(false);
        bundle.registry->registerNetwork(
            Community1CoreMLModels::segmentationNetwork, [&](const fs::path&, const auto&) {
                return std::static_pointer_cast<MLXCommon::MLModel>(bundle.segmentation);
            });
        bundle.registry->registerNetwork(
            Community1CoreMLModels::embeddingNetwork,
            [](const fs::path&, const auto&) -> std::shared_ptr<MLXCommon::MLModel> {
                throw std::runtime_error("weights are torn");
            });
        EXPECT_EQ(failure([&] { bundle.open(); }),
                  "Invalid Community-1 bundle: could not load embedding model: weights are torn");
    }
}

}  // namespace
}  // namespace ZadidiRIR
