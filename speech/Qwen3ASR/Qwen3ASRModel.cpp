#include "Qwen3ASR/Qwen3ASRModel.h"

#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioLog.h"
#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/HuggingFaceDownloader.h"
#include "AudioCommon/ModelCache.h"
#include "Error/Error.h"
#include "MLXCommon/Memory.h"
#include "MLXCommon/MetalBudget.h"
#include "MLXCommon/Qwen3Tokenizer.h"
#include "Qwen3ASR/Qwen3ASRCacheLimitCoordinator.h"
#include "Qwen3ASR/Qwen3ASRMemory.h"
#include "Qwen3ASR/Qwen3AudioEncoder.h"
#include "Qwen3ASR/Qwen3TextModel.h"
#include "Qwen3ASR/WeightLoader.h"
#include "Qwen3ASR/WhisperFeatureExtractor.h"

#include <ATen/ATen.h>
#include <fmt/format.h>

#include <algorithm>
#include <typeinfo>

namespace Qwen3ASR {

namespace fs = std::filesystem;
using AudioCommon::AudioModelError;

struct Qwen3ASRModel::State {
    State(const Qwen3AudioEncoderConfig& audio, const TextDecoderConfig& text)
        : encoder(audio), textConfig(text) {}

    Qwen3AudioEncoder encoder;
    WhisperFeatureExtractor featureExtractor;
    TextDecoderConfig textConfig;
    std::unique_ptr<QuantizedTextModel> decoder;
    std::shared_ptr<MLXCommon::Qwen3Tokenizer> tokenizer;
    bool loaded = true;
    std::unique_ptr<Qwen3ASRCacheLimitCoordinator::Lease> lease;
    RandomDraw draw = systemRandomDraw();
};

namespace {

void report(const LoadProgressHandler& progress, double fraction, const std::string& status) {
    if (progress) progress(fraction, status);
}

// The decoder with the clip's cache, one token at a time.
class CachedSteps final : public DecodingSteps {
  public:
    CachedSteps(const QuantizedTextModel& decoder, KVCache cache)
        : decoder_(decoder), cache_(std::move(cache)) {}

    at::Tensor step(std::int32_t token) override {
        const at::Tensor ids = at::full({1, 1}, token, at::kInt);
        DecoderOutput out = decoder_.decode(decoder_.embeddings(ids), std::nullopt, &cache_);
        cache_ = std::move(out.cache);
        return decoder_.embedTokens().asLinear(out.hidden.select(1, out.hidden.size(1) - 1));
    }

  private:
    const QuantizedTextModel& decoder_;
    KVCache cache_;
};

std::string shapeText(at::IntArrayRef shape) {
    std::string text = "[";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(shape[i]);
    }
    return text + "]";
}

void logLine(const std::string& line) {
    AudioCommon::AudioLog::modelLoading().info("{}", platform::pub(line));
}

std::unique_ptr<Qwen3ASRModel> loadFolder(const fs::path& folder,
                                          const Qwen3AudioEncoderConfig& audioConfig,
                                          const TextDecoderConfig& textConfig,
                                          const LoadProgressHandler& progress) {
    if (audioConfig.outputDim != textConfig.hiddenSize) {
        throw AudioModelError::invalidConfiguration(
            "Qwen3ASR",
            "the audio encoder's output width " + std::to_string(audioConfig.outputDim) +
                " is not the text decoder's hidden size " + std::to_string(textConfig.hiddenSize));
    }
    report(progress, 0.8, "Loading tokenizer...");
    auto model = std::make_unique<Qwen3ASRModel>(audioConfig, textConfig);
    const fs::path vocabulary = folder / "vocab.json";
    if (fs::is_regular_file(vocabulary)) {
        auto tokenizer = std::make_shared<MLXCommon::Qwen3Tokenizer>();
        tokenizer->load(vocabulary);
        model->setTokenizer(std::move(tokenizer));
    }
    report(progress, 0.85, "Loading audio encoder weights...");
    WeightLoader::loadWeights(model->audioEncoder(), folder);
    report(progress, 0.92, "Loading text decoder weights...");
    model->initializeTextDecoder();
    WeightLoader::loadTextDecoderWeights(*model->textDecoder(), folder);
    return model;
}

}  // namespace

Qwen3ASRModel::Qwen3ASRModel(const Qwen3AudioEncoderConfig& audioConfig,
                             const TextDecoderConfig& textConfig)
    : state_(std::make_unique<State>(audioConfig, textConfig)) {}

Qwen3ASRModel::~Qwen3ASRModel() = default;

const std::vector<std::string>& Qwen3ASRModel::checkpointFiles() {
    static const std::vector<std::string> files{
        "config.json",           "merges.txt", "model.safetensors", "model.safetensors.index.json",
        "tokenizer_config.json", "vocab.json",
    };
    return files;
}

