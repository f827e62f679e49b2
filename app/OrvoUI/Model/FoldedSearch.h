#pragma once
// Where a text holds a needle without regard to case and diacritics, folded
// as the library's search folds them (platform::text::foldCaseAndDiacritics),
// and only on whole user-perceived characters: "khach hang" stands in
// "Khách hàng", and no match ends inside a letter and its marks. The search's
// snippets and the transcript's find both mark what it finds.

#include "Text/Text.h"

#include <cstddef>
#include <limits>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

// The byte ranges of `haystack` where `needle` stands, in order, each after
// the one before, at most `limit` of them; none when the needle folds to
// nothing. Characters that fold to nothing (a lone mark) at a match's edges
// stay outside it.
std::vector<platform::text::TextRange> foldedMatches(
    std::string_view haystack, std::string_view needle,
    std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace OrvoUI::Model
