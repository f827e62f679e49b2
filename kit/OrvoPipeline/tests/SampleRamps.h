#pragma once
// Audio whose every sample is its own position (offset by a start), so a test
// can see which samples a stage kept, dropped, delayed or reordered.

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

namespace orvo_test {

// `n` samples counting up from `from`.
inline std::vector<float> ramp(std::size_t n, float from = 0) {
    std::vector<float> out(n);
    std::iota(out.begin(), out.end(), from);
    return out;
}

// The `count` samples of a stream from sample `from` on, each holding its own
// index, so the samples a stage hands on tell which stretch they came from.
inline std::vector<float> indexed(std::int64_t from, std::int64_t count) {
    std::vector<float> v(static_cast<std::size_t>(count));
    std::iota(v.begin(), v.end(), static_cast<float>(from));
    return v;
}

}  // namespace orvo_test
