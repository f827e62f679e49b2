#pragma once
// How a summary document is translated one piece at a time: a line of output
// for every line of the document, where each line to translate holds its
// Markdown prefix and the pending marker, and the steps that fill those lines
// in, in document order. Code (fenced, fence lines included, or indented by
// four spaces), blank lines, prefix-only lines and lines already in the
// target language are copied unchanged. Inline Markdown inside a line goes to
// the translator as text. Pure, apart from the language function it is given.

#include "Error/Error.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

// The translator gave other than exactly one result for one piece.
class SummaryTranslationFailure : public platform::Error {
  public:
    SummaryTranslationFailure()
        : platform::Error("summary translation got other than one result",
                          "Couldn\u2019t translate the summary. Try again.") {}
};

struct SummaryTranslationPlan {
    struct Step {
        std::int64_t line = 0;  // index into output
        std::string prefix;     // kept in front of the translation
        std::string text;       // one piece to translate
        std::string source;     // "vi" or "en"

        bool operator==(const Step&) const = default;
    };
    // A line's body → "vi" or "en".
    using Language = std::function<std::string(std::string_view body)>;

    SummaryTranslationPlan(std::string_view document, std::string_view target,
                           const Language& language);

    std::vector<std::string> output;
    std::vector<Step> steps;

    // The document's lines between "\n"; an empty document is one empty line.
    static std::vector<std::string> lines(std::string_view document);
    // The Markdown prefix that stays in front of a line's translation (a
    // heading mark, a bullet or number with an optional task box, or a quote
    // mark, each with its white space), as bytes of the line; empty when the
    // line has none.
    static std::string prefix(std::string_view line);
};

}  // namespace OrvoUI::Model
