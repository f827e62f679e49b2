#pragma once
// A chunk stream fed from other threads (a live source pushing captured
// audio): unbounded, closed by finish() or fail(), drained before the end or
// the error is reported to the reader.

#include "OrvoAudio/AudioSource.h"

#include "Channel/Channel.h"

#include <exception>
#include <memory>
#include <mutex>

namespace OrvoAudio {

class ChunkChannel final : public ChunkStream {
  public:
    // Returns false once the stream has been finished or failed.
    bool send(OrvoDomain::TimedChunk chunk);
    // Ends the stream normally. Idempotent; the first of finish/fail wins.
    void finish();
    // Ends the stream with an error, thrown by next() after the chunks
    // already sent have been read.
    void fail(std::exception_ptr error);

    std::optional<OrvoDomain::TimedChunk> next(std::stop_token stop = {}) override;

    // Readers inside next(), waiting for a chunk or the end.
    std::size_t waitingReaders() const { return channel_.waitingReceivers(); }

  private:
    platform::Channel<OrvoDomain::TimedChunk> channel_;
    std::mutex mutex_;
    bool ended_ = false;
    std::exception_ptr error_;
};

}  // namespace OrvoAudio
