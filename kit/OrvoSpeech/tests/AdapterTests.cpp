#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/HuggingFaceDownloader.h"
#include "MLXCommon/CoreMLLoader.h"
#include "OrvoSpeech/FootprintSampler.h"
#include "OrvoSpeech/Handoff.h"
#include "OrvoSpeech/SileroVADAdapter.h"
#include "OrvoSpeech/SortformerAdapter.h"
#include "PrivateModelCache.h"
#include "SortformerStandIn.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace OrvoSpeech {
namespace {

namespace fs = std::filesystem;
using OrvoPipeline::VADEvent;

// A chunk scorer of quarter-second chunks that answers from a script (0
// after its end), so region times are exact in single precision.
class ScriptedScores final : public AudioCommon::StreamingVADProvider {
  public:
    explicit ScriptedScores(std::vector<float> scores) : scores_(std::move(scores)) {}
    std::int64_t inputSampleRate() const override { return 16000; }
    std::int64_t chunkSize() const override { return 4000; }
    // Ignores the samples and uses up one score per call, so a score's position in the script is
    // the index of its chunk. An instance therefore serves one consumer at a time.
    float processChunk(std::span<const float>) override {
        const std::size_t at = next_++;
        return at < scores_.size() ? scores_[at] : 0.0f;
    }
    void resetState() override { next_ = 0; }

  private:
    std::vector<float> scores_;
    std::size_t next_ = 0;
};

// Both limits equal the length of one scripted chunk, 4000 / 16000 = 0.25 s, which a float holds
// exactly.
ZadidiRIR::VADConfig quarterSecondConfig() {
    ZadidiRIR::VADConfig config = ZadidiRIR::VADConfig::sileroDefault();
    config.minSpeechDuration = 0.25f;
    config.minSilenceDuration = 0.25f;
    return config;
}

// Scores 0.9 for the chunks in [from, to) and 0 elsewhere. `to` must not exceed `total`, because
// the writes are unchecked.
std::vector<float> speechAt(std::size_t from, std::size_t to, std::size_t total) {
    std::vector<float> scores(total, 0.0f);
    for (std::size_t i = from; i < to; ++i) scores[i] = 0.9f;
    return scores;
}

TEST(SileroVADAdapter, TurnsTheProcessorsEventsIntoThePipelines) {
    // Speech from chunk 5 (1.25 s) to chunk 10 (2.5 s), then a second region
    // still open when the stream ends.
    std::vector<float> scores = speechAt(5, 10, 20);
    // These are chunks 20 to 23, so the second region starts at 20 * 0.25 = 5.0 s.
    scores.insert(scores.end(), {0.9f, 0.9f, 0.9f, 0.9f});
    SileroVADAdapter adapter(std::make_shared<ScriptedScores>(scores), quarterSecondConfig());
    std::vector<VADEvent> events;
    // 23 whole chunks and 1000 samples more. The blocks of 3001 below do not line up with the
    // 4000-sample chunks, so the adapter must carry remainders from call to call. The last 1000
    // samples wait for flush(), which brings the end to 24 * 0.25 = 6.0 s.
    const std::vector<float> audio(23 * 4000 + 1000, 0.1f);
    for (std::size_t at = 0; at < audio.size(); at += 3001) {
        const std::size_t n = std::min<std::size_t>(3001, audio.size() - at);
        for (const VADEvent& e : adapter.process(std::span(audio).subspan(at, n)))
            events.push_back(e);
    }
    const std::vector<VADEvent> beforeFlush{VADEvent::speechStarted(1.25),
                                            VADEvent::speechEnded({1.25, 2.5}),
                                            VADEvent::speechStarted(5.0)};
    EXPECT_EQ(events, beforeFlush);
    // The padded remainder is scored as a 24th chunk, still speech; the open
    // region ends with the consumed audio.
    EXPECT_EQ(adapter.flush(), (std::vector<VADEvent>{VADEvent::speechEnded({5.0, 6.0})}));
}

TEST(SileroVADAdapter, MatchesTheProcessorEventForEvent) {
    std::vector<float> scores;
    std::uint32_t seed = 11;
    for (int i = 0; i < 400; ++i) {
        // A linear congruential step in wrapping 32-bit arithmetic from a fixed seed, so each run
        // of the test sees the same scores.
        seed = seed * 1664525u + 1013904223u;
        // Runs of speech and pause, with values near both thresholds.
        const float level = ((i / 7) % 3 == 0) ? 0.8f : 0.2f;
        // The upper 24 bits divided by 2^24 lie in [0, 1), so the noise stays within 0.2 of the
        // level: high runs score from 0.6 up to 1.0 and pauses from 0 up to 0.4.
        scores.push_back(level + (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 0.4f);
    }
    ZadidiRIR::VADConfig config = quarterSecondConfig();
    config.minSilenceDuration = 0.5f;
    SileroVADAdapter adapter(std::make_shared<ScriptedScores>(scores), config);
    // The reference gets a scorer of its own with the same script; with a shared one, each side
    // would use up scores meant for the other.
    ZadidiRIR::StreamingVADProcessor reference(std::make_shared<ScriptedScores>(scores), config);
    const std::vector<float> audio(400 * 4000, 0.0f);
    std::size_t seen = 0;
    // 7777 samples are just under two chunks, so a block completes one or two of them and the
    // chunk borders keep moving within the blocks.
    for (std::size_t at = 0; at < audio.size(); at += 7777) {
        const auto block =
            std::span(audio).subspan(at, std::min<std::size_t>(7777, audio.size() - at));
        const auto got = adapter.process(block);
        const auto want = reference.process(block);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], SileroVADAdapter::convert(want[i]));
        seen += got.size();
    }
    // Two empty event lists would match as well, so this makes sure that something was compared.
    // The script holds 20 runs of high scores.
    EXPECT_GT(seen, 20u);
    const auto got = adapter.flush();
    const auto want = reference.flush();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], SileroVADAdapter::convert(want[i]));
}

