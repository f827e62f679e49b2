/*
 * Turns a transcript into the token sequence the aligner reads. The language picks one of two
 * cutters, the platform word segmenter or a white space cutter that splits Han characters one by
 * one, and both give pairs of a written surface and a cleaned form. Only the cleaned form goes to
 * the tokenizer, while the surfaces become the output words, so punctuation is carried along
 * without being aligned. Offsets are byte positions in the view they were computed from.
 */
#include "Qwen3ASR/TextPreprocessor.h"

#include "Qwen3ASR/Qwen3Decoding.h"
#include "Text/Text.h"

#include <algorithm>
#include <optional>

namespace Qwen3ASR::TextPreprocessor {
namespace {

namespace text = platform::text;

// One decoded code point with the half-open byte range it occupies in the view given to scalarsOf.
// The offsets mean nothing in another view, so code that slices must use the view it scanned.
struct Scalar {
    char32_t value;
    std::size_t begin;
    std::size_t end;
};

std::vector<Scalar> scalarsOf(std::string_view s) {
    std::vector<Scalar> out;
    for (const auto& c : text::scalarRanges(s))
        out.push_back({c.scalar, c.range.begin, c.range.end});
    return out;
}

bool isWordCharacter(char32_t c) {
    return c == U'\'' || text::isLetterMarkOrNumber(c);
}

bool isHan(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x20000 && c <= 0x2A6DF) || (c >= 0x2A700 && c <= 0x2CEAF) ||
           (c >= 0xF900 && c <= 0xFAFF);
}

bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// Expects a lower-cased name. Full names match anywhere in the string but two-letter codes only as
// a whole, because "lithuanian", for one, contains "th". Without a match the caller falls back to
// cutting at white space.
std::optional<text::WordLanguage> nlLanguageForUnspaced(std::string_view lang) {
    using L = text::WordLanguage;
    if (contains(lang, "thai") || lang == "th") return L::thai;
    if (contains(lang, "lao") || lang == "lo") return L::lao;
    if (contains(lang, "khmer") || lang == "km") return L::khmer;
    if (contains(lang, "burmese")) return L::burmese;
    if (contains(lang, "myanmar") || lang == "my") return L::burmese;
    if (contains(lang, "tibetan") || lang == "bo") return L::tibetan;
    return std::nullopt;
}

// Takes the words from the segmenter, then stretches each surface over the punctuation that
// follows it. Punctuation in front of a word is not added to that word.
std::vector<WordPair> nlTokenizePairs(std::string_view s, text::WordLanguage language) {
    const auto ranges = text::wordRanges(s, language);
    const auto characters = text::graphemeRanges(s);
    std::vector<WordPair> pairs;
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        const auto& range = ranges[k];
        std::string cleaned = cleanToken(s.substr(range.begin, range.end - range.begin));
        if (cleaned.empty()) continue;
        // The stretch ends at the next raw range, even one that is skipped for having no word
        // characters, so it never runs into text the segmenter reported separately.
        const std::size_t limit = k + 1 < ranges.size() ? ranges[k + 1].begin : s.size();
        std::size_t end = range.end;
        // Starts at the first grapheme cluster that begins at or after the word's end. Whole
        // clusters are taken, so a base character is not parted from its combining marks.
        auto character = std::lower_bound(
            characters.begin(), characters.end(), range.end,
            [](const text::TextRange& c, std::size_t position) { return c.begin < position; });
        for (; character != characters.end() && character->end <= limit; ++character) {
            const auto scalars =
                scalarsOf(s.substr(character->begin, character->end - character->begin));
            // One white space or word character in the cluster ends the run: after a word followed
            // by "!? ", both marks join it and the space stops the loop.
            const bool attaches = std::none_of(scalars.begin(), scalars.end(), [](Scalar c) {
                return text::isWhiteSpace(c.value) || isWordCharacter(c.value);
            });
            if (!attaches) break;
            end = character->end;
        }
        pairs.push_back(
            {std::string(s.substr(range.begin, end - range.begin)), std::move(cleaned)});
    }
    return pairs;
}

