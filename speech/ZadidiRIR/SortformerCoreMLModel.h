#pragma once
// The streaming diarizer's compiled network behind the model runner: one
// chunk of mel frames with the speaker cache and the FIFO in, speaker
// probabilities of every row given and the chunk's encoder embeddings out.

#include "MLXCommon/MLModel.h"
#include "ZadidiRIR/SortformerConfig.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ZadidiRIR {

struct SortformerOutput {
    // Frame-major, numSpeakers per frame: the cache rows given, then the FIFO
    // rows, then the chunk's frames.
    std::vector<float> speakerPreds;
    std::int64_t predsFrames = 0;
    std::int64_t numSpeakers = 0;
    // The chunk's frames, embDim values each.
    std::vector<float> encoderEmbs;
    std::int64_t encoderEmbFrames = 0;
    std::int64_t embDim = 0;
    std::int64_t validEmbFrames = 0;
};

class SortformerCoreMLModel {
  public:
    SortformerCoreMLModel(std::shared_ptr<MLXCommon::MLModel> model,
                          const SortformerConfig& config);

    // `chunk` holds mel frames (nMels each), `spkcache` and `fifo` embeddings
    // (fcDModel each); each is zero-filled or cut to the model's fixed size.
    // A length outside the 32-bit range stops the process. The runner's
    // error is passed on unchanged; a missing, non-array or wrongly shaped
    // output, or one too short for the rows given, is
    // AudioModelError::inferenceFailed naming the feature.
    SortformerOutput predict(std::span<const float> chunk, std::int64_t chunkLength,
                             std::span<const float> spkcache, std::int64_t spkcacheLength,
                             std::span<const float> fifo, std::int64_t fifoLength) const;

    // Any array's elements in row-major order as floats, read through its
    // strides; half and double precision converted, integers as their
    // values. Throws MLMultiArrayError for an array whose storage does not
    // match its shape and strides.
    static std::vector<float> denseFloats(const MLXCommon::MLMultiArray& array);

    const SortformerConfig& config() const { return config_; }
    std::int64_t chunkFrames() const { return chunkFrames_; }
    std::int64_t spkcacheFrames() const { return spkcacheFrames_; }
    std::int64_t fifoFrames() const { return fifoFrames_; }
    std::int64_t featureDim() const { return featureDim_; }
    const std::shared_ptr<MLXCommon::MLModel>& model() const { return model_; }

  private:
    static MLXCommon::MLMultiArray makeMultiArray(std::vector<std::int64_t> shape,
                                                  std::span<const float> values);

    std::shared_ptr<MLXCommon::MLModel> model_;
    SortformerConfig config_;
    std::int64_t chunkFrames_;
    std::int64_t spkcacheFrames_;
    std::int64_t fifoFrames_;
    std::int64_t featureDim_;
};

}  // namespace ZadidiRIR
