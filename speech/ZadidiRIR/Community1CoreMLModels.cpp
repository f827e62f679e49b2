/*
 * Runs the two networks of a bundle on one window of audio and turns their flat float arrays into
 * rows. Both paths go the same way: the window length is checked, the input is packed into a
 * shaped array, the network predicts, the output is looked up by the name in the manifest, and its
 * element count is checked before it is cut up. The rows that segment returns are the masks that
 * embed expects for the same window. The manifest is kept after loading because each prediction
 * reads its input and output names from it.
 */
#include "ZadidiRIR/Community1CoreMLModels.h"

#include "AudioCommon/AudioModelError.h"
#include "ZadidiRIR/Community1Config.h"

#include <system_error>

namespace ZadidiRIR {

namespace fs = std::filesystem;
using MLXCommon::MLFeatures;
using MLXCommon::MLMultiArray;

namespace {

// Turns both ways of failing into invalidBundle, so a caller handles one error type. The existence
// test comes first to give a missing folder its own message.
std::shared_ptr<MLXCommon::MLModel> loadModel(const MLXCommon::CoreMLLoader& loader,
                                              const std::string& network, const fs::path& url,
                                              const std::string& stage,
                                              MLXCommon::MLModelConfiguration configuration) {
    // With an error code, exists does not throw; a path that cannot be queried is reported as
    // missing too.
    std::error_code error;
    if (!fs::exists(url, error)) {
        throw Community1Error::invalidBundle("missing " + stage + " model at " + url.string());
    }
    try {
        return loader.loadNetwork(network, url, configuration);
    } catch (const std::exception& failure) {
        throw Community1Error::invalidBundle("could not load " + stage +
                                             " model: " + AudioCommon::describeError(failure));
    }
}

// Copies the values, so the array does not depend on the caller's buffer. The shape must multiply
// out to the number of values: {1, 1, 160000} takes exactly 160000.
MLMultiArray multiArray(std::span<const float> values, std::vector<std::int64_t> shape) {
    MLMultiArray array{std::move(shape), std::vector<float>(values.begin(), values.end())};
    if (array.elementCount() != static_cast<std::int64_t>(values.size())) {
        throw Community1Error::invalidBundle("Core ML input shape has " +
                                             std::to_string(array.elementCount()) +
                                             " values; received " + std::to_string(values.size()));
    }
    return array;
}

// The reference points into `outputs`, so the caller must keep that map alive while reading the
// array.
const MLMultiArray& outputNamed(const MLFeatures& outputs, const std::string& name,
                                const std::string& stage) {
    auto found = outputs.find(name);
    if (found == outputs.end()) {
        throw Community1Error::inference(stage, "missing '" + name + "' output");
    }
    return found->second;
}

// The input shape is fixed, so shorter audio has to be padded by the caller before it gets here.
void requireWindow(std::span<const float> waveform, const std::string& stage) {
    if (static_cast<std::int64_t>(waveform.size()) != Community1CoreMLModels::windowSamples) {
        throw Community1Error::inference(
            stage, "expected " + std::to_string(Community1CoreMLModels::windowSamples) +
                       " samples, got " + std::to_string(waveform.size()));
    }
}

}  // namespace

const std::array<std::array<bool, 3>, 7>& Community1CoreMLModels::powersetSpeakers() {
    // The row index is the class number. Class 0 is silence, 1 to 3 one speaker, 4 to 6 a pair; no
    // class has all three, so a frame from segment sums to 2 at most.
    static const std::array<std::array<bool, 3>, 7> table{{{false, false, false},
                                                           {true, false, false},
                                                           {false, true, false},
                                                           {false, false, true},
                                                           {true, true, false},
                                                           {true, false, true},
                                                           {false, true, true}}};
    return table;
}

Community1CoreMLModels::Community1CoreMLModels(const fs::path& directory,
                                               Community1BundleManifest manifest,
                                               MLXCommon::MLComputeUnits computeUnits,
                                               const MLXCommon::CoreMLLoader& loader)
    : manifest_(std::move(manifest)) {
    // The low-precision GPU accumulation the bundle allows has no meaning
    // on the CPU; the units still follow the environment's override.
    MLXCommon::MLModelConfiguration configuration;
    configuration.computeUnits = MLXCommon::CoreMLComputeUnitsResolver::resolved(computeUnits);
    // The paths come from the member, since the constructor's argument has already been moved
    // from.
    segmentation_ = loadModel(loader, segmentationNetwork,
                              manifest_.resolvedFile(directory, "segmentation.model"),
                              "segmentation", configuration);
    embedding_ =
        loadModel(loader, embeddingNetwork, manifest_.resolvedFile(directory, "embedding.model"),
                  "embedding", configuration);
}

// Only the order of the scores matters, so they need no normalising. The strict comparison keeps
// the earlier class: {0.1, 0.4, 0.4} gives 1. An empty span gives 0.
int Community1CoreMLModels::powersetClass(std::span<const float> scores) {
    int best = 0;
    for (int k = 1; k < static_cast<int>(scores.size()); ++k) {
        if (scores[static_cast<std::size_t>(k)] > scores[static_cast<std::size_t>(best)]) best = k;
    }
    return best;
}

std::vector<float> Community1CoreMLModels::floatValues(const MLMultiArray& array,
                                                       std::int64_t expectedCount,
                                                       const std::string& stage) {
    // The count is checked before any value is read, because the callers slice the result by fixed
    // offsets without further checks.
    if (array.elementCount() != expectedCount) {
        throw Community1Error::inference(stage, "expected " + std::to_string(expectedCount) +
                                                    " output values, got " +
                                                    std::to_string(array.elementCount()));
    }
    if (array.dataType() == MLXCommon::MLMultiArrayDataType::int32) {
        throw Community1Error::inference(
            stage, "unsupported Core ML output type " + std::to_string(rawValue(array.dataType())));
    }
    try {
        return MLXCommon::contiguousFloats(array);
    } catch (const MLXCommon::MLMultiArrayError& error) {
        // Storage that does not hold the elements its shape and strides name.
        throw Community1Error::inference(stage, error.what());
    }
}

// Each frame is decided by its best class alone, so the result is a hard 0 or 1 and the scores are
// dropped.
std::vector<std::vector<float>> Community1CoreMLModels::segment(
    std::span<const float> waveform) const {
    const std::string stage = "segmentation";
    requireWindow(waveform, stage);
    const MLFeatures outputs = segmentation_->prediction(
        {{manifest_.segmentation.inputName, multiArray(waveform, {1, 1, windowSamples})}});
    // The output must hold 589 * 7 = 4123 values, frame after frame.
    const std::vector<float> scores = floatValues(
        outputNamed(outputs, manifest_.segmentation.outputName, stage), frames * classes, stage);
    std::vector<std::vector<float>> rows(static_cast<std::size_t>(frames),
                                         std::vector<float>(speakers, 0.0f));
    for (std::size_t f = 0; f < rows.size(); ++f) {
        // Frame 2, for example, reads values 14 to 20; if class 4 wins there, its row becomes {1,
        // 1, 0}.
        const int picked =
            powersetClass(std::span<const float>(scores).subspan(f * classes, classes));
        const auto& active = powersetSpeakers()[static_cast<std::size_t>(picked)];
        for (std::size_t s = 0; s < 3; ++s) rows[f][s] = active[s] ? 1.0f : 0.0f;
    }
    return rows;
}

// Builds one row of frame weights per local speaker, preferring frames where that speaker is
// alone, so that another voice does not mix into the embedding. A speaker who is silent throughout
// gets all-zero weights and still has an embedding in the result.
std::vector<std::vector<float>> Community1CoreMLModels::embed(
    std::span<const float> waveform, const std::vector<std::vector<float>>& masks) const {
    const std::string stage = "embedding";
    requireWindow(waveform, stage);
    // The loops below index row[0] to row[2] directly, so every row's width must be checked first.
    bool shaped = static_cast<std::int64_t>(masks.size()) == frames;
    for (const auto& row : masks) shaped = shaped && static_cast<std::int64_t>(row.size()) == 3;
    if (!shaped) throw Community1Error::inference(stage, "expected masks shaped [589, 3]");

    // The masks come by frame and the network takes them by speaker, so this transposes them: 589
    // weights for speaker 0, then 589 for speaker 1, then speaker 2.
    std::vector<float> weights;
    weights.reserve(static_cast<std::size_t>(speakers * frames));
    for (std::size_t s = 0; s < 3; ++s) {
        std::vector<float> clean(masks.size(), 0.0f);
        int cleanFrames = 0;
        for (std::size_t f = 0; f < masks.size(); ++f) {
            const std::vector<float>& row = masks[f];
            const float sum = row[0] + row[1] + row[2];
            // With 0/1 masks a sum below 2 means nobody else speaks: {1, 0, 0} counts for speaker
            // 0, while {1, 1, 0} is left out for both.
            if (row[s] > 0.0f && sum < 2.0f) {
                clean[f] = row[s];
                ++cleanFrames;
            }
        }
        // Too few frames alone: the overlapped ones are better than nothing.
        if (cleanFrames > 2) {
            // Three clean frames are enough to use the clean mask; with two, the speaker's whole
            // mask is used, overlaps included.
            weights.insert(weights.end(), clean.begin(), clean.end());
        } else {
            for (const auto& row : masks) weights.push_back(row[s]);
        }
    }

    const MLFeatures outputs = embedding_->prediction(
        {{manifest_.embedding.waveformInputName, multiArray(waveform, {1, 1, windowSamples})},
         {manifest_.embedding.weightsInputName, multiArray(weights, {1, speakers, frames})}});
    const std::vector<float> values =
        floatValues(outputNamed(outputs, manifest_.embedding.outputName, stage),
                    speakers * embeddingValues, stage);
    std::vector<std::vector<float>> embeddings;
    for (std::int64_t s = 0; s < speakers; ++s) {
        // Speaker 1 takes values 256 to 511 of the 768.
        embeddings.emplace_back(values.begin() + s * embeddingValues,
                                values.begin() + (s + 1) * embeddingValues);
    }
    return embeddings;
}

}  // namespace ZadidiRIR
