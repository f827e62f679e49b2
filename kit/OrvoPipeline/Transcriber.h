#pragma once
// The speech recogniser as the runner drives it. One transcriber serves a
// whole run; the runner never overlaps two calls of one run.

#include "OrvoDomain/AudioSegment.h"
#include "OrvoPipeline/TranscriptionContext.h"

#include <stop_token>
#include <string>

namespace OrvoPipeline {

class Transcriber {
  public:
    virtual ~Transcriber() = default;

    // The recogniser's model id, recorded with results.
    virtual std::string identifier() const = 0;

    // The recognised text, possibly with surrounding whitespace. Throws the
    // implementation's own error; CancellationError when `stop` fires.
    virtual std::string transcribe(const OrvoDomain::AudioSegment& segment,
                                   const TranscriptionContext& context,
                                   std::stop_token stop = {}) = 0;

    // Releases the model; most implementations hold nothing to release.
    virtual void release() {}
};

}  // namespace OrvoPipeline
