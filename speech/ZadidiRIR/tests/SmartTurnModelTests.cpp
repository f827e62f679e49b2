/*
 * Feeds clips to the Smart Turn model and checks the window that reaches a scripted runner, how
 * its answer becomes a probability, and which error each bad input, output or configuration gives.
 * A test sets up a folder with config.json and a compiled-model bundle, loads the model from it,
 * and reads the recorded inputs back. Whatever the clip's length or rate, the runner must see
 * exactly 128000 samples, which is 8 s at 16 kHz, with the newest audio at the end. Loading goes
 * through the configuration, then the bundle, then the backend, and stops at the first failure.
 */
#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioModelError.h"
#include "RunnerStandIn.h"
#include "ZadidiRIR/SmartTurnModel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>

namespace ZadidiRIR {
namespace {

using AudioCommon::AudioModelError;
using MLXCommon::MLMultiArray;

// The configuration that loading accepts. Other tests change one entry at a time, so these values
// have to match what the model expects or every test that loads it fails.
const char* goodConfig = R"({"model_type": "smart-turn-v3-coreml", "sample_rate": 16000,
  "window_samples": 128000, "input_name": "audio", "output_name": "probability",
  "compiled_model": "smart_turn.mlmodelc"})";

MLXCommon::MLFeatures probability(float p) {
    return {{"probability", MLMultiArray{{1, 1}, std::vector<float>{p}}}};
}

// Construction prepares the folder and a default answer but does not load the model. That lets a
// test build a bundle with a bad configuration and catch the error from load() itself.
struct TurnBundle : testing::StandInBundle {
    std::shared_ptr<SmartTurnModel> model;
    explicit TurnBundle(const std::string& config = goodConfig)
        : testing::StandInBundle("smart_turn.mlmodelc") {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before load() reads it.
        std::ofstream(folder / "config.json") << config;
        runner->answer = [](std::size_t, const auto&) { return probability(0.25f); };
    }
    void load() { model = SmartTurnModel::fromFolder(folder.path(), "kestrova/turn", loader); }
    // Gives the samples recorded for one call without copying them. Fetch it again after each
    // further prediction, as the tests do, since it refers to the runner's own record. A call that
    // never happened makes at() throw.
    const std::vector<float>& window(std::size_t call) const {
        return runner->inputs.at(call).at("audio").floats();
    }
};

// A sawtooth from 0 to 0.999 that repeats each 1000 samples: finite, not silent, and the same on
// each run.
std::vector<float> ramp(std::size_t count) {
    std::vector<float> v(count);
    for (std::size_t i = 0; i < count; ++i) v[i] = static_cast<float>(i % 1000) / 1000.0f;
    return v;
}

TEST(SmartTurnModel, WindowsAreTheLastEightSecondsWithZerosInFront) {
    TurnBundle bundle;
    bundle.load();
    const std::vector<float> twoSeconds = ramp(32000);
    EXPECT_EQ(bundle.model->turnCompleteProbability(twoSeconds, 16000), 0.25f);
    const std::vector<float>& first = bundle.window(0);
    ASSERT_EQ(first.size(), 128000u);
    EXPECT_EQ(bundle.runner->inputs[0].at("audio").shape, (std::vector<std::int64_t>{1, 128000}));
    // 2 s are 32000 samples, so 128000 - 32000 = 96000 zeros go in front. The clip has to touch
    // the end of the window, where the model looks for the end of the turn.
    EXPECT_TRUE(std::all_of(first.begin(), first.begin() + 96000, [](float v) { return v == 0; }));
    EXPECT_TRUE(std::equal(twoSeconds.begin(), twoSeconds.end(), first.begin() + 96000));

    const std::vector<float> tenSeconds = ramp(160000);
    bundle.model->turnCompleteProbability(tenSeconds, 16000);
    // Of 160000 samples the first 32000 are dropped and the remaining 128000 fill the window
    // without padding.
    EXPECT_TRUE(std::equal(tenSeconds.end() - 128000, tenSeconds.end(), bundle.window(1).begin()));

    // 20 s at 48 kHz: the last 11 s are resampled, then the last 8 s kept.
    const std::vector<float> at48k = ramp(20 * 48000);
    bundle.model->turnCompleteProbability(at48k, 48000);
    // The expectation resamples the same 528000-sample tail that the model should choose. At 16
    // kHz that gives about 176000 samples, 3 s more than needed, so what the resampler does at the
    // cut falls outside the window.
    const std::vector<float> expected = AudioCommon::AudioFileLoader::resampleChecked(
        std::span<const float>(at48k).last(11 * 48000), 48000, 16000);
    // Has to be fatal: with fewer samples the iterator below would point before the start of the
    // vector.
    ASSERT_GE(expected.size(), 128000u);
    EXPECT_TRUE(std::equal(expected.end() - 128000, expected.end(), bundle.window(2).begin()));
}

