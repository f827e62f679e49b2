/*
 * Checks a bounded queue that carries speech segments from sending threads to a consumer, and a
 * gate that releases the threads waiting on it. Tests that need a blocked thread start it with
 * std::async, poll with eventually() until the queue or gate reports it as waiting, and only then
 * act, so the outcome does not hang on thread timing. Finished segments leave in arrival order and
 * ahead of partials, of which a track has at most one pending. The stream ends when trackDone()
 * has been called once per track given to the constructor and the queue is drained, or at close().
 */
#include "OrvoPipeline/Gate.h"
#include "OrvoPipeline/SegmentQueue.h"

#include "AudioSegments.h"
#include "Error/Error.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

using namespace OrvoPipeline;
using orvo_test::eventually;
using orvo_test::ready;
using orvo_test::segment;
using OrvoDomain::AudioSegment;
using OrvoDomain::SplitReason;
using OrvoDomain::TimeSpan;
using OrvoDomain::Track;

namespace {

// Releases every blocked thread when a test ends early, so a failed
// expectation cannot leave the suite hanging.
struct CloseOnExit {
    // Held by reference, so the queue has to be declared before its guard and outlive it.
    SegmentQueue& queue;
    ~CloseOnExit() { queue.close(); }
};

}  // namespace

TEST(SegmentQueue, CapacityBelowOneActsAsOne) {
    // With either capacity the first send must return at once and the second must block, just as
    // with a capacity of 1.
    for (int capacity : {0, -3}) {
        SegmentQueue queue(1, capacity);
        queue.send(segment(Track::me, 0, 1));
        auto blocked =
            std::async(std::launch::async, [&] { queue.send(segment(Track::me, 1, 2)); });
        // Declared after the future, so it is destroyed first: close() wakes the sender before the
        // future's destructor, which waits for its thread.
        CloseOnExit guard{queue};
        ASSERT_TRUE(eventually([&] { return queue.blockedSenders() == 1; }));
        EXPECT_EQ(queue.next()->span.start, 0);
        ASSERT_TRUE(ready(blocked));
        blocked.get();
        EXPECT_EQ(queue.next()->span.start, 1);
    }
}

TEST(SegmentQueue, FullQueueBlocksAndOneTakeWakesOnlyTheFirstWaiter) {
    SegmentQueue queue(2, 8);
    for (int i = 0; i < 8; ++i) queue.send(segment(Track::others, i, i + 1));
    auto first = std::async(std::launch::async, [&] { queue.send(segment(Track::others, 8, 9)); });
    CloseOnExit guard{queue};
    // The first sender has to be waiting before the second starts, otherwise their order in the
    // line would be up to the scheduler.
    ASSERT_TRUE(eventually([&] { return queue.blockedSenders() == 1; }));
    auto second = std::async(std::launch::async, [&] { queue.send(segment(Track::me, 20, 21)); });
    ASSERT_TRUE(eventually([&] { return queue.blockedSenders() == 2; }));

    EXPECT_EQ(queue.next()->span.start, 0);
    ASSERT_TRUE(ready(first));
    first.get();
    // Taking segment 0 freed one place, and the first waiter's segment 8 filled it, so the queue
    // is full again.
    EXPECT_EQ(queue.blockedSenders(), 1u);  // the second waiter still waits
    EXPECT_EQ(queue.next()->span.start, 1);
    ASSERT_TRUE(ready(second));
    second.get();

    std::vector<double> order;
    // One call for each of the two tracks; without them the loop below would block on the drained
    // queue instead of getting nullopt.
    queue.trackDone();
    queue.trackDone();
    while (auto s = queue.next()) order.push_back(s->span.start);
    // Segments 0 and 1 are already taken. Segment 8 entered at the first take and 20 at the
    // second, so they follow 2 to 7 in that order.
    EXPECT_EQ(order, (std::vector<double>{2, 3, 4, 5, 6, 7, 8, 20}));
}

TEST(SegmentQueue, FinalsComeBeforePartialsAndPartialsKeepOnlyTheNewest) {
    SegmentQueue queue(2, 8);
    // The partials are offered before any final segment, so their later place in the output comes
    // from their kind and not from arrival.
    queue.offerPartial(segment(Track::me, 5, 6));
    queue.offerPartial(segment(Track::me, 5, 7));  // replaces the first
    queue.offerPartial(segment(Track::others, 4, 5));
    for (int i = 0; i < 3; ++i) queue.send(segment(Track::others, i, i + 0.5));
    queue.trackDone();
    queue.trackDone();

    std::vector<std::pair<SegmentQueue::Item::Kind, TimeSpan>> out;
    while (auto item = queue.nextItem()) out.emplace_back(item->kind, item->segment.span);
    using K = SegmentQueue::Item::Kind;
    const std::vector<std::pair<K, TimeSpan>> expected = {
        {K::segment, {0, 0.5}}, {K::segment, {1, 1.5}},
        {K::segment, {2, 2.5}}, {K::partial, {4, 5}},  // the earlier start first
        {K::partial, {5, 7}},
    };
    EXPECT_EQ(out, expected);
}

