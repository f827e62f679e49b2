#pragma once
// The recognizer's decoding settings and what one decoding reports, kept
// apart from the decoding code so callers need no tensor headers.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Qwen3ASR {

struct Qwen3DecodingOptions {
    std::int64_t maxTokens = 448;
    std::optional<std::string> language;
    std::optional<std::string> context;
    float repetitionPenalty = 1.0f;
    std::int64_t noRepeatNgramSize = 0;
    float temperature = 0.0f;
    double longInputThresholdSeconds = 15.0;
    std::int64_t longInputNoRepeatNgramSize = 3;

    // Plain options take the greedy loop.
    bool isPlain() const {
        return repetitionPenalty == 1.0f && noRepeatNgramSize == 0 && temperature == 0.0f;
    }
};

// One decoding's text and how many tokens it generated; `reachedMaxTokens`
// when the budget ended it before the end token, so the text may be cut.
struct Qwen3Transcription {
    std::string text;
    std::int64_t generatedTokens = 0;
    bool reachedMaxTokens = false;
};

// Draws k uniformly from 0 ... 2^24 - 1; the noise uses u = (k + 0.5) / 2^24.
using RandomDraw = std::function<std::uint32_t()>;

}  // namespace Qwen3ASR
