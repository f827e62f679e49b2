/*
 * Maps the four aligner variants to their model ids and decoder presets, and works out which
 * variant a checkpoint is. One table serves both directions of the id lookup. resolve asks
 * detectPackaging first, which reads the bit width from the checkpoint folder, then detect, which
 * judges by the model id alone, and last falls back to mlx4bit. An unreadable or unexpected
 * configuration counts as no answer, so control passes on to the id.
 */
#include "Qwen3ASR/ForcedAlignerVariant.h"

#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace Qwen3ASR {

namespace {

// Each variant and each text occurs once, so the linear searches below give the same answer in
// both directions.
constexpr std::array<std::pair<ForcedAlignerVariant, std::string_view>, 4> rawValues{{
    {ForcedAlignerVariant::mlx4bit, "kestrova/Qwen3-ForcedAligner-0.6B-4bit"},
    {ForcedAlignerVariant::mlx5bit, "kestrova/Qwen3-ForcedAligner-0.6B-5bit"},
    {ForcedAlignerVariant::mlx8bit, "kestrova/Qwen3-ForcedAligner-0.6B-8bit"},
    {ForcedAlignerVariant::bf16, "kestrova/Qwen3-ForcedAligner-0.6B-bf16"},
}};

// In bytes: a file of exactly 65536 is still read, one of 65537 is not.
constexpr std::uintmax_t largestQuantizeConfig = 64 * 1024;

}  // namespace

std::string_view rawValue(ForcedAlignerVariant variant) {
    for (const auto& [value, text] : rawValues) {
        if (value == variant) return text;
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; the
    // caller then gets an empty view.
    return {};
}

std::optional<ForcedAlignerVariant> forcedAlignerVariantFromRawValue(std::string_view text) {
    for (const auto& [value, raw] : rawValues) {
        if (raw == text) return value;
    }
    return std::nullopt;
}

namespace ForcedAlignerVariants {

const TextDecoderConfig& textConfig(ForcedAlignerVariant variant) {
    switch (variant) {
        case ForcedAlignerVariant::mlx5bit:
            return TextDecoderConfig::small5bit;
        case ForcedAlignerVariant::mlx8bit:
            return TextDecoderConfig::small8bit;
        // Both use the small preset, whose bits field is 4, so that field cannot tell bf16 from
        // mlx4bit; usesFloatTextDecoder does.
        case ForcedAlignerVariant::mlx4bit:
        case ForcedAlignerVariant::bf16:
            break;
    }
    return TextDecoderConfig::small;
}

bool usesFloatTextDecoder(ForcedAlignerVariant variant) {
    return variant == ForcedAlignerVariant::bf16;
}

std::optional<ForcedAlignerVariant> detect(std::string_view modelId) {
    if (auto exact = forcedAlignerVariantFromRawValue(modelId)) return exact;
    const auto holds = [&](std::string_view part) {
        return modelId.find(part) != std::string_view::npos;
    };
    // The order decides for ids that hold several marks: "x-4bit-bf16" gives bf16, not mlx4bit.
    if (holds("bf16") || holds("float")) return ForcedAlignerVariant::bf16;
    if (holds("8bit")) return ForcedAlignerVariant::mlx8bit;
    if (holds("5bit")) return ForcedAlignerVariant::mlx5bit;
    if (holds("4bit")) return ForcedAlignerVariant::mlx4bit;
    return std::nullopt;
}

std::optional<ForcedAlignerVariant> detectPackaging(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "quantize_config.json";
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (error || size > largestQuantizeConfig) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) return std::nullopt;
    // The last argument turns parse exceptions off; malformed text comes back as a discarded
    // value, tested next.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    const auto quantization = json.find("quantization");
    if (quantization == json.end() || !quantization->is_object()) return std::nullopt;
    const auto bits = quantization->find("bits");
    // A fractional literal such as 4.0 is not an integer to the library and gives no variant.
    if (bits == quantization->end() || !bits->is_number_integer()) return std::nullopt;
    switch (bits->get<std::int64_t>()) {
        case 0:
            return ForcedAlignerVariant::bf16;
        case 4:
            return ForcedAlignerVariant::mlx4bit;
        case 5:
            return ForcedAlignerVariant::mlx5bit;
        case 8:
            return ForcedAlignerVariant::mlx8bit;
        default:
            return std::nullopt;
    }
}

ForcedAlignerVariant resolve(const std::filesystem::path& folder, std::string_view modelId) {
    // The folder outranks the id: bits of 8 give mlx8bit even when the id says "4bit".
    if (auto packaged = detectPackaging(folder)) return *packaged;
    return detect(modelId).value_or(ForcedAlignerVariant::mlx4bit);
}

}  // namespace ForcedAlignerVariants

}  // namespace Qwen3ASR
