/*
 * Adds an end state to a channel: under the mutex, ended_ settles which of finish() and fail()
 * counts. The error is stored before the channel closes, so a reader woken by the close finds it.
 */
#include "OrvoAudio/ChunkChannel.h"

#include "Error/Error.h"

namespace OrvoAudio {

bool ChunkChannel::send(OrvoDomain::TimedChunk chunk) {
    return channel_.send(std::move(chunk)) != platform::SendResult::closed;
}

void ChunkChannel::finish() {
    {
        std::lock_guard lock(mutex_);
        if (ended_) return;
        ended_ = true;
    }
    channel_.close();
}

void ChunkChannel::fail(std::exception_ptr error) {
    {
        std::lock_guard lock(mutex_);
        if (ended_) return;
        ended_ = true;
        error_ = std::move(error);
    }
    channel_.close();
}

std::optional<OrvoDomain::TimedChunk> ChunkChannel::next(std::stop_token stop) {
    if (auto chunk = channel_.receive(stop)) return chunk;
    // Checked before the stored error, so a requested stop is reported as cancellation even on a
    // failed stream.
    if (stop.stop_requested()) throw platform::CancellationError();
    std::exception_ptr error;
    {
        std::lock_guard lock(mutex_);
        error = error_;
    }
    if (error) std::rethrow_exception(error);
    return std::nullopt;
}

}  // namespace OrvoAudio
