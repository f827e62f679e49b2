/*
 * Builds the errors for weights that cannot be loaded, each with a kind that code can test and a
 * message for the reader. The factories only return the error, and throwing it is left to the
 * caller. Those for quantized weights also pass on the tensor's name, and put expected and found
 * values side by side.
 */
#include "MLXCommon/WeightLoadingError.h"

namespace MLXCommon {

// Written as in "[2, 3]"; an empty shape, that of a scalar, gives "[]".
std::string shapeDescription(const std::vector<std::int64_t>& shape) {
    std::string text = "[";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(shape[i]);
    }
    return text + "]";
}

WeightLoadingError WeightLoadingError::noWeightsFound(const std::filesystem::path& location) {
    return WeightLoadingError(Kind::noWeightsFound,
                              "No safetensors files found in: " + location.string());
}

WeightLoadingError WeightLoadingError::incompatibleWeights(const std::string& text) {
    return WeightLoadingError(Kind::incompatibleWeights, "Incompatible weights: " + text);
}

WeightLoadingError WeightLoadingError::missingRequiredWeight(const std::string& text) {
    return WeightLoadingError(Kind::missingRequiredWeight, "Missing required weight: " + text);
}

// `tensor` is the name without its suffix: "layers.0" is reported as "layers.0.weight", so a full
// name would show the suffix twice.
QuantizedWeightMismatch QuantizedWeightMismatch::missingWeight(const std::string& tensor) {
    return QuantizedWeightMismatch(
        Kind::missingWeight, tensor,
        "Quantized weight missing from checkpoint: " + tensor + ".weight");
}

QuantizedWeightMismatch QuantizedWeightMismatch::missingScales(const std::string& tensor) {
    return QuantizedWeightMismatch(
        Kind::missingScales, tensor,
        "Quantized weight " + tensor + ".weight has no matching " + tensor + ".scales");
}

// The declared width comes before the implied one; swapped, the message would blame the wrong
// side. With 4 and 8 it says that the config declares 4-bit weights but the checkpoint is packed
// 8-bit.
QuantizedWeightMismatch QuantizedWeightMismatch::bits(const std::string& tensor,
                                                      std::int64_t declared, std::int64_t implied) {
    std::string d = std::to_string(declared);
    return QuantizedWeightMismatch(
        Kind::bits, tensor,
        "Quantization mismatch at " + tensor + ": config declares " + d +
            "-bit weights but the checkpoint is packed " + std::to_string(implied) +
            "-bit. Fix the model config's quantization_bits rather than loading it as " + d +
            "-bit.");
}

// Takes the same order as bits: first the config's value, then the one worked out from the scales.
QuantizedWeightMismatch QuantizedWeightMismatch::groupSize(const std::string& tensor,
                                                           std::int64_t declared,
                                                           std::int64_t implied) {
    return QuantizedWeightMismatch(
        Kind::groupSize, tensor,
        "Quantization mismatch at " + tensor + ": config declares group size " +
            std::to_string(declared) + " but the checkpoint's scales imply " +
            std::to_string(implied) + ". Fix the model config's quantization_group_size.");
}

// Both shapes are written out in full, so a different number of dimensions shows as well as a
// different size.
QuantizedWeightMismatch QuantizedWeightMismatch::shape(const std::string& tensor,
                                                       const std::vector<std::int64_t>& expected,
                                                       const std::vector<std::int64_t>& actual) {
    return QuantizedWeightMismatch(Kind::shape, tensor,
                                   "Weight shape mismatch at " + tensor + ": expected " +
                                       shapeDescription(expected) + ", got " +
                                       shapeDescription(actual));
}

}  // namespace MLXCommon
