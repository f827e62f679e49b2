/*
 * Checks how a WindowedDiarizer cuts a pushed track into blocks, has them diarized and joins the
 * answers into one timeline. The tests put a FakeBlocks closure in place of a real block diarizer,
 * push synthetic audio, and compare borders, spans, centroids or call records once finish() has
 * run. Blocks may run on a background worker while pushes go on, so the fake records under a
 * mutex, and its vectors are read directly only after finish() has returned. Borders count samples
 * at 16 kHz, while spans are in seconds.
 */
#include "Error/Error.h"
#include "FinalPassTestSupport.h"
#include "OrvoPipeline/WindowedDiarizer.h"
#include "RNNoiseTestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <latch>
#include <limits>
#include <mutex>
#include <thread>

using namespace OrvoPipeline;
using FinalPassTest::BlockFailed;
using FinalPassTest::inf;
using FinalPassTest::smallBlocks;
using OrvoDomain::DiarizationSnapshot;
using OrvoDomain::DiarizedSpan;
using OrvoPipeline::synthetic::TemporaryFolder;

namespace {

constexpr std::int64_t sampleRate = 16000;

// A block diarizer that answers by call order (blocks are diarized in
// order) and records what it was given and where it ran.
struct FakeBlocks {
    std::mutex mutex;
    std::vector<std::size_t> sizes;
    std::vector<std::thread::id> threads;
    // Set before the diarizer is built, because the closure reads it without the lock. Left unset,
    // every block gets an empty diarization.
    std::function<BlockDiarization(std::size_t call, const std::vector<float>&)> answer;

    std::size_t calls() {
        std::lock_guard lock(mutex);
        return sizes.size();
    }

    // The closure owns a share of the fake, so the fake lives as long as any copy of the closure
    // does. The cancel test relies on this to see when the diarizer has let go of it.
    static WindowedDiarizer::DiarizeBlock closure(const std::shared_ptr<FakeBlocks>& fake) {
        return [fake](const std::vector<float>& samples) {
            std::size_t call;
            {
                // The lock covers the bookkeeping only. The answer runs outside it, so an answer
                // that blocks does not also block calls(). Taking the size before the push makes
                // the first call number 0.
                std::lock_guard lock(fake->mutex);
                call = fake->sizes.size();
                fake->sizes.push_back(samples.size());
                fake->threads.push_back(std::this_thread::get_id());
            }
            return fake->answer ? fake->answer(call, samples) : BlockDiarization{};
        };
    }
};

// Loud, slightly varying audio: no window is silent unless made so.
std::vector<float> loud(std::int64_t from, std::int64_t n) {
    std::vector<float> out(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        // The value depends on the absolute sample index, so the same track comes out however it
        // is chunked. The product wraps at 32 bits and its top byte, 0 to 255, is scaled into
        // [0.2, 0.3): index 0 gives 0.2, index 1 has top byte 158 and gives about 0.262.
        const auto k = static_cast<std::uint32_t>(from + i);
        out[static_cast<std::size_t>(i)] =
            0.2f + 0.1f * static_cast<float>((k * 2654435761u) >> 24) / 256;
    }
    return out;
}

// Pushes [0, total) in chunks, the samples made by `make(from, n)`.
void pushAll(WindowedDiarizer& diarizer, std::int64_t total,
             const std::function<std::vector<float>(std::int64_t, std::int64_t)>& make,
             std::int64_t chunk = 10 * sampleRate) {
    // Positions start at 0 on each call, so a test that continues a track must add its own offset
    // in `make`. The last chunk is cut to what is left. Each push must return the empty snapshot,
    // as results come only from finish().
    for (std::int64_t at = 0; at < total; at += chunk) {
        const auto n = std::min(chunk, total - at);
        EXPECT_EQ(diarizer.push(make(at, n)), DiarizationSnapshot::empty());
    }
}

BlockDiarization speakers(std::vector<DiarizedSpan> spans,
                          std::map<std::int64_t, std::vector<float>> embeddings) {
    return BlockDiarization{std::move(spans), std::move(embeddings)};
}

// Orthogonal unit vectors, so their cosine similarity is 0 and linking cannot confuse them.
const std::vector<float> voiceA = {1, 0, 0};
const std::vector<float> voiceB = {0, 1, 0};

}  // namespace