std::unique_ptr<Qwen3ASRModel> Qwen3ASRModel::loadFromFolder(
    const fs::path& folder, ASRModelSize size, const Qwen3AudioEncoderConfig& audioConfig,
    const TextDecoderConfig& textConfig, const LoadProgressHandler& progress) {
    const MLXCommon::Memory::Snapshot before = MLXCommon::Memory::snapshot();
    std::unique_ptr<Qwen3ASRModel> model = loadFolder(folder, audioConfig, textConfig, progress);
    // Only a complete load touches the memory limits.
    MLXCommon::MetalBudget::pinMemory(0.9);
    const std::int64_t ceiling =
        Qwen3ASRMemory::cacheCeiling(size, MLXCommon::MetalBudget::totalMemory());
    model->state_->lease = Qwen3ASRCacheLimitCoordinator::shared()->acquire(ceiling);
    const MLXCommon::Memory::Snapshot after = MLXCommon::Memory::snapshot();
    logLine(Qwen3ASRMemory::formatSnapshot(before, "pre-load"));
    logLine(Qwen3ASRMemory::formatSnapshot(after, "post-load"));
    logLine(fmt::format(
        "[Qwen3ASR][mem] load delta (active): {:.0f} MB",
        static_cast<double>(std::max<std::int64_t>(0, after.activeMemory - before.activeMemory)) /
            1048576.0));
    report(progress, 1.0, "Ready");
    return model;
}

std::unique_ptr<Qwen3ASRModel> Qwen3ASRModel::fromPretrained(
    const std::string& modelId, const std::optional<fs::path>& cacheDir, bool offlineMode,
    const LoadProgressHandler& progress) {
    report(progress, 0.0, "Downloading model...");
    const ASRModelSize size = ASRModelSizes::detect(modelId);
    const std::int64_t bits = ASRModelSizes::detectBits(modelId);
    const std::int64_t memory = MLXCommon::MetalBudget::totalMemory();
    if (size == ASRModelSize::large &&
        Qwen3ASRMemory::needsLargeRAMWarning(static_cast<std::uint64_t>(memory))) {
        Qwen3ASRMemory::emitLargeRAMWarning(static_cast<std::uint64_t>(memory));
    }
    const fs::path folder = cacheDir ? *cacheDir
                                     : AudioCommon::HuggingFaceDownloader::getCacheDirectory(
                                           modelId, std::nullopt,
                                           AudioCommon::HuggingFaceDownloader::defaultCacheDirName);
    AudioCommon::HuggingFaceDownloader::downloadWeights(
        modelId, folder, {"vocab.json", "merges.txt", "tokenizer_config.json"}, offlineMode,
        std::nullopt,
        [&](double fraction) { report(progress, 0.8 * fraction, "Downloading weights..."); });
    return loadFromFolder(folder, size, ASRModelSizes::audioConfig(size),
                          ASRModelSizes::textConfig(size, bits), progress);
}

bool Qwen3ASRModel::isLoaded() const {
    return state_->loaded;
}

void Qwen3ASRModel::unload() {
    if (!state_->loaded) return;
    state_->encoder.clearParameters();
    if (state_->decoder) state_->decoder->clearParameters();
    state_->lease.reset();
    state_->loaded = false;
    MLXCommon::Memory::clearCache();
}

std::int64_t Qwen3ASRModel::memoryFootprint() const {
    if (!state_->loaded) return 0;
    std::int64_t bytes = state_->encoder.parameterMemoryBytes();
    if (state_->decoder) bytes += state_->decoder->parameterMemoryBytes();
    return bytes;
}

bool Qwen3ASRModel::hasTokenizer() const {
    return state_->tokenizer != nullptr;
}

bool Qwen3ASRModel::hasTextDecoder() const {
    return state_->decoder != nullptr;
}

const TextDecoderConfig& Qwen3ASRModel::textConfig() const {
    return state_->textConfig;
}

void Qwen3ASRModel::setTokenizer(std::shared_ptr<MLXCommon::Qwen3Tokenizer> tokenizer) {
    state_->tokenizer = std::move(tokenizer);
}

void Qwen3ASRModel::initializeTextDecoder() {
    state_->decoder = std::make_unique<QuantizedTextModel>(state_->textConfig);
}

void Qwen3ASRModel::setRandomDraw(RandomDraw draw) {
    state_->draw = std::move(draw);
}

Qwen3AudioEncoder& Qwen3ASRModel::audioEncoder() const {
    return state_->encoder;
}

QuantizedTextModel* Qwen3ASRModel::textDecoder() const {
    return state_->decoder.get();
}

