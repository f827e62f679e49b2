/*
 * Runs Qwen3Transcriber against a scripted FakeModel, so these tests see exactly what reaches the
 * model and what becomes of its answer. Typically a test sets the fake's answer or hold time,
 * transcribes segments of a chosen length, then reads the recorded calls back. Two pieces of
 * process-wide state need care: the MLX cache limit, which a guard restores, and ORVO_ASR_NGRAM,
 * which is read once and so is tested in a child process.
 */
#include "OrvoSpeech/Qwen3Transcriber.h"

#include "Error/Error.h"
#include "Log/Log.h"
#include "MLXCommon/Memory.h"
#include "OrvoSpeech/MLXBudget.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace OrvoSpeech {
namespace {

// Records what the transcriber asks and answers from a script; notices
// overlapping calls.
class FakeModel final : public Qwen3Model {
  public:
    struct Call {
        std::size_t samples = 0;
        std::int64_t sampleRate = 0;
        Qwen3ASR::Qwen3DecodingOptions options;
        bool silent = false;
    };

    // Text, token count, and whether decoding was cut at its budget. It is read without the lock,
    // so set it before calls start, not while they run.
    Qwen3ASR::Qwen3Transcription answer{"hello there", 3, false};
    std::chrono::milliseconds hold{0};

    Qwen3ASR::Qwen3Transcription transcribe(std::span<const float> audio, std::int64_t sampleRate,
                                            const Qwen3ASR::Qwen3DecodingOptions& options,
                                            std::stop_token stop) override {
        // exchange returns the old value, so a caller that enters before the previous one has
        // cleared busy_ sees true. overlapped_ is never reset: one overlap marks the whole test.
        if (busy_.exchange(true)) overlapped_ = true;
        std::this_thread::sleep_for(hold);
        {
            std::lock_guard guard(mutex_);
            bool silent = true;
            // Any non-zero sample clears the flag; empty audio would count as silent.
            for (float x : audio) silent = silent && x == 0.0f;
            calls_.push_back({audio.size(), sampleRate, options, silent});
        }
        busy_ = false;
        // Checked after the call is recorded and busy_ is cleared, so a cancelled call still shows
        // in calls() and does not make the next one look overlapped.
        if (stop.stop_requested()) throw platform::CancellationError();
        return answer;
    }
    void unload() override { ++unloads_; }
    bool isLoaded() const override { return unloads_ == 0; }

    // Hands out a copy made under the lock, so a test can walk it while other threads still add
    // calls.
    std::vector<Call> calls() const {
        std::lock_guard guard(mutex_);
        return calls_;
    }
    int unloads() const { return unloads_; }
    bool overlapped() const { return overlapped_; }

  private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::atomic<bool> busy_{false};
    std::atomic<bool> overlapped_{false};
    std::atomic<int> unloads_{0};
};

// The constant is non-zero so that a segment never passes for the silent audio of a warm-up.
OrvoDomain::AudioSegment segmentOf(std::size_t samples) {
    OrvoDomain::AudioSegment segment;
    segment.samples.assign(samples, 0.25f);
    return segment;
}

// Keeps the process-wide cache limit as a test found it.
struct CacheLimitGuard {
    // Read when the guard is constructed, so declare the guard before the first setCacheLimit of a
    // test.
    std::int64_t saved = MLXCommon::Memory::cacheLimit();
    ~CacheLimitGuard() { MLXCommon::Memory::setCacheLimit(saved); }
};

TEST(Qwen3Transcriber, BuildsEachSegmentsOptions) {
    auto model = std::make_shared<FakeModel>();
    Qwen3Transcriber transcriber(model, "kestrova/test-asr", "Vietnamese", std::nullopt);
    EXPECT_EQ(transcriber.identifier(), "kestrova/test-asr");

    const OrvoPipeline::TranscriptionContext glossary{"Glossary: Acme, Orbit"};
    // Samples and the token budget they earn. The numbers fit 12 tokens per second of 16 kHz
    // audio, rounded up and held between 24 and 448: 32000 samples are 2 s and give 24, one sample
    // more gives 25, 596000 are 37.25 s and give 447, and 960000 would give 720 but stop at 448.
    const std::pair<std::size_t, std::int64_t> budgets[] = {
        {1, 24},       {16000, 24},   {32000, 24},   {32001, 25},
        {160000, 120}, {596000, 447}, {596001, 448}, {960000, 448},
    };
    for (const auto& [samples, budget] : budgets) {
        EXPECT_EQ(Qwen3Transcriber::tokenBudget(samples), budget) << samples;
        EXPECT_EQ(transcriber.transcribe(segmentOf(samples), glossary), "hello there");
    }
    const auto calls = model->calls();
    // Must be an assert: the loop below uses the index of a call to look up its row in budgets.
    ASSERT_EQ(calls.size(), std::size(budgets));
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const auto& options = calls[i].options;
        EXPECT_EQ(calls[i].samples, budgets[i].first);
        EXPECT_EQ(calls[i].sampleRate, 16000);
        EXPECT_EQ(options.maxTokens, budgets[i].second);
        EXPECT_EQ(options.language, std::optional<std::string>("Vietnamese"));
        EXPECT_EQ(options.context, glossary.glossary);
        // Compared with the accessor, not a literal, because the value depends on the environment
        // the tests run in.
        EXPECT_EQ(options.noRepeatNgramSize, Qwen3Transcriber::noRepeatNgramSize());
        // The recognizer's other defaults stay.
        EXPECT_EQ(options.repetitionPenalty, 1.0f);
        EXPECT_EQ(options.temperature, 0.0f);
        EXPECT_EQ(options.longInputThresholdSeconds, 15.0);
        EXPECT_EQ(options.longInputNoRepeatNgramSize, 3);
    }

