/*
 * Works out which languages a transcript line holds and whether the line is kept. Text is split
 * into runs of one script; other scripts add weight directly, while Latin words are judged by
 * Vietnamese marks, then by telling letters, then by a statistical recogniser. The resulting
 * shares drive both the line's tag and the verdict against the allowed languages. Separate helpers
 * cut out scripts that are not allowed and find a line's near copy on another track by comparing
 * word sets.
 */
#include "OrvoCapture/LanguageDetection.h"

#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <unicode/uchar.h>

#include <cld2/public/compact_lang_det.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace OrvoCapture {
namespace {

using LanguageDetector::Result;
using LanguageDetector::Script;
namespace unicode = OrvoUI::Model::unicode;

// This letter has no decomposition, so it is looked for as itself and not among the combining
// marks.
constexpr char32_t smallDWithStroke = 0x0111;
constexpr char32_t combiningTilde = 0x0303;
// Combining marks as NFD leaves them. Several, such as the acute and the tilde, occur in other
// languages too, so one of them alone is only weak evidence.
constexpr std::array<char32_t, 8> vietnameseMarks = {0x0300, 0x0301, 0x0302, 0x0303,
                                                     0x0306, 0x0309, 0x031B, 0x0323};
// The marks that settle it alone: hook above, dot below, horn and breve.
constexpr std::array<char32_t, 4> strongVietnameseMarks = {0x0309, 0x0323, 0x031B, 0x0306};

template <std::size_t N>
bool contains(const std::array<char32_t, N>& set, char32_t c) {
    return std::find(set.begin(), set.end(), c) != set.end();
}

bool isMark(char32_t c) {
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK;
}

bool inRange(char32_t c, char32_t low, char32_t high) {
    return c >= low && c <= high;
}

// Letters that point to a Latin-script language other than English and
// Vietnamese, keyed by their composed form.
const std::unordered_map<char32_t, DetectedLanguage>& foreignLatin() {
    static const std::unordered_map<char32_t, DetectedLanguage> table = [] {
        std::unordered_map<char32_t, DetectedLanguage> t;
        const auto add = [&t](DetectedLanguage language, std::u32string_view letters) {
            // emplace keeps the first entry, so a letter added twice would stay with the earlier
            // language.
            for (char32_t c : letters) t.emplace(c, language);
        };
        add(DetectedLanguage::of(SpokenLanguage::es), U"\u00F1");
        add(DetectedLanguage::of(SpokenLanguage::de), U"\u00DF\u00E4\u00F6\u00FC");
        add(DetectedLanguage::of(SpokenLanguage::fr),
            U"\u00E7\u0153\u00E6\u00EB\u00EF\u00EE\u00FB\u00FF");
        // Letters such as ø or ł rule out English and Vietnamese without naming a language of the
        // list, so they share the one unlisted entry.
        add(DetectedLanguage::unlisted(),
            U"\u00E5\u00F8\u0142\u015B\u017A\u017C\u0107\u0144\u0119\u0105\u010D\u0161\u017E"
            U"\u0159\u011B\u016F\u0151\u0171\u011F\u015F\u0131");
        return t;
    }();
    return table;
}

std::string rawCode(SpokenLanguage language) {
    return std::string(OrvoUI::Model::rawValue(language));
}

void addWeight(std::map<DetectedLanguage, double>& weights, DetectedLanguage language,
               double weight) {
    weights[language] += weight;
}

double shareOf(const std::map<DetectedLanguage, double>& shares, SpokenLanguage language) {
    const auto found = shares.find(DetectedLanguage::of(language));
    return found == shares.end() ? 0 : found->second;
}

}  // namespace

// Listed languages sort by their raw text and the unlisted one comes last; two unlisted values are
// equal. Maps keyed by this type therefore walk in a fixed order, which decides ties in
// `mostCommon` and `tag`.
bool DetectedLanguage::operator<(const DetectedLanguage& other) const {
    if (!language || !other.language) return language.has_value() && !other.language.has_value();
    return rawCode(*language) < rawCode(*other.language);
}

