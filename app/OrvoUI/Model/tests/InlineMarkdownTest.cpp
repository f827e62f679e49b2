/*
 * Checks the reading of inline Markdown into a flat list of runs, each a piece of text with its
 * own style flags and an optional link. InlineMarkdown::parse handles emphasis, code,
 * strikethrough, links, escapes and character references, while block syntax such as headings
 * stays as literal text. Whatever does not form a complete mark is kept as typed. plainText then
 * reduces the runs to their bare text.
 */
#include "OrvoUI/Model/InlineMarkdown.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;
using MdRun = InlineMarkdown::Run;

namespace {

// The helpers name only the members they set, and the rest keep their defaults. Runs are compared
// whole, so a flag set by mistake fails a test even when the text is right.
MdRun plainRun(std::string text) {
    return MdRun{.text = std::move(text)};
}
MdRun strongRun(std::string text) {
    return MdRun{.text = std::move(text), .strong = true};
}
MdRun emphasisRun(std::string text) {
    return MdRun{.text = std::move(text), .emphasis = true};
}
// Nesting is expressed by setting both flags on one run, since runs do not contain other runs.
MdRun strongEmphasisRun(std::string text) {
    return MdRun{.text = std::move(text), .strong = true, .emphasis = true};
}
MdRun codeRun(std::string text) {
    return MdRun{.text = std::move(text), .code = true};
}
MdRun struckRun(std::string text) {
    return MdRun{.text = std::move(text), .strikethrough = true};
}
MdRun linkRun(std::string text, std::string target) {
    return MdRun{.text = std::move(text), .link = std::move(target)};
}

}  // namespace

namespace OrvoUI::Model::InlineMarkdown {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// Run; in the unnamed namespace above it would not be picked up for failure messages.
void PrintTo(const Run& run, std::ostream* os) {
    *os << '"' << run.text << '"' << (run.strong ? " strong" : "")
        << (run.emphasis ? " emphasis" : "") << (run.code ? " code" : "")
        << (run.strikethrough ? " struck" : "") << (run.link ? " link " + *run.link : "");
}
}  // namespace OrvoUI::Model::InlineMarkdown

TEST(InlineMarkdown, MarksLinksAndLiteralText) {
    struct Case {
        std::string name;
        std::string text;
        std::vector<MdRun> runs;
    };
    // Nested marks split the text wherever the style changes, so "**a *b* c**" gives three runs
    // that are all strong, the middle one also emphasised. An address that is refused, like
    // "javascript:x", leaves the label as plain text, while a malformed one, with a space or an
    // unpaired parenthesis, leaves the whole source visible. Paired parentheses belong to the
    // address. An escaped "&" starts no reference, so "\\&amp;" shows as "&amp;", and code keeps
    // references and marks unread.
    const std::vector<Case> cases = {
        {"empty", "", {}},
        {"bold", "Send the **minutes**", {plainRun("Send the "), strongRun("minutes")}},
        {"underscore bold", "__all__ done", {strongRun("all"), plainRun(" done")}},
        {"emphasis inside bold",
         "**a *b* c**",
         {strongRun("a "), strongEmphasisRun("b"), strongRun(" c")}},
        {"bold inside emphasis",
         "*a **b** c*",
         {emphasisRun("a "), strongEmphasisRun("b"), emphasisRun(" c")}},
        {"triple marks", "***x***", {strongEmphasisRun("x")}},
        {"code holding a star",
         "run `a*b` now",
         {plainRun("run "), codeRun("a*b"), plainRun(" now")}},
        {"code keeps marks literal", "`**x**`", {codeRun("**x**")}},
        {"strikethrough", "~~old~~ new", {struckRun("old"), plainRun(" new")}},
        {"heading stays literal", "# Title", {plainRun("# Title")}},
        {"numbered stays literal", "1. item", {plainRun("1. item")}},
        {"quote stays literal", "> said", {plainRun("> said")}},
        {"raw html stays literal", "<b>x</b>", {plainRun("<b>x</b>")}},
        {"unbalanced bold", "a ** b", {plainRun("a ** b")}},
        {"unclosed bold", "**open", {plainRun("**open")}},
        {"unclosed code", "a `b", {plainRun("a `b")}},
        {"intraword underscores", "snake_case_name", {plainRun("snake_case_name")}},
        {"escaped star", "2 \\* 3", {plainRun("2 * 3")}},
        {"escaped underscore", "snake\\_case", {plainRun("snake_case")}},
        {"double spaces and breaks kept", "a  b\nc\n\nd", {plainRun("a  b\nc\n\nd")}},
        {"character references", "Q&amp;A &#60;b&#x3E; &copy;", {plainRun("Q&A <b> \u00A9")}},
        {"unknown or unclosed references stay",
         "&nope; &amp &#xZ;",
         {plainRun("&nope; &amp &#xZ;")}},
        {"escaped ampersand", "\\&amp;", {plainRun("&amp;")}},
        {"reference in code stays", "`&amp;`", {codeRun("&amp;")}},
        {"reference in bold", "**&lt;**", {strongRun("<")}},
        {"allowed link", "[t](https://x.org)", {linkRun("t", "https://x.org")}},
        {"refused link shows its label", "[t](javascript:x)", {plainRun("t")}},
        {"bold link label",
         "[**t**](https://x.org)",
         {MdRun{.text = "t", .strong = true, .link = "https://x.org"}}},
        {"bracket without target", "[not a link]", {plainRun("[not a link]")}},
        {"address holding paired parentheses",
         "[safe link](https://example.com/path_(x))",
         {linkRun("safe link", "https://example.com/path_(x)")}},
        {"paired parentheses, then more text",
         "[t](https://x.org/a_(b)_(c)) (d)",
         {linkRun("t", "https://x.org/a_(b)_(c)"), plainRun(" (d)")}},
        {"escaped parenthesis in the address",
         "[t](https://x.org/a\\)b)",
         {linkRun("t", "https://x.org/a)b")}},
        {"unpaired parenthesis makes no link",
         "[t](https://x.org/a(b)",
         {plainRun("[t](https://x.org/a(b)")}},
        {"space in the address makes no link", "[t](a b)", {plainRun("[t](a b)")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InlineMarkdown::parse(c.text), c.runs) << c.name;
    }
}

TEST(InlineMarkdown, TextNestedTooDeeplyShowsAsStored) {
    std::string text;
    // Each round opens an emphasis and a bold mark, so 200 rounds nest 400 levels before the
    // second loop closes them in reverse order. The marks are balanced; it is the depth alone that
    // makes parse give up.
    for (int i = 0; i < 200; ++i) text += "*a **b ";
    for (int i = 0; i < 200; ++i) text += "c** d* ";
    const auto runs = InlineMarkdown::parse(text);
    // The fallback is one plain run holding the entire input, marks included, not a partly styled
    // result. The size is asserted first because front() needs a run to exist.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front(), plainRun(text));
}

TEST(InlineMarkdown, PlainTextJoinsTheRuns) {
    // Only the text of each run is joined, with nothing put between them: the spaces come from the
    // plain runs, and the link leaves its label "t" without the address.
    EXPECT_EQ(InlineMarkdown::plainText(InlineMarkdown::parse("Send **the** `x` [t](https://x)")),
              "Send the x t");
}
