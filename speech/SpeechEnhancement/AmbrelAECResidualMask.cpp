/*
 * Runs a stateful model on two 512-value spectra per frame, passing them as float16 arrays and
 * returning its output as 512 floats. The input arrays are made once and overwritten for each
 * frame, while the state object carries the model's memory from one prediction to the next, so
 * frames must arrive in order. Warming up uses separate inputs and a separate state, and a reset
 * swaps in a new state. The pass-through network defined here implements the same model interface
 * and can be registered to be loaded under the mask's bundle name.
 */
#include "SpeechEnhancement/AmbrelAECResidualMask.h"

#include "AudioCommon/AudioModelError.h"
#include "Error/ProgrammingError.h"
#include "SpeechEnhancement/AmbrelEchoCancellationError.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

namespace SpeechEnhancement {
namespace {

using MLXCommon::Float16;
using MLXCommon::MLMultiArray;
using MLXCommon::MLMultiArrayDataType;

constexpr std::size_t spectrumSize = 512;
// 1 * 2 * 1 * 256 = 512 elements, the same count as spectrumSize; the two must change together.
const std::vector<std::int64_t> inputShape = {1, 2, 1, 256};

void requireSpectrum(std::span<const float> values) {
    if (values.size() == spectrumSize) return;
    platform::programmingError("AmbrelAECResidualMask: a spectrum holds ",
                               std::to_string(values.size()), " values, not 512");
}

// The 512 values in order into the array's contiguous storage: channel 0 the
// real parts, channel 1 the imaginary parts.
void write(std::span<const float> spectrum, MLMultiArray& array) {
    // std::get throws if the array holds another element type; the arrays made by zeroInputs() are
    // float16 and fit.
    auto& storage = std::get<std::vector<Float16>>(array.values);
    for (std::size_t i = 0; i < spectrumSize; ++i) storage[i] = Float16::fromFloat(spectrum[i]);
}

std::vector<float> read(const MLMultiArray& array) {
    // Only int32 output takes the conversion loop below; the rest goes through contiguousFloats.
    if (array.dataType() != MLMultiArrayDataType::int32) return MLXCommon::contiguousFloats(array);
    // Any other type is read element by element as numbers.
    std::vector<float> out;
    out.reserve(array.ints().size());
    for (const std::int32_t v : array.ints()) out.push_back(static_cast<float>(v));
    return out;
}

// Builds new arrays on each call, so the warm-up can have its own set and leave the live inputs
// untouched.
MLXCommon::MLFeatures zeroInputs() {
    return {{AmbrelAECResidualMask::microphoneFeature,
             MLMultiArray::zeros(inputShape, MLMultiArrayDataType::float16)},
            {AmbrelAECResidualMask::referenceFeature,
             MLMultiArray::zeros(inputShape, MLMultiArrayDataType::float16)}};
}

// Declares both inputs but returns the first one's array as the output, so the result has the
// shape and type of what came in.
class PassThroughMask final : public MLXCommon::MLModel {
  public:
    explicit PassThroughMask(MLXCommon::MLComputeUnits units) : units_(units) {}

    std::vector<MLXCommon::MLFeatureDescription> inputDescriptions() const override {
        return {
            {AmbrelAECResidualMask::microphoneFeature, inputShape, MLMultiArrayDataType::float16},
            {AmbrelAECResidualMask::referenceFeature, inputShape, MLMultiArrayDataType::float16}};
    }
    std::vector<MLXCommon::MLFeatureDescription> outputDescriptions() const override {
        return {{AmbrelAECResidualMask::outputFeature, inputShape, MLMultiArrayDataType::float16}};
    }
    MLXCommon::MLComputeUnits computeUnits() const override { return units_; }

