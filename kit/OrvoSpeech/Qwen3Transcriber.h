#pragma once
// The speech recognizer as the pipeline's transcriber: one loaded model, the
// decoding options of each segment (its language, the glossary, a token
// budget from its length) and the clean-up of the text. Calls run one at a
// time, so one transcriber can serve every track of every recording.

#include "OrvoPipeline/Transcriber.h"
#include "OrvoSpeech/Qwen3Model.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace OrvoSpeech {

class Qwen3Transcriber final : public OrvoPipeline::Transcriber {
  public:
    static constexpr std::int64_t defaultMLXCacheLimitMB = 128;

    // With a cache limit, sets the runtime's process-wide buffer cache limit
    // (MLXBudget::setCacheLimit).
    Qwen3Transcriber(std::shared_ptr<Qwen3Model> model, std::string modelId,
                     std::optional<std::string> language,
                     std::optional<std::int64_t> mlxCacheLimitMB);

    std::string identifier() const override { return modelId_; }
    const std::optional<std::string>& language() const { return language_; }

    // The cleaned text; "" for a segment without samples, which never
    // reaches the model. Fails only with platform::CancellationError.
    std::string transcribe(const OrvoDomain::AudioSegment& segment,
                           const OrvoPipeline::TranscriptionContext& context,
                           std::stop_token stop = {}) override;
    // Unloads the model's weights; later segments give "".
    void release() override;

    // One throw-away recognition of a second of silence, at most 4 tokens.
    static void warmUp(Qwen3Model& model, const std::optional<std::string>& language);
    // The recognizer of a repository from the speech model cache (offline:
    // only files already there). Throws the loading error.
    static std::shared_ptr<Qwen3Model> load(const std::string& modelId, bool offline);

    // 12 tokens per second of 16 kHz audio, rounded up, within 24 ... 448.
    static std::int64_t tokenBudget(std::size_t sampleCount);
    // ORVO_ASR_NGRAM, read on the first call only.
    static std::int64_t noRepeatNgramSize();
    // An optional sign and decimal digits, nothing else, within 64 bits;
    // anything else (absent, empty, overflowing) is 0.
    static std::int64_t parseNoRepeatNgramSize(const char* value);

  private:
    std::mutex mutex_;
    std::shared_ptr<Qwen3Model> model_;
    std::string modelId_;
    std::optional<std::string> language_;
};

}  // namespace OrvoSpeech
