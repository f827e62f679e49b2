#pragma once
// A screen's memo of its transcript's paragraphs, kept across redraws: the
// grouped view updates incrementally, the one-line-a-paragraph view is
// recomputed only when the lines change. Main thread only.

#include "OrvoUI/Model/TranscriptParagraph.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

class TranscriptParagraphCache {
  public:
    // The paragraphs of the complete current lines; valid until the next call.
    const std::vector<TranscriptParagraph>& paragraphs(const std::vector<TranscriptLine>& lines,
                                                       bool grouped);

    std::optional<LineLanguage> dominantLanguage() const { return paragrapher_.dominantLanguage(); }
    // The paragraph or turn holding the line, in the mode of the latest call.
    std::optional<std::string> paragraphID(std::string_view lineID) const;
    std::optional<std::string> turnID(std::string_view lineID) const;

  private:
    struct Single {
        std::vector<TranscriptLine> lines;
        std::vector<TranscriptParagraph> paragraphs;
    };

    const std::vector<TranscriptParagraph>* current() const;

    TranscriptParagrapher paragrapher_{TranscriptParagraphRules::standard()};
    bool lastGrouped_ = true;
    std::optional<Single> single_;
};

}  // namespace OrvoUI::Model
