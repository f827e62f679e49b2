#pragma once
// The speech recognizer: log-mel front end, audio encoder, quantized text
// decoder and tokenizer of one checkpoint, its loading from the model cache,
// its memory report and release, and the transcription of one clip. Loading
// blocks (run it on a worker); one caller uses a model at a time.

#include "AudioCommon/SpeechModels.h"
#include "Qwen3ASR/ASRModelSize.h"
#include "Qwen3ASR/Qwen3ASRConfig.h"
#include "Qwen3ASR/Qwen3BatchDecoding.h"
#include "Qwen3ASR/Qwen3Decoding.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace MLXCommon {
class Qwen3Tokenizer;
}

namespace Qwen3ASR {

class CoreMLASREncoder;
class Qwen3AudioEncoder;
class QuantizedTextModel;

using LoadProgressHandler = std::function<void(double fraction, const std::string& status)>;

class Qwen3ASRModel : public AudioCommon::SpeechRecognitionModel,
                      public AudioCommon::ModelMemoryManageable {
  public:
    static constexpr const char* defaultModelId = "kestrova/Qwen3-ASR-0.6B-MLX-4bit";
    static constexpr const char* largeModelId = "kestrova/Qwen3-ASR-1.7B-MLX-8bit";
    static constexpr const char* coreMLModelId = "kestrova/Qwen3-ASR-CoreML";

    // The files a complete checkpoint folder of the recognizer holds, as the
    // model provisioning checks them before an offline load.
    static const std::vector<std::string>& checkpointFiles();

    // An encoder and front end without weights or decoder; reports loaded.
    Qwen3ASRModel(const Qwen3AudioEncoderConfig& audioConfig, const TextDecoderConfig& textConfig);
    ~Qwen3ASRModel() override;

    // Finds or downloads the checkpoint (the given folder, else the speech
    // model cache), then loads it. Throws what the downloader, the tokenizer
    // and the weight loader throw.
    static std::unique_ptr<Qwen3ASRModel> fromPretrained(
        const std::string& modelId, const std::optional<std::filesystem::path>& cacheDir = {},
        bool offlineMode = false, const LoadProgressHandler& progress = {});
    // The loading from a folder that already holds the checkpoint, with the
    // given configurations (progress from 0.8 on). Throws
    // AudioModelError::invalidConfiguration when the encoder's output width is
    // not the decoder's hidden size.
    static std::unique_ptr<Qwen3ASRModel> loadFromFolder(const std::filesystem::path& folder,
                                                         ASRModelSize size,
                                                         const Qwen3AudioEncoderConfig& audioConfig,
                                                         const TextDecoderConfig& textConfig,
                                                         const LoadProgressHandler& progress = {});

    std::int64_t inputSampleRate() const override { return 16000; }
    bool isLoaded() const override;
    void unload() override;
    std::int64_t memoryFootprint() const override;

    bool hasTokenizer() const;
    bool hasTextDecoder() const;
    const TextDecoderConfig& textConfig() const;
    void setTokenizer(std::shared_ptr<MLXCommon::Qwen3Tokenizer> tokenizer);
    void initializeTextDecoder();

    // Transcribing one clip. Every form runs one core (the clip decoded with
    // the options under the long-input rule, the tensor cache cleared at the
    // end) and they differ only in how a failure comes back:
    // - transcribe: never fails; after unload, on fewer than 160 samples or
    //   on a tensor error the transcript is "" (the error is logged, never
    //   the text).
    // - transcribeReporting: as transcribe, with the number of generated
    //   tokens and whether the budget cut the decoding, but throws
    //   platform::CancellationError once `stop` is requested.
    // - transcribeCheckingCancellation: throws everything:
    //   platform::CancellationError once `stop` is requested (or what `check`
    //   throws), AudioModelError::inferenceFailed after unload, and the
    //   tensor code's own errors.
    // The stop token and `check` are consulted before the features, after
    // them, before the prefill and before every generated token. The form
    // with a language, a token cap and a context decodes with default
    // options but those three; the language-only form, the recognizer
    // interface's, caps at 448 tokens with no context.
    std::string transcribe(std::span<const float> audio, std::int64_t sampleRate,
                           const Qwen3DecodingOptions& options);
    Qwen3Transcription transcribeReporting(std::span<const float> audio, std::int64_t sampleRate,
                                           const Qwen3DecodingOptions& options,
                                           std::stop_token stop);
    std::string transcribe(std::span<const float> audio, std::int64_t sampleRate,
                           const std::optional<std::string>& language, std::int64_t maxTokens,
                           const std::optional<std::string>& context);
    std::string transcribe(std::span<const float> audio, std::int64_t sampleRate,
                           const std::optional<std::string>& language) override;
    std::string transcribeCheckingCancellation(std::span<const float> audio,
                                               std::int64_t sampleRate,
                                               const Qwen3DecodingOptions& options,
                                               std::stop_token stop);
    std::string transcribeCheckingCancellation(std::span<const float> audio,
                                               std::int64_t sampleRate,
                                               const Qwen3DecodingOptions& options,
                                               const std::function<void()>& check);

    // The mixed operation: the runner's fixed-shape encoder before this
    // model's decoder, with the long-input rule. Throws what the encoder
    // throws, and AudioModelError::inferenceFailed after unload or when the
    // encoder's width is not the decoder's.
    std::string transcribe(std::span<const float> audio, std::int64_t sampleRate,
                           const std::optional<std::string>& language, std::int64_t maxTokens,
                           CoreMLASREncoder& coremlEncoder);

    // One transcript per clip, in order; never fails. Each clip's options
    // are the given ones with the arguments given here put in, and then the
    // long-input rule for that clip: a clip whose options are then not plain
    // is transcribed alone, as transcribe() does; the others are decoded
    // greedily together, in lock-step or, when the experimental mode is on,
    // with one merged cache per group of equal encoded length.
    std::vector<std::string> transcribeBatch(
        const std::vector<std::vector<float>>& audios, std::int64_t sampleRate,
        const std::optional<std::string>& language = std::nullopt,
        std::optional<std::int64_t> maxTokens = std::nullopt,
        const std::optional<std::string>& context = std::nullopt,
        const Qwen3DecodingOptions& options = {});
    // QWEN3_ASR_EXPERIMENTAL_BATCH_DECODE is exactly "1".
    static bool isExperimentalBatchedDecodeEnabled();
    // Clip indices grouped by equal length, at most maxBatchSize (at least 1)
    // per batch: the batches of the first length seen, then of the next, ...
    static std::vector<std::vector<std::size_t>> makeSeqLenBatches(
        const std::vector<std::int64_t>& seqLens, std::int64_t maxBatchSize);
    // The clip resampled to 16 kHz, its features and the encoder's rows;
    // nothing for fewer than 160 samples. Needs a loaded model.
    std::optional<AudioEmbedding> encodeAudio(std::span<const float> audio,
                                              std::int64_t sampleRate) const;
    // Greedy transcripts of encoded clips with this model's tokenizer: one
    // cache per clip in lock-step, or (every clip of one length) one merged
    // cache.
    std::vector<std::string> generateTextBatchedBulkSync(
        const std::vector<AudioEmbedding>& audioEmbedsBatch,
        const RecognizerTextDecoding& textDecoder, const std::optional<std::string>& language,
        std::int64_t maxTokens, const std::optional<std::string>& context) const;
    std::vector<std::string> generateTextBatched(
        const std::vector<AudioEmbedding>& audioEmbedsBatch,
        const RecognizerTextDecoding& textDecoder, const std::optional<std::string>& language,
        std::int64_t maxTokens, const std::optional<std::string>& context) const;
    static std::vector<std::string> decodeTokenBatch(
        const std::vector<std::vector<std::int32_t>>& allTokens,
        const MLXCommon::TokenizerProtocol* tokenizer);

    // The source of the temperature draws (the system's by default).
    void setRandomDraw(RandomDraw draw);

    Qwen3AudioEncoder& audioEncoder() const;
    QuantizedTextModel* textDecoder() const;

  private:
    struct State;
    // The core of every one-clip form, with the contract of
    // transcribeCheckingCancellation.
    Qwen3Transcription run(std::span<const float> audio, std::int64_t sampleRate,
                           const Qwen3DecodingOptions& options, const std::function<void()>& check);
    Qwen3Transcription generate(const AudioEmbedding& audio, const Qwen3DecodingOptions& effective,
                                const std::function<void()>& check);
    std::optional<AudioEmbedding> encode(std::span<const float> audio, std::int64_t sampleRate,
                                         const std::function<void()>& check) const;
    std::vector<std::string> transcribeTogether(const std::vector<std::vector<float>>& audios,
                                                std::int64_t sampleRate,
                                                const Qwen3DecodingOptions& options);
    std::unique_ptr<State> state_;
};

}  // namespace Qwen3ASR
