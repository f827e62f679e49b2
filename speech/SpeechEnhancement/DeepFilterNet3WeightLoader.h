#pragma once
// The noise suppressor's auxiliary arrays: the ERB filterbank and its
// inverse, the STFT window and the initial normalisation states.

#include "MLXCommon/CoreMLLoader.h"
#include "SpeechEnhancement/DeepFilterNet3Config.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace SpeechEnhancement {

namespace DeepFilterNet3WeightLoader {

// The repository of the network written out on libtorch, and the files of
// its folder: all weights in one safetensors file beside the auxiliary arrays.
inline constexpr std::string_view mlxModelId = "kestrova/DeepFilterNet3-MLX";
inline const std::vector<std::string>& mlxFolderFiles() {
    static const std::vector<std::string> files{"model.safetensors", "auxiliary.npz"};
    return files;
}

struct AuxiliaryData {
    std::vector<float> erbFb;          // freqBins x erbBands, row-major
    std::vector<float> erbInvFb;       // erbBands x freqBins, row-major
    std::vector<float> window;         // fftSize values
    std::vector<float> meanNormState;  // erbBands values
    std::vector<float> unitNormState;  // dfBins values
};

// Reads "auxiliary.npz" (or any archive with the five arrays). Only the
// presence of the arrays is checked; their sizes are the caller's contract.
// A missing array is MLXCommon::WeightLoadingError::missingRequiredWeight.
AuxiliaryData loadAuxiliaryData(const std::filesystem::path& file);

}  // namespace DeepFilterNet3WeightLoader

class DeepFilterNet3Network;
class MLXDeepFilterNet3Network;

namespace DeepFilterNet3WeightLoader {

inline constexpr std::string_view compiledModelName = "DeepFilterNet3.mlmodelc";

// The compiled variant of a model folder ("DeepFilterNet3.mlmodelc" beside
// "auxiliary.npz"), through the runner with all compute units unless the
// environment chooses. Throws WeightLoadingError (noWeightsFound without the
// model, missingRequiredWeight without the archive) or the runner's error.
std::pair<std::shared_ptr<DeepFilterNet3Network>, AuxiliaryData> load(
    const std::filesystem::path& folder, const MLXCommon::CoreMLLoader& runner);

// The libtorch variant ("model.safetensors" beside "auxiliary.npz"). Throws
// WeightLoadingError like load(), the safetensors reader's errors, or
// MLXDeepFilterNet3Error for a checkpoint that does not fit the network.
std::pair<std::shared_ptr<MLXDeepFilterNet3Network>, AuxiliaryData> loadMLX(
    const std::filesystem::path& folder, const DeepFilterNet3Config& config);

}  // namespace DeepFilterNet3WeightLoader

}  // namespace SpeechEnhancement