TEST(SmartTurnModel, BadInputAndOutputsAreTypedErrors) {
    TurnBundle bundle;
    bundle.load();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Turns a call into its error reason, or "no error" when it returns. Only AudioModelError is
    // caught, so any other exception type leaves the test as a failure.
    auto reasonOf = [&](std::span<const float> audio, std::int64_t rate) -> std::string {
        try {
            bundle.model->turnCompleteProbability(audio, rate);
        } catch (const AudioModelError& error) {
            return error.reason();
        }
        return "no error";
    };
    std::vector<float> withNaN(16000, 0.1f);
    // One bad sample early in the clip here and one at the very end below, so the check has to
    // cover the whole clip.
    withNaN[100] = nan;
    std::vector<float> withInfinity(16000, 0.1f);
    withInfinity.back() = std::numeric_limits<float>::infinity();
    EXPECT_EQ(reasonOf(std::vector<float>(16000), 0), "sample rate must be greater than zero");
    // This clip is wrong in two ways; the rate is checked first and decides the message.
    EXPECT_EQ(reasonOf(withNaN, 0), "sample rate must be greater than zero");
    EXPECT_EQ(reasonOf(withNaN, 16000), "audio contains a non-finite sample");
    EXPECT_EQ(reasonOf(withInfinity, 16000), "audio contains a non-finite sample");
    // All four were refused before reaching the runner.
    EXPECT_EQ(bundle.runner->inputs.size(), 0u);

    // The outcome is either the probability printed with six decimals or the error's reason, so
    // values and failures share one table.
    struct Case {
        MLXCommon::MLFeatures output;
        std::string outcome;
    };
    // A finite value outside 0 to 1 is clamped: 1.3 becomes 1 and -0.2 becomes 0. Infinity is not
    // clamped but refused like NaN. An output that is present but holds no elements counts as
    // missing.
    const std::vector<Case> cases = {
        {probability(1.3f), "1.000000"},
        {probability(-0.2f), "0.000000"},
        {probability(0.75f), "0.750000"},
        {probability(nan), "model returned a non-finite probability"},
        {probability(std::numeric_limits<float>::infinity()),
         "model returned a non-finite probability"},
        {{}, "missing 'probability' output"},
        {{{"probability", MLMultiArray{{1, 0}, std::vector<float>{}}}},
         "missing 'probability' output"},
    };
    for (const Case& c : cases) {
        // The answer refers to the current case, which is valid only for this pass; it is replaced
        // on the next one and once more after the loop.
        bundle.runner->answer = [&](std::size_t, const auto&) { return c.output; };
        std::string outcome;
        try {
            outcome = std::to_string(bundle.model->turnCompleteProbability(ramp(100), 16000));
        } catch (const AudioModelError& error) {
            EXPECT_EQ(error.kind(), AudioModelError::Kind::inferenceFailed);
            EXPECT_EQ(error.operation(), "Smart Turn end-of-turn");
            outcome = error.reason();
        }
        EXPECT_EQ(outcome, c.outcome);
    }
    // A runner's exception must come out as an AudioModelError carrying the original text, since
    // reasonOf would not catch the runtime_error itself.
    bundle.runner->answer = [](std::size_t, const auto&) -> MLXCommon::MLFeatures {
        throw std::runtime_error("engine stopped");
    };
    EXPECT_EQ(reasonOf(ramp(100), 16000), "engine stopped");
}

TEST(SmartTurnModel, PrewarmRunsAQuietToneInTheLastSecond) {
    TurnBundle bundle;
    bundle.load();
    bundle.model->prewarm();
    const std::vector<float>& window = bundle.window(0);
    // The first 7 s, 112000 samples, stay zero because the tone lasts only one second and is
    // padded like any short clip.
    EXPECT_TRUE(
        std::all_of(window.begin(), window.begin() + 112000, [](float v) { return v == 0; }));
    // Samples the first, an inner and the last position of the tone. The sine can be counted from
    // the start of the window because 173 Hz makes 7 * 173 = 1211 whole cycles in 7 s, so the
    // phase at sample 112000 is the same as at 0.
    for (std::size_t i : {112000u, 115000u, 127999u}) {
        EXPECT_NEAR(window[i], 0.05 * std::sin(i * 2 * M_PI * 173 / 16000), 2e-4) << i;
    }
    // An answer without outputs makes prewarm throw, so it reads the prediction's result and does
    // not just start the runner.
    bundle.runner->answer = [](std::size_t, const auto&) { return MLXCommon::MLFeatures{}; };
    EXPECT_THROW(bundle.model->prewarm(), AudioModelError);
}