std::string Qwen3ASRModel::run(std::span<const float> audio, std::int64_t sampleRate,
                               const Qwen3DecodingOptions& options,
                               const std::function<void()>& check) {
    check();
    const Qwen3DecodingOptions effective = effectiveOptions(options, audio.size(), sampleRate);
    std::vector<float> resampled;
    std::span<const float> samples = audio;
    if (sampleRate != 16000) {
        resampled = AudioCommon::AudioFileLoader::resample(audio, sampleRate, 16000,
                                                           AudioCommon::ResampleQuality::standard);
        samples = resampled;
    }
    const at::Tensor features = state_->featureExtractor.extractFeatures(samples);
    if (features.size(1) == 0) return "";  // under 160 samples: nothing to encode
    check();
    struct ClearCache {
        ~ClearCache() { MLXCommon::Memory::clearCache(); }
    } clearAtEnd;
    const at::Tensor audioEmbeds = state_->encoder(features.unsqueeze(0)).unsqueeze(0);
    if (!state_->decoder) {
        return "[Audio encoded: " + shapeText(audioEmbeds.sizes()) + "] - Text decoder not loaded";
    }
    const QuantizedTextModel& decoder = *state_->decoder;
    const MLXCommon::TokenizerProtocol* tokenizer = state_->tokenizer.get();
    const PromptTokenIds prompt =
        buildPromptTokenIds(effective.language, effective.context, tokenizer);
    const std::int64_t audioRows = audioEmbeds.size(1);
    std::vector<std::int32_t> ids = prompt.prefix;
    ids.insert(ids.end(), static_cast<std::size_t>(audioRows), Qwen3ASRTokens::audioTokenId);
    ids.insert(ids.end(), prompt.suffix.begin(), prompt.suffix.end());
    const std::int64_t before = static_cast<std::int64_t>(prompt.prefix.size());
    const std::int64_t total = static_cast<std::int64_t>(ids.size());
    const at::Tensor promptEmbeds =
        decoder.embeddings(at::tensor(ids, at::kInt).unsqueeze(0));  // [1, T, H]
    const at::Tensor joined =
        at::cat({promptEmbeds.narrow(1, 0, before), audioEmbeds.to(promptEmbeds.scalar_type()),
                 promptEmbeds.narrow(1, before + audioRows, total - before - audioRows)},
                1);
    check();
    DecoderOutput prefill = decoder.decode(joined, std::nullopt, nullptr);
    const at::Tensor logits = decoder.embedTokens().asLinear(prefill.hidden.select(1, total - 1));
    CachedSteps steps(decoder, std::move(prefill.cache));
    const std::vector<std::int32_t> generated =
        effective.isPlain()
            ? generateGreedy(steps, logits, effective.maxTokens, check)
            : generateSlow(steps, logits, effective.maxTokens, effective, state_->draw, check);
    return transcriptText(generated, tokenizer);
}

std::string Qwen3ASRModel::transcribe(std::span<const float> audio, std::int64_t sampleRate,
                                      const Qwen3DecodingOptions& options) {
    if (!state_->loaded) return "";
    try {
        return run(audio, sampleRate, options, [] {});
    } catch (const std::exception& error) {
        // The error's own text may quote tensor contents; its kind is enough.
        AudioCommon::AudioLog::inference().error("Qwen3ASR transcription failed ({})",
                                                 platform::pub(std::string(typeid(error).name())));
        return "";
    }
}

std::string Qwen3ASRModel::transcribe(std::span<const float> audio, std::int64_t sampleRate,
                                      const std::optional<std::string>& language,
                                      std::int64_t maxTokens,
                                      const std::optional<std::string>& context) {
    Qwen3DecodingOptions options;
    options.language = language;
    options.maxTokens = maxTokens;
    options.context = context;
    return transcribe(audio, sampleRate, options);
}

std::string Qwen3ASRModel::transcribe(std::span<const float> audio, std::int64_t sampleRate,
                                      const std::optional<std::string>& language) {
    return transcribe(audio, sampleRate, language, 448, std::nullopt);
}

std::string Qwen3ASRModel::transcribeCheckingCancellation(std::span<const float> audio,
                                                          std::int64_t sampleRate,
                                                          const Qwen3DecodingOptions& options,
                                                          std::stop_token stop) {
    return transcribeCheckingCancellation(audio, sampleRate, options, [&stop] {
        if (stop.stop_requested()) throw platform::CancellationError();
    });
}

std::string Qwen3ASRModel::transcribeCheckingCancellation(std::span<const float> audio,
                                                          std::int64_t sampleRate,
                                                          const Qwen3DecodingOptions& options,
                                                          const std::function<void()>& check) {
    if (!state_->loaded) {
        throw AudioModelError::inferenceFailed("transcription", "the model has been unloaded");
    }
    return run(audio, sampleRate, options, check);
}

}  // namespace Qwen3ASR
