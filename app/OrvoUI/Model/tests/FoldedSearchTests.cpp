/*
 * Runs one table of texts and needles through foldedMatches and through a FoldedText held by the
 * caller, and expects the same ranges from both.
 */
#include "OrvoUI/Model/FoldedSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::Model {
namespace {

TEST(FoldedSearch, FindsEachPlaceOnWholeCharactersWithoutCaseOrAccents) {
    using Ranges = std::vector<platform::text::TextRange>;
    struct Case {
        std::string haystack, needle;
        std::size_t limit;
        // Byte offsets into the text as written, the end not included. "Khách hàng" has ten
        // characters but ends at 12, because á and à take two bytes each.
        Ranges found;
    };
    const std::string decomposed = "Ca\u0301fe\u0301";  // "Cáfé" with combining marks
    // Matches do not overlap, so "aaaa" holds "aa" twice. CR LF counts as one character, so a
    // needle that begins with the line feed alone finds nothing.
    const Case cases[] = {
        {"the plan, The Plan", "plan", 99, {{4, 8}, {14, 18}}},
        {"the plan, The Plan", "plan", 1, {{4, 8}}},
        {"Khách hàng mới", "khach hang", 99, {{0, 12}}},
        {"Cafe au lait", "CAF\u00C9", 99, {{0, 4}}},
        {decomposed, "cafe", 99, {{0, decomposed.size()}}},
        {decomposed, "caf", 99, {{0, 5}}},
        // No match ends inside what one character folds to.
        {"Straße", "stras", 99, {}},
        {"Straße", "strasse", 99, {{0, 7}}},
        {"aaaa", "aa", 99, {{0, 2}, {2, 4}}},
        {"line\r\nnext", "\nnext", 99, {}},
        {"line\r\nnext", "next", 99, {{6, 10}}},
        {"anything", "", 99, {}},
        {"anything", "\u0301", 99, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(foldedMatches(c.haystack, c.needle, c.limit), c.found)
            << c.haystack << " / " << c.needle;
        // The text folded once, as a find over many keys keeps it.
        const FoldedText folded(c.haystack);
        EXPECT_EQ(folded.matches(foldedNeedle(c.needle), c.limit), c.found)
            << "folded once: " << c.haystack << " / " << c.needle;
    }
}

}  // namespace
}  // namespace OrvoUI::Model
