#include "SpeechEnhancement/DeepFilterNet3WeightLoader.h"

#include "MLXCommon/WeightLoadingError.h"
#include "SpeechEnhancement/NpzReader.h"

namespace SpeechEnhancement::DeepFilterNet3WeightLoader {

AuxiliaryData loadAuxiliaryData(const std::filesystem::path& file) {
    NpzReader::Arrays arrays = NpzReader::read(file);
    const auto take = [&](const char* key) {
        const auto found = arrays.find(key);
        if (found == arrays.end())
            throw MLXCommon::WeightLoadingError::missingRequiredWeight(
                "Missing keys in auxiliary.npz");
        return std::move(found->second);
    };
    AuxiliaryData data;
    data.erbFb = take("erb_fb");
    data.erbInvFb = take("erb_inv_fb");
    data.window = take("window");
    data.meanNormState = take("mean_norm_state");
    data.unitNormState = take("unit_norm_state");
    return data;
}

}  // namespace SpeechEnhancement::DeepFilterNet3WeightLoader
