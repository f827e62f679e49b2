/*
 * Each item is settled at once or turned into lists of ids for the network, and every item ends
 * with one result at its own index. A call to translate makes three passes: the first fills a slot
 * or queues encoded pieces under a language pair, the second generates and decodes them in
 * batches, the third joins the pieces and judges the text. Item and piece indexes travel with the
 * ids, because sorting by length destroys the original order. The splitting helpers only read the
 * tokenizer and take no lock; the mutex is held by translate alone, for its whole run.
 */
#include "OrvoTranslation/M2M100Translator.h"

#include "MLXCommon/MetalBudget.h"
#include "OrvoDomain/UnicodeLines.h"
#include "OrvoTranslation/M2M100Model.h"
#include "Text/Text.h"

#include <sys/resource.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <map>

namespace OrvoTranslation {
namespace {

// Joins the half-open range [from, to) with single spaces, so whatever white space stood between
// the words in the source is not kept.
std::string joined(const std::vector<std::string_view>& words, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) out += ' ';
        out += words[i];
    }
    return out;
}

// Counts neighbours only: "a a b a" gives 2, not 3. No words give 0.
std::size_t longestRun(const std::vector<std::string>& words) {
    std::size_t longest = 0, run = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        run = (i > 0 && words[i] == words[i - 1]) ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// Lowercasing lets "No no NO" count as a run of three equal words.
std::vector<std::string> lowercasedWords(std::string_view text) {
    std::vector<std::string> words;
    for (const auto word : OrvoDomain::unicode::splitAtWhitespace(text)) {
        words.push_back(platform::text::lowercased(word));
    }
    return words;
}

}  // namespace

M2M100Translator::M2M100Translator(const std::filesystem::path& root, int bits,
                                   std::int64_t cacheLimitMB)
    : M2M100Translator(root / "base", root / "m2m100_model_fp16.safetensors", bits, cacheLimitMB) {}

M2M100Translator::M2M100Translator(const std::filesystem::path& base,
                                   const std::filesystem::path& weights, int bits,
                                   std::int64_t cacheLimitMB)
    : M2M100Translator(
          M2M100Tokenizer(base),
          std::shared_ptr<const TranslationNetwork>(M2M100Model::load(base, weights, bits)), bits) {
    // Set in the body because a delegating constructor can't also initialise members.
    cacheLimitMB_ = cacheLimitMB;
}

M2M100Translator::M2M100Translator(M2M100Tokenizer tokenizer,
                                   std::shared_ptr<const TranslationNetwork> network, int bits)
    : tokenizer_(std::move(tokenizer)), network_(std::move(network)), bits_(bits) {}

// Goes through translate, so it waits for the same lock, and a failure ends up in the discarded
// result.
void M2M100Translator::warmUp() {
    translate({{"Hello.", "en", "vi"}});
}

