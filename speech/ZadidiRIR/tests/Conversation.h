#pragma once
// Test audio for the end-to-end diarizers: two "voices" (a low and a high
// tone with some noise) and pauses, each `partSamples` long in turn, so a
// stand-in network's slots switch on and off.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace ZadidiRIR::testing {

inline std::vector<float> conversation(std::size_t count, std::uint32_t seed = 5,
                                       std::size_t partSamples = 11000) {
    std::vector<float> x(count);
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float hiss = (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 0.02f;
        const std::size_t part = (i / partSamples) % 3;
        const double t = static_cast<double>(i) / 16000.0;
        const double tone = part == 0   ? 0.6 * std::sin(2 * std::numbers::pi * 220 * t)
                            : part == 1 ? 0.4 * std::sin(2 * std::numbers::pi * 2400 * t)
                                        : 0.0;
        x[i] = static_cast<float>(tone) + hiss;
    }
    return x;
}

}  // namespace ZadidiRIR::testing
