#pragma once
// What a sink of a test's sound server puts out: its monitor recorded at
// 48 kHz mono, and the level of one frequency in what was heard. Header
// only, for the tests that link the sound server's client already.

#include "PulseAudio/PulseContext.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

namespace platform::testing {

// Energy of one frequency (Goertzel), normalised so a full sine of
// amplitude a gives about a.
inline double amplitudeAt(const std::vector<float>& s, double hz, double rate) {
    const double w = 2 * std::numbers::pi * hz / rate;
    double s1 = 0, s2 = 0;
    for (float x : s) {
        const double s0 = x + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return s.empty() ? 0 : 2 * std::sqrt(power) / static_cast<double>(s.size());
}

// The level of one frequency as the median over 20 ms blocks. A sound
// server under load can drop or insert a few milliseconds between two
// chunks; the tone's phase then jumps and the whole-signal measure above
// falls by up to half, while each block still holds the level played.
inline double levelAt(const std::vector<float>& s, double hz, double rate) {
    const auto block = static_cast<std::size_t>(rate / 50);
    std::vector<double> levels;
    for (std::size_t at = 0; at + block <= s.size(); at += block) {
        levels.push_back(
            amplitudeAt(std::vector<float>(s.begin() + static_cast<std::ptrdiff_t>(at),
                                           s.begin() + static_cast<std::ptrdiff_t>(at + block)),
                        hz, rate));
    }
    if (levels.empty()) return amplitudeAt(s, hz, rate);
    const auto middle = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2);
    std::nth_element(levels.begin(), middle, levels.end());
    return *middle;
}

// Records a sink's monitor for as long as it lives. The test server's null
// sink keeps asking a low-latency stream for audio only while its monitor is
// recorded, so every test that plays runs one.
class SinkMonitor {
  public:
    static constexpr int rate = 48000;

    SinkMonitor(platform::pulse::PulseContext& context, const std::string& sink) {
        platform::pulse::RecordOptions options;
        options.sourceName = sink + ".monitor";
        options.rate = rate;
        options.channels = 1;
        options.fragmentFrames = 480;
        stream_ = context.record(options, [this](const platform::pulse::RecordBlock& block) {
            std::lock_guard lock(mutex_);
            samples_.insert(samples_.end(), block.samples, block.samples + block.frames);
        });
    }
    std::vector<float> samples() {
        std::lock_guard lock(mutex_);
        return samples_;
    }
    // The stretch of samples above `threshold`, from the first to the last.
    std::vector<float> loudPart(float threshold = 0.1f) { return loudOf(samples(), threshold); }
    // Whether at least `quiet` samples arrived after the last loud one: the
    // monitor lags the player, so a loud part measured earlier may still grow.
    bool settled(std::size_t quiet = 4800, float threshold = 0.1f) {
        const auto all = samples();
        for (std::size_t i = all.size(); i > 0; --i) {
            if (std::abs(all[i - 1]) > threshold) return all.size() - i >= quiet;
        }
        return false;
    }
    static std::vector<float> loudOf(const std::vector<float>& all, float threshold = 0.1f) {
        std::size_t first = all.size(), last = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (std::abs(all[i]) > threshold) {
                first = std::min(first, i);
                last = i;
            }
        }
        if (first >= last) return {};
        return std::vector<float>(all.begin() + static_cast<std::ptrdiff_t>(first),
                                  all.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    }
    // What arrived from sample `from` on.
    static std::vector<float> tail(const std::vector<float>& s, std::size_t from) {
        return std::vector<float>(s.begin() + static_cast<std::ptrdiff_t>(std::min(from, s.size())),
                                  s.end());
    }

  private:
    std::mutex mutex_;
    std::vector<float> samples_;
    std::unique_ptr<platform::pulse::RecordStream> stream_;
};

}  // namespace platform::testing
