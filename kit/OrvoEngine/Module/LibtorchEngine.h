#pragma once
// The speech and translation engines on the tensor library: the model
// runner with the speech networks registered, the catalogue's loaders over
// it, and the translation model. The engine module serves one of these to
// the app; tests and benchmarks make their own.

#include "OrvoEngine/SpeechEngine.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace MLXCommon {
class CoreMLLoader;
}
namespace OrvoSpeech {
class Qwen3Model;
class Qwen3Transcriber;
}  // namespace OrvoSpeech
namespace OrvoTranslation {
class M2M100Translator;
}

namespace OrvoEngine {

// Loads a recognizer model by repository id (offline: only files already in
// the speech model cache); throws the loading error.
using Qwen3ModelLoad = std::function<std::shared_ptr<OrvoSpeech::Qwen3Model>(
    const std::string& modelId, bool offline)>;

// The recognizer of `modelId` through `loadModel` (the speech model cache by
// default), warmed up in `language`, with the default 128 MB cache limit.
// Throws the loading error unchanged.
std::shared_ptr<OrvoSpeech::Qwen3Transcriber> loadQwen(const std::string& modelId,
                                                       const std::optional<std::string>& language,
                                                       bool offline,
                                                       const Qwen3ModelLoad& loadModel = {});

// A translator as the engine's: each item's error becomes its user text.
std::shared_ptr<Translator> translatorOver(
    std::shared_ptr<OrvoTranslation::M2M100Translator> translator);

class LibtorchEngine final : public SpeechEngine {
  public:
    // The catalogue's recognizer repository.
    static constexpr const char* recognizerId = "kestrova/Qwen3-ASR-0.6B-MLX-8bit";

    // Over a model runner with every speech network registered.
    LibtorchEngine();
    // Over a runner of the caller's (tests give one with fewer networks).
    explicit LibtorchEngine(std::shared_ptr<const MLXCommon::CoreMLLoader> runner);

    std::shared_ptr<OrvoPipeline::Transcriber> loadRecognizer(
        const std::optional<std::string>& language, bool offline) override;
    std::shared_ptr<AudioCommon::StreamingVADProvider> loadVoiceModel(bool offline) override;
    std::shared_ptr<OrvoPipeline::VoiceActivityDetector> voiceActivityDetector(
        std::shared_ptr<AudioCommon::StreamingVADProvider> model) override;
    DiarizerFactory loadHybridDiarizer(bool offline) override;
    DiarizerFactory loadSortformerDiarizer(bool offline) override;
    OrvoPipeline::UnifiedDiarizationComponents loadUnifiedDiarization(bool offline) override;
    OrvoPipeline::FrontEndComponents loadFrontEnd(const OrvoPipeline::PipelineRunnerConfig& config,
                                                  const std::set<OrvoDomain::Track>& tracks,
                                                  bool offline) override;
    std::shared_ptr<Translator> loadTranslator(const std::filesystem::path& root,
                                               int bits) override;
    void setModelThreads(int threads) override;
    void runWithDownloadStop(std::stop_token stop, const std::function<void()>& load) override;
    void shareFileTransfers(std::shared_ptr<AudioCommon::FileTransfers> transfers) override;
    void convertCheckpoint(const AudioCommon::CheckpointConversion& request,
                           const AudioCommon::ConversionProgress& progress,
                           std::stop_token stop) override;

    const std::shared_ptr<const MLXCommon::CoreMLLoader>& runner() const { return runner_; }

  private:
    std::shared_ptr<const MLXCommon::CoreMLLoader> runner_;
};

}  // namespace OrvoEngine
