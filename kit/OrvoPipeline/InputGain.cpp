/*
 * Applies the current gain to each sample while collecting the unboosted input into frames, and
 * lets each full frame adjust the gain for the samples after it. Because the analysis hears only
 * the original input, the boost can't feed back into the measured level. Frames well above the
 * noise floor become speech evidence, a percentile of that evidence sets the wanted gain, and the
 * applied gain moves toward it in small steps.
 */
#include "OrvoPipeline/InputGain.h"

#include "OrvoPipeline/FrameLevel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OrvoPipeline {

namespace {

constexpr float frameSeconds = levelFrameSeconds;

}  // namespace

InputGain::InputGain() : InputGain(Config()) {}

InputGain::InputGain(Config config) : config_(config) {
    evidence_.reserve(static_cast<std::size_t>(std::max(config.windowFrames, 0)) + 1);
}

std::vector<float> InputGain::process(std::vector<float> samples) {
    frames_.process(
        samples,
        [this](float x, std::size_t) {
            // Skips the knee as well, so unboosted samples pass bit for bit. With gain, peaks stay
            // within 0.9999.
            if (gainDB_ <= 0) return x;
            return softKnee(x * std::pow(10.0f, gainDB_ / 20.0f), 0.9f, 0.0999f);
        },
        [this](std::span<const float> frame) { analyse(frame); });
    return samples;
}

void InputGain::analyse(std::span<const float> frame) {
    const float level = frameLevelDBSingle(frame);
    frameIndex_ += 1;

    // The floor takes in this frame first, so a new lowest level is never active under a positive
    // margin.
    if (level > floor_.track(level) + config_.activityMarginDB) {
        runFrames_.push_back(level);
        // Runs move over in whole batches: with 15, a run of 40 active frames gives 30 and the
        // last 10 are dropped.
        if (static_cast<int>(runFrames_.size()) >= config_.minRunFrames) {
            // Once speech measures -30 dB, a 20 dB allowance ignores frames below -50; before the
            // first measurement all pass.
            const float threshold = speechLevel_ ? *speechLevel_ - config_.ignoreBelowLevelDB
                                                 : -std::numeric_limits<float>::infinity();
            for (float l : runFrames_) {
                if (l >= threshold) evidence_.push_back(l);
            }
            runFrames_.clear();
            const auto window = static_cast<std::size_t>(std::max(config_.windowFrames, 0));
            if (evidence_.size() > window) {
                evidence_.erase(
                    evidence_.begin(),
                    evidence_.begin() + static_cast<std::ptrdiff_t>(evidence_.size() - window));
            }
        }
    } else {
        runFrames_.clear();
    }

    // Sorting a copy of the window is costly, so it happens every 25 frames, or 0.5 s.
    if (frameIndex_ % 25 == 0 && !evidence_.empty() &&
        static_cast<std::int64_t>(evidence_.size()) >= config_.learnFrames) {
        std::vector<float> sorted = evidence_;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t last = sorted.size() - 1;
        // With 250 entries, 0.99 * 249 truncates to index 246.
        const auto index = static_cast<std::size_t>(config_.percentile * static_cast<float>(last));
        const float speech = sorted[std::min(last, index)];
        speechLevel_ = speech;
        // Between the two limits the state holds: at -36 dB an engaged stage stays engaged and an
        // idle one stays idle.
        engaged_ = engaged_ ? speech <= config_.releaseAboveDB : speech < config_.engageBelowDB;
        wantDB_ = engaged_ ? std::clamp(config_.targetDB - speech, 0.0f, config_.maxGainDB) : 0.0f;
    }

    // At 3 dB per second a frame adds 0.06 dB; the min and max stop the gain from overshooting.
    if (gainDB_ < wantDB_) {
        gainDB_ = std::min(gainDB_ + config_.riseDBPerSecond * frameSeconds, wantDB_);
        if (!engagedAt_) {
            engagedAt_ = static_cast<double>(frameIndex_) * static_cast<double>(frameSeconds);
        }
    } else {
        gainDB_ = std::max(gainDB_ - config_.fallDBPerSecond * frameSeconds, wantDB_);
    }
    maxApplied_ = std::max(maxApplied_, gainDB_);
}

InputGain::Summary InputGain::summary() const {
    Summary summary;
    summary.engagedAtSeconds = engagedAt_;
    summary.finalGainDB = gainDB_;
    summary.maxGainDB = maxApplied_;
    if (speechLevel_) summary.speechLevelDB = *speechLevel_;
    return summary;
}

}  // namespace OrvoPipeline
