/*
 * Drives a StreamingAudioPlayer without sound hardware and checks when it starts, how it fades in,
 * what counts as an underflow and when it reports the end. Chunks go in through scheduleChunk or
 * play and come out when a test calls pull on a manual driver. The player's time moves when a test
 * advances the manual clock, and the jobs it posts wait in a queue until the test runs them. An
 * end can be found by the render pull that meets an empty, completed buffer or by a tick of the
 * poll timer, and the tests expect one callback per generation.
 */
#include "AudioCommon/AudioRenderDriver.h"
#include "AudioCommon/StreamingAudioPlayer.h"
#include "Clock/ManualClock.h"
#include "Error/Error.h"
#include "testing/Deadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <mutex>
#include <numbers>
#include <thread>
#include <utility>
#include <vector>

using namespace AudioCommon;
using platform::testing::eventually;

namespace {

// The app's main queue, run by the test.
class ManualQueue {
  public:
    void post(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    // Takes the pending jobs as one batch and runs them in posting order, then looks again, so a
    // job posted by a running job is run in the same call. If one of two jobs posts a third, the
    // passes run 2, 1 and 0 jobs and the result is 3.
    std::size_t runAll() {
        std::size_t ran = 0;
        for (;;) {
            std::vector<std::function<void()>> jobs;
            {
                std::lock_guard lock(mutex_);
                // The jobs are moved out under the lock and run after it is released; a job that
                // posts would otherwise block on the mutex its own caller holds.
                jobs.swap(jobs_);
            }
            if (jobs.empty()) return ran;
            for (auto& job : jobs) job();
            ran += jobs.size();
        }
    }
    std::size_t size() {
        std::lock_guard lock(mutex_);
        return jobs_.size();
    }

  private:
    std::mutex mutex_;
    std::vector<std::function<void()>> jobs_;
};

// Outputs the player opens itself, pulled by the test through `last`.
class ManualOutput final : public AudioOutput {
  public:
    // The player owns its driver through a unique_ptr, while the target behind it is shared with
    // the test. The test can therefore pull from the output, and ask whether it still runs,
    // whatever the player does with its driver.
    class Driver final : public AudioRenderDriver {
      public:
        explicit Driver(std::shared_ptr<ManualRenderDriver> target) : target_(std::move(target)) {}
        double sampleRate() const override { return target_->sampleRate(); }
        void setRenderCallback(RenderCallback callback) override {
            target_->setRenderCallback(std::move(callback));
        }
        void start() override {
            if (failStart) throw std::runtime_error("no output");
            target_->start();
        }
        void stop() override { target_->stop(); }
        bool isRunning() const override { return target_->isRunning(); }
        bool failStart = false;

      private:
        std::shared_ptr<ManualRenderDriver> target_;
    };

    std::unique_ptr<AudioRenderDriver> open(double sampleRate) override {
        last = std::make_shared<ManualRenderDriver>(sampleRate);
        auto driver = std::make_unique<Driver>(last);
        // The flag is copied here, so a test has to set it before the player opens an output; a
        // driver that is already open keeps its old value.
        driver->failStart = failStart;
        return driver;
    }
    double defaultSampleRate() override { return 44100; }

    std::shared_ptr<ManualRenderDriver> last;
    bool failStart = false;
};

// With the defaults a period is 48000 / 1000 = 48 samples. Sample 0 is exactly zero, so sine(1) is
// one silent sample.
std::vector<float> sine(std::size_t n, double amplitude = 0.5, double hz = 1000,
                        double rate = 48000) {
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate));
    return s;
}

std::size_t nonZero(const std::vector<float>& s) {
    std::size_t n = 0;
    for (float v : s) n += v != 0.0f;
    return n;
}

// The clock, the queue and the output are declared before the player, because its environment is
// built from them and members are initialised in the order of declaration.
struct Rig {
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    ManualQueue queue;
    std::shared_ptr<ManualOutput> output = std::make_shared<ManualOutput>();
    StreamingAudioPlayer player{StreamingAudioPlayer::Environment{
        [this](std::function<void()> job) { queue.post(std::move(job)); }, clock, output}};
    ManualRenderDriver driver{48000};
    std::atomic<int> finished{0};

