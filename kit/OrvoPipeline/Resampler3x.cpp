#include "OrvoPipeline/Resampler3x.h"

#include "Error/ProgrammingError.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

namespace OrvoPipeline {

namespace {

// Every output is a float32 sum in ascending tap order, each product rounded
// before it is added. Outputs are computed `lanes` at a time, one lane per
// output, so the sums stay in registers while each lane keeps that order: the
// result is the same as summing one output after the other.
constexpr std::size_t lanes = 8;

// acc[l] += tap * x[l] for every lane.
inline void accumulate(float (&acc)[lanes], float tap, const float* x) {
    for (std::size_t l = 0; l < lanes; ++l) acc[l] += tap * x[l];
}

// One output alone: the sum of taps[t * stride] * newest[-t] for t ascending.
inline float dot(const float* taps, std::size_t stride, const float* newest, std::size_t count) {
    float acc = 0.0f;
    for (std::size_t t = 0; t < count; ++t)
        acc += taps[t * stride] * newest[-static_cast<std::ptrdiff_t>(t)];
    return acc;
}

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
    if (n > (std::numeric_limits<std::size_t>::max() - historyLength) / 3)
        platform::programmingError("Resampler3x: block too long");
    const std::size_t outputCount = 3 * n;

    // The zero-stuffed signal is non-zero only at every third position, and
    // only the taps congruent to k (mod 3) meet those positions for output k.
    // So output 3m + r is the sum over t of filter[r + 3t] * c[42 + m - t],
    // where c holds the signal's every third sample: the history's 42, then
    // the input with a gain of three (which makes up for the taps summing to 1).
    constexpr std::size_t kept = historyLength / 3;
    compact_.resize(kept + n);
    for (std::size_t q = 0; q < kept; ++q) compact_[q] = history_[3 * q];
    for (std::size_t i = 0; i < n; ++i) compact_[kept + i] = 3.0f * samples[i];

    const auto& h = filter();
    std::vector<float> output(outputCount);
    for (std::size_t r = 0; r < 3; ++r) {
        // 43 taps for phase 0 (0, 3, ..., 126), 42 for the others.
        const std::size_t count = (static_cast<std::size_t>(taps) - r + 2) / 3;
        const float* phaseTaps = h.data() + r;
        std::size_t m = 0;
        for (; m + lanes <= n; m += lanes) {
            float acc[lanes] = {};
            const float* newest = compact_.data() + kept + m;
            for (std::size_t t = 0; t < count; ++t) accumulate(acc, phaseTaps[3 * t], newest - t);
            for (std::size_t l = 0; l < lanes; ++l) output[3 * (m + l) + r] = acc[l];
        }
        for (; m < n; ++m) output[3 * m + r] = dot(phaseTaps, 3, compact_.data() + kept + m, count);
    }

    // The new history, the last 126 samples of the zero-stuffed signal:
    // every third one from c, zeros between.
    for (std::size_t q = 0; q < kept; ++q) {
        history_[3 * q] = compact_[n + q];
        history_[3 * q + 1] = 0.0f;
        history_[3 * q + 2] = 0.0f;
    }
    return output;
}

std::vector<float> Resampler3x::downsample(std::span<const float> samples) {
    const std::size_t n = samples.size();
    if (n > std::numeric_limits<std::size_t>::max() - historyLength)
        platform::programmingError("Resampler3x: block too long");

    working_.assign(history_.begin(), history_.end());
    working_.insert(working_.end(), samples.begin(), samples.end());

    // Outputs come from the inputs met at phase 0: i = first, first + 3, ...
    const std::size_t first = static_cast<std::size_t>((3 - phase_) % 3);
    const std::size_t outputCount = n > first ? (n - first + 2) / 3 : 0;
    phase_ = static_cast<int>((static_cast<std::size_t>(phase_) + n) % 3);

    // Successive outputs are three samples apart, so for one tap the lanes
    // read every third sample: split the signal into its three phases once,
    // and each tap reads `lanes` neighbouring samples of one of them.
    const std::size_t length = working_.size();
    const std::size_t perPhase = (length + 2) / 3;
    for (std::size_t s = 0; s < 3; ++s) phases_[s].resize(perPhase);
    for (std::size_t at = 0; at < length; ++at) phases_[at % 3][at / 3] = working_[at];

    const auto& h = filter();
    std::vector<float> output(outputCount);
    std::size_t q = 0;
    for (; q + lanes <= outputCount; q += lanes) {
        float acc[lanes] = {};
        // Output q reads working[newest - j] with newest = 126 + first + 3q.
        const std::size_t newest = historyLength + first + 3 * q;
        for (std::size_t j = 0; j < static_cast<std::size_t>(taps); ++j) {
            const std::size_t at = newest - j;
            accumulate(acc, h[j], phases_[at % 3].data() + at / 3);
        }
        std::copy(acc, acc + lanes, output.begin() + static_cast<std::ptrdiff_t>(q));
    }
    for (; q < outputCount; ++q) {
        output[q] = dot(h.data(), 1, working_.data() + historyLength + first + 3 * q, taps);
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