TEST(SegmentQueue, FinalSegmentSupersedesTheTracksEarlierPartial) {
    struct Case {
        double partialStart;
        bool partialSurvives;
    };
    // The final segment covers 10.0 to 12.5. Partials starting at 10.0 and 12.4 lie before its end
    // and are dropped; one starting at exactly 12.5 is speech after it and stays.
    for (const Case c : {Case{10.0, false}, Case{12.4, false}, Case{12.5, true}}) {
        SegmentQueue queue(1, 8);
        queue.offerPartial(segment(Track::me, c.partialStart, c.partialStart + 1));
        queue.offerPartial(segment(Track::others, 10, 11));  // another track's partial stays
        queue.send(segment(Track::me, 10.0, 12.5));
        queue.trackDone();
        int partials = 0;
        bool mine = false;
        while (auto item = queue.nextItem()) {
            if (item->kind != SegmentQueue::Item::Kind::partial) continue;
            ++partials;
            mine = mine || item->segment.track == Track::me;
        }
        EXPECT_EQ(mine, c.partialSurvives) << c.partialStart;
        // The other track's partial is counted in each case, hence 2 when this track's own
        // survives and 1 when it does not.
        EXPECT_EQ(partials, c.partialSurvives ? 2 : 1) << c.partialStart;
    }
}

TEST(SegmentQueue, WaitingConsumerIsHandedSegmentsAndPartials) {
    SegmentQueue queue(1, 8);
    CloseOnExit guard{queue};
    auto partial = std::async(std::launch::async, [&] { return queue.nextItem(); });
    // The consumer must already be blocked, so that the offer has to wake it rather than be found
    // on arrival.
    ASSERT_TRUE(eventually([&] { return queue.consumerWaiting(); }));
    queue.offerPartial(segment(Track::me, 1, 2));
    ASSERT_TRUE(ready(partial));
    auto got = partial.get();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->kind, SegmentQueue::Item::Kind::partial);

    auto final = std::async(std::launch::async, [&] { return queue.next(); });
    ASSERT_TRUE(eventually([&] { return queue.consumerWaiting(); }));
    queue.send(segment(Track::me, 2, 3));
    ASSERT_TRUE(ready(final));
    EXPECT_EQ(final.get()->span.start, 2);
}

TEST(SegmentQueue, LastTrackDoneReleasesAWaitingConsumer) {
    SegmentQueue queue(2, 8);
    CloseOnExit guard{queue};
    auto waiting = std::async(std::launch::async, [&] { return queue.next(); });
    ASSERT_TRUE(eventually([&] { return queue.consumerWaiting(); }));
    queue.trackDone();
    // The queue was built for two tracks, so only this second call ends the stream.
    queue.trackDone();
    ASSERT_TRUE(ready(waiting));
    EXPECT_EQ(waiting.get(), std::nullopt);

    // Ending the tracks does not discard what is queued: the stored segment comes out first, then
    // nullopt.
    SegmentQueue withItem(2, 8);
    withItem.send(segment(Track::me, 0, 1));
    withItem.trackDone();
    withItem.trackDone();
    EXPECT_TRUE(withItem.next().has_value());
    EXPECT_EQ(withItem.next(), std::nullopt);

    SegmentQueue items(1, 8);
    CloseOnExit guard2{items};
    auto waitingItem = std::async(std::launch::async, [&] { return items.nextItem(); });
    ASSERT_TRUE(eventually([&] { return items.consumerWaiting(); }));
    items.trackDone();
    ASSERT_TRUE(ready(waitingItem));
    EXPECT_FALSE(waitingItem.get().has_value());
}

TEST(SegmentQueue, CloseAbandonsWaitingItemsAndFailsSenders) {
    SegmentQueue queue(1, 2);
    queue.send(segment(Track::me, 0, 1));
    queue.send(segment(Track::me, 1, 2));
    auto blocked = std::async(std::launch::async, [&] { queue.send(segment(Track::me, 2, 3)); });
    ASSERT_TRUE(eventually([&] { return queue.blockedSenders() == 1; }));
    queue.close();
    ASSERT_TRUE(ready(blocked));
    // get() rethrows here what send() threw on the other thread.
    EXPECT_THROW(blocked.get(), platform::CancellationError);
    // Segments 0 and 1 were still queued at close() and are discarded, unlike after trackDone().
    EXPECT_FALSE(queue.nextItem().has_value());
    EXPECT_FALSE(queue.next().has_value());
    EXPECT_THROW(queue.send(segment(Track::me, 3, 4)), platform::CancellationError);
    // Unlike send(), offering a partial to a closed queue does not throw; the partial is just not
    // kept.
    queue.offerPartial(segment(Track::me, 3, 4));
    EXPECT_FALSE(queue.nextItem().has_value());

    SegmentQueue consumer(1, 2);
    CloseOnExit guard{consumer};
    auto waiting = std::async(std::launch::async, [&] { return consumer.nextItem(); });
    ASSERT_TRUE(eventually([&] { return consumer.consumerWaiting(); }));
    consumer.close();
    ASSERT_TRUE(ready(waiting));
    EXPECT_FALSE(waiting.get().has_value());
}

TEST(Gate, OpensOnceForEveryWaiter) {
    Gate gate;
    std::vector<std::future<void>> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.push_back(std::async(std::launch::async, [&] { gate.wait(); }));
    // All three must be waiting first; a late thread would walk through the open gate and prove
    // nothing about waking.
    ASSERT_TRUE(eventually([&] { return gate.waiterCount() == 3; }));
    EXPECT_FALSE(gate.isOpen());
    gate.openNow();
    for (auto& w : waiters) ASSERT_TRUE(ready(w));
    // Opening again is allowed and leaves the gate open.
    gate.openNow();
    gate.wait();  // returns at once once open
    EXPECT_TRUE(gate.isOpen());
}
