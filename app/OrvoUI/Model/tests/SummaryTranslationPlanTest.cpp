// Which lines of a summary are translated, with which prefix, in how many
// pieces, and what the output holds meanwhile.

#include "OrvoUI/Model/SummaryTranslationPlan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using Step = SummaryTranslationPlan::Step;
using Lines = std::vector<std::string>;

namespace {

// Bodies listed here are Vietnamese; every other one is English.
SummaryTranslationPlan::Language planLanguages(std::map<std::string, std::string> known) {
    // The map is moved into the returned function, which therefore does not depend on the caller's
    // argument. The lookup needs the exact body, without its prefix, and a body that differs in
    // one byte counts as English.
    return [known = std::move(known)](std::string_view body) {
        const auto found = known.find(std::string(body));
        return found == known.end() ? std::string("en") : found->second;
    };
}

}  // namespace

TEST(SummaryTranslationPlan, KeepsCodeBlankAndTargetLanguageLinesAndCutsTheRest) {
    // Both the document and the language table use this one string, so that the lookup matches it
    // byte for byte.
    const std::string vietnamese = "Xin ch\u00E0o c\u00E1c b\u1EA1n.";
    // A step holds the zero-based line, the prefix kept in front, the text to translate and its
    // language. The output has one entry per line: the original where nothing is translated, or
    // the prefix and an ellipsis while translation is pending.
    struct Case {
        const char* what;
        std::string document;
        std::string target;
        Lines output;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"prose between backtick fences, a tilde line inside does not close",
         "```\nHello there.\n~~~\nStill code.\n```\nAfter.",
         "vi",
         {"```", "Hello there.", "~~~", "Still code.", "```", "\u2026"},
         {{5, "", "After.", "en"}}},
        {"a tilde fence is not closed by backticks",
         "~~~\nCode.\n```\nMore code.\n~~~\nProse.",
         "vi",
         {"~~~", "Code.", "```", "More code.", "~~~", "\u2026"},
         {{5, "", "Prose.", "en"}}},
        {"fence lines trimmed of tabs and spaces of every kind",
         "\t```\nCode.\n\u00A0 ```  \nProse.",
         "vi",
         {"\t```", "Code.", "\u00A0 ```  ", "\u2026"},
         {{3, "", "Prose.", "en"}}},
        {"four-space indent, blank, white-space-only and prefix-only lines",
         "    let x = 1\n\n \t\u00A0\n- \n## \n> ",
         "vi",
         {"    let x = 1", "", " \t\u00A0", "- ", "## ", "> "},
         {}},
        {"kept prefixes",
         "- [x] Ship it.\n1) Call Bob.\n>  Quoted words.\n## Decisions\n  * [ ] Draft",
         "vi",
         {"- [x] \u2026", "1) \u2026", ">  \u2026", "## \u2026", "  * [ ] \u2026"},
         {{0, "- [x] ", "Ship it.", "en"},
          {1, "1) ", "Call Bob.", "en"},
          {2, ">  ", "Quoted words.", "en"},
          {3, "## ", "Decisions", "en"},
          {4, "  * [ ] ", "Draft", "en"}}},
        {"seven number signs are no heading",
         "####### x",
         "vi",
         {"\u2026"},
         {{0, "", "####### x", "en"}}},
        {"a line already in the target language",
         "- " + vietnamese + "\nTwo sentences. Here they are.",
         "vi",
         {"- " + vietnamese, "\u2026"},
         {{1, "", "Two sentences.", "en"}, {1, "", "Here they are.", "en"}}},
        {"a Vietnamese line into English",
         "1. " + vietnamese,
         "en",
         {"1. \u2026"},
         {{0, "1. ", vietnamese, "vi"}}},
        {"an empty document", "", "vi", {""}, {}},
    };
    for (const Case& c : cases) {
        // The same language table serves all cases; only the target changes. The Vietnamese line
        // is therefore kept for "vi" and turned into a step for "en".
        const SummaryTranslationPlan plan(c.document, c.target,
                                          planLanguages({{vietnamese, "vi"}}));
        EXPECT_EQ(plan.output, c.output) << c.what;
        EXPECT_EQ(plan.steps, c.steps) << c.what;
    }
}

TEST(SummaryTranslationPlan, EveryLineIsEnglishWithoutALanguageFunction) {
    // With an empty function the body counts as "en", which equals the target, so the line is kept
    // although its words are Vietnamese.
    const SummaryTranslationPlan plan("Xin ch\u00E0o.", "en", {});
    EXPECT_EQ(plan.output, Lines{"Xin ch\u00E0o."});
    EXPECT_TRUE(plan.steps.empty());
}

TEST(SummaryTranslationPlan, TheBodyAfterAPrefixOfUnicodeSpacesKeepsItsBytes) {
    // The prefix is found on UTF-16 text but cut from the UTF-8 line.
    EXPECT_EQ(SummaryTranslationPlan::prefix("#\u2003Ti\u00EAu \u0111\u1EC1"), "#\u2003");
    // Wide and no-break spaces count as the indent, the gap after the dash and the gap after the
    // box. This prefix is 7 UTF-16 units but 12 bytes, so a unit count used on the UTF-8 line
    // would cut it in the middle.
    EXPECT_EQ(SummaryTranslationPlan::prefix("\u3000-\u00A0[X]\u2009done"),
              "\u3000-\u00A0[X]\u2009");
    // A dash is a list marker only with a space after it. In the next check the invalid byte in
    // front of the dash is not a space, so that line has no prefix either.
    EXPECT_EQ(SummaryTranslationPlan::prefix("-no space"), "");
    EXPECT_EQ(SummaryTranslationPlan::prefix("\xFF- x"), "");
    // A final line end gives an empty last line, so joining the lines with "\n" restores the
    // document.
    EXPECT_EQ(SummaryTranslationPlan::lines("a\n\nb\n"), (Lines{"a", "", "b", ""}));
}
