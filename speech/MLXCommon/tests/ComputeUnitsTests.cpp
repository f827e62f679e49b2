/*
 * Checks how a compute-unit choice is parsed, named and overridden by the environment, and how the
 * loader applies it when it opens a network. No real network runs: tests register factories in an
 * MLNetworkRegistry, and FakeModel reports the units it was given, so an assertion can follow the
 * choice through the loader to the model. The environment variable and the log sink are shared by
 * the whole process, so each test that changes them puts them back to unset or default before it
 * ends.
 */
#include "AudioCommon/AudioModelError.h"
#include "Log/Log.h"
#include "MLXCommon/ComputeUnits.h"
#include "MLXCommon/CoreMLLoader.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace MLXCommon;
namespace fs = std::filesystem;

namespace {

// Sets the override for one scope, or clears it when given null. The destructor unsets the
// variable and does not bring back an earlier value, so these scopes must not be nested.
class ScopedEnv {
  public:
    explicit ScopedEnv(const char* value) {
        if (value) {
            ::setenv(CoreMLComputeUnitsResolver::envKey, value, 1);
        } else {
            ::unsetenv(CoreMLComputeUnitsResolver::envKey);
        }
    }
    ~ScopedEnv() { ::unsetenv(CoreMLComputeUnitsResolver::envKey); }
};

// Doubles its input, which makes a prediction easy to recognise, and keeps the units its factory
// received.
class FakeModel : public MLModel {
  public:
    explicit FakeModel(MLComputeUnits units) : units_(units) {}
    std::vector<MLFeatureDescription> inputDescriptions() const override { return {{"x", {-1}}}; }
    std::vector<MLFeatureDescription> outputDescriptions() const override { return {{"y", {-1}}}; }
    MLComputeUnits computeUnits() const override { return units_; }
    MLFeatures prediction(const MLFeatures& inputs) override {
        // A copy, so the caller's input keeps its values. A missing "x" or one that does not hold
        // floats throws.
        MLMultiArray y = inputs.at("x");
        auto& values = std::get<std::vector<float>>(y.values);
        for (float& v : values) v *= 2;
        return {{"y", y}};
    }

  private:
    MLComputeUnits units_;
};

// The name may contain slashes, since all levels are created. The folder stays empty: the
// factories here ignore the path.
fs::path modelFolder(const std::string& name) {
    auto folder = platform::testing::processFolder() / "models" / name;
    fs::create_directories(folder);
    return folder;
}

}  // namespace

TEST(ComputeUnitsResolver, ParsesTheAcceptedSpellingsOnly) {
    using U = MLComputeUnits;
    // Case and surrounding white space are ignored, but separators inside a word are not:
    // "CPUONLY" parses and "cpu_only" does not. Blank text gives no value rather than a default.
    const std::vector<std::pair<std::string, std::optional<U>>> cases = {
        {"  ANE\n", U::cpuAndNeuralEngine},
        {"CpuAndNeuralEngine", U::cpuAndNeuralEngine},
        {"neuralengine", U::cpuAndNeuralEngine},
        {"gpu", U::cpuAndGPU},
        {"cpuAndGPU", U::cpuAndGPU},
        {"\tcpu ", U::cpuOnly},
        {"CPUONLY", U::cpuOnly},
        {"all", U::all},
        {"cpu_only", std::nullopt},
        {"cpu-and-gpu", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(CoreMLComputeUnitsResolver::parse(text), expected) << "'" << text << "'";
    }
}

TEST(ComputeUnitsResolver, NamesIncludingUnknownRawValues) {
    using namespace CoreMLComputeUnitsResolver;
    EXPECT_EQ(shortName(MLComputeUnits::cpuOnly), "cpu");
    EXPECT_EQ(shortName(MLComputeUnits::cpuAndGPU), "gpu");
    EXPECT_EQ(shortName(MLComputeUnits::all), "all");
    EXPECT_EQ(shortName(MLComputeUnits::cpuAndNeuralEngine), "ane");
    // A value outside the named ones must still print, with its number, instead of failing.
    EXPECT_EQ(shortName(static_cast<MLComputeUnits>(7)), "unknown(7)");
    EXPECT_EQ(displayName(MLComputeUnits::cpuOnly), "cpuOnly");
    EXPECT_EQ(displayName(MLComputeUnits::cpuAndNeuralEngine), "cpuAndNeuralEngine");
    EXPECT_EQ(displayName(static_cast<MLComputeUnits>(9)), "unknown(9)");
    EXPECT_EQ(envKey, std::string("SPEECH_COREML_COMPUTE_UNITS"));
}

TEST(ComputeUnitsResolver, EnvironmentOverridesTheDefaultOnlyWhenItParses) {
    using namespace CoreMLComputeUnitsResolver;
    {
        ScopedEnv env("gpu");
        EXPECT_EQ(resolved(MLComputeUnits::cpuAndNeuralEngine), MLComputeUnits::cpuAndGPU);
    }
    {
        // An unknown word counts as no override, so the caller's default stands.
        ScopedEnv env("turbo");
        EXPECT_EQ(resolved(MLComputeUnits::all), MLComputeUnits::all);
    }
    {
        // Clears the variable first, so a value inherited from the shell cannot decide the result.
        ScopedEnv env(nullptr);
        EXPECT_EQ(resolved(MLComputeUnits::cpuOnly), MLComputeUnits::cpuOnly);
    }
}

TEST(CoreMLLoader, LoadsRegisteredNetworksWithTheResolvedUnitsAndLogsTheTime) {
    auto registry = std::make_shared<MLNetworkRegistry>();
    registry->registerNetwork("kestrova/encoder", "Encoder",
                              [](const fs::path&, const MLModelConfiguration& c) {
                                  // Passes on the units the factory sees; the later check on the
                                  // model thus proves that the override reached the network and
                                  // not just the configuration.
                                  return std::make_shared<FakeModel>(c.computeUnits);
                              });
    CoreMLLoader loader(registry);
    const auto folder = modelFolder("kestrova/encoder/Encoder.mlmodelc");

    std::vector<platform::LogRecord> records;
    // The sink holds a reference to `records`, so it has to be removed before that vector goes out
    // of scope.
    platform::setLogSink([&](const platform::LogRecord& r) { records.push_back(r); });
    // Lowered so that the level filter cannot hide the loader's record.
    platform::setMinimumLogLevel(platform::LogLevel::debug);
    std::shared_ptr<MLModel> model;
    MLModelConfiguration configuration{MLComputeUnits::all};
    {
        ScopedEnv env("gpu");
        model = loader.load(folder, configuration);
    }
    platform::setLogSink({});
    platform::setMinimumLogLevel(platform::LogLevel::defaultLevel);

    // The loader writes the resolved units back into the caller's configuration: it went in as all
    // and comes out as cpuAndGPU.
    EXPECT_EQ(configuration.computeUnits, MLComputeUnits::cpuAndGPU);
    EXPECT_EQ(model->computeUnits(), MLComputeUnits::cpuAndGPU);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].subsystem, "tamrixspeech");
    EXPECT_EQ(records[0].category, "ModelLoading");
    // The path and the units are masked in the message the sink gets. The time between them varies
    // from run to run, so only the two ends are compared.
    EXPECT_TRUE(records[0].message.starts_with("CoreML loaded <private> in "));
    EXPECT_TRUE(records[0].message.ends_with("ms (units=<private>)"));

    auto out = model->prediction({{"x", MLMultiArray{{2}, std::vector<float>{1, 2}}}});
    EXPECT_EQ(out.at("y").floats(), (std::vector<float>{2, 4}));
}

