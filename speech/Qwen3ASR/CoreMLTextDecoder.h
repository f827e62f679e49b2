#pragma once
// The recognizer's text decoder as three runner bundles: a token-embedding
// lookup and two stateful decoder halves that keep their key-value caches in
// runner states. Work goes in fixed chunks of B slots: the real rows last,
// padding first at scratch positions that no real row's mask shows. One
// caller at a time; a decoder holds one sequence.

#include "AudioCommon/ModelLoader.h"
#include "MLXCommon/CoreMLLoader.h"
#include "MLXCommon/MLModel.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace at {
class Tensor;
}

namespace Qwen3ASR {

// What a decoder folder's config.json says; anything missing, malformed or
// not a positive integer keeps the default.
struct CoreMLDecoderConfiguration {
    std::int64_t maxSeqLength = 1024;  // S
    std::int64_t vocabSize = 151936;
    std::int64_t hiddenSize = 1024;  // H
    std::int64_t batchSize = 128;    // B, from the first entry of enumerated_t

    static CoreMLDecoderConfiguration read(const std::filesystem::path& folder);
};

class CoreMLTextDecoder {
  public:
    static constexpr const char* defaultModelId = "kestrova/Qwen3-ASR-CoreML";

    CoreMLTextDecoder(std::shared_ptr<MLXCommon::MLModel> embeddingModel,
                      std::shared_ptr<MLXCommon::MLModel> decoderPart1Model,
                      std::shared_ptr<MLXCommon::MLModel> decoderPart2Model,
                      std::int64_t maxSeqLength, std::int64_t vocabSize, std::int64_t hiddenSize,
                      std::int64_t batchSize);

    // "embedding", "decoder_part1" and "decoder_part2" (.mlmodelc) of the
    // folder through the runner. AudioModelError::modelLoadFailed when a
    // bundle is missing or declares shapes that disagree with config.json;
    // the runner's errors pass through.
    static std::unique_ptr<CoreMLTextDecoder> load(const std::filesystem::path& folder,
                                                   MLXCommon::MLComputeUnits computeUnits,
                                                   const MLXCommon::CoreMLLoader& loader);
    static std::unique_ptr<CoreMLTextDecoder> fromPretrained(
        const MLXCommon::CoreMLLoader& loader, const std::string& modelId = defaultModelId,
        MLXCommon::MLComputeUnits computeUnits = MLXCommon::MLComputeUnits::all,
        const std::optional<std::filesystem::path>& cacheDir = {}, bool offlineMode = false,
        const AudioCommon::ModelLoadProgress& progressHandler = {});

    // One embedding call and one run of both halves on throw-away states.
    void warmUp();
    void resetCache();

    MLXCommon::MLMultiArray embed(std::int32_t tokenId);
    // Every operation that writes a chunk throws AudioModelError::inferenceFailed
    // when its rows would pass the position limit L = S - B + 1 or a source
    // buffer cannot supply them; the position is then unchanged.
    MLXCommon::MLMultiArray decoderStep(const MLXCommon::MLMultiArray& embedding);
    MLXCommon::MLMultiArray decoderPrefill(const MLXCommon::MLMultiArray& embeddings,
                                           std::int64_t realCount);
    MLXCommon::MLMultiArray decoderPrefillTokens(const std::vector<std::int32_t>& tokens);
    // Row k is flatEmbeddings[(offset + k) * H ...].
    MLXCommon::MLMultiArray decoderPrefill(std::span<const float> flatEmbeddings,
                                           std::int64_t offset, std::int64_t realCount);

    std::int64_t prefillBatchSize() const { return batchSize_; }
    std::int64_t maxSeqLength() const { return maxSeqLength_; }
    std::int64_t vocabSize() const { return vocabSize_; }
    std::int64_t hiddenSize() const { return hiddenSize_; }
    std::int64_t currentPosition() const { return currentPosition_; }
    // L: real rows stay below it.
    std::int64_t positionLimit() const { return maxSeqLength_ - batchSize_ + 1; }

    // Of the first vocabulary row: ties go to the lower index; NaN never
    // wins; integer scores give 0.
    std::int64_t argmax(const MLXCommon::MLMultiArray& logits,
                        std::optional<std::int32_t> skipping = std::nullopt) const;
    // Throws inferenceFailed for an index outside the vocabulary row.
    float logit(const MLXCommon::MLMultiArray& logits, std::int32_t index) const;

    MLXCommon::MLMultiArray audioEmbeddingToMultiArray(const at::Tensor& embeddings,
                                                       std::int64_t index) const;
    MLXCommon::MLMultiArray audioEmbeddingFromMultiArray(const MLXCommon::MLMultiArray& embeddings,
                                                         std::int64_t index) const;
    std::vector<float> audioEmbeddingsToFloatArray(const MLXCommon::MLMultiArray& embeddings,
                                                   std::int64_t count) const;

    // Throws AudioModelError::inferenceFailed ("CoreML audio embedding")
    // unless `source` is a consistent float array of at least `requiredRows`
    // rows of width `hidden`.
    static void validateEmbeddingSource(const MLXCommon::MLMultiArray& source, std::int64_t hidden,
                                        std::int64_t requiredRows);

  private:
    struct Chunk {
        MLXCommon::MLMultiArray inputEmbeds, positions, attentionMask;
    };
    // `source` writes realCount rows of H floats from the pointer it gets.
    Chunk writeChunk(std::int64_t realCount, const std::function<void(float*)>& source);
    MLXCommon::MLMultiArray runParts(const Chunk& chunk);
    MLXCommon::MLMultiArray extractRow(const MLXCommon::MLMultiArray& source, std::int64_t index,
                                       std::int64_t hidden) const;

    std::shared_ptr<MLXCommon::MLModel> embeddingModel_;
    std::shared_ptr<MLXCommon::MLModel> decoderPart1Model_;
    std::shared_ptr<MLXCommon::MLModel> decoderPart2Model_;
    std::int64_t maxSeqLength_;
    std::int64_t vocabSize_;
    std::int64_t hiddenSize_;
    std::int64_t batchSize_;
    std::shared_ptr<MLXCommon::MLState> part1State_;
    std::shared_ptr<MLXCommon::MLState> part2State_;
    std::int64_t currentPosition_ = 0;
};

// Row r of a float multi-array (row stride: the second-to-last stride, else
// `hidden`; element stride: the last) into `to`. The caller has validated it.
void copyEmbeddingRow(const MLXCommon::MLMultiArray& from, std::int64_t sourceRow,
                      std::int64_t hidden, float* to);

// "[1, 390, 1024]".
std::string shapeText(const std::vector<std::int64_t>& shape);

}  // namespace Qwen3ASR