// Expects a piece without white space. Without Han characters it stays one word; otherwise each
// Han character is a word and the runs between them are words of their own, so "abc", two Han
// characters and "," give three pairs, the last with the comma in its surface.
std::vector<WordPair> pairsForSegment(std::string_view segment) {
    const auto scalars = scalarsOf(segment);
    std::vector<WordPair> pairs;
    if (std::none_of(scalars.begin(), scalars.end(), [](Scalar c) { return isHan(c.value); })) {
        std::string cleaned = cleanToken(segment);
        if (!cleaned.empty()) pairs.push_back({std::string(segment), std::move(cleaned)});
        return pairs;
    }
    std::string buffer;
    const auto flushNonHan = [&](bool beforeHan) {
        if (buffer.empty()) return;
        std::string cleaned = cleanToken(buffer);
        if (!cleaned.empty()) {
            pairs.push_back({buffer, std::move(cleaned)});
        } else if (!pairs.empty()) {
            pairs.back().surface += buffer;
        } else if (beforeHan) {
            return;  // leading punctuation joins the first Han character
        }
        buffer.clear();
    };
    for (const Scalar& c : scalars) {
        const std::string_view bytes = segment.substr(c.begin, c.end - c.begin);
        if (!isHan(c.value)) {
            buffer += bytes;
            continue;
        }
        flushNonHan(true);
        // The buffer is empty here unless flushNonHan left leading punctuation in it, which then
        // shows in the surface but not in the cleaned form.
        pairs.push_back({buffer + std::string(bytes), std::string(bytes)});
        buffer.clear();
    }
    flushNonHan(false);
    return pairs;
}

}  // namespace

// Works scalar by scalar, so "don't!" becomes "don't", and a token of pure punctuation becomes
// empty, which callers take as the sign that it is no word.
std::string cleanToken(std::string_view s) {
    std::string out;
    for (const Scalar& c : scalarsOf(s))
        if (isWordCharacter(c.value)) out += s.substr(c.begin, c.end - c.begin);
    return out;
}

std::vector<WordPair> tokenizeSpaceLangPairs(std::string_view s) {
    std::vector<WordPair> pairs;
    const auto scalars = scalarsOf(s);
    std::size_t pieceBegin = 0;
    const auto takePiece = [&](std::size_t pieceEnd) {
        if (pieceEnd > pieceBegin) {
            const std::string_view piece = s.substr(pieceBegin, pieceEnd - pieceBegin);
            auto found = pairsForSegment(piece);
            if (!found.empty()) {
                pairs.insert(pairs.end(), std::make_move_iterator(found.begin()),
                             std::make_move_iterator(found.end()));
            } else if (!pairs.empty()) {
                // A free-standing mark joins the word before it without the white space between
                // them: "yes , no" gives the surfaces "yes," and "no". With no word before it, it
                // is dropped.
                pairs.back().surface += piece;
            }
        }
    };
    for (const Scalar& c : scalars) {
        if (!text::isWhiteSpace(c.value)) continue;
        takePiece(c.begin);
        pieceBegin = c.end;
    }
    takePiece(s.size());
    return pairs;
}

std::vector<WordPair> splitIntoWordPairs(std::string_view s, std::string_view language) {
    const std::string lang = text::lowercased(language);
    if (contains(lang, "japanese") || lang == "ja")
        return nlTokenizePairs(s, text::WordLanguage::japanese);
    if (contains(lang, "korean") || lang == "ko")
        return nlTokenizePairs(s, text::WordLanguage::korean);
    if (const auto unspaced = nlLanguageForUnspaced(lang)) return nlTokenizePairs(s, *unspaced);
    return tokenizeSpaceLangPairs(s);
}

// Two words of two tokens and one token give T a b T T c T, with T the timestamp token, and the
// positions 0, 3, 4, 6. Neighbouring words do not share a timestamp token, so word k owns entries
// 2k and 2k + 1.
SlottedText prepareForAlignment(std::string_view s, const MLXCommon::TokenizerProtocol& tokenizer,
                                std::string_view language) {
    SlottedText slotted;
    for (auto& pair : splitIntoWordPairs(s, language)) {
        const auto ids = tokenizer.encode(pair.cleaned);
        // Checked before anything is appended, so a word without tokens leaves no empty slot and
        // the positions stay at two per word.
        if (ids.empty()) {
            if (!slotted.words.empty()) slotted.words.back() += pair.surface;
            continue;
        }
        slotted.timestampPositions.push_back(static_cast<std::int64_t>(slotted.tokenIds.size()));
        slotted.tokenIds.push_back(Qwen3ASRTokens::timestampTokenId);
        slotted.tokenIds.insert(slotted.tokenIds.end(), ids.begin(), ids.end());
        slotted.timestampPositions.push_back(static_cast<std::int64_t>(slotted.tokenIds.size()));
        slotted.tokenIds.push_back(Qwen3ASRTokens::timestampTokenId);
        slotted.words.push_back(std::move(pair.surface));
    }
    return slotted;
}

}  // namespace Qwen3ASR::TextPreprocessor
