#pragma once
// The default translation engine: the batching translator loaded into the
// app's own process, lazily and once, on a worker thread; items are cleaned
// up and their protected terms swapped out before translation and put back
// after it. Lives on the main executor; unloads on request, on a new
// quantisation width and when the app's housekeeping finds it idle.

#include "Orvo/LocalTranslationEngine.h"
#include "OrvoDomain/TranslationTerminology.h"
#include "OrvoRuntime/MainExecutor.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace OrvoEngine {
class SpeechEngine;
class Translator;
}  // namespace OrvoEngine

namespace Orvo {

class InProcessTranslator final : public LocalTranslationEngine,
                                  public std::enable_shared_from_this<InProcessTranslator> {
  public:
    // Builds and warms up a translator for a model folder and bits; runs on
    // a worker thread and may throw.
    using Loader = std::function<std::shared_ptr<OrvoEngine::Translator>(
        const std::filesystem::path& root, int bits)>;

    // The real loader: the engine's translator of the model folder, warmed up.
    static Loader modelLoader(std::shared_ptr<OrvoEngine::SpeechEngine> engine);

    InProcessTranslator(OrvoRuntime::MainExecutor& executor, std::filesystem::path root, int bits,
                        Loader loader);

    // Nothing when ORVO_TRANSLATION_ENGINE is "helper" or a model file is
    // missing. The root is ORVO_MODEL_ROOT when it is an absolute path, else
    // $XDG_DATA_HOME (or ~/.local/share)/Orvo/Models/M2M100-418M-MLX-FP16;
    // the bits come from ORVO_TRANSLATION_BITS (0 or 4, anything else 8).
    // Its translator comes from `engine`.
    static std::shared_ptr<InProcessTranslator> from(
        OrvoRuntime::MainExecutor& executor, const std::map<std::string, std::string>& environment,
        std::shared_ptr<OrvoEngine::SpeechEngine> engine);
    // The bits an ORVO_TRANSLATION_BITS value asks for.
    static int bitsFrom(const std::optional<std::string>& value);

    void setStateHandler(StateHandler handler) override;
    QCoro::Task<void> prepare() override;
    void unload() override;
    void setBits(int bits) override;
    bool unloadIfIdle(double seconds) override;
    std::optional<std::int64_t> footprint() const override { return std::nullopt; }
    QCoro::Task<std::vector<Result>> translateBatch(
        std::vector<LocalTranslationItem> items) override;

    const std::filesystem::path& root() const { return root_; }
    int bits() const { return bits_; }
    LocalTranslationState state() const { return state_; }
    bool isLoaded() const { return engine_ != nullptr; }

  private:
    struct Load;

    QCoro::Task<std::shared_ptr<OrvoEngine::Translator>> loaded();
    static QCoro::Task<void> runLoad(std::weak_ptr<InProcessTranslator> weak,
                                     std::shared_ptr<Load> load);
    void finishLoad(const std::shared_ptr<Load>& load,
                    const std::shared_ptr<OrvoEngine::Translator>& translator,
                    const std::string& failure);
    void setState(LocalTranslationState state);

    OrvoRuntime::MainExecutor& executor_;
    std::filesystem::path root_;
    int bits_;
    Loader loader_;
    std::shared_ptr<OrvoEngine::Translator> engine_;
    std::shared_ptr<Load> loading_;
    double lastUsed_;
    int runningBatches_ = 0;
    OrvoDomain::TranslationTerminology terminology_ =
        OrvoDomain::TranslationTerminology::economics();
    LocalTranslationState state_ = LocalTranslationState::notLoaded;
    StateHandler onStateChange_;
};

}  // namespace Orvo
