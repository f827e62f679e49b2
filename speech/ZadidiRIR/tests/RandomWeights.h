#pragma once
// Synthetic weights for a network's every parameter, as a test writes them,
// and the table check every strict network loader passes.

#include "MLXCommon/Module.h"
#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/WeightLoadingError.h"
#include "TemporaryFolder.h"

#include <ATen/ATen.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ZadidiRIR::testing {

// Normal values scaled by fan-in, so activations stay of order one.
inline MLXCommon::TensorMap randomWeights(const MLXCommon::Module& model, std::uint64_t seed) {
    at::manual_seed(seed);
    MLXCommon::TensorMap weights;
    for (const auto& [name, tensor] : model.namedParameters()) {
        const double fan =
            tensor.dim() > 1 ? static_cast<double>(tensor.numel() / tensor.size(0)) : 4.0;
        weights[name] = at::randn(tensor.sizes(), at::kFloat) / std::sqrt(fan);
    }
    return weights;
}

// A tensor's values as doubles, in row-major order, for reference sums.
inline std::vector<double> doublesOf(const at::Tensor& t) {
    const at::Tensor c = t.to(at::kDouble).contiguous();
    return std::vector<double>(c.data_ptr<double>(), c.data_ptr<double>() + c.numel());
}

// One change to good weights and the refusal it must bring.
struct RefusedCheckpoint {
    std::function<void(MLXCommon::TensorMap&)> change;
    MLXCommon::WeightLoadingError::Kind kind;
    const char* key;  // named in the error
};

// Each changed checkpoint, written as "model.safetensors", fails `load` with
// its kind and key; a folder without the file fails with noWeightsFound.
inline void expectCheckpointsRefused(const std::function<void(const std::filesystem::path&)>& load,
                                     const MLXCommon::TensorMap& good,
                                     const std::vector<RefusedCheckpoint>& cases) {
    for (const RefusedCheckpoint& c : cases) {
        TemporaryFolder folder;
        MLXCommon::TensorMap weights = good;
        c.change(weights);
        MLXCommon::writeSafeTensors(folder / "model.safetensors", weights);
        try {
            load(folder.path());
            ADD_FAILURE() << "loaded despite " << c.key;
        } catch (const MLXCommon::WeightLoadingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_NE(std::string(error.what()).find(c.key), std::string::npos) << error.what();
        }
    }
    TemporaryFolder empty;
    try {
        load(empty.path());
        ADD_FAILURE() << "loaded from an empty folder";
    } catch (const MLXCommon::WeightLoadingError& error) {
        EXPECT_EQ(error.kind(), MLXCommon::WeightLoadingError::Kind::noWeightsFound);
    }
}

}  // namespace ZadidiRIR::testing
