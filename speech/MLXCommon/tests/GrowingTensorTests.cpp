#include "MLXCommon/GrowingTensor.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <vector>

namespace MLXCommon {
namespace {

// [B, H, P, D] positions whose values say where they came from.
at::Tensor positions(std::int64_t batch, std::int64_t length, float base) {
    return at::arange(batch * 3 * length * 4, at::kFloat).reshape({batch, 3, length, 4}) + base;
}

TEST(GrowingTensor, AppendsEqualConcatenationAndGrowPastTheirRoom) {
    const at::Tensor prefill = positions(2, 5, 0);
    at::Tensor grown = appendGrowing(at::Tensor(), prefill, 2);
    at::Tensor expected = prefill;
    EXPECT_TRUE(grown.equal(expected));
    const std::int64_t firstRoom = growingCapacity(grown, 2);
    EXPECT_GT(firstRoom, 5);
    std::vector<std::int64_t> rooms;
    for (int step = 0; step < 40; ++step) {
        const at::Tensor next = positions(2, 1, 1000.0f * (step + 1));
        const void* before = grown.data_ptr();
        const std::int64_t room = growingCapacity(grown, 2);
        grown = appendGrowing(grown, next, 2);
        expected = at::cat({expected, next}, 2);
        ASSERT_TRUE(grown.equal(expected)) << step;
        // Within the room the same buffer serves; past it, one twice as long.
        if (grown.size(2) <= room) {
            EXPECT_EQ(grown.data_ptr(), before) << step;
        } else {
            EXPECT_NE(grown.data_ptr(), before) << step;
            rooms.push_back(growingCapacity(grown, 2));
        }
    }
    EXPECT_EQ(rooms, (std::vector<std::int64_t>{2 * firstRoom, 4 * firstRoom}));
    // Several positions at once, along another axis.
    const at::Tensor rows = at::randn({3, 2});
    const at::Tensor more = at::randn({4, 2});
    EXPECT_TRUE(appendGrowing(appendGrowing(at::Tensor(), rows, 0), more, 0)
                    .equal(at::cat({rows, more}, 0)));
}

TEST(GrowingTensor, AForkFromAShorterViewLeavesTheLongerOneAsItWas) {
    const at::Tensor shorter = appendGrowing(at::Tensor(), positions(1, 3, 0), 2);
    const at::Tensor longer = appendGrowing(shorter, positions(1, 1, 100), 2);
    const at::Tensor longerValues = longer.clone();
    // A second step from the shorter view must not write where the longer
    // one holds its position.
    const at::Tensor fork = appendGrowing(shorter, positions(1, 1, 200), 2);
    EXPECT_TRUE(longer.equal(longerValues));
    EXPECT_TRUE(fork.equal(at::cat({positions(1, 3, 0), positions(1, 1, 200)}, 2)));
    EXPECT_NE(fork.data_ptr(), longer.data_ptr());
    // The longer view still grows in place, and so does the fork's own buffer.
    const at::Tensor onward = appendGrowing(longer, positions(1, 1, 300), 2);
    EXPECT_EQ(onward.data_ptr(), longer.data_ptr());
    EXPECT_TRUE(onward.narrow(2, 0, 4).equal(longerValues));
    EXPECT_EQ(appendGrowing(fork, positions(1, 1, 400), 2).data_ptr(), fork.data_ptr());
    EXPECT_TRUE(fork.equal(at::cat({positions(1, 3, 0), positions(1, 1, 200)}, 2)));

    // Views that are not the buffer's own layout copy: a narrower batch, a
    // shorter prefix, a plain tensor; none of them is written to.
    const at::Tensor batch = appendGrowing(at::Tensor(), positions(2, 3, 0), 2);
    const at::Tensor batchValues = batch.clone();
    const at::Tensor second = batch.narrow(0, 1, 1);
    const at::Tensor fromSecond = appendGrowing(second, positions(1, 1, 500), 2);
    EXPECT_TRUE(fromSecond.equal(at::cat({batchValues.narrow(0, 1, 1), positions(1, 1, 500)}, 2)));
    const at::Tensor prefix = batch.narrow(2, 0, 2);
    EXPECT_TRUE(appendGrowing(prefix, positions(2, 1, 600), 2)
                    .equal(at::cat({batchValues.narrow(2, 0, 2), positions(2, 1, 600)}, 2)));
    EXPECT_TRUE(batch.equal(batchValues));
    const at::Tensor plain = positions(2, 3, 0);
    EXPECT_TRUE(appendGrowing(plain, positions(2, 1, 700), 2)
                    .equal(at::cat({plain, positions(2, 1, 700)}, 2)));
    EXPECT_EQ(growingCapacity(plain, 2), 3);
}

// Room claimed for the caller to fill is claimed once: the view it was
// claimed from is then a shorter one, and a plain tensor or a full buffer
// has no room; none of these changes what any view holds.
TEST(GrowingTensor, RoomIsClaimedOnlyFromTheLongestViewOfABufferWithRoom) {
    const at::Tensor start = appendGrowing(at::Tensor(), positions(1, 3, 0), 2);
    const at::Tensor grown = growInPlace(start, 2, 2);
    ASSERT_TRUE(grown.defined());
    EXPECT_EQ(grown.data_ptr(), start.data_ptr());
    ASSERT_EQ(grown.sizes(), (std::vector<std::int64_t>{1, 3, 5, 4}));
    EXPECT_TRUE(grown.narrow(2, 0, 3).equal(positions(1, 3, 0)));
    grown.narrow(2, 3, 2).copy_(positions(1, 2, 100));
    EXPECT_FALSE(growInPlace(start, 1, 2).defined());
    // An append to the claimed-from view copies rather than overwrite the room.
    const at::Tensor fork = appendGrowing(start, positions(1, 1, 200), 2);
    EXPECT_NE(fork.data_ptr(), start.data_ptr());
    EXPECT_TRUE(grown.narrow(2, 3, 2).equal(positions(1, 2, 100)));
    // The grown view goes on, by claims or appends, until the room runs out.
    at::Tensor longest = grown;
    while (longest.size(2) < growingCapacity(grown, 2)) {
        const at::Tensor next = growInPlace(longest, 1, 2);
        ASSERT_TRUE(next.defined()) << longest.size(2);
        longest = next;
    }
    EXPECT_FALSE(growInPlace(longest, 1, 2).defined());
    EXPECT_FALSE(growInPlace(positions(1, 3, 0), 1, 2).defined());
    EXPECT_FALSE(growInPlace(longest, 1, 1).defined());
    EXPECT_TRUE(appendGrowing(longest, positions(1, 1, 300), 2)
                    .narrow(2, 0, 5)
                    .equal(at::cat({positions(1, 3, 0), positions(1, 2, 100)}, 2)));
}

// A copy made with the room its caller asked for fills it in place, then
// doubles as any full buffer does; asked for less than it holds, it has no
// room to spare.
TEST(GrowingTensor, ACopyWithChosenRoomFillsItInPlace) {
    const at::Tensor held = positions(1, 5, 0);
    at::Tensor grown = growingCopy(held, 2, 9);
    EXPECT_TRUE(grown.equal(held));
    EXPECT_NE(grown.data_ptr(), held.data_ptr());
    EXPECT_EQ(growingCapacity(grown, 2), 9);
    const void* start = grown.data_ptr();
    for (int step = 0; step < 4; ++step) {
        grown = appendGrowing(grown, positions(1, 1, 100.0f + step), 2);
        EXPECT_EQ(grown.data_ptr(), start) << step;
    }
    EXPECT_TRUE(grown.narrow(2, 0, 5).equal(held));
    grown = appendGrowing(grown, positions(1, 1, 200), 2);
    EXPECT_NE(grown.data_ptr(), start);
    EXPECT_EQ(growingCapacity(grown, 2), 16);
    EXPECT_TRUE(grown.narrow(2, 0, 5).equal(held));
    EXPECT_TRUE(grown.narrow(2, 9, 1).equal(positions(1, 1, 200)));
    const at::Tensor tight = growingCopy(held, -2, 2);
    EXPECT_TRUE(tight.equal(held));
    EXPECT_EQ(growingCapacity(tight, 2), 5);
    EXPECT_FALSE(growInPlace(tight, 1, 2).defined());
}

TEST(GrowingTensor, GrownViewsMergeOnTheBatchAxisAndGrowOn) {
    at::Tensor a = appendGrowing(at::Tensor(), positions(1, 4, 0), 2);
    at::Tensor b = appendGrowing(at::Tensor(), positions(1, 4, 50), 2);
    for (int step = 0; step < 20; ++step) {
        a = appendGrowing(a, positions(1, 1, 1000.0f + step), 2);
        b = appendGrowing(b, positions(1, 1, 2000.0f + step), 2);
    }
    const at::Tensor merged = at::cat({a, b}, 0);
    ASSERT_EQ(merged.sizes(), (std::vector<std::int64_t>{2, 3, 24, 4}));
    EXPECT_TRUE(merged[0].equal(a[0]));
    EXPECT_TRUE(merged[1].equal(b[0]));
    const at::Tensor next = positions(2, 1, 9000);
    const at::Tensor stepped = appendGrowing(merged, next, 2);
    EXPECT_TRUE(stepped.equal(at::cat({merged, next}, 2)));
    EXPECT_TRUE(appendGrowing(stepped, next, 2).equal(at::cat({merged, next, next}, 2)));
}

}  // namespace
}  // namespace MLXCommon
