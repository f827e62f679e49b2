#pragma once
// Test support for the recognizer's networks: random parameters at sane
// scales, and a writer of tiny synthetic checkpoints with the exact keys of
// the real ones (one file or two shards, with or without "thinker.", kernels
// in either layout).

#include "AudioCommon/CheckpointConversion.h"
#include "MLXCommon/Layers.h"
#include "MLXCommon/Module.h"
#include "MLXCommon/Quantization.h"
#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/TokenizerProtocol.h"
#include "Qwen3ASR/CheckpointConverter.h"
#include "Qwen3ASR/Qwen3ASRConfig.h"
#include "Qwen3ASR/Qwen3AudioEncoder.h"
#include "Qwen3ASR/Qwen3TextModel.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <ATen/ATen.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace Qwen3ASR::testing {

// The shared self-removing folder, named after this module's tests.
struct TemporaryFolder : ::platform::testing::TemporaryFolder {
    TemporaryFolder() : ::platform::testing::TemporaryFolder("orvo-qwen3") {}
};

// Quantized layers get a random float matrix quantized at their width; norm
// weights sit near 1; other tensors are scaled by 1 / sqrt(fan-in).
inline void randomizeParameters(MLXCommon::Module& root, std::uint64_t seed) {
    at::manual_seed(seed);
    for (auto& [path, module] : root.namedModules()) {
        if (auto* linear = dynamic_cast<MLXCommon::QuantizedLinear*>(module)) {
            const std::int64_t rows = linear->weight().size(0);
            const std::int64_t inputs = linear->weight().size(1) * 32 / linear->bits();
            MLXCommon::QuantizedTensor q = MLXCommon::quantize(
                at::randn({rows, inputs}) / std::sqrt(static_cast<double>(inputs)),
                linear->groupSize(), linear->bits());
            linear->updateParameters(
                {{"weight", q.weight}, {"scales", q.scales}, {"biases", q.biases}});
        } else if (auto* table = dynamic_cast<MLXCommon::PreQuantizedEmbedding*>(module)) {
            MLXCommon::QuantizedTensor q =
                MLXCommon::quantize(at::randn({table->embeddingCount(), table->dimensions()}),
                                    table->groupSize(), table->bits());
            table->updateParameters(
                {{"weight", q.weight}, {"scales", q.scales}, {"biases", q.biases}});
        }
    }
    for (auto& [name, tensor] : root.namedParameters()) {
        if (!at::isFloatingType(tensor.scalar_type())) continue;
        if (name.ends_with(".scales") || name.ends_with(".biases")) continue;
        const bool norm = name.find("norm") != std::string::npos ||
                          name.find("ln_post") != std::string::npos ||
                          name.find("layernorm") != std::string::npos;
        if (norm) {
            tensor.copy_(at::randn(tensor.sizes()) * 0.1 + (name.ends_with("weight") ? 1.0 : 0.0));
        } else {
            const std::int64_t fanIn = tensor.dim() == 1 ? 1 : tensor.numel() / tensor.size(0);
            tensor.copy_(at::randn(tensor.sizes()) / std::sqrt(static_cast<double>(fanIn)));
        }
    }
}

struct CheckpointLayout {
    bool thinker = false;         // every key behind "thinker."
    bool pytorchKernels = false;  // encoder kernels [out, in, 3, 3]
    bool twoShards = false;       // keys split over two numbered shards
};

struct CheckpointComponent {
    std::string prefix;  // "audio_tower.", "model." or "lm_head."
    const MLXCommon::Module* module;
};

// The checkpoint's tensors, keyed as the file holds them; int32 words are
// written as U32.
inline MLXCommon::TensorMap checkpointTensors(const std::vector<CheckpointComponent>& components,
                                              const CheckpointLayout& layout) {
    MLXCommon::TensorMap tensors;
    for (const CheckpointComponent& component : components) {
        for (auto [name, tensor] : component.module->namedParameters()) {
            if (layout.pytorchKernels && tensor.dim() == 4) tensor = tensor.permute({0, 3, 1, 2});
            tensors[(layout.thinker ? "thinker." : "") + component.prefix + name] = tensor;
        }
    }
    return tensors;
}

