/*
 * Checks the conversion between Markdown and styled text in both directions. Rendering turns
 * Markdown into text whose lines carry a block and a prefix, and serializing writes such text back
 * in one normal form; tables of cases run the two in sequence to show that the normal form is
 * stable and loses no text. Both directions also give a start and an end in the Markdown for the
 * units of the styled text, and the selection checks rest on those offsets. The helpers at the top
 * either reduce styled text to plain strings for comparison or build it by hand, so that
 * serializing can be checked without rendering first. The last test covers the run bookkeeping of
 * the styled text itself.
 */
#include "OrvoUI/Model/SummaryRichText.h"
#include "OrvoUI/Model/Utf16Text.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;
namespace RT = SummaryRichText;

namespace {

// Each line of the styled text as "block|prefix|text" (markers included).
std::vector<std::string> rtLines(const AttributedText& text) {
    std::vector<std::string> lines;
    const std::u16string& s = text.string();
    std::size_t pos = 0;
    // A line end as the last unit adds no empty line after it, because the loop stops once pos
    // reaches the size. An empty line in the middle is still listed, with end equal to pos.
    while (pos < s.size()) {
        std::size_t end = s.find(u'\n', pos);
        if (end == std::u16string::npos) end = s.size();
        // The attributes are read at the first unit of the line only. For an empty line that unit
        // is the line end itself, so its attributes stand for the line.
        const TextAttributes& a = text.attributesAt(pos);
        // A missing block or prefix shows as "?", which keeps it distinct from a prefix that is
        // present but empty: a plain paragraph must read "body||text".
        lines.push_back(a.block.value_or("?") + "|" + a.prefix.value_or("?") + "|" +
                        utf16::toUtf8(std::u16string_view(s).substr(pos, end - pos)));
        pos = end + 1;
    }
    return lines;
}

std::string rtMarkers(const AttributedText& text) {
    // Joins the text of the runs flagged as markers, in order and without a separator. Two bullets
    // therefore read "• • ", each with its own trailing space.
    std::u16string out;
    for (const AttributedText::Run& run : text.runs())
        if (run.attributes->marker.value_or(false))
            out += text.string().substr(run.start, run.end - run.start);
    return utf16::toUtf8(out);
}

std::string rtNormal(std::string_view markdown) {
    // One full round trip. Applied to text that is already in normal form it must return its
    // input, which is how the golden table checks for a fixed point.
    return RT::serialize(RT::render(markdown).attributed).markdown;
}

// A paragraph of styled text as the editor makes it.
AttributedText rtParagraph(std::string_view text, std::string_view block = "body",
                           std::string_view prefix = "", bool strong = false, bool emphasis = false,
                           bool code = false) {
    return AttributedText(utf16::fromUtf8(text),
                          RT::attributes(block, prefix, strong, emphasis, code));
}

AttributedText rtJoin(std::initializer_list<AttributedText> pieces) {
    // Pieces go through append, so neighbours with equal attributes merge into one run, as the
    // last test of the file shows.
    AttributedText out;
    for (const AttributedText& p : pieces) out.append(p);
    return out;
}

AttributedText rtMarker(std::string_view prefix) {
    // The bullet carries the same prefix as the text that follows it, plus the marker flag.
    // Serializing writes the prefix "- " once for the line and leaves the flagged bullet out of
    // the Markdown.
    TextAttributes a = RT::attributes("body", prefix, false, false, false);
    a.marker = true;
    return AttributedText(u"\u2022 ", a);
}

AttributedText rtNewline() {
    // The line end has body attributes and an empty prefix whatever the lines around it are. Cases
    // that put it after code, table or list text thus also check that a line takes its style from
    // its own text.
    return rtParagraph("\n");
}

}  // namespace

