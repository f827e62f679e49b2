#include "OrvoUI/Screens/Search/SearchScreenText.h"

#include "OrvoUI/Model/SearchWords.h"
#include "OrvoUI/Model/WebSummarySanitizer.h"
#include "Text/Text.h"

#include <charconv>
#include <set>

namespace OrvoUI::Model {

namespace {

// A decimal integer with an optional leading sign and digits only.
std::optional<std::int64_t> decimalCount(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return negative ? -value : value;
}

// A query longer than this many characters is shown as its first ones and
// an ellipsis: a pasted page would fill the results column.
constexpr std::size_t quotedQueryCharacters = 60;

std::string quotedQuery(std::string_view query) {
    // Counting stops one character past the limit, however long the query.
    const std::string head = platform::text::graphemePrefix(query, quotedQueryCharacters + 1);
    if (platform::text::graphemeCount(head) <= quotedQueryCharacters) return std::string(query);
    return platform::text::graphemePrefix(head, quotedQueryCharacters) + "\u2026";
}

}  // namespace

std::string searchEmptyStateText(std::string_view query, const SearchFilters& filters) {
    const bool blank = platform::text::trimmedHorizontalSpace(query).empty();
    const bool unfiltered = filters == SearchFilters::none();
    if (blank) {
        return unfiltered ? "Search transcripts, summaries, meetings and action items."
                          : "No meetings match these filters.";
    }
    std::string text = "No results for \u201C" + quotedQuery(query) + "\u201D";
    if (!unfiltered) text += " with these filters";
    return text + ".";
}

std::int64_t searchResultCount(const std::vector<SearchResultGroup>& groups) {
    std::int64_t total = 0;
    for (const SearchResultGroup& group : groups) {
        total += decimalCount(group.count).value_or(static_cast<std::int64_t>(group.hits.size()));
    }
    return total;
}

std::string searchResultSummary(const std::vector<SearchResultGroup>& groups) {
    const std::int64_t total = searchResultCount(groups);
    if (total < 1) return "No results";
    std::set<std::string> meetings;
    // The meetings are those of the hits listed; where a group counts more
    // matches than it lists, the rest may lie in any number of other
    // meetings, and a figure from the listed ones alone would be told as
    // everyone's ("20412 results in 77 meetings" of 8,597).
    bool allListed = true;
    for (const SearchResultGroup& group : groups) {
        for (const SearchHit& hit : group.hits) {
            if (hit.meetingID) meetings.insert(*hit.meetingID);
        }
        const auto counted = decimalCount(group.count);
        if (counted && *counted > static_cast<std::int64_t>(group.hits.size())) allListed = false;
    }
    std::string text = total == 1 ? "1 result" : std::to_string(total) + " results";
    if (allListed && !meetings.empty()) {
        text += " in " + std::to_string(meetings.size()) + " meeting";
        if (meetings.size() != 1) text += "s";
    }
    return text;
}

std::string searchWordsNote(std::string_view query) {
    if (!searchWords(query).leftOut) return {};
    return "Only the first " + std::to_string(maxSearchWords) + " words are searched.";
}

std::string searchExcerptMarkup(const SearchHit& hit, std::string_view background,
                                std::string_view color) {
    std::string markup = WebSummarySanitizer::escape(hit.before);
    if (!hit.hit.empty()) {
        markup += "<span style=\"background-color:";
        markup += background;
        markup += ";color:";
        markup += color;
        markup += ";font-weight:600\">";
        markup += WebSummarySanitizer::escape(hit.hit);
        markup += "</span>";
    }
    markup += WebSummarySanitizer::escape(hit.after);
    return markup;
}

}  // namespace OrvoUI::Model
