#pragma once
// A loaded model with named multi-array inputs and outputs. Concrete networks
// (written on libtorch, weights from safetensors) implement MLModel; callers
// only see named arrays, so no tensor library leaks into their headers.

#include "MLXCommon/ComputeUnits.h"
#include "MLXCommon/MLMultiArray.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MLXCommon {

using MLFeatures = std::map<std::string, MLMultiArray>;

struct MLModelConfiguration {
    MLComputeUnits computeUnits = MLComputeUnits::all;
};

struct MLFeatureDescription {
    std::string name;
    // -1 marks a dimension of any size.
    std::vector<std::int64_t> shape;
    MLMultiArrayDataType dataType = MLMultiArrayDataType::float32;
};

// What a stateful model keeps from one prediction to the next (a decoder's
// key-value cache). Only the model that made it knows what is inside.
class MLState {
  public:
    virtual ~MLState() = default;
};

class MLModel {
  public:
    virtual ~MLModel() = default;

    virtual std::vector<MLFeatureDescription> inputDescriptions() const = 0;
    virtual std::vector<MLFeatureDescription> outputDescriptions() const = 0;
    virtual MLComputeUnits computeUnits() const = 0;
    // Runs the network once. Throws on inputs it cannot use.
    virtual MLFeatures prediction(const MLFeatures& inputs) = 0;

    // A fresh state for a model that keeps one between predictions. A model
    // without state throws ModelRunnerError (statelessModel).
    virtual std::shared_ptr<MLState> makeState();
    // Runs the network once with `state`, which it reads and advances. The
    // state must come from this model's makeState().
    virtual MLFeatures prediction(const MLFeatures& inputs, MLState& state);
};

}  // namespace MLXCommon
