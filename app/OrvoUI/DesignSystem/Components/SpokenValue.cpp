#include "OrvoUI/DesignSystem/Components/SpokenValue.h"

#include <algorithm>
#include <cmath>

namespace OrvoUI::DesignSystem {

namespace {

// The percentage as a double that converts to an integer without fault.
double heldPercent(double fraction) {
    if (!std::isfinite(fraction)) return 0;
    return std::clamp(fraction * 100, -spokenPercentLimit, spokenPercentLimit);
}

}  // namespace

std::int64_t truncatedPercent(double fraction) {
    return static_cast<std::int64_t>(std::trunc(heldPercent(fraction)));
}

std::int64_t roundedPercent(double fraction) {
    return static_cast<std::int64_t>(std::round(heldPercent(fraction)));
}

double fillFraction(double fraction) {
    if (!std::isfinite(fraction)) return 0;
    return std::clamp(fraction, 0.0, 1.0);
}

}  // namespace OrvoUI::DesignSystem