    // The pre-buffer is in seconds: at the driver's 48 kHz, 1.0 holds playback back until 48000
    // samples are written, and 0.0 lets the first chunk through. With attach false the player
    // starts without a driver.
    explicit Rig(double preBuffer = 1.0, bool attach = true) {
        player.setPreBufferDuration(preBuffer);
        player.setOnPlaybackFinished([this] { ++finished; });
        if (attach) {
            player.attach(driver);
            driver.start();
        }
    }

    // One poll period; the tick the timer posts runs on the test's queue.
    void tick() {
        // The timer's thread must already be asleep, or the advance could pass before it has set
        // its deadline.
        ASSERT_TRUE(clock->waitForSleepers(1));
        clock->advance(StreamingAudioPlayer::pollInterval);
        // Once the timer sleeps again it has posted its tick, so runAll finds it. A failed ASSERT
        // here leaves only tick(), not the calling test.
        ASSERT_TRUE(clock->waitForSleepers(1));
        queue.runAll();
    }
};

}  // namespace

TEST(StreamingAudioPlayer, StartsAtThePreBufferOrAtCompletion) {
    Rig rig;  // one second at 48 kHz
    rig.player.scheduleChunk(sine(24000));
    EXPECT_TRUE(rig.player.isPlaying());
    EXPECT_EQ(nonZero(rig.driver.pull(512)), 0u);
    // 24000 + 23999 = 47999 samples, one short of the second; the single sample that follows
    // reaches 48000 and opens the output.
    rig.player.scheduleChunk(sine(23999));
    EXPECT_EQ(nonZero(rig.driver.pull(512)), 0u);
    rig.player.scheduleChunk(sine(1));
    EXPECT_GT(nonZero(rig.driver.pull(512)), 400u);
    // Silence handed out while the pre-buffer fills is not counted as an underflow.
    EXPECT_EQ(rig.player.underflowCount(), 0);

    Rig early;
    early.player.scheduleChunk(sine(4800));
    EXPECT_EQ(nonZero(early.driver.pull(512)), 0u);
    early.player.markGenerationComplete();
    EXPECT_GT(nonZero(early.driver.pull(512)), 400u);

    Rig immediate(0.0);
    immediate.player.scheduleChunk(sine(480));
    EXPECT_GT(nonZero(immediate.driver.pull(480)), 400u);
}

TEST(StreamingAudioPlayer, SkipsLeadingSilence) {
    Rig rig(0.0);
    rig.player.scheduleChunk(std::vector<float>(4800, 0.004f));  // RMS 0.004
    rig.player.scheduleChunk(std::vector<float>(4800, 0.0f));
    EXPECT_EQ(rig.player.totalWritten(), 0);
    EXPECT_FALSE(rig.player.isPlaying());
    rig.player.markGenerationComplete();
    EXPECT_EQ(rig.finished, 1);  // nothing written: at once, on this thread

    // Once a chunk was audible, quiet ones are kept.
    Rig kept(0.0);
    // A constant chunk's RMS is its value: 0.004 was dropped above and 0.006 passes, so the limit
    // lies between them. The silence after it is written too, which makes 100 + 100 samples.
    kept.player.scheduleChunk(std::vector<float>(100, 0.006f));
    kept.player.scheduleChunk(std::vector<float>(100, 0.0f));
    EXPECT_EQ(kept.player.totalWritten(), 200);
}

