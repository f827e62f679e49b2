/*
 * Turns a sample position into a clock deadline and waits for it, unless the mode needs no
 * waiting.
 */
#include "OrvoAudio/Pacing.h"

#include "Error/ProgrammingError.h"

#include "Error/Error.h"

#include <cmath>

namespace OrvoAudio {

Pacing Pacing::realtime(double speed) {
    platform::precondition(speed > 0 && std::isfinite(speed),
                           "a real-time replay speed must be positive and finite");
    return {Kind::realtime, speed};
}

void PacedCursor::pace(std::int64_t untilSample, std::stop_token stop) {
    if (stop.stop_requested()) throw platform::CancellationError();
    if (pacing_.kind == Pacing::Kind::asFastAsPossible) return;
    if (!origin_) origin_ = clock_->now();
    // With origin 10 and speed 2, sample 32000 is due at 10 + 2 / 2 = 11.
    clock_->sleep(*origin_ + (static_cast<double>(untilSample) / 16000.0) / pacing_.speed, stop);
}

}  // namespace OrvoAudio
