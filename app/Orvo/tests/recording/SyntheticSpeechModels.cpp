#include "SyntheticSpeechModels.h"

#include "AudioCommon/ConversionManifest.h"
#include "Community1TestBundle.h"
#include "MLXCommon/Layers.h"
#include "MLXCommon/Quantization.h"
#include "MLXCommon/SafeTensors.h"
#include "OrvoCapture/SpeechModels.h"
#include "Qwen3ASR/Qwen3ASRConfig.h"
#include "Qwen3ASR/Qwen3AudioEncoder.h"
#include "Qwen3ASR/Qwen3Decoding.h"
#include "Qwen3ASR/Qwen3TextModel.h"
#include "Qwen3TestSupport.h"
#include "SileroReference.h"
#include "ZadidiRIR/SegmentationModel.h"
#include "ZadidiRIR/WeSpeakerNetwork.h"

#include <ATen/ATen.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Orvo::testing {
namespace {

namespace fs = std::filesystem;
namespace Models = OrvoCapture::SpeechModels;

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Packed words drawn at random, with scales that give each row's values a
// spread of 1 / sqrt(inputs) around zero; far quicker than quantizing random
// floats at this size.
void randomQuantized(MLXCommon::Module& module, std::int64_t inputs, int bits) {
    const double levels = std::pow(2.0, bits) - 1;
    const double scale = std::sqrt(12.0) / (levels * std::sqrt(static_cast<double>(inputs)));
    at::Tensor words = module.parameter("weight");
    words.random_(-2147483647L, 2147483647L);
    module.parameter("scales").fill_(scale);
    module.parameter("biases").fill_(-levels / 2 * scale);
}

void randomizeRecognizer(MLXCommon::Module& root) {
    for (auto& [path, module] : root.namedModules()) {
        if (auto* linear = dynamic_cast<MLXCommon::QuantizedLinear*>(module))
            randomQuantized(*linear, linear->weight().size(1) * 32 / linear->bits(),
                            linear->bits());
        else if (auto* table = dynamic_cast<MLXCommon::PreQuantizedEmbedding*>(module))
            // Embeddings of unit spread.
            randomQuantized(*table, 1, table->bits());
    }
    for (auto& [name, tensor] : root.namedParameters()) {
        if (!at::isFloatingType(tensor.scalar_type())) continue;
        if (name.ends_with(".scales") || name.ends_with(".biases")) continue;
        const bool norm = name.find("norm") != std::string::npos ||
                          name.find("ln_post") != std::string::npos ||
                          name.find("layernorm") != std::string::npos;
        if (norm) {
            tensor.fill_(name.ends_with("weight") ? 1.0 : 0.0);
        } else {
            const std::int64_t fanIn = tensor.dim() == 1 ? 1 : tensor.numel() / tensor.size(0);
            tensor.normal_(0.0, 1.0 / std::sqrt(static_cast<double>(fanIn)));
        }
    }
}

// The line's words, at ids of the made-up words' range; "\u0120" is the
// byte-level form of a space.
constexpr std::array<std::pair<std::int64_t, std::string_view>, 2> lineWords{
    {{1000, "\u0120planning"}, {1001, "\u0120call"}}};

// A byte-level vocabulary: the printable ASCII characters, then one made-up
// word per id up to the special tokens, but for the line's words.
std::string vocabulary(std::int64_t size) {
    nlohmann::json vocab = nlohmann::json::object();
    std::int64_t id = 0;
    for (char c = '!'; c <= '~'; ++c) vocab[std::string(1, c)] = id++;
    for (; id < size; ++id) vocab["\u0120w" + std::to_string(id)] = id;
    for (const auto& [wordID, word] : lineWords) {
        vocab.erase("\u0120w" + std::to_string(wordID));
        vocab[std::string(word)] = wordID;
    }
    return vocab.dump();
}

// Greedy decoding of any audio, with any language or glossary, gives the
// line's words and then the end token. No decoder layer adds anything to
// the residual stream (their output projections are zero), so a position's
// hidden state is its token's embedding, normalised, and the logits are the
// embedding table (the tied head) times it. The prompt ends with the
// transcript's start token; it, the line's words and the end token make a
// chain whose k-th token has the embedding 4^k (b_k + b_(k+1)), over basis
// directions b_k in groups of their own, and every other embedding is zero.
// From the k-th token the previous one scores 4^(k-1), the token itself
// 2 * 4^k, the next one 4^(k+1) and every other token 0: the next one wins
// by a factor of two.
void chainDecoder(Qwen3ASR::QuantizedTextModel& decoder) {
    for (auto& [path, module] : decoder.namedModules()) {
        if (!path.ends_with("self_attn.o_proj") && !path.ends_with("mlp.down_proj")) continue;
        for (const char* name : {"weight", "scales", "biases"}) module->parameter(name).zero_();
    }
    MLXCommon::PreQuantizedEmbedding& table = decoder.embedTokens();
    for (const char* name : {"weight", "scales", "biases"}) table.parameter(name).zero_();
    std::vector<std::int64_t> chain{Qwen3ASR::Qwen3ASRTokens::asrTextTokenId};
    for (const auto& word : lineWords) chain.push_back(word.first);
    chain.push_back(Qwen3ASR::Qwen3ASRTokens::eosTokenId);
    const std::int64_t count = static_cast<std::int64_t>(chain.size());
    at::Tensor rows = at::zeros({count, table.dimensions()});
    for (std::int64_t k = 0; k < count; ++k) {
        const double scale = std::pow(4.0, static_cast<double>(k));
        rows[k][k * table.groupSize()] = scale;
        rows[k][(k + 1) * table.groupSize()] = scale;
    }
    const MLXCommon::QuantizedTensor packed =
        MLXCommon::quantize(rows, table.groupSize(), table.bits(), table.scales().scalar_type());
    const at::Tensor ids = at::tensor(chain, at::kLong);
    table.parameter("weight").index_copy_(0, ids, packed.weight.to(table.weight().scalar_type()));
    table.parameter("scales").index_copy_(0, ids, packed.scales);
    table.parameter("biases").index_copy_(0, ids, packed.biases.to(table.biases().scalar_type()));
}

// The model's folder as its conversion leaves it: the manifest, written
// last, lists every file of the folder at its size.
void markConverted(const fs::path& folder, const Models::Model& model) {
    AudioCommon::ConversionManifest manifest;
    manifest.sourceRepository = model.source->repository;
    manifest.converterVersion = AudioCommon::converterVersion(model.source->kind);
    manifest.bits = model.source->bits;
    for (const std::string& file : model.files) {
        if (file == AudioCommon::ConversionManifest::fileName) continue;
        manifest.files.push_back({file, static_cast<std::int64_t>(fs::file_size(folder / file))});
    }
    AudioCommon::writeConversionManifest(folder, manifest);
}

void writeRecognizer(const fs::path& folder) {
    const Qwen3ASR::TextDecoderConfig& text = Qwen3ASR::TextDecoderConfig::small8bit;
    {
        Qwen3ASR::Qwen3AudioEncoder encoder(Qwen3ASR::Qwen3AudioEncoderConfig::small);
        Qwen3ASR::QuantizedTextModel decoder(text);
        at::manual_seed(11);
        randomizeRecognizer(encoder);
        randomizeRecognizer(decoder);
        chainDecoder(decoder);
        Qwen3ASR::testing::writeCheckpoint(folder,
                                           {{"audio_tower.", &encoder}, {"model.", &decoder}});
    }
    writeText(folder / "config.json", "{}");
    writeText(folder / "merges.txt", "#version: 0.2\n");
    writeText(folder / "tokenizer_config.json", "{}");
    writeText(folder / "vocab.json", vocabulary(Qwen3ASR::Qwen3ASRTokens::padTokenId));
    markConverted(folder, Models::asr());
}

// Normal values scaled by fan-in, so activations stay of order one.
MLXCommon::TensorMap networkWeights(const MLXCommon::Module& network, std::uint64_t seed) {
    at::manual_seed(seed);
    MLXCommon::TensorMap weights;
    for (const auto& [name, tensor] : network.namedParameters()) {
        const double fan =
            tensor.dim() > 1 ? static_cast<double>(tensor.numel() / tensor.size(0)) : 4.0;
        weights[name] = at::randn(tensor.sizes(), at::kFloat) / std::sqrt(fan);
    }
    return weights;
}

void writeSpeakerNetworks(const fs::path& folder) {
    writeText(folder / "config.json", ZadidiRIR::testing::linuxBundleManifest);
    const MLXCommon::TensorMap plda{
        {"xvector.mean1", at::zeros({256})}, {"xvector.mean2", at::zeros({128})},
        {"xvector.lda", at::eye(256, 128)},  {"plda.mean", at::zeros({128})},
        {"plda.transform", at::eye(128)},    {"plda.phi", at::ones({128})}};
    MLXCommon::writeSafeTensors(folder / "plda.safetensors", plda);
    const ZadidiRIR::SegmentationModel segmentation;
    fs::create_directories(folder / "segmentation.mlmodelc");
    MLXCommon::writeSafeTensors(folder / "segmentation.mlmodelc/model.safetensors",
                                networkWeights(segmentation, 21));
    const ZadidiRIR::WeSpeakerNetwork embedding;
    fs::create_directories(folder / "embedding.mlmodelc");
    MLXCommon::writeSafeTensors(folder / "embedding.mlmodelc/model.safetensors",
                                networkWeights(embedding, 22));
}

}  // namespace

void writeSyntheticSpeechModels(const fs::path& root) {
    writeRecognizer(root / Models::asr().id);
    // Voice detection that hears speech in every chunk, so that every
    // stretch of the recording reaches the recognizer.
    const fs::path vad = root / Models::vad().id;
    ZadidiRIR::testing::writeSileroWeights(vad, ZadidiRIR::testing::sileroWeights(3, 8.0f));
    markConverted(vad, Models::vad());
    const fs::path speakers = root / Models::finalDiarizer().id;
    writeSpeakerNetworks(speakers);
    markConverted(speakers, Models::finalDiarizer());
}

}  // namespace Orvo::testing
