#pragma once
// Word timings for a known transcript of up to 30 s, with the MLX aligner's
// prompt and slots but on runner bundles: a fixed-shape audio encoder, a
// half-precision token table read from a raw file, and a text decoder
// exported for a fixed length T whose logits at each timestamp slot pick a
// class of segmentTime seconds. No network is registered for these bundles
// on Linux, so loading reports them as not available on this platform.

#include "AudioCommon/ModelLoader.h"
#include "AudioCommon/RecognitionResults.h"
#include "MLXCommon/CoreMLLoader.h"
#include "MLXCommon/MLModel.h"
#include "Qwen3ASR/CoreMLASREncoder.h"
#include "Qwen3ASR/CoreMLForcedAlignerEmbedding.h"
#include "Qwen3ASR/WhisperFeatureExtractor.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace MLXCommon {
class TokenizerProtocol;
}

namespace Qwen3ASR {

// "audio_encoder": 3000 mel frames in, [1, A, hidden] embeddings and the
// count of real rows out.
class CoreMLForcedAlignerEncoder {
  public:
    static constexpr std::int64_t paddedMelLength = CoreMLASREncoder::paddedMelLength;
    static constexpr std::int64_t paddedAudioTokens = CoreMLASREncoder::paddedAudioTokens;
    using EncodedAudio = CoreMLASREncoder::EncodedAudio;

    CoreMLForcedAlignerEncoder(std::shared_ptr<MLXCommon::MLModel> model, std::int64_t hiddenSize);

    // folder/name.mlmodelc, else folder/name.mlpackage; AudioModelError::
    // modelLoadFailed naming both paths when neither exists.
    static std::filesystem::path resolveURL(const std::filesystem::path& folder,
                                            const std::string& name);
    static std::unique_ptr<CoreMLForcedAlignerEncoder> load(const std::filesystem::path& folder,
                                                            MLXCommon::MLComputeUnits computeUnits,
                                                            const MLXCommon::CoreMLLoader& loader,
                                                            std::int64_t hiddenSize = 1024);

    // melData holds melBins rows of timeFrames values. More than 3000 frames
    // fail with AudioModelError::inferenceFailed before the bundle runs.
    EncodedAudio encode(std::span<const float> melData, std::int64_t melBins,
                        std::int64_t timeFrames);
    void warmUp();

    std::int64_t hiddenSize() const { return hiddenSize_; }

  private:
    CoreMLASREncoder encoder_;
    std::int64_t hiddenSize_;
};

// "text_decoder": "inputs_embeds" float32 [1, T, hidden] in, "logits"
// [1, T, C] out.
class CoreMLForcedAlignerDecoder {
  public:
    // What fixedT is when the bundle declares no usable length.
    static constexpr std::int64_t defaultFixedT = 768;

    CoreMLForcedAlignerDecoder(std::shared_ptr<MLXCommon::MLModel> model, std::int64_t fixedT);

    // fixedT is the second dimension of the declared "inputs_embeds" shape
    // when that has three dimensions and a positive second one.
    static std::unique_ptr<CoreMLForcedAlignerDecoder> load(const std::filesystem::path& folder,
                                                            MLXCommon::MLComputeUnits computeUnits,
                                                            const MLXCommon::CoreMLLoader& loader);

    MLXCommon::MLMultiArray run(const MLXCommon::MLMultiArray& inputsEmbeds);
    void warmUp(std::int64_t hiddenSize);

    std::int64_t fixedT() const { return fixedT_; }

  private:
    std::shared_ptr<MLXCommon::MLModel> model_;
    std::int64_t fixedT_;
};

class CoreMLForcedAligner {
  public:
    static constexpr std::int64_t defaultClassifyNum = 5000;
    static constexpr float defaultSegmentTime = 0.08f;

    CoreMLForcedAligner(std::unique_ptr<CoreMLForcedAlignerEncoder> audioEncoder,
                        std::unique_ptr<CoreMLForcedAlignerEmbedding> embedding,
                        std::unique_ptr<CoreMLForcedAlignerDecoder> textDecoder,
                        std::int64_t classifyNum = defaultClassifyNum,
                        float segmentTime = defaultSegmentTime);
    ~CoreMLForcedAligner();

