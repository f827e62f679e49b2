/*
 * Converts text to the token ids the network reads and turns generated ids back into text.
 * Construction parses a vocabulary (piece to id), merge scores (piece to score) and a list of
 * language tokens, which get ids just past the vocabulary's largest. Encoding runs NFKC folding,
 * word marking, merging by score and then the id lookup; decoding joins the pieces of the ids and
 * turns the word marks back into spaces. Pieces are compared as sequences of code points, so the
 * vocabulary and the scores must both be keyed that way for a merged piece to be found in either.
 */
#include "OrvoTranslation/M2M100Tokenizer.h"

#include "Files/Files.h"
#include "MLXCommon/SentencePieceModel.h"
#include "OrvoDomain/UnicodeLines.h"
#include "OrvoTranslation/M2M100Error.h"
#include "Text/Text.h"

#include <unicode/utf8.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace OrvoTranslation {
namespace {

void appendScalars(M2M100Tokenizer::Key& out, std::string_view bytes) {
    out += platform::text::scalars(bytes);
}

M2M100Tokenizer::Key scalarsOf(std::string_view bytes) {
    return platform::text::scalars(bytes);
}

// Surrogates, D800 to DFFF, are code points without a UTF-8 form. A vocabulary key can hold one,
// because the reader below keeps lone surrogates.
bool isScalar(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

}  // namespace

std::string M2M100Tokenizer::pieceText(const Key& key) {
    std::string out;
    out.reserve(key.size());
    for (char32_t c : key) {
        // A lone surrogate is dropped from the text but stays in the key, so two different keys
        // can give the same text.
        if (!isScalar(c)) continue;
        char buffer[4];
        int32_t length = 0;
        // This macro checks neither the value nor the room left: the filter above guarantees a
        // valid scalar, and four bytes hold the longest encoding.
        U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(c));
        out.append(buffer, static_cast<std::size_t>(length));
    }
    return out;
}

namespace {

std::string languageToken(std::string_view code) {
    return "__" + std::string(code) + "__";
}

// The vocabulary reader: a flat object of string keys and integer values,
// read byte by byte so that escapes the system parser would refuse or
// repair (lone surrogates) keep their values.
class VocabReader {
  public:
    explicit VocabReader(std::string_view bytes) : bytes_(bytes) {}

    // Returns nullopt for malformed input, which differs from the empty vocabulary that `{}`
    // gives. Reading stops at the closing brace, so bytes after it are not looked at.
    std::optional<M2M100Tokenizer::Vocabulary> read() {
        skipWhiteSpace();
        if (!consume('{')) return std::nullopt;
        M2M100Tokenizer::Vocabulary vocab;
        skipWhiteSpace();
        if (consume('}')) return vocab;
        while (true) {
            auto key = readString();
            if (!key) return std::nullopt;
            skipWhiteSpace();
            if (!consume(':')) return std::nullopt;
            skipWhiteSpace();
            auto value = readInteger();
            if (!value) return std::nullopt;
            // When a key occurs twice, its last value wins.
            vocab.insert_or_assign(std::move(*key), *value);
            skipWhiteSpace();
            if (consume(',')) {
                skipWhiteSpace();
                // A comma directly before the closing brace is accepted.
                if (consume('}')) return vocab;
                continue;
            }
            if (consume('}')) return vocab;
            return std::nullopt;
        }
    }

  private:
    bool atEnd() const { return at_ >= bytes_.size(); }

    bool consume(char c) {
        if (atEnd() || bytes_[at_] != c) return false;
        ++at_;
        return true;
    }