TEST(WindowedDiarizer, TrackWithoutSamplesFinishesEmpty) {
    TemporaryFolder cache;
    auto fake = std::make_shared<FakeBlocks>();
    WindowedDiarizer diarizer({}, FakeBlocks::closure(fake), cache.path());
    // An empty push is allowed and adds nothing, so finish() has no block to diarize and still
    // reports the whole timeline as confirmed.
    EXPECT_EQ(diarizer.push({}), DiarizationSnapshot::empty());
    const auto result = diarizer.finish();
    EXPECT_TRUE(result.spans.empty());
    EXPECT_EQ(result.numSpeakers, 0);
    EXPECT_EQ(result.confirmedUntil, inf);
    EXPECT_TRUE(diarizer.lastBoundaries().empty());
    EXPECT_TRUE(diarizer.lastCentroids().empty());
    EXPECT_EQ(fake->calls(), 0u);
}

TEST(WindowedDiarizer, ShortTrackIsOneBlockAndNoBlockStartsEarly) {
    TemporaryFolder cache;
    auto fake = std::make_shared<FakeBlocks>();
    WindowedDiarizer diarizer({}, FakeBlocks::closure(fake), cache.path());
    // 899 s is one second short of the length at which the first block starts, so everything waits
    // for finish() and becomes a single block of 899 * 16,000 = 14,384,000 samples.
    pushAll(diarizer, 899 * sampleRate, loud, 60 * sampleRate);
    EXPECT_EQ(diarizer.startedBlocks(), 0u);
    diarizer.finish();
    EXPECT_EQ(diarizer.lastBoundaries(), (std::vector<std::int64_t>{0, 14'384'000}));
    EXPECT_EQ(fake->sizes, (std::vector<std::size_t>{14'384'000}));
}

TEST(WindowedDiarizer, BordersSitAtTheQuietestWindowAndTheFirstBlockStartsAt900Seconds) {
    TemporaryFolder cache;
    auto fake = std::make_shared<FakeBlocks>();
    WindowedDiarizer diarizer({}, FakeBlocks::closure(fake), cache.path());
    // The search around 600 s covers [595 s, 605 s), windows from 9,520,000.
    // Window 37 of it is silent; so is a stretch just outside the range.
    const std::int64_t quiet = 9'520'000 + 37 * 1600;
    auto audio = [&](std::int64_t from, std::int64_t n) {
        auto out = loud(from, n);
        for (std::int64_t i = 0; i < n; ++i) {
            const std::int64_t k = from + i;
            // The second stretch ends at 9,510,000, before the search range opens at 9,520,000. It
            // is just as silent, so a search that reached too far back would put the border there
            // instead.
            if ((k >= quiet && k < quiet + 1600) || (k >= 9'500'000 && k < 9'510'000)) {
                out[static_cast<std::size_t>(i)] = 0;
            }
        }
        return out;
    };
    // Stops one sample short of 900 s. The single sample pushed next must be what starts the first
    // block, which pins the threshold exactly.
    pushAll(diarizer, 900 * sampleRate - 1, audio, 100 * sampleRate - 1);
    EXPECT_EQ(diarizer.startedBlocks(), 0u);
    diarizer.push(audio(900 * sampleRate - 1, 1));
    EXPECT_EQ(diarizer.startedBlocks(), 1u);
    pushAll(
        diarizer, 100 * sampleRate,
        [&](std::int64_t from, std::int64_t n) { return audio(900 * sampleRate + from, n); },
        30 * sampleRate);

    diarizer.finish();
    // The border is the middle of the silent 1600-sample window: 9,579,200 + 800 = 9,580,000. That
    // leaves blocks of 9,580,000 and 6,420,000 samples.
    EXPECT_EQ(diarizer.lastBoundaries(), (std::vector<std::int64_t>{0, quiet + 800, 16'000'000}));
    // The background result was used; only the last block ran in finish().
    EXPECT_EQ(fake->sizes, (std::vector<std::size_t>{std::size_t(quiet + 800),
                                                     std::size_t(16'000'000 - quiet - 800)}));
    ASSERT_EQ(fake->threads.size(), 2u);
    // Even the block left for finish() runs on the worker thread and not on the caller's.
    EXPECT_EQ(fake->threads[0], fake->threads[1]);
    EXPECT_NE(fake->threads[0], std::this_thread::get_id());
}

