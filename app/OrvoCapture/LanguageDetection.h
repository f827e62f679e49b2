#pragma once
// The filters every new transcript line passes before the live session keeps
// it: which languages its text is written in (scripts, Vietnamese marks,
// letters typical of other Latin-script languages, and a language recogniser
// for plain Latin words), whether the allowed spoken languages keep it and
// under which tag, the stripping of scripts no allowed language writes, and
// the echo test between the two tracks. All pure; the tables are built once.

#include "OrvoDomain/TranscriptLine.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/LineLanguage.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoCapture {

using OrvoUI::Model::LineLanguage;
using OrvoUI::Model::SpokenLanguage;

// A language found in a text: one of the spoken languages, or `unlisted`.
struct DetectedLanguage {
    std::optional<SpokenLanguage> language;  // none: unlisted

    static DetectedLanguage of(SpokenLanguage language) { return {language}; }
    static DetectedLanguage unlisted() { return {std::nullopt}; }

    bool operator==(const DetectedLanguage&) const = default;
    // By text form: listed languages by their code, `unlisted` last.
    bool operator<(const DetectedLanguage& other) const;
};

// The languages a recogniser may answer, in the order it is constrained to.
enum class RecognizedLanguage {
    english,
    vietnamese,
    french,
    german,
    spanish,
    italian,
    portuguese,
    dutch,
    indonesian
};

// Probabilities over the nine languages for a text.
class LanguageRecognizer {
  public:
    virtual ~LanguageRecognizer() = default;
    // At most `maximum` hypotheses; none when the recogniser cannot tell.
    virtual std::map<RecognizedLanguage, double> hypotheses(std::string_view text,
                                                            int maximum) const = 0;

    // The production recogniser (CLD2): its top three languages, kept when
    // among the nine and renormalised to sum 1; an unreliable result gives
    // no hypothesis.
    static const LanguageRecognizer& system();
};

// The language a summary line is translated from: "vi" when the recogniser's
// top language is Vietnamese, else "en", also when it finds none. The
// application model takes it as its dominantLanguage slot.
std::string dominantLanguage(std::string_view text,
                             const LanguageRecognizer& recognizer = LanguageRecognizer::system());

namespace LanguageDetector {

enum class Script { latin, han, kana, hangul, thai, cyrillic, other };

struct Run {
    Script script = Script::other;
    std::string text;        // decomposed, with the marks that follow its letters
    std::int64_t count = 0;  // letters, marks not counted

    bool operator==(const Run&) const = default;
};

struct Result {
    std::map<DetectedLanguage, double> shares;  // sum 1, or empty without letters
    double vietnameseShare = 0;
    bool strong = false;

    bool operator==(const Result&) const = default;
};

struct LatinWeights {
    std::map<DetectedLanguage, double> weights;
    double vietnameseShare = 0;
    bool strong = false;

    bool operator==(const LatinWeights&) const = default;
};

std::optional<Script> script(char32_t codePoint);
std::vector<Run> runs(std::string_view text);
bool isVietnamese(std::string_view word);
bool isStronglyVietnamese(std::string_view word);
std::optional<DetectedLanguage> mostCommon(const std::vector<DetectedLanguage>& languages);
std::optional<DetectedLanguage> recognized(
    const std::vector<std::string>& words, bool hasVietnameseMarks,
    const LanguageRecognizer& recognizer = LanguageRecognizer::system());
LatinWeights latin(const std::vector<std::string>& words,
                   const LanguageRecognizer& recognizer = LanguageRecognizer::system());
Result detect(std::string_view text,
              const LanguageRecognizer& recognizer = LanguageRecognizer::system());

}  // namespace LanguageDetector

namespace LanguageFilter {

struct Verdict {
    bool keep = false;
    LineLanguage tag = LineLanguage::en;  // the stored language of a kept line

    static Verdict keeping(LineLanguage tag) { return {true, tag}; }
    static Verdict reject() { return {false, LineLanguage::en}; }

    bool operator==(const Verdict&) const = default;
};

Verdict verdict(std::string_view text, const std::set<SpokenLanguage>& allowed,
                const LanguageRecognizer& recognizer = LanguageRecognizer::system());
LineLanguage tag(const LanguageDetector::Result& result);
LineLanguage neutralTag(const std::set<SpokenLanguage>& allowed);
// None when nothing of the line is left.
std::optional<std::string> strippingStrayScripts(std::string_view text,
                                                 const std::set<SpokenLanguage>& allowed);

}  // namespace LanguageFilter

namespace LineText {

// Lower-cased words: split at every character that is neither a letter nor a
// number; duplicates kept.
std::vector<std::string> tokens(std::string_view text);

}  // namespace LineText

// Finds the line of the other track that says nearly the same words at
// nearly the same time.
struct EchoDetector {
    double window = 3.0;  // seconds between the two starts, inclusive
    std::int64_t minTokens = 3;
    double minSimilarity = 0.6;

    std::optional<OrvoDomain::TranscriptLine> match(
        const OrvoDomain::TranscriptLine& line,
        const std::vector<OrvoDomain::TranscriptLine>& candidates) const;
};

}  // namespace OrvoCapture
