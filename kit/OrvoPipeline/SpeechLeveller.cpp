/*
 * Applies a slowly moving gain to speech, sample by sample, and revises that gain once per
 * analysis frame. Each frame updates a noise floor and a smoothed speech level, and speech frames
 * gather into a run that a long enough pause closes as an utterance. The history of utterance
 * levels decides whether levelling is engaged, while the smoothed level decides how much gain is
 * wanted. The two meet in the ramp, which process reads for each sample and analyse moves on for
 * each frame.
 */
#include "OrvoPipeline/SpeechLeveller.h"

#include "OrvoPipeline/FrameLevel.h"

#include <algorithm>
#include <cmath>

namespace OrvoPipeline {

namespace {

constexpr float frameSeconds = levelFrameSeconds;

// The element at floor(fraction * (n - 1)) of sorted values, the product in
// single precision.
float quantile(const std::vector<float>& sorted, float fraction) {
    const auto index = static_cast<std::size_t>(static_cast<float>(sorted.size() - 1) * fraction);
    return sorted[index];
}

}  // namespace

SpeechLeveller::SpeechLeveller() : SpeechLeveller(Config()) {}

// The alphas turn time constants into per-frame smoothing steps. With 20 ms frames the defaults
// give about 0.33 for a rising level (1 - exp(-0.4)) and 0.02 for a falling one.
SpeechLeveller::SpeechLeveller(Config config)
    : config_(config),
      levelAttackAlpha_(1.0f - std::exp(-frameSeconds / config.levelAttackSeconds)),
      levelReleaseAlpha_(1.0f - std::exp(-frameSeconds / config.levelReleaseSeconds)) {}

std::vector<float> SpeechLeveller::process(std::vector<float> samples) {
    const float ceiling = config_.ceiling;
    const float knee = 0.75f * ceiling;
    frames_.process(
        samples,
        [&](float x, std::size_t index) {
            // With no gain in play the sample also bypasses the soft knee, so even peaks above it
            // come out unchanged.
            if (!engaged_ && rampFrom_ == 0 && rampTo_ == 0) return x;
            const float position = static_cast<float>(index) / frameLength;
            const float gain = rampFrom_ + position * (rampTo_ - rampFrom_);
            const float y = x * std::pow(10.0f, gain / 20.0f);
            if (std::fabs(y) > knee) limited_ = true;
            return softKnee(y, knee, ceiling - knee);
        },
        [this](std::span<const float> frame) { analyse(frame); });
    return samples;
}

void SpeechLeveller::analyse(std::span<const float> frame) {
    const float level = frameLevelDBSingle(frame);
    frameIndex_ += 1;

    if (std::isfinite(level)) {
        const float floor = floor_.track(level);
        // Speech must clear both limits: the margin over the tracked floor, and an absolute level
        // that keeps faint sounds in a very quiet room from counting.
        const bool speech = level > floor + config_.marginDB && level > config_.absoluteFloorDB;
        if (speech) {
            if (!levelDB_) {
                levelDB_ = level;
            } else {
                const float alpha = *levelDB_ < level ? levelAttackAlpha_ : levelReleaseAlpha_;
                *levelDB_ += alpha * (level - *levelDB_);
            }
            runLevels_.push_back(level);
            quietFrames_ = 0;
        } else {
            quietFrames_ += 1;
            // Equality closes a run once per pause, however long the pause lasts. With the
            // defaults that is 25 quiet frames (0.5 s), and a run of fewer than 15 speech frames
            // is thrown away.
            if (quietFrames_ == config_.utteranceGapFrames) {
                if (static_cast<int>(runLevels_.size()) >= config_.utteranceMinFrames) {
                    closeUtterance();
                }
                runLevels_.clear();
            }
        }
    } else {
        // A frame of non-finite samples measures nothing; the gain ramp still
        // moves on so timing is unchanged.
        dropped_.record("a frame whose level is not finite");
    }

    float desired = 0;
    // A speech level of -40 dB with a target of -22 asks for +18 dB. Once disengaged, desired
    // stays 0 and the gain glides back to unity.
    if (decided_ && engaged_ && levelDB_) {
        desired = std::clamp(config_.targetDB - *levelDB_, -config_.maxCutDB, config_.maxBoostDB);
    }
    // The defaults allow 1.2 dB per 20 ms frame downwards and 0.48 dB upwards, so a climb from 0
    // to +18 dB takes 38 frames.
    const float rate = desired < rampTo_ ? config_.attackDBPerSecond * frameSeconds
                                         : config_.releaseDBPerSecond * frameSeconds;
    // Each ramp starts where the last one ended, which keeps the gain free of jumps at frame
    // borders.
    rampFrom_ = rampTo_;
    rampTo_ += std::clamp(desired - rampTo_, -rate, rate);
    // process compares the ramp with exactly 0 to pass samples through, so a tiny leftover must
    // not linger.
    if (std::fabs(rampTo_) < 0.001f && !engaged_) rampTo_ = 0;
    // Only the first engagement is recorded; later ones keep this time.
    if (engaged_ && !engagedAt_) {
        engagedAt_ = static_cast<double>(frameIndex_) * static_cast<double>(frameSeconds);
    }
    minApplied_ = std::min(minApplied_, rampTo_);
    maxApplied_ = std::max(maxApplied_, rampTo_);
}

void SpeechLeveller::engage() {
    decided_ = true;
    engaged_ = true;
    calmUtterances_ = 0;
}

void SpeechLeveller::closeUtterance() {
    std::sort(runLevels_.begin(), runLevels_.end());
    utterances_.push_back(quantile(runLevels_, 0.9f));
    if (static_cast<int>(utterances_.size()) > config_.windowUtterances) {
        utterances_.erase(utterances_.begin(), utterances_.end() - config_.windowUtterances);
    }

    // Too little history to judge spread, but speech that is quiet so far may already engage
    // levelling.
    if (static_cast<int>(utterances_.size()) < config_.learnUtterances) {
        const float loudest = *std::max_element(utterances_.begin(), utterances_.end());
        if (loudest < config_.quietBelowDB) engage();
        return;
    }

    std::vector<float> sorted = utterances_;
    std::sort(sorted.begin(), sorted.end());
    const float p10 = quantile(sorted, 0.1f);
    const float p90 = quantile(sorted, 0.9f);
    // The rounded-down indices matter with few utterances: for two, both quantiles pick the
    // quieter one and the spread is 0.
    if (p90 < config_.quietBelowDB || p90 - p10 >= config_.spreadDB) {
        engage();
        return;
    }
    decided_ = true;
    // The full range catches a single quiet speaker the quantiles miss: levels of -20 and -36 have
    // no quantile spread but a gap of 16, above the default 15.
    if (sorted.back() - sorted.front() >= config_.quietSpeakerGapDB) {
        engaged_ = true;
        calmUtterances_ = 0;
    } else if (engaged_) {
        // Calm utterances must come in an unbroken row, as each engagement resets the count.
        calmUtterances_ += 1;
        if (calmUtterances_ >= config_.holdUtterances) engaged_ = false;
    }
}

InputGainSummary SpeechLeveller::levelReport() const {
    InputGainSummary report;
    report.engagedAtSeconds = engagedAt_;
    report.finalGainDB = rampTo_;
    report.maxGainDB = maxApplied_;
    if (levelDB_) report.speechLevelDB = *levelDB_;
    return report;
}

SpeechLeveller::Summary SpeechLeveller::summary() const {
    return Summary{engagedAt_, rampTo_, minApplied_, maxApplied_, limited_};
}

}  // namespace OrvoPipeline