namespace LanguageDetector {

// Gives none for what belongs to no script: spaces, digits, punctuation and lone diacritics. The
// Latin ranges leave gaps at 0xD7 and 0xF7, the multiplication and division signs, which are no
// letters.
std::optional<Script> script(char32_t c) {
    if (inRange(c, 0x41, 0x5A) || inRange(c, 0x61, 0x7A) || inRange(c, 0xC0, 0xD6) ||
        inRange(c, 0xD8, 0xF6) || inRange(c, 0xF8, 0x24F) || inRange(c, 0x1E00, 0x1EFF)) {
        return Script::latin;
    }
    // The iteration mark 0x3005 and the ideographic zero 0x3007 lie outside the ideograph blocks
    // but are written inside Han words.
    if (inRange(c, 0x4E00, 0x9FFF) || inRange(c, 0x3400, 0x4DBF) || inRange(c, 0x20000, 0x2FA1F) ||
        inRange(c, 0xF900, 0xFAFF) || c == 0x3005 || c == 0x3007) {
        return Script::han;
    }
    if (inRange(c, 0x3040, 0x30FF) || inRange(c, 0x31F0, 0x31FF) || inRange(c, 0xFF66, 0xFF9D)) {
        return Script::kana;
    }
    if (inRange(c, 0xAC00, 0xD7AF) || inRange(c, 0x1100, 0x11FF) || inRange(c, 0x3130, 0x318F) ||
        inRange(c, 0xA960, 0xA97F) || inRange(c, 0xD7B0, 0xD7FF)) {
        return Script::hangul;
    }
    if (inRange(c, 0x0E00, 0x0E7F)) return Script::thai;
    if (inRange(c, 0x0400, 0x052F) || inRange(c, 0x1C80, 0x1C8F) || inRange(c, 0x2DE0, 0x2DFF) ||
        inRange(c, 0xA640, 0xA69F)) {
        return Script::cyrillic;
    }
    const auto point = static_cast<UChar32>(c);
    // Letters of scripts without a range above, Greek for one, end up as `other`.
    if (!u_hasBinaryProperty(point, UCHAR_ALPHABETIC)) return std::nullopt;
    if (u_hasBinaryProperty(point, UCHAR_DIACRITIC)) return std::nullopt;
    return Script::other;
}

// Cuts text into stretches of one script; the text of a run stays decomposed and its count leaves
// out marks. "Hôm nay 你好" gives Latin "Hôm" with 3, Latin "nay" with 3 and Han "你好" with 2.
std::vector<Run> runs(std::string_view text) {
    std::vector<Run> result;
    std::optional<Run> open;
    const auto close = [&] {
        // Moving from the run leaves the optional engaged, so without the reset the next close
        // would push a run again.
        if (open) result.push_back(std::move(*open));
        open.reset();
    };
    for (char32_t c : unicode::scalars(platform::text::nfd(text))) {
        // Must come before the script test: a combining mark has no script there and would close
        // the run, splitting "Hôm" into "Ho" and "m". A mark with no open run is dropped.
        if (isMark(c)) {
            if (open) unicode::appendUtf8(open->text, c);
            continue;
        }
        const auto kind = script(c);
        // A space, digit or punctuation mark ends the run, so Latin runs are words: "e-mail" gives
        // "e" and "mail".
        if (!kind) {
            close();
        } else if (open && open->script == *kind) {
            unicode::appendUtf8(open->text, c);
            ++open->count;
        } else {
            close();
            open = Run{*kind, {}, 1};
            unicode::appendUtf8(open->text, c);
        }
    }
    close();
    return result;
}

// The lenient test: one mark is enough, so "café" passes as well. `latin` uses it to count words,
// and lets foreign letters and the recogniser speak first when no word passes the strict test.
bool isVietnamese(std::string_view word) {
    for (char32_t c : unicode::scalars(platform::text::lowercased(word))) {
        if (c == smallDWithStroke) return true;
    }
    for (char32_t c : unicode::scalars(platform::text::nfd(word))) {
        if (contains(vietnameseMarks, c)) return true;
    }
    return false;
}

// The strict test, made character by character because marks must sit on the same letter to count
// together. "ế" passes with two marks and "ẽ" with its tilde, while "é" and "ã" do not.
bool isStronglyVietnamese(std::string_view word) {
    const std::string lower = platform::text::lowercased(word);
    for (char32_t c : unicode::scalars(lower)) {
        if (c == smallDWithStroke) return true;
    }
    for (std::string_view character : unicode::graphemes(lower)) {
        const std::u32string points = unicode::scalars(platform::text::nfd(character));
        if (points.empty()) continue;
        // NFD puts the base letter first and its marks after it. The text is already lowercase, so
        // the base can be compared with lowercase letters only.
        const char32_t base = points.front();
        std::vector<char32_t> marks;
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (contains(vietnameseMarks, points[i])) marks.push_back(points[i]);
        }
        const bool strongMark = std::any_of(marks.begin(), marks.end(), [](char32_t m) {
            return contains(strongVietnameseMarks, m);
        });
        // A tilde on a, o or n proves nothing, since Portuguese and Spanish write those too.
        const bool tildeOnEIUY =
            std::u32string_view(U"eiuy").find(base) != std::u32string_view::npos &&
            std::find(marks.begin(), marks.end(), combiningTilde) != marks.end();
        if (strongMark || marks.size() >= 2 || tildeOnEIUY) return true;
    }
    return false;
}

