/*
 * Runs the speaker embedding model against a scripted runner instead of a network. Bundle writes a
 * config.json, and its loader hands the model the same runner object the test holds, so a test can
 * change the answer after loading and read back what the network was given. The tests follow the
 * model's stages: checking the audio and fitting it to 96000 samples, normalising or refusing the
 * output, and loading from a folder. Failures are mostly compared by their text, so a reworded
 * message breaks them.
 */
#include "AudioCommon/AudioModelError.h"
#include "RunnerStandIn.h"
#include "ZadidiRIR/ReDimNet2SpeakerModel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ZadidiRIR {
namespace {

using AudioCommon::AudioModelError;
using MLXCommon::MLFeatures;
using MLXCommon::MLMultiArray;

nlohmann::json goodSpeakerConfig() {
    return {{"model_type", "redimnet2-b6-speaker-coreml"},
            {"sample_rate", 16000},
            {"input_samples", 96000},
            {"embedding_dimension", 192},
            {"input_name", "audio"},
            {"output_name", "embedding"},
            {"compiled_model", "ReDimNet2B6.mlmodelc"}};
}

// A bundle folder with its configuration and a stand-in answering 192
// values (3, 4, 0, ...) unless told otherwise.
struct Bundle {
    testing::StandInBundle bundle{"ReDimNet2B6.mlmodelc"};

    Bundle() {
        write(goodSpeakerConfig().dump());
        answerWith(MLMultiArray{{1, 192}, embedding(192)});
    }
    // Element 0 is written unconditionally, so count must be at least 1. The vector has length 5,
    // which makes the normalised values 3/5 = 0.6 and 4/5 = 0.8.
    static std::vector<float> embedding(std::size_t count) {
        std::vector<float> values(count, 0.0f);
        values[0] = 3.0f;
        if (count > 1) values[1] = 4.0f;
        return values;
    }
    void write(const std::string& config) const {
        std::ofstream(bundle.folder / "config.json") << config;
    }
    // Takes effect on a model that is already loaded, because the runner is shared and calls its
    // script at each prediction. Inputs recorded so far are kept.
    void answerWith(MLMultiArray output) const {
        bundle.runner->answer = [output](std::size_t, const MLFeatures&) {
            return MLFeatures{{"embedding", output}};
        };
    }
    std::shared_ptr<ReDimNet2SpeakerModel> load() const {
        return ReDimNet2SpeakerModel::fromFolder(bundle.folder.path(), "kestrova/redimnet",
                                                 bundle.loader);
    }
    // Needs at least one prediction before it. The reference points into the recorded inputs,
    // which the next prediction may relocate, so fetch it again after each call.
    const std::vector<float>& lastInput() const {
        return bundle.runner->inputs.back().at("audio").floats();
    }
};

// Catches AudioModelError alone; another exception type escapes and fails the test. When nothing
// is thrown, the failure is recorded and a placeholder returned, so the caller's comparisons still
// have an error to read.
AudioModelError modelErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const AudioModelError& error) {
        return error;
    }
    ADD_FAILURE() << "no error";
    return AudioModelError::invalidConfiguration("none", "none");
}

// The first 30011 samples all have different values, so audio tiled or cropped at a wrong offset
// shows up as a wrong value.
std::vector<float> slowSawtooth(std::size_t count) {
    std::vector<float> audio(count);
    for (std::size_t i = 0; i < count; ++i) audio[i] = static_cast<float>(i % 30011) * 1e-5f;
    return audio;
}

