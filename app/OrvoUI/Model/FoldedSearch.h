#pragma once
// Where a text holds a needle without regard to case and diacritics, folded
// as the library's search folds them (platform::text::foldCaseAndDiacritics),
// and only on whole user-perceived characters: "khach hang" stands in
// "Khách hàng", and no match ends inside a letter and its marks. The search's
// snippets and the transcript's find both mark what it finds.

#include "Text/Text.h"

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

// A needle as foldedMatches folds it; empty when it folds to nothing.
std::string foldedNeedle(std::string_view needle);

// A text folded once for many needles, as a find over the same lines on
// every key reads it: its matches are foldedMatches' over the text.
class FoldedText {
  public:
    FoldedText() = default;
    explicit FoldedText(std::string_view text);

    // The byte ranges of the text where `needle`, folded by foldedNeedle,
    // stands; at most `limit` of them.
    std::vector<platform::text::TextRange> matches(
        std::string_view needle, std::size_t limit = std::numeric_limits<std::size_t>::max()) const;

  private:
    std::size_t foldedStart(std::size_t character) const;
    std::size_t originalStart(std::size_t character) const;

    std::string folded_;
    std::size_t characters_ = 0;
    // Per character where its folded text and the character start, then
    // the ends; both empty when each character is one byte that folds to
    // one byte (ASCII without a carriage return), where both are the index.
    std::vector<std::size_t> foldedStart_;
    std::vector<std::size_t> originalStart_;
};

// The byte ranges of `haystack` where `needle` stands, in order, each after
// the one before, at most `limit` of them; none when the needle folds to
// nothing. Characters that fold to nothing (a lone mark) at a match's edges
// stay outside it.
std::vector<platform::text::TextRange> foldedMatches(
    std::string_view haystack, std::string_view needle,
    std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace OrvoUI::Model
