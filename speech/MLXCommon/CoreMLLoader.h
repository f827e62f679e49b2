#pragma once
// Loads a model folder through the network written for it, with a
// compute-unit setting. A model whose network has not been registered
// fails with a typed error instead of crashing.

#include "Error/Error.h"
#include "MLXCommon/MLModel.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace MLXCommon {

class ModelRunnerError : public platform::Error {
  public:
    enum class Kind { notAvailableOnPlatform, modelNotFound };

    static ModelRunnerError notAvailableOnPlatform(std::string modelName);
    static ModelRunnerError modelNotFound(std::filesystem::path folder);

    Kind kind() const { return kind_; }
    const std::string& modelName() const { return subject_; }

  private:
    ModelRunnerError(Kind kind, std::string subject, const std::string& text)
        : platform::Error(text), kind_(kind), subject_(std::move(subject)) {}

    Kind kind_;
    std::string subject_;
};

// Builds a model from its folder (weights as safetensors inside it).
using MLNetworkFactory = std::function<std::shared_ptr<MLModel>(
    const std::filesystem::path& folder, const MLModelConfiguration& configuration)>;

// The networks this build can run, by model name (the folder's name without
// its extension, e.g. "SmartTurn" for "SmartTurn.mlmodelc"). Filled by the
// composition root; safe to use from any thread.
class MLNetworkRegistry {
  public:
    void registerNetwork(std::string modelName, MLNetworkFactory factory);
    std::optional<MLNetworkFactory> factory(const std::string& modelName) const;
    std::vector<std::string> modelNames() const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, MLNetworkFactory> factories_;
};

class CoreMLLoader {
  public:
    explicit CoreMLLoader(std::shared_ptr<const MLNetworkRegistry> registry);

    // The network registered under `name` (default: the folder's stem),
    // built with `computeUnits` unless SPEECH_COREML_COMPUTE_UNITS overrides.
    // Throws ModelRunnerError, or what the network's factory throws.
    std::shared_ptr<MLModel> load(const std::filesystem::path& folder, MLComputeUnits computeUnits,
                                  const std::optional<std::string>& name = std::nullopt) const;
    // The same with a caller's configuration, whose units are replaced by
    // the environment's choice when that is set.
    std::shared_ptr<MLModel> load(const std::filesystem::path& folder,
                                  MLModelConfiguration& configuration,
                                  const std::optional<std::string>& name = std::nullopt) const;

  private:
    std::shared_ptr<const MLNetworkRegistry> registry_;
};

}  // namespace MLXCommon
