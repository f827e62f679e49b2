/*
 * Groups transcript lines into paragraphs by speaker, pauses, language, length and sentence ends,
 * and paragraphs into speaker turns. `update` compares the new lines with the stored ones, keeps
 * the paragraphs the change cannot reach, counts words for the new lines and has `build` regroup
 * the rest. `build` walks the lines with one open paragraph, asks `breaks` before adding each
 * line, and stores finished ranges through `close`. The word counts must be in place before
 * `build` runs, since breaks, estimated line ends and language weights all read them.
 */
#include "OrvoUI/Model/TranscriptParagraph.h"

#include "OrvoUI/Model/UnicodeText.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace OrvoUI::Model {
namespace {

// Between equal weights the language whose code sorts first wins.
bool beats(LineLanguage a, std::int64_t aWeight, LineLanguage b, std::int64_t bWeight) {
    if (aWeight != bWeight) return aWeight > bWeight;
    return rawValue(a) < rawValue(b);
}

// None when the map is empty, or when it holds only `mixed` and that is left out.
template <class Map>
std::optional<LineLanguage> heaviest(const Map& weights, bool includeMixed) {
    std::optional<LineLanguage> best;
    std::int64_t bestWeight = 0;
    for (const auto& [language, weight] : weights) {
        if (!includeMixed && language == LineLanguage::mixed) continue;
        if (!best || beats(language, weight, *best, bestWeight)) {
            best = language;
            bestWeight = weight;
        }
    }
    return best;
}

// Trims spaces and tabs only. The result points into `s`, which must outlive it.
std::string_view trimParagraphSpaces(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::int64_t TranscriptParagraphRules::wordCount(std::string_view text) {
    std::int64_t count = 0;
    for (std::string_view piece : unicode::wordsSeparatedByWhiteSpace(text)) {
        std::int64_t kept = 0;
        bool belowCJK = false;
        for (char32_t c : unicode::scalars(piece)) {
            if (!unicode::isAlphanumeric(c)) continue;
            ++kept;
            if (c < 0x2E80) belowCJK = true;
        }
        if (kept == 0) continue;
        // A piece with any letter or digit below U+2E80 is one word. Others, such as unspaced
        // Chinese or Japanese, count two characters as a word: five give 2, and a single one still
        // gives 1.
        count += belowCJK ? 1 : std::max<std::int64_t>(1, kept / 2);
    }
    return count;
}

namespace {

// The words of an ASCII line's plain text, counted in one pass over its
// bytes without making that text: in ASCII every character is one byte (CR
// LF, both white space, the only pair), so the markers and the words fall
// where the general count finds them. None for any other text.
std::optional<std::int64_t> asciiPlainWordCount(std::string_view text) {
    // What the general classes say of each ASCII character, asked once: the
    // count runs over every byte of a long transcript at load.
    enum Class : unsigned char { other, space, alphanumeric };
    static const std::array<unsigned char, 0x80> classes = [] {
        std::array<unsigned char, 0x80> table{};
        for (char32_t c = 0; c < 0x80; ++c) {
            table[c] = unicode::isWhiteSpace(c)     ? space
                       : unicode::isAlphanumeric(c) ? alphanumeric
                                                    : other;
        }
        return table;
    }();
    // Follows the same mark rules as `segmentsOf`; a change to one must be made in the other, or
    // ASCII lines will be counted differently from the rest.
    enum class Kind { plain, glossary, filler };
    Kind kind = Kind::plain;
    std::int64_t count = 0;
    bool inWord = false;
    bool kept = false;
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        // Gives up the partial count at the first byte outside ASCII, and the caller counts the
        // whole line the general way.
        if (c >= 0x80) return std::nullopt;
        // Marks do not end a word, because the plain text joins runs without a space: "a{um }b"
        // reads as "ab" and counts as one word.
        if (c == '[' && kind == Kind::plain) {
            kind = Kind::glossary;
        } else if (c == ']' && kind == Kind::glossary) {
            kind = Kind::plain;
        } else if (c == '{' && kind == Kind::plain) {
            kind = Kind::filler;
        } else if (c == '}' && kind == Kind::filler) {
            kind = Kind::plain;
        } else if (kind != Kind::filler) {
            if (classes[c] == space) {
                // A word counts only if it had a letter or digit, so a lone "-" adds nothing.
                if (kept) ++count;
                inWord = kept = false;
            } else {
                inWord = true;
                kept = kept || classes[c] == alphanumeric;
            }
        }
    }
    // The last word has no white space after it to trigger the count.
    if (inWord && kept) ++count;
    return count;
}

}  // namespace

std::int64_t TranscriptParagraphRules::wordCount(const TranscriptLine& line) {
    if (const auto count = asciiPlainWordCount(line.text)) return *count;
    return wordCount(line.plainText(false));
}

bool TranscriptParagraphRules::endsSentence(std::string_view text) {
    static constexpr std::array<std::string_view, 10> closers = {
        "\"", "'", "\u201D", "\u2019", ")", "]", "\u00BB", "\u300D", "\u300F", " "};
    static constexpr std::array<std::string_view, 7> enders = {
        ".", "?", "!", "\u3002", "\u2026", "\uFF1F", "\uFF01"};
    const std::vector<std::string_view> chars = unicode::graphemes(text);
    // Walks back over white space and closing quotes or brackets to the first other character,
    // which decides: `"Yes."` ends a sentence, `(yes)` does not. Text with nothing else in it
    // gives false.
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
        if (unicode::isWhiteSpaceCharacter(*it) ||
            std::find(closers.begin(), closers.end(), *it) != closers.end())
            continue;
        return std::find(enders.begin(), enders.end(), *it) != enders.end();
    }
    return false;
}

