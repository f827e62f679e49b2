/*
 * Exercises the bus that hands reference audio from a writer thread to a reader thread, with
 * blocking on both sides: a reader waits until its block is written, and a writer waits when it
 * gets too far ahead. Tests start the blocking call with std::async, poll the waiting counters
 * until it is really blocked, and only then make the call that should release it. Samples come
 * from indexed(), so each value tells its position in the stream.
 */
#include "OrvoPipeline/EchoReferenceBus.h"

#include "Eventually.h"
#include "SampleRamps.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

using orvo_test::eventually;
using orvo_test::indexed;
using orvo_test::ready;
using OrvoPipeline::EchoReferenceBus;

namespace {

// Ends both sides of the bus on scope exit: end() frees waiting readers and finishConsuming()
// frees waiting writers. It holds only a reference, so the bus must be declared before it.
struct ReleaseOnExit {
    EchoReferenceBus& bus;
    ~ReleaseOnExit() {
        bus.end();
        bus.finishConsuming();
    }
};

}  // namespace

// The lead is counted in samples at 16 kHz: a request for 100 is raised to 16000, while 480000 is
// kept.
TEST(EchoReferenceBus, LeadHasAOneSecondFloor) {
    EXPECT_EQ(EchoReferenceBus(100).maxLead(), 16000);
    EXPECT_EQ(EchoReferenceBus(480000).maxLead(), 480000);
}

TEST(EchoReferenceBus, ReaderWaitsForTheReferenceToCoverItsBlock) {
    EchoReferenceBus bus(16000);
    ReleaseOnExit guard{bus};
    auto read = std::async(std::launch::async, [&] { return bus.read(0, 1600); });
    // Appending before the reader is blocked would let the test pass without any waiting.
    ASSERT_TRUE(eventually([&] { return bus.waitingReaders() == 1; }));
    bus.append(indexed(0, 1000));
    ASSERT_TRUE(eventually([&] { return bus.writtenEnd() == 1000; }));
    EXPECT_EQ(bus.waitingReaders(), 1);  // 1000 samples do not cover the block
    bus.append(indexed(1000, 600));
    ASSERT_TRUE(ready(read));
    EXPECT_EQ(read.get(), indexed(0, 1600));
}

TEST(EchoReferenceBus, EndReleasesTheReaderWithZeros) {
    EchoReferenceBus bus(16000);
    ReleaseOnExit guard{bus};
    auto read = std::async(std::launch::async, [&] { return bus.read(0, 1600); });
    ASSERT_TRUE(eventually([&] { return bus.waitingReaders() == 1; }));
    bus.end();
    ASSERT_TRUE(ready(read));
    EXPECT_EQ(read.get(), std::vector<float>(1600, 0.0f));

    EchoReferenceBus partial(16000);
    // Here the reference ends inside the block: 500 samples are written and 400 to 599 are asked
    // for, so the result is 100 real samples followed by 100 zeros.
    partial.append(indexed(0, 500));
    partial.end();
    auto out = partial.read(400, 200);
    auto expected = indexed(400, 100);
    expected.resize(200, 0.0f);
    EXPECT_EQ(out, expected);
}

TEST(EchoReferenceBus, WriterWaitsWhenTooFarAheadOfTheReader) {
    EchoReferenceBus bus(16000);
    ReleaseOnExit guard{bus};
    // Ten blocks of 1600 fill the lead of 16000 exactly, and none of them waits although nothing
    // has been read.
    for (int i = 0; i < 10; ++i) bus.append(indexed(i * 1600, 1600));
    auto eleventh = std::async(std::launch::async, [&] { bus.append(indexed(16000, 1600)); });
    ASSERT_TRUE(eventually([&] { return bus.waitingWriters() == 1; }));
    // A waiting block is not counted as written until there is room for it. Reading 1600 samples
    // makes that room, and the end moves to 17600.
    EXPECT_EQ(bus.writtenEnd(), 16000);
    EXPECT_EQ(bus.read(0, 1600), indexed(0, 1600));
    ASSERT_TRUE(ready(eleventh));
    EXPECT_EQ(bus.writtenEnd(), 17600);
}

