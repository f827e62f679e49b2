#pragma once
// Transcript lines grouped for reading, translation and export: consecutive
// lines of one speaker form paragraphs, broken at pauses, sentence ends,
// language switches and length limits, and paragraphs of one speaker form
// turns. The grouper redoes only the tail when lines are appended or the
// last ones change.

#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

struct TranscriptParagraphRules {
    double pauseSeconds = 2.5;          // a gap this long always breaks
    double sentencePauseSeconds = 1.2;  // breaks after a finished sentence that is no fragment
    double softMaxSeconds = 50;         // from here on, break at the next sentence end
    std::int64_t softMaxWords = 90;
    double hardMaxSeconds = 75;  // a paragraph this long always breaks
    std::int64_t hardMaxWords = 140;
    std::int64_t languageSwitchMinWords = 8;
    std::int64_t fragmentMaxWords = 3;  // a line this short is a fragment
    double secondsPerWord = 0.4;        // estimated duration of lines without an end time
    double minimumLineSeconds = 0.6;
    double languageShare = 0.8;  // share of words that makes a paragraph one language

    static TranscriptParagraphRules standard() { return {}; }

    // Words of a text: white-space separated pieces holding a letter, mark or
    // digit; pieces written in CJK-range scripts count half their characters.
    static std::int64_t wordCount(std::string_view text);
    // The words of the line's text without filler.
    static std::int64_t wordCount(const TranscriptLine& line);
    // Whether the text ends with sentence punctuation, closing quotes and
    // brackets aside.
    static bool endsSentence(std::string_view text);

    bool operator==(const TranscriptParagraphRules&) const = default;
};

struct TranscriptParagraph {
    std::vector<TranscriptLine> lines;  // never empty

    explicit TranscriptParagraph(std::vector<TranscriptLine> lines);

    std::string id() const { return "p." + lines.front().id; }
    const std::string& speakerID() const { return lines.front().speakerID; }
    const std::string& time() const { return lines.front().time; }
    std::string shortTime() const { return lines.front().shortTime(); }
    std::int64_t seconds() const { return lines.front().seconds(); }
    std::vector<std::string> lineIDs() const;

    // The language holding at least `share` of the lines' words (each line
    // weighing at least 1), else mixed.
    static LineLanguage language(const std::vector<TranscriptLine>& lines, double share);
    LineLanguage language(double share) const { return language(lines, share); }
    // The lines' texts, trimmed of spaces and tabs, empty ones left out,
    // joined by one space.
    std::string plainText(bool includeFiller) const;

    bool operator==(const TranscriptParagraph&) const = default;
};

struct TranscriptTurn {
    std::vector<TranscriptParagraph> paragraphs;  // consecutive paragraphs of one speaker

    std::string id() const { return "t." + paragraphs.front().lines.front().id; }
    const std::string& speakerID() const { return paragraphs.front().speakerID(); }

    static std::vector<TranscriptTurn> group(const std::vector<TranscriptParagraph>& paragraphs);

    bool operator==(const TranscriptTurn&) const = default;
};

class TranscriptParagrapher {
  public:
    explicit TranscriptParagrapher(
        TranscriptParagraphRules rules = TranscriptParagraphRules::standard())
        : rules_(rules) {}

    const TranscriptParagraphRules& rules() const { return rules_; }
    const std::vector<TranscriptParagraph>& paragraphs() const { return paragraphs_; }
    // The transcript's main language; none while there are no lines.
    std::optional<LineLanguage> dominantLanguage() const { return dominantLanguage_; }

    // Brings the paragraphs up to the complete current line list, rebuilding
    // only from a paragraph before the first changed line.
    void update(const std::vector<TranscriptLine>& lines);

    static std::vector<TranscriptParagraph> paragraphs(const std::vector<TranscriptLine>& lines,
                                                       const TranscriptParagraphRules& rules);
    static std::vector<TranscriptParagraph> singleLines(const std::vector<TranscriptLine>& lines);
    // Index of the last start at most `line`; 0 with fewer than two starts.
    static std::size_t paragraphIndex(std::size_t line, const std::vector<std::size_t>& starts);

  private:
    struct Open {
        std::size_t start = 0;
        std::size_t end = 0;
        std::int64_t words = 0;
        std::map<LineLanguage, std::int64_t> languageWords;
        std::optional<std::size_t> floating;  // a deferred break
        bool clean = true;  // opened at its first line alone, not by moving fragments
    };

    double start(std::size_t k) const;
    double end(std::size_t k) const;
    double gap(std::size_t i) const { return start(i) - end(i - 1); }
    bool isFragment(std::size_t i) const { return words_[i] <= rules_.fragmentMaxWords; }
    bool languageSwitch(const Open& open, std::size_t i) const;
    bool breaks(const Open& open, std::size_t i) const;
    void add(Open& open, std::size_t i) const;
    void close(const Open& open);
    void build(std::size_t from);
    void updateDominantLanguage();

    TranscriptParagraphRules rules_;
    std::vector<TranscriptParagraph> paragraphs_;
    std::vector<TranscriptLine> lines_;
    std::vector<std::size_t> starts_;
    std::vector<bool> cleanStarts_;
    std::vector<std::int64_t> words_;
    std::optional<LineLanguage> dominantLanguage_;
};

}  // namespace OrvoUI::Model
