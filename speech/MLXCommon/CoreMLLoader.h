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
    enum class Kind { notAvailableOnPlatform, modelNotFound, statelessModel };

    static ModelRunnerError notAvailableOnPlatform(std::string modelName);
    static ModelRunnerError modelNotFound(std::filesystem::path folder);
    // makeState() or a prediction with state on a model that keeps none.
    static ModelRunnerError statelessModel();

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

// Names one bundle: the repository it comes from ("owner/name") and its
// folder's name without the extension ("embedding" for
// "embedding.mlmodelc"). Bundles of different repositories may share a
// folder name.
struct MLNetworkKey {
    std::string repository;
    std::string folderName;

    friend auto operator<=>(const MLNetworkKey&, const MLNetworkKey&) = default;
};

// The networks this build can run, by bundle. Filled by the composition
// root; safe to use from any thread.
class MLNetworkRegistry {
  public:
    void registerNetwork(std::string repository, std::string folderName, MLNetworkFactory factory);
    // Serves a bundle of this folder name from any repository that has no
    // network of its own registered for it (a scripted stand-in, say).
    void registerNetwork(std::string folderName, MLNetworkFactory factory);
    std::optional<MLNetworkFactory> factory(const MLNetworkKey& key) const;
    std::vector<MLNetworkKey> networks() const;
    // The repository of a registered bundle with this folder name whose cache
    // folder holds `folder`: the folder sits in .../<owner>/<name>/ or in the
    // repository's flat cache folder; nothing when no repository fits.
    std::optional<std::string> repositoryHolding(const std::filesystem::path& folder) const;

  private:
    mutable std::mutex mutex_;
    std::map<MLNetworkKey, MLNetworkFactory> factories_;
};

class CoreMLLoader {
  public:
    explicit CoreMLLoader(std::shared_ptr<const MLNetworkRegistry> registry);

    // The network registered for the bundle at `folder` of `repository`
    // (default: the registered repository whose cache folder holds it), or
    // else the one registered for the folder name from any repository,
    // built with `computeUnits` unless SPEECH_COREML_COMPUTE_UNITS overrides.
    // `name` (default: the folder's stem) is what messages call the model.
    // Throws ModelRunnerError, or what the network's factory throws.
    std::shared_ptr<MLModel> load(
        const std::filesystem::path& folder, MLComputeUnits computeUnits,
        const std::optional<std::string>& name = std::nullopt,
        const std::optional<std::string>& repository = std::nullopt) const;
    // The same with a caller's configuration, whose units are replaced by
    // the environment's choice when that is set.
    std::shared_ptr<MLModel> load(
        const std::filesystem::path& folder, MLModelConfiguration& configuration,
        const std::optional<std::string>& name = std::nullopt,
        const std::optional<std::string>& repository = std::nullopt) const;
    // The bundle at `folder` served by the network registered under
    // `networkName` for any repository, whatever the folder is called: for
    // bundles whose own names are too generic to register under.
    std::shared_ptr<MLModel> loadNetwork(
        const std::string& networkName, const std::filesystem::path& folder,
        MLModelConfiguration& configuration,
        const std::optional<std::string>& name = std::nullopt) const;

    // Whether load() could find a network for a bundle of this folder name
    // (without extension) from `repository`, before any folder exists.
    bool hasNetwork(const std::string& repository, const std::string& folderName) const;

  private:
    std::shared_ptr<MLModel> loadWith(
        const std::filesystem::path& folder, MLModelConfiguration& configuration,
        const std::string& modelName,
        const std::function<std::optional<MLNetworkFactory>()>& find) const;

    std::shared_ptr<const MLNetworkRegistry> registry_;
};

}  // namespace MLXCommon
