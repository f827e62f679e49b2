/*
 * Checks how a forced aligner's variant is chosen. A usable quantize_config.json in the model
 * folder decides first, then markers in the model id, and 4-bit is the last resort. Raw values and
 * the text decoder settings that follow from a variant are covered as well.
 */
#include "Qwen3ASR/ForcedAlignerVariant.h"
#include "Qwen3TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Qwen3ASR {
namespace {

using namespace ForcedAlignerVariants;
using V = ForcedAlignerVariant;

TEST(ForcedAlignerVariant, IdsNameVariants) {
    // Where an id carries several markers, bf16 wins over 8bit, and 8bit over 4bit, whatever comes
    // last in the name.
    const std::pair<const char*, std::optional<V>> cases[] = {
        {"kestrova/Qwen3-ForcedAligner-0.6B-4bit", V::mlx4bit},
        {"kestrova/Qwen3-ForcedAligner-0.6B-5bit", V::mlx5bit},
        {"kestrova/Qwen3-ForcedAligner-0.6B-8bit", V::mlx8bit},
        {"kestrova/Qwen3-ForcedAligner-0.6B-bf16", V::bf16},
        {"someone/aligner-float", V::bf16},
        {"someone/aligner-bf16-8bit", V::bf16},
        {"someone/aligner-8bit-4bit", V::mlx8bit},
        {"someone/aligner-5bit", V::mlx5bit},
        {"someone/aligner-8BIT", std::nullopt},  // case-sensitive
        {"someone/aligner", std::nullopt},
    };
    for (const auto& [id, variant] : cases) EXPECT_EQ(detect(id), variant) << id;
    for (V v : {V::mlx4bit, V::mlx5bit, V::mlx8bit, V::bf16}) {
        EXPECT_EQ(forcedAlignerVariantFromRawValue(rawValue(v)), v);
    }
    EXPECT_EQ(forcedAlignerVariantFromRawValue("kestrova/Qwen3-ForcedAligner-0.6B"), std::nullopt);
    EXPECT_EQ(textConfig(V::mlx8bit), TextDecoderConfig::small8bit);
    EXPECT_EQ(textConfig(V::bf16), TextDecoderConfig::small);
    EXPECT_TRUE(usesFloatTextDecoder(V::bf16));
    EXPECT_FALSE(usesFloatTextDecoder(V::mlx5bit));
}

TEST(ForcedAlignerVariant, QuantizeConfigOverridesTheIdOrFallsBack) {
    testing::TemporaryFolder folder;
    const auto write = [&](const std::string& text) {
        // Opening the stream truncates the file, so each write replaces the previous
        // configuration.
        std::ofstream(folder.path() / "quantize_config.json") << text;
    };
    EXPECT_EQ(resolve(folder.path(), "someone/aligner"), V::mlx4bit);  // no file, nothing named
    EXPECT_EQ(resolve(folder.path(), "someone/aligner-float"), V::bf16);
    write(R"({"quantization": {"bits": 8, "group_size": 64}})");
    EXPECT_EQ(resolve(folder.path(), "kestrova/Qwen3-ForcedAligner-0.6B-4bit"), V::mlx8bit);
    // Zero bits stands for unquantized weights and selects bf16; the unknown key beside it does no
    // harm.
    write(R"({"quantization": {"bits": 0}, "extra": 1})");
    EXPECT_EQ(detectPackaging(folder.path()), V::bf16);
    // None of these may decide: 3 bits matches no variant, "8" as text is not converted, and bits
    // outside quantization is not looked at. The id then settles it.
    const char* unusable[] = {
        R"({"quantization": {"bits": 3}})",
        R"({"quantization": {"bits": "8"}})",
        R"({"quantization": {"group_size": 64}})",
        R"({"bits": 8})",
        R"([1, 2])",
        "{broken",
    };
    for (const char* text : unusable) {
        write(text);
        EXPECT_EQ(detectPackaging(folder.path()), std::nullopt) << text;
        EXPECT_EQ(resolve(folder.path(), "someone/aligner-5bit"), V::mlx5bit) << text;
    }
    // A file past the size cap is not read.
    write(R"({"quantization": {"bits": 8}})" + std::string(70000, ' '));
    // Trailing spaces leave the JSON valid, so without the cap this would give the 8-bit variant.
    EXPECT_EQ(detectPackaging(folder.path()), std::nullopt);
}

}  // namespace
}  // namespace Qwen3ASR