std::optional<DetectedLanguage> mostCommon(const std::vector<DetectedLanguage>& languages) {
    if (languages.empty()) return std::nullopt;
    // The map walks in text-form order, so the first of equal counts wins.
    std::map<DetectedLanguage, int> counts;
    for (const auto& language : languages) ++counts[language];
    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it->second > best->second) best = it;
    }
    return best->first;
}

// Asks the recogniser about the whole line and gives an answer only when it is confident. None
// tells `latin` to fall back on counting words as Vietnamese or English.
std::optional<DetectedLanguage> recognized(const std::vector<std::string>& words,
                                           bool hasVietnameseMarks,
                                           const LanguageRecognizer& recognizer) {
    // Short lines make statistical guesses unsteady: five words are needed, or four when a mark
    // has been seen.
    if (words.size() < (hasVietnameseMarks ? 4U : 5U)) return std::nullopt;
    std::string joined;
    for (const auto& word : words) {
        if (!joined.empty()) joined += ' ';
        joined += word;
    }
    const auto top3 = recognizer.hypotheses(joined, 3);
    if (top3.empty()) return std::nullopt;
    auto top = top3.begin();
    for (auto it = top3.begin(); it != top3.end(); ++it) {
        if (it->second > top->second) top = it;
    }
    // Asked again for as many languages as the switch below knows, since English may lie beyond
    // the first three. When absent it counts as 0, which is weak.
    const auto all = recognizer.hypotheses(joined, 9);
    const auto english = all.find(RecognizedLanguage::english);
    const bool englishWeak = (english == all.end() ? 0.0 : english->second) < 0.05;
    const double p = top->second;
    switch (top->first) {
        case RecognizedLanguage::english:
            return std::nullopt;
        case RecognizedLanguage::vietnamese:
            // Catches Vietnamese typed without marks. With marks present the answer is none, and
            // the caller's word count gives the Vietnamese share instead.
            if (!hasVietnameseMarks && p >= 0.9 && englishWeak) {
                return DetectedLanguage::of(SpokenLanguage::vi);
            }
            return std::nullopt;
        case RecognizedLanguage::french:
        case RecognizedLanguage::german:
        case RecognizedLanguage::spanish: {
            // Marks such as the acute back up a guess of French or Spanish, so less certainty is
            // needed: 0.85 passes with marks and fails without.
            const double threshold = hasVietnameseMarks ? 0.8 : 0.9;
            if (!englishWeak || p < threshold) return std::nullopt;
            if (top->first == RecognizedLanguage::french) {
                return DetectedLanguage::of(SpokenLanguage::fr);
            }
            if (top->first == RecognizedLanguage::german) {
                return DetectedLanguage::of(SpokenLanguage::de);
            }
            return DetectedLanguage::of(SpokenLanguage::es);
        }
        // Recognised but without an entry of their own, so they weigh as unlisted and not as
        // English.
        case RecognizedLanguage::italian:
        case RecognizedLanguage::portuguese:
        case RecognizedLanguage::dutch:
        case RecognizedLanguage::indonesian:
            if (p >= 0.9 && englishWeak) return DetectedLanguage::unlisted();
            return std::nullopt;
    }
    return std::nullopt;
}

