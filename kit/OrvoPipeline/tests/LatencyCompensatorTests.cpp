/*
 * Exercises the bookkeeping that realigns the output of a delaying stage with its input. The
 * caller announces each input block with willConsume, runs the stage, and passes what it produced
 * to emit, which drops the initial delay and returns no more than is still owed. At the end,
 * silence is pushed through the stage without being announced until owed() reaches 0.
 */
#include "OrvoPipeline/LatencyCompensator.h"

#include "SampleRamps.h"

#include <gtest/gtest.h>

#include <vector>

using orvo_test::ramp;
using OrvoPipeline::LatencyCompensator;

namespace {

// A stage that delays its input by a fixed number of samples.
class DelayLine {
  public:
    // The initial zeros are the delay: run() returns as many samples as it takes, so the number
    // held back stays constant.
    explicit DelayLine(std::size_t delay) : pending_(delay, 0.0f) {}
    std::vector<float> run(const std::vector<float>& in) {
        pending_.insert(pending_.end(), in.begin(), in.end());
        std::vector<float> out(pending_.begin(), pending_.begin() + in.size());
        pending_.erase(pending_.begin(), pending_.begin() + in.size());
        return out;
    }

  private:
    std::vector<float> pending_;
};

}  // namespace

TEST(LatencyCompensator, DropsTheDelayAndOwesItAtFlush) {
    LatencyCompensator c(362);
    c.willConsume(480);
    // The ramp counts upwards from its start, so a value names its position. Of 480 samples the
    // first 362 are dropped and 118 remain.
    const auto first = c.emit(ramp(480, 0));
    ASSERT_EQ(first.size(), 118u);
    EXPECT_EQ(first.front(), 362);
    EXPECT_EQ(first.back(), 479);
    EXPECT_EQ(c.owed(), 362);
    c.willConsume(480);
    EXPECT_EQ(c.emit(ramp(480, 480)).size(), 480u);
    EXPECT_EQ(c.owed(), 362);
    // Flush: silence through the stage until nothing is owed.
    std::size_t flushed = 0;
    while (c.owed() > 0) flushed += c.emit(std::vector<float>(160)).size();
    // Blocks of 160 pay out 160, 160 and then 42. Announcing the silence as input would keep the
    // debt from shrinking.
    EXPECT_EQ(flushed, 362u);
}

TEST(LatencyCompensator, RealignsADelayedStageSampleForSample) {
    const std::size_t delay = 100;
    DelayLine stage(delay);
    LatencyCompensator c(delay);
    std::vector<float> input, output;
    // The sizes include blocks shorter than the delay, so the skip has to carry over from 37
    // samples into the next block.
    for (std::size_t block : {37u, 250u, 1u, 80u, 512u}) {
        auto in = ramp(block, static_cast<float>(input.size()));
        input.insert(input.end(), in.begin(), in.end());
        c.willConsume(static_cast<std::int64_t>(block));
        auto out = c.emit(stage.run(in));
        output.insert(output.end(), out.begin(), out.end());
    }
    while (c.owed() > 0) {
        // The 100 samples owed come out as 64 and then 36; the rest of the second block is cut
        // off.
        auto out = c.emit(stage.run(std::vector<float>(64)));
        output.insert(output.end(), out.begin(), out.end());
    }
    EXPECT_EQ(output, input);
}

TEST(LatencyCompensator, OutputNeverRunsAheadOfInput) {
    struct Case {
        std::int64_t latency;
        std::int64_t consumed;
        std::size_t produced;
        std::size_t expected;
    };
    const Case cases[] = {
        {0, 100, 100, 100}, {0, 100, 150, 100},  // longer than given: cut to the allowance
        {-5, 10, 10, 10},                        // negative latency acts as 0
        {362, 480, 300, 0},                      // shorter than the remaining delay
        {362, 480, 0, 0},   {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        LatencyCompensator comp(c.latency);
        comp.willConsume(c.consumed);
        EXPECT_EQ(comp.emit(std::vector<float>(c.produced)).size(), c.expected) << c.latency;
        // What is owed is input announced minus output returned, whatever the stage produced.
        EXPECT_EQ(comp.owed(), c.consumed - static_cast<std::int64_t>(c.expected));
    }
    EXPECT_EQ(LatencyCompensator(-5).latency(), 0);
}

TEST(LatencyCompensator, ShortBlockInsideTheDelayOnlyAdvancesProduction) {
    LatencyCompensator c(10);
    c.willConsume(20);
    EXPECT_TRUE(c.emit(ramp(6, 0)).empty());
    // 12 samples produced less a delay of 10 leave 2.
    const auto out = c.emit(ramp(6, 6));
    ASSERT_EQ(out.size(), 2u);  // samples 10 and 11
    EXPECT_EQ(out[0], 10);
}
