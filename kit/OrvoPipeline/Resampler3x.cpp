#include "OrvoPipeline/Resampler3x.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

namespace OrvoPipeline {

namespace {

// Modified Bessel function of the first kind, order zero, by its power series.
double besselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1;; ++k) {
        const double ratio = x / (2.0 * k);
        term *= ratio * ratio;
        sum += term;
        if (!(term > 1e-12 * sum)) break;
    }
    return sum;
}

std::array<float, Resampler3x::taps> makeFilter() {
    // Cut-off at 0.95 of the 16 kHz Nyquist frequency, in radians per 48 kHz sample.
    constexpr double cutoff = 0.95 * std::numbers::pi / 3.0;
    constexpr double beta = 8.0;
    constexpr int centre = Resampler3x::delay48k;
    const double i0Beta = besselI0(beta);

    std::array<double, Resampler3x::taps> taps{};
    double sum = 0.0;
    for (int i = 0; i < Resampler3x::taps; ++i) {
        const int n = i - centre;
        const double ideal =
            n == 0 ? cutoff / std::numbers::pi : std::sin(cutoff * n) / (std::numbers::pi * n);
        const double ratio = static_cast<double>(n) / centre;
        const double window =
            besselI0(beta * std::sqrt(std::max(0.0, 1.0 - ratio * ratio))) / i0Beta;
        taps[i] = ideal * window;
        sum += taps[i];
    }
    std::array<float, Resampler3x::taps> result{};
    for (int i = 0; i < Resampler3x::taps; ++i) result[i] = static_cast<float>(taps[i] / sum);
    return result;
}

}  // namespace

const std::array<float, Resampler3x::taps>& Resampler3x::filter() {
    static const std::array<float, taps> taps = makeFilter();
    return taps;
}

Resampler3x::Resampler3x(Direction direction)
    : direction_(direction), history_(historyLength, 0.0f) {}

std::vector<float> Resampler3x::process(std::span<const float> samples) {
    if (samples.empty()) return {};
    return direction_ == Direction::down ? downsample(samples) : upsample(samples);
}

std::vector<float> Resampler3x::upsample(std::span<const float> samples) {
    const std::size_t n = samples.size();
    if (n > (std::numeric_limits<std::size_t>::max() - historyLength) / 3) std::abort();
    const std::size_t outputCount = 3 * n;

    working_.assign(history_.begin(), history_.end());
    working_.resize(historyLength + outputCount, 0.0f);
    // Zero insertion with a gain of three makes up for the taps summing to 1.
    for (std::size_t i = 0; i < n; ++i) working_[historyLength + 3 * i] = 3.0f * samples[i];

    const auto& h = filter();
    std::vector<float> output(outputCount);
    for (std::size_t k = 0; k < outputCount; ++k) {
        // Only the taps congruent to k (mod 3) meet an inserted sample.
        const float* at = working_.data() + historyLength + k;
        float acc = 0.0f;
        for (std::size_t j = k % 3; j < static_cast<std::size_t>(taps); j += 3) {
            acc += h[j] * at[-static_cast<std::ptrdiff_t>(j)];
        }
        output[k] = acc;
    }
    keepHistory();
    return output;
}

std::vector<float> Resampler3x::downsample(std::span<const float> samples) {
    const std::size_t n = samples.size();
    if (n > std::numeric_limits<std::size_t>::max() - historyLength) std::abort();

    working_.assign(history_.begin(), history_.end());
    working_.insert(working_.end(), samples.begin(), samples.end());

    const auto& h = filter();
    std::vector<float> output;
    output.reserve(n / 3 + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const int current = phase_;
        phase_ = (phase_ + 1) % 3;
        if (current != 0) continue;
        const float* at = working_.data() + historyLength + i;
        float acc = 0.0f;
        for (std::size_t j = 0; j < static_cast<std::size_t>(taps); ++j) {
            acc += h[j] * at[-static_cast<std::ptrdiff_t>(j)];
        }
        output.push_back(acc);
    }
    keepHistory();
    return output;
}

void Resampler3x::keepHistory() {
    assert(working_.size() >= historyLength);
    std::copy(working_.end() - historyLength, working_.end(), history_.begin());
}

std::vector<float> Resampler3x::upsampleBlock(std::span<const float> samples) {
    if (samples.empty()) return {};
    constexpr std::size_t padding = delay48k / 3;
    std::vector<float> padded(samples.begin(), samples.end());
    padded.resize(samples.size() + padding, 0.0f);
    Resampler3x resampler(Direction::up);
    std::vector<float> converted = resampler.process(padded);
    return {converted.begin() + delay48k, converted.begin() + delay48k + 3 * samples.size()};
}

std::vector<float> Resampler3x::downsampleBlock(std::span<const float> samples) {
    if (samples.empty()) return {};
    constexpr std::size_t padding = delay48k / 3;
    const std::size_t kept = (samples.size() + 2) / 3;
    std::vector<float> padded(samples.begin(), samples.end());
    padded.resize(3 * (kept + padding), 0.0f);
    Resampler3x resampler(Direction::down);
    std::vector<float> converted = resampler.process(padded);
    assert(converted.size() == kept + padding);
    return {converted.begin() + padding, converted.end()};
}

}  // namespace OrvoPipeline