TranscriptParagraph::TranscriptParagraph(std::vector<TranscriptLine> l) : lines(std::move(l)) {
    assert(!lines.empty() && "a paragraph holds at least one line");
}

std::vector<std::string> TranscriptParagraph::lineIDs() const {
    std::vector<std::string> ids;
    ids.reserve(lines.size());
    for (const TranscriptLine& line : lines) ids.push_back(line.id);
    return ids;
}

LineLanguage TranscriptParagraph::language(const std::vector<TranscriptLine>& lines, double share) {
    // Lines all of one language hold every word of it, whatever their
    // counts: most paragraphs are decided without counting a word.
    if (!lines.empty() && share <= 1.0 &&
        std::all_of(lines.begin(), lines.end(),
                    [&](const TranscriptLine& line) { return line.language == lines[0].language; }))
        return lines[0].language;
    std::map<LineLanguage, std::int64_t> weights;
    std::int64_t total = 0;
    for (const TranscriptLine& line : lines) {
        // Every line weighs at least 1, so lines without countable words still have a say.
        const std::int64_t w = std::max<std::int64_t>(1, TranscriptParagraphRules::wordCount(line));
        weights[line.language] += w;
        total += w;
    }
    // Mixed lines cannot win, but their words stay in `total` and make the share harder to reach.
    // With a share of 0.7, weights of 6 and 4 give `mixed`, as 6 is below 7.
    const std::optional<LineLanguage> best = heaviest(weights, false);
    if (!best) return LineLanguage::mixed;
    return static_cast<double>(weights[*best]) >= share * static_cast<double>(total)
               ? *best
               : LineLanguage::mixed;
}

std::string TranscriptParagraph::plainText(bool includeFiller) const {
    std::string out;
    for (const TranscriptLine& line : lines) {
        const std::string text = line.plainText(includeFiller);
        const std::string_view trimmed = trimParagraphSpaces(text);
        // Skipping lines left empty, such as one of fillers only, avoids double spaces in the
        // joined text.
        if (trimmed.empty()) continue;
        if (!out.empty()) out.push_back(' ');
        out.append(trimmed);
    }
    return out;
}

std::vector<TranscriptTurn> TranscriptTurn::group(
    const std::vector<TranscriptParagraph>& paragraphs) {
    std::vector<TranscriptTurn> turns;
    for (const TranscriptParagraph& p : paragraphs) {
        // Only neighbours are joined: a speaker who returns after someone else starts a new turn.
        if (!turns.empty() && turns.back().speakerID() == p.speakerID()) {
            turns.back().paragraphs.push_back(p);
        } else {
            turns.push_back({{p}});
        }
    }
    return turns;
}