    void skipWhiteSpace() {
        while (!atEnd()) {
            const char c = bytes_[at_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++at_;
        }
    }

    // Reads an optional minus and decimal digits. A fraction or exponent is left unread, so `1.5`
    // yields 1 here and then fails in read(), which expects a comma or a brace.
    std::optional<std::int64_t> readInteger() {
        const bool negative = consume('-');
        const std::size_t start = at_;
        // Accumulated as a negative number, which reaches the smallest value.
        std::int64_t value = 0;
        while (!atEnd() && bytes_[at_] >= '0' && bytes_[at_] <= '9') {
            const int digit = bytes_[at_] - '0';
            // Tests whether value * 10 - digit would drop below the minimum before computing it.
            // Division truncates toward zero, which for this negative quotient rounds up and makes
            // the bound exact.
            if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10) {
                return std::nullopt;
            }
            value = value * 10 - digit;
            ++at_;
        }
        if (at_ == start) return std::nullopt;
        if (negative) return value;
        // The digits of 2^63 fit as a negative number but have no positive counterpart, and
        // negating them would overflow.
        if (value == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
        return -value;
    }

    std::optional<std::uint32_t> readHex4() {
        // at_ never passes the end, so this unsigned subtraction cannot wrap.
        if (bytes_.size() - at_ < 4) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = bytes_[at_++];
            std::uint32_t digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return std::nullopt;
            }
            value = value << 4 | digit;
        }
        return value;
    }

