#pragma once
// Loading a compiled bundle of a model repository through the model runner,
// with the load errors every compiled detector and diarizer reports.

#include "MLXCommon/CoreMLLoader.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ZadidiRIR {

// AudioModelError::modelLoadFailed with "CoreML model not found at <path>"
// when nothing is at `bundle`, or "Failed to load CoreML model" with the
// runner's error underneath. The repository's own network is preferred.
std::shared_ptr<MLXCommon::MLModel> loadCompiledBundle(const MLXCommon::CoreMLLoader& coreML,
                                                       const std::filesystem::path& bundle,
                                                       const std::string& modelId,
                                                       MLXCommon::MLComputeUnits computeUnits);

// A bundle named by the folder's "config.json": `compiledModelOf` decodes
// and checks the text and returns the bundle's folder name (checked against
// the one value the runtime has, so it stays inside the folder). All
// failures are AudioModelError::modelLoadFailed: "Missing or incompatible
// config.json" (the reading or decoding error underneath), "Core ML model
// not found at <path>", or "Failed to load compiled Core ML model" (the
// runner's error underneath). `name` is what the runner's messages call it.
std::shared_ptr<MLXCommon::MLModel> loadConfiguredBundle(
    const MLXCommon::CoreMLLoader& coreML, const std::filesystem::path& folder,
    const std::string& modelId,
    const std::function<std::string(std::string_view json)>& compiledModelOf,
    MLXCommon::MLComputeUnits computeUnits, const std::optional<std::string>& name);

}  // namespace ZadidiRIR
