/*
 * Turns a buffer of audio into speech segments by running a segmentation network over overlapping
 * windows. Loading ends in fromFolder, which checks the window settings before any weights are
 * read. Detection then brings the audio to the network's rate, cuts it into windows, collects
 * per-frame speech probabilities for each, and leaves merging and thresholding to a VADPipeline
 * built afresh per call. After unload the object stays, but its network has no parameters.
 */
#include "ZadidiRIR/PyannoteVADModel.h"

#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/HuggingFaceDownloader.h"
#include "ZadidiRIR/DetectorAudio.h"
#include "ZadidiRIR/SegmentationModel.h"
#include "ZadidiRIR/VADPipeline.h"

#include <algorithm>

namespace ZadidiRIR {

namespace fs = std::filesystem;

std::shared_ptr<PyannoteVADModel> PyannoteVADModel::fromPretrained(
    const std::string& modelId, const VADConfig& vadConfig, const std::optional<fs::path>& cacheDir,
    bool offlineMode, const AudioCommon::ModelLoadProgress& progressHandler) {
    if (progressHandler) progressHandler(0.0, "Downloading model...");
    const fs::path folder =
        cacheDir ? *cacheDir : AudioCommon::HuggingFaceDownloader::getCacheDirectory(modelId);
    AudioCommon::HuggingFaceDownloader::downloadWeights(
        modelId, folder, {}, offlineMode, std::nullopt, [&](double fraction) {
            if (progressHandler) progressHandler(0.8 * fraction, "Downloading weights...");
        });
    return fromFolder(folder, vadConfig, progressHandler);
}

std::shared_ptr<PyannoteVADModel> PyannoteVADModel::fromFolder(
    const fs::path& folder, const VADConfig& vadConfig,
    const AudioCommon::ModelLoadProgress& progressHandler) {
    // Refused here rather than on the first buffer: such a window never advances.
    const float rate = static_cast<float>(SegmentationConfig::defaultConfig().sampleRate());
    // The casts truncate, so at 16 kHz a window of 0.00005 s gives 0.8 and counts as 0 samples,
    // while 10 s gives 160000.
    if (static_cast<std::int64_t>(vadConfig.windowDuration * rate) < 1 ||
        static_cast<std::int64_t>(vadConfig.windowDuration * vadConfig.stepRatio * rate) < 1) {
        throw AudioCommon::AudioModelError::invalidConfiguration(
            "PyannoteVAD", "window and step must each span at least one sample");
    }
    if (progressHandler) progressHandler(0.8, "Loading model...");
    auto model = std::make_shared<SegmentationModel>(SegmentationConfig::defaultConfig());
    SegmentationWeightLoader::loadWeights(*model, folder);
    if (progressHandler) progressHandler(1.0, "Ready");
    return std::make_shared<PyannoteVADModel>(std::move(model), vadConfig);
}

PyannoteVADModel::PyannoteVADModel(std::shared_ptr<SegmentationModel> model,
                                   const VADConfig& vadConfig)
    : model_(std::move(model)), vadConfig_(vadConfig) {}

PyannoteVADModel::~PyannoteVADModel() = default;

std::vector<AudioCommon::SpeechSegment> PyannoteVADModel::detectSpeech(std::span<const float> audio,
                                                                       std::int64_t sampleRate) {
    const std::int64_t rate = segConfig().sampleRate();
    std::vector<float> converted;
    const auto samples = audioAtRate(audio, sampleRate, rate, "Pyannote", converted);
    if (!samples) return {};
    const auto windowSamples =
        static_cast<std::int64_t>(static_cast<float>(rate) * vadConfig_.windowDuration);
    // The frame count follows the network's length rule for the window.
    const VADPipeline pipeline{vadConfig_, rate,
                               std::max<std::int64_t>(1, model_->outputFrames(windowSamples))};
    const auto numSamples = static_cast<std::int64_t>(samples->size());
    std::vector<std::pair<std::int64_t, std::int64_t>> positions;
    // A throw from the window layout becomes an empty result, the same answer as for audio that
    // cannot be converted.
    try {
        positions = pipeline.windowPositions(numSamples);
    } catch (const std::exception&) {
        return {};
    }
    if (positions.empty()) return {};
    // Without this, autograd would record a graph for each forward pass.
    at::NoGradGuard noGrad;
    std::vector<std::vector<float>> windowProbs;
    for (const auto& [start, end] : positions) {
        std::vector<float> window(samples->begin() + start, samples->begin() + end);
        // Zero-pads a short window to the full length and never cuts one: at 16 kHz with 10 s
        // windows, a 48000-sample stretch grows to 160000.
        window.resize(static_cast<std::size_t>(std::max(windowSamples, end - start)), 0.0f);
        // from_blob borrows the memory, so window must stay alive and unresized until the
        // probabilities are copied out below.
        at::Tensor x = at::from_blob(window.data(),
                                     {1, 1, static_cast<std::int64_t>(window.size())}, at::kFloat);
        // select drops the batch dimension; contiguous makes the pointer range below cover exactly
        // the frame values.
        at::Tensor p = SegmentationModel::speechProbability((*model_)(x)).select(0, 0).contiguous();
        windowProbs.emplace_back(p.data_ptr<float>(), p.data_ptr<float>() + p.numel());
    }
    // windowProbs and positions run in parallel, one entry per window in the same order.
    return pipeline.binarize(pipeline.aggregateFrames(windowProbs, positions, numSamples));
}

// Clears the parameters of the shared network, so other holders of the same SegmentationModel lose
// them too. A second call does nothing, and loaded_ is not set back to true here.
void PyannoteVADModel::unload() {
    if (!loaded_) return;
    model_->clearParameters();
    loaded_ = false;
}

std::int64_t PyannoteVADModel::memoryFootprint() const {
    return loaded_ ? model_->parameterMemoryBytes() : 0;
}

}  // namespace ZadidiRIR