std::vector<M2M100Translator::Result> M2M100Translator::translate(const std::vector<Item>& items) {
    const std::lock_guard lock(running_);
    // A filled slot is a final result that needs no network; an empty one marks an item to be put
    // together from its pieces in the last pass.
    std::vector<std::optional<Result>> slots(items.size());
    std::vector<std::size_t> pieceCounts(items.size(), 0);
    struct PieceRecord {
        std::size_t item;
        std::size_t piece;
        std::vector<std::int64_t> ids;
    };
    // Ordered by pair, so that calls are made in the same order every time.
    std::map<std::string, std::vector<PieceRecord>> pairs;
    std::map<std::string, std::int64_t> targets;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const std::string_view trimmed = platform::text::trimmedWhiteSpace(item.text);
        if (trimmed.empty()) {
            slots[i] = std::string();
            continue;
        }
        // Tested before the languages are looked up, so equal codes pass even when the tokenizer
        // lacks them. The untrimmed text is returned.
        if (item.source == item.target) {
            slots[i] = item.text;
            continue;
        }
        if (!tokenizer_.languageID(item.source)) {
            slots[i] = M2M100Error::unsupportedLanguage(item.source);
            continue;
        }
        const auto target = tokenizer_.languageID(item.target);
        if (!target) {
            slots[i] = M2M100Error::unsupportedLanguage(item.target);
            continue;
        }
        // The source language is known to exist here, so split does not take its empty return for
        // an unknown one.
        const auto pieces = split(trimmed, item.source);
        pieceCounts[i] = pieces.size();
        const std::string pair = item.source + "|" + item.target;
        targets[pair] = *target;
        for (std::size_t j = 0; j < pieces.size(); ++j) pairs[pair].push_back({i, j, pieces[j]});
    }

    std::vector<std::map<std::size_t, std::string>> decoded(items.size());
    for (auto& [pair, records] : pairs) {
        // Lists of similar length end up in the same batch. The stable sort keeps equal lengths in
        // item and piece order, so the batches are the same for the same input. With 20 records
        // the batches hold 8, 8 and 4.
        std::stable_sort(records.begin(), records.end(),
                         [](const auto& a, const auto& b) { return a.ids.size() < b.ids.size(); });
        for (std::size_t start = 0; start < records.size(); start += batchSize) {
            const std::size_t end = std::min(records.size(), start + batchSize);
            std::vector<std::vector<std::int64_t>> sources;
            for (std::size_t k = start; k < end; ++k) sources.push_back(records[k].ids);
            const auto outputs = network_->generate(sources, targets.at(pair));
            // The second bound guards against a network that returns fewer lists than it was
            // given; the pieces left over get no entry in decoded.
            for (std::size_t k = start; k < end && k - start < outputs.size(); ++k) {
                decoded[records[k].item][records[k].piece] = tokenizer_.decode(outputs[k - start]);
            }
        }
    }

    std::vector<Result> results;
    results.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (slots[i]) {
            results.push_back(std::move(*slots[i]));
            continue;
        }
        std::string text;
        bool first = true;
        for (std::size_t j = 0; j < pieceCounts[i]; ++j) {
            const auto found = decoded[i].find(j);
            if (found == decoded[i].end()) continue;
            // A flag is used rather than text.empty(), so a first piece that decoded to nothing is
            // still followed by a space; the trim below removes it.
            if (!first) text += ' ';
            text += found->second;
            first = false;
        }
        const std::string translation(platform::text::trimmedHorizontalSpace(text));
        if (translation.empty()) {
            results.emplace_back(M2M100Error::emptyTranslation());
        } else if (looksDegenerate(items[i].text, translation)) {
            results.emplace_back(M2M100Error::degenerateTranslation());
        } else {
            results.emplace_back(translation);
        }
    }
    return results;
}

// Adds two ids to those of the text, so at most 510 piece ids fit a window of 512. Taking the
// language as an id means no lookup can fail here.
std::vector<std::int64_t> M2M100Translator::encoded(std::string_view text,
                                                    std::int64_t language) const {
    std::vector<std::int64_t> ids{language};
    const auto pieces = tokenizer_.pieceIDs(text);
    ids.insert(ids.end(), pieces.begin(), pieces.end());
    ids.push_back(M2M100Tokenizer::eos);
    return ids;
}

std::vector<std::vector<std::int64_t>> M2M100Translator::split(std::string_view text,
                                                               std::string_view source) const {
    const auto language = tokenizer_.languageID(source);
    if (!language) return {};
    auto whole = encoded(text, *language);
    if (whole.size() <= maxInputTokens) return {std::move(whole)};

    std::vector<std::string> chunks;
    std::string current;
    for (const auto& sentence : sentences(text)) {
        // The first sentence of a chunk is taken unmeasured. A chunk over the limit is therefore
        // always a single sentence, and the second loop cuts it.
        if (current.empty()) {
            current = sentence;
            continue;
        }
        std::string candidate = current + " " + sentence;
        // The joined text is encoded afresh, so the limit is tested on the ids that would be sent.
        // If sentences of 300, 150 and 100 piece ids simply add up, the first two make 452 with
        // the end ids, the third would make 552, and so it opens a new chunk.
        if (encoded(candidate, *language).size() <= maxInputTokens) {
            current = std::move(candidate);
        } else {
            chunks.push_back(std::move(current));
            current = sentence;
        }
    }
    if (!current.empty()) chunks.push_back(std::move(current));

    std::vector<std::vector<std::int64_t>> pieces;
    for (const auto& chunk : chunks) {
        auto ids = encoded(chunk, *language);
        if (ids.size() <= maxInputTokens) {
            pieces.push_back(std::move(ids));
            continue;
        }
        // The words are views into chunk, which outlives their use here. A sentence of 700 words
        // is cut into runs of 300, 300 and 100.
        const auto words = OrvoDomain::unicode::splitAtWhitespace(chunk);
        for (std::size_t start = 0; start < words.size(); start += maxWordsPerPiece) {
            const std::size_t end = std::min(words.size(), start + maxWordsPerPiece);
            splitWords({words.begin() + static_cast<std::ptrdiff_t>(start),
                        words.begin() + static_cast<std::ptrdiff_t>(end)},
                       *language, pieces);
        }
    }
    return pieces;
}

