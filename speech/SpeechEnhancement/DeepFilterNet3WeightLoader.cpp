/*
 * Loads either form of the network from a model folder together with its auxiliary arrays. Both
 * loaders keep the same order: the network's file must exist, then the archive, then the network
 * is built, and the archive is read last. A failure at any step throws, so a caller gets both
 * halves or neither.
 */
#include "SpeechEnhancement/DeepFilterNet3WeightLoader.h"

#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/WeightLoadingError.h"
#include "SpeechEnhancement/DeepFilterNet3Network.h"
#include "SpeechEnhancement/MLXDeepFilterNet3Network.h"
#include "SpeechEnhancement/NpzReader.h"

namespace SpeechEnhancement::DeepFilterNet3WeightLoader {

AuxiliaryData loadAuxiliaryData(const std::filesystem::path& file) {
    NpzReader::Arrays arrays = NpzReader::read(file);
    // Each array is moved out of the local map rather than copied, so a key may be taken once. The
    // message is the same whichever of the five is absent.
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

namespace {

// The archive beside the network, checked before the network is loaded.
std::filesystem::path archiveIn(const std::filesystem::path& folder) {
    std::filesystem::path archive = folder / "auxiliary.npz";
    if (!std::filesystem::exists(archive))
        throw MLXCommon::WeightLoadingError::missingRequiredWeight("auxiliary.npz not found in " +
                                                                   folder.string());
    return archive;
}

}  // namespace

std::pair<std::shared_ptr<DeepFilterNet3Network>, AuxiliaryData> load(
    const std::filesystem::path& folder, const MLXCommon::CoreMLLoader& runner) {
    const std::filesystem::path model = folder / compiledModelName;
    if (!std::filesystem::exists(model))
        throw MLXCommon::WeightLoadingError::noWeightsFound(folder);
    // Looked for ahead of the runner's load, so a folder without the archive fails before that
    // work starts.
    const std::filesystem::path archive = archiveIn(folder);
    auto network =
        std::make_shared<DeepFilterNet3Network>(runner.load(model, MLXCommon::MLComputeUnits::all));
    // The archive's contents are first read here: one that exists but lacks an array throws only
    // after the network has loaded, and this reference to the network is then dropped.
    return {std::move(network), loadAuxiliaryData(archive)};
}

std::pair<std::shared_ptr<MLXDeepFilterNet3Network>, AuxiliaryData> loadMLX(
    const std::filesystem::path& folder, const DeepFilterNet3Config& config) {
    const std::filesystem::path weights = folder / "model.safetensors";
    if (!std::filesystem::exists(weights))
        throw MLXCommon::WeightLoadingError::noWeightsFound(folder);
    const std::filesystem::path archive = archiveIn(folder);
    auto network =
        std::make_shared<MLXDeepFilterNet3Network>(MLXCommon::readSafeTensors(weights), config);
    return {std::move(network), loadAuxiliaryData(archive)};
}

}  // namespace SpeechEnhancement::DeepFilterNet3WeightLoader
