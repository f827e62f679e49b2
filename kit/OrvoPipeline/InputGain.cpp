#include "OrvoPipeline/InputGain.h"

#include "OrvoPipeline/FrameLevel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OrvoPipeline {

namespace {

constexpr float frameSeconds = 0.02f;

}  // namespace

InputGain::InputGain() : InputGain(Config()) {}

InputGain::InputGain(Config config) : config_(config) {
    frame_.reserve(frameLength);
    evidence_.reserve(static_cast<std::size_t>(std::max(config.windowFrames, 0)) + 1);
}

std::vector<float> InputGain::process(std::vector<float> samples) {
    for (float& sample : samples) {
        const float x = sample;
        if (gainDB_ > 0) {
            float y = x * std::pow(10.0f, gainDB_ / 20.0f);
            const float magnitude = std::fabs(y);
            if (magnitude > 0.9f) {
                y = std::copysign(0.9f + 0.0999f * std::tanh((magnitude - 0.9f) / 0.0999f), y);
            }
            sample = y;
        }
        frame_.push_back(x);
        if (frame_.size() == frameLength) {
            analyse();
            frame_.clear();
        }
    }
    return samples;
}

void InputGain::analyse() {
    const float level = frameLevelDBSingle(frame_);
    frameIndex_ += 1;

    if (!floorDB_ || level < *floorDB_) {
        floorDB_ = level;
    } else {
        *floorDB_ += 0.02f;
    }

    if (level > *floorDB_ + config_.activityMarginDB) {
        runFrames_.push_back(level);
        if (static_cast<int>(runFrames_.size()) >= config_.minRunFrames) {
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

    if (frameIndex_ % 25 == 0 && !evidence_.empty() &&
        static_cast<std::int64_t>(evidence_.size()) >= config_.learnFrames) {
        std::vector<float> sorted = evidence_;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t last = sorted.size() - 1;
        const auto index = static_cast<std::size_t>(config_.percentile * static_cast<float>(last));
        const float speech = sorted[std::min(last, index)];
        speechLevel_ = speech;
        engaged_ = engaged_ ? speech <= config_.releaseAboveDB : speech < config_.engageBelowDB;
        wantDB_ = engaged_ ? std::clamp(config_.targetDB - speech, 0.0f, config_.maxGainDB) : 0.0f;
    }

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
