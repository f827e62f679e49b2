#pragma once
// The two networks of a Community-1 bundle behind the model runner: one
// 10 s window of 16 kHz audio becomes per-frame activity of three local
// speakers, and the same window with those activities one embedding per
// local speaker. Only arrays are packed and unpacked here; windows, time and
// clustering belong to the pipeline.

#include "MLXCommon/CoreMLLoader.h"
#include "ZadidiRIR/Community1BundleManifest.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ZadidiRIR {

class Community1CoreMLModels {
  public:
    // The runner's names for the two networks; the bundles' own folder names
    // ("segmentation", "embedding") are too generic to register under.
    static constexpr const char* segmentationNetwork = "community1-segmentation";
    static constexpr const char* embeddingNetwork = "community1-embedding";

    static constexpr std::int64_t windowSamples = 160000;
    static constexpr std::int64_t frames = 589;
    static constexpr std::int64_t classes = 7;
    static constexpr std::int64_t speakers = 3;
    static constexpr std::int64_t embeddingValues = 256;

    // The local speakers each powerset class switches on.
    static const std::array<std::array<bool, 3>, 7>& powersetSpeakers();

    // Loads segmentation, then embedding, from the files the manifest names
    // inside `directory`. Throws Community1Error::invalidBundle: "missing
    // <stage> model at <path>" when the folder is absent, "could not load
    // <stage> model: <description>" when the runner cannot open it.
    Community1CoreMLModels(const std::filesystem::path& directory,
                           Community1BundleManifest manifest,
                           MLXCommon::MLComputeUnits computeUnits,
                           const MLXCommon::CoreMLLoader& loader);

    // 160000 samples -> 589 rows of three 0/1 values. Throws
    // Community1Error::inference (stage "segmentation") or what the
    // prediction throws.
    std::vector<std::vector<float>> segment(std::span<const float> waveform) const;
    // 160000 samples and 589 rows of 3 mask values -> three 256-value
    // embeddings, as the network gives them. Throws Community1Error::inference
    // (stage "embedding") or what the prediction throws.
    std::vector<std::vector<float>> embed(std::span<const float> waveform,
                                          const std::vector<std::vector<float>>& masks) const;

    const Community1BundleManifest& manifest() const { return manifest_; }

    // The class of the largest of the 7 values, the lowest on ties.
    static int powersetClass(std::span<const float> scores);
    // Floats of a float output of `expectedCount` elements, read by stride.
    // Throws Community1Error::inference for another count or element type.
    static std::vector<float> floatValues(const MLXCommon::MLMultiArray& array,
                                          std::int64_t expectedCount, const std::string& stage);

  private:
    std::shared_ptr<MLXCommon::MLModel> segmentation_;
    std::shared_ptr<MLXCommon::MLModel> embedding_;
    Community1BundleManifest manifest_;
};

}  // namespace ZadidiRIR
