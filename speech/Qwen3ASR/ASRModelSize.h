#pragma once
// The two recognizer sizes and what a checkpoint id says about size and bit
// width (the configuration of a model follows from its id alone).

#include "Qwen3ASR/Qwen3ASRConfig.h"

#include <cstdint>
#include <string_view>

namespace Qwen3ASR {

enum class ASRModelSize { small, large };

namespace ASRModelSizes {

std::string_view defaultModelId(ASRModelSize size);
const Qwen3AudioEncoderConfig& audioConfig(ASRModelSize size);
const TextDecoderConfig& textConfig(ASRModelSize size);
// 5 and 8 bits pick those presets; any other width the 4-bit one.
const TextDecoderConfig& textConfig(ASRModelSize size, std::int64_t bits);

// large when the id holds "1.7B" or "1.7b".
ASRModelSize detect(std::string_view modelId);
// First of "8bit"/"8-bit", "5bit"/"5-bit", "4bit"/"4-bit" in the lower-cased
// id; else 8 for large and 4 for small.
std::int64_t detectBits(std::string_view modelId);

}  // namespace ASRModelSizes

}  // namespace Qwen3ASR
