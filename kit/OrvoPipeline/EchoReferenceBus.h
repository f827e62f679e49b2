#pragma once
// Carries the system audio from the others track to the microphone's echo
// canceller. The writer appends every block; the reader asks for exactly the
// positions of its microphone block and waits until they exist. The writer
// waits while it is more than maxLead samples ahead of the reader, and
// samples the reader has passed are discarded in 10 s steps.
//
// end() releases a waiting reader (it gets zeros past the written end);
// finishConsuming() releases waiting writers (later appends are dropped) and
// any reader still waiting.
// Both are safe to call on any failure path, in any order, more than once.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace OrvoPipeline {

class EchoReferenceBus {
  public:
    // A lead below 16 000 samples (one second) is raised to it.
    explicit EchoReferenceBus(std::int64_t maxLead);

    std::int64_t maxLead() const { return maxLead_; }

    // Writer side (others track).
    void append(std::span<const float> samples);
    void end();

    // Reader side (microphone track): exactly `count` samples for positions
    // from .. from + count, zero where they were discarded or never written.
    // A block of any length is served, also one longer than the lead.
    std::vector<float> read(std::int64_t from, std::int64_t count);
    void finishConsuming();

    // The position of the first sample still held, and the written end.
    std::int64_t bufferStart() const;
    std::int64_t writtenEnd() const;
    // Callers currently blocked in append() and read().
    int waitingWriters() const;
    int waitingReaders() const;

  private:
    std::int64_t writtenEndLocked() const {
        return bufferStart_ + static_cast<std::int64_t>(buffer_.size());
    }
    void readPiece(std::int64_t from, std::int64_t count, std::span<float> out);
    void trimLocked();

    mutable std::mutex mutex_;
    std::condition_variable readerWake_;
    std::condition_variable writerWake_;
    std::vector<float> buffer_;
    std::int64_t bufferStart_ = 0;
    std::int64_t consumed_ = 0;
    bool ended_ = false;
    bool consumerDone_ = false;
    int waitingWriters_ = 0;
    int waitingReaders_ = 0;
    const std::int64_t maxLead_;
};

}  // namespace OrvoPipeline
