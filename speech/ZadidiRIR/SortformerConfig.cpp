/*
 * Builds the diarizer presets and derives from a configuration the model's input length and bundle
 * file name. The presets share one helper that overrides selected defaults. Lengths are stored as
 * floats, so coreMLInputFrames first converts each to a whole frame count and then adds and
 * multiplies with overflow checks, stopping the process instead of returning a wrong size.
 */
#include "ZadidiRIR/SortformerConfig.h"

#include "Error/ProgrammingError.h"

#include <cmath>

namespace ZadidiRIR {

namespace {

// Arguments are positional and many share a type, so a swapped pair still compiles. Fields not set
// here, such as subsamplingFactor and fifoLen, keep the struct's defaults.
SortformerConfig preset(float chunk, float left, float right, std::int64_t predictionSubsampling,
                        std::int64_t cache, std::int64_t speakers, std::int64_t updatePeriod,
                        std::int64_t silenceFrames, std::string variant) {
    SortformerConfig config;
    config.chunkLenSeconds = chunk;
    config.leftContextSeconds = left;
    config.rightContextSeconds = right;
    config.predictionSubsamplingFactor = predictionSubsampling;
    config.spkcacheLen = cache;
    config.maxSpeakers = speakers;
    config.spkcacheUpdatePeriod = updatePeriod;
    config.spkcacheSilFramesPerSpk = silenceFrames;
    config.variantName = std::move(variant);
    return config;
}

// Signed overflow is undefined in C++, so the builtin detects it without performing it.
std::int64_t checkedAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        platform::programmingError("SortformerConfig: coreMLInputFrames overflows");
    }
    return sum;
}

}  // namespace

// 6.9 gives 6 and -0.5 gives 0; negative lengths within range are accepted. The range test comes
// first because converting an out-of-range float is undefined.
std::int64_t truncatedFrames(float value, const char* what) {
    // 2^63 is exactly representable; every float below it converts.
    if (!std::isfinite(value) || value >= 9.2233720368547758e18f ||
        value < -9.2233720368547758e18f) {
        platform::programmingError("SortformerConfig: ", what, " is not a usable frame count");
    }
    return static_cast<std::int64_t>(value);
}

SortformerConfig SortformerConfig::defaultConfig() {
    return preset(340, 1, 40, 8, 188, 4, 188, 3, "");
}

SortformerConfig SortformerConfig::balanced() {
    return preset(100, 1, 20, 8, 188, 4, 100, 3, "balanced");
}

SortformerConfig SortformerConfig::streaming() {
    return preset(6, 1, 7, 8, 188, 4, 32, 3, "streaming");
}

// Differs from streaming() only in its 8 speaker slots; the shared variant name gives both the
// same bundle file name.
SortformerConfig SortformerConfig::streamingUltra8() {
    return preset(6, 1, 7, 8, 188, 8, 32, 3, "streaming");
}

// Predictions come one per mel frame here, while the encoder's subsamplingFactor stays at 8.
SortformerConfig SortformerConfig::nemotron3Offline() {
    return preset(340, 0, 40, 1, 264, 8, 300, 1, "nemotron3-offline");
}

// The default preset gives (1 + 340 + 40) * 8 = 3048 mel frames, the streaming one (1 + 6 + 7) * 8
// = 112.
std::int64_t SortformerConfig::coreMLInputFrames() const {
    const std::int64_t frames =
        checkedAdd(checkedAdd(truncatedFrames(leftContextSeconds, "leftContextSeconds"),
                              truncatedFrames(chunkLenSeconds, "chunkLenSeconds")),
                   truncatedFrames(rightContextSeconds, "rightContextSeconds"));
    std::int64_t product = 0;
    if (__builtin_mul_overflow(frames, subsamplingFactor, &product)) {
        platform::programmingError("SortformerConfig: coreMLInputFrames overflows");
    }
    return product;
}

std::string SortformerConfig::coreMLModelFileName() const {
    if (variantName.empty()) return "Sortformer.mlmodelc";
    return "Sortformer_" + variantName + ".mlmodelc";
}

}  // namespace ZadidiRIR
