#include "OrvoAudio/Clock.h"

namespace OrvoAudio {

void SystemClock::sleep(double deadline, std::stop_token stop) {
    const double remaining = deadline - now();
    // Also catches NaN, which the underlying wait cannot take.
    if (!(remaining > 0)) return;
    base_.sleep(deadline + origin_, stop);
}

}  // namespace OrvoAudio
