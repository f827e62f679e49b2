/*
 * Checks the channel between a sender and a reader: chunks come out in the order they were sent,
 * and the ending, normal or an error, is seen only after them. The last test puts the reader on
 * another thread to show that a blocked next() is released by either an ending or a stop request.
 */
#include "OrvoAudio/ChunkChannel.h"

#include "Error/Error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

using OrvoAudio::ChunkChannel;
using OrvoDomain::TimedChunk;
using OrvoDomain::Track;

TEST(ChunkChannel, DeliversChunksThenEndsNormally) {
    ChunkChannel stream;
    EXPECT_TRUE(stream.send(TimedChunk{Track::me, {1, 2}, 0}));
    EXPECT_TRUE(stream.send(TimedChunk{Track::me, {3}, 2.0 / 16000}));
    stream.finish();
    // Once finished, the channel refuses the chunk and says so; the reads below confirm that it
    // never turns up.
    EXPECT_FALSE(stream.send(TimedChunk{Track::me, {4}, 1}));
    EXPECT_EQ(stream.next()->samples, (std::vector<float>{1, 2}));
    EXPECT_EQ(stream.next()->samples, (std::vector<float>{3}));
    EXPECT_EQ(stream.next(), std::nullopt);
}

TEST(ChunkChannel, ReportsTheErrorAfterTheBufferedChunks) {
    ChunkChannel stream;
    stream.send(TimedChunk{Track::others, {1}, 0});
    stream.fail(std::make_exception_ptr(std::runtime_error("device lost")));
    // Had this replaced the failure, the second next() would return nullopt and not throw.
    stream.finish();  // the first ending wins
    EXPECT_TRUE(stream.next().has_value());
    EXPECT_THROW(stream.next(), std::runtime_error);
}

TEST(ChunkChannel, BlockedReaderWakesOnFinishAndOnStop) {
    // Both wake-ups are given only once the reader is waiting.
    auto waiting = [](const ChunkChannel& channel) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (channel.waitingReaders() != 1) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    ChunkChannel stream;
    auto reader = std::async(std::launch::async, [&] { return stream.next(); });
    ASSERT_TRUE(waiting(stream));
    // A zero wait only asks for the state: the reader must still be blocked before finish() is
    // called.
    EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    stream.finish();
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(reader.get(), std::nullopt);

    // This channel is never finished, so only the stop can release its reader.
    ChunkChannel open;
    std::stop_source stop;
    auto cancelled = std::async(std::launch::async, [&] { return open.next(stop.get_token()); });
    ASSERT_TRUE(waiting(open));
    stop.request_stop();
    ASSERT_EQ(cancelled.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_THROW(cancelled.get(), platform::CancellationError);
}
