#pragma once
// What the undo ring shows at one moment of its window: the time left, the
// share of the circle still drawn and the whole seconds it reads.

#include <cstdint>

namespace OrvoUI::DesignSystem {

struct CountdownReading {
    double remaining = 0;  // seconds, never below 0 nor undefined
    double progress = 0;   // above 1 on a clock read before the window opened
    std::int64_t seconds = 0;

    bool operator==(const CountdownReading&) const = default;
};

// `start` and `now` on one clock; a length that is no finite number counts
// as 0, so the ring is empty.
CountdownReading readCountdown(double start, double seconds, double now);

}  // namespace OrvoUI::DesignSystem