TEST(WindowedDiarizer, SilentSearchRangePutsTheBorderOnItsFirstWindow) {
    TemporaryFolder cache;
    auto fake = std::make_shared<FakeBlocks>();
    WindowedDiarizer diarizer({}, FakeBlocks::closure(fake), cache.path());
    // At 1000 s the track is past the 900 s start, so only this switch keeps startedBlocks() at 0.
    diarizer.setIncremental(false);
    pushAll(
        diarizer, 1000 * sampleRate,
        [](std::int64_t, std::int64_t n) { return std::vector<float>(std::size_t(n), 0); },
        100 * sampleRate);
    EXPECT_EQ(diarizer.startedBlocks(), 0u);
    diarizer.finish();
    // 4.95 s before the nominal border at 600 s.
    EXPECT_EQ(diarizer.lastBoundaries(), (std::vector<std::int64_t>{0, 9'520'800, 16'000'000}));
}

TEST(WindowedDiarizer, SearchRangeShorterThanAWindowKeepsTheNominalBorder) {
    TemporaryFolder cache;
    auto config = smallBlocks();
    // Both sides together make 1280 samples, less than one 1600-sample window, so there is no
    // candidate to compare.
    config.boundarySearchSeconds = 0.04;  // 640 samples each side
    WindowedDiarizer diarizer(config, FakeBlocks::closure(std::make_shared<FakeBlocks>()),
                              cache.path());
    pushAll(diarizer, 24 * sampleRate, loud);
    diarizer.finish();
    // 24 s: borders at 10 s and 20 s would leave 4 s, so the last block
    // takes the remainder.
    EXPECT_EQ(diarizer.lastBoundaries(),
              (std::vector<std::int64_t>{0, 10 * sampleRate, 24 * sampleRate}));
}

TEST(WindowedDiarizer, BlocksAreLinkedShiftedAndSorted) {
    TemporaryFolder cache;
    auto fake = std::make_shared<FakeBlocks>();
    fake->answer = [](std::size_t call, const std::vector<float>&) {
        if (call == 0) {
            return speakers({{{3, 4}, 1}, {{1, 2}, 0}}, {{0, voiceA}, {1, voiceB}});
        }
        // Block-local slots swapped; both start together.
        return speakers({{{0.5, 1}, 0}, {{0.5, 2}, 1}, {{2, 2.5}, 0}}, {{0, voiceB}, {1, voiceA}});
    };
    auto config = smallBlocks();
    // Without a search the border falls exactly on 10 s, so the second block's spans shift by a
    // round 10 s.
    config.boundarySearchSeconds = 0;
    WindowedDiarizer diarizer(config, FakeBlocks::closure(fake), cache.path());
    pushAll(diarizer, 17 * sampleRate, loud);
    const auto result = diarizer.finish();
    ASSERT_EQ(diarizer.lastBoundaries(),
              (std::vector<std::int64_t>{0, 10 * sampleRate, 17 * sampleRate}));
    // In the second block slot 1 carries voiceA and becomes speaker 0, and slot 0 becomes speaker
    // 1. Its span {0.5, 2} in slot 1 turns into {10.5, 12} for speaker 0. At the shared start of
    // 10.5 s speaker 0 comes first, although its span ends later and was listed second.
    const std::vector<DiarizedSpan> expected = {
        {{1, 2}, 0}, {{3, 4}, 1}, {{10.5, 12}, 0}, {{10.5, 11}, 1}, {{12, 12.5}, 1}};
    EXPECT_EQ(result.spans, expected);
    EXPECT_EQ(result.numSpeakers, 2);
    EXPECT_EQ(result.confirmedUntil, inf);
    EXPECT_EQ(diarizer.lastCentroids(),
              (std::map<std::int64_t, std::vector<float>>{{0, voiceA}, {1, voiceB}}));
}

