#pragma once
// A level stage that raises a quiet track slowly toward a target speech
// level. It listens first (5 s of speech evidence by default), engages only
// when the measured speech level is low, never cuts below 0 dB, and keeps
// boosted peaks under full scale with a soft knee. Mono 16 kHz, 20 ms frames.

#include "OrvoPipeline/InputGainSummary.h"
#include "OrvoPipeline/LevelFrames.h"
#include "OrvoPipeline/LevelStage.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace OrvoPipeline {

class InputGain final : public LevelStage {
  public:
    using Summary = InputGainSummary;

    static constexpr int frameLength = levelFrameLength;

    struct Config {
        float targetDB = -18;
        float engageBelowDB = -38;
        float releaseAboveDB = -34;
        float maxGainDB = 36;
        float activityMarginDB = 12;
        float ignoreBelowLevelDB = 20;
        int minRunFrames = 15;
        int learnFrames = 250;
        int windowFrames = 1500;
        float percentile = 0.99f;
        float riseDBPerSecond = 3;
        float fallDBPerSecond = 20;

        // Needs longer runs and more evidence before deciding.
        static Config conservative() {
            Config config;
            config.minRunFrames = 25;
            config.learnFrames = 500;
            return config;
        }

        friend bool operator==(const Config&, const Config&) = default;
    };

    InputGain();
    explicit InputGain(Config config);

    // Same count out as in; the very buffer given while the gain is 0 dB.
    std::vector<float> process(std::vector<float> samples) override;
    InputGainSummary levelReport() const override { return summary(); }
    Summary summary() const;
    std::int64_t framesAnalysed() const { return frameIndex_; }

  private:
    void analyse(std::span<const float> frame);

    Config config_;
    LevelFrames frames_;
    std::int64_t frameIndex_ = 0;
    RisingFloor floor_;
    std::vector<float> runFrames_;
    std::vector<float> evidence_;
    std::optional<float> speechLevel_;
    bool engaged_ = false;
    float gainDB_ = 0;
    float wantDB_ = 0;
    std::optional<double> engagedAt_;
    float maxApplied_ = 0;
};

}  // namespace OrvoPipeline
