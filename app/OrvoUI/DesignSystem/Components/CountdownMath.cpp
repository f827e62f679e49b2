#include "OrvoUI/DesignSystem/Components/CountdownMath.h"

#include <algorithm>
#include <cmath>

namespace OrvoUI::DesignSystem {

namespace {

// The largest whole number of seconds shown: the ceiling is clamped before
// the conversion, which is undefined past the integer's range.
constexpr double mostSeconds = 9.0e18;
// Keeps a zero or negative length from dividing by zero.
constexpr double shortestWindow = 0.1;

}  // namespace

CountdownReading readCountdown(double start, double seconds, double now) {
    const double length = std::isfinite(seconds) ? seconds : 0;
    double remaining = length - (now - start);
    if (!(remaining >= 0)) remaining = 0;
    remaining = std::min(remaining, mostSeconds);
    return {
        .remaining = remaining,
        .progress = remaining / std::max(length, shortestWindow),
        .seconds = static_cast<std::int64_t>(std::min(std::ceil(remaining), mostSeconds)),
    };
}

}  // namespace OrvoUI::DesignSystem
