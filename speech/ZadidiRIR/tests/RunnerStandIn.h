#pragma once
// A scripted stand-in for a compiled bundle behind the model runner: it
// records every input and answers from a script, and a registry that serves
// it under the bundle's name from a folder the test creates.

#include "MLXCommon/CoreMLLoader.h"
#include "TemporaryFolder.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZadidiRIR::testing {

class ScriptedRunner final : public MLXCommon::MLModel {
  public:
    std::vector<MLXCommon::MLFeatures> inputs;
    std::function<MLXCommon::MLFeatures(std::size_t call, const MLXCommon::MLFeatures& in)> answer;

    std::vector<MLXCommon::MLFeatureDescription> inputDescriptions() const override { return {}; }
    std::vector<MLXCommon::MLFeatureDescription> outputDescriptions() const override { return {}; }
    MLXCommon::MLComputeUnits computeUnits() const override {
        return MLXCommon::MLComputeUnits::cpuAndNeuralEngine;
    }
    MLXCommon::MLFeatures prediction(const MLXCommon::MLFeatures& in) override {
        inputs.push_back(in);
        return answer(inputs.size() - 1, in);
    }
};

// A model folder holding an empty bundle folder, with the stand-in
// registered under the bundle's stem.
struct StandInBundle {
    TemporaryFolder folder;
    std::shared_ptr<ScriptedRunner> runner = std::make_shared<ScriptedRunner>();
    std::shared_ptr<MLXCommon::MLNetworkRegistry> registry =
        std::make_shared<MLXCommon::MLNetworkRegistry>();
    MLXCommon::CoreMLLoader loader{registry};

    explicit StandInBundle(const std::string& bundle) {
        std::filesystem::create_directories(folder / bundle);
        registry->registerNetwork(std::filesystem::path(bundle).stem().string(),
                                  [this](const auto&, const auto&) {
                                      return std::static_pointer_cast<MLXCommon::MLModel>(runner);
                                  });
    }
};

inline MLXCommon::CoreMLLoader noBackend() {
    return MLXCommon::CoreMLLoader(std::make_shared<MLXCommon::MLNetworkRegistry>());
}

}  // namespace ZadidiRIR::testing
