#pragma once
// One interface per kind of speech model, so a caller can hold any
// recognizer, detector or diarizer without knowing the model behind it.
// Audio arguments are mono float samples with their rate in Hz.

#include "AudioCommon/CapturedAudioChunk.h"
#include "AudioCommon/RecognitionResults.h"
#include "AudioCommon/SpeechSegments.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace AudioCommon {

class SpeechRecognitionModel {
  public:
    virtual ~SpeechRecognitionModel() = default;

    virtual std::int64_t inputSampleRate() const = 0;
    virtual std::string transcribe(std::span<const float> audio, std::int64_t sampleRate,
                                   const std::optional<std::string>& language) = 0;
    // By default the text of transcribe() with no language, score or words.
    virtual TranscriptionResult transcribeWithLanguage(std::span<const float> audio,
                                                       std::int64_t sampleRate,
                                                       const std::optional<std::string>& language);
};

// A model whose weights can be dropped to free memory.
class ModelMemoryManageable {
  public:
    virtual ~ModelMemoryManageable() = default;

    virtual bool isLoaded() const = 0;
    // Frees the weights; does nothing when they are not loaded.
    virtual void unload() = 0;
    // Bytes held by the loaded weights; 0 when not loaded.
    virtual std::int64_t memoryFootprint() const = 0;
};

// An incremental recognizer fed block by block.
class StreamingRecognitionSession {
  public:
    virtual ~StreamingRecognitionSession() = default;

    // The rate the session accepts.
    virtual std::int64_t sampleRate() const = 0;
    // Throws StreamingRecognitionError::sampleRateMismatch for a block at
    // another rate than sampleRate().
    virtual std::vector<StreamingRecognitionUpdate> push(const CapturedAudioChunk& chunk) = 0;
    // Ends the stream and returns what the remaining audio produces.
    virtual std::vector<StreamingRecognitionUpdate> finish() = 0;

    // Wraps the arguments into a chunk without host time and pushes it.
    std::vector<StreamingRecognitionUpdate> push(std::vector<float> samples,
                                                 std::int64_t sampleRate, std::int64_t frameIndex,
                                                 bool isFinal);
};

class StreamingRecognitionModel {
  public:
    virtual ~StreamingRecognitionModel() = default;

    virtual std::shared_ptr<StreamingRecognitionSession> makeSession() = 0;
};

class ForcedAlignmentModel {
  public:
    virtual ~ForcedAlignmentModel() = default;

    virtual std::vector<AlignedWord> align(std::span<const float> audio, const std::string& text,
                                           std::int64_t sampleRate,
                                           const std::optional<std::string>& language) = 0;
};

class SpeechToSpeechModel {
  public:
    virtual ~SpeechToSpeechModel() = default;

    virtual std::int64_t sampleRate() const = 0;
    // The spoken answer to the spoken input.
    virtual std::vector<float> respond(std::span<const float> audio, std::int64_t sampleRate) = 0;
    // Forgets the conversation so far.
    virtual void reset() = 0;
};

class VoiceActivityDetectionModel {
  public:
    virtual ~VoiceActivityDetectionModel() = default;

    virtual std::int64_t inputSampleRate() const = 0;
    virtual std::vector<SpeechSegment> detectSpeech(std::span<const float> audio,
                                                    std::int64_t sampleRate) = 0;
};

// A voice activity model fed one fixed-size chunk at a time, keeping state
// between chunks.
class StreamingVADProvider {
  public:
    virtual ~StreamingVADProvider() = default;

    virtual std::int64_t inputSampleRate() const = 0;
    virtual std::int64_t chunkSize() const = 0;
    // Speech probability (0 to 1) of one chunk of chunkSize() samples.
    virtual float processChunk(std::span<const float> chunk) = 0;
    virtual void resetState() = 0;
};

class TurnCompletionProvider {
  public:
    virtual ~TurnCompletionProvider() = default;

    // Probability that the speaker finished the turn at the end of the audio.
    virtual float turnCompleteProbability(std::span<const float> audio,
                                          std::int64_t sampleRate) = 0;
};

class SpeakerEmbeddingModel {
  public:
    virtual ~SpeakerEmbeddingModel() = default;

    virtual std::int64_t inputSampleRate() const = 0;
    virtual std::int64_t embeddingDimension() const = 0;
    virtual std::vector<float> embed(std::span<const float> audio, std::int64_t sampleRate) = 0;
};

class SpeechEnhancementModel {
  public:
    virtual ~SpeechEnhancementModel() = default;

    virtual std::int64_t inputSampleRate() const = 0;
    virtual std::vector<float> enhance(std::span<const float> audio, std::int64_t sampleRate) = 0;
};

class SpeakerDiarizationModel {
  public:
    virtual ~SpeakerDiarizationModel() = default;

    virtual std::int64_t inputSampleRate() const = 0;
    virtual std::vector<DiarizedSegment> diarize(std::span<const float> audio,
                                                 std::int64_t sampleRate) = 0;
};

class SpeakerExtractionCapable : public SpeakerDiarizationModel {
  public:
    // The stretches in which the speaker of targetEmbedding talks.
    virtual std::vector<SpeechSegment> extractSpeaker(std::span<const float> audio,
                                                      std::int64_t sampleRate,
                                                      std::span<const float> targetEmbedding) = 0;
};

}  // namespace AudioCommon
