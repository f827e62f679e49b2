#include "MLXCommon/CoreMLLoader.h"

#include "AudioCommon/AudioLog.h"

#include <chrono>
#include <cmath>
#include <system_error>

namespace MLXCommon {

std::int64_t MLMultiArray::elementCount() const {
    std::int64_t count = 1;
    for (std::int64_t dimension : shape) count *= dimension;
    return count;
}

bool MLMultiArray::isConsistent() const {
    for (std::int64_t dimension : shape) {
        if (dimension < 0) return false;
    }
    const auto stored = std::visit([](const auto& v) { return v.size(); }, values);
    return static_cast<std::int64_t>(stored) == elementCount();
}

ModelRunnerError ModelRunnerError::notAvailableOnPlatform(std::string modelName) {
    std::string text = "Model '" + modelName + "' is not available on this platform";
    return ModelRunnerError(Kind::notAvailableOnPlatform, std::move(modelName), text);
}

ModelRunnerError ModelRunnerError::modelNotFound(std::filesystem::path folder) {
    std::string text = "Model not found at '" + folder.string() + "'";
    return ModelRunnerError(Kind::modelNotFound, folder.string(), text);
}

void MLNetworkRegistry::registerNetwork(std::string modelName, MLNetworkFactory factory) {
    std::lock_guard lock(mutex_);
    factories_[std::move(modelName)] = std::move(factory);
}

std::optional<MLNetworkFactory> MLNetworkRegistry::factory(const std::string& modelName) const {
    std::lock_guard lock(mutex_);
    auto found = factories_.find(modelName);
    if (found == factories_.end()) return std::nullopt;
    return found->second;
}

std::vector<std::string> MLNetworkRegistry::modelNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [name, factory] : factories_) names.push_back(name);
    return names;
}

CoreMLLoader::CoreMLLoader(std::shared_ptr<const MLNetworkRegistry> registry)
    : registry_(std::move(registry)) {}

std::shared_ptr<MLModel> CoreMLLoader::load(const std::filesystem::path& folder,
                                            MLComputeUnits computeUnits,
                                            const std::optional<std::string>& name) const {
    MLModelConfiguration configuration;
    configuration.computeUnits = computeUnits;
    return load(folder, configuration, name);
}

std::shared_ptr<MLModel> CoreMLLoader::load(const std::filesystem::path& folder,
                                            MLModelConfiguration& configuration,
                                            const std::optional<std::string>& name) const {
    configuration.computeUnits = CoreMLComputeUnitsResolver::resolved(configuration.computeUnits);
    const std::string modelName = name.value_or(folder.stem().string());
    const std::string unitsText =
        CoreMLComputeUnitsResolver::displayName(configuration.computeUnits);

    const auto started = std::chrono::steady_clock::now();
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) throw ModelRunnerError::modelNotFound(folder);
    auto factory = registry_ ? registry_->factory(folder.stem().string()) : std::nullopt;
    if (!factory) throw ModelRunnerError::notAvailableOnPlatform(modelName);
    std::shared_ptr<MLModel> model = (*factory)(folder, configuration);
    if (!model) throw ModelRunnerError::notAvailableOnPlatform(modelName);

    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long milliseconds = std::lround(elapsed * 1000);
    AudioCommon::AudioLog::modelLoading().info("CoreML loaded {} in {}ms (units={})", modelName,
                                               platform::pub(milliseconds), unitsText);
    return model;
}

}  // namespace MLXCommon