double TranscriptParagrapher::start(std::size_t k) const {
    return lines_[k].start();
}

double TranscriptParagrapher::end(std::size_t k) const {
    if (lines_[k].endSeconds) return *lines_[k].endSeconds;
    // Without a recorded end, the length is estimated from the word count, with a minimum for very
    // short lines.
    return start(k) + std::max(rules_.minimumLineSeconds,
                               rules_.secondsPerWord * static_cast<double>(words_[k]));
}

bool TranscriptParagrapher::languageSwitch(const Open& open, std::size_t i) const {
    const LineLanguage language = lines_[i].language;
    // A mixed line or one with too few words never counts as a switch; below, the open paragraph
    // also needs enough words in its main language, so a stray phrase on either side does not
    // split it.
    if (language == LineLanguage::mixed || words_[i] < rules_.languageSwitchMinWords) return false;
    const std::optional<LineLanguage> main = heaviest(open.languageWords, false);
    if (!main) return false;
    return open.languageWords.at(*main) >= rules_.languageSwitchMinWords && *main != language;
}

// Expects line `i` not yet added, as `last` is the line before it. Long pauses, language switches
// and hard limits break anywhere; between the soft and hard limits only a sentence end does. The
// sentence test builds the line's plain text, so it runs only once the cheaper tests leave it to
// decide.
bool TranscriptParagrapher::breaks(const Open& open, std::size_t i) const {
    const std::size_t last = open.end - 1;
    const double g = gap(i);
    if (g >= rules_.pauseSeconds) return true;
    const auto lastEndsSentence = [&] {
        return TranscriptParagraphRules::endsSentence(lines_[last].plainText(false));
    };
    // After a line of few words, the shorter pause does not break even when that line ends a
    // sentence.
    if (g >= rules_.sentencePauseSeconds && words_[last] > rules_.fragmentMaxWords &&
        lastEndsSentence())
        return true;
    if (languageSwitch(open, i)) return true;
    const double span = end(last) - start(open.start);
    if (span >= rules_.hardMaxSeconds) return true;
    if (open.words >= rules_.hardMaxWords) return true;
    if (span < rules_.softMaxSeconds && open.words < rules_.softMaxWords) return false;
    return lastEndsSentence();
}

void TranscriptParagrapher::add(Open& open, std::size_t i) const {
    open.end = i + 1;
    open.words += words_[i];
    open.languageWords[lines_[i].language] += words_[i];
}

void TranscriptParagrapher::close(const Open& open) {
    // A paragraph must hold at least one line. The three lists below grow together and share their
    // indexes, which `update` relies on when it cuts them back.
    if (open.end <= open.start) return;
    paragraphs_.emplace_back(
        std::vector<TranscriptLine>(lines_.begin() + static_cast<std::ptrdiff_t>(open.start),
                                    lines_.begin() + static_cast<std::ptrdiff_t>(open.end)));
    starts_.push_back(open.start);
    cleanStarts_.push_back(open.clean);
}

