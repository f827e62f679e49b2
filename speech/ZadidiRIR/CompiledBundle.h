#pragma once
// Loading a compiled bundle of a model repository through the model runner,
// with the load errors every compiled detector and diarizer reports.

#include "MLXCommon/CoreMLLoader.h"

#include <filesystem>
#include <memory>
#include <string>

namespace ZadidiRIR {

// AudioModelError::modelLoadFailed with "CoreML model not found at <path>"
// when nothing is at `bundle`, or "Failed to load CoreML model" with the
// runner's error underneath. The repository's own network is preferred.
std::shared_ptr<MLXCommon::MLModel> loadCompiledBundle(const MLXCommon::CoreMLLoader& coreML,
                                                       const std::filesystem::path& bundle,
                                                       const std::string& modelId,
                                                       MLXCommon::MLComputeUnits computeUnits);

}  // namespace ZadidiRIR