// Shares out the weight of the Latin words, which adds up to their number. Five words of which
// three are Vietnamese, one of them strongly, give vi 3, en 2 and a Vietnamese share of 0.6. No
// words give no weights.
LatinWeights latin(const std::vector<std::string>& words, const LanguageRecognizer& recognizer) {
    LatinWeights answer;
    if (words.empty()) return answer;
    const double n = static_cast<double>(words.size());
    const double m = static_cast<double>(std::count_if(
        words.begin(), words.end(), [](const std::string& w) { return isVietnamese(w); }));
    const bool strong = std::any_of(words.begin(), words.end(),
                                    [](const std::string& w) { return isStronglyVietnamese(w); });
    // One strongly Vietnamese word skips the foreign letters and the recogniser for the whole
    // line.
    if (strong) {
        answer.strong = true;
        answer.vietnameseShare = m / n;
    } else {
        std::string letters;
        for (const auto& word : words) letters += word;
        std::vector<DetectedLanguage> votes;
        const std::string lower = platform::text::lowercased(letters);
        for (std::string_view character : unicode::graphemes(lower)) {
            // Runs hold decomposed text while the table is keyed by composed letters, so each
            // character is composed first; one that stays longer than a single code point cannot
            // be in the table.
            const std::u32string composed = unicode::scalars(platform::text::nfc(character));
            if (composed.size() != 1) continue;
            const auto found = foreignLatin().find(composed.front());
            if (found != foreignLatin().end()) votes.push_back(found->second);
        }
        // One telling letter claims every word of the line: the ß in "Die Straße ist lang" gives
        // German a weight of 4.
        if (const auto voted = mostCommon(votes)) {
            answer.weights = {{*voted, n}};
            return answer;
        }
        if (const auto language = recognized(words, m > 0, recognizer)) {
            answer.weights = {{*language, n}};
            answer.vietnameseShare = *language == DetectedLanguage::of(SpokenLanguage::vi) ? 1 : 0;
            return answer;
        }
        // Only weak marks or none, and no sure guess: the marked words count as Vietnamese and the
        // rest as English. "The café is open" gets a Vietnamese share of 0.25.
        answer.vietnameseShare = m / n;
    }
    if (m > 0) answer.weights[DetectedLanguage::of(SpokenLanguage::vi)] = m;
    if (m < n) answer.weights[DetectedLanguage::of(SpokenLanguage::en)] = n - m;
    return answer;
}

// Adds up weights by language and scales them to shares that sum to 1. Latin counts by word, Han
// and kana by character, Hangul and Cyrillic by run. "Hello 你好" weighs en 1 and zh 2, so the
// shares are 1/3 and 2/3.
Result detect(std::string_view text, const LanguageRecognizer& recognizer) {
    std::map<DetectedLanguage, double> weights;
    double han = 0;
    double kana = 0;
    std::vector<std::string> latinWords;
    for (Run& run : runs(text)) {
        const auto count = static_cast<double>(run.count);
        switch (run.script) {
            case Script::latin:
                latinWords.push_back(std::move(run.text));
                break;
            case Script::han:
                han += count;
                break;
            case Script::kana:
                kana += count;
                break;
            case Script::hangul:
                addWeight(weights, DetectedLanguage::of(SpokenLanguage::ko), 1);
                break;
            case Script::thai:
                // Thai puts no spaces between words, so a run may be a whole phrase: four letters
                // count as one word, and a short run as at least one. Ten letters weigh 2.5.
                addWeight(weights, DetectedLanguage::of(SpokenLanguage::th),
                          std::max(count / 4, 1.0));
                break;
            case Script::cyrillic:
                addWeight(weights, DetectedLanguage::of(SpokenLanguage::ru), 1);
                break;
            case Script::other:
                addWeight(weights, DetectedLanguage::unlisted(), 1);
                break;
        }
    }
    // Han is shared by Chinese and Japanese, so it can be assigned only after all runs are seen:
    // any kana makes all of it Japanese. "日本語です" weighs ja 5, from 3 Han and 2 kana.
    if (kana > 0) {
        addWeight(weights, DetectedLanguage::of(SpokenLanguage::ja), han + kana);
    } else if (han > 0) {
        addWeight(weights, DetectedLanguage::of(SpokenLanguage::zh), han);
    }
    const LatinWeights latinPart = latin(latinWords, recognizer);
    for (const auto& [language, weight] : latinPart.weights) addWeight(weights, language, weight);

    double total = 0;
    for (const auto& [language, weight] : weights) total += weight;
    Result result;
    // Text without letters leaves the shares empty, which `tag` and `verdict` test for; returning
    // here also avoids dividing by zero.
    if (total <= 0) return result;
    for (const auto& [language, weight] : weights) result.shares[language] = weight / total;
    result.vietnameseShare = latinPart.vietnameseShare;
    result.strong = latinPart.strong;
    return result;
}

}  // namespace LanguageDetector

