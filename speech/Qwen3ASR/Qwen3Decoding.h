#pragma once
// Turning the decoder's logits into transcript tokens: the recognizer's
// decoding settings, the prompt's special token ids, the prompt itself, the
// choice of the next token (greedy, or with repetition penalty, n-gram
// blocking and temperature), and the two generation loops over a narrow
// decoding interface.

#include "MLXCommon/TokenizerProtocol.h"
#include "Qwen3ASR/Qwen3DecodingOptions.h"

#include <ATen/ATen.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Qwen3ASR {

namespace Qwen3ASRTokens {
inline constexpr std::int32_t imStartTokenId = 151644;
inline constexpr std::int32_t imEndTokenId = 151645;
inline constexpr std::int32_t eosTokenId = 151645;
inline constexpr std::int32_t padTokenId = 151643;
inline constexpr std::int32_t systemTokenId = 8948;
inline constexpr std::int32_t userTokenId = 872;
inline constexpr std::int32_t assistantTokenId = 77091;
inline constexpr std::int32_t newlineTokenId = 198;
inline constexpr std::int32_t audioStartTokenId = 151669;
inline constexpr std::int32_t audioTokenId = 151676;
inline constexpr std::int32_t audioEndTokenId = 151670;
inline constexpr std::int32_t asrTextTokenId = 151704;
inline constexpr std::int32_t timestampTokenId = 151705;
}  // namespace Qwen3ASRTokens

struct PromptTokenIds {
    std::vector<std::int32_t> prefix;  // before the audio placeholders
    std::vector<std::int32_t> suffix;  // after them
};

// A tokenizer's id as a prompt id: an id outside the 32-bit range is
// AudioModelError (inferenceFailed, "prompt"), never dropped or cut.
std::int32_t promptTokenId(std::int64_t id);

// Context and language need a tokenizer; an empty context adds nothing, an
// empty language still adds "language ". A token id the tokenizer gives
// outside the 32-bit range is AudioModelError (inferenceFailed, "prompt").
PromptTokenIds buildPromptTokenIds(const std::optional<std::string>& language,
                                   const std::optional<std::string>& context,
                                   const MLXCommon::TokenizerProtocol* tokenizer);

// The long-input rule: for a clip longer than the threshold (seconds of the
// samples as given; 0 for a rate below 1) a zero n-gram size becomes the
// long-input one.
Qwen3DecodingOptions effectiveOptions(const Qwen3DecodingOptions& options, std::size_t sampleCount,
                                      std::int64_t sampleRate);

RandomDraw systemRandomDraw();

// Index of the largest value, the first of equal ones; NaN never wins, and
// all -inf or NaN (or no values) gives 0.
std::int32_t argMax(std::span<const float> values);

// Logits of one position (any shape holding V values).
std::int32_t pickNextToken(const at::Tensor& logits, const std::vector<std::int32_t>& history,
                           const Qwen3DecodingOptions& options, const RandomDraw& draw);

// What the loops need of a decoder that holds its own cache: one token in,
// the logits of its position out ([V] float32).
class DecodingSteps {
  public:
    virtual ~DecodingSteps() = default;
    virtual at::Tensor step(std::int32_t token) = 0;
};

// At most maxTokens ids; the end token ends the loop and is kept; no step is
// run after it. `check` runs before the first id and before every step.
std::vector<std::int32_t> generateGreedy(DecodingSteps& decoder, const at::Tensor& initialLogits,
                                         std::int64_t maxTokens,
                                         const std::function<void()>& check);
std::vector<std::int32_t> generateSlow(DecodingSteps& decoder, const at::Tensor& initialLogits,
                                       std::int64_t maxTokens, const Qwen3DecodingOptions& options,
                                       const RandomDraw& draw, const std::function<void()>& check);

// With a tokenizer: the decoded text, cut after the first "<asr_text>" and
// trimmed of spaces and tabs; without one: the ids in decimal.
std::string transcriptText(const std::vector<std::int32_t>& ids,
                           const MLXCommon::TokenizerProtocol* tokenizer);

}  // namespace Qwen3ASR
