#pragma once
// The Core ML aligner's token table: a raw file of vocabSize rows of
// hiddenSize half-precision values (little-endian, no header), mapped
// read-only for the table's life, read into memory where it cannot be
// mapped. Rows are widened to single precision as they are looked up.

#include "MLXCommon/MLMultiArray.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace Qwen3ASR {

// The shape of the table; the exported aligner's is 152064 × 1024.
struct CoreMLForcedAlignerTableGeometry {
    std::int64_t vocabSize = 152064;
    std::int64_t hiddenSize = 1024;
};

class CoreMLForcedAlignerEmbedding {
  public:
    static constexpr const char* binFilename = "embed_tokens.fp16.bin";

    // Throws AudioModelError::modelLoadFailed when the file cannot be read or
    // its byte count is not vocabSize × hiddenSize × 2; the count is checked
    // before anything is mapped or read.
    CoreMLForcedAlignerEmbedding(std::filesystem::path fileURL, std::int64_t vocabSize,
                                 std::int64_t hiddenSize);
    ~CoreMLForcedAlignerEmbedding();
    CoreMLForcedAlignerEmbedding(const CoreMLForcedAlignerEmbedding&) = delete;
    CoreMLForcedAlignerEmbedding& operator=(const CoreMLForcedAlignerEmbedding&) = delete;

    // The table of a model folder; AudioModelError::modelLoadFailed when the
    // file is missing.
    static std::unique_ptr<CoreMLForcedAlignerEmbedding> load(
        const std::filesystem::path& folder, const CoreMLForcedAlignerTableGeometry& geometry = {});

    // Float32 [1, fixedT, hiddenSize]: row i holds the table row of
    // tokenIds[i]; ids outside the vocabulary, and the positions past the
    // ids, hold row 0. Throws AudioModelError::inferenceFailed for another
    // hidden size or more ids than fixedT.
    MLXCommon::MLMultiArray embed(std::span<const std::int32_t> tokenIds, std::int64_t fixedT,
                                  std::int64_t hiddenSize) const;
    void warmUp() const;

    const std::filesystem::path& fileURL() const { return fileURL_; }
    std::int64_t vocabSize() const { return vocabSize_; }
    std::int64_t hiddenSize() const { return hiddenSize_; }
    // Whether the table is mapped from the file rather than read into memory.
    bool isMapped() const { return mapping_ != nullptr; }

  private:
    std::filesystem::path fileURL_;
    std::int64_t vocabSize_;
    std::int64_t hiddenSize_;
    void* mapping_ = nullptr;
    std::size_t mappedBytes_ = 0;
    std::vector<std::uint8_t> readBytes_;
    const std::uint8_t* table_ = nullptr;
};

}  // namespace Qwen3ASR
