/*
 * Carries one recognizer from checkpoint folder to transcript. Loading builds the networks, fills
 * in their weights and then takes a cache-limit lease, which unload() gives up together with the
 * weights. A single clip passes through run(), which encodes it and hands the rows to generate()
 * for the prompt, the prefill and the token steps. A batch is split by each clip's effective
 * options: the plain clips are encoded one by one and decoded together, the others go the one-clip
 * way. State holds what these paths share, and its decoder has to be initialized before weights
 * can be loaded into it or tokens generated.
 */
#include "Qwen3ASR/Qwen3ASRModel.h"

#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioLog.h"
#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/HuggingFaceDownloader.h"
#include "AudioCommon/ModelCache.h"
#include "Error/Error.h"
#include "Error/ExceptionTypeName.h"
#include "MLXCommon/Memory.h"
#include "MLXCommon/MetalBudget.h"
#include "MLXCommon/Qwen3Tokenizer.h"
#include "Qwen3ASR/CoreMLASREncoder.h"
#include "Qwen3ASR/Qwen3ASRCacheLimitCoordinator.h"
#include "Qwen3ASR/Qwen3ASRMemory.h"
#include "Qwen3ASR/Qwen3AudioEncoder.h"
#include "Qwen3ASR/Qwen3TextModel.h"
#include "Qwen3ASR/WeightLoader.h"
#include "Qwen3ASR/WhisperFeatureExtractor.h"

#include <ATen/ATen.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>

namespace Qwen3ASR {

namespace fs = std::filesystem;
using AudioCommon::AudioModelError;

// The decoder and the tokenizer stay null until initializeTextDecoder() and setTokenizer() are
// called, so a freshly constructed model can encode audio but not write text.
struct Qwen3ASRModel::State {
    State(const Qwen3AudioEncoderConfig& audio, const TextDecoderConfig& text)
        : encoder(audio), textConfig(text) {}

