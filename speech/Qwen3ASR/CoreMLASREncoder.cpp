/*
 * Runs an encoder bundle over mel features and returns its embeddings with a count of the usable
 * rows. The encode overloads all end in encodeRaw, which checks the sizes, pads the mel, calls the
 * runner and bounds the row count it reports. The tensor overload then turns the embeddings into a
 * float tensor through multiArrayToMLXArray, while the others hand back the runner's own array.
 * For loading, fromPretrained fetches the folder and passes it to load, which opens the bundle.
 * Between calls the object holds just the model and its error texts.
 */
#include "Qwen3ASR/CoreMLASREncoder.h"

#include "AudioCommon/AudioModelError.h"
#include "Qwen3ASR/CoreMLRepository.h"

#include <ATen/ATen.h>

#include <algorithm>
#include <cmath>

namespace Qwen3ASR {

namespace fs = std::filesystem;
using AudioCommon::AudioModelError;
using MLXCommon::MLMultiArray;
using MLXCommon::MLMultiArrayDataType;

namespace {

// Must stay above recognizerTexts, which copies it: statics in one source file are initialized in
// the order they are defined. multiArrayToMLXArray uses it directly, being static and so without
// an instance's texts_.
const std::string operation = "CoreML encoder";

}  // namespace

const CoreMLASREncoder::ErrorTexts CoreMLASREncoder::recognizerTexts = {
    operation,
    [](std::int64_t frames) {
        // With 3001 frames the text reads "Audio too long: 3001 mel frames exceeds fixed shape
        // 3000". The lambda captures nothing, which is what lets it convert to the plain function
        // pointer in ErrorTexts.
        return "Audio too long: " + std::to_string(frames) + " mel frames exceeds fixed shape " +
               std::to_string(paddedMelLength) +
               ". Segment with ZadidiRIR or process in 30s windows.";
    },
    "Missing audio_embeddings output",
    "Missing output_length output (encoder may be an older export without the "
    "chunked-attention mask)"};

CoreMLASREncoder::CoreMLASREncoder(std::shared_ptr<MLXCommon::MLModel> model, ErrorTexts texts)
    : model_(std::move(model)), texts_(std::move(texts)) {}

std::unique_ptr<CoreMLASREncoder> CoreMLASREncoder::load(const fs::path& folder,
                                                         MLXCommon::MLComputeUnits computeUnits,
                                                         const MLXCommon::CoreMLLoader& loader) {
    const fs::path bundle = folder / "encoder.mlmodelc";
    std::error_code error;
    // The error_code overload reports a failed lookup as false instead of throwing, so an
    // unreadable path also ends in modelLoadFailed.
    if (!fs::exists(bundle, error)) {
        throw AudioModelError::modelLoadFailed("encoder",
                                               "CoreML encoder not found at " + bundle.string());
    }
    return std::make_unique<CoreMLASREncoder>(loader.load(bundle, computeUnits, "encoder"));
}

std::unique_ptr<CoreMLASREncoder> CoreMLASREncoder::fromPretrained(
    const MLXCommon::CoreMLLoader& loader, const std::string& modelId,
    MLXCommon::MLComputeUnits computeUnits, const std::optional<fs::path>& cacheDir,
    bool offlineMode, const AudioCommon::ModelLoadProgress& progressHandler) {
    const fs::path folder = fetchCoreMLRepository(
        modelId, cacheDir, {"encoder.mlmodelc/**", "config.json"}, offlineMode, progressHandler,
        "Downloading CoreML encoder...", "Loading CoreML encoder...");
    // The fetch has its own progress texts; "Ready" is sent only once the bundle has loaded, so a
    // failed load never reports it.
    auto encoder = load(folder, computeUnits, loader);
    if (progressHandler) progressHandler(1.0, "Ready");
    return encoder;
}

void CoreMLASREncoder::warmUp() {
    // The buffer has room for 128 full rows of 3000, but encodeRaw reads just the first 128 * 100
    // values, taking them as rows of 100 frames.
    const std::vector<float> zeros(static_cast<std::size_t>(128 * paddedMelLength), 0.0f);
    (void)encodeRaw(zeros, 128, 100);
}

CoreMLASREncoder::EncodedAudio CoreMLASREncoder::encodeRaw(std::span<const float> melData,
                                                           std::int64_t melBins,
                                                           std::int64_t realFrames) {
    if (realFrames > paddedMelLength) {
        throw AudioModelError::inferenceFailed(texts_.operation, texts_.tooLong(realFrames));
    }
    // Keeps the row copies below inside melData: 128 bins of 100 frames need at least 12800
    // values. A longer span is accepted and its tail ignored. Zero frames are an error here, so
    // callers with possibly empty audio must return earlier.
    if (melBins < 1 || realFrames < 1 ||
        static_cast<std::int64_t>(melData.size()) < melBins * realFrames) {
        throw AudioModelError::inferenceFailed(
            texts_.operation, "Mel data of " + std::to_string(melData.size()) +
                                  " values cannot hold " + std::to_string(melBins) + " bins of " +
                                  std::to_string(realFrames) + " frames");
    }
    // The bundle takes one shape only, so the frames after the real ones stay zero and mel_length
    // tells the model where the audio ends.
    MLMultiArray mel =
        MLMultiArray::zeros({1, melBins, paddedMelLength}, MLMultiArrayDataType::float32);
    auto& values = std::get<std::vector<float>>(mel.values);
    // Source rows are realFrames apart and target rows 3000 apart, so each bin is copied on its
    // own. With 100 frames, bin 1 goes from index 100 to index 3000; one block copy would run the
    // bins together.
    for (std::int64_t i = 0; i < melBins; ++i) {
        std::copy_n(melData.begin() + i * realFrames, realFrames,
                    values.begin() + i * paddedMelLength);
    }
    const MLXCommon::MLFeatures outputs = model_->prediction(
        {{"mel", std::move(mel)},
         {"mel_length",
          MLMultiArray{{1}, std::vector<std::int32_t>{static_cast<std::int32_t>(realFrames)}}}});
    auto embeddings = outputs.find("audio_embeddings");
    if (embeddings == outputs.end()) {
        throw AudioModelError::inferenceFailed(texts_.operation, texts_.missingEmbeddings);
    }
    auto length = outputs.find("output_length");
    if (length == outputs.end()) {
        throw AudioModelError::inferenceFailed(texts_.operation, texts_.missingLength);
    }
    // An empty or inconsistent length output leaves this at 0, which gives a result with no audio
    // rows rather than an error.
    std::int64_t reported = 0;
    if (length->second.elementCount() > 0 && length->second.isConsistent()) {
        // Read as a 32-bit integer, whatever the output's type.
        const MLMultiArray& counted = length->second;
        if (counted.dataType() == MLMultiArrayDataType::int32) {
            reported = counted.ints().front();
        } else {
            // Converting a float outside the int32 range is undefined, so it is clamped first. The
            // upper bound is the largest float below 2^31, as 2147483647 itself would round up to
            // 2^31. NaN and infinities count as 0.
            const float first = MLXCommon::contiguousFloats(counted).front();
            reported =
                std::isfinite(first)
                    ? static_cast<std::int32_t>(std::clamp(first, -2147483648.0f, 2147483520.0f))
                    : 0;
        }
    }
    const std::vector<std::int64_t>& shape = embeddings->second.shape;
    // Rows are the second-to-last dimension, whether or not a batch dimension leads. For shape {1,
    // 390, 1024}, a reported 400 becomes 390, 13 stays 13 and a negative count becomes 0, so
    // readers of outputLength rows stay within the array.
    const std::int64_t positions = shape.size() < 2 ? 0 : shape[shape.size() - 2];
    return {embeddings->second,
            std::min(std::max<std::int64_t>(positions, 0), std::max<std::int64_t>(reported, 0))};
}

CoreMLASREncoder::EncodedAudio CoreMLASREncoder::encode(const MelFeatures& melFeatures) {
    return encodeRaw(melFeatures.data, melFeatures.melBins, melFeatures.timeFrames);
}

CoreMLASREncoder::EncodedAudio CoreMLASREncoder::encode(std::span<const float> melData,
                                                        std::int64_t melBins,
                                                        std::int64_t timeFrames) {
    return encodeRaw(melData, melBins, timeFrames);
}

std::pair<at::Tensor, std::int64_t> CoreMLASREncoder::encode(const at::Tensor& features) {
    // encodeRaw reads plain row-major floats, so a view or another float type is converted first.
    // The span only borrows this tensor's memory, so flat has to live until the call returns.
    const at::Tensor flat = features.to(at::kFloat).contiguous();
    const EncodedAudio encoded =
        encodeRaw(std::span<const float>(flat.data_ptr<float>(), flat.numel()), features.size(0),
                  features.size(1));
    return {multiArrayToMLXArray(encoded.embeddings), encoded.outputLength};
}

at::Tensor CoreMLASREncoder::multiArrayToMLXArray(const MLMultiArray& array) {
    if (array.dataType() == MLMultiArrayDataType::int32) {
        throw AudioModelError::inferenceFailed(operation,
                                               "Unsupported audio_embeddings dtype (raw " +
                                                   std::to_string(rawValue(array.dataType())) +
                                                   ") — expected Float16, Float32 or Float64");
    }
    if (!array.isConsistent()) {
        throw AudioModelError::inferenceFailed(operation, "Inconsistent audio_embeddings output");
    }
    // at::tensor copies the values, so the result does not depend on this local vector. The
    // consistency check above comes first because the reshape needs exactly as many values as the
    // shape names.
    std::vector<float> values = MLXCommon::contiguousFloats(array);
    return at::tensor(values, at::kFloat).reshape(array.shape);
}

}  // namespace Qwen3ASR