TEST(EchoReferenceBus, ReadSamplesAreTrimmedPastTenSeconds) {
    // The lead is 30 s, so the 20 s written below never block this single thread.
    EchoReferenceBus bus(480000);
    for (int i = 0; i < 20; ++i) bus.append(indexed(i * 16000, 16000));
    bus.read(0, 160000);
    EXPECT_EQ(bus.bufferStart(), 0);  // 10 s of read reference is kept
    bus.read(160000, 1);
    // One sample more takes the read part over 160000, and then all of it is dropped, not just the
    // excess.
    EXPECT_EQ(bus.bufferStart(), 160001);
    EXPECT_EQ(bus.read(100, 10), std::vector<float>(10, 0.0f));  // trimmed: zeros
    // Reading everything written empties the buffer whatever the amount.
    EchoReferenceBus small(16000);
    small.append(indexed(0, 100));
    small.read(0, 100);
    EXPECT_EQ(small.bufferStart(), 100);
}

TEST(EchoReferenceBus, FinishConsumingDropsAppendsAndReleasesWriters) {
    EchoReferenceBus bus(16000);
    ReleaseOnExit guard{bus};
    bus.append(indexed(0, 16000));
    auto waiting = std::async(std::launch::async, [&] { bus.append(indexed(16000, 1600)); });
    ASSERT_TRUE(eventually([&] { return bus.waitingWriters() == 1; }));
    bus.finishConsuming();
    ASSERT_TRUE(ready(waiting));
    bus.append(indexed(0, 5000));
    // Finishing also discards what was already written, so the end falls from 16000 back to 0.
    // Neither the released block nor the later 5000 samples are added.
    EXPECT_EQ(bus.writtenEnd(), 0);
}

TEST(EchoReferenceBus, EmptyReadWaitsLikeAnyOtherThenRaisesConsumed) {
    EchoReferenceBus bus(16000);
    ReleaseOnExit guard{bus};
    // A read of no samples at position 5 still waits until five samples are written, because its
    // end is 5 + 0.
    auto read = std::async(std::launch::async, [&] { return bus.read(5, 0); });
    ASSERT_TRUE(eventually([&] { return bus.waitingReaders() == 1; }));
    bus.append(indexed(0, 5));
    ASSERT_TRUE(ready(read));
    EXPECT_TRUE(read.get().empty());
    EXPECT_EQ(bus.bufferStart(), 5);  // consumed reached 5, so the read part is dropped
}

// The writer stops a lead ahead of what was read; a reader block twice that
// long must still be served, whatever size the writer's blocks have.
TEST(EchoReferenceBus, ServesBlocksLongerThanTheLead) {
    // With 1600-sample blocks the writer would stop at 16000 while the reader needs 32000, and
    // both would wait forever if the lead were not relaxed for a waiting reader. Each size divides
    // the total of 128000, so the writer ends exactly there.
    for (const std::int64_t writerBlock : {1600, 16000, 32000}) {
        EchoReferenceBus bus(16000);
        // The futures are declared empty ahead of the guard because the destructor of a std::async
        // future waits for its task, and locals are destroyed in reverse order.
        std::future<void> writer;
        std::future<std::vector<float>> reader;
        ReleaseOnExit guard{bus};  // released before the futures join
        const std::int64_t total = 4 * 32000;
        writer = std::async(std::launch::async, [&] {
            for (std::int64_t at = 0; at < total; at += writerBlock) {
                bus.append(indexed(at, writerBlock));
            }
            bus.end();
        });
        reader = std::async(std::launch::async, [&] {
            std::vector<float> got;
            for (std::int64_t at = 0; at < total; at += 32000) {
                const auto block = bus.read(at, 32000);
                got.insert(got.end(), block.begin(), block.end());
            }
            return got;
        });
        ASSERT_TRUE(ready(reader)) << writerBlock;
        ASSERT_TRUE(ready(writer)) << writerBlock;
        EXPECT_EQ(reader.get(), indexed(0, total)) << writerBlock;
    }
}