    // No samples: nothing reaches the model.
    EXPECT_EQ(transcriber.transcribe(segmentOf(0), glossary), "");
    // Still the old count, so the empty string came from the transcriber and not from the fake,
    // which would have said "hello there".
    EXPECT_EQ(model->calls().size(), std::size(budgets));

    // No glossary, no language.
    Qwen3Transcriber automatic(model, "m", std::nullopt, std::nullopt);
    (void)automatic.transcribe(segmentOf(100), {});
    EXPECT_EQ(model->calls().back().options.language, std::nullopt);
    EXPECT_EQ(model->calls().back().options.context, std::nullopt);
}

TEST(Qwen3Transcriber, CleansTheTextWithTheGlossary) {
    auto model = std::make_shared<FakeModel>();
    Qwen3Transcriber transcriber(model, "m", std::nullopt, std::nullopt);
    const OrvoPipeline::TranscriptionContext glossary{"Glossary: Acme, Orbit"};
    model->answer.text = "  thanks everyone for joining Glossary: ACME, orbit ";
    EXPECT_EQ(transcriber.transcribe(segmentOf(800), glossary), "thanks everyone for joining");
    // The same answer without a glossary keeps the echo and loses only the outer spaces, so the
    // echo is recognized from the context and not from the word "Glossary".
    EXPECT_EQ(transcriber.transcribe(segmentOf(800), {}),
              "thanks everyone for joining Glossary: ACME, orbit");
    model->answer.text = "we will see we will see we will see you";
    // Loop removal needs no glossary: "we will see" three times in a row becomes one.
    EXPECT_EQ(transcriber.transcribe(segmentOf(800), {}), "we will see you");
}

TEST(Qwen3Transcriber, ReadsTheNGramSetting) {
    // The whole text must be one decimal integer with at most one sign. Anything else gives 0, and
    // so does a number outside 64 bits, which is not clamped to the nearest limit.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"3", 3},
        {"+3", 3},
        {"-3", -3},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", 0},
        {"-9223372036854775809", 0},
        {"3 ", 0},
        {" 3", 0},
        {"3abc", 0},
        {"", 0},
        {"+", 0},
        {"-", 0},
        {"+-3", 0},
        {"++3", 0},
        {"0x3", 0},
        {"3.0", 0},
        {"\xd9\xa3", 0},  // an Arabic-Indic digit
    };
    for (const auto& [text, size] : cases) {
        EXPECT_EQ(Qwen3Transcriber::parseNoRepeatNgramSize(text), size) << text;
    }
    EXPECT_EQ(Qwen3Transcriber::parseNoRepeatNgramSize(nullptr), 0);
}