TEST(StreamingAudioPlayer, FadesTheFirstAudibleChunkIn) {
    const auto faded =
        StreamingAudioPlayer::startupDeclick(std::vector<float>(1000, 1.0f), 48000, 0.0, 0.005);
    ASSERT_EQ(faded.size(), 1000u);
    // 0.005 s at 48 kHz is 240 samples. The ramp goes from exactly 0 at index 0 to exactly 1 at
    // index 239, so its position at index i is i / 239.
    EXPECT_EQ(faded[0], 0.0f);
    EXPECT_GT(faded[1], 0.0f);
    EXPECT_LT(faded[238], 1.0f);
    EXPECT_EQ(faded[239], 1.0f);
    for (std::size_t i = 1; i < 240; ++i) EXPECT_GE(faded[i], faded[i - 1]) << i;
    EXPECT_NEAR(faded[120], 0.5f, 0.01f);  // the smoothstep's middle
    EXPECT_EQ(std::vector<float>(faded.begin() + 240, faded.end()), std::vector<float>(760, 1.0f));

    const auto prerolled =
        StreamingAudioPlayer::startupDeclick(std::vector<float>(1000, 1.0f), 48000, 0.01, 0.005);
    ASSERT_EQ(prerolled.size(), 1480u);
    // The preroll puts 0.01 * 48000 = 480 zeros in front. The range covers 481 because the fade's
    // own first sample is zero too.
    EXPECT_EQ(std::vector<float>(prerolled.begin(), prerolled.begin() + 481),
              std::vector<float>(481, 0.0f));
    EXPECT_EQ(prerolled[480 + 239], 1.0f);

    // Short fades still take the first two samples; a single one becomes 0.
    EXPECT_EQ(StreamingAudioPlayer::startupDeclick({1, 1, 1}, 48000, 0, 0),
              (std::vector<float>{0, 1, 1}));
    EXPECT_EQ(StreamingAudioPlayer::startupDeclick({1}, 48000, 0, 0.005), std::vector<float>{0});
    EXPECT_EQ(StreamingAudioPlayer::startupDeclick({1, 1}, 0, 1, 1), (std::vector<float>{1, 1}));

    // Through the player: the first chunk is faded, the second is not.
    Rig rig(0.0);
    rig.player.setStartupPrerollDuration(0.01);
    rig.player.scheduleChunk(std::vector<float>(1000, 0.5f));
    rig.player.scheduleChunk(std::vector<float>(100, 0.25f));
    // 480 samples of preroll, 1000 of the first chunk and 100 of the second make 1580; the preroll
    // counts as written.
    const auto played = rig.driver.pull(1580);
    EXPECT_EQ(rig.player.totalWritten(), 1580);
    EXPECT_EQ(nonZero(std::vector<float>(played.begin(), played.begin() + 481)), 0u);
    EXPECT_EQ(played[480 + 239], 0.5f);
    EXPECT_EQ(played[1480], 0.25f);
}

TEST(StreamingAudioPlayer, CountsUnderflowsOnlyBeforeCompletion) {
    Rig rig(0.0);
    rig.player.scheduleChunk(std::vector<float>(100, 0.5f));
    const auto out = rig.driver.pull(512);
    EXPECT_EQ(nonZero(std::vector<float>(out.begin() + 1, out.begin() + 100)), 99u);
    EXPECT_EQ(nonZero(std::vector<float>(out.begin() + 100, out.end())), 0u);
    // A pull that runs short counts once, however many samples it lacks: here 412.
    EXPECT_EQ(rig.player.underflowCount(), 1);
    rig.driver.pull(512);  // nothing at all buffered
    EXPECT_EQ(rig.player.underflowCount(), 2);

    Rig complete(0.0);
    complete.player.scheduleChunk(std::vector<float>(100, 0.5f));
    // After completion an empty buffer is the end of the audio, not a producer that came too late.
    complete.player.markGenerationComplete();
    complete.driver.pull(512);
    complete.driver.pull(512);
    EXPECT_EQ(complete.player.underflowCount(), 0);
}

TEST(StreamingAudioPlayer, RenderThreadFinishArrivesOnTheEventQueue) {
    Rig rig(0.0);
    rig.player.scheduleChunk(std::vector<float>(100, 0.5f));
    rig.player.markGenerationComplete();
    EXPECT_EQ(rig.finished, 0);
    rig.driver.pull(512);  // drains
    rig.driver.pull(512);  // finds it empty and complete
    // The event may be posted after pull has returned, so the test waits for it instead of looking
    // once.
    ASSERT_TRUE(eventually([&] { return rig.queue.size() == 1; }));
    // The end takes effect when the queued job runs; until then the player still counts as
    // playing.
    EXPECT_TRUE(rig.player.isPlaying());
    rig.queue.runAll();
    EXPECT_EQ(rig.finished, 1);
    EXPECT_FALSE(rig.player.isPlaying());
    rig.driver.pull(512);
    rig.tick();  // the poll timer sees the event has run and stops
    EXPECT_EQ(rig.finished, 1);
    EXPECT_EQ(rig.clock->sleeperCount(), 0u);
}

