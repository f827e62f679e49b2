/*
 * Builds the token ids that surround the audio, turns logits into a sequence of ids, and turns
 * those ids into text. Both generation loops take the same path: choose an id from the prompt's
 * logits, append it, feed it to DecodingSteps::step, and choose again from what comes back. The
 * decoder behind that interface carries the cache, so ids have to be fed once each and in order.
 * The loops read only ids and logits, and the one source of randomness is the draw function handed
 * in.
 */
#include "Qwen3ASR/Qwen3Decoding.h"

#include "AudioCommon/AudioModelError.h"

#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace Qwen3ASR {

namespace {

namespace Tokens = Qwen3ASRTokens;

// An id that promptTokenId refuses throws out of the loop and through buildPromptTokenIds, so no
// caller receives a half-built prompt.
void appendEncoded(std::vector<std::int32_t>& into, const MLXCommon::TokenizerProtocol& tokenizer,
                   const std::string& text) {
    for (std::int64_t id : tokenizer.encode(text)) into.push_back(promptTokenId(id));
}

// Flattens and converts before reading through a raw pointer, which needs float elements lying
// side by side. The conversion changes the type but not the device. The result is a copy, so
// pickNextToken can edit it without touching the caller's logits.
std::vector<float> hostValues(const at::Tensor& logits) {
    at::Tensor flat = logits.reshape({-1}).to(at::kFloat).contiguous();
    return {flat.data_ptr<float>(), flat.data_ptr<float>() + flat.numel()};
}

// Inner blanks and line breaks stay: " a b\t" has first 1 and last 3, giving "a b". Text of blanks
// alone has no first position and gives an empty string.
std::string trimSpacesAndTabs(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::int32_t promptTokenId(std::int64_t id) {
    // Ids come from a vocabulary file; a prompt without one of its tokens, or
    // with it cut to 32 bits, would be a different prompt, so an id no token
    // can have is refused.
    if (id < 0 || id > std::numeric_limits<std::int32_t>::max()) {
        throw AudioCommon::AudioModelError::inferenceFailed(
            "prompt", "the tokenizer gave token id " + std::to_string(id) +
                          ", outside the 32-bit range of token ids");
    }
    return static_cast<std::int32_t>(id);
}

// The prefix ends on the audio start id and the suffix begins with the audio end id, so the
// placeholders must go exactly between them. The language is written after the assistant turn has
// opened, as if the model had already said it, and the asr text id closes the suffix with or
// without a language.
PromptTokenIds buildPromptTokenIds(const std::optional<std::string>& language,
                                   const std::optional<std::string>& context,
                                   const MLXCommon::TokenizerProtocol* tokenizer) {
    PromptTokenIds prompt;
    prompt.prefix = {Tokens::imStartTokenId, Tokens::systemTokenId, Tokens::newlineTokenId};
    if (context && !context->empty() && tokenizer != nullptr) {
        appendEncoded(prompt.prefix, *tokenizer, *context);
    }
    prompt.prefix.insert(prompt.prefix.end(),
                         {Tokens::imEndTokenId, Tokens::newlineTokenId, Tokens::imStartTokenId,
                          Tokens::userTokenId, Tokens::newlineTokenId, Tokens::audioStartTokenId});
    prompt.suffix = {Tokens::audioEndTokenId, Tokens::imEndTokenId,     Tokens::newlineTokenId,
                     Tokens::imStartTokenId,  Tokens::assistantTokenId, Tokens::newlineTokenId};
    if (language && tokenizer != nullptr) {
        appendEncoded(prompt.suffix, *tokenizer, "language " + *language);
    }
    prompt.suffix.push_back(Tokens::asrTextTokenId);
    return prompt;
}

Qwen3DecodingOptions effectiveOptions(const Qwen3DecodingOptions& options, std::size_t sampleCount,
                                      std::int64_t sampleRate) {
    const double duration =
        sampleRate < 1 ? 0.0 : static_cast<double>(sampleCount) / static_cast<double>(sampleRate);
    Qwen3DecodingOptions effective = options;
    // With the default settings, 320000 samples at 16000 Hz are 20 s, above 15, so the n-gram size
    // becomes 3. A clip of exactly 15 s keeps 0, and a size the caller set is left alone. The
    // changed size also makes isPlain() false.
    if (options.longInputNoRepeatNgramSize > 0 && options.noRepeatNgramSize == 0 &&
        options.longInputThresholdSeconds < duration) {
        effective.noRepeatNgramSize = options.longInputNoRepeatNgramSize;
    }
    return effective;
}

// The engine is held by shared pointer so that copies of the returned function advance one common
// sequence instead of each repeating the same numbers. Masking keeps the low 24 bits, the range
// RandomDraw promises.
RandomDraw systemRandomDraw() {
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine] { return static_cast<std::uint32_t>((*engine)() & ((1u << 24) - 1)); };
}

std::int32_t argMax(std::span<const float> values) {
    std::int32_t best = 0;
    float largest = -std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The strict comparison keeps the first of equal values and passes over NaN, for which it
        // is false.
        if (values[i] > largest) {
            largest = values[i];
            best = static_cast<std::int32_t>(i);
        }
    }
    return best;
}