TEST(Qwen3TranscriberDeathTest, ReadsTheEnvironmentOnce) {
    // A fresh process, so the first read happens here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, so its setenv calls do not reach the other tests, and its
    // exit status carries the result back. The first transcription sees 3; changing the variable
    // to 5 and then removing it must leave all three calls at 3.
    EXPECT_EXIT(
        {
            ::setenv("ORVO_ASR_NGRAM", "3", 1);
            auto model = std::make_shared<FakeModel>();
            Qwen3Transcriber transcriber(model, "m", std::nullopt, std::nullopt);
            (void)transcriber.transcribe(segmentOf(100), {});
            ::setenv("ORVO_ASR_NGRAM", "5", 1);
            (void)transcriber.transcribe(segmentOf(100), {});
            ::unsetenv("ORVO_ASR_NGRAM");
            (void)transcriber.transcribe(segmentOf(100), {});
            bool allThree = model->calls().size() == 3;
            for (const auto& call : model->calls())
                allThree = allThree && call.options.noRepeatNgramSize == 3;
            std::exit(allThree ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Qwen3Transcriber, LogsABudgetCutByItsCountOnly) {
    auto model = std::make_shared<FakeModel>();
    Qwen3Transcriber transcriber(model, "m", std::nullopt, std::nullopt);
    platform::testing::LogCapture log;
    model->answer = {"private words", 24, false};
    (void)transcriber.transcribe(segmentOf(100), {});
    // 100 samples have a budget of 24 and the answer used all 24, yet nothing is logged: the cut
    // flag decides, not the count.
    EXPECT_TRUE(log.messages(platform::appSubsystem, "capture").empty());
    model->answer = {"private words cut", 25, true};
    EXPECT_EQ(transcriber.transcribe(segmentOf(32001), {}), "private words cut");
    const auto lines = log.messages(platform::appSubsystem, "capture");
    ASSERT_EQ(lines.size(), 1u);
    // 32001 samples give the budget of 25. The whole line is compared, so no recognized words can
    // slip into the log.
    EXPECT_EQ(lines[0], "Transcription stopped at its budget of 25 tokens");
}

TEST(Qwen3Transcriber, SetsTheCacheLimitWhenGivenOne) {
    CacheLimitGuard guard;
    auto model = std::make_shared<FakeModel>();
    MLXCommon::Memory::setCacheLimit(777);
    Qwen3Transcriber untouched(model, "m", std::nullopt, std::nullopt);
    EXPECT_EQ(MLXCommon::Memory::cacheLimit(), 777);
    // Megabytes asked for and the bytes expected. Negative values become 0 and large ones stop at
    // maxMegabytes; the clamp has to come before the multiplication, which would overflow for the
    // last row.
    const std::pair<std::int64_t, std::int64_t> limits[] = {
        {Qwen3Transcriber::defaultMLXCacheLimitMB, 128LL * 1048576},
        {0, 0},
        {-5, 0},
        {MLXBudget::maxMegabytes, MLXBudget::maxMegabytes * 1048576},
        {std::numeric_limits<std::int64_t>::max(), MLXBudget::maxMegabytes * 1048576},
    };
    for (const auto& [megabytes, bytes] : limits) {
        Qwen3Transcriber transcriber(model, "m", std::nullopt, megabytes);
        EXPECT_EQ(MLXCommon::Memory::cacheLimit(), bytes) << megabytes;
    }
    // One byte short of 6 MB, to show that cacheLimitMB rounds down.
    MLXCommon::Memory::setCacheLimit(5 * 1048576 + 1048575);
    EXPECT_EQ(MLXBudget::cacheLimitMB(), 5);
    EXPECT_EQ(MLXBudget::cacheMB(), 0.0);  // no buffer cache on the CPU
    EXPECT_GT(MLXBudget::activeMB(), 0.0);
}

TEST(Qwen3Transcriber, WarmsUpReleasesAndStops) {
    FakeModel warm;
    Qwen3Transcriber::warmUp(warm, "English");
    ASSERT_EQ(warm.calls().size(), 1u);
    const auto call = warm.calls()[0];
    // One second of zeros with a budget of 4, well under the 24 a real segment gets at least.
    EXPECT_EQ(call.samples, 16000u);
    EXPECT_TRUE(call.silent);
    EXPECT_EQ(call.options.maxTokens, 4);
    EXPECT_EQ(call.options.language, std::optional<std::string>("English"));
    EXPECT_EQ(call.options.context, std::nullopt);
    EXPECT_EQ(call.options.noRepeatNgramSize, 0);

    auto model = std::make_shared<FakeModel>();
    Qwen3Transcriber transcriber(model, "m", std::nullopt, std::nullopt);
    std::stop_source stop;
    // Stopped before the call begins, so the fake throws on its first check and the exception must
    // come through transcribe unchanged.
    stop.request_stop();
    EXPECT_THROW(transcriber.transcribe(segmentOf(100), {}, stop.get_token()),
                 platform::CancellationError);
    transcriber.release();
    EXPECT_EQ(model->unloads(), 1);
}

TEST(Qwen3Transcriber, RunsOneSegmentAtATime) {
    auto model = std::make_shared<FakeModel>();
    // Holding each call for 2 ms gives the other threads time to enter the fake if nothing keeps
    // them out.
    model->hold = std::chrono::milliseconds(2);
    Qwen3Transcriber transcriber(model, "m", std::nullopt, std::nullopt);
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) (void)transcriber.transcribe(segmentOf(100), {});
        });
    }
    // Destroying the jthreads joins them, so all 4 x 5 calls are finished before they are counted.
    threads.clear();
    EXPECT_EQ(model->calls().size(), 20u);
    EXPECT_FALSE(model->overlapped());
}

}  // namespace
}  // namespace OrvoSpeech
