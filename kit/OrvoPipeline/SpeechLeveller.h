#pragma once
// A level stage that brings quiet or unevenly loud speech toward a common
// level. It stays out of the way until it has heard enough utterances to
// decide levelling is needed (speech quiet overall, or levels spread widely),
// then steers a ramped gain toward the target with a soft limiter, and glides
// back to unity after a long calm stretch. Mono 16 kHz, 20 ms analysis frames.

#include "OrvoPipeline/DroppedInput.h"
#include "OrvoPipeline/LevelFrames.h"
#include "OrvoPipeline/LevelStage.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace OrvoPipeline {

class SpeechLeveller final : public LevelStage {
  public:
    static constexpr int frameLength = levelFrameLength;

    struct Config {
        float targetDB = -22;
        float marginDB = 10;
        float maxBoostDB = 36;
        float maxCutDB = 24;
        float attackDBPerSecond = 60;   // gain moving down
        float releaseDBPerSecond = 24;  // gain moving up or staying
        float levelAttackSeconds = 0.05f;
        float levelReleaseSeconds = 1.0f;
        float absoluteFloorDB = -60;
        float quietBelowDB = -38;
        float spreadDB = 12;
        float quietSpeakerGapDB = 15;
        int learnUtterances = 2;
        int windowUtterances = 40;
        int holdUtterances = 20;
        int utteranceGapFrames = 25;
        int utteranceMinFrames = 15;
        float ceiling = 0.89f;

        friend bool operator==(const Config&, const Config&) = default;
    };

    struct Summary {
        std::optional<double> engagedAtSeconds;
        double finalGainDB = 0;
        double minGainDB = 0;
        double maxGainDB = 0;
        bool peakLimited = false;

        friend bool operator==(const Summary&, const Summary&) = default;
    };

    SpeechLeveller();
    explicit SpeechLeveller(Config config);

    // Same count out as in; the very buffer given when no sample needs gain.
    std::vector<float> process(std::vector<float> samples) override;
    InputGainSummary levelReport() const override;
    Summary summary() const;

    // Analysis frames left unmeasured because their level was not finite.
    std::int64_t droppedFrames() const { return dropped_.count(); }

  private:
    void analyse(std::span<const float> frame);
    void closeUtterance();
    void engage();

    Config config_;
    float levelAttackAlpha_;
    float levelReleaseAlpha_;
    LevelFrames frames_;
    std::int64_t frameIndex_ = 0;
    RisingFloor floor_;
    std::optional<float> levelDB_;
    std::vector<float> utterances_;
    std::vector<float> runLevels_;
    int quietFrames_ = 0;
    bool engaged_ = false;
    int calmUtterances_ = 0;
    bool decided_ = false;
    float rampFrom_ = 0;
    float rampTo_ = 0;
    std::optional<double> engagedAt_;
    float minApplied_ = 0;
    float maxApplied_ = 0;
    bool limited_ = false;
    DroppedInput dropped_{"SpeechLeveller"};
};

}  // namespace OrvoPipeline