    // Only the microphone spectrum is looked up; a missing reference spectrum goes unnoticed here.
    MLXCommon::MLFeatures prediction(const MLXCommon::MLFeatures& inputs) override {
        const auto found = inputs.find(AmbrelAECResidualMask::microphoneFeature);
        if (found == inputs.end())
            throw AudioCommon::AudioModelError::inferenceFailed("Ambrel AEC residual mask",
                                                                "missing input 'mic_spectrum'");
        return {{AmbrelAECResidualMask::outputFeature, found->second}};
    }
    std::shared_ptr<MLXCommon::MLState> makeState() override {
        return std::make_shared<AmbrelPassThroughMaskState>();
    }
    MLXCommon::MLFeatures prediction(const MLXCommon::MLFeatures& inputs,
                                     MLXCommon::MLState& state) override {
        // A state made by another kind of model fails the cast and is refused before any work is
        // done.
        auto* frames = dynamic_cast<AmbrelPassThroughMaskState*>(&state);
        if (frames == nullptr)
            throw AudioCommon::AudioModelError::inferenceFailed(
                "Ambrel AEC residual mask", "the state was not made by this model");
        // Runs before the count goes up, so a prediction that throws leaves the frame count as it
        // was.
        MLXCommon::MLFeatures out = prediction(inputs);
        ++frames->frames;
        return out;
    }

  private:
    MLXCommon::MLComputeUnits units_;
};

}  // namespace

AmbrelAECResidualMask::AmbrelAECResidualMask(const MLXCommon::CoreMLLoader& runner,
                                             const std::filesystem::path& modelURL,
                                             MLXCommon::MLComputeUnits computeUnits)
    : AmbrelAECResidualMask(runner.load(modelURL, computeUnits, "Ambrel AEC residual mask")) {}

// Members are initialised in declaration order, so model_ is already set when makeState() is
// called on it. The model must not be null.
AmbrelAECResidualMask::AmbrelAECResidualMask(std::shared_ptr<MLXCommon::MLModel> model)
    : model_(std::move(model)), state_(model_->makeState()), inputs_(zeroInputs()) {}

std::vector<float> AmbrelAECResidualMask::process(std::span<const float> microphoneSpectrum,
                                                  std::span<const float> referenceSpectrum) {
    // Both lengths are checked before either input array is overwritten or the state is used.
    requireSpectrum(microphoneSpectrum);
    requireSpectrum(referenceSpectrum);
    write(microphoneSpectrum, inputs_.at(microphoneFeature));
    write(referenceSpectrum, inputs_.at(referenceFeature));
    MLXCommon::MLFeatures outputs;
    // Only the prediction is inside the try, so the two output checks below keep their own error
    // type. The original exception survives only as text in the new one.
    try {
        outputs = model_->prediction(inputs_, *state_);
    } catch (const std::exception& error) {
        throw AudioCommon::AudioModelError::inferenceFailed("Ambrel AEC residual mask",
                                                            AudioCommon::describeError(error));
    }
    // The model has already been given the live state by now, so an error from here on does not
    // undo what the prediction did to it.
    const auto found = outputs.find(outputFeature);
    if (found == outputs.end())
        throw AmbrelEchoCancellationError::missingModelOutput(outputFeature);
    const std::int64_t count = found->second.elementCount();
    if (count != static_cast<std::int64_t>(spectrumSize))
        throw AmbrelEchoCancellationError::invalidModelOutputCount(
            static_cast<std::int64_t>(spectrumSize), count);
    return read(found->second);
}

void AmbrelAECResidualMask::warmUp() {
    // The prediction may change the state it is given; with a local one the stream's memory stays
    // as it was.
    const std::shared_ptr<MLXCommon::MLState> throwaway = model_->makeState();
    model_->prediction(zeroInputs(), *throwaway);
}

void AmbrelAECResidualMask::resetState() {
    // Replaces the object instead of clearing it, so a reference obtained earlier from state()
    // must not be used after this call.
    state_ = model_->makeState();
}

void registerAmbrelPassThroughMask(MLXCommon::MLNetworkRegistry& registry) {
    // The factory ignores the path and takes only the compute units from the configuration. Each
    // call makes a separate network.
    registry.registerNetwork(
        AmbrelAECResidualMask::bundleStem,
        [](const std::filesystem::path&, const MLXCommon::MLModelConfiguration& configuration) {
            return std::make_shared<PassThroughMask>(configuration.computeUnits);
        });
}

}  // namespace SpeechEnhancement
