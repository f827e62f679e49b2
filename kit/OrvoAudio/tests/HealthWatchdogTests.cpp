/*
 * Checks when HealthWatchdog starts to suspect silence, by feeding it buffers and comparing
 * status() with an expected value. The table builds a new watchdog for each case with 16000 and 2,
 * so the verdict turns at 32000 frames without sound. The second test checks the two frame
 * counters.
 */
#include "OrvoAudio/HealthWatchdog.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using OrvoAudio::HealthWatchdog;
using Status = HealthWatchdog::Status;

namespace {

std::vector<float> zeros(std::size_t n) {
    return std::vector<float>(n, 0.0f);
}

}  // namespace

TEST(HealthWatchdog, StatusTable) {
    struct Case {
        const char* name;
        std::vector<std::vector<float>> buffers;
        Status expected;
    };
    std::vector<float> oneLoud = zeros(1600);
    oneLoud[800] = 2e-6f;
    std::vector<float> atThreshold = zeros(1600);
    atThreshold[3] = -1e-6f;
    // Comparisons with NaN are false, so the way the threshold test is phrased decides this case:
    // it must not count as sound.
    std::vector<float> nan = zeros(32000);
    nan[0] = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"nothing observed", {}, Status::waitingForAudio()},
        {"only empty buffers", {{}, {}}, Status::waitingForAudio()},
        {"31999 silent frames", {zeros(31999)}, Status::healthy()},
        {"32000 silent frames", {zeros(16000), zeros(16000)}, Status::silentSuspected(2.0)},
        {"silence keeps growing", {zeros(48000)}, Status::silentSuspected(3.0)},
        {"one sample above threshold", {oneLoud}, Status::healthy()},
        {"exactly the threshold is silence",
         {atThreshold, zeros(30400)},
         Status::silentSuspected(2.0)},
        {"NaN is not sound", {nan}, Status::silentSuspected(2.0)},
        {"sound then long silence", {oneLoud, zeros(160000)}, Status::healthy()},
    };
    for (const auto& c : cases) {
        HealthWatchdog dog(16000, 2);
        for (const auto& b : c.buffers) dog.observe(b);
        EXPECT_EQ(dog.status(), c.expected) << c.name;
    }
}

TEST(HealthWatchdog, CountsFramesOfSoundBuffersWhole) {
    HealthWatchdog dog(16000, 2);
    std::vector<float> buffer = zeros(1600);
    buffer[1599] = 0.5f;
    dog.observe(buffer);
    // These 100 silent frames raise framesSeen to 1700, while nonSilentFrames stays at 1600, the
    // full size of the buffer with one loud sample.
    dog.observe(zeros(100));
    EXPECT_EQ(dog.framesSeen(), 1700);
    EXPECT_EQ(dog.nonSilentFrames(), 1600);
}
