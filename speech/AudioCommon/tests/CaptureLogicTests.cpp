#include "AudioCommon/HostTimeSmoother.h"
#include "AudioCommon/SinkInputMixer.h"
#include "AudioCommon/SystemAudioTap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

namespace {

// Two applications' playback as PipeWire hands it over: one stream block by
// block, the other held back now and then and its blocks then delivered at
// once, each block stamped with the time its last sample ends (a few ms
// off, as the server's latency figures are).
struct BurstyDelivery {
    static constexpr double rate = 48000;
    static constexpr std::size_t block = 1024;
    static constexpr std::size_t wait = 9600;   // 0.2 s
    static constexpr std::size_t blocks = 600;  // 12.8 s
    static constexpr std::uint64_t originNs = 1'000'000'000'000ull;

    struct Gap {
        double start;  // seconds from the origin
        double length;
    };
    std::vector<Gap> gaps;

    static std::uint64_t endNs(std::size_t index) {
        return originNs + static_cast<std::uint64_t>(
                              std::llround(static_cast<double>((index + 1) * block) / rate * 1e9));
    }

    struct Mix {
        std::vector<float> samples;
        std::vector<std::uint64_t> times;
    };

    // The mix with stream 1 (steady) or stream 2 (bursty) carrying its
    // frame numbers from 1 and the other silent.
    Mix run(std::uint32_t numbered) const {
        struct Push {
            double at;
            std::uint32_t stream;
            std::size_t index;
        };
        std::vector<Push> pushes;
        for (std::size_t i = 0; i < blocks; ++i) {
            const double ready = static_cast<double>(endNs(i) - originNs) / 1e9 + 0.005;
            pushes.push_back({ready, 1, i});
            double at = ready;
            for (const Gap& gap : gaps) {
                if (at >= gap.start && at < gap.start + gap.length) at = gap.start + gap.length;
            }
            pushes.push_back({at, 2, i});
        }
        std::stable_sort(pushes.begin(), pushes.end(),
                         [](const Push& a, const Push& b) { return a.at < b.at; });
        Mix mix;
        SinkInputMixer mixer(rate, block, wait, [&](std::vector<float>&& b, std::uint64_t t) {
            mix.samples.insert(mix.samples.end(), b.begin(), b.end());
            mix.times.push_back(t);
        });
        for (const Push& push : pushes) {
            std::vector<float> samples(block, 0.0f);
            if (push.stream == numbered) {
                for (std::size_t f = 0; f < block; ++f) {
                    samples[f] = static_cast<float>(push.index * block + f + 1);
                }
            }
            const std::int64_t jitterNs =
                push.stream == 2 ? (static_cast<std::int64_t>(push.index % 5) - 2) * 1'000'000 : 0;
            mixer.push(push.stream, samples,
                       static_cast<std::uint64_t>(static_cast<std::int64_t>(endNs(push.index)) +
                                                  jitterNs));
        }
        return mix;
    }
};

}  // namespace

TEST(SinkInputMixer, ABurstyStreamIsMixedOnceInItsPlace) {
    constexpr auto block = static_cast<std::int64_t>(BurstyDelivery::block);
    constexpr double frame = 1 / BurstyDelivery::rate;
    const struct {
        const char* name;
        std::vector<BurstyDelivery::Gap> gaps;
        // Stretches of the bursty stream's audio that may be missing: those
        // the steady stream was mixed alone for.
        std::vector<BurstyDelivery::Gap> lost;
    } cases[] = {
        {"steady", {}, {}},
        {"gaps shorter than the wait", {{1.0, 0.15}, {3.0, 0.19}}, {}},
        // 17 blocks held back for 0.36 s, then 0.77 s, then 1.4 s.
        {"gaps longer than the wait",
         {{1.0, 0.15}, {2.0, 0.36}, {5.0, 0.77}, {8.0, 1.4}},
         {{2.0, 0.36}, {5.0, 0.77}, {8.0, 1.4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BurstyDelivery delivery{c.gaps};
        const auto steady = delivery.run(1);
        const auto bursty = delivery.run(2);
        // As long as the time covered, within a block, and every frame of
        // the steady stream where it belongs.
        const auto total = static_cast<std::int64_t>(BurstyDelivery::blocks) * block;
        ASSERT_EQ(steady.samples.size(), bursty.samples.size());
        EXPECT_LE(std::llabs(static_cast<std::int64_t>(steady.samples.size()) - total), block);
        std::int64_t misplaced = 0;
        for (std::size_t k = 0; k < steady.samples.size(); ++k) {
            misplaced += steady.samples[k] != static_cast<float>(k + 1);
        }
        EXPECT_EQ(misplaced, 0);
        // The blocks' times follow on, one block after another.
        for (std::size_t j = 1; j < steady.times.size(); ++j) {
            ASSERT_NEAR(static_cast<double>(steady.times[j] - steady.times[j - 1]),
                        block * frame * 1e9, frame * 1e9 * static_cast<double>(block) / 4)
                << j;
        }
        // The bursty stream: each frame at most once, within a block of
        // its place, and only the stretches mixed without it missing.
        std::vector<std::int64_t> placed(static_cast<std::size_t>(total), -1);
        for (std::size_t k = 0; k < bursty.samples.size(); ++k) {
            if (bursty.samples[k] == 0) continue;
            const auto f = static_cast<std::int64_t>(bursty.samples[k]) - 1;
            ASSERT_EQ(placed[static_cast<std::size_t>(f)], -1) << "frame " << f << " twice";
            placed[static_cast<std::size_t>(f)] = static_cast<std::int64_t>(k);
            ASSERT_LE(std::llabs(static_cast<std::int64_t>(k) - f), block) << "frame " << f;
        }
        const auto mixed = static_cast<std::int64_t>(bursty.samples.size());
        std::int64_t missing = 0;
        for (std::int64_t f = 0; f < std::min(total, mixed - block); ++f) {
            if (placed[static_cast<std::size_t>(f)] >= 0) continue;
            const double t = static_cast<double>(f) * frame;
            // The first block of the steady stream was mixed alone, before
            // the other one was there.
            const bool mayBeLost =
                t < 0.03 || std::any_of(c.lost.begin(), c.lost.end(), [&](const auto& g) {
                    return t >= g.start - 0.1 && t < g.start + g.length + 0.1;
                });
            missing += !mayBeLost;
        }
        EXPECT_EQ(missing, 0);
    }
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