TEST(SummaryRichText, GoldenTable) {
    // The fields follow the path of a case: the Markdown goes in, lines and markers describe the
    // rendered text, and normal is what serializing that text writes.
    struct Case {
        std::string name;
        std::string markdown;
        std::vector<std::string> lines;
        std::string markers;
        std::string normal;
    };
    // Some results depend on more than one block. In "four backticks in the text" the fence grows
    // to five because a paragraph elsewhere holds a run of four, although that run is escaped. In
    // "links by scheme" only the https link keeps its address; the ftp and javascript ones keep
    // their words and lose the link. Of a fence's info string only the first word stays, so "py
    // extra" becomes "py".
    const std::vector<Case> cases = {
        {"empty", "", {}, "", ""},
        {"heading and paragraph",
         "# Title\n\n\nBody",
         {"h1||Title", "body||Body"},
         "",
         "# Title\n\nBody"},
        {"setext heading",
         "Title\n===\n\nSub\n---",
         {"h1||Title", "h2||Sub"},
         "",
         "# Title\n\n## Sub"},
        {"bullets", "* a\n* b", {"body|- |• a", "body|- |• b"}, "• • ", "- a\n- b"},
        {"numbered", "1) a\n2) b", {"body|1. |1. a", "body|2. |2. b"}, "1. 2. ", "1. a\n2. b"},
        {"nested bullets",
         "- a\n  - b\n- c",
         {"body|- |• a", "body|  - |• b", "body|- |• c"},
         "• • • ",
         "- a\n  - b\n- c"},
        {"numbered inside bullets",
         "- a\n  1. b\n  2. c",
         {"body|- |• a", "body|  1. |1. b", "body|  2. |2. c"},
         "• 1. 2. ",
         "- a\n  1. b\n  2. c"},
        {"quote", "> q", {"body|> |q"}, "", "> q"},
        {"backtick fence with language",
         "```js\nlet a = 1;\n```",
         {"code||let a = 1;"},
         "",
         "```js\nlet a = 1;\n```"},
        {"tilde fence with language", "~~~ py extra\nx\n~~~", {"code||x"}, "", "```py\nx\n```"},
        {"four backticks in the text",
         "A ```` run\n\n```\nx\n```",
         {"body||A ```` run", "code||x"},
         "",
         "A \\`\\`\\`\\` run\n\n`````\nx\n`````"},
        {"table",
         "| a | b |\n|:--|--:|\n| c | d |",
         {"table||a\tb", "table||c\td"},
         "",
         "| a | b |\n| --- | --- |\n| c | d |"},
        {"links by scheme",
         "[a](https://e.com) [b](ftp://e.com) [c](javascript:alert(1))",
         {"body||a b c"},
         "",
         "[a](https://e.com) b c"},
        {"escapes and entities", "a\\*b &amp; c &copy;", {"body||a*b & c ©"}, "", "a\\*b \\& c ©"},
        {"strong with emphasis",
         "***x*** and **y *z***",
         {"body||x and y z"},
         "",
         "***x*** and **y** ***z***"},
        {"code inside a heading", "## A `b`", {"h2||A b"}, "", "## A `b`"},
        {"rule", "a\n\n***\n\nb", {"body||a", "rule||———", "body||b"}, "", "a\n\n---\n\nb"},
        {"raw html",
         "<b>x</b>\n\n<div>\ny\n</div>",
         {"body||<b>x</b>", "body||<div>", "body||y", "body||</div>"},
         "",
         "\\<b\\>x\\</b\\>\n\n\\<div\\>\n\ny\n\n\\</div\\>"},
        {"soft and hard breaks",
         "a\nb  \nc\\\nd",
         {"body||a b\u2028c\u2028d"},
         "",
         "a b\\\nc\\\nd"},
        {"strikethrough", "~~gone~~ kept", {"body||gone kept"}, "", "~~gone~~ kept"},
        {"line starts escaped",
         "1\\. x\n\n\\- y\n\n\\---",
         {"body||1. x", "body||- y", "body||---"},
         "",
         "1\\. x\n\n\\- y\n\n\\---"},
        // Normalisations the normal form accepts.
        {"second item paragraph becomes an item",
         "- a\n\n  b",
         {"body|- |• a", "body|- |• b"},
         "• • ",
         "- a\n- b"},
        {"adjacent lists merge",
         "- a\n\n\n* b",
         {"body|- |• a", "body|- |• b"},
         "• • ",
         "- a\n- b"},
        {"adjacent code blocks merge",
         "```\na\n```\n```\nb\n```",
         {"code||a", "code||b"},
         "",
         "```\na\nb\n```"},
    };
    for (const Case& c : cases) {
        // Names the case in each failure message, including those of the checks that compare whole
        // vectors.
        SCOPED_TRACE(c.name);
        const RT::Snapshot rendered = RT::render(c.markdown);
        EXPECT_EQ(rtLines(rendered.attributed), c.lines);
        EXPECT_EQ(rtMarkers(rendered.attributed), c.markers);
        const std::string normal = RT::serialize(rendered.attributed).markdown;
        EXPECT_EQ(normal, c.normal);
        // The normal form is a fixed point and renders the same paragraphs.
        EXPECT_EQ(rtNormal(normal), normal);
        // Compared with the same expected lines as the first rendering, so normalising may change
        // the Markdown but not the paragraphs, blocks or prefixes that come out of it.
        EXPECT_EQ(rtLines(RT::render(normal).attributed), c.lines);
    }
}

