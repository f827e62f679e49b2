#include "OrvoEngine/EngineModule.h"

#include "Log/Log.h"
#include "Modules/Modules.h"

namespace OrvoEngine {
namespace fs = std::filesystem;
namespace {

const platform::Logger& engineLog() {
    static const platform::Logger logger("orvoapp.linux", "engine");
    return logger;
}

}  // namespace

EngineLoadError::EngineLoadError(const std::string& reason)
    : platform::Error("speech engine module: " + reason,
                      "The speech engine could not be loaded: " + reason),
      reason_(reason) {}

namespace EngineModule {

fs::path besideProgram(const fs::path& executable) {
    return platform::modules::besideProgram(executable, fileName);
}

std::optional<fs::path> forRunningProgram() {
    const auto executable = platform::modules::runningProgram();
    if (!executable) return std::nullopt;
    return besideProgram(*executable);
}

std::shared_ptr<SpeechEngine> open(const fs::path& file) {
    using EntryFunction = const EngineEntry* (*)();
    EntryFunction entry = nullptr;
    try {
        entry = reinterpret_cast<EntryFunction>(
            platform::modules::openEntry(file, engineEntrySymbol, "engine entry"));
    } catch (const platform::modules::ModuleError& error) {
        throw EngineLoadError(error.reason());
    }
    const EngineEntry* table = entry();
    if (!table || table->interfaceVersion != engineInterfaceVersion || !table->makeEngine) {
        throw EngineLoadError(file.filename().string() + " was built for another version of Orvo.");
    }
    std::shared_ptr<SpeechEngine> engine;
    try {
        engine = table->makeEngine();
    } catch (const std::exception& failure) {
        throw EngineLoadError(std::string("the engine did not start (") + failure.what() + ").");
    }
    if (!engine) throw EngineLoadError("the engine did not start.");
    return engine;
}

}  // namespace EngineModule

DeferredEngine::DeferredEngine(std::optional<fs::path> file) : file_(std::move(file)) {}

std::shared_ptr<DeferredEngine> DeferredEngine::forRunningProgram() {
    return std::make_shared<DeferredEngine>(EngineModule::forRunningProgram());
}

bool DeferredEngine::opened() const {
    std::lock_guard guard(mutex_);
    return tried_;
}

SpeechEngine& DeferredEngine::engine() {
    std::lock_guard guard(mutex_);
    if (!tried_) {
        tried_ = true;
        try {
            if (!file_) throw EngineLoadError("the program's folder could not be found.");
            engine_ = EngineModule::open(*file_);
            engineLog().info("speech engine module loaded");
            if (modelThreads_) engine_->setModelThreads(*modelThreads_);
        } catch (const EngineLoadError& error) {
            failure_ = error;
            engineLog().error("{}", platform::pub(std::string(error.what())));
        }
    }
    if (failure_) throw *failure_;
    return *engine_;
}

std::shared_ptr<OrvoPipeline::Transcriber> DeferredEngine::loadRecognizer(
    const std::optional<std::string>& language, bool offline) {
    return engine().loadRecognizer(language, offline);
}

std::shared_ptr<AudioCommon::StreamingVADProvider> DeferredEngine::loadVoiceModel(bool offline) {
    return engine().loadVoiceModel(offline);
}

std::shared_ptr<OrvoPipeline::VoiceActivityDetector> DeferredEngine::voiceActivityDetector(
    std::shared_ptr<AudioCommon::StreamingVADProvider> model) {
    return engine().voiceActivityDetector(std::move(model));
}

DiarizerFactory DeferredEngine::loadHybridDiarizer(bool offline) {
    return engine().loadHybridDiarizer(offline);
}

DiarizerFactory DeferredEngine::loadSortformerDiarizer(bool offline) {
    return engine().loadSortformerDiarizer(offline);
}

OrvoPipeline::UnifiedDiarizationComponents DeferredEngine::loadUnifiedDiarization(bool offline) {
    return engine().loadUnifiedDiarization(offline);
}

OrvoPipeline::FrontEndComponents DeferredEngine::loadFrontEnd(
    const OrvoPipeline::PipelineRunnerConfig& config, const std::set<OrvoDomain::Track>& tracks,
    bool offline) {
    return engine().loadFrontEnd(config, tracks, offline);
}

std::shared_ptr<Translator> DeferredEngine::loadTranslator(const fs::path& root, int bits) {
    return engine().loadTranslator(root, bits);
}

void DeferredEngine::convertCheckpoint(const AudioCommon::CheckpointConversion& request,
                                       const AudioCommon::ConversionProgress& progress,
                                       std::stop_token stop) {
    engine().convertCheckpoint(request, progress, std::move(stop));
}

void DeferredEngine::setModelThreads(int threads) {
    std::lock_guard guard(mutex_);
    modelThreads_ = threads;
    if (engine_) engine_->setModelThreads(threads);
}

}  // namespace OrvoEngine
