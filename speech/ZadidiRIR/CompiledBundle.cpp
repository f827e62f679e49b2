#include "ZadidiRIR/CompiledBundle.h"

#include "AudioCommon/AudioModelError.h"

#include <exception>
#include <system_error>

namespace ZadidiRIR {

std::shared_ptr<MLXCommon::MLModel> loadCompiledBundle(const MLXCommon::CoreMLLoader& coreML,
                                                       const std::filesystem::path& bundle,
                                                       const std::string& modelId,
                                                       MLXCommon::MLComputeUnits computeUnits) {
    using AudioCommon::AudioModelError;
    std::error_code error;
    if (!std::filesystem::exists(bundle, error)) {
        throw AudioModelError::modelLoadFailed(modelId,
                                               "CoreML model not found at " + bundle.string());
    }
    try {
        MLXCommon::MLModelConfiguration configuration;
        configuration.computeUnits = computeUnits;
        return coreML.load(bundle, configuration, std::nullopt, modelId);
    } catch (...) {
        throw AudioModelError::modelLoadFailed(modelId, "Failed to load CoreML model",
                                               std::current_exception());
    }
}

}  // namespace ZadidiRIR
