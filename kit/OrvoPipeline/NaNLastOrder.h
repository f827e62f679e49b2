#pragma once
// A strict weak order on doubles that puts NaN after every number, so one
// unmeasurable time or level cannot break a sort (std::sort needs a strict
// weak order; plain < is none once NaN is present).

#include <cmath>

namespace OrvoPipeline {

inline bool lessNaNLast(double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

}  // namespace OrvoPipeline
