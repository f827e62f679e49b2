/*
 * Finds speech in audio by turning it into filter-bank features, asking a CoreML model for a
 * speech probability per 10 ms frame, and shaping those probabilities into timed segments. Both
 * ways of obtaining a model end in the same load step, which checks that the bundle exists.
 * Features go through the model in blocks, and a block whose prediction fails is logged and
 * flagged rather than ending the detection. The flags travel beside the probabilities through
 * smoothing and thresholding, so both arrays must stay equal in length.
 */
#include "ZadidiRIR/FireRedVADModel.h"

#include "AudioCommon/AudioLog.h"
#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/HuggingFaceDownloader.h"
#include "ZadidiRIR/DetectorAudio.h"

#include <algorithm>
#include <cmath>

namespace ZadidiRIR {

namespace fs = std::filesystem;
using AudioCommon::SpeechSegment;

namespace {

// Values per frame in the flat feature array: frame i starts at i * featureWidth, which the block
// slicing and the model's input shape both rely on.
constexpr int featureWidth = KaldiFbankExtractor::nMels;

// Whole 10 ms frames at least as long as the duration: 0.2 s is 20 frames
// (the margin keeps a product like 0.2f x 100 = 20.0000003 from rounding up).
std::int64_t framesOf(float seconds) {
    // A part of a frame counts as a whole one, so 0.205 s is 21 frames, while 0 s stays 0 because
    // ceil(-0.001) is 0.
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(seconds) * 100.0 - 0.001));
}

}  // namespace

std::shared_ptr<FireRedVADModel> FireRedVADModel::fromPretrained(
    const MLXCommon::CoreMLLoader& coreML, const std::string& modelId,
    const std::optional<fs::path>& cacheDir, bool offlineMode,
    const AudioCommon::ModelLoadProgress& progressHandler) {
    if (progressHandler) progressHandler(0.0, "Downloading model...");
    // A given cacheDir is used as the model folder itself; no subfolder for the model id is added
    // here.
    const fs::path folder =
        cacheDir ? *cacheDir : AudioCommon::HuggingFaceDownloader::getCacheDirectory(modelId);
    AudioCommon::HuggingFaceDownloader::downloadWeights(
        modelId, folder, {"fireredvad.mlmodelc/**", "config.json", "cmvn.json"}, offlineMode,
        std::nullopt, [&](double fraction) {
            // The download fills the first 0.8 of the progress, so half of it reports 0.4. The
            // callback may be empty, hence the test before each call.
            if (progressHandler) progressHandler(0.8 * fraction, "Downloading model...");
        });
    if (progressHandler) progressHandler(0.8, "Loading CoreML model...");
    auto model = load(folder, modelId, coreML);
    if (progressHandler) progressHandler(1.0, "Ready");
    return model;
}

std::shared_ptr<FireRedVADModel> FireRedVADModel::fromLocal(const fs::path& path,
                                                            const MLXCommon::CoreMLLoader& coreML) {
    // There is no model id for a local folder, so its path takes that place in a load error.
    return load(path, path.string(), coreML);
}

std::shared_ptr<FireRedVADModel> FireRedVADModel::load(const fs::path& folder,
                                                       const std::string& modelId,
                                                       const MLXCommon::CoreMLLoader& coreML) {
    const fs::path bundle = folder / "fireredvad.mlmodelc";
    std::error_code error;
    // The overload with an error code does not throw on a file system error; it returns false, and
    // the caller gets the same modelLoadFailed as for an absent bundle.
    if (!fs::exists(bundle, error)) {
        throw AudioCommon::AudioModelError::modelLoadFailed(
            modelId, "CoreML model not found at " + bundle.string());
    }
    MLXCommon::MLModelConfiguration configuration;
    configuration.computeUnits = MLXCommon::MLComputeUnits::cpuAndNeuralEngine;
    return std::make_shared<FireRedVADModel>(coreML.load(bundle, configuration));
}

FireRedVADModel::FireRedVADModel(std::shared_ptr<MLXCommon::MLModel> coremlModel)
    : coremlModel_(std::move(coremlModel)) {}

std::vector<SpeechSegment> FireRedVADModel::detectSpeech(std::span<const float> audio,
                                                         std::int64_t sampleRate) {
    std::vector<float> converted;
    const auto at16k =
        audioAtRate(audio, sampleRate, KaldiFbankExtractor::sampleRate, "FireRed", converted);
    if (!at16k) return {};
    const std::vector<float> features = featureExtractor_.extract(*at16k);
    if (features.empty()) return {};
    return detectSpeechFromFeatures(features);
}

