#pragma once
// Errors of checkpoint loading: a folder without weights, weights that do not
// fit, a weight a model cannot do without; and the mismatches that the
// checked quantized appliers explain in words.

#include "Error/Error.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace MLXCommon {

// A tensor shape as the loaders' messages write it: "[256, 128]".
std::string shapeDescription(const std::vector<std::int64_t>& shape);

class WeightLoadingError : public platform::Error {
  public:
    enum class Kind { noWeightsFound, incompatibleWeights, missingRequiredWeight };

    static WeightLoadingError noWeightsFound(const std::filesystem::path& location);
    static WeightLoadingError incompatibleWeights(const std::string& text);
    static WeightLoadingError missingRequiredWeight(const std::string& text);

    Kind kind() const { return kind_; }

  private:
    WeightLoadingError(Kind kind, const std::string& description)
        : platform::Error(description), kind_(kind) {}
    Kind kind_;
};

class QuantizedWeightMismatch : public platform::Error {
  public:
    enum class Kind { missingWeight, missingScales, bits, groupSize, shape };

    static QuantizedWeightMismatch missingWeight(const std::string& tensor);
    static QuantizedWeightMismatch missingScales(const std::string& tensor);
    static QuantizedWeightMismatch bits(const std::string& tensor, std::int64_t declared,
                                        std::int64_t implied);
    static QuantizedWeightMismatch groupSize(const std::string& tensor, std::int64_t declared,
                                             std::int64_t implied);
    static QuantizedWeightMismatch shape(const std::string& tensor,
                                         const std::vector<std::int64_t>& expected,
                                         const std::vector<std::int64_t>& actual);

    Kind kind() const { return kind_; }
    const std::string& tensor() const { return tensor_; }

  private:
    QuantizedWeightMismatch(Kind kind, std::string tensor, const std::string& description)
        : platform::Error(description), kind_(kind), tensor_(std::move(tensor)) {}
    Kind kind_;
    std::string tensor_;
};

}  // namespace MLXCommon
