/*
 * Opens the speech engine's shared library on demand and forwards work to the engine inside it.
 * Calls that need that engine go through engine(), which opens the file once under the mutex,
 * checks the entry table, makes the engine and remembers either it or the failure. Loads that may
 * download also pass through withThreadsDownloadStop, which carries the calling thread's stop
 * token into the module. A thread count set before the opening is stored and applied then.
 */
#include "OrvoEngine/EngineModule.h"

#include "AudioCommon/DownloadContext.h"
#include "AudioCommon/FileTransfers.h"
#include "Log/Log.h"
#include "Modules/Modules.h"

#include <optional>
#include <type_traits>

namespace OrvoEngine {
namespace fs = std::filesystem;
namespace {

const platform::Logger& engineLog() {
    static const platform::Logger logger("orvoapp.linux", "engine");
    return logger;
}

// One load of the module's engine, with the stop of this thread's download
// scope handed to the module's own copy of the scope: a quit that stops the
// load's thread then ends its downloads in the module too.
template <class Load>
auto withThreadsDownloadStop(SpeechEngine& engine, Load&& load) {
    // runWithDownloadStop takes a function that returns nothing, so the load's value leaves
    // through this optional, which needs no default constructor.
    std::optional<std::invoke_result_t<Load&, SpeechEngine&>> result;
    engine.runWithDownloadStop(AudioCommon::DownloadStopScope::current(),
                               [&] { result.emplace(load(engine)); });
    // Empty means the engine returned without calling the function; dereferencing the optional
    // then would be undefined.
    if (!result) throw EngineLoadError("the engine did not run the load");
    return std::move(*result);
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
        // The cast is unchecked, and the entry is called before the version is compared, so its
        // signature has to stay the same across interface versions.
        entry = reinterpret_cast<EntryFunction>(
            platform::modules::openEntry(file, engineEntrySymbol, "engine entry"));
    } catch (const platform::modules::ModuleError& error) {
        throw EngineLoadError(error.reason());
    }
    const EngineEntry* table = entry();
    // The version is tested before makeEngine is read, since a table of another version may be
    // laid out differently.
    if (!table || table->interfaceVersion != engineInterfaceVersion || !table->makeEngine) {
        throw EngineLoadError(file.filename().string() + " was built for another version of Orvo.");
    }
    std::shared_ptr<SpeechEngine> engine;
    try {
        engine = table->makeEngine();
    } catch (const std::exception& failure) {
        // Turned into EngineLoadError because engine() stores only that type as the lasting
        // failure.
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

// The lock is held for the whole opening, so threads that make the first call together wait for
// one module instead of opening it twice. The reference is used after the lock is released;
// engine_ is set once and never replaced, so it stays valid as long as this object.
SpeechEngine& DeferredEngine::engine() {
    std::lock_guard guard(mutex_);
    if (!tried_) {
        tried_ = true;
        try {
            if (!file_) throw EngineLoadError("the program's folder could not be found.");
            engine_ = EngineModule::open(*file_);
            // Before any load: a file the module's loaders fetch while this
            // program's code fetches it too comes once.
            engine_->shareFileTransfers(AudioCommon::FileTransfers::current());
            engineLog().info("speech engine module loaded");
            if (modelThreads_) engine_->setModelThreads(*modelThreads_);
        } catch (const EngineLoadError& error) {
            failure_ = error;
            engineLog().error("{}", platform::pub(std::string(error.what())));
        }
    }
    // Later calls skip the opening and arrive here too, so they throw a copy of the first error.
    if (failure_) throw *failure_;
    return *engine_;
}

std::shared_ptr<OrvoPipeline::Transcriber> DeferredEngine::loadRecognizer(
    const std::optional<std::string>& language, bool offline) {
    // engine() runs first, as an argument, so a module that cannot be opened throws before the
    // stop token is handed over.
    return withThreadsDownloadStop(
        engine(), [&](SpeechEngine& module) { return module.loadRecognizer(language, offline); });
}

std::shared_ptr<AudioCommon::StreamingVADProvider> DeferredEngine::loadVoiceModel(bool offline) {
    return withThreadsDownloadStop(
        engine(), [&](SpeechEngine& module) { return module.loadVoiceModel(offline); });
}

std::shared_ptr<OrvoPipeline::VoiceActivityDetector> DeferredEngine::voiceActivityDetector(
    std::shared_ptr<AudioCommon::StreamingVADProvider> model) {
    return engine().voiceActivityDetector(std::move(model));
}

DiarizerFactory DeferredEngine::loadHybridDiarizer(bool offline) {
    return withThreadsDownloadStop(
        engine(), [&](SpeechEngine& module) { return module.loadHybridDiarizer(offline); });
}

DiarizerFactory DeferredEngine::loadSortformerDiarizer(bool offline) {
    return withThreadsDownloadStop(
        engine(), [&](SpeechEngine& module) { return module.loadSortformerDiarizer(offline); });
}

OrvoPipeline::UnifiedDiarizationComponents DeferredEngine::loadUnifiedDiarization(bool offline) {
    return withThreadsDownloadStop(
        engine(), [&](SpeechEngine& module) { return module.loadUnifiedDiarization(offline); });
}

OrvoPipeline::FrontEndComponents DeferredEngine::loadFrontEnd(
    const OrvoPipeline::PipelineRunnerConfig& config, const std::set<OrvoDomain::Track>& tracks,
    bool offline) {
    return withThreadsDownloadStop(engine(), [&](SpeechEngine& module) {
        return module.loadFrontEnd(config, tracks, offline);
    });
}

std::shared_ptr<Translator> DeferredEngine::loadTranslator(const fs::path& root, int bits) {
    return engine().loadTranslator(root, bits);
}

void DeferredEngine::convertCheckpoint(const AudioCommon::CheckpointConversion& request,
                                       const AudioCommon::ConversionProgress& progress,
                                       std::stop_token stop) {
    engine().convertCheckpoint(request, progress, std::move(stop));
}

void DeferredEngine::runWithDownloadStop(std::stop_token stop, const std::function<void()>& load) {
    // Opens the scope on this side only and does not touch the module. A load made inside reads it
    // through current() in withThreadsDownloadStop and so carries it across.
    const AudioCommon::DownloadStopScope downloads(std::move(stop));
    load();
}

void DeferredEngine::setModelThreads(int threads) {
    // Sharing the lock with engine() means a count set during the opening is not lost: it is
    // either stored before engine() reads it, or it waits and goes straight to the open engine.
    std::lock_guard guard(mutex_);
    modelThreads_ = threads;
    if (engine_) engine_->setModelThreads(threads);
}

}  // namespace OrvoEngine
