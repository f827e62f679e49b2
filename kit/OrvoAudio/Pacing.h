#pragma once
// When a replayed chunk is released: when the clock reaches the moment its
// last sample would have been captured live (optionally sped up), or as soon
// as it is asked for.

#include "OrvoAudio/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>

namespace OrvoAudio {

struct Pacing {
    enum class Kind { realtime, asFastAsPossible };

    Kind kind = Kind::asFastAsPossible;
    double speed = 1;  // realtime only: 1 is real time, 2 twice as fast

    // `speed` must be positive and finite.
    static Pacing realtime(double speed);
    static Pacing asFastAsPossible() { return {}; }

    friend bool operator==(const Pacing& a, const Pacing& b) {
        return a.kind == b.kind && (a.kind == Kind::asFastAsPossible || a.speed == b.speed);
    }
};

// The pacing state of one replay stream. Every deadline is measured from one
// origin, taken at the first paced chunk, so a consumer that falls behind
// gets the overdue chunks at once instead of accumulating delay.
class PacedCursor {
  public:
    PacedCursor(Pacing pacing, std::shared_ptr<PipelineClock> clock)
        : pacing_(pacing), clock_(std::move(clock)) {}

    // Waits until sample `untilSample` (at 16 kHz) is due. Throws
    // platform::CancellationError when `stop` has fired or fires while
    // waiting, in both pacing modes.
    void pace(std::int64_t untilSample, std::stop_token stop);

    // Sample position of the next chunk's first sample.
    std::int64_t index = 0;

    const std::optional<double>& origin() const { return origin_; }

  private:
    Pacing pacing_;
    std::shared_ptr<PipelineClock> clock_;
    std::optional<double> origin_;
};

}  // namespace OrvoAudio
