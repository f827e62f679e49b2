// A synthetic echo scene for the echo canceller's tests: a seeded white-noise
// reference, and a microphone that hears it through a short room response
// after a bulk delay, optionally with near-end talk on top.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace AmbrelAECFrontend::testing {

// Uniform noise in [-amplitude, amplitude] from a fixed generator, the same on
// every platform and library version.
inline std::vector<float> seededNoise(std::size_t count, std::uint64_t seed,
                                      float amplitude = 0.5f) {
    std::vector<float> out(count);
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (float& v : out) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const double unit = static_cast<double>(state >> 11) * 0x1p-53;
        v = static_cast<float>((2 * unit - 1) * amplitude);
    }
    return out;
}

// The short response the echo passes through beside its bulk delay.
inline const std::vector<float>& roomResponse() {
    static const std::vector<float> h = {0.6f, 0.25f, -0.12f, 0.07f, -0.03f, 0.015f};
    return h;
}

// The microphone's echo: reference through the response, `delay` samples late.
inline std::vector<float> echoOf(const std::vector<float>& reference, std::size_t delay) {
    const auto& h = roomResponse();
    std::vector<float> out(reference.size(), 0.0f);
    for (std::size_t n = 0; n < out.size(); ++n) {
        double sum = 0;
        for (std::size_t j = 0; j < h.size(); ++j)
            if (n >= delay + j) sum += static_cast<double>(h[j]) * reference[n - delay - j];
        out[n] = static_cast<float>(sum);
    }
    return out;
}

struct EchoScene {
    std::vector<float> reference, echo, nearEnd, microphone;
};

// Seconds of 16 kHz audio; the echo arrives `delay` samples late.
inline EchoScene echoScene(double seconds, std::size_t delay, std::uint64_t seed = 1) {
    const auto count = static_cast<std::size_t>(seconds * 16000);
    EchoScene scene;
    scene.reference = seededNoise(count, seed);
    scene.echo = echoOf(scene.reference, delay);
    scene.nearEnd.assign(count, 0.0f);
    scene.microphone = scene.echo;
    return scene;
}

// Energy ratio in dB of a over b over samples [begin, end).
inline double energyRatioDb(const std::vector<float>& a, const std::vector<float>& b,
                            std::size_t begin, std::size_t end) {
    double ea = 0, eb = 0;
    for (std::size_t i = begin; i < end; ++i) {
        ea += static_cast<double>(a[i]) * a[i];
        eb += static_cast<double>(b[i]) * b[i];
    }
    return 10.0 * std::log10(ea / eb);
}

}  // namespace AmbrelAECFrontend::testing
