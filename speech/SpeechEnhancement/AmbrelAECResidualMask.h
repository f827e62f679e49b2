#pragma once
// The echo canceller's residual mask: a stateful compiled model that takes
// the spectra of the adaptive filter's residual and of its echo estimate and
// returns the cleaned spectrum, one 256-sample frame per prediction. The
// model exists only compiled; on Linux a pass-through network serves its
// name (registerAmbrelPassThroughMask).

#include "MLXCommon/ComputeUnits.h"
#include "MLXCommon/CoreMLLoader.h"
#include "MLXCommon/MLModel.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace SpeechEnhancement {

// What the canceller needs of a mask.
class AmbrelAECResidualMasking {
  public:
    virtual ~AmbrelAECResidualMasking() = default;
    // Two 512-value spectra in, the cleaned 512-value spectrum out; the
    // state advances by one frame.
    virtual std::vector<float> process(std::span<const float> microphoneSpectrum,
                                       std::span<const float> referenceSpectrum) = 0;
    // One throwaway prediction on a throwaway state.
    virtual void warmUp() = 0;
    virtual void resetState() = 0;
};

class AmbrelAECResidualMask final : public AmbrelAECResidualMasking {
  public:
    static constexpr const char* microphoneFeature = "mic_spectrum";
    static constexpr const char* referenceFeature = "reference_spectrum";
    static constexpr const char* outputFeature = "enhanced_spectrum";
    // The bundle's folder name without extension; the loader finds the
    // network by it.
    static constexpr const char* bundleStem = "AmbrelAECResidualMask";

    // Loads the bundle through the runner (its errors pass through) and
    // makes the first state.
    AmbrelAECResidualMask(const MLXCommon::CoreMLLoader& runner,
                          const std::filesystem::path& modelURL,
                          MLXCommon::MLComputeUnits computeUnits);
    // Over a model already loaded.
    explicit AmbrelAECResidualMask(std::shared_ptr<MLXCommon::MLModel> model);

    // Both spectra must hold 512 values (else the process stops). A failed
    // prediction is AudioModelError::inferenceFailed; a missing or
    // mis-sized output an AmbrelEchoCancellationError.
    std::vector<float> process(std::span<const float> microphoneSpectrum,
                               std::span<const float> referenceSpectrum) override;
    // Leaves the live state alone; the model's error passes through as it is.
    void warmUp() override;
    void resetState() override;

    const MLXCommon::MLState& state() const { return *state_; }

  private:
    std::shared_ptr<MLXCommon::MLModel> model_;
    std::shared_ptr<MLXCommon::MLState> state_;
    MLXCommon::MLFeatures inputs_;
};

// The state of the pass-through network: how many frames it has seen.
struct AmbrelPassThroughMaskState final : MLXCommon::MLState {
    std::int64_t frames = 0;
};

// Registers, for the residual mask's bundle name in any repository, a network
// that returns "mic_spectrum" as "enhanced_spectrum" (the linear stage's
// residual goes out unmasked) and counts frames in its state. It reads
// nothing from the bundle folder. For the composition root.
void registerAmbrelPassThroughMask(MLXCommon::MLNetworkRegistry& registry);

}  // namespace SpeechEnhancement