// Each of these read back as other text (or other paragraphs) when written in
// the plain normal form; the fixture is the Markdown, the normal form is what
// keeps it.
TEST(SummaryRichText, NormalFormKeepsTextThatWouldChange) {
    struct Case {
        std::string name;
        std::string markdown;
        std::string normal;
    };
    // The escapes are there for the second reading. "&amp;amp;" renders as the text "&amp;", and
    // written bare that would read back as a lone "&", so the ampersand gets a backslash. A lone
    // "-" would turn into an empty bullet. Leading blanks would be stripped, so they are written
    // as numeric entities. An item under "10. " needs four spaces, the width of that marker, where
    // "1. " needs three.
    const std::vector<Case> cases = {
        {"tildes", "\\~\\~s\\~\\~ and \\~~~", "\\~\\~s\\~\\~ and \\~\\~\\~"},
        {"ampersand", "&amp;amp; and &amp;copy;", "\\&amp; and \\&copy;"},
        {"item under a numbered item", "1. a\n   - b", "1. a\n   - b"},
        {"item under a two-digit item", "10. a\n    - b", "10. a\n    - b"},
        {"quoted paragraphs", "> a\n>\n> b", "> a\n>\n> b"},
        {"paragraph after a quoted item", "> - a\n>\n> b", "> - a\n>\n> b"},
        {"paragraph after a nested quote", "> > a\n>\n> b", "> > a\n>\n> b"},
        {"lone dash", "\\-", "\\-"},
        {"lone number", "1\\.\n\n2\\)", "1\\.\n\n2\\)"},
        {"fence-like lines", "\\~~~\n\n\\```", "\\~\\~\\~\n\n\\`\\`\\`"},
        {"leading blanks", "&#32;&#32;two\n\n&#9;tab", "&#32;&#32;two\n\n&#9;tab"},
        {"pipe in code in a table", "| `a\\|b` |\n| - |", "| `a\\|b` |\n| --- |"},
        {"code block in a list item", "- a\n- ```\n  k\n  ```\n- b",
         "- a\n- ```\n  k\n  ```\n\n- b"},
        {"code block continuing a list item", "- a\n\n  ```\n  k\n\n  l\n  ```",
         "- a\n- ```\n  k\n  \n  l\n  ```"},
        {"code block in a quote", "> ```\n> q\n> ```", "> ```\n> q\n> ```"},
        {"line start after a hard break", "a\\\n\\- b\\\n\\=\\\n&#32;c",
         "a\\\n\\- b\\\n\\=\\\n&#32;c"},
        {"line start inside an item", "- \\- x\n- 1\\. y", "- \\- x\n- 1\\. y"},
        {"numbered list after a bullet list", "- a\n\n3. b", "- a\n\n3. b"},
        {"empty table cells", "| a | b | c |\n|-|-|-|\n|  | x |  |",
         "| a | b | c |\n| --- | --- | --- |\n|  | x |  |"},
        {"link address with spaces and parentheses", "[a](<https://e.com/x y(z>)",
         "[a](https://e.com/x%20y%28z)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three steps: render the fixture, write it, then render what was written. The expected
        // text comes from the first rendering, not from the table, so a case needs only its
        // Markdown and its normal form.
        const RT::Snapshot first = RT::render(c.markdown);
        const RT::Snapshot written = RT::serialize(first.attributed);
        EXPECT_EQ(written.markdown, c.normal);
        const RT::Snapshot again = RT::render(written.markdown);
        EXPECT_EQ(again.attributed.string(), first.attributed.string());
        // Equal strings alone would not notice a paragraph that changed its block or its list
        // prefix; comparing the lines does.
        EXPECT_EQ(rtLines(again.attributed), rtLines(first.attributed));
    }
}

TEST(SummaryRichText, RenderMapsEveryUnitToItsSource) {
    {
        const RT::Snapshot s = RT::render("# Title\n\nBody");
        ASSERT_EQ(s.attributed.string(), u"Title\nBody");
        // Starts and ends hold one entry for each unit of "Title\nBody". "T" comes from offset 2,
        // after "# ". The line end at index 5 has the empty range 7 to 7, just behind the heading,
        // and "B" starts at 9, after the two line ends of the source.
        EXPECT_EQ(s.starts, (std::vector<std::size_t>{2, 3, 4, 5, 6, 7, 9, 10, 11, 12}));
        EXPECT_EQ(s.ends, (std::vector<std::size_t>{3, 4, 5, 6, 7, 7, 10, 11, 12, 13}));
        const TextAttributes& h = s.attributed.attributesAt(0);
        EXPECT_EQ(h.font->weight, FontDescriptor::Weight::semiBold);
        EXPECT_EQ(h.font->size, 30);
        // A heading that opens the text has no space above it. The h2 at the end of this test
        // follows another paragraph and gets 12.
        EXPECT_EQ(h.paragraph->spacingBefore, 0);
        EXPECT_EQ(h.paragraph->spacingAfter, 16);
        // Index 5 is the line end between heading and body. It carries the body block, not the
        // heading's, so heading attributes do not reach past the heading's own text.
        const TextAttributes& separator = s.attributed.attributesAt(5);
        EXPECT_EQ(separator.block, "body");
        EXPECT_FALSE(separator.language.has_value());
    }
    {
        const RT::Snapshot s = RT::render("- a\n  - b");
        // The rendered text is "• a\n• b", so index 2 is "a" and index 6 is "b". The nested level
        // indents by 12 more, from 20 to 32.
        EXPECT_EQ(s.attributed.attributesAt(2).paragraph->headIndent, 20);
        EXPECT_EQ(s.attributed.attributesAt(6).paragraph->headIndent, 32);
        EXPECT_EQ(s.starts[0], s.ends[0]);  // the marker has no source
    }
    {
        const RT::Snapshot s = RT::render("> q");
        EXPECT_EQ(s.attributed.attributesAt(0).paragraph->headIndent, 16);
        // In a quote the first line is indented like the wrapped ones, since a quote has no marker
        // standing in front of its text.
        EXPECT_EQ(s.attributed.attributesAt(0).paragraph->firstLineHeadIndent, 16);
    }
    // Both kinds of fence must give the same attributes and offsets.
    for (const std::string fence : {"```", "~~~"}) {
        const RT::Snapshot s = RT::render(fence + "swift\nlet x\n" + fence);
        ASSERT_EQ(s.attributed.string(), u"let x");
        const TextAttributes& a = s.attributed.attributesAt(0);
        EXPECT_EQ(a.language, "swift");
        EXPECT_EQ(a.font->family, FontDescriptor::Family::jetBrainsMono);
        EXPECT_EQ(a.font->size, 13);
        EXPECT_EQ(s.sourceSelection({0, 5}).text, "let x");
        // The code starts behind the fence line: 3 fence characters, 5 for "swift" and 1 line end
        // make 9.
        EXPECT_EQ(s.starts.front(), 9u);
    }
    {
        const RT::Snapshot s = RT::render("| a | b |\n|---|---|\n| c | d |");
        ASSERT_EQ(s.attributed.string(), u"a\tb\nc\td");
        // In "a\tb\nc\td" index 0 lies in the first row and index 4 in the second; only the first
        // is marked as header. Both dereferences rely on table text having tableHeader set, to
        // true or to false.
        EXPECT_TRUE(*s.attributed.attributesAt(0).tableHeader);
        EXPECT_FALSE(*s.attributed.attributesAt(4).tableHeader);
        // Indexes 1 and 5 are the tabs between cells. They stand for the cell borders and have an
        // empty source range, so no pipe of the Markdown is mapped to them.
        EXPECT_EQ(s.starts[1], s.ends[1]);
        EXPECT_EQ(s.starts[5], s.ends[5]);
        EXPECT_EQ(s.attributed.attributesAt(1).paragraph->tabStops.front(), 180);
    }
    {
        const RT::Snapshot s = RT::render("[a](https://e.com) [b](ftp://e.com)");
        EXPECT_EQ(s.attributed.attributesAt(0).link, "https://e.com");
        EXPECT_EQ(s.attributed.attributesAt(0).foreground, "accentText");
        // A refused scheme leaves no trace in the attributes: "b" at index 2 has no link and the
        // ordinary text colour.
        EXPECT_FALSE(s.attributed.attributesAt(2).link.has_value());
        EXPECT_EQ(s.attributed.attributesAt(2).foreground, "t1");
    }
    {
        const RT::Snapshot s = RT::render("\\*");
        // One rendered unit maps to both source characters, so selecting the star also takes its
        // backslash.
        EXPECT_EQ(s.sourceSelection({0, 1}).text, "\\*");
    }
    {
        // With text on both sides, the one rendered "&" maps to all five characters of the entity.
        // When the entity is the entire paragraph, the selected source is just "&".
        const RT::Snapshot between = RT::render("a &amp; b");
        EXPECT_EQ(between.sourceSelection({2, 1}).text, "&amp;");
        const RT::Snapshot alone = RT::render("&amp;");
        EXPECT_EQ(alone.sourceSelection({0, 1}).text, "&");
    }
    {
        // The first paragraph renders as "a b ## c": number signs in the middle of a line are
        // ordinary text. That puts "b" at index 2, and the first "d" in the string is the one in
        // the real heading.
        const RT::Snapshot s = RT::render("***a*** **`b`** ## `c`\n\n## `d`");
        const TextAttributes& both = s.attributed.attributesAt(0);
        EXPECT_EQ(both.font->weight, FontDescriptor::Weight::bold);
        EXPECT_TRUE(both.font->italic);
        const TextAttributes& strongCode = s.attributed.attributesAt(2);
        EXPECT_EQ(strongCode.font->family, FontDescriptor::Family::jetBrainsMono);
        EXPECT_EQ(strongCode.font->weight, FontDescriptor::Weight::bold);
        const std::size_t d = s.attributed.string().find(u'd');
        const TextAttributes& headingCode = s.attributed.attributesAt(d);
        EXPECT_EQ(headingCode.font->family, FontDescriptor::Family::jetBrainsMono);
        // Code in a heading has the 13 of a code block instead of the heading's size, while the
        // paragraph spacing still comes from the heading.
        EXPECT_EQ(headingCode.font->size, 13);
        EXPECT_EQ(headingCode.paragraph->spacingBefore, 12);
    }
}

TEST(SummaryRichText, SourceSelectionOfEmptyOrOutOfRangeIsNone) {
    const RT::Snapshot s = RT::render("**bold** word");
    // The source range runs from the start of the first selected unit to the end of the last one.
    // For "bold" that leaves out the stars on both sides; going on to "word" takes in the closing
    // pair between them, but not the opening pair in front.
    EXPECT_EQ(s.sourceSelection({0, 4}), (RT::SourceSelection{{2, 4}, "bold"}));
    EXPECT_EQ(s.sourceSelection({0, 9}).text, "bold** word");
    // The rendered text "bold word" has 9 units. An empty range, one that ends at 14 and one that
    // starts at -1 all give the empty result; the range is not cut to fit.
    for (const UTF16Range r : {UTF16Range{0, 0}, UTF16Range{5, 9}, UTF16Range{-1, 2}})
        EXPECT_EQ(s.sourceSelection(r), RT::SourceSelection{}) << r.location << "+" << r.length;
}

TEST(SummaryRichText, UnparseableParagraphsStayPlainText) {
    // Invalid UTF-8 reads as replacement characters, mapped like any text.
    const RT::Snapshot s = RT::render(
        "a\xFF"
        "b");
    // The one bad byte becomes one replacement character, so the text has three units and the
    // selection {0, 3} covers it entirely.
    EXPECT_EQ(s.attributed.string(), u"a\uFFFDb");
    EXPECT_EQ(s.sourceSelection({0, 3}).text,
              "a\xEF\xBF\xBD"
              "b");

    // Quotes nested beyond what the parser reads in bounded time stay one
    // plain run with no source; a hundred levels still render.
    const RT::Snapshot deep = RT::render(std::string(101, '>') + " *x*");
    EXPECT_EQ(deep.attributed.runs().size(), 1u);
    EXPECT_EQ(deep.attributed.attributesAt(0).prefix, "");
    // With no source to point at, the ends are 0. A test of the last unit is enough here, because
    // the ends would otherwise grow with the text.
    EXPECT_EQ(deep.ends.back(), 0u);
    const RT::Snapshot nested = RT::render(std::string(100, '>') + " *x*");
    EXPECT_EQ(nested.attributed.string(), u"x");
    // Each level adds "> ", two characters, to the prefix, though the source has no space between
    // its signs: 100 levels make 200.
    EXPECT_EQ(nested.attributed.attributesAt(0).prefix->size(), 200u);
}

TEST(SummaryRichText, SerializeLinesByBlockAndPrefix) {
    struct Case {
        std::string name;
        AttributedText text;
        std::string markdown;
    };
    // The text is built by hand, so it can hold what rendering would not produce. An empty line
    // counts as a paragraph: "a", "" and "b" joined by blank lines give four line ends in a row.
    // Strong text " s " is written with its spaces outside the stars, since stars next to a space
    // on the inner side do not open or close strong text. A backtick in code makes the delimiters
    // longer, and one at the edge also needs a padding space.
    const std::vector<Case> cases = {
        {"empty", AttributedText(), ""},
        {"h2", rtParagraph("Title", "h2"), "## Title"},
        {"two body lines", rtJoin({rtParagraph("a"), rtNewline(), rtParagraph("b")}), "a\n\nb"},
        {"final line end", rtJoin({rtParagraph("a"), rtNewline()}), "a"},
        {"empty line between",
         rtJoin({rtParagraph("a"), rtNewline(), rtNewline(), rtParagraph("b")}), "a\n\n\n\nb"},
        {"bullets with markers",
         rtJoin({rtMarker("- "), rtParagraph("a", "body", "- "), rtNewline(), rtMarker("- "),
                 rtParagraph("b", "body", "- ")}),
         "- a\n- b"},
        {"line starts",
         rtJoin({rtParagraph("1. x"), rtNewline(), rtParagraph("- y"), rtNewline(),
                 rtParagraph("---")}),
         "1\\. x\n\n\\- y\n\n\\---"},
        {"escaped set", rtParagraph("*_#"), "\\*\\_\\#"},
        {"no escapes in code",
         rtJoin({rtParagraph("*_#", "body", "", false, false, true), rtNewline(),
                 rtParagraph("*_#", "code")}),
         "`*_#`\n\n```\n*_#\n```"},
        {"one backtick in code", rtParagraph("a`b", "body", "", false, false, true), "``a`b``"},
        {"code beginning with a backtick", rtParagraph("`a", "body", "", false, false, true),
         "`` `a ``"},
        {"spaces outside strong",
         rtJoin({rtParagraph("x"), rtParagraph(" s ", "body", "", true), rtParagraph("y")}),
         "x **s** y"},
        {"four backticks fence five",
         rtJoin({rtParagraph("````"), rtNewline(), rtParagraph("c", "code")}),
         "\\`\\`\\`\\`\n\n`````\nc\n`````"},
        {"table",
         [] {
             // The header flag has no parameter in the paragraph helper, so the attributes are
             // changed by hand. The flag on the first row and the table block on the second must
             // give one table, even though the line end between them is body text.
             TextAttributes header = RT::attributes("table", "", false, false, false);
             header.tableHeader = true;
             AttributedText t(u"a\tb", header);
             t.append(rtNewline());
             t.append(rtParagraph("c\td", "table"));
             return t;
         }(),
         "| a | b |\n| --- | --- |\n| c | d |"},
        {"code between body lines",
         rtJoin({rtParagraph("a"), rtNewline(), rtParagraph("c", "code"), rtNewline(),
                 rtParagraph("b")}),
         "a\n\n```\nc\n```\n\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RT::Snapshot s = RT::serialize(c.text);
        EXPECT_EQ(s.markdown, c.markdown);
        // Each unit needs an entry, including markers and line ends that write nothing. ASSERT
        // leaves the whole test, so the cases after a wrong size are not run.
        ASSERT_EQ(s.starts.size(), c.text.length());
        ASSERT_EQ(s.ends.size(), c.text.length());
    }
}

TEST(SummaryRichText, SerializeMapsUnitsToWhatWasWritten) {
    // The five units are the bullet, its space, "a", "*" and the final line end.
    const AttributedText text =
        rtJoin({rtMarker("- "), rtParagraph("a*", "body", "- "), rtNewline()});
    const RT::Snapshot s = RT::serialize(text);
    ASSERT_EQ(s.markdown, "- a\\*");
    // The bullet and its space are not written as such and have the empty range 2 to 2, just
    // behind "- ". "a" is 2 to 3, the star is 3 to 5 because its backslash belongs to it, and the
    // dropped line end is the empty range 5 to 5.
    EXPECT_EQ(s.starts, (std::vector<std::size_t>{2, 2, 2, 3, 5}));
    EXPECT_EQ(s.ends, (std::vector<std::size_t>{2, 2, 3, 5, 5}));
    // A rule line keeps zero entries.
    const RT::Snapshot rule =
        RT::serialize(rtJoin({rtParagraph("a"), rtNewline(), rtParagraph("———", "rule")}));
    EXPECT_EQ(rule.markdown, "a\n\n---");
    EXPECT_EQ(rule.starts.back(), 0u);
    EXPECT_EQ(rule.ends.back(), 0u);
}

TEST(SummaryRichText, LinksAreWrittenAroundTheirMarks) {
    TextAttributes linked = RT::attributes("body", "", true, false, false);
    // The bracket in the address would end the link early, so it is written as %29. The stars go
    // inside the square brackets, around the words.
    linked.link = "https://e.com/a)b";
    const RT::Snapshot s = RT::serialize(AttributedText(u"go", linked));
    EXPECT_EQ(s.markdown, "[**go**](https://e.com/a%29b)");
}

TEST(SummaryRichText, ReplacingSelection) {
    {
        // A word inside a bullet keeps its bullet.
        const std::string doc = "- ship the build\n- b";
        // The arguments are the document, a range in its Markdown, the text expected at that
        // range, and the Markdown to put there. "- ship " has 7 characters, so {7, 3} is "the".
        // The replacement is styled by its own Markdown, while the line keeps its prefix.
        const auto r = RT::replacingSelection(doc, {7, 3}, "the", "*our*");
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, "- ship *our* build\n- b");
    }
    {
        // Two paragraphs keep their own styles.
        const std::string doc = "# Title\n\nold text";
        // "# Title\n\n" has 9 characters, so the range covers the second paragraph entirely. Its
        // block is then taken from the replacement, which may bring several paragraphs.
        const auto r = RT::replacingSelection(doc, {9, 8}, "old text", "## New\n\n- item");
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, "# Title\n\n## New\n\n- item");
    }
    // Refusals return no value and no partly changed document. Here the range holds "the", not
    // "thy", which is what a document changed since the selection looks like.
    EXPECT_FALSE(RT::replacingSelection("- ship the build", {7, 3}, "thy", "our"));
    // A replacement with raw HTML is refused, even though the selection itself matches.
    EXPECT_FALSE(RT::replacingSelection("- ship the build", {7, 3}, "the", "<script>x</script>"));
    // The document has 16 characters. The range starts on its last one, "d", and runs past the
    // end; it is refused although the part inside matches the expected text.
    EXPECT_FALSE(RT::replacingSelection("- ship the build", {15, 5}, "d", "x"));
    // Only Markdown syntax selected: no rendered text lies inside.
    EXPECT_FALSE(RT::replacingSelection("**a**", {0, 2}, "**", "x"));
}

