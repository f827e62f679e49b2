#pragma once
// The units the tests count audio in: the pipeline's sample rate and the
// 20 ms frame its level stages measure.

#include <cstddef>

namespace orvo_test {

inline constexpr double rate = 16000;  // samples a second
inline constexpr std::size_t frame = 320;

}  // namespace orvo_test
