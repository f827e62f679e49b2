#pragma once
// A loaded model with named multi-array inputs and outputs. Concrete networks
// (written on libtorch, weights from safetensors) implement MLModel; callers
// only see named arrays, so no tensor library leaks into their headers.

#include "MLXCommon/ComputeUnits.h"

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace MLXCommon {

// A dense row-major array of float32 or int32 values.
struct MLMultiArray {
    std::vector<std::int64_t> shape;
    std::variant<std::vector<float>, std::vector<std::int32_t>> values;

    // Product of the shape (1 for a scalar of shape []).
    std::int64_t elementCount() const;
    bool isFloat() const { return values.index() == 0; }
    const std::vector<float>& floats() const { return std::get<0>(values); }
    const std::vector<std::int32_t>& ints() const { return std::get<1>(values); }
    // Whether the number of stored values matches the shape.
    bool isConsistent() const;
};

using MLFeatures = std::map<std::string, MLMultiArray>;

struct MLModelConfiguration {
    MLComputeUnits computeUnits = MLComputeUnits::all;
};

struct MLFeatureDescription {
    std::string name;
    // -1 marks a dimension of any size.
    std::vector<std::int64_t> shape;
};

class MLModel {
  public:
    virtual ~MLModel() = default;

    virtual std::vector<MLFeatureDescription> inputDescriptions() const = 0;
    virtual std::vector<MLFeatureDescription> outputDescriptions() const = 0;
    virtual MLComputeUnits computeUnits() const = 0;
    // Runs the network once. Throws on inputs it cannot use.
    virtual MLFeatures prediction(const MLFeatures& inputs) = 0;
};

}  // namespace MLXCommon