    std::optional<M2M100Tokenizer::Key> readString() {
        if (!consume('"')) return std::nullopt;
        M2M100Tokenizer::Key key;
        std::string plain;
        // A high surrogate from a u-escape, waiting to see whether a low one
        // follows directly; 0 when there is none (a plain value rather than
        // an optional, whose use GCC cannot follow here).
        std::uint32_t high = 0;
        // Plain bytes are gathered and decoded as a run, so a multi-byte character is never
        // decoded in parts. Quotes and backslashes, which end a run, are ASCII and cannot occur
        // inside a UTF-8 sequence.
        auto flushPlain = [&] {
            appendScalars(key, plain);
            plain.clear();
        };
        // Emits a waiting high surrogate unpaired. It has to run before anything later is added to
        // the key, or the order of the code points would change.
        auto flushHigh = [&] {
            if (high != 0) key.push_back(static_cast<char32_t>(high));
            high = 0;
        };
        while (true) {
            if (atEnd()) return std::nullopt;
            const char c = bytes_[at_++];
            if (c == '"') {
                // At most one of the two holds something here: a plain byte flushes the surrogate
                // first, and an escape flushes the plain bytes.
                flushHigh();
                flushPlain();
                return key;
            }
            if (c != '\\') {
                flushHigh();
                plain.push_back(c);
                continue;
            }
            if (atEnd()) return std::nullopt;
            flushPlain();
            const char escaped = bytes_[at_++];
            if (escaped == 'u') {
                const auto value = readHex4();
                if (!value) return std::nullopt;
                // Joins a pair into one code point. For D83D followed by DE00: 3D * 400 + 200 +
                // 10000 = 1F600, all in hexadecimal.
                if (high != 0 && *value >= 0xDC00 && *value <= 0xDFFF) {
                    key.push_back(static_cast<char32_t>((high - 0xD800) * 0x400 +
                                                        (*value - 0xDC00) + 0x10000));
                    high = 0;
                } else {
                    // The waiting surrogate found no partner. The new value may itself be a high
                    // surrogate, which then starts its own wait.
                    flushHigh();
                    if (*value >= 0xD800 && *value <= 0xDBFF) {
                        high = *value;
                    } else {
                        key.push_back(static_cast<char32_t>(*value));
                    }
                }
                continue;
            }
            flushHigh();
            switch (escaped) {
                case 'b':
                    key.push_back(8);
                    break;
                case 'f':
                    key.push_back(12);
                    break;
                case 'n':
                    key.push_back(10);
                    break;
                case 'r':
                    key.push_back(13);
                    break;
                case 't':
                    key.push_back(9);
                    break;
                default:
                    // Any other character stands for itself; a multi-byte
                    // one continues as plain bytes.
                    plain.push_back(escaped);
            }
        }
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
};

// Borrows the string's storage, so the string must outlive the use of the span.
std::span<const std::uint8_t> asBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::optional<M2M100Tokenizer::Vocabulary> M2M100Tokenizer::parseVocab(std::string_view bytes) {
    return VocabReader(bytes).read();
}

M2M100Tokenizer::Scores M2M100Tokenizer::parseScores(std::span<const std::uint8_t> bytes) {
    MLXCommon::SentencePieceModel::ReadingRules rules;
    rules.emptyAllowed = true;
    rules.undefinedWireTypesFail = true;
    rules.repairText = true;
    rules.fieldsWithinPiece = true;
    try {
        const MLXCommon::SentencePieceModel model(bytes, rules);
        Scores scores;
        for (const auto& piece : model.pieces()) {
            // Only normal and user-defined pieces take part in merging.
            if (piece.text.empty() || (piece.type != 1 && piece.type != 4)) continue;
            // Keys are code points, as in the vocabulary; for a repeated piece text the last score
            // wins.
            scores.insert_or_assign(scalarsOf(piece.text), piece.score);
        }
        return scores;
    } catch (const MLXCommon::SentencePieceModelError&) {
        throw M2M100Error::badFile("sentencepiece.bpe.model");
    }
}

M2M100Tokenizer::M2M100Tokenizer(const std::filesystem::path& directory)
    : M2M100Tokenizer([&] {
          const std::string vocabBytes = platform::files::readFile(directory / "vocab.json");
          auto vocab = parseVocab(vocabBytes);
          if (!vocab) throw M2M100Error::badFile("vocab.json");

          // The file's contents are a temporary that lives until this full expression ends, long
          // enough for parseScores, whose result owns its keys.
          Scores scores = parseScores(
              asBytes(platform::files::readFile(directory / "sentencepiece.bpe.model")));

          const auto special = nlohmann::json::parse(
              platform::files::readFile(directory / "special_tokens_map.json"));
          const auto tokens =
              special.is_object() ? special.find("additional_special_tokens") : special.end();
          // The object test is repeated because `tokens` must not be dereferenced when it is the
          // end iterator.
          if (!special.is_object() || tokens == special.end() || !tokens->is_array()) {
              throw M2M100Error::badFile("special_tokens_map.json");
          }
          std::vector<std::string> languages;
          for (const auto& token : *tokens) {
              if (!token.is_string()) throw M2M100Error::badFile("special_tokens_map.json");
              languages.push_back(token.get<std::string>());
          }

          // Ids reach the network as 32-bit integers: a vocabulary whose ids
          // (or the language ids after them) leave that range is refused.
          const std::int64_t limit = std::numeric_limits<std::int32_t>::max() -
                                     static_cast<std::int64_t>(languages.size());
          // With 100 languages the limit is 2147483547, so the last language id can be at most
          // 2147483647, the largest 32-bit value.
          for (const auto& [key, id] : *vocab) {
              if (id < 0 || id > limit) throw M2M100Error::badFile("vocab.json");
          }
          return M2M100Tokenizer(std::move(*vocab), std::move(scores), languages);
      }()) {}

M2M100Tokenizer::M2M100Tokenizer(Vocabulary vocab, Scores scores,
                                 const std::vector<std::string>& languages)
    : vocab_(std::move(vocab)), scores_(std::move(scores)) {
    // Starting at -1 makes the first language id 0 for an empty vocabulary. Gaps in the ids do not
    // matter, as the largest one counts and not the size.
    std::int64_t largest = -1;
    for (const auto& [key, id] : vocab_) {
        pieces_[id] = pieceText(key);
        largest = std::max(largest, id);
    }
    const std::int64_t base = largest + 1;
    for (std::size_t i = 0; i < languages.size(); ++i) {
        // The id comes from the token's position in the list, so the order of the list must match
        // the one the model was trained with. With a largest vocabulary id of 9, the first two
        // languages get 10 and 11.
        languageIDs_.insert_or_assign(languages[i], base + static_cast<std::int64_t>(i));
    }
    specialIDs_ = {bos, pad, eos, unk};
    for (const auto& [token, id] : languageIDs_) specialIDs_.insert(id);
}

std::optional<std::int64_t> M2M100Tokenizer::languageID(std::string_view code) const {
    // The list's tokens are stored as given, so a code such as `en` is found when the list holds
    // `__en__`.
    const auto found = languageIDs_.find(languageToken(code));
    if (found == languageIDs_.end()) return std::nullopt;
    return found->second;
}

// The result is the source language id, the ids of the pieces, then eos; text without pieces still
// gives the two outer ids.
std::vector<std::int64_t> M2M100Tokenizer::encode(std::string_view text,
                                                  std::string_view source) const {
    const auto language = languageID(source);
    if (!language) throw M2M100Error::unsupportedLanguage(std::string(source));
    std::vector<std::int64_t> ids{*language};
    const auto pieces = pieceIDs(text);
    ids.insert(ids.end(), pieces.begin(), pieces.end());
    ids.push_back(eos);
    return ids;
}

std::vector<std::int64_t> M2M100Tokenizer::pieceIDs(std::string_view text) const {
    std::vector<std::int64_t> ids;
    for (const auto& piece : bpe(normalize(text))) {
        const auto found = vocab_.find(piece);
        // A piece missing from the vocabulary becomes one unk, so there is one id per piece.
        ids.push_back(found == vocab_.end() ? unk : found->second);
    }
    return ids;
}

std::string M2M100Tokenizer::decode(const std::vector<std::int64_t>& ids) const {
    std::string joined;
    for (std::int64_t id : ids) {
        // Control and language ids are skipped before the lookup, since some may also have a text
        // in the vocabulary. Ids known to neither table add nothing.
        if (specialIDs_.contains(id)) continue;
        const auto found = pieces_.find(id);
        if (found != pieces_.end()) joined += found->second;
    }
    std::string text;
    text.reserve(joined.size());
    const std::string_view mark = "\u2581";
    for (std::size_t i = 0; i < joined.size();) {
        // Comparing at byte offsets is sound because a UTF-8 character's encoding cannot begin in
        // the middle of another's.
        if (joined.compare(i, mark.size(), mark) == 0) {
            text.push_back(' ');
            i += mark.size();
        } else {
            text.push_back(joined[i++]);
        }
    }
    // The first word's mark became a leading space, which is removed here: `▁Hello` and `▁world`
    // give `Hello world`.
    return std::string(platform::text::trimmedHorizontalSpace(text));
}

std::string M2M100Tokenizer::normalize(std::string_view text) {
    // Folding precedes the split because NFKC turns characters such as the ideographic space into
    // plain spaces, which then separate words.
    const std::string folded = platform::text::nfkc(text);
    std::string out;
    for (const auto word : OrvoDomain::unicode::splitAtWhitespace(folded)) {
        // Each word is prefixed, the first included: `Hello world` becomes `▁Hello▁world`.
        out += "\u2581";
        out += word;
    }
    return out;
}

// Starts from single code points and keeps joining the adjacent pair whose combined text scores
// highest, until no pair has a score. With ab at -1, bc at -2 and abc at -3, the text abc becomes
// ab, c and then abc. Each round removes one piece, so the loop ends, but it also rescans the
// remaining pairs, so the cost grows with the square of the length.
std::vector<M2M100Tokenizer::Key> M2M100Tokenizer::bpe(std::string_view normalized) const {
    std::vector<Key> pieces;
    for (char32_t c : scalarsOf(normalized)) pieces.emplace_back(1, c);
    Key candidate;
    while (pieces.size() >= 2) {
        float best = -std::numeric_limits<float>::infinity();
        std::optional<std::size_t> chosen;
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
            // The buffer is declared outside the loops so that its storage is reused from pair to
            // pair.
            candidate.assign(pieces[i]);
            candidate += pieces[i + 1];
            const auto found = scores_.find(candidate);
            // Strictly greater: the leftmost of equal scores wins.
            if (found != scores_.end() && found->second > best) {
                best = found->second;
                chosen = i;
            }
        }
        if (!chosen) break;
        // The right piece is appended before it is erased; the pieces left of the pair keep their
        // positions.
        pieces[*chosen] += pieces[*chosen + 1];
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(*chosen) + 1);
    }
    return pieces;
}

}  // namespace OrvoTranslation
