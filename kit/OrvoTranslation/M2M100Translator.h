#pragma once
// Translates batches of items on the machine: checks each item's languages,
// cuts texts too long for the encoder's window into pieces, groups the
// pieces of all items by language pair, generates them in batches of eight,
// shortest first, and puts each item back together. One call runs at a
// time; concurrent callers wait their turn (the calls block).

#include "OrvoTranslation/M2M100Error.h"
#include "OrvoTranslation/M2M100Tokenizer.h"
#include "OrvoTranslation/TranslationNetwork.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace OrvoTranslation {

class M2M100Translator {
  public:
    static constexpr std::size_t batchSize = 8;
    // Most ids in one encoded piece, the language id and the end id included.
    static constexpr std::size_t maxInputTokens = 512;
    // Most words in one piece cut from a sentence too long for the window.
    static constexpr std::size_t maxWordsPerPiece = 300;

    struct Item {
        std::string text;
        std::string source;
        std::string target;

        friend bool operator==(const Item&, const Item&) = default;
    };

    // The translated text, or why the item failed.
    using Result = std::variant<std::string, M2M100Error>;

    struct Memory {
        std::int64_t active = 0;
        std::int64_t peak = 0;
    };

    // Loads the tokenizer from root/"base" and the network from the base
    // folder and root/"m2m100_model_fp16.safetensors". The cache limit is
    // kept for the record: the CPU has no buffer cache to bound. Throws the
    // tokenizer's and the model's load errors.
    M2M100Translator(const std::filesystem::path& root, int bits, std::int64_t cacheLimitMB);
    M2M100Translator(const std::filesystem::path& base, const std::filesystem::path& weights,
                     int bits, std::int64_t cacheLimitMB);
    // Over a tokenizer and a network already at hand.
    M2M100Translator(M2M100Tokenizer tokenizer, std::shared_ptr<const TranslationNetwork> network,
                     int bits);

    // Translates "Hello." from English to Vietnamese once, so that the first
    // real batch does not pay for first use.
    void warmUp();

    // One result per item, in item order; never throws. A blank text gives
    // the empty string and equal languages the text unchanged, without the
    // network; unknown languages fail with unsupportedLanguage (the source
    // named first); output with nothing in it fails with emptyTranslation,
    // output that runs away with degenerateTranslation.
    std::vector<Result> translate(const std::vector<Item>& items);

    // The text's encoded pieces, each at most maxInputTokens ids: the whole
    // text when it fits, else sentences packed greedily, a sentence too long
    // by itself cut into runs of words (halved again while a run is still
    // too long, and a single word too long cut into windows of its ids).
    std::vector<std::vector<std::int64_t>> split(std::string_view text,
                                                 std::string_view source) const;

    // Sentences end at ".", "!", "?" or "…" followed by white space.
    static std::vector<std::string> sentences(std::string_view text);
    // A translation far longer than its source, or with a run of five or
    // more equal words that the source does not have (within two).
    static bool looksDegenerate(std::string_view source, std::string_view translation);

    // This process's resident memory now and at its peak, in bytes.
    Memory memory() const;

    int bits() const { return bits_; }
    std::int64_t cacheLimitMB() const { return cacheLimitMB_; }
    const M2M100Tokenizer& tokenizer() const { return tokenizer_; }

  private:
    std::vector<std::int64_t> encoded(std::string_view text, std::int64_t language) const;
    void splitWords(const std::vector<std::string_view>& words, std::int64_t language,
                    std::vector<std::vector<std::int64_t>>& into) const;

    M2M100Tokenizer tokenizer_;
    std::shared_ptr<const TranslationNetwork> network_;
    int bits_;
    std::int64_t cacheLimitMB_ = 0;
    std::mutex running_;
};

}  // namespace OrvoTranslation