TEST(WindowedDiarizer, BackgroundAndFinalOnlyDiarizationAgree) {
    // Block results depend on the block's audio, and the audio's quiet
    // spots move the borders, so any difference in blocks would show.
    auto answer = [](std::size_t, const std::vector<float>& samples) {
        const double seconds = double(samples.size()) / sampleRate;
        // The middle sample goes into the embeddings, so a block shifted by even a few samples is
        // likely to change the centroids as well as the spans.
        const float tilt = samples[samples.size() / 2];
        return speakers({{{0, seconds / 3}, 0}, {{seconds / 3, seconds}, 1}},
                        {{0, {1, tilt, 0}}, {1, {0, 1, tilt}}});
    };
    auto audio = [](std::int64_t from, std::int64_t n) {
        auto out = loud(from, n);
        for (std::int64_t i = 0; i < n; ++i) {
            // A quiet stretch of 1600 samples recurs every 150,001 samples, about 9.4 s, so it
            // drifts against the 10 s blocks and the borders leave their nominal places.
            if ((from + i) % 150'001 < 1600) out[std::size_t(i)] *= 0.01f;
        }
        return out;
    };
    std::vector<DiarizationSnapshot> results;
    std::vector<std::map<std::int64_t, std::vector<float>>> centroids;
    std::vector<std::vector<std::int64_t>> borders;
    std::vector<std::size_t> started;
    for (bool incremental : {true, false}) {
        TemporaryFolder cache;
        auto fake = std::make_shared<FakeBlocks>();
        fake->answer = answer;
        auto config = smallBlocks();
        config.incremental = incremental;
        WindowedDiarizer diarizer(config, FakeBlocks::closure(fake), cache.path());
        // The odd total and chunk length keep pushes from lining up with block borders or windows.
        pushAll(diarizer, 57 * sampleRate + 123, audio, 3 * sampleRate + 7);
        started.push_back(diarizer.startedBlocks());
        results.push_back(diarizer.finish());
        centroids.push_back(diarizer.lastCentroids());
        borders.push_back(diarizer.lastBoundaries());
        // n borders enclose n - 1 blocks, and each must be diarized exactly once, whether in the
        // background or in finish().
        EXPECT_EQ(fake->calls(), borders.back().size() - 1);
    }
    // Every block but the last went to the background.
    ASSERT_GE(borders[0].size(), 6u);
    EXPECT_EQ(started, (std::vector<std::size_t>{borders[0].size() - 2, 0}));
    EXPECT_EQ(borders[0], borders[1]);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(centroids[0], centroids[1]);
}

TEST(WindowedDiarizer, FailingBackgroundBlockIsThrownByFinishAndLaterBlocksNeverRun) {
    TemporaryFolder cache;
    auto fake = std::make_shared<FakeBlocks>();
    fake->answer = [](std::size_t call, const std::vector<float>&) -> BlockDiarization {
        if (call == 1) throw BlockFailed();
        return {};
    };
    WindowedDiarizer diarizer(smallBlocks(), FakeBlocks::closure(fake), cache.path());
    pushAll(diarizer, 50 * sampleRate, loud);
    // Of the five blocks in 50 s, four are queued during the pushes and the last is left to
    // finish().
    EXPECT_EQ(diarizer.startedBlocks(), 4u);
    EXPECT_THROW(diarizer.finish(), BlockFailed);
    // Only calls 0 and 1 happened: the failure stops the two blocks queued behind it and the last
    // one. The borders are still complete, six for five blocks.
    EXPECT_EQ(fake->calls(), 2u);
    EXPECT_EQ(diarizer.lastBoundaries().size(), 6u);
}

TEST(WindowedDiarizer, FailingBlockInFinishPassesThrough) {
    TemporaryFolder cache;
    auto fake = std::make_shared<FakeBlocks>();
    fake->answer = [](std::size_t, const std::vector<float>&) -> BlockDiarization {
        throw BlockFailed();
    };
    WindowedDiarizer diarizer(smallBlocks(), FakeBlocks::closure(fake), cache.path());
    diarizer.setIncremental(false);
    pushAll(diarizer, 30 * sampleRate, loud);
    EXPECT_THROW(diarizer.finish(), BlockFailed);
    // The first of the blocks throws, and finish() gives up without trying the others.
    EXPECT_EQ(fake->calls(), 1u);
}

TEST(WindowedDiarizer, CancelDropsQueuedBlocksAndReleaseWaitsForTheRunningOne) {
    TemporaryFolder cache;
    auto fake = std::make_shared<FakeBlocks>();
    // `entered` tells the test that the first block is running, and `release` holds that block
    // until the test lets it go.
    std::latch entered(1), release(1);
    std::atomic<int> ran = 0;
    fake->answer = [&](std::size_t call, const std::vector<float>&) {
        ++ran;
        if (call == 0) {
            entered.count_down();
            release.wait();
        }
        return BlockDiarization{};
    };
    std::weak_ptr<FakeBlocks> watch = fake;
    std::filesystem::path url;
    {
        WindowedDiarizer diarizer(smallBlocks(), FakeBlocks::closure(fake), cache.path());
        // Drops the test's own share, so `watch` expires once the diarizer and its worker have
        // destroyed their copies of the closure.
        fake.reset();
        url = diarizer.spool().url();
        EXPECT_TRUE(std::filesystem::exists(url));
        pushAll(diarizer, 50 * sampleRate, loud);
        ASSERT_EQ(diarizer.startedBlocks(), 4u);
        // Without this wait, cancel() could drop the first block before it began, and `ran` would
        // be 0.
        entered.wait();
        diarizer.cancel();  // returns while the first block still runs
        // Must come after cancel() and before the scope ends: the destructor joins the worker,
        // which would otherwise wait on the latch forever.
        release.count_down();
    }
    // The release joined the worker: the block in progress has ended, every
    // copy of the block diarizer is gone, and the three queued blocks never
    // ran.
    EXPECT_FALSE(std::filesystem::exists(url));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(ran, 1);
}

TEST(WindowedDiarizer, CancelledPassCannotBeFinished) {
    TemporaryFolder cache;
    auto fake = std::make_shared<FakeBlocks>();
    WindowedDiarizer diarizer(smallBlocks(), FakeBlocks::closure(fake), cache.path());
    pushAll(diarizer, 30 * sampleRate, loud);
    diarizer.cancel();
    EXPECT_THROW(diarizer.finish(), platform::CancellationError);
}

TEST(WindowedDiarizerDeathTest, BlockMustExceedTwiceTheSearch) {
    TemporaryFolder cache;
    auto config = smallBlocks();
    // Twice 5 s equals the 10 s block, so equality is already refused: the block must be strictly
    // longer.
    config.boundarySearchSeconds = 5;
    EXPECT_DEATH(WindowedDiarizer(config, {}, cache.path()), "boundarySearchSeconds");
}
