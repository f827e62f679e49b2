/*
 * Keeps each preset as a function-local static, built on the first call and shared by reference
 * afterwards.
 */
#include "ZadidiRIR/VADConfig.h"

namespace ZadidiRIR {

const VADConfig& VADConfig::defaultConfig() {
    static const VADConfig preset{};
    return preset;
}

const VADConfig& VADConfig::sileroDefault() {
    // Positional values, so they must follow the field order of VADConfig.
    static const VADConfig preset{0.5f, 0.35f, 0.25f, 0.1f, 0.032f, 1.0f};
    return preset;
}

const SegmentationConfig& SegmentationConfig::defaultConfig() {
    static const SegmentationConfig preset;
    return preset;
}

const TurnCompletionConfig& TurnCompletionConfig::defaultConfig() {
    static const TurnCompletionConfig preset{};
    return preset;
}

}  // namespace ZadidiRIR
