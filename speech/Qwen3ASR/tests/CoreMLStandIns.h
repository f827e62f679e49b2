#pragma once
// What the runner's stand-ins share: tensors to and from multi-arrays, and a
// model base that declares the inputs a test gives it.

#include "MLXCommon/MLModel.h"

#include <ATen/ATen.h>

#include <vector>

namespace Qwen3ASR::testing {

inline MLXCommon::MLMultiArray fromTensor(const at::Tensor& tensor) {
    const at::Tensor flat = tensor.to(at::kFloat).contiguous();
    return {tensor.sizes().vec(),
            std::vector<float>(flat.data_ptr<float>(), flat.data_ptr<float>() + flat.numel())};
}

inline at::Tensor toTensor(const MLXCommon::MLMultiArray& array) {
    return at::tensor(MLXCommon::contiguousFloats(array), at::kFloat).reshape(array.shape);
}

// A float32 array stored as another type: half precision rounded, integers
// as zeros (for outputs of a type that cannot be read as floats).
inline MLXCommon::MLMultiArray withType(MLXCommon::MLMultiArray array,
                                        MLXCommon::MLMultiArrayDataType type) {
    using MLXCommon::MLMultiArrayDataType;
    if (type == MLMultiArrayDataType::float16) {
        std::vector<MLXCommon::Float16> half;
        for (float v : array.floats()) half.push_back(MLXCommon::Float16::fromFloat(v));
        array.values = std::move(half);
    } else if (type == MLMultiArrayDataType::float64) {
        array.values = std::vector<double>(array.floats().begin(), array.floats().end());
    } else if (type == MLMultiArrayDataType::int32) {
        array.values = std::vector<std::int32_t>(array.floats().size());
    }
    return array;
}

class StandIn : public MLXCommon::MLModel {
  public:
    std::vector<MLXCommon::MLFeatureDescription> inputDescriptions() const override {
        return inputs;
    }
    std::vector<MLXCommon::MLFeatureDescription> outputDescriptions() const override { return {}; }
    MLXCommon::MLComputeUnits computeUnits() const override {
        return MLXCommon::MLComputeUnits::all;
    }
    std::vector<MLXCommon::MLFeatureDescription> inputs;
};

}  // namespace Qwen3ASR::testing
