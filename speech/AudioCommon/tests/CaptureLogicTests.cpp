#include "AudioCommon/HostTimeSmoother.h"
#include "AudioCommon/SinkInputMixer.h"
#include "AudioCommon/SystemAudioTap.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace AudioCommon;

TEST(HostTimeSmoother, CountsSamplesThroughJitterAndReanchorsOnGaps) {
    HostTimeSmoother smoother(0.004);
    const double rate = 16000;
    const std::size_t frames = 320;  // 20 ms
    const std::int64_t jitter[] = {0, 3'000'000, -2'500'000, 1'000'000, -3'900'000, 2'000'000};
    std::uint64_t truth = 1'000'000'000'000ull;
    std::uint64_t previous = 0;
    for (int i = 0; i < 6; ++i) {
        const auto t = smoother.stamp(truth + jitter[i], frames, rate);
        if (i == 0) {
            EXPECT_EQ(t, truth);
        } else {
            EXPECT_EQ(t, previous + 20'000'000ull) << i;  // jitter does not move the line
        }
        previous = t;
        truth += 20'000'000ull;
    }
    EXPECT_EQ(smoother.anchorCount(), 1u);

    // 150 ms of lost audio: the line jumps to the new estimate.
    truth += 150'000'000ull;
    EXPECT_EQ(smoother.stamp(truth, frames, rate), truth);
    EXPECT_EQ(smoother.anchorCount(), 2u);
    smoother.reset();
    EXPECT_EQ(smoother.stamp(42, frames, rate), 42u);
}

TEST(ConversionTimeline, PlacesBurstyConverterOutputByPosition) {
    // 48 kHz in, 16 kHz out: 960 input frames (20 ms) per block, output
    // released in uneven steps, as a converter with internal blocks does.
    ConversionTimeline timeline(48000, 16000);
    const double start = 5e9;
    const std::size_t outputs[] = {0, 200, 440, 320, 320, 100};
    std::size_t produced = 0;
    for (int i = 0; i < 6; ++i) {
        const double end = start + (i + 1) * 20e6;
        const double first = timeline.firstOutputNs(end, 960, outputs[i]);
        // Output sample k stands for input time k / 16000 s after the start.
        EXPECT_NEAR(first, start + produced / 16000.0 * 1e9, 1) << i;
        produced += outputs[i];
    }
}

namespace {

struct Mixed {
    std::vector<std::vector<float>> blocks;
    std::vector<std::uint64_t> times;
    SinkInputMixer mixer{1000, 4, 6, [this](std::vector<float>&& b, std::uint64_t t) {
                             blocks.push_back(std::move(b));
                             times.push_back(t);
                         }};
};

}  // namespace

TEST(SinkInputMixer, SumsStreamsBlockByBlock) {
    Mixed m;
    m.mixer.push(1, std::vector<float>(6, 1.0f), 6'000'000);
    ASSERT_EQ(m.blocks.size(), 1u);  // a stream on its own is its own mix
    EXPECT_EQ(m.times[0], 0u);       // 1 kHz: six samples ending at 6 ms
    m.mixer.push(2, std::vector<float>{2, 2}, 6'000'000);
    m.mixer.push(2, std::vector<float>{2, 2}, 8'000'000);
    EXPECT_EQ(m.blocks.size(), 1u);  // stream 1 holds only two more
    m.mixer.push(1, std::vector<float>{1, 1}, 8'000'000);
    ASSERT_EQ(m.blocks.size(), 2u);
    EXPECT_EQ(m.blocks[1], (std::vector<float>{3, 3, 3, 3}));
    EXPECT_EQ(m.times[1], 4'000'000u);
}

