#pragma once
// The recognizer with both networks as runner bundles: the fixed-shape
// encoder and the stateful chunked decoder, the shared front end, prompt and
// transcript text, and a greedy loop of plain arg-max. One transcription at
// a time per instance; each starts from a reset decoder.

#include "AudioCommon/ModelLoader.h"
#include "AudioCommon/SpeechModels.h"
#include "MLXCommon/CoreMLLoader.h"
#include "Qwen3ASR/CoreMLASREncoder.h"
#include "Qwen3ASR/CoreMLTextDecoder.h"
#include "Qwen3ASR/WhisperFeatureExtractor.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace MLXCommon {
class Qwen3Tokenizer;
}

namespace Qwen3ASR {

class CoreMLASRModel : public AudioCommon::SpeechRecognitionModel {
  public:
    CoreMLASRModel(std::unique_ptr<CoreMLASREncoder> encoder,
                   std::unique_ptr<CoreMLTextDecoder> decoder);
    ~CoreMLASRModel() override;

    // Encoder, decoder, then the tokenizer files (a vocab.json that fails to
    // load fails the whole load; a missing one leaves no tokenizer).
    static std::unique_ptr<CoreMLASRModel> fromPretrained(
        const MLXCommon::CoreMLLoader& loader,
        const std::string& encoderModelId = CoreMLASREncoder::defaultModelId,
        const std::string& decoderModelId = CoreMLTextDecoder::defaultModelId,
        const std::string& tokenizerModelId = CoreMLTextDecoder::defaultModelId,
        MLXCommon::MLComputeUnits computeUnits = MLXCommon::MLComputeUnits::all,
        const std::optional<std::filesystem::path>& cacheDir = {}, bool offlineMode = false,
        const AudioCommon::ModelLoadProgress& progressHandler = {});

    void warmUp();

    std::int64_t inputSampleRate() const override { return 16000; }
    // Throw AudioModelError for maxTokens below 1, for audio past 30 s, for a
    // prompt that passes the decoder's position limit (before any decoder
    // call) and for what the bundles return; generation stops where the next
    // token would pass the limit.
    std::string transcribe(std::span<const float> audio, std::int64_t sampleRate,
                           const std::optional<std::string>& language, std::int64_t maxTokens);
    // The same without tensor-library work.
    std::string transcribeWithoutMLX(std::span<const float> audio, std::int64_t sampleRate,
                                     const std::optional<std::string>& language,
                                     std::int64_t maxTokens);
    // Never throw: an error becomes "[CoreML error: <description>]".
    std::string transcribe(std::span<const float> audio, std::int64_t sampleRate,
                           const std::optional<std::string>& language) override;
    std::string transcribeBackgroundSafe(std::span<const float> audio, std::int64_t sampleRate,
                                         const std::optional<std::string>& language);

    void setTokenizer(std::shared_ptr<MLXCommon::Qwen3Tokenizer> tokenizer);
    CoreMLASREncoder& encoder() const { return *encoder_; }
    CoreMLTextDecoder& decoder() const { return *decoder_; }

  private:
    // Reads the clock after the prefix, the audio and the suffix into
    // `marks` when given.
    std::vector<std::int32_t> decode(std::span<const float> audioRows, std::int64_t audioCount,
                                     const std::optional<std::string>& language,
                                     std::int64_t maxTokens, double* marks = nullptr);

    std::unique_ptr<CoreMLASREncoder> encoder_;
    std::unique_ptr<CoreMLTextDecoder> decoder_;
    WhisperFeatureExtractor featureExtractor_;
    std::shared_ptr<MLXCommon::Qwen3Tokenizer> tokenizer_;
};

// The shortest text that reads back as the same double, keeping ".0" for
// whole numbers (3.0, 12.5).
std::string shortestDecimal(double value);

}  // namespace Qwen3ASR