std::optional<std::vector<float>> FireRedVADModel::run(std::span<const float> features,
                                                       std::int64_t frames) {
    // Exceptions thrown inside, including the two raised here for bad output, end as a log entry
    // and an empty result, so one failing block does not lose the others.
    try {
        MLXCommon::MLFeatures inputs;
        inputs["features"] = MLXCommon::MLMultiArray{
            {1, frames, featureWidth}, std::vector<float>(features.begin(), features.end())};
        MLXCommon::MLFeatures outputs = coremlModel_->prediction(inputs);
        auto found = outputs.find("probabilities");
        if (found == outputs.end() || !found->second.isFloat() || !found->second.isConsistent()) {
            throw AudioCommon::AudioModelError::inferenceFailed("FireRed VAD",
                                                                "missing 'probabilities' output");
        }
        const MLXCommon::MLMultiArray& array = found->second;
        // Read at [0, i, 0]: the stride of the frame axis is the product of
        // the axes after it.
        std::int64_t stride = 1;
        // Shapes {1, 512} and {1, 512, 1} give stride 1; {1, 512, 2} gives 2, so frame i is read
        // at 2 * i.
        for (std::size_t axis = 2; axis < array.shape.size(); ++axis) stride *= array.shape[axis];
        // The rank is tested first because shape[1] needs two axes. A stride below 1 means an
        // empty trailing axis with nothing to read. Extra output frames are accepted and ignored.
        if (array.shape.size() < 2 || array.shape[1] < frames || stride < 1) {
            throw AudioCommon::AudioModelError::inferenceFailed(
                "FireRed VAD", "'probabilities' holds fewer frames than the input");
        }
        std::vector<float> probabilities(static_cast<std::size_t>(frames));
        for (std::int64_t i = 0; i < frames; ++i) {
            probabilities[static_cast<std::size_t>(i)] =
                array.floats()[static_cast<std::size_t>(i * stride)];
        }
        return probabilities;
    } catch (const std::exception& error) {
        AudioCommon::AudioLog::inference().error(
            "FireRed prediction over {} frames failed, counted as non-speech: {}",
            platform::pub(frames), platform::pub(AudioCommon::describeError(error)));
        return std::nullopt;
    }
}

std::vector<SpeechSegment> FireRedVADModel::detectSpeechFromFeatures(
    std::span<const float> features) {
    // Integer division drops a trailing incomplete frame.
    const auto total = static_cast<std::int64_t>(features.size() / featureWidth);
    if (total == 0) return {};
    std::vector<float> probabilities;
    std::vector<bool> failed;
    probabilities.reserve(static_cast<std::size_t>(total));
    // The last block may be shorter than framesPerRun. Blocks are appended in order, so an index
    // into probabilities is also the frame's index in the whole input.
    for (std::int64_t start = 0; start < total; start += framesPerRun) {
        const std::int64_t frames = std::min(framesPerRun, total - start);
        auto block = run(features.subspan(static_cast<std::size_t>(start * featureWidth),
                                          static_cast<std::size_t>(frames * featureWidth)),
                         frames);
        // A failed run keeps its span as non-speech, so later frames keep
        // their times.
        const bool ok = block.has_value();
        if (!ok) block = std::vector<float>(static_cast<std::size_t>(frames), 0.0f);
        probabilities.insert(probabilities.end(), block->begin(), block->end());
        failed.insert(failed.end(), static_cast<std::size_t>(frames), !ok);
    }

    const auto n = static_cast<std::int64_t>(probabilities.size());
    // The means are written to a copy so that each one is taken over raw probabilities, not over
    // neighbours already smoothed.
    std::vector<float> smoothed = probabilities;
    if (smoothWindowSize >= 2 && smoothWindowSize < n) {
        const std::int64_t half = smoothWindowSize / 2;
        // A failed run's frames have no probability: they stay out of
        // their neighbours' means rather than pull them towards silence.
        for (std::int64_t i = 0; i < n; ++i) {
            // The window is cut at both ends of the input and the sum divided by the frames really
            // counted. With a window of 5, frame 0 averages frames 0 to 2 and divides by 3.
            const std::int64_t from = std::max<std::int64_t>(0, i - half);
            const std::int64_t to = std::min(n - 1, i + half);
            double sum = 0;
            std::int64_t counted = 0;
            for (std::int64_t k = from; k <= to; ++k) {
                if (failed[static_cast<std::size_t>(k)]) continue;
                sum += probabilities[static_cast<std::size_t>(k)];
                ++counted;
            }
            smoothed[static_cast<std::size_t>(i)] =
                counted > 0 ? static_cast<float>(sum / static_cast<double>(counted)) : 0.0f;
        }
    }

    const std::int64_t minSpeechFrames = framesOf(minSpeechDuration);
    const std::int64_t minSilenceFrames = framesOf(minSilenceDuration);
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    std::int64_t runStart = -1;
    // Runs one step past the last frame: i == n counts as non-speech and closes a run still open
    // at the end. The i < n test must come first, as it guards the array reads.
    for (std::int64_t i = 0; i <= n; ++i) {
        // A failed frame can have a high smoothed value taken from its neighbours, so the flag is
        // checked as well as the threshold.
        const bool speech = i < n && !failed[static_cast<std::size_t>(i)] &&
                            smoothed[static_cast<std::size_t>(i)] >= speechThreshold;
        if (speech && runStart < 0) runStart = i;
        if (!speech && runStart >= 0) {
            // Runs are half-open, so i - runStart is the length. Short runs are dropped before
            // gaps are bridged, so two of them close together cannot add up to a segment.
            if (i - runStart >= minSpeechFrames) runs.emplace_back(runStart, i);
            runStart = -1;
        }
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> merged;
    for (const auto& run : runs) {
        // With a minimum of 20 frames, runs ending at 100 and starting at 115 are joined; a gap of
        // exactly 20 keeps them apart.
        if (!merged.empty() && run.first - merged.back().second < minSilenceFrames) {
            merged.back().second = run.second;
        } else {
            merged.push_back(run);
        }
    }
    std::vector<SpeechSegment> segments;
    for (const auto& [s, e] : merged) {
        // The end is the first frame after the run, so frames 30 to 79 are held as (30, 80) and
        // reported as 0.3 s to 0.8 s.
        segments.push_back({0.01f * static_cast<float>(s), 0.01f * static_cast<float>(e)});
    }
    return segments;
}

}  // namespace ZadidiRIR
