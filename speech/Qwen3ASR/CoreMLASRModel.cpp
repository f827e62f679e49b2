/*
 * Turns audio into text with an encoder and an autoregressive decoder. Both transcription roads
 * resample to 16 kHz, extract mel features, encode them and pass the embedding rows to decode,
 * which fills the decoder's cache with prefix, audio and suffix in that order and then picks
 * tokens greedily. One road carries the embeddings as tensors and can print timings; the other
 * uses plain float vectors. The overloads without a token limit wrap these and turn exceptions
 * into text. The decoder's cache is shared by all calls, so calls on one instance must not
 * overlap.
 */
#include "Qwen3ASR/CoreMLASRModel.h"

#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/HuggingFaceDownloader.h"
#include "MLXCommon/Qwen3Tokenizer.h"
#include "Qwen3ASR/CoreMLRepository.h"
#include "Qwen3ASR/Qwen3Decoding.h"

#include <ATen/ATen.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace Qwen3ASR {

namespace fs = std::filesystem;
using AudioCommon::AudioModelError;

namespace {

// Audio already at 16 kHz is copied, not borrowed, so both cases return a vector the caller owns.
std::vector<float> resampled(std::span<const float> audio, std::int64_t sampleRate) {
    if (sampleRate == 16000) return {audio.begin(), audio.end()};
    return AudioCommon::AudioFileLoader::resample(audio, sampleRate, 16000,
                                                  AudioCommon::ResampleQuality::standard);
}

// Seconds on a steady clock, unaffected by changes to the system time. Only the difference between
// two readings means anything.
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::string shortestDecimal(double value) {
    std::string text = fmt::format("{}", value);
    // Whole numbers come out of fmt bare, so 3.0 gives "3" and gets ".0". A point or an exponent
    // already marks a floating value, and the "n" keeps "inf" and "nan" from becoming "inf.0" and
    // "nan.0".
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

CoreMLASRModel::CoreMLASRModel(std::unique_ptr<CoreMLASREncoder> encoder,
                               std::unique_ptr<CoreMLTextDecoder> decoder)
    : encoder_(std::move(encoder)), decoder_(std::move(decoder)) {}

CoreMLASRModel::~CoreMLASRModel() = default;

std::unique_ptr<CoreMLASRModel> CoreMLASRModel::fromPretrained(
    const MLXCommon::CoreMLLoader& loader, const std::string& encoderModelId,
    const std::string& decoderModelId, const std::string& tokenizerModelId,
    MLXCommon::MLComputeUnits computeUnits, const std::optional<fs::path>& cacheDir,
    bool offlineMode, const AudioCommon::ModelLoadProgress& progressHandler) {
    auto report = [&](double fraction, const std::string& text) {
        if (progressHandler) progressHandler(fraction, text);
    };
    // Maps a stage's own 0 to 1 progress onto its share of the whole: the decoder's 0.5 becomes
    // 0.3 + 0.5 * 0.5 = 0.55. base and scale are captured by value because they end when scaled
    // returns, while progressHandler lasts for the whole load. Without a handler the stages get an
    // empty one and skip reporting too.
    auto scaled = [&](double base, double scale) -> AudioCommon::ModelLoadProgress {
        if (!progressHandler) return {};
        return [&, base, scale](double p, const std::string& text) {
            progressHandler(base + scale * p, text);
        };
    };
    report(0.0, "Loading CoreML encoder...");
    auto encoder = CoreMLASREncoder::fromPretrained(loader, encoderModelId, computeUnits, cacheDir,
                                                    offlineMode, scaled(0.0, 0.3));
    report(0.3, "Loading CoreML decoder...");
    auto decoder = CoreMLTextDecoder::fromPretrained(loader, decoderModelId, computeUnits, cacheDir,
                                                     offlineMode, scaled(0.3, 0.5));
    report(0.8, "Loading tokenizer...");
    const fs::path tokenizerFolder = coreMLRepositoryFolder(tokenizerModelId, cacheDir);
    // Given an empty progress handler, so the bar rests at 0.8 until "Ready".
    AudioCommon::HuggingFaceDownloader::downloadWeights(
        tokenizerModelId, tokenizerFolder, {"vocab.json", "merges.txt", "tokenizer_config.json"},
        offlineMode, std::nullopt, {});
    auto model = std::make_unique<CoreMLASRModel>(std::move(encoder), std::move(decoder));
    // A null result leaves tokenizer_ empty. decode and transcriptText are then handed a null
    // pointer, so code on those paths has to allow for it.
    if (auto tokenizer = MLXCommon::Qwen3Tokenizer::loadIfPresent(tokenizerFolder))
        model->setTokenizer(std::move(tokenizer));
    report(1.0, "Ready");
    return model;
}

void CoreMLASRModel::setTokenizer(std::shared_ptr<MLXCommon::Qwen3Tokenizer> tokenizer) {
    tokenizer_ = std::move(tokenizer);
}

void CoreMLASRModel::warmUp() {
    encoder_->warmUp();
    decoder_->warmUp();
}

// Runs one whole generation and returns the chosen token ids, including the end token when one was
// reached. audioRows may hold padding after the audio; just the first audioCount rows are fed.
std::vector<std::int32_t> CoreMLASRModel::decode(std::span<const float> audioRows,
                                                 std::int64_t audioCount,
                                                 const std::optional<std::string>& language,
                                                 std::int64_t maxTokens, double* marks) {
    // The suffix logits always yield one token before the loop tests the limit, so a limit of 0
    // could not be kept.
    if (maxTokens < 1) {
        throw AudioModelError::inferenceFailed(
            "CoreML decoder", "maxTokens must be at least 1, not " + std::to_string(maxTokens));
    }
    CoreMLTextDecoder& decoder = *decoder_;
    const PromptTokenIds prompt = buildPromptTokenIds(language, std::nullopt, tokenizer_.get());
    // Each audio row takes one decoder position, like a token. The sum is checked before the cache
    // is reset, so a prompt that is too long leaves the decoder as it was. A prompt exactly at the
    // limit is accepted.
    const std::int64_t promptLength = static_cast<std::int64_t>(prompt.prefix.size()) + audioCount +
                                      static_cast<std::int64_t>(prompt.suffix.size());
    if (promptLength > decoder.positionLimit()) {
        throw AudioModelError::inferenceFailed("CoreML decoder",
                                               "The prompt's " + std::to_string(promptLength) +
                                                   " positions pass the decoder's limit of " +
                                                   std::to_string(decoder.positionLimit()));
    }
    // The order from here is fixed: the cache must be cleared of the previous transcription, and
    // each prefill continues at the position where the last one ended. The logits of the prefix
    // and audio are dropped, since only those after the suffix predict the first output token.
    decoder.resetCache();
    (void)decoder.decoderPrefillTokens(prompt.prefix);
    if (marks) marks[0] = now();
    const std::int64_t batch = decoder.prefillBatchSize();
    // The last chunk may be short: 100 rows with a batch of 32 go in at offsets 0, 32, 64 and 96,
    // the last holding 4. With no audio rows the loop does nothing and the suffix follows the
    // prefix directly.
    for (std::int64_t offset = 0; offset < audioCount; offset += batch) {
        (void)decoder.decoderPrefill(audioRows, offset, std::min(audioCount - offset, batch));
    }
    if (marks) marks[1] = now();
    const MLXCommon::MLMultiArray logits = decoder.decoderPrefillTokens(prompt.suffix);
    if (marks) marks[2] = now();
    // An end token first is an empty transcript, as on the MLX road.
    std::vector<std::int32_t> tokens{static_cast<std::int32_t>(decoder.argmax(logits))};
    // Each step feeds back the newest token and appends the next choice, so the last token
    // returned has never been fed to the decoder. With maxTokens 1 no step runs. The position test
    // comes before the step because a step needs a free position.
    while (static_cast<std::int64_t>(tokens.size()) < maxTokens &&
           tokens.back() != Qwen3ASRTokens::eosTokenId &&
           decoder.currentPosition() < decoder.positionLimit()) {
        const MLXCommon::MLMultiArray next = decoder.decoderStep(decoder.embed(tokens.back()));
        tokens.push_back(static_cast<std::int32_t>(decoder.argmax(next)));
    }
    return tokens;
}

std::string CoreMLASRModel::transcribe(std::span<const float> audio, std::int64_t sampleRate,
                                       const std::optional<std::string>& language,
                                       std::int64_t maxTokens) {
    // Read on every call, so profiling can be switched without reloading the model. Only the exact
    // value "1" turns it on.
    const char* flag = std::getenv("COREML_ASR_PROFILE");
    const bool profile = flag != nullptr && std::string_view(flag) == "1";
    const double t0 = now();
    const std::vector<float> samples = resampled(audio, sampleRate);
    const at::Tensor features = featureExtractor_.extractFeatures(samples);
    // encodeRaw rejects zero frames with an error, so audio too short for one frame has to leave
    // here as an empty transcript.
    if (features.size(1) == 0) return "";  // under 160 samples
    const double t1 = now();
    auto [embeddings, outputLength] = encoder_->encode(features);
    const double t2 = now();
    // decode receives a flat span and finds rows by offset, so a different width would shift every
    // row after the first without any error. The dimension test goes first because size(-1) throws
    // on a tensor with no dimensions.
    if (embeddings.dim() == 0 || embeddings.size(-1) != decoder_->hiddenSize()) {
        throw AudioModelError::inferenceFailed(
            "CoreML audio embedding",
            "Embedding width mismatch: buffer shape " + shapeText(embeddings.sizes().vec()) +
                " does not end in hidden size " + std::to_string(decoder_->hiddenSize()));
    }
    // rows only points into this tensor, so flat must outlive the decode call.
    const at::Tensor flat = embeddings.contiguous();
    const std::span<const float> rows(flat.data_ptr<float>(), flat.numel());
    double marks[3] = {};
    const std::vector<std::int32_t> tokens =
        decode(rows, outputLength, language, maxTokens, profile ? marks : nullptr);
    const double t6 = now();
    // Copies the three clock readings. They are still zero when profiling is off, so they are used
    // only inside the branch below. t3 to t2 covers the width check and prompt building as well as
    // the prefix, and t6 to t5 includes choosing the first token.
    const auto [t3, t4, t5] = marks;
    if (profile) {
        const auto n = static_cast<int>(tokens.size());
        // The duration uses the caller's sample rate, not 16 kHz: 80000 samples at 16000 print as
        // "5.0s".
        std::printf(
            "[COREML-ASR-PROFILE] audio=%ss gen=%d\n",
            shortestDecimal(static_cast<double>(audio.size()) / static_cast<double>(sampleRate))
                .c_str(),
            n);
        const double ms = 1000.0;
        // The per-token figures divide by at least 1, so an encoder result with no rows prints a
        // number instead of dividing by zero. For example, 520 ms over 26 tokens prints as
        // 20.0ms/tok.
        std::printf(
            "[COREML-ASR-PROFILE] mel=%.0fms encoder=%.0fms prefix=%.0fms "
            "audio_prefill=%.0fms(%dtok→%.1fms/tok) suffix=%.0fms gen=%.0fms(%dtok→%.1fms/tok) "
            "total=%.0fms\n",
            (t1 - t0) * ms, (t2 - t1) * ms, (t3 - t2) * ms, (t4 - t3) * ms,
            static_cast<int>(outputLength),
            (t4 - t3) * ms / static_cast<double>(std::max<std::int64_t>(outputLength, 1)),
            (t5 - t4) * ms, (t6 - t5) * ms, n, (t6 - t5) * ms / std::max(n, 1), (t6 - t0) * ms);
        std::fflush(stdout);
    }
    return transcriptText(tokens, tokenizer_.get());
}

std::string CoreMLASRModel::transcribeWithoutMLX(std::span<const float> audio,
                                                 std::int64_t sampleRate,
                                                 const std::optional<std::string>& language,
                                                 std::int64_t maxTokens) {
    const std::vector<float> samples = resampled(audio, sampleRate);
    // Same steps as transcribe, but on raw mel data, so the encoder's array is never made into a
    // tensor. No marks are passed to decode, and the profile variable has no effect here.
    const MelFeatures features = featureExtractor_.extractFeaturesRaw(samples);
    if (features.timeFrames == 0) return "";
    const CoreMLASREncoder::EncodedAudio encoded = encoder_->encode(features);
    // Only the outputLength leading rows are asked for, and the same count then tells decode how
    // many to feed.
    const std::vector<float> rows =
        decoder_->audioEmbeddingsToFloatArray(encoded.embeddings, encoded.outputLength);
    return transcriptText(decode(rows, encoded.outputLength, language, maxTokens),
                          tokenizer_.get());
}

std::string CoreMLASRModel::transcribe(std::span<const float> audio, std::int64_t sampleRate,
                                       const std::optional<std::string>& language) {
    try {
        // The fourth argument selects the throwing overload; without it this function would call
        // itself. 448 is the token limit for callers that give none.
        return transcribe(audio, sampleRate, language, 448);
    } catch (const std::exception& error) {
        // The error comes back in place of the transcript, so a caller can tell it from speech
        // only by the "[CoreML error: " prefix.
        return "[CoreML error: " + AudioCommon::describeError(error) + "]";
    }
}

std::string CoreMLASRModel::transcribeBackgroundSafe(std::span<const float> audio,
                                                     std::int64_t sampleRate,
                                                     const std::optional<std::string>& language) {
    try {
        // Takes the road without tensors under the same limit and error form as the three-argument
        // transcribe, so the two can be swapped without changing how results are read.
        return transcribeWithoutMLX(audio, sampleRate, language, 448);
    } catch (const std::exception& error) {
        return "[CoreML error: " + AudioCommon::describeError(error) + "]";
    }
}

}  // namespace Qwen3ASR