TEST(SileroVADAdapter, ConvertsTimesWidened) {
    // 0.1f widened to double is not the double 0.1, so the expected time is the widened float; the
    // times in the second check are exact in both types.
    EXPECT_EQ(SileroVADAdapter::convert(ZadidiRIR::SpeechStarted{0.1f}),
              VADEvent::speechStarted(static_cast<double>(0.1f)));
    EXPECT_EQ(SileroVADAdapter::convert(ZadidiRIR::SpeechEnded{{1.25f, 2.5f}}),
              VADEvent::speechEnded({1.25, 2.5}));
}

// Two tones and pauses, so the stand-in's slots switch on and off.
std::vector<float> conversation(std::size_t count) {
    std::vector<float> x(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / 16000.0;
        // Parts of 11000 samples (0.6875 s) cycle through a 220 Hz tone, a 2400 Hz tone and
        // silence.
        const std::size_t part = (i / 11000) % 3;
        x[i] = static_cast<float>(part == 0   ? 0.6 * std::sin(2 * std::numbers::pi * 220 * t)
                                  : part == 1 ? 0.4 * std::sin(2 * std::numbers::pi * 2400 * t)
                                              : 0.0);
    }
    return x;
}

// Each call of session() makes a fresh session on the one shared model, so two sessions fed alike
// can be compared. The member order matters, since `network` and `model` are initialised from the
// members above them. A const instance still lets a test change the network, because only the
// pointer is const.
struct SortformerStandIn {
    ZadidiRIR::SortformerConfig config = ZadidiRIR::SortformerConfig::streaming();
    std::shared_ptr<ZadidiRIR::testing::SortformerStandIn> network =
        std::make_shared<ZadidiRIR::testing::SortformerStandIn>(config);
    std::shared_ptr<ZadidiRIR::SortformerCoreMLModel> model =
        std::make_shared<ZadidiRIR::SortformerCoreMLModel>(network, config);

    std::unique_ptr<ZadidiRIR::SortformerStreamingSession> session() const {
        return std::make_unique<ZadidiRIR::SortformerStreamingSession>(model, config);
    }
};

// Spans are matched by index, so their order counts. The size check returns from this helper
// before an index could run past the shorter list, but it does not end the calling test.
void expectSnapshotOf(const OrvoDomain::DiarizationSnapshot& snapshot,
                      const ZadidiRIR::DiarizationResult& result, double confirmedUntil) {
    EXPECT_EQ(snapshot.numSpeakers, result.numSpeakers);
    EXPECT_EQ(snapshot.confirmedUntil, confirmedUntil);
    ASSERT_EQ(snapshot.spans.size(), result.segments.size());
    for (std::size_t i = 0; i < snapshot.spans.size(); ++i) {
        EXPECT_EQ(snapshot.spans[i].span.start, static_cast<double>(result.segments[i].startTime));
        EXPECT_EQ(snapshot.spans[i].span.end, static_cast<double>(result.segments[i].endTime));
        EXPECT_EQ(snapshot.spans[i].slot, result.segments[i].speakerId);
    }
}