// The order is penalty, n-gram block, then temperature noise. A blocked entry is -inf, and
// dividing it and adding finite noise leaves it -inf, so sampling cannot bring it back.
std::int32_t pickNextToken(const at::Tensor& logits, const std::vector<std::int32_t>& history,
                           const Qwen3DecodingOptions& options, const RandomDraw& draw) {
    std::vector<float> v = hostValues(logits);
    if (options.isPlain()) return argMax(v);
    const std::int64_t size = static_cast<std::int64_t>(v.size());
    const float penalty = options.repetitionPenalty;
    if (penalty > 1.0f && !history.empty()) {
        // The set applies the penalty once per distinct id, however often it occurred. Dividing a
        // positive logit and multiplying a negative one both lower it: with 1.25, 2 becomes 1.6
        // and -2 becomes -2.5.
        for (std::int32_t id : std::set<std::int32_t>(history.begin(), history.end())) {
            if (id < 0 || id >= size) continue;
            v[id] = v[id] > 0 ? v[id] / penalty : v[id] * penalty;
        }
    }
    const std::int64_t n = options.noRepeatNgramSize;
    const std::int64_t length = static_cast<std::int64_t>(history.size());
    // Blocks each id that would complete an n-gram already in the history. For n = 3 and history 5
    // 7 9 5 7, the key is the last two ids, 5 7; it matches at start 0, so 9 is blocked. For n = 1
    // the key is empty and every id in the history is blocked.
    if (n > 0 && length >= n) {
        const std::int64_t keyLength = n - 1;
        for (std::int64_t start = 0; start + n <= length; ++start) {
            bool same = true;
            for (std::int64_t j = 0; j < keyLength && same; ++j) {
                same = history[start + j] == history[length - keyLength + j];
            }
            const std::int32_t blocked = history[start + n - 1];
            if (same && blocked >= 0 && blocked < size) {
                v[blocked] = -std::numeric_limits<float>::infinity();
            }
        }
    }
    const float temperature = options.temperature;
    // Adding Gumbel noise to the scaled logits and taking the largest samples from their softmax,
    // with one draw per vocabulary entry.
    if (temperature > 0.0f && size > 0) {
        for (float& value : v) {
            // In double: in 32-bit floats the top draw would round u' to 1 and
            // give that index an infinite noise term.
            const double u = (static_cast<double>(draw() & ((1u << 24) - 1)) + 0.5) / 16777216.0;
            // Keeps the argument of the inner logarithm above 0.000001 and below 1, so the noise
            // stays between about -2.6 and 17.3.
            const double shifted = u * 0.999999 + 0.000001;
            value = value / temperature - static_cast<float>(std::log(-std::log(shifted)));
        }
    }
    return argMax(v);
}

std::vector<std::int32_t> generateGreedy(DecodingSteps& decoder, const at::Tensor& initialLogits,
                                         std::int64_t maxTokens,
                                         const std::function<void()>& check) {
    std::vector<std::int32_t> ids;
    if (maxTokens < 1) return ids;
    check();
    std::int32_t current = argMax(hostValues(initialLogits));
    while (true) {
        ids.push_back(current);
        if (current == Tokens::eosTokenId) break;
        // Tested before the step, so the last id is never fed back: a budget of 3 runs at most 2
        // steps.
        if (static_cast<std::int64_t>(ids.size()) >= maxTokens) break;
        check();
        current = argMax(hostValues(decoder.step(current)));
    }
    return ids;
}

// The history given to pickNextToken is the generated ids alone, without the prompt. The first
// choice therefore sees an empty history, and neither penalty nor n-gram block affects it.
std::vector<std::int32_t> generateSlow(DecodingSteps& decoder, const at::Tensor& initialLogits,
                                       std::int64_t maxTokens, const Qwen3DecodingOptions& options,
                                       const RandomDraw& draw, const std::function<void()>& check) {
    std::vector<std::int32_t> ids;
    if (maxTokens < 1) return ids;
    check();
    std::int32_t token = pickNextToken(initialLogits, ids, options, draw);
    ids.push_back(token);
    while (token != Tokens::eosTokenId && static_cast<std::int64_t>(ids.size()) < maxTokens) {
        check();
        token = pickNextToken(decoder.step(token), ids, options, draw);
        ids.push_back(token);
    }
    return ids;
}

std::string transcriptText(const std::vector<std::int32_t>& ids,
                           const MLXCommon::TokenizerProtocol* tokenizer) {
    if (tokenizer == nullptr) {
        std::string text;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i > 0) text += ' ';
            text += std::to_string(ids[i]);
        }
        return text;
    }
    const std::string decoded =
        tokenizer->decode(std::vector<std::int64_t>(ids.begin(), ids.end()));
    const std::string marker = "<asr_text>";
    const std::size_t found = decoded.find(marker);
    // Without the marker the whole decoded text is returned, untrimmed.
    if (found == std::string::npos) return decoded;
    return trimSpacesAndTabs(decoded.substr(found + marker.size()));
}

}  // namespace Qwen3ASR
