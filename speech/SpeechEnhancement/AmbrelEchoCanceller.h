#pragma once
// The microphone track's echo canceller at 16 kHz: the native adaptive
// filter removes the linear echo of the playback reference, the codec
// analyses its residual and echo estimate, the residual mask cleans the
// residual's spectrum and the codec turns it back into audio, frame by frame
// or over whole buffers. Also its model files and the loading factory.
//
// The native filter locks its delay estimate; when the output device
// changes, call reset() so that the delay is estimated anew.

#include "AudioCommon/ModelLoader.h"
#include "MLXCommon/ComputeUnits.h"
#include "MLXCommon/CoreMLLoader.h"
#include "SpeechEnhancement/AmbrelAECCodec.h"
#include "SpeechEnhancement/AmbrelAECResidualMask.h"
#include "SpeechEnhancement/AmbrelEchoCancellationError.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ambrel_aec_daf;

namespace SpeechEnhancement {

// What a model folder holds for the canceller.
struct AmbrelAECArtifacts {
    static constexpr const char* modelFolderName = "AmbrelAECResidualMask.mlmodelc";
    static constexpr const char* archiveName = "AmbrelAECFrontend.npz";

    std::filesystem::path modelURL;
    // The 22 controller arrays concatenated in the filter's order.
    std::vector<float> controllerWeights;
    std::vector<float> analysisWindow;

    // The controller arrays' archive keys and sizes, in order.
    static const std::array<std::pair<std::string_view, std::size_t>, 22>& controllerArrays();

    // Throws AudioModelError: modelLoadFailed without the compiled model,
    // weightLoadingFailed without the archive, for an unreadable archive
    // (wrapping the reader's error) and for a missing, mis-sized or
    // non-finite array (wrapping the AmbrelEchoCancellationError).
    static AmbrelAECArtifacts load(const std::filesystem::path& folder);
};

// Owns one native filter handle.
class AmbrelAECAdaptiveFilter {
  public:
    struct Output {
        std::vector<float> residual;
        std::vector<float> echoEstimate;
    };

    // Throws AmbrelEchoCancellationError: invalidControllerWeightCount for a
    // count other than 2742, frontendInitializationFailed when the filter
    // cannot be made.
    AmbrelAECAdaptiveFilter(std::span<const float> weights, bool enablePrealignment);
    ~AmbrelAECAdaptiveFilter();
    AmbrelAECAdaptiveFilter(const AmbrelAECAdaptiveFilter&) = delete;
    AmbrelAECAdaptiveFilter& operator=(const AmbrelAECAdaptiveFilter&) = delete;

    // Equal lengths (else the process stops); frontendDelayEstimationFailed
    // when the filter refuses.
    void primeDelay(std::span<const float> microphone, std::span<const float> reference);
    // Equal lengths (else the process stops); frontendProcessingFailed when
    // the filter refuses (an empty input or one not a multiple of 128).
    Output process(std::span<const float> microphone, std::span<const float> reference);
    void reset();
    std::int32_t currentDelaySamples() const;
    float delayConfidence() const;

  private:
    ambrel_aec_daf* handle_ = nullptr;
};

class AmbrelEchoCanceller {
  public:
    static constexpr std::string_view defaultModelId = "kestrova/Ambrel-v1.4-AEC-200K-CoreML";
    // The files of a model folder that `fromPretrained` loads, relative to it.
    static const std::vector<std::string>& folderFiles();
    static constexpr std::int64_t sampleRate = 16000;
    static constexpr std::size_t frameSize = 256;
    static constexpr std::size_t fftSize = 512;
    static constexpr std::size_t algorithmicLatencySamples = 256;

    // Fetches (or, offline, finds) the model files in `cacheDir` or the
    // model's cache folder, loads filter, mask and codec, warms the mask.
    // Download and runner errors pass through; archive errors come as
    // AudioModelError::weightLoadingFailed; filter and codec errors as
    // AmbrelEchoCancellationError.
    static std::shared_ptr<AmbrelEchoCanceller> fromPretrained(
        const MLXCommon::CoreMLLoader& runner,
        const std::string& modelId = std::string(defaultModelId),
        const std::optional<std::filesystem::path>& cacheDir = std::nullopt,
        bool offlineMode = false,
        MLXCommon::MLComputeUnits computeUnits = MLXCommon::MLComputeUnits::cpuAndNeuralEngine,
        bool enablePrealignment = true, const AudioCommon::ModelLoadProgress& progressHandler = {});

    // The adaptive filter alone, with nothing to download: its step-size
    // controller is neutral (every gain 1, what an untrained controller
    // gives), and the filter's residual goes out as it is, one frame late
    // like the full canceller's, with no residual mask or codec.
    static std::shared_ptr<AmbrelEchoCanceller> adaptiveOnly(bool enablePrealignment = true);

    // A canceller without mask and codec (both null) passes the filter's
    // residual through.
    AmbrelEchoCanceller(std::unique_ptr<AmbrelAECAdaptiveFilter> adaptiveFilter,
                        std::unique_ptr<AmbrelAECResidualMasking> residualMask,
                        std::unique_ptr<AmbrelAECCodec> codec);

    // One 256-sample frame of each stream; returns the cleaned microphone
    // 256 samples late (output frame t holds input frame t - 1). Input
    // errors are thrown before anything changes; a later failure leaves the
    // state advanced as far as it got.
    std::vector<float> processFrame(std::span<const float> microphone,
                                    std::span<const float> reference);
    // A whole buffer at any rate: resampled to 16 kHz, reset, optionally
    // delay-primed over the whole buffer, cancelled. Returns as many 16 kHz
    // samples as the resampled microphone has, sample i belonging to input
    // sample i (the codec's latency is taken out).
    std::vector<float> process(std::span<const float> microphone, std::span<const float> reference,
                               std::int64_t sampleRate, bool primeDelay = false);
    void reset();

    std::int32_t currentDelaySamples() const;
    float delayConfidence() const;
    // Null for the adaptive filter alone.
    const AmbrelAECResidualMasking* residualMask() const { return residualMask_.get(); }

  private:
    static void validateFrame(std::span<const float> frame, const char* name);

    std::unique_ptr<AmbrelAECAdaptiveFilter> adaptiveFilter_;
    std::unique_ptr<AmbrelAECResidualMasking> residualMask_;
    std::unique_ptr<AmbrelAECCodec> codec_;
    // The filter's last residual frame, for the adaptive filter alone.
    std::vector<float> heldResidual_ = std::vector<float>(frameSize, 0.0f);
};

}  // namespace SpeechEnhancement
