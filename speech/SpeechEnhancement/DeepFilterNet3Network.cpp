/*
 * Runs the compiled model on the two feature arrays and picks its mask and filter coefficients out
 * of the result by name. Both outputs are checked for presence and number type before the caller
 * gets either; their shapes are not checked here.
 */
#include "SpeechEnhancement/DeepFilterNet3Network.h"

namespace SpeechEnhancement {

DeepFilterNet3Error DeepFilterNet3Error::predictionFailed() {
    return DeepFilterNet3Error(Kind::predictionFailed, "DeepFilterNet3 prediction failed");
}

DeepFilterNet3Prediction DeepFilterNet3Network::predict(
    const MLXCommon::MLMultiArray& featErb, const MLXCommon::MLMultiArray& featSpec) const {
    MLXCommon::MLFeatures outputs =
        model_->prediction({{"feat_erb", featErb}, {"feat_spec", featSpec}});
    // Moves the array out of the local map, so a name can be taken once; other outputs are dropped
    // with the map.
    const auto take = [&](const char* name) {
        const auto found = outputs.find(name);
        if (found == outputs.end()) throw DeepFilterNet3Error::predictionFailed();
        const MLXCommon::MLMultiArrayDataType type = found->second.dataType();
        if (type != MLXCommon::MLMultiArrayDataType::float16 &&
            type != MLXCommon::MLMultiArrayDataType::float32)
            throw DeepFilterNet3Error::predictionFailed();
        return std::move(found->second);
    };
    DeepFilterNet3Prediction prediction;
    prediction.erbMask = take("erb_mask");
    prediction.dfCoefs = take("df_coefs");
    return prediction;
}

}  // namespace SpeechEnhancement