namespace LanguageFilter {

namespace {
// The small slack lets a sum of shares that should equal the limit pass despite floating-point
// rounding.
constexpr double tagThreshold = 0.8 - 1e-9;
constexpr double keepThreshold = 0.5 - 1e-9;
}  // namespace

// Vietnamese and English are judged together first: from 0.8 of the line on, the Vietnamese share
// picks the tag. A share of 0 gives en, 0.25 mixed, 0.6 vi.
LineLanguage tag(const Result& result) {
    if (result.shares.empty()) return LineLanguage::en;
    if (shareOf(result.shares, SpokenLanguage::vi) + shareOf(result.shares, SpokenLanguage::en) >=
        tagThreshold) {
        if (result.vietnameseShare == 0) return LineLanguage::en;
        return result.vietnameseShare >= 0.5 ? LineLanguage::vi : LineLanguage::mixed;
    }
    auto top = result.shares.begin();
    for (auto it = result.shares.begin(); it != result.shares.end(); ++it) {
        if (it->second > top->second) top = it;
    }
    // Any other language needs 0.8 by itself. The unlisted one has no tag of its own and falls to
    // mixed.
    if (top->second >= tagThreshold && top->first.language) {
        return OrvoUI::Model::lineLanguage(*top->first.language);
    }
    return LineLanguage::mixed;
}

// The tag for a line without letters, such as "123": English if allowed, then Vietnamese, then the
// first allowed language in case order. An empty set gives English.
LineLanguage neutralTag(const std::set<SpokenLanguage>& allowed) {
    if (allowed.count(SpokenLanguage::en)) return LineLanguage::en;
    if (allowed.count(SpokenLanguage::vi)) return LineLanguage::vi;
    for (SpokenLanguage language : OrvoUI::Model::allCases<SpokenLanguage>()) {
        if (allowed.count(language)) return OrvoUI::Model::lineLanguage(language);
    }
    return LineLanguage::en;
}

// Keeps a line when at least half of it is in allowed languages. With only English allowed, "Hello
// 你好" has 1/3 and is rejected.
Verdict verdict(std::string_view text, const std::set<SpokenLanguage>& allowed,
                const LanguageRecognizer& recognizer) {
    const Result result = LanguageDetector::detect(text, recognizer);
    // Nothing speaks against a line without letters, so it is kept.
    if (result.shares.empty()) return Verdict::keeping(neutralTag(allowed));
    std::map<DetectedLanguage, double> considered = result.shares;
    const auto english = considered.find(DetectedLanguage::of(SpokenLanguage::en));
    // Works on a copy of the shares. With only Vietnamese allowed, a strong line of vi 0.6 and en
    // 0.4 counts as vi 1.0 here, while its tag still comes from the unmerged shares.
    if (result.strong && allowed.count(SpokenLanguage::vi) && english != considered.end()) {
        // A strongly Vietnamese line's plain words are Vietnamese too.
        considered[DetectedLanguage::of(SpokenLanguage::vi)] += english->second;
        considered.erase(english);
    }
    double allowedShare = 0;
    for (const auto& [language, share] : considered) {
        if (language.language && allowed.count(*language.language)) allowedShare += share;
    }
    if (allowedShare >= keepThreshold) return Verdict::keeping(tag(result));
    return Verdict::reject();
}

// Gives the text back as it was when nothing is stray, none when no letters remain, and otherwise
// the text without the stray stretches. With only English allowed, "Hello 你好。world" becomes "Hello
// world".
std::optional<std::string> strippingStrayScripts(std::string_view text,
                                                 const std::set<SpokenLanguage>& allowed) {
    const auto allows = [&allowed](SpokenLanguage l) { return allowed.count(l) > 0; };
    std::set<Script> stray;
    // Han stays if either Chinese or Japanese is allowed. Latin and `other` are never stray here.
    if (!allows(SpokenLanguage::zh) && !allows(SpokenLanguage::ja)) stray.insert(Script::han);
    if (!allows(SpokenLanguage::ja)) stray.insert(Script::kana);
    if (!allows(SpokenLanguage::ko)) stray.insert(Script::hangul);
    if (!allows(SpokenLanguage::th)) stray.insert(Script::thai);
    if (!allows(SpokenLanguage::ru)) stray.insert(Script::cyrillic);
    static constexpr std::u32string_view cjkPunctuation =
        U"\uFF0C\u3002\uFF01\uFF1F\u3001\uFF1B\uFF1A\uFF0E";

    const std::u32string decomposed = unicode::scalars(platform::text::nfd(text));
    if (decomposed.empty()) return std::string(text);
    std::string output;
    bool dropping = false;
    bool removed = false;
    for (char32_t c : decomposed) {
        // A mark shares the fate of its base letter; kept alone, it would attach to whatever was
        // written before.
        if (isMark(c)) {
            if (!dropping) unicode::appendUtf8(output, c);
            continue;
        }
        const auto kind = LanguageDetector::script(c);
        if (kind && stray.count(*kind)) {
            // One space stands for the whole stretch, so the words on either side do not run
            // together.
            if (!dropping) output += ' ';
            dropping = true;
            removed = true;
        } else if (!kind && dropping && cjkPunctuation.find(c) != std::u32string_view::npos) {
            // Punctuation of the stray stretch goes with it.
        } else {
            // Anything else, a plain space or digit included, is kept and ends the stretch, so
            // punctuation after it stays.
            unicode::appendUtf8(output, c);
            dropping = false;
        }
    }
    // Returns the caller's own text and not the decomposed copy.
    if (!removed) return std::string(text);

    std::string joined;
    bool hasScript = false;
    std::string piece;
    const auto flush = [&] {
        if (piece.empty()) return;
        if (!joined.empty()) joined += ' ';
        joined += piece;
        piece.clear();
    };
    // Splits at plain and ideographic spaces and joins with single ones, which also removes the
    // spaces left at the ends by the cuts.
    for (std::string_view character : unicode::graphemes(output)) {
        const char32_t first = unicode::firstScalar(character);
        if (character == " " || first == U'\u3000') {
            flush();
            continue;
        }
        piece += character;
    }
    flush();
    for (char32_t c : unicode::scalars(joined)) {
        if (LanguageDetector::script(c)) hasScript = true;
    }
    // What remains may be only digits or punctuation: "你好 123" without its Han leaves "123", which
    // is no line.
    if (!hasScript) return std::nullopt;
    return joined;
}

}  // namespace LanguageFilter