TEST(StreamingAudioPlayer, PollingFinishesWhenTheDriverTakesNothing) {
    Rig rig(0.0);
    rig.player.scheduleChunk(sine(4800));
    rig.player.markGenerationComplete();
    EXPECT_EQ(rig.finished, 0);
    rig.tick();  // nothing pulled at all: the first tick finishes
    EXPECT_EQ(rig.finished, 1);
    EXPECT_FALSE(rig.player.isPlaying());

    Rig stalled(0.0);
    stalled.player.scheduleChunk(sine(4800));
    stalled.driver.pull(480);
    stalled.player.markGenerationComplete();
    stalled.tick();  // records the position
    stalled.tick();
    // Two ticks came before: one noted the position and one saw no progress. The next tick sees
    // the new position, the two after it count to 2, and the last one reaches 3 and finishes.
    stalled.driver.pull(480);  // progress starts the count again
    stalled.tick();
    stalled.tick();
    stalled.tick();
    EXPECT_EQ(stalled.finished, 0);
    stalled.tick();  // the third tick in a row without progress
    EXPECT_EQ(stalled.finished, 1);
}

TEST(StreamingAudioPlayer, FinishesAGenerationStartedWithoutAReset) {
    Rig rig(0.0);
    for (int generation = 1; generation <= 3; ++generation) {
        rig.player.scheduleChunk(std::vector<float>(100, 0.5f));
        EXPECT_TRUE(rig.player.isPlaying());
        EXPECT_EQ(rig.player.totalWritten(), 100);  // counted afresh
        rig.player.markGenerationComplete();
        rig.driver.pull(512);
        rig.driver.pull(512);
        ASSERT_TRUE(eventually([&] { return rig.queue.size() >= 1; }));
        rig.queue.runAll();
        EXPECT_EQ(rig.finished, generation);
        EXPECT_FALSE(rig.player.isPlaying());
    }
}

// Three threads meet here: one renders, one advances the clock and runs the queue, and the test's
// own produces. Rendering and polling can both find the end of a generation, and the final count
// shows that it was reported once.
TEST(StreamingAudioPlayer, FinishesOnceUnderARaceOfRenderPollAndProducer) {
    Rig rig(0.0);
    std::atomic<bool> done{false};
    std::vector<std::jthread> threads;
    threads.emplace_back([&] {
        while (!done) rig.driver.pull(64);
    });
    threads.emplace_back([&] {
        while (!done) {
            rig.clock->advance(StreamingAudioPlayer::pollInterval);
            rig.queue.runAll();
            std::this_thread::yield();
        }
    });
    // A failed ASSERT returns from the test early, and the threads' destructors would then join
    // loops that watch only done. Joined is declared after the vector, so it is destroyed first
    // and sets done before that join.
    struct Joined {
        std::atomic<bool>& done;
        std::vector<std::jthread>& threads;
        ~Joined() {
            done = true;
            threads.clear();
        }
    } joined{done, threads};
    for (int generation = 1; generation <= 40; ++generation) {
        rig.player.resetGeneration();
        for (int i = 0; i < 4; ++i) rig.player.scheduleChunk(std::vector<float>(64, 0.5f));
        rig.player.markGenerationComplete();
        // Both are waited for, because the flag and the count do not change in one step and the
        // next reset must not come between them.
        ASSERT_TRUE(eventually([&] { return !rig.player.isPlaying(); })) << generation;
        ASSERT_TRUE(eventually([&] { return rig.finished >= generation; })) << generation;
    }
    // Let the threads go on a little: nothing fires a second time.
    for (int i = 0; i < 20; ++i) {
        rig.clock->advance(StreamingAudioPlayer::pollInterval);
        rig.queue.runAll();
    }
    done = true;
    threads.clear();
    rig.queue.runAll();
    EXPECT_EQ(rig.finished, 40);
}

