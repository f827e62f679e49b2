/*
 * Checks the exact strings and counts that the search screen shows for a query, its filters and
 * its result groups. Small helpers build the filters, hits and groups, and each test runs a table
 * of inputs through one function and compares the whole result, so a changed word, space or full
 * stop fails. The tests share no state and can run in any order.
 */
#include "OrvoUI/Screens/Search/SearchScreenText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::Model {
namespace {

// Differs from SearchFilters::none() in one field, which is enough to bring in the wording about
// filters.
SearchFilters weekOnly() {
    SearchFilters filters;
    filters.dateRange = SearchDateRange::week;
    return filters;
}

// A hit given nullopt belongs to no meeting: it still counts as a listed result but adds nothing
// to the number of meetings.
SearchHit hitIn(std::optional<std::string> meetingID) {
    SearchHit hit;
    hit.hit = "budget";
    hit.meetingID = std::move(meetingID);
    return hit;
}

SearchResultGroup groupOf(std::string count, std::vector<SearchHit> hits) {
    // The braces evaluate left to right, so the second field reads the size and the count before
    // the later fields move them away. For "12" with three hits it becomes "G312".
    return {Icon::search, "G" + std::to_string(hits.size()) + count, std::move(count),
            std::move(hits)};
}

TEST(SearchScreenText, EmptyStateQuotesTheQueryAsTypedAndNamesTheFilters) {
    struct Case {
        std::string query;
        SearchFilters filters;
        std::string expected;
    };
    // Blank queries, the no-break space included, fall to the general texts, chosen by whether a
    // filter is set. Any other query is quoted untrimmed: "roadmap" with two trailing spaces keeps
    // both inside the quotation marks.
    const std::vector<Case> cases = {
        {"", SearchFilters::none(), "Search transcripts, summaries, meetings and action items."},
        {" \t ", SearchFilters::none(),
         "Search transcripts, summaries, meetings and action items."},
        {"", weekOnly(), "No meetings match these filters."},
        {"\u00A0", weekOnly(), "No meetings match these filters."},
        {"roadmap", SearchFilters::none(), "No results for \u201Croadmap\u201D."},
        {"roadmap  ", SearchFilters::none(), "No results for \u201Croadmap  \u201D."},
        {"roadmap", weekOnly(), "No results for \u201Croadmap\u201D with these filters."},
        // A line break is not horizontal space: the query is not blank.
        {"\n", SearchFilters::none(), "No results for \u201C\n\u201D."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(searchEmptyStateText(c.query, c.filters), c.expected)
            << ::testing::Message() << "query \"" << c.query << "\"";
    }
}

TEST(SearchScreenText, EmptyStateShortensALongQueryAtWholeCharacters) {
    const std::string sixty(60, 'q');
    // "e" with a combining acute accent, and a thumb with a skin tone: each
    // one character of two code points.
    const std::string accented = "e\u0301";
    const std::string thumb = "\U0001F44D\U0001F3FD";
    struct Case {
        std::string query;
        SearchFilters filters;
        std::string quoted;
    };
    // The limit is 60 characters as a reader sees them, not bytes or code points. Fifty-nine
    // letters and the accented "e" are 60 characters in 61 code points and 62 bytes, and stay
    // whole; one more "b" is cut and replaced by the ellipsis. Cutting by code points would part
    // the accent from its letter or the skin tone from the thumb.
    const std::vector<Case> cases = {
        {sixty, SearchFilters::none(), sixty},
        {sixty + "r", SearchFilters::none(), sixty + "\u2026"},
        {sixty + "r", weekOnly(), sixty + "\u2026"},
        {std::string(1'000'000, 'p'), SearchFilters::none(), std::string(60, 'p') + "\u2026"},
        {std::string(59, 'a') + accented, SearchFilters::none(), std::string(59, 'a') + accented},
        {std::string(59, 'a') + accented + "b", SearchFilters::none(),
         std::string(59, 'a') + accented + "\u2026"},
        {std::string(59, 'a') + thumb + thumb, SearchFilters::none(),
         std::string(59, 'a') + thumb + "\u2026"},
    };
    for (const Case& c : cases) {
        const std::string filtered =
            c.filters == SearchFilters::none() ? "" : " with these filters";
        // The ellipsis belongs inside the quotation marks and the filter wording after them. The
        // message gives the query's size because one query is a million bytes long.
        EXPECT_EQ(searchEmptyStateText(c.query, c.filters),
                  "No results for \u201C" + c.quoted + "\u201D" + filtered + ".")
            << ::testing::Message() << "query of " << c.query.size() << " bytes";
    }
}

TEST(SearchScreenText, ResultCountReadsDecimalCountsAndFallsBackToTheHits) {
    const std::vector<SearchHit> three = {hitIn("a"), hitIn("b"), hitIn("c")};
    struct Case {
        std::string count;
        std::int64_t expected;
    };
    // Every case has three hits behind it, so text that is not wholly a decimal integer gives 3: a
    // space on either side, a lone sign or an exponent is enough. Signs and leading zeros are
    // read, so "-2" stays negative and "007" is 7.
    const std::vector<Case> cases = {
        {"12", 12}, {"+3", 3}, {"-2", -2}, {"abc", 3}, {"", 3},
        {" 7", 3},  {"7 ", 3}, {"+", 3},   {"1e3", 3}, {"007", 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(searchResultCount({groupOf(c.count, three)}), c.expected)
            << ::testing::Message() << "count \"" << c.count << "\"";
    }
    // The fallback is taken group by group before adding: 12 as written, plus 1 for the single hit
    // behind "x".
    EXPECT_EQ(searchResultCount({groupOf("12", three), groupOf("x", {hitIn("a")})}), 13);
    EXPECT_EQ(searchResultCount({}), 0);
}

TEST(SearchScreenText, ResultSummaryCountsDistinctMeetingsWhenEveryResultIsListed) {
    struct Case {
        std::vector<SearchResultGroup> groups;
        std::string expected;
    };
    // Meetings are named only when the total equals the number of hits listed. Counts "2" and ""
    // with two hits each make 4 of 4 listed, and meeting b, found in both groups, counts once,
    // giving 3 meetings. A total of zero or less reads as no results even when a hit is listed.
    const std::vector<Case> cases = {
        {{}, "No results"},
        {{groupOf("0", {})}, "No results"},
        {{groupOf("-4", {hitIn("a")})}, "No results"},
        {{groupOf("1", {hitIn("a")})}, "1 result in 1 meeting"},
        {{groupOf("2", {hitIn("a"), hitIn("b")}), groupOf("", {hitIn("b"), hitIn("c")})},
         "4 results in 3 meetings"},
        {{groupOf("3", {hitIn("a"), hitIn("b"), hitIn("c")})}, "3 results in 3 meetings"},
        {{groupOf("x", {hitIn("a"), hitIn("a")})}, "2 results in 1 meeting"},
        {{groupOf("5", {hitIn(std::nullopt), hitIn(std::nullopt)})}, "5 results"},
        {{groupOf("2", {hitIn("a"), hitIn(std::nullopt)})}, "2 results in 1 meeting"},
        // More matches than listed: their meetings are not all known.
        {{groupOf("12", {hitIn("a"), hitIn("b"), hitIn("c")})}, "12 results"},
        {{groupOf("12", {hitIn("a"), hitIn("b")}), groupOf("", {hitIn("b"), hitIn("c")})},
         "14 results"},
    };
    for (const Case& c : cases) EXPECT_EQ(searchResultSummary(c.groups), c.expected);
}

// `count` different words, "w1" and on, each followed by a space.
std::string wordsUpTo(int count) {
    std::string text;
    // The trailing space lets a test append more text as a separate word; without it "w32" and
    // "w1" would run together.
    for (int i = 1; i <= count; ++i) text += "w" + std::to_string(i) + " ";
    return text;
}

TEST(SearchScreenText, WordsNoteOnlyWhenAWordIsLeftOut) {
    const std::string note = "Only the first 32 words are searched.";
    struct Case {
        std::string query;
        std::string expected;
    };
    // The limit applies to different words: after 32 of them, "w1" again adds nothing, while
    // "Wörter" is the 33rd and brings the note. Tabs and line breaks part words as spaces do.
    const std::vector<Case> cases = {
        {"", ""},
        {wordsUpTo(32), ""},
        // Repeats and pieces without a letter or number are no words more.
        {wordsUpTo(32) + "w1 w7 w32", ""},
        {wordsUpTo(32) + "— … ?!", ""},
        {wordsUpTo(33), note},
        {wordsUpTo(32) + "w1 Wörter", note},
        {"  " + wordsUpTo(31) + "\n\tw32\n" + "w33  ", note},
    };
    for (const Case& c : cases) EXPECT_EQ(searchWordsNote(c.query), c.expected) << c.query;
}

TEST(SearchScreenText, ExcerptEscapesEveryPieceAndSpansOnlyAMatch) {
    struct Case {
        std::string before, hit, after;
        std::string expected;
    };
    const std::string open =
        "<span style=\"background-color:#40ffcc00;color:#ff111111;font-weight:600\">";
    // Each piece is escaped by itself and the span's own tags are added around the hit, so markup
    // in a transcript shows as text. An empty hit makes no span, and the spaces on both sides of
    // it are kept.
    const std::vector<Case> cases = {
        {"", "x", "", open + "x</span>"},
        {"a ", "", " b", "a  b"},
        {"<b>", "&", "</i>", "&lt;b&gt;" + open + "&amp;</span>&lt;/i&gt;"},
        {"say \"hi\"", "<img src=x>", "", "say &quot;hi&quot;" + open + "&lt;img src=x&gt;</span>"},
    };
    for (const Case& c : cases) {
        SearchHit hit;
        hit.before = c.before;
        hit.hit = c.hit;
        hit.after = c.after;
        EXPECT_EQ(searchExcerptMarkup(hit, "#40ffcc00", "#ff111111"), c.expected);
    }
}

}  // namespace
}  // namespace OrvoUI::Model
