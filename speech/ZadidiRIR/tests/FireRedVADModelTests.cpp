#include "AudioCommon/AudioModelError.h"
#include "RunnerStandIn.h"
#include "SileroReference.h"
#include "ZadidiRIR/FireRedVADModel.h"
#include "ZadidiRIR/KaldiFbankExtractor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>

namespace ZadidiRIR {
namespace {

using AudioCommon::SpeechSegment;
using MLXCommon::MLMultiArray;

// The filterbank written out in double precision from its definition.
std::vector<double> naiveFbank(std::span<const float> samples) {
    const double pi2 = 2 * M_PI;
    auto mel = [](double f) { return 1127 * std::log(1 + f / 700); };
    const double low = mel(20), high = mel(8000);
    // 80 triangular bands need 82 corners: band m rises from corner m to m + 1 and falls to m + 2.
    // Corners are evenly spaced in mel and converted back to Hz.
    std::vector<double> corners(82);
    for (int i = 0; i < 82; ++i)
        corners[i] = (std::exp(((high - low) * i / 81 + low) / 1127) - 1) * 700;
    std::vector<double> out;
    // Frames are 400 samples long and 160 apart, and a tail too short for a whole frame is
    // dropped.
    for (std::size_t start = 0; start + 400 <= samples.size(); start += 160) {
        std::vector<double> x(400);
        double mean = 0;
        // Samples are scaled from [-1, 1] to the 16-bit range before the mean is taken, which
        // matters because the log floor below is absolute.
        for (int k = 0; k < 400; ++k) mean += (x[k] = samples[start + k] * 32768.0) / 400;
        for (double& v : x) v -= mean;
        // Runs backwards so that x[k - 1] still holds its unfiltered value. The first sample has
        // no predecessor and uses itself, hence the factor 1 - 0.97.
        for (int k = 399; k >= 1; --k) x[k] -= 0.97 * x[k - 1];
        x[0] *= 1 - 0.97;
        // A Hann window raised to the power 0.85. Dividing by 400 rather than 399 makes it
        // periodic: the first weight is 0 but the last is not.
        for (int k = 0; k < 400; ++k) x[k] *= std::pow(0.5 - 0.5 * std::cos(pi2 * k / 400), 0.85);
        std::vector<double> power(257);
        for (int i = 0; i < 257; ++i) {
            // A 512-point transform of the frame padded with zeros; the sum stops at 400 because
            // the padding adds nothing.
            double re = 0, im = 0;
            for (int j = 0; j < 400; ++j) {
                re += std::cos(pi2 * i * j / 512) * x[j];
                im += std::sin(pi2 * i * j / 512) * x[j];
            }
            power[i] = re * re + im * im;
        }
        for (int m = 0; m < 80; ++m) {
            double energy = 0;
            for (int j = 0; j < 257; ++j) {
                // One bin is 16000 / 512 = 31.25 Hz wide.
                const double f = 31.25 * j, l = corners[m], c = corners[m + 1], r = corners[m + 2];
                double w = 0;
                if (l <= f && f <= c)
                    w = (f - l) / (c - l);
                else if (c < f && f <= r)
                    w = (r - f) / (r - c);
                energy += w * power[j];
            }
            out.push_back(energy <= 1.1920929e-7 ? std::log(1.1920929e-7) : std::log(energy));
        }
    }
    return out;
}

TEST(KaldiFbankExtractor, MatchesADoublePrecisionReference) {
    const KaldiFbankExtractor extractor;
    std::vector<float> audio = testing::noise(2000, 21, 0.3f);
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] += 0.2f * std::sin(0.05f * i) + 0.01f;
    const std::vector<float> features = extractor.extract(audio);
    const std::vector<double> expected = naiveFbank(audio);
    ASSERT_EQ(features.size(), expected.size());
    // 1 + (2000 - 400) / 160 = 11 frames.
    ASSERT_EQ(features.size(), 11u * 80);
    double largest = 0, worst = 0;
    for (double e : expected) largest = std::max(largest, std::abs(e));
    for (std::size_t i = 0; i < features.size(); ++i)
        worst = std::max(worst, std::abs(features[i] - expected[i]));
    // The worst error is measured against the largest feature, so values near zero don't demand
    // impossible relative precision.
    EXPECT_LE(worst / (1 + largest), 1e-4);
}

TEST(KaldiFbankExtractor, FramesCountWholeHopsAndSilenceHitsTheFloor) {
    const KaldiFbankExtractor extractor;
    // From 400 samples on, the count is 1 + (samples - 400) / 160 rounded down: 559 still gives 1,
    // 560 gives 2, and 16000 gives 1 + 97 = 98.
    for (auto [samples, frames] : {std::pair{399, 0}, {400, 1}, {559, 1}, {560, 2}, {16000, 98}}) {
        EXPECT_EQ(extractor.extract(std::vector<float>(samples, 0.25f)).size(), frames * 80u)
            << samples;
    }
    // A constant frame is all DC: every band's energy is 0.
    for (float v : extractor.extract(std::vector<float>(400, 0.25f))) EXPECT_EQ(v, -15.942385f);
    const float expected = std::log(1.1920929e-7f);
    EXPECT_FLOAT_EQ(KaldiFbankExtractor::logFloor, expected);
    const std::vector<float> bank = buildMelFilterbank(80, 257, 16000, 512);
    EXPECT_EQ(bank.size(), 80u * 257);
    EXPECT_EQ(bank[0], 0.0f);  // bin 0 (0 Hz) lies below the first corner at 20 Hz
}

// Probabilities per frame from a script over the global frame index.
struct FireRedBundle : testing::StandInBundle {
    std::shared_ptr<FireRedVADModel> model;
    std::function<float(std::int64_t frame)> probabilityOf = [](std::int64_t) { return 0.0f; };
    // Global index of the next block's first frame, because the network itself sees just one block
    // at a time.
    std::int64_t nextFrame = 0;
    // Numbers of the network runs that throw, counted from 0 over the life of the bundle and not
    // restarted by detect.
    std::set<std::size_t> failingRuns;