TEST(CoreMLLoader, UnknownNetworksAndMissingFoldersAreTypedErrors) {
    // The registry is empty but the folder exists, so the first error can only come from the
    // missing network.
    CoreMLLoader loader(std::make_shared<MLNetworkRegistry>());
    const auto folder = modelFolder("SmartTurn.mlmodelc");
    try {
        loader.load(folder, MLComputeUnits::cpuAndNeuralEngine, std::string("Smart Turn"));
        // Reached only if the load did not throw.
        FAIL();
    } catch (const ModelRunnerError& error) {
        EXPECT_EQ(error.kind(), ModelRunnerError::Kind::notAvailableOnPlatform);
        // The display name passed to the loader appears in the message, not the folder's name.
        EXPECT_EQ(error.userDescription(), "Model 'Smart Turn' is not available on this platform");
        // Models wrap it the way they wrap any load failure.
        auto wrapped = AudioCommon::AudioModelError::modelLoadFailed("smart-turn", "load failed",
                                                                     std::current_exception());
        // The cause's description is appended in brackets. It comes from std::current_exception,
        // which is null outside a handler, so the wrapping has to happen inside this catch.
        EXPECT_EQ(wrapped.userDescription(),
                  "Failed to load model 'smart-turn': load failed (Model 'Smart Turn' is not "
                  "available on this platform)");
    }
    EXPECT_THROW(loader.load(platform::testing::processFolder() / "models/Absent.mlmodelc",
                             MLComputeUnits::cpuOnly),
                 ModelRunnerError);
}

TEST(CoreMLLoader, TellsWhetherABundleHasANetworkBeforeAnyFolderExists) {
    auto registry = std::make_shared<MLNetworkRegistry>();
    // Yields no model, so a true answer below must rest on the registration alone.
    const MLNetworkFactory none = [](const fs::path&, const MLModelConfiguration&) {
        return std::shared_ptr<MLModel>();
    };
    registry->registerNetwork("kestrova/encoder", "Encoder", none);
    // Registered without a repository, which makes it match whichever one is asked for.
    registry->registerNetwork("Decoder", none);
    CoreMLLoader loader(registry);
    EXPECT_TRUE(loader.hasNetwork("kestrova/encoder", "Encoder"));
    EXPECT_FALSE(loader.hasNetwork("kestrova/other", "Encoder"));
    EXPECT_TRUE(loader.hasNetwork("kestrova/any", "Decoder"));  // served from any repository
    EXPECT_FALSE(loader.hasNetwork("kestrova/encoder", "Aligner"));
    // A loader without a registry answers false instead of dereferencing null.
    EXPECT_FALSE(CoreMLLoader(nullptr).hasNetwork("kestrova/encoder", "Encoder"));
}

TEST(MLMultiArray, ShapeAndStorageAgree) {
    EXPECT_TRUE((MLMultiArray{{2, 3}, std::vector<float>(6)}.isConsistent()));
    EXPECT_FALSE((MLMultiArray{{2, 3}, std::vector<float>(5)}.isConsistent()));
    // An empty shape is a scalar: the product of no dimensions is 1, so exactly one value fits.
    EXPECT_TRUE((MLMultiArray{{}, std::vector<std::int32_t>{7}}.isConsistent()));
    // A negative dimension is refused even when the storage is empty.
    EXPECT_FALSE((MLMultiArray{{-1}, std::vector<std::int32_t>{}}.isConsistent()));
}
