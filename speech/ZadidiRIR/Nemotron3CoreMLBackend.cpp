/*
 * Runs the diarizer's pre-encoder and head as two compiled Core ML graphs. The constructor
 * validates the artifact's configuration, loads both graphs and reads the silence embedding, so a
 * constructed backend has everything it needs. preencode and predictHead then check the input
 * size, wrap the values in a multi-array of the graph's fixed shape, run the prediction and copy
 * out the named outputs as flat floats.
 */
#include "ZadidiRIR/Nemotron3CoreMLBackend.h"

#include "AudioCommon/AudioModelError.h"
#include "Files/Files.h"
#include "ZadidiRIR/SortformerCoreMLModel.h"

#include <bit>
#include <cstring>
#include <system_error>

namespace ZadidiRIR {

namespace fs = std::filesystem;
using MLXCommon::MLMultiArray;
namespace geometry = Nemotron3Geometry;

namespace {

// Hands the path back, so a check can sit inside the initialiser that needs the path.
fs::path existing(const fs::path& path) {
    std::error_code error;
    if (!fs::exists(path, error)) throw Nemotron3DiarizationError::missingArtifact(path);
    return path;
}

// Copies the values, so the caller's span is not needed after the call. The count check catches a
// shape that disagrees with the data, such as {1, 3040, 128} with anything but 389,120 values.
MLMultiArray backendMultiArray(std::vector<std::int64_t> shape, std::span<const float> values) {
    MLMultiArray array{std::move(shape), std::vector<float>(values.begin(), values.end())};
    if (array.elementCount() != static_cast<std::int64_t>(values.size())) {
        throw Nemotron3DiarizationError::runtime(
            "Core ML input shape does not match the supplied values");
    }
    return array;
}

// The pointer refers into `outputs`, so the callers keep that map in a local until the values are
// read. nullptr means the graph gave no output of that name.
const MLMultiArray* outputOf(const MLXCommon::MLFeatures& outputs, const char* name) {
    auto found = outputs.find(name);
    return found == outputs.end() ? nullptr : &found->second;
}

}  // namespace

Nemotron3CoreMLBackend::Nemotron3CoreMLBackend(const MLXCommon::CoreMLLoader& coreML,
                                               const fs::path& directory,
                                               MLXCommon::MLComputeUnits computeUnits) {
    // Called only for its checks; the decoded values are dropped because the geometry constants
    // already fix the sizes. Coming first, it stops a mismatched artifact before any graph is
    // loaded.
    Nemotron3ArtifactConfiguration::load(directory);
    const fs::path preencoder = existing(directory / preEncoderFolder);
    const fs::path head = existing(directory / headFolder);
    MLXCommon::MLModelConfiguration configuration;
    configuration.computeUnits = computeUnits;
    // Both folders are looked up before the try, so a missing one keeps its missingArtifact kind
    // instead of being rewrapped as a runtime error.
    try {
        preencoder_ = coreML.load(preencoder, configuration);
        head_ = coreML.load(head, configuration);
    } catch (const std::exception& error) {
        throw Nemotron3DiarizationError::runtime("could not load compiled Core ML graph: " +
                                                 AudioCommon::describeError(error));
    }

    const fs::path silence = existing(directory / silenceFile);
    // The size is checked before reading, so a stray large file is not read.
    constexpr std::uintmax_t expectedBytes = 512 * sizeof(float);
    if (fs::file_size(silence) != expectedBytes) {
        throw Nemotron3DiarizationError::invalidConfiguration(
            "learnable_silence.f32 must contain 512 Float32 values");
    }
    const std::string bytes = platform::files::readFile(silence);
    // Checked again because the file can change between the size query and the read, and the loop
    // below indexes all 2,048 bytes.
    if (bytes.size() != expectedBytes) {
        throw Nemotron3DiarizationError::invalidConfiguration(
            "learnable_silence.f32 must contain 512 Float32 values");
    }
    silence_.resize(512);
    for (std::size_t i = 0; i < silence_.size(); ++i) {
        std::uint32_t word = 0;
        // Assembles each float from little-endian bytes, highest first, so the result does not
        // depend on the host's byte order: 00 00 80 3F becomes 0x3F800000, which is 1.0. The
        // unsigned cast keeps bytes from 0x80 up from sign-extending over the rest of the word.
        for (int b = 3; b >= 0; --b) {
            word = (word << 8) |
                   static_cast<unsigned char>(bytes[i * 4 + static_cast<std::size_t>(b)]);
        }
        silence_[i] = std::bit_cast<float>(word);
    }
}

std::vector<float> Nemotron3CoreMLBackend::preencode(std::span<const float> chunk) {
    if (static_cast<std::int64_t>(chunk.size()) != geometry::chunkValues) {
        throw Nemotron3DiarizationError::runtime("Core ML pre-encoder expects 3040 × 128 values");
    }
    const MLXCommon::MLFeatures outputs = preencoder_->prediction(
        {{"chunk", backendMultiArray({1, geometry::windowFrames, geometry::melBins}, chunk)}});
    const MLMultiArray* embeddings = outputOf(outputs, "chunk_embeddings");
    if (embeddings == nullptr) {
        throw Nemotron3DiarizationError::runtime(
            "Core ML pre-encoder did not return chunk_embeddings");
    }
    return SortformerCoreMLModel::denseFloats(*embeddings);
}

Nemotron3HeadOutput Nemotron3CoreMLBackend::predictHead(std::span<const float> packed,
                                                        std::int64_t validLength) {
    // `packed` has its full 684 x 512 size even when few frames are valid; validLength alone says
    // where padding starts. Both 0 and 684 are accepted, and the range makes the narrowing to
    // int32 below lossless.
    if (static_cast<std::int64_t>(packed.size()) != geometry::packedValues || validLength < 0 ||
        validLength > geometry::packedFrames) {
        throw Nemotron3DiarizationError::runtime("Core ML head received invalid packed embeddings");
    }
    const MLXCommon::MLFeatures outputs = head_->prediction(
        {{"packed_embeddings",
          backendMultiArray({1, geometry::packedFrames, geometry::embeddingWidth}, packed)},
         {"packed_length",
          MLMultiArray{{1}, std::vector<std::int32_t>{static_cast<std::int32_t>(validLength)}}}});
    const MLMultiArray* high = outputOf(outputs, "speaker_probabilities_10ms");
    const MLMultiArray* low = outputOf(outputs, "speaker_probabilities_80ms");
    // Both resolutions are needed together, so one missing output fails the whole call rather than
    // returning half a result.
    if (high == nullptr || low == nullptr) {
        throw Nemotron3DiarizationError::runtime(
            "Core ML head did not return both probability tensors");
    }
    return {SortformerCoreMLModel::denseFloats(*high), SortformerCoreMLModel::denseFloats(*low)};
}

}  // namespace ZadidiRIR
