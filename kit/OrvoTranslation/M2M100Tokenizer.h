#pragma once
// Text to the token ids of the translation model and back. Pieces are found
// by merging adjacent pieces in order of their SentencePiece scores; their
// ids come from the vocabulary file. Immutable once built, so it may be read
// from any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace OrvoTranslation {

class M2M100Tokenizer {
  public:
    // A piece as Unicode scalar values. Not validated: a lone surrogate taken
    // from a vocabulary escape can stand in it.
    using Key = std::u32string;
    using Vocabulary = std::unordered_map<Key, std::int64_t>;
    using Scores = std::unordered_map<Key, float>;

    static constexpr std::int64_t bos = 0;
    static constexpr std::int64_t pad = 1;
    static constexpr std::int64_t eos = 2;
    static constexpr std::int64_t unk = 3;

    // Reads "vocab.json", "sentencepiece.bpe.model" and
    // "special_tokens_map.json" from the base folder. A file that cannot be
    // read throws platform::files::FileError and a special tokens file that
    // is not JSON nlohmann's parse error; contents of the wrong form throw
    // M2M100Error::badFile naming the file.
    explicit M2M100Tokenizer(const std::filesystem::path& directory);
    // `languages` are the language tokens ("__en__") in id order; they take
    // the ids after the largest id of the vocabulary.
    M2M100Tokenizer(Vocabulary vocab, Scores scores, const std::vector<std::string>& languages);

    // The id of "__<code>__", if the model has it.
    std::optional<std::int64_t> languageID(std::string_view code) const;
    // [source language id, piece ids..., eos]; throws
    // M2M100Error::unsupportedLanguage with the bare code.
    std::vector<std::int64_t> encode(std::string_view text, std::string_view source) const;
    // The piece ids alone; a piece the vocabulary lacks is unk.
    std::vector<std::int64_t> pieceIDs(std::string_view text) const;
    // Special ids and ids without a piece leave no text; word marks become
    // spaces; spaces and tabs are trimmed at both ends, line breaks kept.
    std::string decode(const std::vector<std::int64_t>& ids) const;

    // NFKC, words split at white space, each word preceded by the word mark
    // U+2581; the empty string when there is no word.
    static std::string normalize(std::string_view text);
    // Segments normalised text into pieces.
    std::vector<Key> bpe(std::string_view normalized) const;

    // UTF-8 of a piece, leaving out values that are not Unicode scalars.
    static std::string pieceText(const Key& piece);

    // The vocabulary object of "vocab.json", or nothing when the bytes are
    // not one. Bytes after the closing brace are not looked at.
    static std::optional<Vocabulary> parseVocab(std::string_view bytes);
    // The scores of the normal and user-defined pieces of
    // "sentencepiece.bpe.model"; throws M2M100Error::badFile.
    static Scores parseScores(std::span<const std::uint8_t> bytes);

    const Vocabulary& vocab() const { return vocab_; }
    const std::unordered_map<std::int64_t, std::string>& pieces() const { return pieces_; }
    const Scores& scores() const { return scores_; }
    const std::unordered_map<std::string, std::int64_t>& languageIDs() const {
        return languageIDs_;
    }
    const std::set<std::int64_t>& specialIDs() const { return specialIDs_; }

  private:
    Vocabulary vocab_;
    std::unordered_map<std::int64_t, std::string> pieces_;
    Scores scores_;
    std::unordered_map<std::string, std::int64_t> languageIDs_;
    std::set<std::int64_t> specialIDs_;
};

}  // namespace OrvoTranslation
