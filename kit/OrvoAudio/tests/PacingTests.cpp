/*
 * Checks when FileAudioSource hands out its chunks, using a TestClock that moves when the test
 * advances it, so no real time has to pass. A consumer blocked in next() runs on a second thread
 * while the test waits for it to sleep and then advances the clock. The other tests cover a late
 * consumer, the unpaced mode, cancellation and equality of pacing values.
 */
#include "OrvoAudio/FileAudioSource.h"
#include "OrvoAudio/Pacing.h"

#include "Error/Error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stop_token>
#include <vector>

using namespace OrvoAudio;
using OrvoDomain::TimedChunk;
using OrvoDomain::Track;

namespace {

// Real time, unlike the test clock: a consumer that is never released fails the test at this
// limit.
constexpr auto hardLimit = std::chrono::seconds(10);

// Counts every use, to show that a source never touched its clock.
class CountingClock final : public PipelineClock {
  public:
    double now() const override {
        ++uses;
        return 0;
    }
    void sleep(double, std::stop_token) override { ++uses; }
    mutable std::atomic<int> uses{0};
};

struct Replay {
    std::vector<std::size_t> sizes;
    std::vector<double> starts;
};

// Deadlines are clockStart plus the chunk's end in media time divided by speed. The chunks end at
// 1, 2 and 2.5 s, so speed 2 gives 0.5, 1 and 1.25, and a clock starting at 10 gives 11, 12 and
// 12.5. The name becomes part of the test name, so it must be unique and free of spaces.
struct PacingCase {
    const char* name;
    double speed;
    double clockStart;
    std::vector<double> deadlines;
};

class RealtimePacing : public testing::TestWithParam<PacingCase> {};

}  // namespace

// 40000 samples in chunks of 16000: each chunk is released when the clock
// reaches the moment its last sample would have been captured.
TEST_P(RealtimePacing, ReleasesEachChunkAtItsLastSample) {
    const PacingCase& c = GetParam();
    auto clock = std::make_shared<TestClock>(c.clockStart);
    std::mutex mutex;
    std::vector<double> resumed;
    // Set before the stream is read, so the first wake-up is recorded too. The mutex covers calls
    // that come from another thread than the one reading the list at the end.
    clock->setResumeObserver([&](double deadline) {
        std::lock_guard lock(mutex);
        resumed.push_back(deadline);
    });
    FileAudioSource source(std::vector<float>(40000, 0.1f), Track::others,
                           Pacing::realtime(c.speed), 16000, clock);
    auto stream = source.chunks();
    // next() blocks until the clock moves, so it needs its own thread; this one has to do the
    // advancing.
    auto replay = std::async(std::launch::async, [&] {
        Replay r;
        while (auto chunk = stream->next()) {
            r.sizes.push_back(chunk->samples.size());
            r.starts.push_back(chunk->startTime);
        }
        return r;
    });

    for (double deadline : c.deadlines) {
        // Advancing before the consumer sleeps would make its deadline already past, and the check
        // just short of the deadline would then find no sleeper.
        ASSERT_TRUE(clock->waitForSleepers(1));
        clock->advanceTo(deadline - 1e-9);
        EXPECT_EQ(clock->sleeperCount(), 1u) << "released before " << deadline;
        clock->advanceTo(deadline);
    }
    ASSERT_EQ(replay.wait_for(hardLimit), std::future_status::ready);
    const Replay r = replay.get();
    EXPECT_EQ(r.sizes, (std::vector<std::size_t>{16000, 16000, 8000}));
    EXPECT_EQ(r.starts, (std::vector<double>{0.0, 1.0, 2.0}));  // media time at any speed
    std::lock_guard lock(mutex);
    EXPECT_EQ(resumed, c.deadlines);  // and no sleep after the last chunk
}

INSTANTIATE_TEST_SUITE_P(Cases, RealtimePacing,
                         testing::Values(PacingCase{"RealTime", 1, 0, {1.0, 2.0, 2.5}},
                                         PacingCase{"TwiceAsFast", 2, 0, {0.5, 1.0, 1.25}},
                                         PacingCase{
                                             "ClockAlreadyRunning", 1, 10, {11.0, 12.0, 12.5}}),
                         [](const auto& info) { return info.param.name; });

TEST(Pacing, AConsumerThatFellBehindGetsOverdueChunksAtOnce) {
    auto clock = std::make_shared<TestClock>();
    FileAudioSource source(std::vector<float>(4800, 0), Track::me, Pacing::realtime(1), 1600,
                           clock);
    auto stream = source.chunks();
    auto first = std::async(std::launch::async, [&] { return stream->next(); });
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advanceTo(1.0);  // long past the 0.2 and 0.3 s deadlines to come
    ASSERT_EQ(first.wait_for(hardLimit), std::future_status::ready);
    EXPECT_DOUBLE_EQ(first.get()->startTime, 0.0);
    // Deadlines count from the first chunk's origin, so these are overdue and
    // come without waiting (a wait here would hang the test thread).
    EXPECT_DOUBLE_EQ(stream->next()->startTime, 0.1);
    EXPECT_DOUBLE_EQ(stream->next()->startTime, 0.2);
    EXPECT_FALSE(stream->next().has_value());
}

TEST(Pacing, AsFastAsPossibleNeverUsesTheClockButStillStopsWhenCancelled) {
    auto clock = std::make_shared<CountingClock>();
    FileAudioSource source(std::vector<float>(1000, 0), Track::me, Pacing::asFastAsPossible(), 300,
                           clock);
    auto stream = source.chunks();
    std::stop_source stop;
    // The first 300 of 1000 samples leave more to read, so the exception below comes from the stop
    // request and not from the end of the stream.
    EXPECT_EQ(stream->next(stop.get_token())->samples.size(), 300u);
    stop.request_stop();
    EXPECT_THROW(stream->next(stop.get_token()), platform::CancellationError);
    EXPECT_EQ(clock->uses.load(), 0);
}

TEST(Pacing, CancellingAPacedWaitEndsTheStreamWithTheCancellation) {
    auto clock = std::make_shared<TestClock>();
    FileAudioSource source(std::vector<float>(3200, 0), Track::me, Pacing::realtime(1), 1600,
                           clock);
    auto stream = source.chunks();
    std::stop_source stop;
    auto waiting = std::async(std::launch::async, [&] { return stream->next(stop.get_token()); });
    ASSERT_TRUE(clock->waitForSleepers(1));
    stop.request_stop();
    ASSERT_EQ(waiting.wait_for(hardLimit), std::future_status::ready);
    EXPECT_THROW(waiting.get(), platform::CancellationError);
    // No token is passed this time, yet the call must still throw: a cancelled stream stays
    // cancelled instead of resuming with its unread chunks.
    EXPECT_THROW(stream->next(), platform::CancellationError);
}

TEST(Pacing, EqualityIgnoresTheSpeedOfTheUnpacedMode) {
    EXPECT_EQ(Pacing::realtime(2), Pacing::realtime(2));
    EXPECT_NE(Pacing::realtime(2), Pacing::realtime(1));
    EXPECT_NE(Pacing::realtime(1), Pacing::asFastAsPossible());
    EXPECT_EQ(Pacing::asFastAsPossible(), Pacing::asFastAsPossible());
}