namespace {

// A manual clock that runs a job on the sleeping thread when its sleep is
// cancelled: there the poll timer's thread runs while the tick that stops it
// waits for it, between the tick's claim and what follows.
class CancelHookClock final : public platform::Clock {
  public:
    double now() const override { return inner.now(); }
    void sleep(double deadline, std::stop_token stop) override {
        try {
            inner.sleep(deadline, stop);
        } catch (const platform::CancellationError&) {
            // The hook is emptied before it runs, so it fires for one cancellation and later
            // timers stop without it.
            if (auto job = std::exchange(onCancel, {})) job();
            throw;
        }
    }

    platform::ManualClock inner;
    std::function<void()> onCancel;
};

}  // namespace

TEST(StreamingAudioPlayer, APollFinishLeavesAGenerationBegunMeanwhilePlaying) {
    auto clock = std::make_shared<CancelHookClock>();
    ManualQueue queue;
    ManualRenderDriver driver{48000};
    StreamingAudioPlayer player{StreamingAudioPlayer::Environment{
        [&queue](std::function<void()> job) { queue.post(std::move(job)); }, clock,
        std::make_shared<ManualOutput>()}};
    std::atomic<int> finished{0};
    player.setPreBufferDuration(0);
    player.setOnPlaybackFinished([&] { ++finished; });
    player.attach(driver);
    driver.start();
    // The same steps as Rig::tick, but on the inner clock, where the timer's thread really sleeps.
    const auto tick = [&] {
        ASSERT_TRUE(clock->inner.waitForSleepers(1));
        clock->inner.advance(StreamingAudioPlayer::pollInterval);
        ASSERT_TRUE(clock->inner.waitForSleepers(1));
        queue.runAll();
    };

    player.scheduleChunk(sine(4800));
    player.markGenerationComplete();
    // The tick that finishes this generation (nothing was pulled) stops its
    // timer; the next generation begins before the tick goes on.
    clock->onCancel = [&] {
        player.resetGeneration();
        player.scheduleChunk(sine(4800));
    };
    tick();
    EXPECT_EQ(finished, 1);
    // The flag now belongs to the second generation; a tick that cleared it late would end audio
    // that has just begun.
    EXPECT_TRUE(player.isPlaying());

    player.markGenerationComplete();
    tick();
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(player.isPlaying());
}

TEST(StreamingAudioPlayer, PlaysOnlyWithADriverAndConvertsOtherRates) {
    Rig detached(0.0, false);
    detached.player.play(sine(480), 48000);
    EXPECT_EQ(detached.player.totalWritten(), 0);
    detached.player.markGenerationComplete();  // never attached: at once
    EXPECT_EQ(detached.finished, 1);

    Rig rig(0.0);
    rig.player.play(std::vector<float>(100, 0.5f), 48000);
    rig.player.play(std::vector<float>(50, 0.25f), 48000);
    // Equal rates need no filter: all 150 samples are written at once and the second block comes
    // out unchanged. The first is left out of the comparison because it is faded in.
    EXPECT_EQ(rig.player.totalWritten(), 150);
    const auto out = rig.driver.pull(150);
    EXPECT_EQ(std::vector<float>(out.begin() + 100, out.end()), std::vector<float>(50, 0.25f));

    Rig converted(0.0);
    for (int i = 0; i < 10; ++i) converted.player.play(sine(2400, 0.5, 440, 24000), 24000);
    // Ten blocks of 0.1 s at 24 kHz: about a second at 48 kHz, less what
    // the filter still holds.
    EXPECT_GT(converted.player.totalWritten(), 46000);
    EXPECT_LE(converted.player.totalWritten(), 48000);
    const auto heard = converted.driver.pull(24000);
    int crossings = 0;
    for (std::size_t i = 4801; i < heard.size(); ++i)
        crossings += heard[i - 1] < 0 && heard[i] >= 0;
    // The loop compares 19199 neighbouring pairs, about 0.4 s, in which 440 Hz rises through zero
    // some 176 times. One crossing more or less shifts the result by 2.5 Hz, so the tolerance
    // allows about two.
    EXPECT_NEAR(crossings / (19199 / 48000.0), 440, 5);
}