TEST(SortformerAdapter, ConfirmsUpToTheLookaheadBehindThePushedAudio) {
    const SortformerStandIn standIn;
    SortformerAdapter adapter(standIn.session());
    auto reference = standIn.session();
    const std::vector<float> audio = conversation(8 * 16000);
    // Each row holds the seconds pushed so far and the expected limit, max(0, pushed - 1.1): 1.0 s
    // lies within the look-ahead and gives 0, while 1.5 s gives 0.4.
    const std::pair<double, double> confirmed[] = {
        {0.5, 0.0}, {1.0, 0.0}, {1.5, 0.4}, {2.0, 0.9}, {2.5, 1.4}, {3.0, 1.9},
    };
    std::size_t at = 0;
    for (const auto& [seconds, until] : confirmed) {
        const auto block = std::span(audio).subspan(at, 8000);
        at += 8000;
        const auto snapshot = adapter.push(block);
        EXPECT_DOUBLE_EQ(adapter.pushedSeconds(), seconds);
        // 1.5 - 1.1 is not exactly 0.4 in binary arithmetic, hence the tolerance.
        EXPECT_NEAR(snapshot.confirmedUntil, until, 1e-12) << seconds;
        expectSnapshotOf(snapshot, reference->push(block), snapshot.confirmedUntil);
    }
    // The remaining 5 s go in as one push. Half seconds add up without rounding, so the limit can
    // be compared exactly here. The reference must hear the same audio, or the final results would
    // differ.
    EXPECT_EQ(adapter.push(std::span(audio).subspan(at)).confirmedUntil, 8.0 - 1.1);
    (void)reference->push(std::span(audio).subspan(at));
    const auto final = adapter.finish();
    EXPECT_EQ(final.confirmedUntil, std::numeric_limits<double>::infinity());
    const auto expected = reference->finish();
    // Without this, two empty final results would also pass the comparison.
    EXPECT_FALSE(expected.segments.empty());
    expectSnapshotOf(final, expected, std::numeric_limits<double>::infinity());
}

TEST(SortformerAdapter, CountsAFailedPushAndPassesItsError) {
    const SortformerStandIn standIn;
    // Fails only the call numbered 0, so the retry in the second push gets through.
    standIn.network->fails = [](std::int64_t call) { return call == 0; };
    SortformerAdapter adapter(standIn.session());
    const std::vector<float> audio = conversation(3 * 16000);
    EXPECT_THROW(adapter.push(audio), std::runtime_error);
    EXPECT_DOUBLE_EQ(adapter.pushedSeconds(), 3.0);
    // The session kept the samples; the next push retries them.
    const auto snapshot = adapter.push(std::vector<float>(1600, 0.0f));
    // The failed push left 3.0 s on the count and 1600 more samples add 0.1 s, so the limit is the
    // one that two successful pushes would give.
    EXPECT_DOUBLE_EQ(snapshot.confirmedUntil, 3.1 - 1.1);
}

TEST(SortformerAdapter, ConvertsResultsWithoutEmbeddings) {
    ZadidiRIR::DiarizationResult result;
    result.numSpeakers = 3;
    // Filled in so that the input does carry embeddings, although the snapshot is built from
    // segments alone.
    result.speakerEmbeddings = {{1, 2}, {3, 4}, {5, 6}};
    const auto empty = SortformerAdapter::snapshot(result, 2.5);
    EXPECT_TRUE(empty.spans.empty());
    EXPECT_EQ(empty.numSpeakers, 3);
    EXPECT_EQ(empty.confirmedUntil, 2.5);
    // The segments overlap and use slot 2 before slot 0, so the checks would notice slots
    // renumbered by first appearance or spans sorted by speaker.
    result.segments = {{0.1f, 0.7f, 2}, {0.5f, 1.3f, 0}};
    const auto two = SortformerAdapter::snapshot(result, 0);
    ASSERT_EQ(two.spans.size(), 2u);
    EXPECT_EQ(two.spans[0], (OrvoDomain::DiarizedSpan{{double(0.1f), double(0.7f)}, 2}));
    EXPECT_EQ(two.spans[1], (OrvoDomain::DiarizedSpan{{double(0.5f), double(1.3f)}, 0}));
}

// A body that does not throw yields a text without the expected words, so the searches below fail
// instead of passing silently.
std::string messageOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

