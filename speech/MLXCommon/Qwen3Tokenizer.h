#pragma once
// Byte-level BPE tokenizer of the Qwen3 vocabulary (every UTF-8 byte written
// as one printable character, then adjacent symbols merged by ranked rules),
// filled from "vocab.json", "merges.txt" and "tokenizer_config.json".

#include "MLXCommon/TokenizerProtocol.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace MLXCommon {

class Qwen3Tokenizer : public TokenizerProtocol {
  public:
    Qwen3Tokenizer() = default;

    // Fills the tables from vocab.json at `vocabPath`, then the added tokens of
    // tokenizer_config.json and the rules of merges.txt beside it (each only
    // when present). Adds to what is already loaded. Throws FileError when a
    // file cannot be read and TokenizerError when one is malformed.
    void load(const std::filesystem::path& vocabPath);
    // The tokenizer of a model folder's "vocab.json", or nothing when the
    // folder has none; a vocabulary that is there must load.
    static std::shared_ptr<Qwen3Tokenizer> loadIfPresent(const std::filesystem::path& folder);

    // Never fails: text without a token is dropped.
    std::vector<std::int64_t> encode(const std::string& text) const override;
    // Never fails: unknown ids are skipped, "<|...|>" control tokens leave no
    // text, "<x>" added tokens appear literally, invalid UTF-8 becomes U+FFFD.
    std::string decode(const std::vector<std::int64_t>& tokens) const override;

    std::optional<std::int64_t> getTokenId(const std::string& token) const;
    std::optional<std::string> getToken(std::int64_t id) const;
    // Prints the ids of a fixed list of probe tokens to standard output.
    void debugTokenMappings() const;

    std::size_t mergeCount() const { return bpeMerges_.size(); }
    std::optional<std::int64_t> mergeRank(const std::string& first,
                                          const std::string& second) const;

    std::int64_t eosTokenId = 151643;
    std::int64_t padTokenId = 151643;
    std::int64_t bosTokenId = 151644;

    // The GPT-2 byte <-> character tables (UTF-8 of one code point per byte).
    static const std::array<std::string, 256>& byteToUnicode();
    static std::optional<std::uint8_t> unicodeToByte(std::string_view character);

    // Merges one byte-level word by the ranked rules.
    std::vector<std::string> bpe(const std::string& word) const;

  private:
    void loadAddedTokens(const std::filesystem::path& path);
    void loadMerges(const std::filesystem::path& path);

    std::unordered_map<std::int64_t, std::string> idToToken_;
    std::unordered_map<std::string, std::int64_t> tokenToId_;
    std::vector<std::pair<std::string, std::string>> bpeMerges_;
    std::unordered_map<std::string, std::int64_t> bpeMergeRanks_;
};

}  // namespace MLXCommon
