/*
 * Finds a compiled bundle on disk and loads it through the Core ML loader, turning failures into
 * `modelLoadFailed`. The two entry points differ in how they get the bundle's path: one is given
 * it, the other reads it from the folder's configuration. Both test for existence before loading,
 * so an absent bundle is told apart from one that does not load.
 */
#include "ZadidiRIR/CompiledBundle.h"

#include "AudioCommon/AudioModelError.h"
#include "Files/Files.h"

#include <exception>
#include <system_error>

namespace ZadidiRIR {

std::shared_ptr<MLXCommon::MLModel> loadCompiledBundle(const MLXCommon::CoreMLLoader& coreML,
                                                       const std::filesystem::path& bundle,
                                                       const std::string& modelId,
                                                       MLXCommon::MLComputeUnits computeUnits) {
    using AudioCommon::AudioModelError;
    // With an error code `exists` does not throw on a file system failure; it returns false, and
    // the bundle counts as not found.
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
        // The exception in flight is passed along as the cause, so the general message does not
        // hide the loader's own.
        throw AudioModelError::modelLoadFailed(modelId, "Failed to load CoreML model",
                                               std::current_exception());
    }
}

std::shared_ptr<MLXCommon::MLModel> loadConfiguredBundle(
    const MLXCommon::CoreMLLoader& coreML, const std::filesystem::path& folder,
    const std::string& modelId,
    const std::function<std::string(std::string_view json)>& compiledModelOf,
    MLXCommon::MLComputeUnits computeUnits, const std::optional<std::string>& name) {
    using AudioCommon::AudioModelError;
    std::string compiledModel;
    try {
        // Reading and decoding share one try block, so an absent file and a text that
        // `compiledModelOf` rejects by throwing give the same error, with the cause kept
        // underneath.
        compiledModel = compiledModelOf(platform::files::readFile(folder / "config.json"));
    } catch (...) {
        throw AudioModelError::modelLoadFailed(modelId, "Missing or incompatible config.json",
                                               std::current_exception());
    }
    // The name is joined to the folder as it was returned; keeping it inside the folder is up to
    // `compiledModelOf`.
    const std::filesystem::path bundle = folder / compiledModel;
    std::error_code error;
    if (!std::filesystem::exists(bundle, error)) {
        throw AudioModelError::modelLoadFailed(modelId,
                                               "Core ML model not found at " + bundle.string());
    }
    try {
        return coreML.load(bundle, computeUnits, name);
    } catch (...) {
        throw AudioModelError::modelLoadFailed(modelId, "Failed to load compiled Core ML model",
                                               std::current_exception());
    }
}

}  // namespace ZadidiRIR