TEST(ModelLoaders, LoadTheDefaultRepositoriesOfflineOnly) {
    const testing::PrivateModelCache cache;
    // The registry stays empty, yet the first three loads must fail earlier, on files absent from
    // the cache, with the repository named in the message.
    const MLXCommon::CoreMLLoader noBackend(std::make_shared<MLXCommon::MLNetworkRegistry>());
    const std::string sortformer = "kestrova/Sortformer-Diarization-CoreML";
    EXPECT_NE(messageOf([&] {
                  (void)SortformerAdapter::load(noBackend, true);
              }).find(sortformer + " offline cache miss"),
              std::string::npos);
    EXPECT_NE(messageOf([&] {
                  (void)SileroVADAdapter::load(noBackend, ZadidiRIR::SileroVADEngine::mlx, true);
              }).find("kestrova/Silero-VAD-v6.2.1-MLX offline cache miss"),
              std::string::npos);
    EXPECT_NE(messageOf([&] {
                  (void)SileroVADAdapter::load(noBackend, ZadidiRIR::SileroVADEngine::coreml, true);
              }).find("kestrova/Silero-VAD-v6.2.1-CoreML offline cache miss"),
              std::string::npos);

    // With the files in place there is still no runner network for the
    // compiled bundle here.
    const fs::path folder = cache.of(sortformer);
    fs::create_directories(folder / "Sortformer_streaming.mlmodelc");
    // Plain text instead of weights: the error expected below is the absent network, not an
    // unreadable file.
    std::ofstream(folder / "Sortformer_streaming.mlmodelc/model.safetensors") << "weights";
    std::ofstream(folder / "config.json") << "{}";
    try {
        (void)SortformerAdapter::load(noBackend, true);
        ADD_FAILURE() << "loaded without a runner network";
    } catch (const AudioCommon::AudioModelError& error) {
        EXPECT_EQ(error.kind(), AudioCommon::AudioModelError::Kind::modelLoadFailed);
        try {
            // The runner's error travels inside the model error. A cause of another type would
            // escape this catch, and GoogleTest would report it as a failure.
            std::rethrow_exception(error.underlying());
        } catch (const MLXCommon::ModelRunnerError& cause) {
            EXPECT_EQ(cause.kind(), MLXCommon::ModelRunnerError::Kind::notAvailableOnPlatform);
        }
    }
}

TEST(Handoff, GivesItsValueToOneTakerOnly) {
    for (int round = 0; round < 20; ++round) {
        Handoff<std::unique_ptr<int>> box(std::make_unique<int>(round));
        std::atomic<int> winners{0};
        std::atomic<int> value{-1};
        // Holds the eight threads until the last one has arrived, so that their take() calls
        // really compete; the rounds repeat the race.
        std::barrier start(8);
        {
            // The threads are joined when this block ends, so the counters and the box are read
            // only after the last take().
            std::vector<std::jthread> takers;
            for (int t = 0; t < 8; ++t) {
                takers.emplace_back([&] {
                    start.arrive_and_wait();
                    if (auto taken = box.take()) {
                        ++winners;
                        value = **taken;
                    }
                });
            }
        }
        EXPECT_EQ(winners, 1);
        EXPECT_EQ(value, round);
        EXPECT_FALSE(box.take().has_value());
    }
}

TEST(FootprintSampler, KeepsThePeakItSaw) {
    constexpr double megabyte = 1048576.0;
    const double before = static_cast<double>(FootprintSampler::footprint()) / megabyte;
    ASSERT_GT(before, 0.0);
    FootprintSampler sampler(500);
    // The current footprint from the start, not 0.
    const double atStart = sampler.peakMB();
    // The 8 MB on either side leave room for what the process allocates or frees between two
    // readings.
    EXPECT_GE(atStart, before - 8.0);
    EXPECT_LE(atStart, static_cast<double>(FootprintSampler::footprint()) / megabyte + 8.0);

    constexpr std::size_t size = 96u << 20;
    {
        std::unique_ptr<char[]> block(new char[size]);
        // Writing the block makes its pages resident; memory that is only allocated may not show
        // up in the footprint.
        std::memset(block.get(), 1, size);
        const double during = static_cast<double>(FootprintSampler::footprint()) / megabyte;
        EXPECT_GE(during, before + 80.0);
        // Give the thread a few of its intervals to see it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Reading the block after the wait keeps it in use until then, so the writes cannot be
        // optimised away.
        EXPECT_EQ(block[size - 1], 1);
    }
    // Measured once the block is freed: the current footprint may have dropped, but the peak must
    // still include the block.
    const double after = static_cast<double>(FootprintSampler::footprint()) / megabyte;
    sampler.stop();
    const double peak = sampler.peakMB();
    EXPECT_GE(peak, before + 80.0);
    EXPECT_GE(peak, after);
    EXPECT_GE(FootprintSampler::maxRSSMB(), before + 80.0);
}

}  // namespace
}  // namespace OrvoSpeech