// Needs the stored paragraphs already cut back to those before `from`. A fragment at a break is
// not placed at once: `floating` remembers it until a full line shows which side it belongs to. If
// the speaker changes or the lines end first, it stays with the earlier paragraph.
void TranscriptParagrapher::build(std::size_t from) {
    if (from >= lines_.size()) return;
    Open open{from, from, 0, {}, std::nullopt, true};
    add(open, from);
    for (std::size_t i = from + 1; i < lines_.size(); ++i) {
        if (lines_[i].speakerID != lines_[open.end - 1].speakerID) {
            close(open);
            open = Open{i, i, 0, {}, std::nullopt, true};
            add(open, i);
            continue;
        }
        // Asked before the line is added, so that the open paragraph is judged without it.
        const bool b = breaks(open, i);
        if (!isFragment(i)) {
            if (!open.floating) {
                if (b) {
                    close(open);
                    open = Open{i, i, 0, {}, std::nullopt, true};
                }
                // Reached with or without a break: the line opens the new paragraph or extends the
                // current one.
                add(open, i);
            } else if (gap(i) >= rules_.pauseSeconds || languageSwitch(open, i)) {
                // A long pause or language switch parts the full line from the waiting fragments,
                // so they stay behind.
                close(open);
                open = Open{i, i, 0, {}, std::nullopt, true};
                add(open, i);
            } else {
                // The fragments go with the line that follows them. With 4 floating and 5 a full
                // line, the open paragraph is cut to end before 4 and a new one takes 4 and 5, its
                // word totals added afresh. It is marked not clean because its start was settled
                // by the paragraph before it.
                const std::size_t f = *open.floating;
                open.end = f;
                close(open);
                open = Open{f, f, 0, {}, std::nullopt, false};
                for (std::size_t k = f; k <= i; ++k) add(open, k);
            }
        } else {
            // A later break among waiting fragments replaces the earlier one, so only the lines
            // from the last break on can move.
            if (b) open.floating = i;
            add(open, i);
        }
    }
    close(open);
}

void TranscriptParagrapher::updateDominantLanguage() {
    if (lines_.empty()) {
        dominantLanguage_.reset();
        return;
    }
    std::map<LineLanguage, std::int64_t> totals;
    for (std::size_t k = 0; k < lines_.size(); ++k)
        totals[lines_[k].language] += std::max<std::int64_t>(1, words_[k]);
    // Unlike for a single paragraph, `mixed` may win here.
    dominantLanguage_ = heaviest(totals, true);
}

void TranscriptParagrapher::update(const std::vector<TranscriptLine>& lines) {
    // `p` becomes the number of leading lines that are unchanged.
    std::size_t p = 0;
    const std::size_t shorter = std::min(lines_.size(), lines.size());
    while (p < shorter && lines_[p] == lines[p]) ++p;
    if (p == lines.size() && p == lines_.size()) return;

    std::size_t keep = 0;
    if (p > 0 && !paragraphs_.empty()) {
        const std::size_t k = paragraphIndex(p - 1, starts_);
        keep = k > 0 ? k - 1 : 0;
        // A paragraph that began by taking over deferred fragments depends on
        // the paragraph before it: rebuild from a start that stands alone.
        while (keep > 0 && !cleanStarts_[keep]) --keep;
    }
    const std::size_t rebuildFrom = keep < starts_.size() ? starts_[keep] : 0;
    if (rebuildFrom == 0) keep = 0;
    paragraphs_.erase(paragraphs_.begin() + static_cast<std::ptrdiff_t>(keep), paragraphs_.end());
    starts_.resize(keep);
    cleanStarts_.resize(keep);

    // Counts of unchanged lines are kept; only lines from `p` on are counted again, before `build`
    // needs them.
    words_.resize(std::min(p, words_.size()));
    lines_ = lines;
    for (std::size_t k = words_.size(); k < lines_.size(); ++k)
        words_.push_back(TranscriptParagraphRules::wordCount(lines_[k]));
    build(rebuildFrom);
    updateDominantLanguage();
}

std::vector<TranscriptParagraph> TranscriptParagrapher::paragraphs(
    const std::vector<TranscriptLine>& lines, const TranscriptParagraphRules& rules) {
    TranscriptParagrapher grouper(rules);
    grouper.update(lines);
    return grouper.paragraphs_;
}

std::vector<TranscriptParagraph> TranscriptParagrapher::singleLines(
    const std::vector<TranscriptLine>& lines) {
    std::vector<TranscriptParagraph> out;
    out.reserve(lines.size());
    for (const TranscriptLine& line : lines) out.emplace_back(std::vector<TranscriptLine>{line});
    return out;
}

std::size_t TranscriptParagrapher::paragraphIndex(std::size_t line,
                                                  const std::vector<std::size_t>& starts) {
    if (starts.size() < 2) return 0;
    // The last start at most `line`.
    const auto after = std::upper_bound(starts.begin(), starts.end(), line);
    if (after == starts.begin()) return 0;
    return static_cast<std::size_t>(after - starts.begin()) - 1;
}

}  // namespace OrvoUI::Model
