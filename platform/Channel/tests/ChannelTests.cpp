/*
 * Exercises Channel and FairSemaphore with real threads: order per producer, draining after close,
 * a bounded buffer, cancellation and first-come service of permits. Where a test needs another
 * thread to be parked first, it polls waiterCount() or lets a short time pass, and only then
 * releases, closes or stops. The semaphore tests start with zero permits, so acquire() has to
 * queue and release() has to choose a waiter.
 */
#include "Channel/Channel.h"
#include "Channel/FairSemaphore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

TEST(Channel, DeliversEachProducersElementsInOrderAcrossThreads) {
    Channel<int> channel;
    constexpr int producers = 4, perProducer = 2000;
    std::vector<std::jthread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            // The value carries its producer and its position: with 2000 per producer, 4100 is
            // item 100 of producer 2.
            for (int i = 0; i < perProducer; ++i) channel.send(p * perProducer + i);
        });
    }
    // Starts at -1 so that producer 0's first value, 0, still counts as greater.
    std::vector<int> lastSeen(producers, -1);
    int received = 0;
    while (received < producers * perProducer) {
        auto v = channel.receive();
        ASSERT_TRUE(v);
        const int p = *v / perProducer;
        // Strictly greater also catches an element delivered twice. Order between different
        // producers is left open.
        EXPECT_GT(*v, lastSeen[p]) << "producer " << p << " reordered";
        lastSeen[p] = *v;
        ++received;
    }
    EXPECT_FALSE(channel.tryReceive());
}

TEST(Channel, CloseDrainsBufferedElementsThenEndsEveryReceiver) {
    Channel<int> channel;
    channel.send(1);
    channel.send(2);
    std::vector<std::future<std::optional<int>>> waiting;
    channel.close();
    EXPECT_EQ(channel.send(3), SendResult::closed);
    EXPECT_EQ(channel.receive(), 1);
    EXPECT_EQ(channel.receive(), 2);
    EXPECT_EQ(channel.receive(), std::nullopt);

    Channel<int> empty;
    // Three receivers share one empty channel, so a close that woke just one of them would fail
    // here.
    for (int i = 0; i < 3; ++i)
        waiting.push_back(std::async(std::launch::async, [&] { return empty.receive(); }));
    // Gives the receivers time to block before the close. One that arrives later still expects
    // nullopt, as the closed, drained channel above returned.
    std::this_thread::sleep_for(20ms);
    empty.close();
    for (auto& f : waiting) {
        ASSERT_EQ(f.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(f.get(), std::nullopt);
    }
}

TEST(Channel, BufferingNewestKeepsOnlyTheLatest) {
    Channel<int> channel(BufferingPolicy::bufferingNewest(2));
    EXPECT_EQ(channel.send(1), SendResult::enqueued);
    EXPECT_EQ(channel.send(2), SendResult::enqueued);
    // The buffer holds 1 and 2, so sending 3 pushes out 1 and leaves 2 and 3.
    EXPECT_EQ(channel.send(3), SendResult::enqueuedDroppingOldest);
    EXPECT_EQ(channel.tryReceive(), 2);
    EXPECT_EQ(channel.tryReceive(), 3);
    EXPECT_EQ(channel.tryReceive(), std::nullopt);
}

TEST(Channel, StopTokenEndsABlockedReceive) {
    Channel<int> channel;
    std::stop_source stop;
    auto f = std::async(std::launch::async, [&] { return channel.receive(stop.get_token()); });
    // The timeout shows that the receive is still blocked, so it is the stop request that ends it.
    EXPECT_EQ(f.wait_for(30ms), std::future_status::timeout);
    stop.request_stop();
    ASSERT_EQ(f.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(f.get(), std::nullopt);
    // Stopping ends that one receive, while the channel stays open and still delivers.
    EXPECT_FALSE(channel.isClosed());
    channel.send(7);
    EXPECT_EQ(channel.receive(), 7);
}

TEST(FairSemaphore, WaitersAcquireInArrivalOrder) {
    FairSemaphore semaphore(0);
    std::mutex orderMutex;
    std::vector<int> order;
    std::vector<std::jthread> threads;
    for (int i = 0; i < 5; ++i) {
        threads.emplace_back([&, i] {
            semaphore.acquire();
            std::lock_guard lock(orderMutex);
            order.push_back(i);
        });
        // Each waiter is queued before the next one starts.
        while (semaphore.waiterCount() != static_cast<std::size_t>(i + 1))
            std::this_thread::yield();
    }
    // Permits go out one at a time, each after the previous thread has recorded itself. Two
    // threads granted together could reach orderMutex in either order, whatever the semaphore did.
    for (int i = 0; i < 5; ++i) {
        semaphore.release();
        while (true) {
            std::lock_guard lock(orderMutex);
            if (order.size() == static_cast<std::size_t>(i + 1)) break;
        }
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(FairSemaphore, LateArrivalCannotOvertakeAWaiter) {
    FairSemaphore semaphore(0);
    std::jthread waiter([&] { semaphore.acquire(); });
    while (semaphore.waiterCount() != 1) std::this_thread::yield();
    // release() removes the waiter from the queue and leaves the permit count at 0, so the check
    // below holds even if the waiter's thread has not run yet.
    semaphore.release();
    // The permit went to the waiter, not to the pool.
    EXPECT_FALSE(semaphore.tryAcquire());
}

TEST(FairSemaphore, CancelledWaiterThrowsAndLosesNoPermit) {
    FairSemaphore semaphore(0);
    std::stop_source stop;
    std::atomic<bool> cancelled = false;
    std::jthread first([&] {
        try {
            semaphore.acquire(stop.get_token());
        } catch (const CancellationError&) {
            cancelled = true;
        }
    });
    while (semaphore.waiterCount() != 1) std::this_thread::yield();
    stop.request_stop();
    first.join();
    EXPECT_TRUE(cancelled);
    // The cancelled waiter has left the queue, so the next release raises the count from 0 to 1
    // instead of granting to a dead entry.
    EXPECT_EQ(semaphore.waiterCount(), 0u);
    semaphore.release();
    EXPECT_TRUE(semaphore.tryAcquire());
}
