#include "OrvoUI/DesignSystem/Metrics.h"

#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <utility>

namespace OrvoUI::DesignSystem::Motion {

namespace {

// Where a spring released from 0 towards 1 is after `t` seconds.
double springPosition(double omega, double damping, double t) {
    if (damping < 1) {
        const double damped = omega * std::sqrt(1 - damping * damping);
        return 1 - std::exp(-damping * omega * t) *
                       (std::cos(damped * t) + damping * omega / damped * std::sin(damped * t));
    }
    if (damping == 1) return 1 - (1 + omega * t) * std::exp(-omega * t);
    const double root = omega * std::sqrt(damping * damping - 1);
    const double fast = -damping * omega - root;
    const double slow = -damping * omega + root;
    return 1 - (fast * std::exp(slow * t) - slow * std::exp(fast * t)) / (fast - slow);
}

constexpr double settledWithin = 0.001;
// A spring that has not settled by then (one without damping) stops there.
constexpr double longestSpring = 10;
constexpr double springStep = 1.0 / 1000;

// The last moment the spring is still farther than 0.1 % from its target,
// sampled at a millisecond.
double settledAfter(double omega, double damping) {
    double settled = 0;
    for (double t = 0; t <= longestSpring; t += springStep) {
        if (std::abs(springPosition(omega, damping, t) - 1) > settledWithin) settled = t;
    }
    return settled;
}

// Ten thousand samples cost a fifth of a millisecond, and every row of a
// long list asks for the same few springs several times as it is made.
double settledAfterOnce(double response, double damping) {
    static std::mutex mutex;
    static std::map<std::pair<double, double>, double> known;
    constexpr std::size_t mostKept = 256;
    const std::scoped_lock lock(mutex);
    const auto key = std::make_pair(response, damping);
    if (const auto found = known.find(key); found != known.end()) return found->second;
    if (known.size() >= mostKept) known.clear();
    const double settled = settledAfter(2 * std::numbers::pi / response, damping);
    known.emplace(key, settled);
    return settled;
}

}  // namespace

Animation panel(bool reduceMotion) {
    return {reduceMotion ? fast : standard, easeOut};
}

Transition rise(bool reduceMotion) {
    return {reduceMotion ? 0.0 : 8.0, true};
}

Animation spring(double response, double damping, bool still) {
    if (still || !(response > 0) || !std::isfinite(response)) return {0, easeOut};
    if (!(damping >= 0)) damping = 0;
    const double settled = settledAfterOnce(response, damping);
    Animation animation{std::min(settled + springStep, longestSpring), easeOut};
    if (damping < 1) {
        animation.easing.kind = Easing::Kind::overshoot;
        animation.easing.overshoot =
            std::exp(-damping * std::numbers::pi / std::sqrt(1 - damping * damping));
    }
    return animation;
}

}  // namespace OrvoUI::DesignSystem::Motion