TEST(SinkInputMixer, AStalledStreamStopsHoldingTheMixBack) {
    Mixed m;
    m.mixer.push(1, std::vector<float>{1, 1}, 2'000'000);
    m.mixer.push(2, std::vector<float>{2, 2}, 2'000'000);
    m.mixer.push(1, std::vector<float>{1, 1}, 4'000'000);
    EXPECT_TRUE(m.blocks.empty());
    m.mixer.push(2, std::vector<float>{2, 2}, 4'000'000);
    ASSERT_EQ(m.blocks.size(), 1u);
    EXPECT_EQ(m.blocks[0], (std::vector<float>(4, 3.0f)));
    // Stream 2 pauses; stream 1 runs on up to the stall limit (4 + 6 frames).
    m.mixer.push(1, std::vector<float>(9, 1.0f), 13'000'000);
    EXPECT_EQ(m.blocks.size(), 1u);
    m.mixer.push(1, std::vector<float>(1, 1.0f), 14'000'000);
    ASSERT_EQ(m.blocks.size(), 3u);
    EXPECT_EQ(m.blocks[1], (std::vector<float>(4, 1.0f)));
    // Stream 2 resumes and is mixed in again.
    m.mixer.push(2, std::vector<float>(4, 2.0f), 18'000'000);
    m.mixer.push(1, std::vector<float>{1, 1}, 18'000'000);
    ASSERT_EQ(m.blocks.size(), 4u);
    EXPECT_EQ(m.blocks[3], (std::vector<float>(4, 3.0f)));
    m.mixer.remove(2);
    m.mixer.push(1, std::vector<float>(4, 1.0f), 22'000'000);
    EXPECT_EQ(m.blocks.size(), 5u);
}

TEST(SystemAudioTap, MixdownsAndStatusTexts) {
    EXPECT_EQ(SystemAudioTap::monoMixdown(std::vector<float>{1, 3, 5, 7, 9}, 2),
              (std::vector<float>{2, 6}));
    EXPECT_EQ(SystemAudioTap::monoMixdown(std::vector<float>{1, 2}, 1), (std::vector<float>{1, 2}));
    EXPECT_TRUE(SystemAudioTap::monoMixdown(std::vector<float>{1}, 2).empty());
    EXPECT_EQ(SystemAudioTap::monoMixdown(std::vector<std::vector<float>>{{1, 1, 1}, {3}}),
              (std::vector<float>{2, 0.5f, 0.5f}));
    EXPECT_EQ(SystemAudioTap::monoMixdown(std::vector<std::vector<float>>{{4, 2}}),
              (std::vector<float>{4, 2}));
    EXPECT_TRUE(SystemAudioTap::monoMixdown(std::vector<std::vector<float>>{{}, {}}).empty());

    EXPECT_EQ(SystemAudioTap::describeOSStatus(0x666D743F), "'fmt?' (1718449215)");
    EXPECT_EQ(SystemAudioTap::describeOSStatus(-50), "-50");
    EXPECT_EQ(SystemAudioTap::describeOSStatus(5), "5");

    EXPECT_EQ(SystemAudioTapError::alreadyRunning().userDescription(),
              "System audio capture is already running.");
    EXPECT_EQ(SystemAudioTapError::formatReadFailed(0).userDescription(),
              "Reading the tap stream format failed (0).");
    EXPECT_EQ(SystemAudioTapError::startFailed(3).userDescription(),
              "Starting the aggregate device failed (3).");
    EXPECT_EQ(SystemAudioTapError::tapCreationFailed(-1).userDescription(),
              "Creating the system audio capture failed (-1). System audio capture requires a "
              "running PulseAudio or PipeWire sound server.");
    EXPECT_EQ(SystemAudioTapError::aggregateCreationFailed(0x21737461).userDescription(),
              "Creating the private aggregate device for the tap failed ('!sta' (561214561)).");
    EXPECT_EQ(SystemAudioTapError::ioProcCreationFailed(2).userDescription(),
              "Creating the aggregate device IO proc failed (2).");
    EXPECT_EQ(SystemAudioTapError::resamplerUnavailable(48000, 16000).userDescription(),
              "Cannot create a resampler from 48000.0 Hz to 16000.0 Hz.");
    EXPECT_EQ(SystemAudioTapError::resamplerUnavailable(44100.5, 16000).userDescription(),
              "Cannot create a resampler from 44100.5 Hz to 16000.0 Hz.");
}

TEST(SystemAudioTap, ExclusionList) {
    const auto own = static_cast<std::int32_t>(::getpid());
    EXPECT_EQ(SystemAudioTap(true, {1234, 1234}).effectiveExcludedPIDs(),
              (std::vector<std::int32_t>{1234, own}));
    EXPECT_TRUE(SystemAudioTap(false, {}).effectiveExcludedPIDs().empty());
    EXPECT_EQ(SystemAudioTap(true, {own, 7}).effectiveExcludedPIDs(),
              (std::vector<std::int32_t>{own, 7}));
    SystemAudioTap idle(true, {});
    idle.stop();
    EXPECT_EQ(idle.captureState(), CaptureState::stopped());
    EXPECT_EQ(idle.tapSampleRate(), 0);
}
