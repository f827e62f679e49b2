#pragma once
// Cuts a transcript into words by language, reduces each word to the
// characters the tokenizer should see, and frames every word's tokens with two
// timestamp tokens whose positions the aligner reads back.

#include "MLXCommon/TokenizerProtocol.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Qwen3ASR {

struct WordPair {
    std::string surface;  // as written, with the punctuation attached to it
    std::string cleaned;  // the characters that are tokenized
    bool operator==(const WordPair&) const = default;
};

struct SlottedText {
    std::vector<std::int64_t> tokenIds;
    // Two entries per word: the positions of its start and end timestamp tokens.
    std::vector<std::int64_t> timestampPositions;
    std::vector<std::string> words;
};

namespace TextPreprocessor {

// One tokenizer call per word; a word whose cleaned form has no tokens joins
// the surface of the word before it (or is dropped when there is none).
SlottedText prepareForAlignment(std::string_view text,
                                const MLXCommon::TokenizerProtocol& tokenizer,
                                std::string_view language);

// Japanese, Korean and the unspaced South-East Asian and Tibetan scripts go
// through the platform's word segmenter; every other language (Chinese too)
// is cut at white space, with Han characters split one by one.
std::vector<WordPair> splitIntoWordPairs(std::string_view text, std::string_view language);

std::vector<WordPair> tokenizeSpaceLangPairs(std::string_view text);

// Keeps letters, marks, numbers and the ASCII apostrophe.
std::string cleanToken(std::string_view text);

}  // namespace TextPreprocessor

}  // namespace Qwen3ASR
