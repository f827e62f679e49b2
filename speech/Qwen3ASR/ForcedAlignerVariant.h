#pragma once
// The four packagings of the forced aligner's checkpoint (three quantized
// widths and bf16), named by a model id or by the checkpoint's
// "quantize_config.json".

#include "Qwen3ASR/Qwen3ASRConfig.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace Qwen3ASR {

enum class ForcedAlignerVariant { mlx4bit, mlx5bit, mlx8bit, bf16 };

std::string_view rawValue(ForcedAlignerVariant variant);
std::optional<ForcedAlignerVariant> forcedAlignerVariantFromRawValue(std::string_view text);

namespace ForcedAlignerVariants {

const TextDecoderConfig& textConfig(ForcedAlignerVariant variant);
bool usesFloatTextDecoder(ForcedAlignerVariant variant);

// A raw value exactly, else the first of "bf16", "float", "8bit", "5bit",
// "4bit" the id holds (case-sensitive), else none.
std::optional<ForcedAlignerVariant> detect(std::string_view modelId);

// From "quantize_config.json" ({"quantization": {"bits": 0 | 4 | 5 | 8}}); none
// when the file is missing, larger than 64 KiB, unreadable or says anything else.
std::optional<ForcedAlignerVariant> detectPackaging(const std::filesystem::path& folder);

// The packaging when known, else what the id names, else mlx4bit.
ForcedAlignerVariant resolve(const std::filesystem::path& folder, std::string_view modelId);

}  // namespace ForcedAlignerVariants

}  // namespace Qwen3ASR