    FireRedBundle() : testing::StandInBundle("fireredvad.mlmodelc") {
        // The function captures this, so a bundle must stay where it was built.
        runner->answer = [this](std::size_t call, const MLXCommon::MLFeatures& in) {
            const std::int64_t frames = in.at("features").shape.at(1);
            const std::int64_t first = nextFrame;
            // Advanced before the throw, so that a failed block still uses up its frames and later
            // blocks keep their place in the script.
            nextFrame += frames;
            if (failingRuns.count(call)) throw std::runtime_error("prediction failed");
            std::vector<float> p(static_cast<std::size_t>(frames));
            for (std::int64_t i = 0; i < frames; ++i) p[i] = probabilityOf(first + i);
            return MLXCommon::MLFeatures{{"probabilities", MLMultiArray{{1, frames, 1}, p}}};
        };
        model = FireRedVADModel::fromLocal(folder.path(), loader);
        // A window of one frame leaves the scripted probabilities as they are; tests of smoothing
        // widen it.
        model->smoothWindowSize = 1;
    }
    std::vector<SpeechSegment> detect(std::int64_t frames) {
        nextFrame = 0;
        return model->detectSpeechFromFeatures(
            std::vector<float>(static_cast<std::size_t>(frames) * 80, 0.0f));
    }
};

std::vector<std::pair<float, float>> times(const std::vector<SpeechSegment>& segments) {
    std::vector<std::pair<float, float>> out;
    for (const SpeechSegment& s : segments) out.emplace_back(s.startTime, s.endTime);
    return out;
}

using Spans = std::vector<std::pair<float, float>>;

// The segment of frames [s, e), timed as the detector times it.
std::pair<float, float> frameTimes(int s, int e) {
    // Multiplies in float by 0.01f, since the times are compared exactly and another formula could
    // differ in the last bit.
    return {0.01f * static_cast<float>(s), 0.01f * static_cast<float>(e)};
}

TEST(FireRedVADModel, RunsAndGapsAreMeasuredInWholeFrames) {
    FireRedBundle bundle;
    // Speech in [10, 10 + a) and [10 + a + gap, 10 + a + gap + 30).
    auto twoRuns = [&](int a, int gap) {
        bundle.probabilityOf = [=](std::int64_t f) {
            return (f >= 10 && f < 10 + a) || (f >= 10 + a + gap && f < 10 + a + gap + 30) ? 0.9f
                                                                                           : 0.1f;
        };
        return times(bundle.detect(200));
    };
    // A gap of 19 frames is bridged, giving one segment up to 10 + 30 + 19 + 30 = 89. At 20
    // frames, 0.2 s, the gap splits the speech.
    EXPECT_EQ(twoRuns(30, 19), (Spans{frameTimes(10, 89)}));
    EXPECT_EQ(twoRuns(30, 20), (Spans{frameTimes(10, 40), frameTimes(60, 90)}));
    EXPECT_EQ(twoRuns(30, 25), (Spans{frameTimes(10, 40), frameTimes(65, 95)}));
    // Exactly 0.2 s of speech is kept; one frame less is not.
    EXPECT_EQ(twoRuns(20, 100), (Spans{frameTimes(10, 30), frameTimes(130, 160)}));
    EXPECT_EQ(twoRuns(19, 100), (Spans{frameTimes(129, 159)}));

    bundle.probabilityOf = [](std::int64_t f) { return f < 30 ? 0.4f : 0.3999f; };
    EXPECT_EQ(times(bundle.detect(100)),
              (Spans{frameTimes(0, 30)}));  // the threshold itself is speech
    bundle.probabilityOf = [](std::int64_t) { return 0.9f; };
    EXPECT_EQ(times(bundle.detect(50)), (Spans{frameTimes(0, 50)}));  // closed after the last frame
    // 79 values don't fill one frame of 80.
    EXPECT_TRUE(bundle.model->detectSpeechFromFeatures(std::vector<float>(79)).empty());
}

TEST(FireRedVADModel, SmoothingNeedsMoreFramesThanTheWindow) {
    FireRedBundle bundle;
    bundle.model->smoothWindowSize = 5;
    // These limits let a single frame count as speech and a single quiet frame end it, so the
    // segments mirror the thresholded probabilities.
    bundle.model->minSpeechDuration = 0.01f;
    bundle.model->minSilenceDuration = 0;
    // Three raw frames give two separate segments. With six, smoothing lifts frames 1 and 3 over
    // the 0.4 threshold and leaves just frame 5, at 0.37, outside.
    bundle.probabilityOf = [](std::int64_t f) { return f % 2 == 0 ? 0.9f : 0.1f; };
    // Three frames, window five: unsmoothed.
    EXPECT_EQ(times(bundle.detect(3)), (Spans{frameTimes(0, 1), frameTimes(2, 3)}));
    // Six frames: the means of the frames in reach are 0.63, 0.5, 0.58,
    // 0.42, 0.5 and 0.37.
    EXPECT_EQ(times(bundle.detect(6)), (Spans{frameTimes(0, 5)}));
}

TEST(FireRedVADModel, LongInputRunsInBlocksAndAFailedBlockKeepsLaterTimes) {
    FireRedBundle bundle;
    bundle.model->minSpeechDuration = 0.01f;
    // Blocks hold 6000 frames, so the one speech frame is the first of the second block and its
    // time shows whether the block offset is added.
    bundle.probabilityOf = [](std::int64_t f) { return f == 6000 ? 0.9f : 0.0f; };
    EXPECT_EQ(times(bundle.detect(6001)), (Spans{frameTimes(6000, 6001)}));
    ASSERT_EQ(bundle.runner->inputs.size(), 2u);
    EXPECT_EQ(bundle.runner->inputs[0].at("features").shape,
              (std::vector<std::int64_t>{1, 6000, 80}));
    EXPECT_EQ(bundle.runner->inputs[1].at("features").shape, (std::vector<std::int64_t>{1, 1, 80}));

    bundle.failingRuns = {2};  // the first block of the next call
    bundle.probabilityOf = [](std::int64_t) { return 0.9f; };
    // The failed block counts as silence, and the 30 frames after it are still timed from frame
    // 6000.
    EXPECT_EQ(times(bundle.detect(6030)), (Spans{frameTimes(6000, 6030)}));
    // Run 4 is the sole block of this call; its failure yields no segments instead of an
    // exception.
    bundle.failingRuns = {4};
    EXPECT_TRUE(bundle.detect(100).empty());

    // A failed block's frames stay out of its neighbours' means: frame 6000
    // is the mean of 6000 to 6002 alone, not of two zeros beside them.
    bundle.model->smoothWindowSize = 5;
    bundle.failingRuns = {5};
    // Counting the failed frames as zeros would give frame 6000 a mean of 3 * 0.45 / 5 = 0.27 and
    // frame 6001 4 * 0.45 / 5 = 0.36, both under 0.4, and the segment would start at 6002.
    bundle.probabilityOf = [](std::int64_t) { return 0.45f; };
    EXPECT_EQ(times(bundle.detect(6030)), (Spans{frameTimes(6000, 6030)}));
}

TEST(FireRedVADModel, AudioShorterThanAFrameSkipsTheNetwork) {
    FireRedBundle bundle;
    EXPECT_TRUE(bundle.model->detectSpeech(std::vector<float>(399, 0.1f), 16000).empty());
    EXPECT_TRUE(bundle.runner->inputs.empty());
    bundle.model->detectSpeech(std::vector<float>(800, 0.1f), 8000);  // 1600 at 16 kHz
    ASSERT_EQ(bundle.runner->inputs.size(), 1u);
    // 1 + (1600 - 400) / 160, rounded down, is 8 frames.
    EXPECT_EQ(bundle.runner->inputs[0].at("features").shape, (std::vector<std::int64_t>{1, 8, 80}));
    // An invalid sample rate gives an empty result, not an exception.
    EXPECT_TRUE(bundle.model->detectSpeech(std::vector<float>(800, 0.1f), -1).empty());
}

TEST(FireRedVADModel, LoadingFailsWithoutABundleOrABackend) {
    testing::TemporaryFolder folder;
    // Caught by hand rather than with EXPECT_THROW so that the error's fields can be checked;
    // ADD_FAILURE covers the case where nothing is thrown.
    try {
        FireRedVADModel::fromLocal(folder.path(), testing::noBackend());
        ADD_FAILURE() << "loaded";
    } catch (const AudioCommon::AudioModelError& error) {
        EXPECT_EQ(error.modelId(), folder.path().string());
        EXPECT_EQ(error.reason(),
                  "CoreML model not found at " + (folder / "fireredvad.mlmodelc").string());
    }
    // An empty folder of the right name is enough to get past the existence check, so the next
    // failure comes from the missing backend.
    std::filesystem::create_directories(folder / "fireredvad.mlmodelc");
    try {
        FireRedVADModel::fromLocal(folder.path(), testing::noBackend());
        ADD_FAILURE() << "loaded";
    } catch (const MLXCommon::ModelRunnerError& error) {
        EXPECT_EQ(error.kind(), MLXCommon::ModelRunnerError::Kind::notAvailableOnPlatform);
        EXPECT_EQ(error.modelName(), "fireredvad");
    }
}

}  // namespace
}  // namespace ZadidiRIR