    // Finds or fetches the repository (the given folder, else the speech
    // model cache), then loads it as fromDirectory does. The downloader's and
    // the loading's errors pass through.
    static std::unique_ptr<CoreMLForcedAligner> fromPretrained(
        const MLXCommon::CoreMLLoader& loader, const std::string& modelId,
        MLXCommon::MLComputeUnits encoderComputeUnits,
        MLXCommon::MLComputeUnits decoderComputeUnits,
        const std::optional<std::filesystem::path>& cacheDir = {}, bool offlineMode = false,
        const AudioCommon::ModelLoadProgress& progressHandler = {});
    // The encoder, the table of `geometry` (its hidden size is also the
    // encoder's), the decoder, the settings of config.json and, when
    // "vocab.json" is there, the tokenizer. A config.json value that is
    // missing, mistyped, or not positive (and finite) keeps its default.
    static std::unique_ptr<CoreMLForcedAligner> fromDirectory(
        const std::filesystem::path& folder, MLXCommon::MLComputeUnits encoderComputeUnits,
        MLXCommon::MLComputeUnits decoderComputeUnits, const MLXCommon::CoreMLLoader& loader,
        const CoreMLForcedAlignerTableGeometry& geometry = {});

    // Runs each part once, so that the first align is not the slow one.
    void warmUp();

    // The words of `text` with their times in `audio`. Throws
    // AudioModelError::inferenceFailed without a tokenizer, for audio longer
    // than 30 s, for a prompt longer than fixedT and for outputs that do not
    // fit; the runner's errors pass through. Text without words gives an
    // empty list without running the decoder.
    std::vector<AudioCommon::AlignedWord> align(std::span<const float> audio,
                                                const std::string& text, std::int64_t sampleRate,
                                                const std::string& language);

    // Overwrites rows tokenStart … tokenStart + audioTokenCount - 1 of `into`
    // (float32 [1, T, hiddenSize]) with the first audioTokenCount rows of
    // audioEmbeds (float16 or float32 [1, A, hiddenSize]), both addressed by
    // their strides. Nothing happens for a count below 1.
    static void spliceAudioEmbeddings(MLXCommon::MLMultiArray& into,
                                      const MLXCommon::MLMultiArray& audioEmbeds,
                                      std::int64_t tokenStart, std::int64_t audioTokenCount,
                                      std::int64_t hiddenSize);
    // For each position of [1, T, C] logits, the first class of 0 …
    // classifyNum - 1 with the highest value. Logits of other than three
    // dimensions give an empty list; a position outside T, a classifyNum
    // above C and integer logits throw AudioModelError::inferenceFailed.
    static std::vector<std::int64_t> argmaxAtPositions(const MLXCommon::MLMultiArray& logits,
                                                       const std::vector<std::int64_t>& positions,
                                                       std::int64_t classifyNum);

    CoreMLForcedAlignerEncoder& audioEncoder() const { return *audioEncoder_; }
    const CoreMLForcedAlignerEmbedding& embedding() const { return *embedding_; }
    CoreMLForcedAlignerDecoder& textDecoder() const { return *textDecoder_; }
    const WhisperFeatureExtractor& featureExtractor() const { return featureExtractor_; }
    std::int64_t classifyNum() const { return classifyNum_; }
    float segmentTime() const { return segmentTime_; }

    // Replaced only while no align runs.
    std::shared_ptr<const MLXCommon::TokenizerProtocol> tokenizer() const { return tokenizer_; }
    void setTokenizer(std::shared_ptr<const MLXCommon::TokenizerProtocol> tokenizer);

  private:
    std::unique_ptr<CoreMLForcedAlignerEncoder> audioEncoder_;
    std::unique_ptr<CoreMLForcedAlignerEmbedding> embedding_;
    std::unique_ptr<CoreMLForcedAlignerDecoder> textDecoder_;
    WhisperFeatureExtractor featureExtractor_;
    std::shared_ptr<const MLXCommon::TokenizerProtocol> tokenizer_;
    std::int64_t classifyNum_;
    float segmentTime_;
};

}  // namespace Qwen3ASR