inline void writeCheckpoint(const std::filesystem::path& folder,
                            const MLXCommon::TensorMap& tensors, bool twoShards) {
    std::filesystem::create_directories(folder);
    std::vector<MLXCommon::TensorMap> shards(twoShards ? 2 : 1);
    std::vector<std::set<std::string>> words(shards.size());
    std::size_t index = 0;
    for (const auto& [name, tensor] : tensors) {
        const std::size_t shard = index++ % shards.size();
        shards[shard][name] = tensor;
        if (tensor.scalar_type() == at::kInt) words[shard].insert(name);
    }
    for (std::size_t s = 0; s < shards.size(); ++s) {
        const std::string file =
            twoShards ? "model-0000" + std::to_string(s + 1) + "-of-00002.safetensors"
                      : "model.safetensors";
        MLXCommon::writeSafeTensors(folder / file, shards[s], {}, words[s]);
    }
}

inline void writeCheckpoint(const std::filesystem::path& folder,
                            const std::vector<CheckpointComponent>& components,
                            const CheckpointLayout& layout = {}) {
    writeCheckpoint(folder, checkpointTensors(components, layout), layout.twoShards);
}

// True when every layer reads its queries, keys and values, and its gate and
// up projections, from one joined matrix each: the parts then share memory.
inline bool projectionsJoined(const Qwen3TextModel& decoder) {
    auto weightOf = [](MLXCommon::Module& layer, const char* block, const char* part) {
        return layer.child(block)->child(part)->parameter("weight").storage();
    };
    for (const auto& layer : decoder.layers()) {
        const auto query = weightOf(*layer, "self_attn", "q_proj");
        const auto gate = weightOf(*layer, "mlp", "gate_proj");
        if (!query.is_alias_of(weightOf(*layer, "self_attn", "k_proj")) ||
            !query.is_alias_of(weightOf(*layer, "self_attn", "v_proj")) ||
            !gate.is_alias_of(weightOf(*layer, "mlp", "up_proj"))) {
            return false;
        }
    }
    return !decoder.layers().empty();
}

inline TextDecoderConfig tinyDecoderConfig(std::int64_t bits) {
    TextDecoderConfig config;
    config.vocabSize = 300;
    config.hiddenSize = 128;
    config.numLayers = 2;
    config.numHeads = 4;
    config.numKVHeads = 2;
    config.headDim = 32;
    config.intermediateSize = 256;
    config.ropeTheta = 10000.0f;
    config.bits = bits;
    return config;
}

inline Qwen3AudioEncoderConfig tinyEncoderConfig(std::int64_t outputDim = 128) {
    Qwen3AudioEncoderConfig config;
    config.dModel = 64;
    config.encoderAttentionHeads = 2;
    config.encoderFFNDim = 128;
    config.encoderLayers = 2;
    config.outputDim = outputDim;
    config.downsampleHiddenSize = 8;
    config.convOutInputDim = 8 * 16;
    return config;
}

// The aligner's decoder at a width of 64 over the real vocabulary, so that
// the prompt's ids index the table.
inline TextDecoderConfig tinyAlignerDecoderConfig(std::int64_t bits) {
    TextDecoderConfig config = tinyDecoderConfig(bits);
    config.vocabSize = 151936;
    config.hiddenSize = 64;
    config.numHeads = 2;
    config.numKVHeads = 1;
    return config;
}

// A chirp-like test signal for the aligners, the same in every test.
inline std::vector<float> tone(std::size_t n) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = 0.3f * std::sin(0.07f * i) + 0.1f * std::sin(0.31f * i + 0.002f * i * i / 1000.0f);
    return x;
}

inline TextDecoderConfig realVocabularyConfig() {
    TextDecoderConfig config = tinyDecoderConfig(4);
    config.vocabSize = 151936;  // prompt ids index the table
    return config;
}

// A tiny recognizer checkpoint in two shards: the encoder of
// tinyEncoderConfig() and the 4-bit decoder of realVocabularyConfig().
inline void writeTinyRecognizer(const std::filesystem::path& folder) {
    Qwen3AudioEncoder encoder(tinyEncoderConfig());
    QuantizedTextModel decoder(realVocabularyConfig());
    randomizeParameters(encoder, 31);
    randomizeParameters(decoder, 32);
    // A small token table, so that the audio, not the last prompt token,
    // decides what comes next.
    MLXCommon::PreQuantizedEmbedding& table = decoder.embedTokens();
    MLXCommon::QuantizedTensor small =
        MLXCommon::quantize(at::randn({table.embeddingCount(), table.dimensions()}) * 0.05,
                            table.groupSize(), table.bits());
    table.updateParameters(
        {{"weight", small.weight}, {"scales", small.scales}, {"biases", small.biases}});
    writeCheckpoint(folder, {{"audio_tower.", &encoder}, {"model.", &decoder}},
                    CheckpointLayout{false, false, true});
}

inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A checkpoint as its publisher ships it: bf16 float weights, every key
// behind "thinker.", kernels [out, in, 3, 3], the tied head written out,
// one file or two shards with their index, and the tokenizer beside it.
struct PublisherCheckpoint {
    MLXCommon::TensorMap tensors;  // as written

    PublisherCheckpoint(const std::filesystem::path& folder, AudioCommon::CheckpointKind kind,
                        bool shards, std::uint64_t seed) {
        const bool aligner = kind == AudioCommon::CheckpointKind::forcedAligner;
        Qwen3AudioEncoder encoder(testing::tinyEncoderConfig(aligner ? 64 : 128));
        FloatTextModel decoder(aligner ? testing::tinyAlignerDecoderConfig(0)
                                       : testing::tinyDecoderConfig(0));
        testing::randomizeParameters(encoder, seed);
        testing::randomizeParameters(decoder, seed + 1);
        for (auto [name, tensor] : encoder.namedParameters()) {
            if (tensor.dim() == 4) tensor = tensor.permute({0, 3, 1, 2});
            tensors["thinker.audio_tower." + name] = tensor.to(at::kBFloat16).contiguous();
        }
        for (const auto& [name, tensor] : decoder.namedParameters())
            tensors["thinker.model." + name] = tensor.to(at::kBFloat16).contiguous();
        if (aligner) {
            tensors["thinker.lm_head.weight"] =
                (at::randn({tinyClasses, 64}) * 0.1).to(at::kBFloat16);
            tensors["thinker.lm_head.bias"] = (at::randn({tinyClasses}) * 0.1).to(at::kBFloat16);
        } else {
            tensors["thinker.lm_head.weight"] = tensors["thinker.model.embed_tokens.weight"];
        }
        std::filesystem::create_directories(folder);
        if (shards) {
            MLXCommon::TensorMap first;
            MLXCommon::TensorMap second;
            nlohmann::json map = nlohmann::json::object();
            std::size_t index = 0;
            for (const auto& [name, tensor] : tensors) {
                const bool one = index++ % 2 == 0;
                (one ? first : second)[name] = tensor;
                map[name] =
                    one ? "model-00001-of-00002.safetensors" : "model-00002-of-00002.safetensors";
            }
            MLXCommon::writeSafeTensors(folder / "model-00001-of-00002.safetensors", first);
            MLXCommon::writeSafeTensors(folder / "model-00002-of-00002.safetensors", second);
            writeText(folder / "model.safetensors.index.json",
                      nlohmann::json({{"metadata", nlohmann::json::object()}, {"weight_map", map}})
                          .dump());
        } else {
            MLXCommon::writeSafeTensors(folder / "model.safetensors", tensors);
        }
        writeText(folder / "config.json", "{}");
        writeText(folder / "vocab.json", R"({"a": 0, "b": 1})");
        writeText(folder / "merges.txt", "#version: 0.2\n");
        writeText(folder / "tokenizer_config.json", "{}");
    }

    static constexpr std::int64_t tinyClasses = 40;

    at::Tensor operator[](const std::string& key) const { return tensors.at(key); }
};

// One id per byte; the words in `silent` encode to nothing. Records its calls.
class ByteTokenizer final : public MLXCommon::TokenizerProtocol {
  public:
    std::set<std::string> silent;
    mutable std::vector<std::string> calls;

    std::vector<std::int64_t> encode(const std::string& text) const override {
        calls.push_back(text);
        if (silent.count(text)) return {};
        std::vector<std::int64_t> ids;
        for (unsigned char c : text) ids.push_back(c);
        return ids;
    }
    std::string decode(const std::vector<std::int64_t>&) const override { return {}; }
};

// The converter as the app runs it, with the loaders' lines kept off the
// test's output.
inline void convertQuietly(const AudioCommon::CheckpointConversion& request,
                           const AudioCommon::ConversionProgress& progress, std::stop_token stop) {
    ::testing::internal::CaptureStdout();
    try {
        CheckpointConverter::convert(request, progress, std::move(stop));
    } catch (...) {
        (void)::testing::internal::GetCapturedStdout();
        throw;
    }
    (void)::testing::internal::GetCapturedStdout();
}

}  // namespace Qwen3ASR::testing
