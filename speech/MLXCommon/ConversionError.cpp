/*
 * Builds each conversion failure with two texts: a "conversion:" line with the detail, and a
 * shorter one for the user. The factories are the way to make these errors from outside, since the
 * constructor is private.
 */
#include "MLXCommon/ConversionError.h"

namespace MLXCommon {

ConversionError ConversionError::missingFile(const std::string& file) {
    return {Kind::missingFile, "conversion: " + file + " is missing", "missing file: " + file};
}

// A file of 10 bytes that should have 12 reads "has 10 bytes, expected 12"; the user text leaves
// the numbers out.
ConversionError ConversionError::wrongSize(const std::string& file, std::int64_t expected,
                                           std::int64_t actual) {
    return {Kind::wrongSize,
            "conversion: " + file + " has " + std::to_string(actual) + " bytes, expected " +
                std::to_string(expected),
            "wrong size: " + file};
}

ConversionError ConversionError::wrongHash(const std::string& file) {
    return {Kind::wrongHash, "conversion: " + file + " does not have its expected SHA-256",
            "wrong hash: " + file};
}

ConversionError ConversionError::missingTensor(const std::string& tensor, const std::string& file) {
    return {Kind::missingTensor, "conversion: " + file + " has no tensor " + tensor,
            "the checkpoint lacks a tensor the model needs: " + tensor};
}

// The reason follows the tensor name directly, so callers should pass a phrase that continues the
// sentence, such as "has five dimensions".
ConversionError ConversionError::unsupportedTensor(const std::string& tensor,
                                                   const std::string& why) {
    return {Kind::unsupportedTensor, "conversion: " + tensor + " " + why,
            "the checkpoint has a tensor Orvo can\u2019t convert: " + tensor};
}

ConversionError ConversionError::notWritten(const std::string& detail) {
    return {Kind::notWritten, "conversion: " + detail,
            "the converted model couldn\u2019t be written: " + detail};
}

}  // namespace MLXCommon
