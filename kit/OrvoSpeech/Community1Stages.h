#pragma once
// The unified engine's speaker window analyzer on the Community-1 networks:
// a 10 s window of 16 kHz audio becomes per-frame activity of three local
// speakers and one embedding per active speaker. It opens a pair of networks
// from the bundle and takes the feature names from its config.json. One
// track's diarizer uses it, one call at a time; the other track's analyzer
// shares its networks.

#include "MLXCommon/CoreMLLoader.h"
#include "OrvoPipeline/SpeakerWindowAnalyzer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoSpeech {

class Community1Stages final : public OrvoPipeline::SpeakerWindowAnalyzer {
  public:
    struct Names {
        std::string segInput = "waveform";
        std::string segOutput = "log_probabilities";
        std::string embWaveform = "waveform";
        std::string embWeights = "weights";
        std::string embOutput = "embedding";

        friend bool operator==(const Names&, const Names&) = default;
    };

    static constexpr std::string_view modelId = "kestrova/Pyannote-Community-1-CoreML";
    static constexpr int framesPerWindow = 589;
    static constexpr int dimension = 256;
    // What a load makes sure is in the bundle's cache folder.
    static const std::vector<std::string>& bundleFiles();

    // Reads config.json (unreadable or not JSON: Community1Error::invalidBundle)
    // and opens segmentation.mlmodelc, then embedding.mlmodelc, through the
    // runner's Community-1 networks; a network's error passes on.
    Community1Stages(const std::filesystem::path& directory, MLXCommon::MLComputeUnits computeUnits,
                     const MLXCommon::CoreMLLoader& loader);

    // The bundle from the speech model cache (offline: only what is already
    // there), on CPU and Neural Engine units. Download errors pass on.
    static std::shared_ptr<Community1Stages> load(const MLXCommon::CoreMLLoader& loader,
                                                  bool offline);

    // Another analyzer on this one's networks, for another track, so that a
    // recording holds one copy of their weights. The loaded networks keep
    // nothing from one call to the next, so analyzers sharing them may run
    // at once, each on its own thread.
    std::shared_ptr<Community1Stages> sharingNetworks() const;

    int windowSamples() const override { return 160000; }
    double frameStep() const override { return 0.016875; }
    double firstFrameCenter() const override { return 0.0309375; }
    int localSpeakers() const override { return 3; }
    std::string embeddingModel() const override { return embeddingModel_; }
    const Names& names() const { return names_; }

    // A window of other than windowSamples() samples, or a mask of other than
    // 589 values, is Community1Error::inference (stage "input").
    OrvoPipeline::SpeakerWindow analyze(std::span<const float> samples) override;
    // Local speaker 0 weighted by the mask, the others by zeros; the first
    // vector as the network gives it.
    std::vector<float> embed(std::span<const float> samples,
                             std::span<const float> frameMask) override;

  private:
    std::vector<std::vector<bool>> segment(std::span<const float> samples);
    std::vector<std::vector<float>> embedMasks(std::span<const float> samples,
                                               std::vector<float> masks);

    std::string embeddingModel_;
    Names names_;
    std::shared_ptr<MLXCommon::MLModel> segmentation_;
    std::shared_ptr<MLXCommon::MLModel> embedding_;
};

}  // namespace OrvoSpeech
