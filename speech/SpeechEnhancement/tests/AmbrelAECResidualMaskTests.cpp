/*
 * Checks how AmbrelAECResidualMask feeds its model, reads the answer and keeps the recurrent
 * state. Most tests run it over ScriptedMask, whose answer is the microphone spectrum plus the
 * number of frames its state has seen, so one comparison shows both that the data arrived whole
 * and which state was used. The last test instead builds the mask through a loader and registry,
 * with the pass-through network in place of the scripted one.
 */
#include "AudioCommon/AudioModelError.h"
#include "EchoScene.h"
#include "MLXCommon/Float16.h"
#include "NpzTestSupport.h"
#include "SpeechEnhancement/AmbrelAECResidualMask.h"
#include "SpeechEnhancement/AmbrelEchoCancellationError.h"
#include "testing/ErrorOf.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace SpeechEnhancement {
namespace {

using MLXCommon::Float16;
using MLXCommon::MLMultiArray;
using MLXCommon::MLMultiArrayDataType;

// A scripted stand-in for the compiled mask: it records what it is given and
// answers the microphone spectrum plus the number of frames its state has
// seen, as the type asked for, or fails as asked.
class ScriptedMask final : public MLXCommon::MLModel {
  public:
    // The first three choose the element type of a good answer. missing and shortOutput also
    // answer in float32, through the default branch of the switch, so each differs from a good
    // answer in one respect only.
    enum class Answer { float32, float16, float64, missing, shortOutput, fails };
    // The count lives in the state, not the model, so a fresh state starts again from 0 and a
    // state carried over shows in the next output.
    struct State final : MLXCommon::MLState {
        int frames = 0;
    };

    Answer answer = Answer::float32;
    std::vector<MLXCommon::MLFeatures> seen;
    int statesMade = 0;

    std::vector<MLXCommon::MLFeatureDescription> inputDescriptions() const override { return {}; }
    std::vector<MLXCommon::MLFeatureDescription> outputDescriptions() const override { return {}; }
    MLXCommon::MLComputeUnits computeUnits() const override {
        return MLXCommon::MLComputeUnits::cpuOnly;
    }
    // Throws so that a call that forgets the state fails the test instead of passing unnoticed.
    MLXCommon::MLFeatures prediction(const MLXCommon::MLFeatures&) override {
        throw std::logic_error("the mask always runs with its state");
    }
    std::shared_ptr<MLXCommon::MLState> makeState() override {
        ++statesMade;
        return std::make_shared<State>();
    }
    MLXCommon::MLFeatures prediction(const MLXCommon::MLFeatures& inputs,
                                     MLXCommon::MLState& state) override {
        // Recorded before the scripted failure, so a failing call is in seen too, though it leaves
        // the state's count alone.
        seen.push_back(inputs);
        if (answer == Answer::fails) throw std::runtime_error("the device went away");
        // Incremented before use: the first frame on a fresh state adds 1, the second adds 2. The
        // reference cast throws std::bad_cast if the state is not one from makeState.
        const int frames = ++dynamic_cast<State&>(state).frames;
        // Both lookups are strict: at throws when the input is absent, and std::get throws when it
        // is not held in half precision.
        const auto& mic = std::get<std::vector<Float16>>(inputs.at("mic_spectrum").values);
        std::vector<double> values;
        for (const Float16 v : mic) values.push_back(v.toFloat() + frames);
        // Keeps 256 of the 512 values, which are the counts the error test expects to see
        // reported.
        if (answer == Answer::shortOutput) values.resize(256);
        MLMultiArray out;
        out.shape = {static_cast<std::int64_t>(values.size())};
        switch (answer) {
            case Answer::float16: {
                std::vector<Float16> h;
                for (const double v : values) h.push_back(Float16::fromFloat(float(v)));
                out.values = h;
                break;
            }
            case Answer::float64:
                out.values = values;
                break;
            default:
                out.values = std::vector<float>(values.begin(), values.end());
        }
        // The array itself is good and only its name is wrong, so nothing but the lookup by name
        // can fail.
        if (answer == Answer::missing) return {{"other", out}};
        return {{"enhanced_spectrum", out}};
    }
};

struct AmbrelAECResidualMaskTest : ::testing::Test {
    std::shared_ptr<ScriptedMask> model = std::make_shared<ScriptedMask>();
    // Values that half precision holds exactly.
    std::vector<float> mic = spectrum(0.25f), reference = spectrum(-0.5f);

