#pragma once
// The search screen's texts over one result: the empty state, the total of
// the groups' counts, the summary line after the filters, the note on words
// left out of the query and a hit's excerpt
// as the one piece of rich text the screen shows.

#include "OrvoUI/Model/SearchFilters.h"
#include "OrvoUI/Model/SearchResult.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

// What the results column says when the store found no groups. A query of
// spaces and tabs is blank; the query is quoted as typed, spaces included,
// up to 60 characters, a longer one as its first 60 and an ellipsis.
std::string searchEmptyStateText(std::string_view query, const SearchFilters& filters);

// The sum of the groups' counts; a count that is not a decimal integer
// (an optional sign, then digits only) adds the group's number of hits.
std::int64_t searchResultCount(const std::vector<SearchResultGroup>& groups);

// "No results", "1 result in 1 meeting", "12 results in 3 meetings", or
// without a meeting clause when no hit names a meeting.
std::string searchResultSummary(const std::vector<SearchResultGroup>& groups);

// "Only the first 32 words are searched." when the search leaves words of
// the query out, else empty.
std::string searchWordsNote(std::string_view query);

// The excerpt as rich text: the three pieces escaped, the match in a span
// of the given CSS colours at semibold weight; an empty match has no span.
std::string searchExcerptMarkup(const SearchHit& hit, std::string_view background,
                                std::string_view color);

}  // namespace OrvoUI::Model
