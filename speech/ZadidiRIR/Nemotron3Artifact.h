#pragma once
// What every backend of the second end-to-end diarizer shares: the fixed
// geometry of its exported graphs, the artifact's "config.json" with the
// only values it may hold, the family's error type, and the backend
// interface (pre-encoder and head) the diarizer drives.

#include "Error/Error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ZadidiRIR {

namespace Nemotron3Geometry {
inline constexpr std::int64_t melBins = 128;
inline constexpr std::int64_t windowFrames = 3040;  // mel frames per pre-encoder window
inline constexpr std::int64_t chunkValues = windowFrames * melBins;  // 389,120
inline constexpr std::int64_t encoderFrames = 380;
inline constexpr std::int64_t embeddingWidth = 512;
inline constexpr std::int64_t embeddingValues = encoderFrames * embeddingWidth;  // 194,560
inline constexpr std::int64_t packedFrames = 684;  // cache 264 + FIFO 40 + chunk 380
inline constexpr std::int64_t packedValues = packedFrames * embeddingWidth;  // 350,208
inline constexpr std::int64_t speakers = 8;
inline constexpr std::int64_t subFrames = 8;  // 10 ms frames per encoder frame
inline constexpr std::int64_t highValues = packedFrames * subFrames * speakers;  // 43,776
inline constexpr std::int64_t lowValues = packedFrames * speakers;               // 5,472
}  // namespace Nemotron3Geometry

class Nemotron3DiarizationError : public platform::Error {
  public:
    enum class Kind { missingArtifact, invalidConfiguration, incompatibleWeights, runtime };

    // The message is the missing file's path.
    static Nemotron3DiarizationError missingArtifact(const std::filesystem::path& path);
    static Nemotron3DiarizationError invalidConfiguration(std::string message);
    static Nemotron3DiarizationError incompatibleWeights(std::string message);
    static Nemotron3DiarizationError runtime(std::string message);

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }

  private:
    Nemotron3DiarizationError(Kind kind, std::string message);

    Kind kind_;
    std::string message_;
};

// The decoded "config.json" of an artifact folder. Keys are snake_case
// (camelCase spellings match too); all nineteen are required.
struct Nemotron3ArtifactConfiguration {
    struct Quantization {
        std::optional<std::int64_t> groupSize;
        std::optional<std::int64_t> bits;
        std::optional<std::string> mode;
    };

    std::string modelType;
    std::string sourceModel;
    std::string sourceRevision;
    std::string dtype;
    std::int64_t sampleRate = 0;
    std::int64_t nMels = 0;
    std::int64_t dModel = 0;
    std::int64_t tfModel = 0;
    std::int64_t numLayers = 0;
    std::int64_t numHeads = 0;
    std::int64_t numSpeakers = 0;
    std::int64_t subsamplingFactor = 0;
    std::int64_t upsampleFactor = 0;
    std::int64_t spkcacheLen = 0;
    std::int64_t fifoLen = 0;
    std::int64_t chunkLen = 0;
    std::int64_t rightContext = 0;
    std::int64_t spkcacheUpdatePeriod = 0;
    Quantization quantization;

    // Throws what the JSON reader throws for malformed JSON, a missing key,
    // a repeated key or a value of the wrong type.
    static Nemotron3ArtifactConfiguration decode(std::string_view json);
    // "config.json" of the folder, decoded and validated: missingArtifact
    // when it is absent, invalidConfiguration for a value the exported
    // graphs do not have; read and decoding errors pass on.
    static Nemotron3ArtifactConfiguration load(const std::filesystem::path& folder);
    // invalidConfiguration at the first group of values that differs:
    // checkpoint, then precision, then geometry. Quantization is not checked.
    void validate() const;
};

// Activity probabilities (logits are accepted by consumers too).
struct Nemotron3HeadOutput {
    std::vector<float> high;  // 684 x 8 sub-frames x 8 speakers, 10 ms rows
    std::vector<float> low;   // 684 x 8 speakers, 80 ms rows
};

// One loaded network, used from one thread at a time.
class Nemotron3InferenceBackend {
  public:
    virtual ~Nemotron3InferenceBackend() = default;

    // The checkpoint's 512-value silence embedding.
    virtual const std::vector<float>& learnedSilenceEmbedding() const = 0;
    // 3040 x 128 mel values of one window to 380 x 512 embedding values.
    virtual std::vector<float> preencode(std::span<const float> chunk) = 0;
    // 684 x 512 packed values and the valid frames (0 ... 684; later frames
    // are padding).
    virtual Nemotron3HeadOutput predictHead(std::span<const float> packedEmbeddings,
                                            std::int64_t validLength) = 0;
};

}  // namespace ZadidiRIR