// A run of words too long for the window is halved until each part fits,
// so no text is lost to truncation; one word longer than the window is cut
// into windows of its own ids.
void M2M100Translator::splitWords(const std::vector<std::string_view>& words, std::int64_t language,
                                  std::vector<std::vector<std::int64_t>>& into) const {
    if (words.empty()) return;
    auto ids = encoded(joined(words, 0, words.size()), language);
    if (ids.size() <= maxInputTokens) {
        into.push_back(std::move(ids));
        return;
    }
    if (words.size() > 1) {
        // With two or more words both halves are non-empty and shorter, so the recursion ends. The
        // left half goes first because the order of the output list is the order of the text.
        const std::size_t half = words.size() / 2;
        splitWords({words.begin(), words.begin() + static_cast<std::ptrdiff_t>(half)}, language,
                   into);
        splitWords({words.begin() + static_cast<std::ptrdiff_t>(half), words.end()}, language,
                   into);
        return;
    }
    const auto pieceIDs = tokenizer_.pieceIDs(words.front());
    // Two places are kept for the language id and the end id. A word of 1200 piece ids gives
    // windows of 510, 510 and 180.
    const std::size_t window = maxInputTokens - 2;
    for (std::size_t start = 0; start < pieceIDs.size(); start += window) {
        std::vector<std::int64_t> piece{language};
        piece.insert(piece.end(), pieceIDs.begin() + static_cast<std::ptrdiff_t>(start),
                     pieceIDs.begin() +
                         static_cast<std::ptrdiff_t>(std::min(pieceIDs.size(), start + window)));
        piece.push_back(M2M100Tokenizer::eos);
        into.push_back(std::move(piece));
    }
}

// White space is dropped before a sentence and after its closing mark but kept inside it. "Hi.
// Pay 3.5 now" gives "Hi." and "Pay 3.5 now", since the second point is followed by a digit. Text
// left without a closing mark becomes the last sentence.
std::vector<std::string> M2M100Translator::sentences(std::string_view text) {
    std::vector<std::string> out;
    std::string current;
    bool afterMark = false;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        // Advances i past one code point. Malformed bytes read as U+FFFD for the tests below, yet
        // the original bytes are what gets copied.
        U8_NEXT_OR_FFFD(s, i, length, c);
        const bool white = u_isUWhiteSpace(c) != 0;
        if (afterMark && white) {
            out.push_back(std::move(current));
            // A moved-from string has no specified content, so it is cleared before reuse.
            current.clear();
            afterMark = false;
        } else if (!current.empty() || !white) {
            current.append(
                text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
            // Set anew for each character kept, so "?!" stays together, and a closing quote after
            // a full stop prevents a split there.
            afterMark = c == '.' || c == '!' || c == '?' || c == 0x2026;
        }
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

bool M2M100Translator::looksDegenerate(std::string_view source, std::string_view translation) {
    const auto sourceWords = lowercasedWords(source);
    const auto translationWords = lowercasedWords(translation);
    // A source of 3 words allows up to 24; the constant leaves room for very short sources.
    if (translationWords.size() > 4 * sourceWords.size() + 12) return true;
    const std::size_t run = longestRun(translationWords);
    if (run < 5) return false;
    // If the source itself repeats a word 3 times, a run of 5 passes and a run of 6 does not.
    return run > longestRun(sourceWords) + 2;
}

M2M100Translator::Memory M2M100Translator::memory() const {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, hence the factor. Taking the larger value keeps the peak
    // from falling below the active figure, also when getrusage fails and usage stays zero.
    const std::int64_t active = MLXCommon::MetalBudget::activeMemory();
    return {active, std::max(active, static_cast<std::int64_t>(usage.ru_maxrss) * 1024)};
}

}  // namespace OrvoTranslation