TEST(AttributedText, RunsCoalesceAndEditsKeepNeighbours) {
    // Both sets of attributes hold explicit values, false included, which is why the dereferences
    // further down are valid.
    const TextAttributes plain = RT::attributes("body", "", false, false, false);
    const TextAttributes bold = RT::attributes("body", "", true, false, false);
    AttributedText t(u"ab", plain);
    t.append(u"cd", plain);
    ASSERT_EQ(t.runs().size(), 1u);
    t.append(u"ef", bold);
    ASSERT_EQ(t.runs().size(), 2u);
    // Runs asked for within bounds are cut to them: the first run starts at 1, although the stored
    // one starts at 0. The two numbers here and in the calls below are a start and an exclusive
    // end, unlike UTF16Range, which holds a length.
    EXPECT_EQ(t.runs(1, 5).front().start, 1u);
    // Only emphasis is set. Adding these attributes must leave the unset ones of each run as they
    // were, so "e" stays strong.
    TextAttributes italic;
    italic.emphasis = true;
    t.addAttributes(3, 5, italic);
    // The stretch 3 to 5 crosses the border at 4, so "abcdef" becomes four runs: "abc" plain, "d"
    // plain with emphasis, "e" bold with emphasis, and "f" bold.
    EXPECT_EQ(t.runs().size(), 4u);
    EXPECT_FALSE(*t.attributesAt(2).emphasis);
    EXPECT_TRUE(*t.attributesAt(3).emphasis);
    EXPECT_TRUE(*t.attributesAt(4).strong);
    t.replace(1, 5, AttributedText(u"X", plain));
    EXPECT_EQ(t.string(), u"aXf");
    // The new "X" has the same attributes as the "a" in front of it and merges with it, while "f"
    // keeps its bold run. That makes two runs, not three.
    EXPECT_EQ(t.runs().size(), 2u);
    EXPECT_EQ(t.substring(0, 2), AttributedText(u"aX", plain));
}