TEST(ReDimNet2SpeakerModel, AudioIsCheckedThenTiledOrCentreCroppedToSixSeconds) {
    const Bundle b;
    auto model = b.load();

    // One sample under the minimum of 32000. 31999 / 16000 = 1.99994 is printed as 2.00, hence the
    // odd message below.
    const std::vector<float> short2s = slowSawtooth(31999);
    const auto tooShort = modelErrorOf([&] { model->embed(short2s, 16000); });
    EXPECT_EQ(tooShort.kind(), AudioModelError::Kind::invalidConfiguration);
    EXPECT_EQ(tooShort.reason(),
              "speaker identity requires at least 2.0 seconds of clean audio (received 2.00 "
              "seconds)");
    // Loading does not run the network, and the short clip was refused before a prediction.
    EXPECT_TRUE(b.bundle.runner->inputs.empty());
    EXPECT_EQ(model->embedShortUtterance(short2s, 16000).size(), 192u);
    EXPECT_EQ(modelErrorOf([&] { model->embedShortUtterance(slowSawtooth(9599), 16000); }).reason(),
              "speaker identity requires at least 0.6 seconds of clean audio (received 0.60 "
              "seconds)");

    // 9600 samples repeat ten times to fill 96000. The indices checked are the first sample, both
    // sides of the first seam, a point in the seventh copy (57601 % 9600 = 1) and the last sample.
    const std::vector<float> tenth = slowSawtooth(9600);
    model->embedShortUtterance(tenth, 16000);
    ASSERT_EQ(b.lastInput().size(), 96000u);
    for (std::size_t j : {0u, 9599u, 9600u, 57601u, 95999u})
        EXPECT_EQ(b.lastInput()[j], tenth[j % 9600]);
    EXPECT_EQ(b.bundle.runner->inputs.back().at("audio").shape,
              (std::vector<std::int64_t>{1, 96000}));

    // Each sample holds its own index, so the ends of the crop can be read off. Of the 100001 -
    // 96000 = 4001 surplus samples, 2000 go at the front and 2001 at the end, leaving 2000 to
    // 97999.
    std::vector<float> longer = slowSawtooth(100001);
    for (std::size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<float>(i);
    model->embed(longer, 16000);
    EXPECT_EQ(b.lastInput().front(), 2000.0f);
    EXPECT_EQ(b.lastInput().back(), 97999.0f);
    const std::vector<float> exact = slowSawtooth(96000);
    model->embed(exact, 16000);
    EXPECT_EQ(b.lastInput(), exact);

    // The length is checked before the samples.
    std::vector<float> broken = slowSawtooth(40000);
    broken[123] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(modelErrorOf([&] { model->embed(broken, 16000); }).reason(),
              "audio contains a non-finite sample");
    broken.resize(100);
    EXPECT_NE(modelErrorOf([&] { model->embed(broken, 16000); }).reason().find("at least 2.0"),
              std::string::npos);
    broken = slowSawtooth(40000);
    broken[7] = std::numeric_limits<float>::infinity();
    EXPECT_EQ(modelErrorOf([&] { model->embed(broken, 16000); }).reason(),
              "audio contains a non-finite sample");

    EXPECT_EQ(modelErrorOf([&] { model->embed(exact, 0); }).reason(),
              "sample rate must be greater than zero");
    // 8 kHz is brought to 16 kHz first: 2 s become enough.
    const std::size_t before = b.bundle.runner->inputs.size();
    // Taken as 16 kHz audio these samples would last 1 s and be refused; resampled they number
    // 32000, exactly the minimum.
    EXPECT_EQ(model->embed(slowSawtooth(16000), 8000).size(), 192u);
    EXPECT_EQ(b.bundle.runner->inputs.size(), before + 1);
}

TEST(ReDimNet2SpeakerModel, OutputsAreUnitLengthOrRefusedWithTheirReasons) {
    const Bundle b;
    auto model = b.load();
    const std::vector<float> embedding = model->embed(slowSawtooth(96000), 16000);
    ASSERT_EQ(embedding.size(), 192u);
    EXPECT_FLOAT_EQ(embedding[0], 0.6f);
    EXPECT_FLOAT_EQ(embedding[1], 0.8f);
    EXPECT_NEAR(ReDimNet2SpeakerModel::cosineSimilarity(embedding, embedding), 1.0f, 1e-6f);
    EXPECT_EQ(ReDimNet2SpeakerModel::cosineSimilarity(embedding, {}), 0.0f);
    EXPECT_EQ(ReDimNet2SpeakerModel::cosineSimilarity(embedding, std::vector<float>(191, 1.0f)),
              0.0f);
    EXPECT_EQ(ReDimNet2SpeakerModel::cosineSimilarity(embedding, std::vector<float>(192, 0.0f)),
              0.0f);

    std::vector<float> nonFinite = Bundle::embedding(192);
    nonFinite[100] = std::numeric_limits<float>::quiet_NaN();
    // The last two cases count as a missing output: 191 values are the wrong size, and 192
    // integers have the right shape but the wrong element type.
    const std::pair<MLMultiArray, const char*> cases[] = {
        {MLMultiArray{{1, 192}, nonFinite}, "model returned a non-finite embedding"},
        {MLMultiArray{{1, 192}, std::vector<float>(192, 0.0f)}, "model returned a zero embedding"},
        {MLMultiArray{{1, 191}, Bundle::embedding(191)},
         "missing 192-dimensional 'embedding' output"},
        {MLMultiArray{{1, 192}, std::vector<std::int32_t>(192, 1)},
         "missing 192-dimensional 'embedding' output"},
    };
    for (const auto& [output, reason] : cases) {
        SCOPED_TRACE(reason);
        b.answerWith(output);
        const auto error = modelErrorOf([&] { model->embed(slowSawtooth(96000), 16000); });
        EXPECT_EQ(error.kind(), AudioModelError::Kind::inferenceFailed);
        EXPECT_EQ(error.userDescription(),
                  std::string("Inference failed during ReDimNet2 speaker identity: ") + reason);
    }
    // Half precision is read by its type.
    MLMultiArray half = MLMultiArray::zeros({1, 192}, MLXCommon::MLMultiArrayDataType::float16);
    // Zeros in half precision get as far as the zero check. A type that was not accepted would
    // give the missing output reason, as the integers did above.
    b.answerWith(half);
    EXPECT_EQ(modelErrorOf([&] { model->embed(slowSawtooth(96000), 16000); }).reason(),
              "model returned a zero embedding");
    b.bundle.runner->answer = [](std::size_t, const MLFeatures&) -> MLFeatures {
        throw std::runtime_error("graph");
    };
    EXPECT_EQ(modelErrorOf([&] { model->prewarm(); }).reason(), "graph");
    b.answerWith(MLMultiArray{{1, 192}, Bundle::embedding(192)});
    model->prewarm();
    // The warm-up input is a quiet sine. Index 1 is compared because sin(0) is 0 at any frequency;
    // the value here is about 0.01 * 0.0679 = 0.00068.
    EXPECT_NEAR(b.lastInput()[1], 0.01f * std::sin(1086.991f / 16000.0f), 1e-9f);
}

TEST(ReDimNet2SpeakerModel, LoadingNeedsTheExactConfigurationAndARegisteredNetwork) {
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
    };
    // Each entry spoils one field. 16000.0 equals 16000 in value, so refusing it takes a check of
    // the JSON type and not just a comparison.
    const Case cases[] = {
        {"model type", [](auto& j) { j["model_type"] = "redimnet2-b5-speaker-coreml"; }},
        {"rate", [](auto& j) { j["sample_rate"] = 8000; }},
        {"rate as a float", [](auto& j) { j["sample_rate"] = 16000.0; }},
        {"input samples", [](auto& j) { j["input_samples"] = 48000; }},
        {"input samples as text", [](auto& j) { j["input_samples"] = "96000"; }},
        {"dimension", [](auto& j) { j["embedding_dimension"] = 256; }},
        {"input name", [](auto& j) { j["input_name"] = "wave"; }},
        {"output name", [](auto& j) { j["output_name"] = "embeddings"; }},
        {"compiled model", [](auto& j) { j["compiled_model"] = "../ReDimNet2B6.mlmodelc"; }},
        {"missing key", [](auto& j) { j.erase("output_name"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bundle b;
        nlohmann::json config = goodSpeakerConfig();
        c.change(config);
        b.write(config.dump());
        const auto error = modelErrorOf([&] { b.load(); });
        EXPECT_EQ(error.kind(), AudioModelError::Kind::modelLoadFailed);
        EXPECT_EQ(error.reason(), "Missing or incompatible config.json");
        // Rethrowing a null exception_ptr is undefined behaviour, so the test has to stop here if
        // there is no cause.
        ASSERT_TRUE(error.underlying());
        EXPECT_THROW(std::rethrow_exception(error.underlying()), std::exception);
    }
    {
        const Bundle b;
        nlohmann::json config = goodSpeakerConfig();
        config["input_samples"] = 48000;
        b.write(config.dump());
        try {
            // A mismatch and a missing file share the outer reason, and the cause underneath tells
            // what went wrong. A cause of another type escapes the catch and fails the test.
            std::rethrow_exception(modelErrorOf([&] { b.load(); }).underlying());
        } catch (const AudioModelError& mismatch) {
            EXPECT_EQ(mismatch.userDescription(),
                      "Invalid configuration for 'ReDimNet2-B6': config.json does not match the "
                      "compiled identity runtime");
        }
        std::filesystem::remove(b.bundle.folder / "config.json");
        EXPECT_EQ(modelErrorOf([&] { b.load(); }).reason(), "Missing or incompatible config.json");
    }

    // On this platform nothing is registered for the bundle.
    const Bundle b;
    std::ofstream(b.bundle.folder / "ReDimNet2B6.mlmodelc" / "model.mil") << "graph";
    std::vector<std::pair<double, std::string>> reports;
    const auto error = modelErrorOf([&] {
        // noBackend() has an empty registry, so the load fails for want of a network even though
        // b's own loader has one registered.
        ReDimNet2SpeakerModel::fromPretrained(
            testing::noBackend(), std::string(ReDimNet2SpeakerModel::defaultModelId),
            b.bundle.folder.path(), true, [&](double fraction, const std::string& text) {
                reports.emplace_back(fraction, text);
            });
    });
    EXPECT_EQ(error.reason(), "Failed to load compiled Core ML model");
    try {
        std::rethrow_exception(error.underlying());
    } catch (const MLXCommon::ModelRunnerError& cause) {
        EXPECT_EQ(cause.kind(), MLXCommon::ModelRunnerError::Kind::notAvailableOnPlatform);
        EXPECT_NE(std::string(cause.what()).find("ReDimNet2B6"), std::string::npos);
    }
    // The load fails after the 0.8 report, so 1.0 is not reached. Two entries are needed for front
    // and back to be different reports.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front(), (std::pair<double, std::string>{
                                   0.0, "Downloading ReDimNet2 speaker identity model..."}));
    EXPECT_EQ(reports.back(),
              (std::pair<double, std::string>{0.8, "Loading ReDimNet2 speaker identity model..."}));

    // The network is still registered in b's loader, so this failure comes from the missing
    // folder.
    std::filesystem::remove_all(b.bundle.folder / "ReDimNet2B6.mlmodelc");
    EXPECT_EQ(modelErrorOf([&] { b.load(); }).reason(),
              "Core ML model not found at " + (b.bundle.folder / "ReDimNet2B6.mlmodelc").string());
    // A registered network loads, reporting to the end.
    const Bundle good;
    reports.clear();
    ReDimNet2SpeakerModel::fromFolder(
        good.bundle.folder.path(), "kestrova/redimnet", good.bundle.loader,
        [&](double fraction, const std::string& text) { reports.emplace_back(fraction, text); });
    EXPECT_EQ(reports.back(), (std::pair<double, std::string>{1.0, "Ready"}));
}

}  // namespace
}  // namespace ZadidiRIR
