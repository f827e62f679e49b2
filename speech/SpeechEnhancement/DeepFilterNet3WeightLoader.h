#pragma once
// The noise suppressor's auxiliary arrays: the ERB filterbank and its
// inverse, the STFT window and the initial normalisation states.

#include <filesystem>
#include <string>
#include <string_view>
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

}  // namespace SpeechEnhancement