namespace LineText {

// Lowercase words of letters and digits, split at everything else: "Q3's plan" gives "q3", "s" and
// "plan". Scripts written without spaces are not divided, so "你好" is one token.
std::vector<std::string> tokens(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    const std::string lower = platform::text::lowercased(text);
    // Goes by whole characters and tests only the first code point, so combining marks stay with
    // their letter.
    for (std::string_view character : unicode::graphemes(lower)) {
        const auto first = static_cast<UChar32>(unicode::firstScalar(character));
        const bool letter = u_hasBinaryProperty(first, UCHAR_ALPHABETIC);
        const bool number = u_getIntPropertyValue(first, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
        if (letter || number) {
            word += character;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word.
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace LineText

// Finds the line on another track, close in start time, that shares most words. Likeness is the
// shared words over all distinct words of both: sets of 4 and 5 with 4 in common give 4 / (4 + 5 -
// 4) = 0.8. Repeated words count once.
std::optional<OrvoDomain::TranscriptLine> EchoDetector::match(
    const OrvoDomain::TranscriptLine& line,
    const std::vector<OrvoDomain::TranscriptLine>& candidates) const {
    const auto wordsOf = [](const std::string& text) {
        const auto list = LineText::tokens(text);
        return std::set<std::string>(list.begin(), list.end());
    };
    const std::set<std::string> a = wordsOf(line.text);
    if (static_cast<std::int64_t>(a.size()) < minTokens) return std::nullopt;
    const OrvoDomain::TranscriptLine* best = nullptr;
    double bestSimilarity = 0;
    for (const auto& candidate : candidates) {
        if (candidate.track == line.track) continue;
        // Written as a negated `<=` so that a start time that is not a number skips the candidate
        // as well.
        if (!(std::fabs(candidate.span.start - line.span.start) <= window)) continue;
        const std::set<std::string> b = wordsOf(candidate.text);
        if (static_cast<std::int64_t>(b.size()) < minTokens) continue;
        std::size_t both = 0;
        for (const auto& word : a) both += b.count(word);
        const double similarity =
            static_cast<double>(both) / static_cast<double>(a.size() + b.size() - both);
        // The strict comparison lets the earlier of two equal candidates win, and a candidate
        // without a shared word can never match.
        if (similarity >= minSimilarity && similarity > bestSimilarity) {
            best = &candidate;
            bestSimilarity = similarity;
        }
    }
    if (best == nullptr) return std::nullopt;
    return *best;
}

// The CLD2 recogniser.

namespace {

class CLD2Recognizer final : public LanguageRecognizer {
  public:
    std::map<RecognizedLanguage, double> hypotheses(std::string_view text,
                                                    int maximum) const override {
        // CLD2 fills three entries in each array, so the size is fixed whatever `maximum` is.
        CLD2::Language languages[3] = {CLD2::UNKNOWN_LANGUAGE, CLD2::UNKNOWN_LANGUAGE,
                                       CLD2::UNKNOWN_LANGUAGE};
        int percents[3] = {0, 0, 0};
        int textBytes = 0;
        bool reliable = false;
        // The `true` tells CLD2 that this is plain text and not HTML.
        CLD2::ExtDetectLanguageSummary(text.data(), static_cast<int>(text.size()), true, languages,
                                       percents, &textBytes, &reliable);
        std::vector<std::pair<RecognizedLanguage, double>> kept;
        // An unreliable result counts as no opinion: `recognized` then gives none and
        // `dominantLanguage` gives "en".
        if (!reliable) return {};
        for (int i = 0; i < 3; ++i) {
            if (const auto language = constrained(languages[i]); language && percents[i] > 0) {
                kept.emplace_back(*language, static_cast<double>(percents[i]));
            }
        }
        double sum = 0;
        for (const auto& [language, percent] : kept) sum += percent;
        std::map<RecognizedLanguage, double> answer;
        for (std::size_t i = 0; i < kept.size() && static_cast<int>(i) < maximum; ++i) {
            // Scaled over the known languages only, before the cut to `maximum`. French 60,
            // English 20 and 20 for a language outside the enum give 0.75 and 0.25, so the limits
            // in `recognized` apply to these larger figures.
            answer[kept[i].first] = kept[i].second / sum;
        }
        return answer;
    }

  private:
    // Languages outside the enum give none and drop out of the sum above.
    static std::optional<RecognizedLanguage> constrained(CLD2::Language language) {
        switch (language) {
            case CLD2::ENGLISH:
                return RecognizedLanguage::english;
            case CLD2::VIETNAMESE:
                return RecognizedLanguage::vietnamese;
            case CLD2::FRENCH:
                return RecognizedLanguage::french;
            case CLD2::GERMAN:
                return RecognizedLanguage::german;
            case CLD2::SPANISH:
                return RecognizedLanguage::spanish;
            case CLD2::ITALIAN:
                return RecognizedLanguage::italian;
            case CLD2::PORTUGUESE:
                return RecognizedLanguage::portuguese;
            case CLD2::DUTCH:
                return RecognizedLanguage::dutch;
            case CLD2::INDONESIAN:
                return RecognizedLanguage::indonesian;
            default:
                return std::nullopt;
        }
    }
};

}  // namespace

const LanguageRecognizer& LanguageRecognizer::system() {
    // Built on first use, which C++ makes thread-safe, and shared by all callers; it holds no
    // state of its own.
    static const CLD2Recognizer recognizer;
    return recognizer;
}

// A choice of two: "vi" only when Vietnamese comes out on top. Another language, or no answer at
// all, gives "en".
std::string dominantLanguage(std::string_view text, const LanguageRecognizer& recognizer) {
    const std::map<RecognizedLanguage, double> top = recognizer.hypotheses(text, 1);
    const auto best = std::max_element(
        top.begin(), top.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return best != top.end() && best->first == RecognizedLanguage::vietnamese ? "vi" : "en";
}

}  // namespace OrvoCapture