TEST(StreamingAudioPlayer, WaitsForCompletionUntilStopped) {
    Rig rig(0.0);
    rig.player.scheduleChunk(sine(480));
    auto waiting = std::async(std::launch::async, [&] { rig.player.waitForCompletion(); });
    ASSERT_TRUE(rig.clock->waitForSleepers(1));
    rig.clock->advance(StreamingAudioPlayer::waitInterval);
    ASSERT_TRUE(rig.clock->waitForSleepers(1));  // still playing: waits again
    rig.player.fadeOutAndStop();
    EXPECT_FALSE(rig.player.isPlaying());
    rig.clock->advance(StreamingAudioPlayer::waitInterval);
    ASSERT_TRUE(platform::testing::readyWithin(waiting));
    waiting.get();

    rig.player.scheduleChunk(sine(480));
    std::stop_source cancel;
    auto cancelled =
        std::async(std::launch::async, [&] { rig.player.waitForCompletion(cancel.get_token()); });
    ASSERT_TRUE(rig.clock->waitForSleepers(1));
    // The clock is not advanced this time: the stop request itself has to end the sleep, and the
    // exception reaches the test through the future.
    cancel.request_stop();
    ASSERT_TRUE(platform::testing::readyWithin(cancelled));
    EXPECT_THROW(cancelled.get(), platform::CancellationError);
}

TEST(StreamingAudioPlayer, RunsAnOutputOfItsOwn) {
    Rig rig(0.0, false);
    rig.player.start(24000);
    ASSERT_TRUE(rig.output->last);
    EXPECT_TRUE(rig.output->last->isRunning());
    EXPECT_EQ(rig.player.sampleRate(), 24000);
    rig.player.scheduleChunk(std::vector<float>(100, 0.5f));
    EXPECT_EQ(nonZero(rig.output->last->pull(100)), 99u);

    rig.player.stop();
    EXPECT_FALSE(rig.output->last->isRunning());
    EXPECT_FALSE(rig.player.isPlaying());
    EXPECT_EQ(rig.player.totalWritten(), 0);
    EXPECT_EQ(rig.player.sampleRate(), 0);

    rig.player.ensureStandaloneEngine();  // at the output's own rate
    EXPECT_EQ(rig.player.sampleRate(), 44100);
    // A second open would put a new object in last, so an equal pointer shows that none took
    // place.
    const auto first = rig.output->last;
    rig.player.ensureStandaloneEngine();  // already has one
    EXPECT_EQ(rig.output->last, first);

    rig.player.stop();
    rig.output->failStart = true;
    // start hands the output's error to its caller, while ensureStandaloneEngine below swallows
    // the same one; both leave the player without a rate.
    EXPECT_THROW(rig.player.start(48000), std::runtime_error);
    EXPECT_EQ(rig.player.sampleRate(), 0);
    rig.player.ensureStandaloneEngine();  // the failure is dropped
    EXPECT_EQ(rig.player.sampleRate(), 0);
    rig.player.start(0);  // no rate: nothing runs
    EXPECT_EQ(rig.player.sampleRate(), 0);
}

TEST(StreamingAudioPlayer, DetachesFromADriver) {
    Rig rig(0.0);
    rig.player.scheduleChunk(std::vector<float>(100, 0.5f));
    rig.player.detach(rig.driver);
    EXPECT_EQ(nonZero(rig.driver.pull(100)), 0u);
    EXPECT_EQ(rig.player.sampleRate(), 0);
    rig.player.play(std::vector<float>(100, 0.5f), 48000);  // no driver: nothing
    // Still the 100 from before the detach: detaching keeps the count, and play has added nothing.
    EXPECT_EQ(rig.player.totalWritten(), 100);
}
