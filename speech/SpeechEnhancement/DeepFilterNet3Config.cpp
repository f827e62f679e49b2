/*
 * Holds the shared default settings and derives the smoothing factor from hop, rate and time
 * constant.
 */
#include "SpeechEnhancement/DeepFilterNet3Config.h"

#include <cmath>

namespace SpeechEnhancement {

const DeepFilterNet3Config& DeepFilterNet3Config::defaultConfig() {
    static const DeepFilterNet3Config config{};
    return config;
}

float DeepFilterNet3Config::normAlpha() const {
    const float decay =
        std::exp(-static_cast<float>(hopSize) / static_cast<float>(sampleRate) / normTau);
    // With the defaults the decay is exp(-0.01), about 0.99005, and the first pass, at three
    // decimals, gives 0.99.
    for (float precision = 1000.0f; std::isfinite(precision); precision *= 10.0f) {
        const float rounded = std::round(decay * precision) / precision;
        if (rounded < 1.0f) return rounded;
    }
    return decay;
}

}  // namespace SpeechEnhancement
