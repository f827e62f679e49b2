/*
 * Contrasts two ring buffers that treat a lack of space differently. AudioSampleRingBuffer accepts
 * only what fits and returns how many samples it moved, also with a writer and a reader on
 * separate threads. AudioRingBuffer takes everything, gives up its oldest samples and fills short
 * reads with zeros.
 */
#include "AudioCommon/AudioRingBuffer.h"
#include "AudioCommon/AudioSampleRingBuffer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace AudioCommon;

TEST(AudioSampleRingBuffer, KeepsOneSlotFreeAndWrapsAround) {
    // Ten slots hold nine samples: if all were used, equal read and write positions could mean
    // either full or empty.
    AudioSampleRingBuffer ring(10);
    std::vector<float> twelve(12);
    for (int i = 0; i < 12; ++i) twelve[i] = static_cast<float>(i);
    EXPECT_EQ(ring.write(twelve), 9);
    EXPECT_EQ(ring.availableToRead(), 9);
    EXPECT_EQ(ring.availableToWrite(), 0);
    EXPECT_EQ(ring.write(twelve), 0);

    float out[12] = {};
    EXPECT_EQ(ring.read(out, 6), 6);
    EXPECT_EQ(out[5], 5.0f);
    // The next write runs past the end of the storage and on from its start.
    const std::vector<float> more = {100, 101, 102, 103, 104};
    EXPECT_EQ(ring.write(more), 5);
    EXPECT_EQ(ring.availableToRead(), 8);
    EXPECT_EQ(ring.read(out, 12), 8);
    const std::vector<float> expected = {6, 7, 8, 100, 101, 102, 103, 104};
    EXPECT_EQ(std::vector<float>(out, out + 8), expected);
    EXPECT_EQ(ring.read(out, 4), 0);

    ring.write(more);
    ring.reset();
    EXPECT_EQ(ring.availableToRead(), 0);
    EXPECT_EQ(ring.availableToWrite(), 9);
}

TEST(AudioSampleRingBuffer, OneWriterAndOneReaderKeepOrderAndCount) {
    AudioSampleRingBuffer ring(257);
    // All values stay below 2^24, so a float holds each one exactly and the comparison is
    // reliable.
    constexpr int total = 400'000;
    std::thread writer([&] {
        std::vector<float> block;
        int next = 0;
        int size = 1;
        while (next < total) {
            block.clear();
            for (int i = 0; i < size && next + i < total; ++i)
                block.push_back(static_cast<float>(next + i));
            // Advances only by what was accepted. A refused tail is generated again in the next
            // block, so nothing is lost or repeated.
            next += static_cast<int>(ring.write(block));
            size = size % 97 + 1;  // uneven blocks, so positions wrap everywhere
            if (ring.availableToWrite() == 0) std::this_thread::yield();
        }
    });
    int expected = 0;
    bool ordered = true;
    float out[64];
    std::ptrdiff_t want = 1;
    while (expected < total) {
        const std::ptrdiff_t got = ring.read(out, want);
        for (std::ptrdiff_t i = 0; i < got; ++i)
            ordered &= out[i] == static_cast<float>(expected++);
        // Stays between 1 and 64, the size of the output array.
        want = want % 64 + 1;
        if (got == 0) std::this_thread::yield();
    }
    writer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(expected, total);
    EXPECT_EQ(ring.availableToRead(), 0);
}

TEST(AudioRingBuffer, OverwritesTheOldestAndPadsReadsWithZeros) {
    AudioRingBuffer ring(4);
    ring.write(std::vector<float>{1, 2, 3, 4, 5, 6});
    EXPECT_EQ(ring.available(), 4);
    EXPECT_EQ(ring.read(6), (std::vector<float>{3, 4, 5, 6, 0, 0}));
    EXPECT_EQ(ring.available(), 0);

    const float samples[] = {7, 8, 9};
    ring.write(samples, 3);
    EXPECT_EQ(ring.read(2), (std::vector<float>{7, 8}));
    // Sample 9 is still unread. Four new samples need the whole capacity, so it is overwritten.
    ring.write(std::vector<float>{10, 11, 12, 13});
    EXPECT_EQ(ring.read(4), (std::vector<float>{10, 11, 12, 13}));
    EXPECT_EQ(ring.read(0), std::vector<float>{});
}

TEST(AudioRingBufferDeathTest, RefusesImpossibleSizes) {
    EXPECT_DEATH(AudioRingBuffer(-1), "capacity must not be negative");
    // Capacity 0 is allowed at construction, and only using the buffer aborts. Each death check
    // runs in a child process, so the same object can serve twice.
    AudioRingBuffer empty(0);
    EXPECT_DEATH(empty.write(std::vector<float>{1}), "capacity 0");
    EXPECT_DEATH(empty.read(1), "capacity 0");
    AudioRingBuffer ring(2);
    EXPECT_DEATH(ring.read(-1), "negative read count");
    EXPECT_DEATH(AudioSampleRingBuffer(0), "capacity must be at least 1");
}
