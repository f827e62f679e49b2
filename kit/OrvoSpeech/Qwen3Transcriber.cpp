/*
 * Turns one audio segment into cleaned text: it builds decoding options from the segment's length,
 * the language and the glossary, runs the model under a mutex, then filters the output. The mutex
 * also guards release, so weights are not freed in the middle of a recognition. Loading and
 * warm-up are static and work on the bare model, before a transcriber needs to exist.
 */
#include "OrvoSpeech/Qwen3Transcriber.h"

#include "Log/Log.h"
#include "MLXCommon/ThreadBudget.h"
#include "OrvoSpeech/MLXBudget.h"
#include "OrvoSpeech/RecognizerOutputFilters.h"
#include "Qwen3ASR/Qwen3ASRModel.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace OrvoSpeech {

namespace {

// Used both for the token budget and as the rate told to the model, so the two cannot disagree.
// Segments are not resampled.
constexpr std::int64_t sampleRate = 16000;

const platform::Logger& logger() {
    static const platform::Logger& log = platform::appLogger("capture");
    return log;
}

}  // namespace

Qwen3Transcriber::Qwen3Transcriber(std::shared_ptr<Qwen3Model> model, std::string modelId,
                                   std::optional<std::string> language,
                                   std::optional<std::int64_t> mlxCacheLimitMB)
    : model_(std::move(model)), modelId_(std::move(modelId)), language_(std::move(language)) {
    assert(model_ && "a loaded recognizer");
    if (mlxCacheLimitMB) MLXBudget::setCacheLimit(*mlxCacheLimitMB);
}

std::int64_t Qwen3Transcriber::tokenBudget(std::size_t sampleCount) {
    // For example, 160000 samples are 10 seconds and give 120 tokens. One second would give 12 and
    // is raised to 24; 40 seconds would give 480 and is cut to 448.
    const double tokens =
        std::ceil(static_cast<double>(sampleCount) / static_cast<double>(sampleRate) * 12.0);
    return static_cast<std::int64_t>(std::clamp(tokens, 24.0, 448.0));
}

std::int64_t Qwen3Transcriber::parseNoRepeatNgramSize(const char* value) {
    if (value == nullptr) return 0;
    std::string_view text(value);
    if (text.empty()) return 0;
    // from_chars takes a minus sign but not a plus sign.
    if (text.front() == '+') {
        // After the plus is removed, from_chars would still accept a minus, so "+-5" has to be
        // refused here, as is a lone "+".
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-' || text.front() == '+') return 0;
    }
    std::int64_t size = 0;
    const char* const end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, size);
    // Both checks are needed: overflow sets the error, while "12a" parses as 12 without one and
    // shows only in rest stopping before the end.
    if (error != std::errc() || rest != end) return 0;
    return size;
}

std::int64_t Qwen3Transcriber::noRepeatNgramSize() {
    // A function-local static is initialized once even when threads race for it; later changes to
    // the environment variable have no effect.
    static const std::int64_t size = parseNoRepeatNgramSize(std::getenv("ORVO_ASR_NGRAM"));
    return size;
}

std::string Qwen3Transcriber::transcribe(const OrvoDomain::AudioSegment& segment,
                                         const OrvoPipeline::TranscriptionContext& context,
                                         std::stop_token stop) {
    if (segment.samples.empty()) return "";
    const MLXCommon::TensorConsumerScope consumer(MLXCommon::TensorConsumer::recognizer);
    Qwen3ASR::Qwen3DecodingOptions options;
    options.language = language_;
    options.context = context.glossary;
    options.maxTokens = tokenBudget(segment.samples.size());
    options.noRepeatNgramSize = noRepeatNgramSize();
    Qwen3ASR::Qwen3Transcription result;
    {
        // The lock covers just the model call, so preparing options and cleaning text do not hold
        // up other tracks. Waiting for the lock ignores `stop`; a request made meanwhile is seen
        // once the model runs.
        std::lock_guard lock(mutex_);
        result = model_->transcribe(segment.samples, sampleRate, options, std::move(stop));
    }
    if (result.reachedMaxTokens) {
        // The text may be cut short; the count is all that is logged of it.
        logger().notice("Transcription stopped at its budget of {} tokens",
                        platform::pub(result.generatedTokens));
    }
    // The filter gets the same glossary that went into the options, since it looks for an echo of
    // that prompt.
    return QwenOutputFilter::clean(result.text, context.glossary);
}

void Qwen3Transcriber::release() {
    // Waits for a running recognition to end before the weights go.
    std::lock_guard lock(mutex_);
    model_->unload();
}

// Takes no mutex, as the model is passed in directly; the caller must keep other calls off it
// meanwhile.
void Qwen3Transcriber::warmUp(Qwen3Model& model, const std::optional<std::string>& language) {
    const MLXCommon::TensorConsumerScope consumer(MLXCommon::TensorConsumer::recognizer);
    Qwen3ASR::Qwen3DecodingOptions options;
    options.language = language;
    // Set directly, because tokenBudget would never go below 24.
    options.maxTokens = 4;
    const std::vector<float> silence(static_cast<std::size_t>(sampleRate), 0.0f);
    (void)model.transcribe(silence, sampleRate, options, {});
}

std::shared_ptr<Qwen3Model> Qwen3Transcriber::load(const std::string& modelId, bool offline) {
    std::shared_ptr<Qwen3ASR::Qwen3ASRModel> model =
        Qwen3ASR::Qwen3ASRModel::fromPretrained(modelId, std::nullopt, offline);
    return makeQwen3Model(std::move(model));
}

}  // namespace OrvoSpeech
