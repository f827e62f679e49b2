/*
 * Maps a model size to its default id and configuration presets, and reads size and bit width back
 * out of an id by substring search. A loader can pass the results of detect and detectBits to the
 * two-argument textConfig to get the matching decoder preset.
 */
#include "Qwen3ASR/ASRModelSize.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace Qwen3ASR::ASRModelSizes {

std::string_view defaultModelId(ASRModelSize size) {
    return size == ASRModelSize::large ? "kestrova/Qwen3-ASR-1.7B-MLX-8bit"
                                       : "kestrova/Qwen3-ASR-0.6B-MLX-4bit";
}

const Qwen3AudioEncoderConfig& audioConfig(ASRModelSize size) {
    return size == ASRModelSize::large ? Qwen3AudioEncoderConfig::large
                                       : Qwen3AudioEncoderConfig::small;
}

// Takes the 4-bit preset for both sizes; a checkpoint of another width needs the two-argument
// form.
const TextDecoderConfig& textConfig(ASRModelSize size) {
    return textConfig(size, 4);
}

const TextDecoderConfig& textConfig(ASRModelSize size, std::int64_t bits) {
    const bool large = size == ASRModelSize::large;
    if (bits == 5) return large ? TextDecoderConfig::large5bit : TextDecoderConfig::small5bit;
    if (bits == 8) return large ? TextDecoderConfig::large8bit : TextDecoderConfig::small8bit;
    return large ? TextDecoderConfig::large : TextDecoderConfig::small;
}

// An id without the marker, even an empty one, counts as small.
ASRModelSize detect(std::string_view modelId) {
    const bool large = modelId.find("1.7B") != std::string_view::npos ||
                       modelId.find("1.7b") != std::string_view::npos;
    return large ? ASRModelSize::large : ASRModelSize::small;
}

std::int64_t detectBits(std::string_view modelId) {
    std::string lower(modelId);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto holds = [&](const char* a, const char* b) {
        return lower.find(a) != std::string::npos || lower.find(b) != std::string::npos;
    };
    // The order decides when an id names several widths: one with both "4bit" and "8bit" gives 8.
    if (holds("8bit", "8-bit")) return 8;
    if (holds("5bit", "5-bit")) return 5;
    if (holds("4bit", "4-bit")) return 4;
    return detect(modelId) == ASRModelSize::large ? 8 : 4;
}

}  // namespace Qwen3ASR::ASRModelSizes
