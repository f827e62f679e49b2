/*
 * Runs one chunk through the compiled network and checks what comes back before the streaming
 * state relies on it. predict packs the three float buffers into arrays of fixed size, sends the
 * true lengths beside them, looks the outputs up by name, flattens them and works out the frame
 * counts. Outputs that do not fit are thrown as inferenceFailed, which a caller can catch to give
 * up on one chunk, while bad lengths and configuration stop through preconditions. Nothing is
 * remembered between calls: the cache and FIFO rows come in as arguments and stay with the caller.
 */
#include "ZadidiRIR/SortformerCoreMLModel.h"

#include "AudioCommon/AudioModelError.h"
#include "Error/ProgrammingError.h"
#include "MLXCommon/WeightLoadingError.h"

#include <algorithm>
#include <limits>
#include <string>

namespace ZadidiRIR {

using AudioCommon::AudioModelError;
using MLXCommon::MLMultiArray;

namespace {

constexpr const char* sortformerOperation = "Sortformer prediction";
constexpr const char* predsName = "speaker_preds_out";
constexpr const char* embsName = "chunk_pre_encoder_embs_out";
constexpr const char* lengthsName = "chunk_pre_encoder_lengths_out";

MLMultiArray lengthArray(std::int64_t length) {
    // Checked before the narrowing cast, which would otherwise wrap without notice: 4294967301
    // would reach the network as 5.
    platform::precondition(length >= std::numeric_limits<std::int32_t>::min() &&
                               length <= std::numeric_limits<std::int32_t>::max(),
                           "SortformerCoreMLModel: a length is outside the 32-bit range");
    return MLMultiArray{{1}, std::vector<std::int32_t>{static_cast<std::int32_t>(length)}};
}

// Gives a reference into `outputs`, not a copy, so the map must outlive every use of the result.
// The consistency check comes first because the callers go on to trust the shape and element
// count.
const MLMultiArray& output(const MLXCommon::MLFeatures& outputs, const char* name) {
    auto found = outputs.find(name);
    if (found == outputs.end()) {
        throw AudioModelError::inferenceFailed(sortformerOperation,
                                               std::string("missing output '") + name + "'");
    }
    if (!found->second.isConsistent()) {
        throw AudioModelError::inferenceFailed(
            sortformerOperation, std::string("output '") + name + "' does not match its shape");
    }
    return found->second;
}

// Frames of a rank-2-or-more output, whose last axis must be `width` and
// whose axes before the frame axis must be 1; a flat output is taken as is.
std::int64_t coreMLFramesOf(const MLMultiArray& array, std::int64_t width, const char* name) {
    const auto& shape = array.shape;
    // -1 means the shape says nothing about frames; predict then derives the count another way.
    if (shape.size() < 2) return -1;
    const std::int64_t frames = shape[shape.size() - 2];
    // Comparing the element count also rules out a larger leading axis: with width 4, [1, 188, 4]
    // holds 752 = 188 x 4 and passes, while [2, 188, 4] holds 1504 and is refused.
    if (shape.back() != width || array.elementCount() != frames * width) {
        throw AudioModelError::inferenceFailed(
            sortformerOperation, std::string("output '") + name + "' has shape " +
                                     MLXCommon::shapeDescription(shape) +
                                     ", expected [1, frames, " + std::to_string(width) + "]");
    }
    return frames;
}

// The first element read as a 32-bit integer.
std::int64_t firstInteger(const MLMultiArray& array) {
    // front() needs at least one element, which predict checks before calling this.
    if (array.dataType() == MLXCommon::MLMultiArrayDataType::int32) return array.ints().front();
    const float value = SortformerCoreMLModel::denseFloats(array).front();
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. Both
    // bounds are powers of two and exact as floats, and casting a value beyond them would be
    // undefined. A fraction is cut by the cast, so 12.9 reads as 12.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) {
        throw AudioModelError::inferenceFailed(
            sortformerOperation, std::string("output '") + lengthsName + "' is not a frame count");
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

SortformerCoreMLModel::SortformerCoreMLModel(std::shared_ptr<MLXCommon::MLModel> model,
                                             const SortformerConfig& config)
    : model_(std::move(model)),
      config_(config),
      chunkFrames_(config.coreMLInputFrames()),
      spkcacheFrames_(config.spkcacheLen),
      fifoFrames_(config.fifoLen),
      featureDim_(config.fcDModel) {
    platform::precondition(model_ != nullptr, "SortformerCoreMLModel: no model");
    // Both values are divisors in predict, where a zero would be an integer division by zero.
    platform::precondition(config_.maxSpeakers > 0 && featureDim_ > 0,
                           "SortformerCoreMLModel: maxSpeakers and fcDModel must be positive");
}

// Starts from zeros and overwrites the front, so the result has the full shape whatever the input
// size. For shape {1, 4, 2}, six values leave the last two elements zero, and ten values lose
// their last two.
MLMultiArray SortformerCoreMLModel::makeMultiArray(std::vector<std::int64_t> shape,
                                                   std::span<const float> values) {
    MLMultiArray array =
        MLMultiArray::zeros(std::move(shape), MLXCommon::MLMultiArrayDataType::float32);
    // std::get relies on the float32 type asked for above; another element type would make it
    // throw.
    auto& storage = std::get<std::vector<float>>(array.values);
    const std::size_t copied = std::min(values.size(), storage.size());
    std::copy_n(values.begin(), copied, storage.begin());
    return array;
}

SortformerOutput SortformerCoreMLModel::predict(
    std::span<const float> chunk, std::int64_t chunkLength, std::span<const float> spkcache,
    std::int64_t spkcacheLength, std::span<const float> fifo, std::int64_t fifoLength) const {
    MLXCommon::MLFeatures inputs;
    inputs["chunk"] = makeMultiArray({1, chunkFrames_, config_.nMels}, chunk);
    inputs["chunk_lengths"] = lengthArray(chunkLength);
    inputs["spkcache"] = makeMultiArray({1, spkcacheFrames_, featureDim_}, spkcache);
    inputs["spkcache_lengths"] = lengthArray(spkcacheLength);
    inputs["fifo"] = makeMultiArray({1, fifoFrames_, featureDim_}, fifo);
    inputs["fifo_lengths"] = lengthArray(fifoLength);

    // Kept in a local until the end because preds, embs and lengths below refer into it.
    const MLXCommon::MLFeatures outputs = model_->prediction(inputs);
    const MLMultiArray& preds = output(outputs, predsName);
    const MLMultiArray& embs = output(outputs, embsName);
    const MLMultiArray& lengths = output(outputs, lengthsName);
    if (lengths.elementCount() < 1) {
        throw AudioModelError::inferenceFailed(
            sortformerOperation, std::string("output '") + lengthsName + "' is empty");
    }

    SortformerOutput result;
    result.numSpeakers = config_.maxSpeakers;
    result.embDim = featureDim_;
    result.validEmbFrames = firstInteger(lengths);
    // denseFloats returns fresh vectors, so the result stays valid after the model's outputs are
    // gone.
    result.speakerPreds = denseFloats(preds);
    result.encoderEmbs = denseFloats(embs);
    const std::int64_t predsFrames = coreMLFramesOf(preds, config_.maxSpeakers, predsName);
    // A flat output has no frame axis, so its size decides: 752 values for 4 speakers are 188
    // frames.
    result.predsFrames = predsFrames >= 0 ? predsFrames
                                          : static_cast<std::int64_t>(result.speakerPreds.size()) /
                                                config_.maxSpeakers;
    const std::int64_t embFrames = coreMLFramesOf(embs, featureDim_, embsName);
    // Flat embeddings take the frame count the network reported instead.
    result.encoderEmbFrames = embFrames >= 0 ? embFrames : result.validEmbFrames;

    // The state update slices the probabilities by the rows it gave and the
    // chunk's frames; an output shorter than that would misplace every later
    // speaker slot.
    const std::int64_t chunkRows =
        static_cast<std::int64_t>(result.encoderEmbs.size()) / featureDim_;
    // chunkRows counts the embedding rows present in the array, not validEmbFrames. With 188 cache
    // rows, 40 FIFO rows, 20 chunk rows and 4 speakers, at least 248 x 4 = 992 values must be
    // there; extra ones are accepted.
    const std::int64_t needed = (spkcacheLength + fifoLength + chunkRows) * config_.maxSpeakers;
    if (static_cast<std::int64_t>(result.speakerPreds.size()) < needed) {
        throw AudioModelError::inferenceFailed(
            sortformerOperation, std::string("output '") + predsName + "' holds " +
                                     std::to_string(result.speakerPreds.size()) +
                                     " values, fewer than the " + std::to_string(needed) +
                                     " its inputs need");
    }
    return result;
}

std::vector<float> SortformerCoreMLModel::denseFloats(const MLMultiArray& array) {
    if (array.dataType() != MLXCommon::MLMultiArrayDataType::int32) {
        return MLXCommon::contiguousFloats(array);
    }
    const auto& ints = array.ints();
    // Shape and strides are carried over unchanged, so the widened copy has the same layout and
    // contiguousFloats can walk it like a float array. Integers beyond 2^24 in magnitude may be
    // rounded, as a float cannot hold them all.
    MLMultiArray widened{array.shape, std::vector<float>(ints.begin(), ints.end()), array.strides};
    return MLXCommon::contiguousFloats(widened);
}

}  // namespace ZadidiRIR
