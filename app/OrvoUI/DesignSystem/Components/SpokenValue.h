#pragma once
// The figures the indicators speak and fill by: a fraction as a whole
// percentage, truncated (levels, the playhead) or rounded with halves away
// from zero (progress), and the share of a bar a fraction fills. A value
// that is not a finite number speaks and fills as 0, and a percentage is
// held to +-1e9 before it becomes an integer, so no input reaches an
// undefined conversion.

#include <cstdint>

namespace OrvoUI::DesignSystem {

inline constexpr double spokenPercentLimit = 1e9;

// `fraction` x 100 truncated toward zero, not clamped to 0...100.
std::int64_t truncatedPercent(double fraction);
// `fraction` x 100 rounded to the nearest integer, halves away from zero.
std::int64_t roundedPercent(double fraction);
// `fraction` clamped to 0...1.
double fillFraction(double fraction);

}  // namespace OrvoUI::DesignSystem
