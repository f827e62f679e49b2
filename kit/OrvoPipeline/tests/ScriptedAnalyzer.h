#pragma once
// A speaker window analyser driven by a script of who speaks when. The audio
// pushed through the tracker carries its own position (sample i has the
// value i + 1, zero padding is 0), so the analyser knows which stretch of the
// track each window covers without trusting the caller.

#include "OrvoPipeline/SpeakerWindowAnalyzer.h"

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ScriptedAnalysis {

struct Turn {
    std::size_t slot = 0;  // local speaker slot in the window
    double start = 0, end = 0;
    std::vector<float> embedding;
};

// The turns heard in the window [start, end) (seconds on the track).
using Script = std::function<std::vector<Turn>(double start, double end)>;

class ScriptedAnalyzer : public OrvoPipeline::SpeakerWindowAnalyzer {
  public:
    ScriptedAnalyzer(Script script, double windowSeconds = 5.0, double frameStep = 0.1,
                     double firstFrameCenter = 0.05, int localSpeakers = 3)
        : script_(std::move(script)),
          windowSamples_(static_cast<int>(windowSeconds * 16000)),
          frameStep_(frameStep),
          firstFrameCenter_(firstFrameCenter),
          localSpeakers_(localSpeakers) {}

    int windowSamples() const override { return windowSamples_; }
    double frameStep() const override { return frameStep_; }
    double firstFrameCenter() const override { return firstFrameCenter_; }
    int localSpeakers() const override { return localSpeakers_; }
    std::string embeddingModel() const override { return "scripted"; }

    OrvoPipeline::SpeakerWindow analyze(std::span<const float> samples) override {
        if (failNext) {
            failNext = false;
            throw std::runtime_error("analysis failed");
        }
        const double endSample = samples.back();  // the last sample is never padding
        const double end = endSample / 16000.0;
        const double start = end - static_cast<double>(windowSamples_) / 16000.0;
        windowEnds.push_back(static_cast<long>(endSample));

        const auto turns = script_(start, end);
        const auto frames = static_cast<std::size_t>(
                                std::floor((windowSeconds() - firstFrameCenter_) / frameStep_)) +
                            1;
        OrvoPipeline::SpeakerWindow window;
        window.activity.assign(frames, std::vector<bool>(static_cast<std::size_t>(localSpeakers_)));
        window.embeddings.resize(static_cast<std::size_t>(localSpeakers_));
        for (std::size_t j = 0; j < frames; ++j) {
            const double t = start + firstFrameCenter_ + frameStep_ * static_cast<double>(j);
            if (t >= end) {
                window.activity.resize(j);
                break;
            }
            for (const auto& turn : turns) {
                if (turn.start <= t && t < turn.end) {
                    window.activity[j][turn.slot] = true;
                    if (!window.embeddings[turn.slot])
                        window.embeddings[turn.slot] = turn.embedding;
                }
            }
        }
        return window;
    }

    std::vector<float> embed(std::span<const float>, std::span<const float>) override { return {}; }

    bool failNext = false;
    std::vector<long> windowEnds;  // sample index at which each analysed window ended

  private:
    double windowSeconds() const { return static_cast<double>(windowSamples_) / 16000.0; }

    Script script_;
    int windowSamples_;
    double frameStep_;
    double firstFrameCenter_;
    int localSpeakers_;
};

// `seconds` of audio continuing after `from` samples, each sample holding its
// position + 1.
inline std::vector<float> audio(long from, double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * 16000));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<float>(from + static_cast<long>(i) + 1);
    }
    return samples;
}

// The same turns in every window.
inline Script fixedScript(std::vector<Turn> turns) {
    return [turns = std::move(turns)](double, double) { return turns; };
}

}  // namespace ScriptedAnalysis
