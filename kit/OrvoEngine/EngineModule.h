#pragma once
// Finding and opening the engine module, the shared library that holds the
// speech and translation engines with the tensor library they run on. It
// lies in the app folder's private library folder beside the program's own
// ("../lib" from the program), wherever the folder was moved; it is opened
// once, on the first call that needs a model, and stays open for the life
// of the process.

#include "Error/Error.h"
#include "OrvoEngine/SpeechEngine.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace OrvoEngine {

// The module could not be found, opened or understood. Every later call to
// an engine whose module failed throws it again.
class EngineLoadError : public platform::Error {
  public:
    explicit EngineLoadError(const std::string& reason);

    const std::string& reason() const { return reason_; }

  private:
    std::string reason_;
};

namespace EngineModule {

inline constexpr const char* fileName = "orvo-engine.so";

// The module's place for a program at `executable`: its folder's "../lib".
std::filesystem::path besideProgram(const std::filesystem::path& executable);
// The same for the running program (/proc/self/exe); none when the link
// cannot be read.
std::optional<std::filesystem::path> forRunningProgram();

// Opens the module at `file` and makes its engine. Throws EngineLoadError
// naming what went wrong: no file, not a loadable library (the loader's
// own words), no entry symbol, another interface version, or an engine that
// failed to start.
std::shared_ptr<SpeechEngine> open(const std::filesystem::path& file);

}  // namespace EngineModule

// An engine that opens its module on the first call and forwards every call
// to the module's engine; a module that failed is not tried again. The
// module's downloads share this program's transfers of model files.
class DeferredEngine final : public SpeechEngine {
  public:
    // `file` none: the running program's place could not be found, and
    // every call fails.
    explicit DeferredEngine(std::optional<std::filesystem::path> file);
    // The running program's module.
    static std::shared_ptr<DeferredEngine> forRunningProgram();

    // Whether the module has been opened (successfully or not).
    bool opened() const;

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
    // Kept until the module opens, so that choosing the threads at launch
    // does not open it; given to it at once when it is open.
    void setModelThreads(int threads) override;
    // Every load forwarded to the module hands it the stop of the calling
    // thread's download scope, this one's included.
    void runWithDownloadStop(std::stop_token stop, const std::function<void()>& load) override;
    void convertCheckpoint(const AudioCommon::CheckpointConversion& request,
                           const AudioCommon::ConversionProgress& progress,
                           std::stop_token stop) override;

  private:
    // The module's engine, opening it on the first call; throws the
    // module's EngineLoadError.
    SpeechEngine& engine();

    const std::optional<std::filesystem::path> file_;
    mutable std::mutex mutex_;
    bool tried_ = false;
    std::shared_ptr<SpeechEngine> engine_;
    std::optional<EngineLoadError> failure_;
    std::optional<int> modelThreads_;
};

}  // namespace OrvoEngine
