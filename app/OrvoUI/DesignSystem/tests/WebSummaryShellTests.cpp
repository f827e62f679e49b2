/*
 * Checks the HTML document built around a meeting summary: its exact text, its colours and the
 * data embedded in its script. Most tests start from the same small input and facts, change one
 * thing, build the page and search the resulting string. The page joins a content policy, the
 * stylesheet, the summary body and a script whose constants are written as JSON, so the tests also
 * cover escaping, number formatting and the nonce that ties policy and script together.
 */
#include "OrvoUI/DesignSystem/WebSummaryView.h"

#include "testing/CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

using Model::MeetingFacts;

// Counts matches that do not overlap, since each search resumes after the whole previous match.
// The piece must not be empty, or the search would advance by zero and never end.
std::size_t occurrences(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

// The smallest input whose body is accepted: it cites l1, and l1 is also an allowed line with a
// label and a quote. Facts stay unset, which the script shows as null.
WebSummaryView::PageInput shellInput() {
    WebSummaryView::PageInput input;
    input.summary.html = "<h1>Plan</h1><p>Ship it <cite data-line=\"l1\"></cite></p>";
    input.summary.version = 2;
    input.allowedLines = {"l1"};
    input.labels = {{"l1", "0:12"}};
    input.quotes = {{"l1", "We ship Friday."}};
    return input;
}

// One speaker with 30 of the 60 seconds, one span from 0 to 30 and one moment at 12 on line l1.
// The JSON test spells out these values field by field, so a change here has to be made there too.
MeetingFacts shellFacts() {
    MeetingFacts facts;
    facts.duration = 60;
    facts.speakers = {{"me", "Me", 0, 30, 2}};
    facts.spans = {{0, 0, 30}};
    facts.turns = 2;
    facts.moments = {{"l1", 12}};
    return facts;
}

TEST(WebSummaryShell, DocumentIsExactForAFixture) {
    struct Case {
        bool editing;
        const char* bodyClass;
        const char* editingFlag;
    };
    // Editing changes two places at once, the body class and the EDITING constant, so both values
    // run through the same expected text.
    for (const Case c : {Case{false, "", "false"}, Case{true, "editing", "true"}}) {
        WebSummaryView::PageInput input = shellInput();
        input.editing = c.editing;
        // Turning animation off makes the script start its reduce constant with true; partEdit
        // likewise becomes the PART constant.
        input.animate = false;
        input.partEdit = true;
        const std::string& nonce = WebSummaryView::nonce();
        const std::string expected =
            "<!doctype html><html><head><meta charset=\"utf-8\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'; script-src 'nonce-" +
            nonce + "'; img-src data:; base-uri 'none'; form-action 'none'\">\n<style>" +
            WebSummaryView::stylesheet(false, false) + "</style></head>\n<body class=\"" +
            c.bodyClass +
            "\"><main id=\"page\"><h1>Plan</h1><p>Ship it <cite data-line=\"l1\"></cite></p>"
            "</main><script nonce=\"" +
            nonce +
            "\">(function(){\n  'use strict';\n  const labels = {\"l1\":\"0:12\"}, quotes = "
            "{\"l1\":\"We ship Friday.\"}, facts = null;\n  const EDITING = " +
            c.editingFlag + ";\n  const PART = true;\n  const reduce = true" +
            WebSummaryView::scriptBody() + "</script></body></html>";
        EXPECT_EQ(WebSummaryView::page(input), expected) << c.bodyClass;
    }
    // The body continues the unfinished line "const reduce = true" with an alternative, so reduced
    // motion applies if either the input or the browser asks for it. Without this exact start the
    // joined script would not parse.
    EXPECT_TRUE(WebSummaryView::scriptBody().starts_with(
        " || (window.matchMedia && matchMedia('(prefers-reduced-motion: reduce)').matches);"));
    // Closes the function that the page opens before its constants.
    EXPECT_TRUE(WebSummaryView::scriptBody().ends_with("})();"));
    EXPECT_TRUE(WebSummaryView::stylesheet(false, false).find("color-scheme:light}\n") !=
                std::string::npos);
}

TEST(WebSummaryShell, OutsideTextCannotEndTheScript) {
    WebSummaryView::PageInput input = shellInput();
    input.labels = {{"l1", "</script><!--&"}};
    // The second quote belongs to a line that is not in allowedLines, so neither its key nor its
    // text may reach the page.
    input.quotes = {{"l1", "a </script> b <!-- c & d \u2028"}, {"other", "never shown"}};
    MeetingFacts facts = shellFacts();
    // The speaker's name takes a third way into the script, through the facts.
    facts.speakers[0].name = "</script>";
    input.facts = facts;
    const std::string document = WebSummaryView::page(input);
    // An HTML parser ends a script at the first closing tag, even inside a string literal, so only
    // the shell's own pair may appear. The counts span the whole document, stylesheet and script
    // body included.
    EXPECT_EQ(occurrences(document, "<script"), 1u);
    EXPECT_EQ(occurrences(document, "</script"), 1u);
    EXPECT_EQ(occurrences(document, "<!--"), 0u);
    EXPECT_NE(document.find("\"l1\":\"\\u003c/script\\u003e\\u003c!--\\u0026\""),
              std::string::npos);
    EXPECT_NE(document.find("c \\u0026 d \\u2028"), std::string::npos);
    EXPECT_EQ(document.find("never shown"), std::string::npos);
    // This searches the whole document, so the word must not occur in the stylesheet or the script
    // body either.
    EXPECT_EQ(document.find("other"), std::string::npos);
}

TEST(WebSummaryShell, RejectedPageKeepsTheRestOfTheDocument) {
    WebSummaryView::PageInput input = shellInput();
    // Without a citation the body is refused and a fixed notice takes its place, while styles,
    // facts and script are still written.
    input.summary.html = "<p>No citation at all.</p>";
    input.facts = shellFacts();
    const std::string document = WebSummaryView::page(input);
    EXPECT_NE(document.find("<main id=\"page\"><p class=\"muted\">This summary page could not be "
                            "shown.</p></main>"),
              std::string::npos);
    EXPECT_EQ(document.find("No citation"), std::string::npos);
    EXPECT_NE(document.find("<style>:root{--win:"), std::string::npos);
    EXPECT_NE(document.find("facts = {\"duration\":60"), std::string::npos);
    EXPECT_NE(document.find(WebSummaryView::scriptBody()), std::string::npos);
}

// Contrast changes only the border among these three: its alpha goes from 0.090 to 0.460 in light
// and from 0.080 to 0.420 in dark. Fill and window colour follow the dark flag alone.
TEST(WebSummaryShell, StylesheetPicksTheAppearancesColours) {
    struct Case {
        bool dark;
        bool contrast;
        const char* border;
        const char* fill;
        const char* win;
    };
    const Case cases[] = {
        {false, false, "--border:rgba(0,0,0,0.090);", "--fill:rgba(0,0,0,0.050);",
         "--win:rgba(255,255,255,1.000);"},
        {true, false, "--border:rgba(255,255,255,0.080);", "--fill:rgba(255,255,255,0.080);",
         "--win:rgba(31,31,34,1.000);"},
        {false, true, "--border:rgba(0,0,0,0.460);", "--fill:rgba(0,0,0,0.050);",
         "--win:rgba(255,255,255,1.000);"},
        {true, true, "--border:rgba(255,255,255,0.420);", "--fill:rgba(255,255,255,0.080);",
         "--win:rgba(31,31,34,1.000);"},
    };
    for (const Case& c : cases) {
        const std::string css = WebSummaryView::stylesheet(c.dark, c.contrast);
        // Prints the two flags as digits, so a failure under "10" means dark without raised
        // contrast.
        SCOPED_TRACE(std::to_string(c.dark) + std::to_string(c.contrast));
        EXPECT_NE(css.find(c.border), std::string::npos);
        EXPECT_NE(css.find(c.fill), std::string::npos);
        EXPECT_NE(css.find(c.win), std::string::npos);
        EXPECT_NE(css.find(std::string("color-scheme:") + (c.dark ? "dark" : "light") + "}\n"),
                  std::string::npos);
    }
}

TEST(WebSummaryShell, EveryColourHasThreeDecimalsOfAlpha) {
    const std::regex declaration("--([A-Za-z0-9]+):([^;]*);");
    const std::regex color("rgba\\(-?[0-9]+,-?[0-9]+,-?[0-9]+,-?[0-9]+\\.[0-9]{3}\\)");
    for (const bool dark : {false, true}) {
        const std::string css = WebSummaryView::stylesheet(dark, false);
        // Keeps only the text before color-scheme, so that declarations further down are not
        // counted.
        const std::string root = css.substr(0, css.find("color-scheme:"));
        std::size_t count = 0;
        for (auto it = std::sregex_iterator(root.begin(), root.end(), declaration);
             it != std::sregex_iterator(); ++it, ++count) {
            // Group 2 is the value between colon and semicolon. Each variable in this part must be
            // a colour, so one holding a length would fail here.
            EXPECT_TRUE(std::regex_match((*it)[2].str(), color)) << (*it)[0].str();
        }
        // Guards against a pattern that matches nothing, which would let the loop pass without
        // checking a colour. A variable added to or removed from this part needs the number
        // changed.
        EXPECT_EQ(count, 26u);
        EXPECT_NE(root.find("--s8:"), std::string::npos);
    }
}

TEST(WebSummaryShell, TheDocumentIsTheSameUnderADecimalCommaLocale) {
    // Qt gives the app the user's locale; CSS reads "0,080" as no colour.
    std::vector<std::string> written;
    for (const bool comma : {false, true}) {
        // Filled only on the second pass and destroyed at the end of it, so the first pass writes
        // under the locale the test started with.
        std::optional<platform::testing::CommaDecimalLocale> numbers;
        if (comma) numbers.emplace();
        std::string all;
        for (const bool dark : {false, true}) {
            for (const bool contrast : {false, true})
                all += WebSummaryView::stylesheet(dark, contrast) + "\n";
        }
        written.push_back(all + WebSummaryView::page(shellInput()));
    }
    const std::string& plain = written[0];
    const std::string& comma = written[1];
    // The four-iterator form stops at the shorter text, so the position is valid in both strings.
    // When they are equal it is their length and both pieces below are empty; otherwise the pieces
    // show 40 characters from the first difference instead of two whole documents.
    const auto at = static_cast<std::size_t>(
        std::mismatch(plain.begin(), plain.end(), comma.begin(), comma.end()).first -
        plain.begin());
    EXPECT_EQ(comma.substr(at, 40), plain.substr(at, 40)) << "from character " << at;
}

TEST(WebSummaryShell, NonceIsOneForTheRun) {
    // Taken before the pages are built, so it also shows that building them does not change the
    // nonce.
    const std::string first = WebSummaryView::nonce();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{32}"))) << first;
    const std::string a = WebSummaryView::page(shellInput());
    const std::string b = WebSummaryView::page(shellInput());
    EXPECT_EQ(a, b);
    // The policy must name the same nonce as the script tag, or the browser refuses to run the
    // script.
    EXPECT_EQ(occurrences(a, "nonce-" + first + "'"), 1u);
    EXPECT_EQ(occurrences(a, "<script nonce=\"" + first + "\">"), 1u);
}

TEST(WebSummaryShell, ScriptJSONIsSortedCompactAndSafe) {
    MeetingFacts facts = shellFacts();
    // Keys are in alphabetical order and without spaces. Seconds keep a decimal point even when
    // whole, as in 60.0, while slots and turns are written as integers.
    EXPECT_EQ(WebSummaryView::scriptJSON(facts, "null"),
              "{\"duration\":60.0,\"moments\":[{\"at\":12.0,\"line\":\"l1\"}],\"spans\":[{\"end\":"
              "30.0,\"speaker\":0,\"start\":0.0}],\"speakers\":[{\"id\":\"me\",\"name\":\"Me\","
              "\"seconds\":30.0,\"slot\":0,\"turns\":2}],\"turns\":2}");
    // JSON has no form for infinity or NaN, so one such number makes the whole result the fallback
    // text passed as second argument.
    facts.spans[0].end = std::numeric_limits<double>::infinity();
    EXPECT_EQ(WebSummaryView::scriptJSON(facts, "null"), "null");
    facts.spans[0].end = std::nan("");
    EXPECT_EQ(WebSummaryView::scriptJSON(facts, "null"), "null");

    // The byte FF is not valid UTF-8 and comes out as the replacement character U+FFFD, the bytes
    // EF BF BD. The paragraph separator is valid but is still escaped.
    const std::map<std::string, std::string> labels = {{"b", "x\u2029y"},
                                                       {"a", std::string("bad \xFF byte")}};
    EXPECT_EQ(WebSummaryView::scriptJSON(labels, "{}"),
              "{\"a\":\"bad \xEF\xBF\xBD byte\",\"b\":\"x\\u2029y\"}");
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
