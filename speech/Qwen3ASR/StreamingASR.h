#pragma once
// Streaming recognition of a whole recording: the buffer replayed through the
// voice activity state machine in 512-sample pieces as a live stream would
// arrive, each closed speech region transcribed into a final segment, long
// regions cut every maxSegmentDuration, and on request partial transcripts
// of the open region. A pass blocks its caller; passes over the same models
// must not overlap.

#include "AudioCommon/ModelLoader.h"
#include "AudioCommon/SpeechModels.h"
#include "ZadidiRIR/VADConfig.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace MLXCommon {
class CoreMLLoader;
}

namespace Qwen3ASR {

class Qwen3ASRModel;

struct TranscriptionSegment {
    std::string text;  // trimmed, never empty
    float startTime = 0;
    float endTime = 0;
    bool isFinal = true;
    std::int64_t segmentIndex = 0;  // the final segment this is or belongs to

    friend bool operator==(const TranscriptionSegment&, const TranscriptionSegment&) = default;
};

struct StreamingASRConfig {
    float maxSegmentDuration = 10.0f;
    ZadidiRIR::VADConfig vadConfig = ZadidiRIR::VADConfig::sileroDefault();
    std::optional<std::string> language;
    std::int64_t maxTokens = 448;
    bool emitPartialResults = false;
    float partialResultInterval = 1.0f;
    std::optional<std::string> context;

    static const StreamingASRConfig& defaultConfig();
};

// What a pass needs of the recognizer.
class StreamingRecognizer {
  public:
    virtual ~StreamingRecognizer() = default;
    // Whether transcribe() would give transcripts (loaded, with a decoder).
    virtual bool canTranscribe() const = 0;
    virtual std::string transcribe(std::span<const float> audio, std::int64_t sampleRate,
                                   const std::optional<std::string>& language,
                                   std::int64_t maxTokens,
                                   const std::optional<std::string>& context) = 0;
};

class StreamingASR {
  public:
    StreamingASR(std::shared_ptr<Qwen3ASRModel> asrModel,
                 std::shared_ptr<AudioCommon::StreamingVADProvider> vadModel);
    StreamingASR(std::shared_ptr<StreamingRecognizer> asrModel,
                 std::shared_ptr<AudioCommon::StreamingVADProvider> vadModel);

    // The recognizer, then the Silero model on the libtorch engine, with the
    // same cache folder, flag and progress (which restarts for the second).
    // Either load's error is passed on unchanged.
    static std::unique_ptr<StreamingASR> fromPretrained(
        const MLXCommon::CoreMLLoader& coreML, const std::string& asrModelId,
        const std::string& vadModelId, const std::optional<std::filesystem::path>& cacheDir = {},
        bool offlineMode = false, const AudioCommon::ModelLoadProgress& progressHandler = {});

    // The whole pass, in the order produced. The voice activity model is
    // reset first, so passes do not depend on each other. Throws
    // AudioModelError::inferenceFailed, before any segment, when the
    // recognizer cannot transcribe.
    std::vector<TranscriptionSegment> transcribeStream(std::span<const float> audio,
                                                       std::int64_t sampleRate,
                                                       const StreamingASRConfig& config);

  private:
    std::shared_ptr<StreamingRecognizer> asrModel_;
    std::shared_ptr<AudioCommon::StreamingVADProvider> vadModel_;
};

// The words of `b` while the two lists agree word by word after lower-casing.
std::vector<std::string> longestCommonPrefix(const std::vector<std::string>& a,
                                             const std::vector<std::string>& b);

}  // namespace Qwen3ASR