// Separates two kinds of rejection: a well-formed configuration with a wrong value gives an
// AudioModelError, while an absent key or a wrong JSON type gives the JSON library's own
// exception.
TEST(SmartTurnModel, ConfigurationMustMatchTheCompiledRuntime) {
    const SmartTurnModelConfiguration good = SmartTurnModel::decodeConfiguration(goodConfig);
    EXPECT_EQ(good.compiledModel, "smart_turn.mlmodelc");
    EXPECT_EQ(good.windowSamples, 128000);
    struct Case {
        const char* key;
        nlohmann::json value;  // null: key removed
        bool mismatch;         // else a decoding error
    };
    // Types are strict: 16000.0 has the right value but is a floating-point number, so it is a
    // decoding error and not a mismatch. The compiled model's name must match exactly, which also
    // rules out a path leading out of the folder.
    const std::vector<Case> cases = {
        {"model_type", "smart-turn-v2", true}, {"sample_rate", 8000, true},
        {"window_samples", 64000, true},       {"input_name", "input", true},
        {"output_name", "logits", true},       {"compiled_model", "../x.mlmodelc", true},
        {"sample_rate", 16000.0, false},       {"sample_rate", "16000", false},
        {"input_name", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        nlohmann::json json = nlohmann::json::parse(goodConfig);
        // A null value marks a key to remove; the JSON text itself never contains null.
        if (c.value.is_null()) {
            json.erase(c.key);
        } else {
            json[c.key] = c.value;
        }
        try {
            SmartTurnModel::decodeConfiguration(json.dump());
            ADD_FAILURE() << "accepted";
        } catch (const AudioModelError& error) {
            // Each catch checks the flag, so a case that fails with the other kind of exception is
            // reported too.
            EXPECT_TRUE(c.mismatch);
            EXPECT_EQ(error.kind(), AudioModelError::Kind::invalidConfiguration);
            EXPECT_EQ(error.model(), "Smart Turn v3.2");
            EXPECT_EQ(error.reason(),
                      "config.json does not match the compiled turn-detection runtime");
        } catch (const nlohmann::json::exception&) {
            EXPECT_FALSE(c.mismatch);
        }
    }
    // Text that is not complete JSON gives the same exception type as a wrong field.
    EXPECT_THROW(SmartTurnModel::decodeConfiguration("{"), nlohmann::json::exception);
}

TEST(SmartTurnModel, LoadingFailsAsEachStepSays) {
    // The bundle and a working loader are present, so the halved window is the only reason to
    // fail.
    TurnBundle wrongWindow(R"({"model_type": "smart-turn-v3-coreml", "sample_rate": 16000,
      "window_samples": 64000, "input_name": "audio", "output_name": "probability",
      "compiled_model": "smart_turn.mlmodelc"})");
    try {
        wrongWindow.load();
        ADD_FAILURE() << "loaded";
    } catch (const AudioModelError& error) {
        // Loading wraps the decoder's invalidConfiguration in modelLoadFailed and keeps the
        // original as the underlying error.
        EXPECT_EQ(error.kind(), AudioModelError::Kind::modelLoadFailed);
        EXPECT_EQ(error.reason(), "Missing or incompatible config.json");
        try {
            std::rethrow_exception(error.underlying());
        } catch (const AudioModelError& cause) {
            EXPECT_EQ(cause.kind(), AudioModelError::Kind::invalidConfiguration);
        }
    }

    testing::TemporaryFolder noConfig;
    try {
        SmartTurnModel::fromFolder(noConfig.path(), "m", testing::noBackend());
        ADD_FAILURE() << "loaded";
    } catch (const AudioModelError& error) {
        EXPECT_EQ(error.reason(), "Missing or incompatible config.json");
        // A missing file gives the same reason text as a wrong one; the attached cause is what
        // tells them apart.
        EXPECT_NE(error.underlying(), nullptr);
    }

    testing::TemporaryFolder noBundle;
    std::ofstream(noBundle / "config.json") << goodConfig;
    try {
        SmartTurnModel::fromFolder(noBundle.path(), "m", testing::noBackend());
        ADD_FAILURE() << "loaded";
    } catch (const AudioModelError& error) {
        EXPECT_EQ(error.reason(),
                  "Core ML model not found at " + (noBundle / "smart_turn.mlmodelc").string());
        // The path test fails without an exception, so no cause is attached.
        EXPECT_EQ(error.underlying(), nullptr);
    }

    // The same folder now gets an empty bundle directory, which passes the existence test, so the
    // missing backend becomes the point of failure.
    std::filesystem::create_directories(noBundle / "smart_turn.mlmodelc");
    std::vector<std::pair<double, std::string>> steps;
    try {
        SmartTurnModel::fromFolder(
            noBundle.path(), "m", testing::noBackend(),
            [&](double f, const std::string& t) { steps.emplace_back(f, t); });
        ADD_FAILURE() << "loaded";
    } catch (const AudioModelError& error) {
        EXPECT_EQ(error.reason(), "Failed to load compiled Core ML model");
        try {
            std::rethrow_exception(error.underlying());
        } catch (const MLXCommon::ModelRunnerError& cause) {
            EXPECT_EQ(cause.kind(), MLXCommon::ModelRunnerError::Kind::notAvailableOnPlatform);
        }
    }
    // Progress is reported before the bundle is loaded, and a failed load must end there without a
    // "Ready" step.
    EXPECT_EQ(steps,
              (std::vector<std::pair<double, std::string>>{{0.8, "Loading Smart Turn model..."}}));

    TurnBundle good;
    // The list still holds the step from the failed load above.
    steps.clear();
    SmartTurnModel::fromFolder(good.folder.path(), "m", good.loader,
                               [&](double f, const std::string& t) { steps.emplace_back(f, t); });
    EXPECT_EQ(steps.back(), (std::pair<double, std::string>{1.0, "Ready"}));
}

}  // namespace
}  // namespace ZadidiRIR
