#pragma once
// What the app asks of the speech and translation engines: every model it
// loads, as the pipeline's own interfaces. Nothing here names a tensor type,
// so the app can hold an engine without the tensor library in its process;
// the engine itself lives in a module the app opens when it first needs a
// model (EngineModule.h). Every call blocks, may throw the loader's own
// error and may be made from any thread.

#include "AudioCommon/CheckpointConversion.h"
#include "Error/Error.h"
#include "OrvoDomain/Track.h"
#include "OrvoPipeline/Diarizer.h"
#include "OrvoPipeline/FrontEndComponents.h"
#include "OrvoPipeline/PipelineRunnerConfig.h"
#include "OrvoPipeline/Transcriber.h"
#include "OrvoPipeline/UnifiedDiarization.h"
#include "OrvoPipeline/VoiceActivityDetector.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

namespace AudioCommon {
class FileTransfers;
class StreamingVADProvider;
}  // namespace AudioCommon

namespace OrvoEngine {

// Batches of texts translated on this machine. One call runs at a time;
// concurrent callers wait their turn.
class Translator {
  public:
    struct Item {
        std::string text;
        std::string source;
        std::string target;

        friend bool operator==(const Item&, const Item&) = default;
    };
    // Why one item failed, in words for the user.
    struct Failure {
        std::string userDescription;
    };
    // The translated text, or why the item failed.
    using Result = std::variant<std::string, Failure>;

    virtual ~Translator() = default;

    // One result per item, in item order.
    virtual std::vector<Result> translate(const std::vector<Item>& items) = 0;
};

// Builds one recording's diarizer from the models a load put aside.
using DiarizerFactory = std::function<std::shared_ptr<OrvoPipeline::Diarizer>()>;

class SpeechEngine {
  public:
    virtual ~SpeechEngine() = default;

    // The catalogue's recognizer from the speech model cache (offline: only
    // files already there), warmed up in `language`.
    virtual std::shared_ptr<OrvoPipeline::Transcriber> loadRecognizer(
        const std::optional<std::string>& language, bool offline) = 0;

    // Silero on the array engine from the speech model cache.
    virtual std::shared_ptr<AudioCommon::StreamingVADProvider> loadVoiceModel(bool offline) = 0;
    // One track's voice activity stage over a loaded voice model.
    virtual std::shared_ptr<OrvoPipeline::VoiceActivityDetector> voiceActivityDetector(
        std::shared_ptr<AudioCommon::StreamingVADProvider> model) = 0;

    // The streaming speaker session as the live view over a windowed final
    // pass of 600 s blocks.
    virtual DiarizerFactory loadHybridDiarizer(bool offline) = 0;
    // The streaming speaker session alone.
    virtual DiarizerFactory loadSortformerDiarizer(bool offline) = 0;
    // The unified engine's components for both tracks, 600 s blocks.
    virtual OrvoPipeline::UnifiedDiarizationComponents loadUnifiedDiarization(bool offline) = 0;

    // The front-end models a configuration asks for (echo canceller, noise
    // filter, background voices) with the default DeepFilterNet3 block,
    // context and look-ahead.
    virtual OrvoPipeline::FrontEndComponents loadFrontEnd(
        const OrvoPipeline::PipelineRunnerConfig& config, const std::set<OrvoDomain::Track>& tracks,
        bool offline) = 0;

    // The translation model of a folder at a quantisation width (0, 4 or 8
    // bits), warmed up.
    virtual std::shared_ptr<Translator> loadTranslator(const std::filesystem::path& root,
                                                       int bits) = 0;

    // The models' threads from the next model call on: `threads` (0: the
    // machine's own count, its physical cores less one, at most 8) split
    // between the recognizer and the speaker models, each on a pool of its
    // own; other model work takes all of them.
    virtual void setModelThreads(int threads) = 0;

    // Runs `load` (calls of this engine) on this thread in a download stop
    // scope of `stop` (AudioCommon::DownloadStopScope), so that stopping
    // ends the downloads its loaders start on their default context. The
    // scope must be the one those loaders read: the engine module keeps its
    // own copy of it, which the caller's scope does not reach.
    virtual void runWithDownloadStop(std::stop_token stop, const std::function<void()>& load) = 0;

    // Makes the downloads of this engine's loaders claim their files in
    // `transfers`, the caller's registry (AudioCommon::FileTransfers), so
    // that a load and a download of the caller's fetch a file once between
    // them. The engine module keeps its own copy of the download code and so
    // a registry of its own; DeferredEngine hands it the program's as it
    // opens it. An engine built into the caller uses the caller's already.
    virtual void shareFileTransfers(std::shared_ptr<AudioCommon::FileTransfers> transfers) {
        (void)transfers;
    }

    // A publisher's checkpoint turned into the folder its loader reads
    // (the recognizer's, the aligner's and the speaker networks'). Throws
    // the converter's error, platform::CancellationError once stopped; an
    // engine without a converter says so.
    virtual void convertCheckpoint(const AudioCommon::CheckpointConversion& request,
                                   const AudioCommon::ConversionProgress& progress,
                                   std::stop_token stop) {
        (void)request;
        (void)progress;
        (void)stop;
        throw platform::Error("no checkpoint converter",
                              "this build can\u2019t convert speech models");
    }
};

// The module's one exported symbol, `orvo_engine_entry`, answers this table.
// The version changes with every change of the interfaces above, so that a
// module of another build is refused rather than called.
struct EngineEntry {
    int interfaceVersion;
    std::shared_ptr<SpeechEngine> (*makeEngine)();
};

inline constexpr int engineInterfaceVersion = 5;
inline constexpr const char* engineEntrySymbol = "orvo_engine_entry";

}  // namespace OrvoEngine
