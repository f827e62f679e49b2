/*
 * Turns a model folder into a model by finding the factory registered for it and calling that
 * factory. The load paths differ only in how they search: each hands loadWith a lookup function,
 * and loadWith settles the compute units, checks the folder, runs the lookup, builds the model and
 * logs the time. The registry behind the lookups is a mutex-guarded map in which an empty
 * repository stands for any repository. A factory has to be registered before the load that needs
 * it, because lookups happen at load time.
 */
#include "MLXCommon/CoreMLLoader.h"

#include "AudioCommon/AudioLog.h"
#include "AudioCommon/ModelCache.h"

#include <chrono>
#include <cmath>
#include <system_error>

namespace MLXCommon {

ModelRunnerError ModelRunnerError::notAvailableOnPlatform(std::string modelName) {
    std::string text = "Model '" + modelName + "' is not available on this platform";
    return ModelRunnerError(Kind::notAvailableOnPlatform, std::move(modelName), text);
}

ModelRunnerError ModelRunnerError::modelNotFound(std::filesystem::path folder) {
    // The path becomes the error's subject, so modelName() returns the folder for this kind.
    std::string text = "Model not found at '" + folder.string() + "'";
    return ModelRunnerError(Kind::modelNotFound, folder.string(), text);
}

ModelRunnerError ModelRunnerError::statelessModel() {
    return ModelRunnerError(Kind::statelessModel, "", "The model keeps no state");
}

std::shared_ptr<MLState> MLModel::makeState() {
    throw ModelRunnerError::statelessModel();
}

MLFeatures MLModel::prediction(const MLFeatures&, MLState&) {
    throw ModelRunnerError::statelessModel();
}

void MLNetworkRegistry::registerNetwork(std::string repository, std::string folderName,
                                        MLNetworkFactory factory) {
    std::lock_guard lock(mutex_);
    // Registering the same key again replaces the earlier factory.
    factories_[MLNetworkKey{std::move(repository), std::move(folderName)}] = std::move(factory);
}

void MLNetworkRegistry::registerNetwork(std::string folderName, MLNetworkFactory factory) {
    registerNetwork("", std::move(folderName), std::move(factory));
}

std::optional<MLNetworkFactory> MLNetworkRegistry::factory(const MLNetworkKey& key) const {
    std::lock_guard lock(mutex_);
    auto found = factories_.find(key);
    if (found == factories_.end()) return std::nullopt;
    // Returns a copy made under the lock, so the caller runs the factory with the mutex released
    // and a later registration cannot change it meanwhile.
    return found->second;
}

std::vector<MLNetworkKey> MLNetworkRegistry::networks() const {
    std::lock_guard lock(mutex_);
    std::vector<MLNetworkKey> keys;
    for (const auto& [key, factory] : factories_) keys.push_back(key);
    return keys;
}

std::optional<std::string> MLNetworkRegistry::repositoryHolding(
    const std::filesystem::path& folder) const {
    // For "models/owner/name/embedding.mlmodelc" this gives owner "owner", name "name" and stem
    // "embedding". In a flat cache folder only name and stem matter.
    const std::filesystem::path parent = folder.parent_path();
    const std::string owner = parent.parent_path().filename().string();
    const std::string name = parent.filename().string();
    const std::string stem = folder.stem().string();
    std::lock_guard lock(mutex_);
    for (const auto& [key, factory] : factories_) {
        // Entries for any repository are skipped: they name no owner to compare with the path, and
        // load() tries them itself afterwards.
        if (key.folderName != stem || key.repository.empty()) continue;
        if (key.repository == owner + "/" + name ||
            AudioCommon::HuggingFaceDownloader::sanitizedCacheKey(key.repository) == name) {
            return key.repository;
        }
    }
    return std::nullopt;
}

CoreMLLoader::CoreMLLoader(std::shared_ptr<const MLNetworkRegistry> registry)
    : registry_(std::move(registry)) {}

std::shared_ptr<MLModel> CoreMLLoader::load(const std::filesystem::path& folder,
                                            MLComputeUnits computeUnits,
                                            const std::optional<std::string>& name,
                                            const std::optional<std::string>& repository) const {
    // A local configuration takes the resolved units, so this overload has nothing to report back
    // to the caller.
    MLModelConfiguration configuration;
    configuration.computeUnits = computeUnits;
    return load(folder, configuration, name, repository);
}

std::shared_ptr<MLModel> CoreMLLoader::load(const std::filesystem::path& folder,
                                            MLModelConfiguration& configuration,
                                            const std::optional<std::string>& name,
                                            const std::optional<std::string>& repository) const {
    return loadWith(
        folder, configuration, name.value_or(folder.stem().string()),
        [&]() -> std::optional<MLNetworkFactory> {
            if (!registry_) return std::nullopt;
            const std::string folderName = folder.stem().string();
            std::optional<MLNetworkFactory> factory;
            // A repository given by the caller wins over the one read from the path, even when
            // nothing is registered for it; the search then falls through to the entry for any
            // repository.
            if (auto owner = repository ? repository : registry_->repositoryHolding(folder)) {
                factory = registry_->factory({*owner, folderName});
            }
            if (!factory) factory = registry_->factory({"", folderName});
            return factory;
        });
}

bool CoreMLLoader::hasNetwork(const std::string& repository, const std::string& folderName) const {
    if (!registry_) return false;
    // Mirrors the two lookups in load(), own repository first and then any; keep them in step, or
    // this answer stops matching what load() finds.
    return registry_->factory({repository, folderName}) || registry_->factory({"", folderName});
}

std::shared_ptr<MLModel> CoreMLLoader::loadNetwork(const std::string& networkName,
                                                   const std::filesystem::path& folder,
                                                   MLModelConfiguration& configuration,
                                                   const std::optional<std::string>& name) const {
    return loadWith(folder, configuration, name.value_or(networkName),
                    [&]() -> std::optional<MLNetworkFactory> {
                        if (!registry_) return std::nullopt;
                        return registry_->factory({"", networkName});
                    });
}

std::shared_ptr<MLModel> CoreMLLoader::loadWith(
    const std::filesystem::path& folder, MLModelConfiguration& configuration,
    const std::string& modelName,
    const std::function<std::optional<MLNetworkFactory>()>& find) const {
    // Written into the caller's configuration before anything can fail below, so the resolved
    // units stay there even when the load throws.
    configuration.computeUnits = CoreMLComputeUnitsResolver::resolved(configuration.computeUnits);
    const std::string unitsText =
        CoreMLComputeUnitsResolver::displayName(configuration.computeUnits);

    const auto started = std::chrono::steady_clock::now();
    std::error_code error;
    // With the error_code overload a path that cannot be examined counts as absent, and the caller
    // gets modelNotFound instead of a filesystem exception.
    if (!std::filesystem::exists(folder, error)) throw ModelRunnerError::modelNotFound(folder);
    std::optional<MLNetworkFactory> factory = find();
    if (!factory) throw ModelRunnerError::notAvailableOnPlatform(modelName);
    std::shared_ptr<MLModel> model = (*factory)(folder, configuration);
    // A factory may decline by returning null, which is reported just like having no factory.
    if (!model) throw ModelRunnerError::notAvailableOnPlatform(modelName);

    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Rounds to the nearest millisecond: 0.0126 s is logged as 13. The time covers the folder
    // check, the lookup and the factory.
    const long milliseconds = std::lround(elapsed * 1000);
    AudioCommon::AudioLog::modelLoading().info("CoreML loaded {} in {}ms (units={})", modelName,
                                               platform::pub(milliseconds), unitsText);
    return model;
}

}  // namespace MLXCommon