    Qwen3AudioEncoder encoder;
    WhisperFeatureExtractor featureExtractor;
    TextDecoderConfig textConfig;
    std::unique_ptr<QuantizedTextModel> decoder;
    std::shared_ptr<MLXCommon::Qwen3Tokenizer> tokenizer;
    // Means "not unloaded" rather than "has weights": it is true from construction on, unload()
    // clears it, and no method here sets it again.
    bool loaded = true;
    // Null for a model built by the constructor alone; loadFromFolder() fills it as one of its
    // last steps.
    std::unique_ptr<Qwen3ASRCacheLimitCoordinator::Lease> lease;
    RandomDraw draw = systemRandomDraw();
};

namespace {

void report(const LoadProgressHandler& progress, double fraction, const std::string& status) {
    if (progress) progress(fraction, status);
}

std::string modelShapeText(at::IntArrayRef shape) {
    std::string text = "[";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(shape[i]);
    }
    return text + "]";
}

// The samples at 16 kHz: the input itself, or `storage` filled.
std::span<const float> at16kHz(std::span<const float> audio, std::int64_t sampleRate,
                               std::vector<float>& storage) {
    // The result points into the caller's samples or into `storage`, so both must outlive its use;
    // callers declare the vector before the span for that reason.
    if (sampleRate == 16000) return audio;
    storage = AudioCommon::AudioFileLoader::resample(audio, sampleRate, 16000,
                                                     AudioCommon::ResampleQuality::standard);
    return storage;
}

// The check of the forms that take a stop token.
std::function<void()> stopCheck(std::stop_token stop) {
    // The token is moved into the closure, so the check stays valid after this function returns. A
    // default-constructed token never reports a stop, which makes the check do nothing.
    return [stop = std::move(stop)] {
        if (stop.stop_requested()) throw platform::CancellationError();
    };
}

// Default options but for the three values the short forms take.
Qwen3DecodingOptions optionsWith(const std::optional<std::string>& language, std::int64_t maxTokens,
                                 const std::optional<std::string>& context) {
    Qwen3DecodingOptions options;
    options.language = language;
    options.maxTokens = maxTokens;
    options.context = context;
    return options;
}

void logLine(const std::string& line) {
    AudioCommon::AudioLog::modelLoading().info("{}", platform::pub(line));
}

std::unique_ptr<Qwen3ASRModel> loadFolder(const fs::path& folder,
                                          const Qwen3AudioEncoderConfig& audioConfig,
                                          const TextDecoderConfig& textConfig,
                                          const LoadProgressHandler& progress) {
    // Compared before any network is built, so mismatched configurations fail before memory is
    // spent on weights.
    if (audioConfig.outputDim != textConfig.hiddenSize) {
        throw AudioModelError::invalidConfiguration(
            "Qwen3ASR",
            "the audio encoder's output width " + std::to_string(audioConfig.outputDim) +
                " is not the text decoder's hidden size " + std::to_string(textConfig.hiddenSize));
    }
    report(progress, 0.8, "Loading tokenizer...");
    auto model = std::make_unique<Qwen3ASRModel>(audioConfig, textConfig);
    // A folder without a tokenizer is no error here: the model is returned without one, and
    // hasTokenizer() tells the caller.
    if (auto tokenizer = MLXCommon::Qwen3Tokenizer::loadIfPresent(folder))
        model->setTokenizer(std::move(tokenizer));
    report(progress, 0.85, "Loading audio encoder weights...");
    WeightLoader::loadWeights(model->audioEncoder(), folder);
    report(progress, 0.92, "Loading text decoder weights...");
    // The decoder object has to exist before the next step, which dereferences textDecoder().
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
    // As the converter writes it: one weights file, so no shard index.
    static const std::vector<std::string> files{
        "config.json", "merges.txt", "model.safetensors", "tokenizer_config.json", "vocab.json",
    };
    return files;
}

std::unique_ptr<Qwen3ASRModel> Qwen3ASRModel::loadFromFolder(
    const fs::path& folder, ASRModelSize size, const Qwen3AudioEncoderConfig& audioConfig,
    const TextDecoderConfig& textConfig, const LoadProgressHandler& progress) {
    // Taken before the networks are built, so that the difference logged below covers the whole
    // load.
    const MLXCommon::Memory::Snapshot before = MLXCommon::Memory::snapshot();
    std::unique_ptr<Qwen3ASRModel> model = loadFolder(folder, audioConfig, textConfig, progress);
    // The networks' made weights, now replaced by the checkpoint's, go back.
    MLXCommon::Memory::clearCache();
    // Only a complete load touches the memory limits.
    MLXCommon::MetalBudget::pinMemory(0.9);
    const std::int64_t ceiling =
        Qwen3ASRMemory::cacheCeiling(size, MLXCommon::MetalBudget::totalMemory());
    // Acquired after loadFolder() has returned, so a load that throws leaves no lease behind. The
    // model owns it, and it ends with unload() or with the model.
    model->state_->lease = Qwen3ASRCacheLimitCoordinator::shared()->acquire(ceiling);
    const MLXCommon::Memory::Snapshot after = MLXCommon::Memory::snapshot();
    logLine(Qwen3ASRMemory::formatSnapshot(before, "pre-load"));
    logLine(Qwen3ASRMemory::formatSnapshot(after, "post-load"));
    // Clamped at zero: if other tensors were freed meanwhile and active memory went from 900 MB to
    // 800 MB, the line says 0 MB, not -100 MB.
    logLine(fmt::format(
        "[Qwen3ASR][mem] load delta (active): {:.0f} MB",
        static_cast<double>(std::max<std::int64_t>(0, after.activeMemory - before.activeMemory)) /
            1048576.0));
    report(progress, 1.0, "Ready");
    return model;
}

// Size and quantization bits are read from the model id alone, before anything is fetched, and
// they choose the configurations that loadFromFolder() gets. An id that does not match the
// contents of a given cacheDir therefore builds networks of the wrong shape for it.
std::unique_ptr<Qwen3ASRModel> Qwen3ASRModel::fromPretrained(
    const std::string& modelId, const std::optional<fs::path>& cacheDir, bool offlineMode,
    const LoadProgressHandler& progress) {
    report(progress, 0.0, "Downloading model...");
    const ASRModelSize size = ASRModelSizes::detect(modelId);
    const std::int64_t bits = ASRModelSizes::detectBits(modelId);
    const std::int64_t memory = MLXCommon::MetalBudget::totalMemory();
    // Done before the download, so the user reads the warning before the long wait and not after
    // it.
    if (size == ASRModelSize::large &&
        Qwen3ASRMemory::needsLargeRAMWarning(static_cast<std::uint64_t>(memory))) {
        Qwen3ASRMemory::emitLargeRAMWarning(static_cast<std::uint64_t>(memory));
    }
    const fs::path folder = cacheDir ? *cacheDir
                                     : AudioCommon::HuggingFaceDownloader::getCacheDirectory(
                                           modelId, std::nullopt,
                                           AudioCommon::HuggingFaceDownloader::defaultCacheDirName);
    // The download fills the first four fifths of the progress: a fraction of 0.5 reaches the
    // handler as 0.4 and 1.0 as 0.8, where the first report of loadFolder() goes on.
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

// Drops the parameters but keeps the network objects, so hasTextDecoder() stays true afterwards
// and isLoaded() is the call to ask. A second call returns at once.
void Qwen3ASRModel::unload() {
    if (!state_->loaded) return;
    state_->encoder.clearParameters();
    if (state_->decoder) state_->decoder->clearParameters();
    state_->lease.reset();
    state_->loaded = false;
    // Last, so that the buffers the parameters have just given up are in the cache when it is
    // emptied.
    MLXCommon::Memory::clearCache();
}

// Counts the parameters of the encoder and, if present, the decoder; decoding caches and the
// tokenizer are not included.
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

// Replaces an existing decoder with a new one without checkpoint weights, so a pointer taken
// earlier from textDecoder() dangles after this call.
void Qwen3ASRModel::initializeTextDecoder() {
    state_->decoder = std::make_unique<QuantizedTextModel>(state_->textConfig);
}

// The draw is passed on for options that are not plain; greedy decoding does not consult it.
void Qwen3ASRModel::setRandomDraw(RandomDraw draw) {
    state_->draw = std::move(draw);
}

// The model's constness does not reach through the state pointer, so a const model still hands out
// an encoder that can be changed.
Qwen3AudioEncoder& Qwen3ASRModel::audioEncoder() const {
    return state_->encoder;
}

// Null before initializeTextDecoder(); the model keeps ownership.
QuantizedTextModel* Qwen3ASRModel::textDecoder() const {
    return state_->decoder.get();
}

std::optional<AudioEmbedding> Qwen3ASRModel::encode(std::span<const float> audio,
                                                    std::int64_t sampleRate,
                                                    const std::function<void()>& check) const {
    std::vector<float> resampled;
    const std::span<const float> samples = at16kHz(audio, sampleRate, resampled);
    const at::Tensor features = state_->featureExtractor.extractFeatures(samples);
    if (features.size(1) == 0) return std::nullopt;  // under 160 samples: nothing to encode
    // Between the features and the encoder, so a cancelled call does not pay for the encoder pass.
    check();
    // The encoder takes a batch axis and returns rows without one; the second unsqueeze puts it
    // back, so axis 1 counts the rows.
    at::Tensor embeds = state_->encoder(features.unsqueeze(0)).unsqueeze(0);
    // Read before the move below: braced initializers are evaluated left to right, and a
    // moved-from tensor has no sizes to ask for.
    const std::int64_t rows = embeds.size(1);
    return AudioEmbedding{std::move(embeds), rows};
}

std::optional<AudioEmbedding> Qwen3ASRModel::encodeAudio(std::span<const float> audio,
                                                         std::int64_t sampleRate) const {
    return encode(audio, sampleRate, [] {});
}

Qwen3Transcription Qwen3ASRModel::run(std::span<const float> audio, std::int64_t sampleRate,
                                      const Qwen3DecodingOptions& options,
                                      const std::function<void()>& check) {
    // Tested before the first check(), so an unloaded model reports inferenceFailed even when a
    // stop has already been requested.
    if (!state_->loaded) {
        throw AudioModelError::inferenceFailed("transcription", "the model has been unloaded");
    }
    check();
    // Count and rate are both those of the input before resampling and must stay a pair: 1,440,000
    // samples at 48,000 Hz last 30 s, just as 480,000 at 16,000 Hz do.
    const Qwen3DecodingOptions effective = effectiveOptions(options, audio.size(), sampleRate);
    // Declared before the embedding, so it is destroyed after it and the clearing also covers the
    // embedding's memory.
    const MLXCommon::Memory::ScopedCacheClear clearAtEnd;
    const std::optional<AudioEmbedding> encoded = encode(audio, sampleRate, check);
    if (!encoded) return {};
    if (!state_->decoder) {
        // A status text takes the transcript's place, for example "[Audio encoded: [1, 375, 1024]]
        // - Text decoder not loaded". Callers that must tell the two apart can ask
        // hasTextDecoder() first.
        return {"[Audio encoded: " + modelShapeText(encoded->embeds.sizes()) +
                "] - Text decoder not loaded"};
    }
    return generate(*encoded, effective, check);
}

// Needs a decoder, which is dereferenced without a test; both callers have returned by then if
// there is none. The options must already have gone through effectiveOptions(), since the rule is
// not applied again here.
Qwen3Transcription Qwen3ASRModel::generate(const AudioEmbedding& audio,
                                           const Qwen3DecodingOptions& effective,
                                           const std::function<void()>& check) {
    const QuantizedTextDecoding decoder(*state_->decoder);
    const MLXCommon::TokenizerProtocol* tokenizer = state_->tokenizer.get();
    const PromptTokenIds prompt =
        buildPromptTokenIds(effective.language, effective.context, tokenizer);
    check();
    // What the encoder freed goes back before the prefill, and what the
    // prefill freed before the steps: each stage's scratch came on top of the
    // stages' before it, held by the allocator, and a 30 s pass on 8 threads
    // peaked 0.1 GB higher so.
    MLXCommon::Memory::clearCache();
    Prefill first = prefillPrompt(decoder, prompt, audio);
    MLXCommon::Memory::clearCache();
    // Takes over the prefill's cache, which the steps extend; first.logits stays behind and
    // supplies the choice of the first token.
    CachedDecodingSteps steps(decoder, std::move(first.cache), effective.maxTokens);
    const std::vector<std::int32_t> generated =
        effective.isPlain() ? generateGreedy(steps, first.logits, effective.maxTokens, check)
                            : generateSlow(steps, first.logits, effective.maxTokens, effective,
                                           state_->draw, check);
    Qwen3Transcription result;
    result.text = transcriptText(generated, tokenizer);
    result.generatedTokens = static_cast<std::int64_t>(generated.size());
    // True when the cap and not the end token stopped the decoding. With a cap of 448, 448 tokens
    // ending in another token give true, 448 ending in the end token give false, and so do 120.
    // The empty() test protects back() when the cap is 0.
    result.reachedMaxTokens = result.generatedTokens >= effective.maxTokens &&
                              (generated.empty() || generated.back() != Qwen3ASRTokens::eosTokenId);
    return result;
}

// Unlike the other transcribe() forms this one lets exceptions through, and it passes a check that
// does nothing, so it cannot be cancelled midway.
std::string Qwen3ASRModel::transcribe(std::span<const float> audio, std::int64_t sampleRate,
                                      const std::optional<std::string>& language,
                                      std::int64_t maxTokens, CoreMLASREncoder& coremlEncoder) {
    if (!state_->loaded) {
        throw AudioModelError::inferenceFailed("transcription", "the model has been unloaded");
    }
    const MLXCommon::Memory::ScopedCacheClear clearAtEnd;
    std::vector<float> resampled;
    const std::span<const float> samples = at16kHz(audio, sampleRate, resampled);
    const at::Tensor features = state_->featureExtractor.extractFeatures(samples);
    if (features.size(1) == 0) return "";  // under 160 samples: nothing to encode
    auto [embeds, outputLength] = coremlEncoder.encode(features);
    if (!state_->decoder) {
        return "[CoreML encoded: " + modelShapeText(embeds.sizes()) +
               " length=" + std::to_string(outputLength) + "] - Text decoder not loaded";
    }
    const std::int64_t width = state_->textConfig.hiddenSize;
    // The encoder is supplied by the caller and may belong to another model size, so its shape is
    // tested before the rows reach the decoder.
    if (embeds.dim() != 3 || embeds.size(2) != width) {
        throw AudioModelError::inferenceFailed(
            "CoreML audio embedding", "Embedding width mismatch: buffer shape " +
                                          modelShapeText(embeds.sizes()) +
                                          " does not end in hidden size " + std::to_string(width));
    }
    // The encoder's buffer has a fixed length, of which the first outputLength rows belong to the
    // clip. A [1, 375, 1024] buffer with length 100 becomes a [1, 100, 1024] view, which keeps the
    // filler rows out of the prefill.
    return generate({embeds.narrow(1, 0, outputLength), outputLength},
                    effectiveOptions(optionsWith(language, maxTokens, std::nullopt), audio.size(),
                                     sampleRate),
                    [] {})
        .text;
}

// The one-clip forms: run() is the core and throws everything;
// transcribeReporting turns every failure but cancellation into an empty
// transcript; the others forward to one of the two.

Qwen3Transcription Qwen3ASRModel::transcribeReporting(std::span<const float> audio,
                                                      std::int64_t sampleRate,
                                                      const Qwen3DecodingOptions& options,
                                                      std::stop_token stop) {
    // Answered before the try block, so calling an unloaded model gives an empty result without an
    // error line in the log.
    if (!state_->loaded) return {};
    try {
        return run(audio, sampleRate, options, stopCheck(stop));
    } catch (const platform::CancellationError&) {
        // Handlers are tried in order, so this one has to stay ahead of the general one, which
        // would turn a cancellation derived from std::exception into an empty transcript.
        throw;
    } catch (const std::exception& error) {
        // The error's own text may quote tensor contents; its kind is enough.
        AudioCommon::AudioLog::inference().error("Qwen3ASR transcription failed ({})",
                                                 platform::pub(platform::exceptionTypeName(error)));
        return {};
    }
}

std::string Qwen3ASRModel::transcribe(std::span<const float> audio, std::int64_t sampleRate,
                                      const Qwen3DecodingOptions& options) {
    // The empty stop token can never be triggered, so the cancellation that transcribeReporting()
    // rethrows does not arise from it.
    return transcribeReporting(audio, sampleRate, options, {}).text;
}

std::string Qwen3ASRModel::transcribe(std::span<const float> audio, std::int64_t sampleRate,
                                      const std::optional<std::string>& language,
                                      std::int64_t maxTokens,
                                      const std::optional<std::string>& context) {
    return transcribe(audio, sampleRate, optionsWith(language, maxTokens, context));
}

std::string Qwen3ASRModel::transcribe(std::span<const float> audio, std::int64_t sampleRate,
                                      const std::optional<std::string>& language) {
    return transcribe(audio, sampleRate, language, 448, std::nullopt);
}

std::string Qwen3ASRModel::transcribeCheckingCancellation(std::span<const float> audio,
                                                          std::int64_t sampleRate,
                                                          const Qwen3DecodingOptions& options,
                                                          std::stop_token stop) {
    return run(audio, sampleRate, options, stopCheck(stop)).text;
}

std::string Qwen3ASRModel::transcribeCheckingCancellation(std::span<const float> audio,
                                                          std::int64_t sampleRate,
                                                          const Qwen3DecodingOptions& options,
                                                          const std::function<void()>& check) {
    // The function is called as given, so it must not be empty: calling an empty std::function
    // throws std::bad_function_call.
    return run(audio, sampleRate, options, check).text;
}

std::vector<std::string> Qwen3ASRModel::transcribeBatch(
    const std::vector<std::vector<float>>& audios, std::int64_t sampleRate,
    const std::optional<std::string>& language, std::optional<std::int64_t> maxTokens,
    const std::optional<std::string>& context, const Qwen3DecodingOptions& options) {
    Qwen3DecodingOptions given = options;
    // An argument that is present wins over the same field in `options`; an absent one leaves that
    // field as it was.
    if (language) given.language = language;
    if (context) given.context = context;
    if (maxTokens) given.maxTokens = *maxTokens;
    std::vector<std::string> texts(audios.size());
    // The long-input rule is decided per clip, so a clip gets the text that
    // transcribe() gives it whatever else is in the batch.
    std::vector<std::size_t> together;
    for (std::size_t i = 0; i < audios.size(); ++i) {
        // The loaded and decoder tests are preconditions of transcribeTogether(), which
        // dereferences the decoder. Clips that fail them go through transcribe(), which gives ""
        // or the status text.
        if (effectiveOptions(given, audios[i].size(), sampleRate).isPlain() && state_->loaded &&
            state_->decoder) {
            together.push_back(i);
        } else {
            texts[i] = transcribe(audios[i], sampleRate, given);
        }
    }
    if (together.empty()) return texts;
    std::vector<std::vector<float>> clips;
    clips.reserve(together.size());
    // Copies the samples, so the clips decoded together are held twice until this call ends.
    for (std::size_t i : together) clips.push_back(audios[i]);
    const std::vector<std::string> decoded = transcribeTogether(clips, sampleRate, given);
    // Puts the results back in input order. If clip 1 of three went alone, `together` is {0, 2}
    // and decoded[1] lands in texts[2].
    for (std::size_t k = 0; k < together.size(); ++k) texts[together[k]] = decoded[k];
    return texts;
}

std::vector<std::string> Qwen3ASRModel::transcribeTogether(
    const std::vector<std::vector<float>>& audios, std::int64_t sampleRate,
    const Qwen3DecodingOptions& options) {
    std::vector<std::string> texts(audios.size());
    const MLXCommon::Memory::ScopedCacheClear clearAtEnd;
    // A failure costs only the clips it touches: the clip that fails to
    // encode, the clip whose decoding fails (generateLockStep), or the one
    // batch of equal lengths that shares a merged cache. Their texts stay
    // empty, as a lone clip's failed transcription gives none.
    auto logFailure = [](const char* what, const std::exception& error) {
        // The error's own text may quote tensor contents; its kind is enough.
        AudioCommon::AudioLog::inference().error("Qwen3ASR batch transcription: {} failed ({})",
                                                 platform::pub(std::string(what)),
                                                 platform::pub(platform::exceptionTypeName(error)));
    };
    // Runs parallel to `entries`: entries[k] came from clip positions[k]. With clip 1 of three too
    // short, it holds {0, 2}.
    std::vector<std::size_t> positions;  // of the clips with rows to decode
    std::vector<AudioEmbedding> entries;
    for (std::size_t i = 0; i < audios.size(); ++i) {
        try {
            std::optional<AudioEmbedding> encoded = encodeAudio(audios[i], sampleRate);
            if (!encoded) continue;  // under 160 samples: "", as for one clip
            positions.push_back(i);
            entries.push_back(std::move(*encoded));
        } catch (const std::exception& error) {
            logFailure("encoding a clip", error);
        }
    }
    const QuantizedTextDecoding decoder(*state_->decoder);
    std::vector<std::vector<std::size_t>> batches;
    if (isExperimentalBatchedDecodeEnabled()) {
        std::vector<std::int64_t> lengths;
        for (const AudioEmbedding& entry : entries) lengths.push_back(entry.seqLen);
        // The limit equals the number of entries, so only differing lengths separate clips here.
        batches = makeSeqLenBatches(lengths, static_cast<std::int64_t>(entries.size()));
    } else if (!entries.empty()) {
        // One batch with the indices 0 to n-1. The test for entries above keeps an empty batch
        // from reaching the decoder.
        batches.emplace_back(entries.size());
        for (std::size_t k = 0; k < entries.size(); ++k) batches.back()[k] = k;
    }
    const bool lockStep = !isExperimentalBatchedDecodeEnabled();
    for (const std::vector<std::size_t>& batch : batches) {
        try {
            std::vector<AudioEmbedding> members;
            // Copying an entry copies a tensor handle, not its data, because tensors share their
            // storage by reference count.
            for (std::size_t k : batch) members.push_back(entries[k]);
            // A lone clip takes the one-clip loop; its cache goes at once.
            const bool alone = members.size() == 1;
            const std::vector<std::string> decoded =
                lockStep || alone ? generateTextBatchedBulkSync(members, decoder, options.language,
                                                                options.maxTokens, options.context)
                                  : generateTextBatched(members, decoder, options.language,
                                                        options.maxTokens, options.context);
            if (!lockStep && alone) MLXCommon::Memory::clearCache();
            // Two lookups lead back to the clip: batch[j] is an index into `entries`, and
            // positions turns it into the clip's index. With positions {0, 2} and batch {1},
            // decoded[0] goes to texts[2].
            for (std::size_t j = 0; j < batch.size(); ++j) texts[positions[batch[j]]] = decoded[j];
        } catch (const std::exception& error) {
            logFailure("decoding", error);
        }
    }
    return texts;
}

bool Qwen3ASRModel::isExperimentalBatchedDecodeEnabled() {
    // Read from the environment at each call, so a change takes effect without reloading the
    // model.
    const char* value = std::getenv("QWEN3_ASR_EXPERIMENTAL_BATCH_DECODE");
    return value != nullptr && std::string_view(value) == "1";
}

// For lengths {50, 75, 50, 50} and a limit of 2 the result is {0, 2}, {3}, {1}: clip 3 finds the
// first batch of length 50 full and opens another, and length 75 follows because it was seen
// second.
std::vector<std::vector<std::size_t>> Qwen3ASRModel::makeSeqLenBatches(
    const std::vector<std::int64_t>& seqLens, std::int64_t maxBatchSize) {
    const std::size_t size = static_cast<std::size_t>(std::max<std::int64_t>(1, maxBatchSize));
    // Kept beside the map because a std::map iterates by ascending key and would lose the order of
    // appearance.
    std::vector<std::int64_t> order;  // lengths by first appearance
    std::map<std::int64_t, std::vector<std::vector<std::size_t>>> groups;
    for (std::size_t i = 0; i < seqLens.size(); ++i) {
        auto [group, opened] = groups.try_emplace(seqLens[i]);
        if (opened) order.push_back(seqLens[i]);
        if (group->second.empty() || group->second.back().size() >= size) {
            group->second.emplace_back();
        }
        group->second.back().push_back(i);
    }
    std::vector<std::vector<std::size_t>> batches;
    for (std::int64_t length : order) {
        // Moving the batches out is fine because each length stands in `order` once, so no group
        // is visited twice.
        for (std::vector<std::size_t>& batch : groups[length]) batches.push_back(std::move(batch));
    }
    return batches;
}

// The decoder comes from the caller and only the tokenizer from this model. One prompt is built
// and shared, so language and context hold for the whole batch.
std::vector<std::string> Qwen3ASRModel::generateTextBatchedBulkSync(
    const std::vector<AudioEmbedding>& audioEmbedsBatch, const RecognizerTextDecoding& textDecoder,
    const std::optional<std::string>& language, std::int64_t maxTokens,
    const std::optional<std::string>& context) const {
    const MLXCommon::TokenizerProtocol* tokenizer = state_->tokenizer.get();
    return decodeTokenBatch(
        generateLockStep(textDecoder, buildPromptTokenIds(language, context, tokenizer),
                         audioEmbedsBatch, maxTokens),
        tokenizer);
}

std::vector<std::string> Qwen3ASRModel::generateTextBatched(
    const std::vector<AudioEmbedding>& audioEmbedsBatch, const RecognizerTextDecoding& textDecoder,
    const std::optional<std::string>& language, std::int64_t maxTokens,
    const std::optional<std::string>& context) const {
    const MLXCommon::TokenizerProtocol* tokenizer = state_->tokenizer.get();
    return decodeTokenBatch(
        generateMergedCache(textDecoder, buildPromptTokenIds(language, context, tokenizer),
                            audioEmbedsBatch, maxTokens),
        tokenizer);
}

// Keeps the order of the token lists, on which the callers rely to match texts to clips.
std::vector<std::string> Qwen3ASRModel::decodeTokenBatch(
    const std::vector<std::vector<std::int32_t>>& allTokens,
    const MLXCommon::TokenizerProtocol* tokenizer) {
    std::vector<std::string> texts;
    texts.reserve(allTokens.size());
    for (const std::vector<std::int32_t>& tokens : allTokens) {
        texts.push_back(transcriptText(tokens, tokenizer));
    }
    return texts;
}

}  // namespace Qwen3ASR
