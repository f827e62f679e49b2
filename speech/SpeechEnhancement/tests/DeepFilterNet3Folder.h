#pragma once
// Model folders of the libtorch noise suppressor written by tests, loaded
// through the real loader: weights whose output is known (the spectrum
// scaled by one gain) and analysis data that puts each bin in one band.

#include "DeepFilterNet3Reference.h"
#include "MLXCommon/CoreMLLoader.h"
#include "MLXCommon/SafeTensors.h"
#include "NpzTestSupport.h"
#include "SpeechEnhancement/SpeechEnhancer.h"

#include <ATen/ATen.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

namespace SpeechEnhancement::testing {

// Zero weights but a constant mask and centre tap: the network scales the
// whole spectrum by `gain` (0 < gain <= 1). The mask is the sigmoid of the
// output bias, which 1 saturates; the deep filter's taps are the pointwise
// bias through a ReLU, the fifth value being the centre tap's real part.
inline MLXCommon::TensorMap uniformGainWeights(double gain = 1.0) {
    MLXCommon::TensorMap weights;
    for (const DeepFilterNet3WeightSpec& spec :
         deepFilterNet3Weights(DeepFilterNet3Config::defaultConfig()))
        weights[spec.name] = at::zeros(spec.shape, at::kFloat);
    weights["erb_dec.conv0_out.conv.bias"].fill_(gain >= 1.0 ? 20.0
                                                             : std::log(gain / (1.0 - gain)));
    weights["df_dec.df_convp.pw.bias"][4] = gain;
    return weights;
}

// The square-root Hann window and one-band-per-bin banks with zero
// normalisation states; without `complete` the window is left out.
inline void writeArchive(const std::filesystem::path& file, bool complete = true) {
    const DeepFilterNet3WeightLoader::AuxiliaryData aux = benchAuxiliaryData();
    std::vector<Member> members{
        {"erb_fb.npy", npyOf(aux.erbFb)},
        {"erb_inv_fb.npy", npyOf(aux.erbInvFb)},
        {"mean_norm_state.npy", npyOf(std::vector<float>(aux.meanNormState.size(), 0.0f))},
        {"unit_norm_state.npy", npyOf(std::vector<float>(aux.unitNormState.size(), 0.0f))}};
    if (complete) members.push_back({"window.npy", npyOf(aux.window)});
    std::ofstream(file, std::ios::binary) << archive(members);
}

// A folder holding the libtorch model's two files.
struct MLXFolder {
    TemporaryFolder folder;
    explicit MLXFolder(const MLXCommon::TensorMap& weights = uniformGainWeights()) {
        MLXCommon::writeSafeTensors(folder / "model.safetensors", weights);
        writeArchive(folder / "auxiliary.npz");
    }
};

// The libtorch enhancer of a folder, offline, with no compiled backend.
inline std::shared_ptr<SpeechEnhancer> loadMLX(const std::filesystem::path& folder) {
    return SpeechEnhancer::fromPretrained(
        MLXCommon::CoreMLLoader(std::make_shared<MLXCommon::MLNetworkRegistry>()), std::nullopt,
        SpeechEnhancerEngine::mlx, folder, true);
}

}  // namespace SpeechEnhancement::testing
