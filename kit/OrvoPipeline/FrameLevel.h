#pragma once
// The level of one frame in dBFS as the noise floor and the clarity measure
// take it: squares summed and averaged in single precision, then
// 10 * log10(mean + 1e-12) in double, so digital silence is -120 dB.

#include <cmath>
#include <span>

namespace OrvoPipeline {

inline double frameLevelDB(std::span<const float> frame) {
    float sum = 0;
    for (float x : frame) sum += x * x;
    const float mean = sum / static_cast<float>(frame.size());
    return 10.0 * std::log10(static_cast<double>(mean) + 1e-12);
}

// The level stages' form: every step in single precision, 1e-12 included.
inline float frameLevelDBSingle(std::span<const float> frame) {
    float sum = 0;
    for (float x : frame) sum += x * x;
    return 10.0f * std::log10(sum / static_cast<float>(frame.size()) + 1e-12f);
}

}  // namespace OrvoPipeline
