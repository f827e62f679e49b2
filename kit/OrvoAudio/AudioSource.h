#pragma once
// One track of incoming audio. chunks() neither blocks nor throws; failures
// arrive through the stream, which ends with the source's error.

#include "OrvoDomain/TimedChunk.h"
#include "OrvoDomain/Track.h"

#include <exception>
#include <memory>
#include <optional>
#include <stop_token>

namespace OrvoAudio {

// A pull stream of one track's chunks, read by one consumer.
class ChunkStream {
  public:
    virtual ~ChunkStream() = default;

    // Blocks until the next chunk; nothing once the track has ended normally.
    // Throws the source's error, or platform::CancellationError when `stop`
    // fires first.
    virtual std::optional<OrvoDomain::TimedChunk> next(std::stop_token stop = {}) = 0;
};

class AudioSource {
  public:
    virtual ~AudioSource() = default;

    virtual OrvoDomain::Track track() const = 0;
    // Whether a second call starts the audio over depends on the source.
    virtual std::unique_ptr<ChunkStream> chunks() = 0;
};

}  // namespace OrvoAudio