    // A ramp that repeats every 64 values: step 0.25 runs from -8 to 7.75, and step -0.5 from 16
    // down to -15.5. The remainder becomes an int before 32 is taken off, since the unsigned
    // subtraction would wrap below zero.
    static std::vector<float> spectrum(float step) {
        std::vector<float> s(512);
        for (std::size_t i = 0; i < 512; ++i) s[i] = step * static_cast<float>(int(i % 64) - 32);
        return s;
    }
    // What ScriptedMask answers on a state's given frame. Sums such as 7.75 + 2 are still exact in
    // half precision, so the tests can compare with plain equality.
    std::vector<float> expected(int frames) const {
        std::vector<float> out = mic;
        for (float& v : out) v += static_cast<float>(frames);
        return out;
    }
};

TEST_F(AmbrelAECResidualMaskTest, WritesBothSpectraAsHalfPrecisionChannels) {
    AmbrelAECResidualMask mask(model);
    mask.process(mic, reference);
    ASSERT_EQ(model->seen.size(), 1u);
    const MLXCommon::MLFeatures& inputs = model->seen[0];
    ASSERT_EQ(inputs.size(), 2u);
    for (const auto& [name, values] :
         {std::pair{"mic_spectrum", &mic}, std::pair{"reference_spectrum", &reference}}) {
        const MLMultiArray& array = inputs.at(name);
        EXPECT_EQ(array.shape, (std::vector<std::int64_t>{1, 2, 1, 256})) << name;
        ASSERT_EQ(array.dataType(), MLMultiArrayDataType::float16) << name;
        // Element [0, c, 0, i]: channel 0 the real parts, channel 1 the imaginary.
        const auto& storage = std::get<std::vector<Float16>>(array.values);
        // Indexing through the strides keeps the check valid if the array is padded. In a packed
        // array the strides are 256 and 1, so c = 1, i = 3 reads element 259, the same place as in
        // the flat spectrum.
        const std::vector<std::int64_t> strides = array.elementStrides();
        for (std::int64_t c = 0; c < 2; ++c)
            for (std::int64_t i = 0; i < 256; ++i)
                ASSERT_EQ(storage[c * strides[1] + i * strides[3]].toFloat(),
                          (*values)[c * 256 + i])
                    << name << " " << c << " " << i;
    }
}

// A new mask for each type starts a new count, so the first call must give expected(1). The second
// must give expected(2), which holds only if the state is carried from call to call.
TEST_F(AmbrelAECResidualMaskTest, ReadsSingleHalfAndDoublePrecisionOutputs) {
    for (const auto answer : {ScriptedMask::Answer::float32, ScriptedMask::Answer::float16,
                              ScriptedMask::Answer::float64}) {
        model->answer = answer;
        AmbrelAECResidualMask mask(model);
        EXPECT_EQ(mask.process(mic, reference), expected(1)) << int(answer);
        EXPECT_EQ(mask.process(mic, reference), expected(2)) << int(answer);
    }
}

// One mask goes through all the faults in turn. The error handed to errorOf as its second argument
// differs from the one expected, so it cannot satisfy the comparison by itself.
TEST_F(AmbrelAECResidualMaskTest, BadOutputsAndFailuresAreTyped) {
    AmbrelAECResidualMask mask(model);
    model->answer = ScriptedMask::Answer::missing;
    EXPECT_EQ(platform::testing::errorOf<AmbrelEchoCancellationError>(
                  [&] { mask.process(mic, reference); },
                  AmbrelEchoCancellationError::frontendProcessingFailed()),
              AmbrelEchoCancellationError::missingModelOutput("enhanced_spectrum"));
    model->answer = ScriptedMask::Answer::shortOutput;
    const auto counted = platform::testing::errorOf<AmbrelEchoCancellationError>(
        [&] { mask.process(mic, reference); },
        AmbrelEchoCancellationError::frontendProcessingFailed());
    EXPECT_EQ(counted, AmbrelEchoCancellationError::invalidModelOutputCount(512, 256));
    EXPECT_EQ(counted.userDescription(), "Ambrel Core ML output has 256 values; expected 512.");
    // An exception from the model itself arrives as an AudioModelError that names the operation
    // and keeps the original message as its reason.
    model->answer = ScriptedMask::Answer::fails;
    const auto failed = platform::testing::errorOf<AudioCommon::AudioModelError>(
        [&] { mask.process(mic, reference); },
        AudioCommon::AudioModelError::invalidConfiguration("", ""));
    EXPECT_EQ(failed.kind(), AudioCommon::AudioModelError::Kind::inferenceFailed);
    EXPECT_EQ(failed.operation(), "Ambrel AEC residual mask");
    EXPECT_EQ(failed.reason(), "the device went away");
    // A warm-up failure passes through as it is.
    EXPECT_THROW(mask.warmUp(), std::runtime_error);
}

TEST_F(AmbrelAECResidualMaskTest, WarmUpLeavesTheStateAndResetRenewsIt) {
    AmbrelAECResidualMask mask(model);
    mask.warmUp();
    // One state comes from building the mask and one from the warm-up.
    EXPECT_EQ(model->statesMade, 2) << "the warm-up runs on a state of its own";
    EXPECT_EQ(model->seen.size(), 1u);
    for (const auto& [name, array] : model->seen[0])
        for (const Float16 v : std::get<std::vector<Float16>>(array.values))
            ASSERT_EQ(v.toFloat(), 0.0f) << name;
    // Had the warm-up run on the live state, this first frame would already give expected(2).
    EXPECT_EQ(mask.process(mic, reference), expected(1));
    EXPECT_EQ(mask.process(mic, reference), expected(2));
    mask.resetState();
    EXPECT_EQ(mask.process(mic, reference), expected(1));
}

TEST(AmbrelPassThroughMask, ServesTheBundleNameAndCountsFrames) {
    auto registry = std::make_shared<MLXCommon::MLNetworkRegistry>();
    registerAmbrelPassThroughMask(*registry);
    const MLXCommon::CoreMLLoader runner(registry);
    // The folder must exist; nothing in it is read.
    const SpeechEnhancement::testing::TemporaryFolder temporary;
    const std::filesystem::path folder = temporary / "AmbrelAECResidualMask.mlmodelc";
    std::filesystem::create_directories(folder);
    AmbrelAECResidualMask mask(runner, folder, MLXCommon::MLComputeUnits::cpuOnly);
    // Fetches the state anew on each call, because resetState may put another object in its place
    // and a reference kept from before would then be stale.
    const auto frames = [&] {
        return dynamic_cast<const AmbrelPassThroughMaskState&>(mask.state()).frames;
    };
    const std::vector<float> mic = AmbrelAECFrontend::testing::seededNoise(512, 3, 8.0f);
    std::vector<float> rounded;
    // Noise need not be exact in half precision, unlike the ramps above, so the expected values
    // make the same trip through Float16 as the mask's input.
    for (const float v : mic) rounded.push_back(Float16::fromFloat(v).toFloat());
    mask.warmUp();
    EXPECT_EQ(frames(), 0);
    // The reference is all ones, so any leak of it into the output would break the equality.
    EXPECT_EQ(mask.process(mic, std::vector<float>(512, 1.0f)), rounded);
    mask.process(mic, mic);
    EXPECT_EQ(frames(), 2);
    mask.resetState();
    EXPECT_EQ(frames(), 0);
}

}  // namespace
}  // namespace SpeechEnhancement
