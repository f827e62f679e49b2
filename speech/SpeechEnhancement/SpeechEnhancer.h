#pragma once
// The 48 kHz noise suppressor: mono audio at any rate in, denoised 48 kHz
// audio of the same length out, with no added delay. One pass analyses the
// whole buffer, runs the network once over every frame, applies the ERB
// gains and the deep filter, and synthesises; long inputs can go in
// overlapping chunks joined by cross-fades. One caller at a time.

#include "AudioCommon/ModelLoader.h"
#include "AudioCommon/SpeechModels.h"
#include "MLXCommon/CoreMLLoader.h"
#include "RawValue/RawValue.h"
#include "SpeechEnhancement/DeepFilterNet3Config.h"
#include "SpeechEnhancement/DeepFilterNet3WeightLoader.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace SpeechEnhancement {

class DeepFilterNet3Network;
class MLXDeepFilterNet3Network;
class STFTProcessor;

enum class SpeechEnhancerEngine { coreml, mlx };

constexpr auto rawValueTable(SpeechEnhancerEngine) {
    return platform::rawValues<SpeechEnhancerEngine>(
        {{SpeechEnhancerEngine::coreml, "coreml"}, {SpeechEnhancerEngine::mlx, "mlx"}});
}
using platform::fromRawValue;
using platform::rawValue;

// Where the chunks of enhanceChunked lie, in 48 kHz samples.
struct ChunkPlan {
    std::vector<std::int64_t> starts;
    std::int64_t length = 0;   // of every chunk (the last may be cut by the input's end)
    std::int64_t overlap = 0;  // samples cross-faded between neighbours
};

class SpeechEnhancer final : public AudioCommon::SpeechEnhancementModel,
                             public AudioCommon::ModelMemoryManageable {
  public:
    static constexpr std::int64_t sampleRate = 48000;
    static constexpr std::string_view defaultModelId = "kestrova/DeepFilterNet3-CoreML";
    static constexpr std::string_view defaultMLXModelId = DeepFilterNet3WeightLoader::mlxModelId;
    // What the compiled engine is taken to hold; it cannot be measured.
    static constexpr std::int64_t compiledFootprint = 2200000;

    // Finds or downloads the model and loads it. Without an engine the id
    // decides (libtorch when it contains "MLX" in any case); without either,
    // the libtorch network, the only one this platform runs. Throws the
    // downloader's errors, WeightLoadingError, MLXDeepFilterNet3Error or the
    // runner's error.
    static std::shared_ptr<SpeechEnhancer> fromPretrained(
        const MLXCommon::CoreMLLoader& runner, const std::optional<std::string>& modelId = {},
        std::optional<SpeechEnhancerEngine> engine = {},
        const std::optional<std::filesystem::path>& cacheDir = {}, bool offlineMode = false,
        const AudioCommon::ModelLoadProgress& progressHandler = {});

    SpeechEnhancer(std::shared_ptr<DeepFilterNet3Network> network,
                   const DeepFilterNet3Config& config,
                   DeepFilterNet3WeightLoader::AuxiliaryData auxData);
    SpeechEnhancer(std::shared_ptr<MLXDeepFilterNet3Network> network,
                   const DeepFilterNet3Config& config,
                   DeepFilterNet3WeightLoader::AuxiliaryData auxData);
    ~SpeechEnhancer() override;

    SpeechEnhancerEngine engine() const { return engine_; }
    const DeepFilterNet3Config& config() const { return config_; }
    std::int64_t inputSampleRate() const override { return sampleRate; }

    // Resamples to 48 kHz unless already there, resets the stream state and
    // enhances the whole buffer. Throws DeepFilterNet3Error::predictionFailed
    // after unload() or for unusable compiled outputs, or the model's error.
    std::vector<float> enhance(std::span<const float> audio, std::int64_t audioRate) override;
    // The same in overlapping chunks whose stream state carries from one to
    // the next. Needs chunkSeconds > 1 and overlapMs < chunkSeconds * 500,
    // else AudioModelError::invalidConfiguration.
    std::vector<float> enhanceChunked(std::span<const float> audio, std::int64_t audioRate,
                                      double chunkSeconds, double overlapMs);
    static ChunkPlan chunkPlan(std::int64_t length, double chunkSeconds, double overlapMs);

    // Zero stream memories and the archive's initial normalisation states.
    void resetState();

    bool isLoaded() const override { return loaded_; }
    // Releases the network; the next pass fails with predictionFailed.
    void unload() override;
    // The libtorch network's weight bytes, or compiledFootprint, while loaded.
    std::int64_t memoryFootprint() const override;

  private:
    SpeechEnhancer(SpeechEnhancerEngine engine, const DeepFilterNet3Config& config,
                   DeepFilterNet3WeightLoader::AuxiliaryData auxData);
    std::vector<float> enhanceCore(std::span<const float> audio48k);
    // Mask T x E and coefficients O x T x D x 2 from the loaded network.
    void runNetwork(const std::vector<float>& erbFeats, const std::vector<float>& specReal,
                    const std::vector<float>& specImag, std::int64_t frames,
                    std::vector<float>& mask, std::vector<float>& coefs) const;

    SpeechEnhancerEngine engine_;
    bool loaded_ = true;
    DeepFilterNet3Config config_;
    std::shared_ptr<DeepFilterNet3Network> network_;
    std::shared_ptr<MLXDeepFilterNet3Network> mlxNetwork_;
    std::unique_ptr<STFTProcessor> stft_;
    std::vector<float> erbFb_;
    std::vector<float> erbInvFb_;
    std::vector<float> meanNormState_;
    std::vector<float> unitNormState_;
    std::vector<float> meanNormStateInit_;
    std::vector<float> unitNormStateInit_;
    std::vector<float> analysisMem_;
    std::vector<float> synthesisMem_;
};

}  // namespace SpeechEnhancement
