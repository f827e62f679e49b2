/*
 * Checks the path from summary sections to one Markdown document and back through the two readers
 * of it, the editor's rich text and the overview's outline. Around that path it pins the rules for
 * accepting a document, a link target or an instruction, the hash over transcript lines, the
 * splitting of text for translation, and the guarded replacement of a selection. The last test
 * covers the ids, labels and icons of mentions. Most tests are tables of input and expected
 * result; text limits are counted in characters, while selections are UTF-16 ranges.
 */
#include "OrvoUI/Model/InlineMarkdown.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/SummaryOutline.h"
#include "OrvoUI/Model/SummaryRichText.h"
#include "OrvoUI/Model/TranslationHash.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "OrvoUI/Model/Utf16Text.h"

#include <gtest/gtest.h>

#include <random>

using namespace OrvoUI::Model;
namespace D = SummaryDocument;

namespace {

// Priority, edited and cites stay at their defaults; a test that needs them sets them on the
// result.
SummaryItem documentItem(std::string text, bool bullet = false,
                         std::optional<std::string> number = std::nullopt,
                         std::optional<std::string> owner = std::nullopt) {
    SummaryItem i;
    i.text = std::move(text);
    i.bullet = bullet;
    i.number = std::move(number);
    i.owner = std::move(owner);
    return i;
}

// Takes the five fields that enter the context hash; times in seconds, source and speaker UID keep
// their defaults.
TranscriptLine transcriptLine(std::string id, std::string speaker, std::string time,
                              LineLanguage language, std::string text) {
    TranscriptLine l;
    l.id = std::move(id);
    l.speakerID = std::move(speaker);
    l.time = std::move(time);
    l.language = language;
    l.text = std::move(text);
    return l;
}

}  // namespace

TEST(SummaryDocument, MarkdownOfSections) {
    EXPECT_EQ(D::markdown({}), "");
    // Priority, edit mark and citation are set here to show that none of them reaches the
    // Markdown: the item is written as "- 2 Budget".
    SummaryItem priorityAndCites = documentItem("Budget", false, "2");
    priorityAndCites.priority = "High";
    priorityAndCites.edited = true;
    priorityAndCites.cites.emplace_back("L1", "00:01", "m1");
    const std::vector<SummarySection> sections = {
        {"Decisions",
         {documentItem("Ship the build", true),
          documentItem("Send the deck", false, std::nullopt, "Ops"), priorityAndCites,
          documentItem("Plain text"), documentItem("Empty owner", false, std::nullopt, "")}},
        {"Empty", {}},
        {"Last", {documentItem("x", false, "")}},
    };
    // Whether an optional is set decides, not whether it holds text: an empty owner still writes
    // "- : " and an empty number "-  x" with two spaces. Sections are joined by a blank line and a
    // heading is followed by one, so the section without items leaves four newlines in a row.
    EXPECT_EQ(D::markdown(sections),
              "## Decisions\n\n- Ship the build\n\n- Ops: Send the deck\n\n- 2 Budget\n\nPlain "
              "text\n\n- : Empty owner"
              "\n\n## Empty\n\n\n\n## Last\n\n-  x");
}

namespace {

// The paragraphs of the document as the editor shows it that are not body
// text: a heading's text, the name of any other block in brackets.
std::vector<std::string> editorBlocks(const std::string& markdown) {
    const AttributedText text = SummaryRichText::render(markdown).attributed;
    const std::u16string& units = text.string();
    std::vector<std::string> blocks;
    for (std::size_t start = 0; start < units.size();) {
        // The last paragraph has no newline, so npos is cut down to the end of the text.
        const std::size_t end = std::min(units.find(u'\n', start), units.size());
        // A list item counts as body here, so the bullets written for points do not show up in the
        // result.
        const std::string block = text.attributesAt(start).block.value_or("body");
        if (end > start && SummaryRichText::headingLevel(block) > 0)
            blocks.push_back(utf16::toUtf8(std::u16string_view(units).substr(start, end - start)));
        else if (end > start && block != "body")
            blocks.push_back("[" + block + "]");
        start = end + 1;
    }
    return blocks;
}

}  // namespace

// The paragraphs of the editor's rendering, as plain text.
std::vector<std::string> editorLines(const std::string& markdown) {
    const std::u16string units = SummaryRichText::render(markdown).attributed.string();
    std::vector<std::string> lines;
    // The bound includes the end of the text, unlike in editorBlocks, so a final newline yields
    // one more empty line and an empty text yields one empty line.
    for (std::size_t start = 0; start <= units.size();) {
        const std::size_t end = std::min(units.find(u'\n', start), units.size());
        lines.push_back(utf16::toUtf8(std::u16string_view(units).substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

// A point whose text holds block syntax is written into its own section and
// read back from there, by the overview's outline and by the editor, with
// every line of it shown as written and the next section left whole.
TEST(SummaryDocument, PointsStayInTheirSections) {
    // The owner and title defaults serve the rows whose point has no owner; the last row overrides
    // both.
    struct Case {
        std::string name;
        SummaryItem point;
        std::vector<std::string> rows;  // the overview's rows, as shown
        std::optional<std::string> owner = std::nullopt;
        std::string title = "Overview";
    };
    // Block syntax must show as typed, while inline marks still work: "# x" stays "# x" but
    // "**Bold** first" reads "Bold first". A line feed starts a new row in the outline; a lone
    // carriage return does not, so "a\r# b" is one row.
    const std::vector<Case> cases = {
        {"heading", documentItem("# x"), {"# x"}},
        {"headings of every level",
         documentItem("## a\n### b\n###### c", true),
         {"## a", "### b", "###### c"}},
        {"indented heading", documentItem("Lead\n   ## x\n\t# y", true), {"Lead", "## x", "# y"}},
        {"list then heading", documentItem("- a\n# b", true), {"- a", "# b"}},
        {"other list marks", documentItem("+ p\n* s\n-", true), {"+ p", "* s", "-"}},
        {"numbered", documentItem("1. x"), {"1. x"}},
        {"numbered with a parenthesis", documentItem("Steps\n2) y", true), {"Steps", "2) y"}},
        {"quote", documentItem("> quote"), {"> quote"}},
        {"fenced block",
         documentItem("Before\n```sh\nrun *all* __tests__ | [x]\n# not a heading\n```\nAfter",
                      true),
         {"Before", "```sh", "run *all* __tests__ | [x]", "# not a heading", "```", "After"}},
        {"fence never closed", documentItem("Intro\n~~~\nopen", true), {"Intro", "~~~", "open"}},
        {"heading underlines",
         documentItem("Title\n---\nOther\n===", true),
         {"Title", "---", "Other", "==="}},
        {"rules", documentItem("a\n***\n___", true), {"a", "***", "___"}},
        {"HTML block left open", documentItem("<!-- note\n<pre>", true), {"<!-- note", "<pre>"}},
        {"carriage return", documentItem("a\r# b", true), {"a\r# b"}},
        {"inline marks at line starts",
         documentItem(
             "**Bold** first\n*stressed* `code` ~~struck~~\n[the plan](https://example.org/p)"
             "\n<https://example.org> 3.5 -5",
             true),
         {"Bold first", "stressed code struck", "the plan", "<https://example.org> 3.5 -5"}},
        {"named owner",
         documentItem("Send it", true, std::nullopt, "Ann"),
         {"Send it"},
         "Ann",
         "Action items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second section is the probe: an open fence or HTML block in the point would swallow
        // its heading and its item.
        const std::string markdown =
            D::markdown({{c.title, {c.point}}, {"Decisions", {documentItem("Ship it", true)}}});
        const std::vector<std::string> titles = {c.title, "Decisions"};
        // Equality with the two titles also proves that the point made no block of its own, since
        // a quote, code block or rule would add a bracketed name and a heading its text.
        EXPECT_EQ(editorBlocks(markdown), titles) << markdown;
        std::vector<std::string> outlineTitles;
        std::vector<std::vector<std::string>> rows;
        std::optional<std::string> owner;
        for (const SummaryOutline::Section& section : SummaryOutline::parse(markdown)) {
            outlineTitles.push_back(section.title);
            // The row list is added before the items are read, so a section without items still
            // has its place and rows.size() equals 1 just for the first section.
            rows.emplace_back();
            for (const SummaryOutline::Item& row : section.items)
                rows.back().push_back(InlineMarkdown::plainText(InlineMarkdown::parse(row.text)));
            if (rows.size() == 1 && !section.items.empty()) owner = section.items.front().owner;
        }
        EXPECT_EQ(outlineTitles, titles) << markdown;
        EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{c.rows, {"Ship it"}})) << markdown;
        EXPECT_EQ(owner, c.owner) << markdown;
    }
}

// The service writes what it likes into a point; the document made of it
// must pass the safety check (or the assistant could not be sent it) and
// still read as the text that was written, in the editor and the outline.
TEST(SummaryDocument, PointsThatLookLikeHTMLAreWrittenAsText) {
    // The expected line is the one right after the heading, index 1 of editorLines.
    struct Case {
        std::string name;
        SummaryItem point;
        std::string shown;  // the point's line in the editor
    };
    // A refused link or image stays visible as its source, while the https link shrinks to its
    // label "ok". A backslash does not escape inside a code span, so the span around "<img src=x>"
    // has to give way and its backticks show; the span around "<b>" can stay. A "<" that already
    // has its backslash must not get a second one.
    const std::vector<Case> cases = {
        {"tag inside a line", documentItem("Overview with <img src=x onerror=alert(1)> tag"),
         "Overview with <img src=x onerror=alert(1)> tag"},
        {"tag opening the line", documentItem("<script>alert(1)</script> x"),
         "<script>alert(1)</script> x"},
        {"tag in the owner", documentItem("Do *it*", false, std::nullopt, "Dana <script>"),
         "\u2022 Dana <script>: Do it"},
        {"image", documentItem("see ![chart](https://example.org/c.png)"),
         "see ![chart](https://example.org/c.png)"},
        {"script links",
         documentItem("[bad](javascript:alert(1)), [raw]( DATA :x) and [ok](https://example.org)"),
         "[bad](javascript:alert(1)), [raw]( DATA :x) and ok"},
        {"tag in a code span", documentItem("a `<img src=x>` b"), "a `<img src=x>` b"},
        {"harmless code span and addresses",
         documentItem("`<b>` 5 < 6 <https://example.org> <javascript:x>"),
         "<b> 5 < 6 https://example.org <javascript:x>"},
        {"escaped already", documentItem("\\<img src=x> kept"), "<img src=x> kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string markdown =
            D::markdown({{"Overview", {c.point}}, {"Decisions", {documentItem("Ship it", true)}}});
        EXPECT_TRUE(D::isSafe(markdown)) << markdown;
        EXPECT_EQ(editorBlocks(markdown), (std::vector<std::string>{"Overview", "Decisions"}))
            << markdown;
        const std::vector<std::string> lines = editorLines(markdown);
        // Fatal, because the next check reads the second line.
        ASSERT_GE(lines.size(), 2u) << markdown;
        EXPECT_EQ(lines[1], c.shown) << markdown;
        // What the editor saves of it is as safe.
        EXPECT_TRUE(D::isSafe(
            SummaryRichText::serialize(SummaryRichText::render(markdown).attributed).markdown))
            << markdown;
    }
}

TEST(SummaryDocument, SafetyCheck) {
    struct Case {
        std::string text;
        bool safe;
    };
    // An odd run of backslashes escapes the next character and an even run does not: one or three
    // before "<img" pass, none or two are refused. The same holds for "]" before a script link.
    // Tag names must match as a whole, so "<imgx>" and "<scripts>" pass, but case and space after
    // "<" do not matter. The string with the NUL gets its length explicitly, as a literal alone
    // would end there.
    const std::vector<Case> cases = {
        {"<SCRIPT>", false},
        {"< img src=x>", false},
        {"<svg/onload=1>", false},
        {"<Style>", false},
        {"<iframe", false},
        {"<\n embed>", false},
        {"<imgx>", true},
        {"\\<img src=x>", true},
        {"a \\<script> b \\<style>", true},
        {"\\\\<img src=x>", false},
        {"\\\\\\<img src=x>", true},
        {"<img src=x>", false},
        {"\\<b> then <img src=x>", false},
        {"[a](\\<javascript:x)", true},
        {"[a\\](javascript:x)", true},
        {"[a\\\\](javascript:x)", false},
        {"[a](javascript:x)", false},
        {"<scripts>", true},
        {"</style>", true},
        {"5 < 6", true},
        {"![chart](x.png)", false},
        {"![] (x)", false},
        {"![a\nb]\n\t(x)", false},
        {"![a]\xC2\xA0(x)", false},  // a no-break space is a separator
        {"![a] x (y)", true},
        {"![a](", false},
        {"! [a](x)", true},
        {"[site](https://example.com)", true},
        {"[x](javascript:alert(1))", false},
        {"[x]( DATA :text)", false},
        {"<javascript:void>", false},
        {"<Data:x>", false},
        {"data: the numbers", true},
        {"see javascript: here", true},
        {std::string("a\0b", 3), false},
        {"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(D::isSafe(c.text), c.safe) << c.text;
    // The limit is inclusive: 160000 characters pass and one more is refused.
    EXPECT_TRUE(D::isSafe(std::string(160000, 'a')));
    EXPECT_FALSE(D::isSafe(std::string(160001, 'a')));
    // Characters, not bytes: 160000 two-byte letters are within the limit.
    std::string accented;
    for (int i = 0; i < 160000; ++i) accented += "\xC3\xA9";
    // The text is 320000 bytes long but 160000 characters, and the single "x" added next takes it
    // over the limit.
    EXPECT_TRUE(D::isSafe(accented));
    EXPECT_FALSE(D::isSafe(accented + "x"));
}

TEST(SummaryDocument, ImageSearchAgreesWithThePattern) {
    // The image rule runs as a single pass; it must give the pattern's answer.
    const unicode::Regex pattern(R"((?s)!\[[^\]]*\]\s*\()");
    // Without "<" or ":" no rule about tags or links can apply, and the texts are short and hold
    // no NUL, so the image rule alone decides. The separators reach beyond ASCII and include
    // U+200B and U+180E, where a hand-written test for space could differ from the pattern's \s.
    const std::vector<std::string> alphabet = {"!",
                                               "[",
                                               "]",
                                               "(",
                                               " ",
                                               "\t",
                                               "\n",
                                               "a",
                                               "\xC2\xA0",
                                               "\xE2\x80\xA8",
                                               "\x0B",
                                               "\xC2\x85",
                                               "\xE2\x80\x8B",
                                               "\xE1\xA0\x8E",
                                               "\xE3\x80\x80"};
    // The fixed seed and the plain remainder give the same texts with every standard library; the
    // results of the standard distributions may differ between them.
    std::mt19937 random(7);
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        // Gives 0 to 11 symbols, so empty texts occur, as do texts longer than the shortest match,
        // "![](" with 4.
        const int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        EXPECT_EQ(D::isSafe(text), !*pattern.find(text)) << text;
    }
}

TEST(SummaryDocument, LinkTargetsAllowedInRenderedMarkdown) {
    struct Case {
        std::string target;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"https://example.com/a?b=c", true},
        {"HTTP://example.com", true},
        {" https://example.com ", true},
        {"mailto:anna@example.com", true},
        {"orvo-cite://L12?t=12:27", true},
        {"javascript:alert(1)", false},
        {"JaVaScRiPt:alert(1)", false},
        {"&#106;avascript:alert(1)", false},
        {"javascript&#58;alert(1)", false},
        {"java\tscript:alert(1)", false},
        {"https://exa\nmple.com", false},
        {"data:text/html;base64,PHNjcmlwdD4=", false},
        {"vbscript:msgbox", false},
        {"file:///etc/passwd", false},
        {"//evil.example/x", false},
        {"/relative/path", false},
        {"relative.html", false},
        {"#anchor", false},
        {"https:", false},
        {"https://", false},
        {"https:///x", false},
        {"mailto:", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(D::isAllowedLinkTarget(c.target), c.allowed) << c.target;
}

TEST(SummaryDocument, DenyListMissesLinksThatTheLinkRuleRefuses) {
    // Documents that pass the safety check although they carry a dangerous
    // link: rendering must refuse each target.
    const std::vector<std::pair<std::string, std::string>> documents = {
        {"[x][r]\n\n[r]: javascript:alert(1)", "javascript:alert(1)"},
        {"[x](&#106;avascript:alert(1))", "&#106;avascript:alert(1)"},
        {"[x](jav&#x61;script:alert(1))", "jav&#x61;script:alert(1)"},
        {"<a href=\"javascript:alert(1)\">x</a>", "javascript:alert(1)"},
        {"<p onclick=\"alert(1)\">x</p>", "alert(1)"},
        {"[x](vbscript:msgbox(1))", "vbscript:msgbox(1)"},
        {"[x](//evil.example)", "//evil.example"},
    };
    // The target is written out by hand next to its document and not extracted by rendering, so
    // the two must be kept in step when a row changes.
    for (const auto& [document, target] : documents) {
        // The document check reads the text as it stands: in "&#106;avascript:" the word
        // javascript does not occur until the reference is decoded.
        EXPECT_TRUE(D::isSafe(document)) << document;
        EXPECT_FALSE(D::isAllowedLinkTarget(target)) << target;
    }
}

TEST(SummaryDocument, Instructions) {
    EXPECT_TRUE(D::instructionIsValid(""));
    EXPECT_TRUE(D::instructionIsValid(std::string(2000, 'a')));
    EXPECT_FALSE(D::instructionIsValid(std::string(2001, 'a')));
    std::string accented;
    // An e with a combining accent is two code points and three bytes but counts as one character,
    // so 2000 of them are just within the limit.
    for (int i = 0; i < 2000; ++i) accented += "e\xCC\x81";
    EXPECT_TRUE(D::instructionIsValid(accented));
    // The explicit length of 15 keeps the NUL and what follows it; without it the string would end
    // after "make it " and be valid.
    EXPECT_FALSE(D::instructionIsValid(std::string("make it \0 short", 15)));
}

TEST(SummaryDocument, ContextHash) {
    // No lines still give a hash, that of an empty JSON array.
    EXPECT_EQ(D::contextHash({}), TranslationHash::sha256("[]"));
    const std::vector<TranscriptLine> lines = {
        transcriptLine("L1", "me", "00:00:01", LineLanguage::en,
                       "Hi {um} [eKYC] a/b \"q\" \\ \t\n\x01 caf\xC3\xA9"),
        transcriptLine("L2", "s1", "00:00:05", LineLanguage::mixed, "ok"),
    };
    // Each line becomes an array of id, speaker, time, language and text. In the text "{um}" goes
    // and leaves its two spaces, "[eKYC]" loses just its brackets, control characters are escaped,
    // and the accented letter stays as raw UTF-8.
    const std::string json =
        "[[\"L1\",\"me\",\"00:00:01\",\"en\",\"Hi  eKYC a\\/b \\\"q\\\" \\\\ \\t\\n\\u0001 "
        "caf\xC3\xA9\"],"
        "[\"L2\",\"s1\",\"00:00:05\",\"mixed\",\"ok\"]]";
    EXPECT_EQ(D::contextHash(lines), TranslationHash::sha256(json));
    // The fixed digest pins the result itself; the comparison above uses the same hash function on
    // both sides and would not notice a change in it.
    EXPECT_EQ(D::contextHash(lines),
              "976ca8b55fb647a0324981c17db2a56e0a4b147acfeb3aae2f817dd585eb4b47");

    // What does not enter the hash.
    std::vector<TranscriptLine> other = lines;
    // The times, the source, the speaker UID and the word inside the braces are all changed at
    // once, so equal hashes clear every one of them.
    other[0].startSeconds = 1.5;
    other[0].endSeconds = 2.5;
    other[0].source = Track::others;
    other[0].speakerUID = 7;
    other[0].text = "Hi {uh} [eKYC] a/b \"q\" \\ \t\n\x01 caf\xC3\xA9";
    EXPECT_EQ(D::contextHash(other), D::contextHash(lines));
    // What does.
    for (int field = 0; field < 5; ++field) {
        std::vector<TranscriptLine> changed = lines;
        switch (field) {
            case 0:
                changed[1].id = "L3";
                break;
            case 1:
                changed[1].speakerID = "s2";
                break;
            case 2:
                changed[1].time = "00:00:06";
                break;
            case 3:
                changed[1].language = LineLanguage::vi;
                break;
            case 4:
                changed[1].text = "ok.";
                break;
        }
        EXPECT_NE(D::contextHash(changed), D::contextHash(lines)) << field;
    }
    // The solidus is escaped: a hash over unescaped JSON differs.
    EXPECT_NE(D::contextHash({transcriptLine("a", "me", "t", LineLanguage::en, "/")}),
              TranslationHash::sha256("[[\"a\",\"me\",\"t\",\"en\",\"/\"]]"));
    // Text that is not UTF-8 cannot be encoded: no hash is made up.
    EXPECT_THROW(D::contextHash({transcriptLine("a", "me", "t", LineLanguage::en, "bad\xFF")}),
                 SummaryDocumentError);
}

TEST(SummaryDocument, TranslationChunks) {
    EXPECT_TRUE(D::translationChunks("").empty());
    EXPECT_TRUE(D::translationChunks(" \n\t ").empty());
    // Runs of spaces and line breaks, "\r\n" included, collapse to one space and the ends are
    // trimmed.
    EXPECT_EQ(D::translationChunks("  a \n b\r\n c "), std::vector<std::string>{"a b c"});
    // A word longer than a chunk is not cut: 1000 letters without a space stay one chunk.
    const std::vector<std::string> one = D::translationChunks(std::string(1000, 'x'));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size(), 1000u);
    std::string words;
    // Seven words of 100 letters: three make 302 characters with their two spaces and a fourth
    // would make 403, so the chunks hold 3, 3 and 1 words.
    for (int i = 0; i < 7; ++i) words += std::string(100, static_cast<char>('a' + i)) + " ";
    const auto chunks = D::translationChunks(words);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].size(), 302u);
    EXPECT_EQ(chunks[1].size(), 302u);
    EXPECT_EQ(chunks[2].size(), 100u);
    // Characters, not bytes: 133 three-letter accented words fill one chunk.
    std::string accented;
    // 100 words of three letters are 399 characters with the spaces between them but 699 bytes, so
    // counting bytes would split them.
    for (int i = 0; i < 100; ++i) accented += "\xC3\xA9\xC3\xA9\xC3\xA9 ";
    EXPECT_EQ(D::translationChunks(accented).size(), 1u);
}

TEST(SummaryDocument, TranslationSentences) {
    EXPECT_TRUE(D::translationSentences("", "en").empty());
    EXPECT_TRUE(D::translationSentences("  \n ", "vi").empty());
    // Spaces inside a sentence collapse as well: "Second \t one?" becomes "Second one?".
    EXPECT_EQ(D::translationSentences("First one.  Second \t one? Third!", "en"),
              (std::vector<std::string>{"First one.", "Second one?", "Third!"}));
    EXPECT_EQ(D::translationSentences("Xin chào. Tạm biệt.", "vi"),
              (std::vector<std::string>{"Xin chào.", "Tạm biệt."}));
    std::string longSentence;
    // 150 times 5 characters and "end." make 754, too long for one piece of at most 400.
    for (int i = 0; i < 150; ++i) longSentence += "word ";
    longSentence += "end.";
    const auto pieces = D::translationSentences(longSentence, "en");
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_LE(pieces[0].size(), 400u);
    // Joining the pieces with one space must give the sentence back, so the cut falls on a space
    // and loses nothing else.
    EXPECT_EQ(pieces[0] + " " + pieces[1], longSentence.substr(0, longSentence.size()));
    // An unknown language code still yields the text, and a text without an end mark is one
    // sentence.
    EXPECT_EQ(D::translationSentences("no end mark", "zz-unknown"),
              std::vector<std::string>{"no end mark"});
}

TEST(SummaryDocument, GuardedReplacement) {
    // The offsets used below: "Café" is at 10 to 13, the emoji at 15 and 16, "plan" at 18 to 21,
    // and the length is 22.
    const std::string doc = "## Notes\n\nCaf\xC3\xA9 \xF0\x9F\x98\x80 plan";
    // UTF-16: "## Notes\n\n" is 10 units, "Café" 4, the emoji 2.
    EXPECT_EQ(D::replacingSelection(doc, {10, 4}, "Caf\xC3\xA9", "Tea"),
              "## Notes\n\nTea \xF0\x9F\x98\x80 plan");
    // Canonically equivalent selection text.
    EXPECT_EQ(D::replacingSelection(doc, {10, 4}, "Cafe\xCC\x81", "Tea"),
              "## Notes\n\nTea \xF0\x9F\x98\x80 plan");
    EXPECT_EQ(D::replacingSelection(doc, {15, 2}, "\xF0\x9F\x98\x80", "ok"),
              "## Notes\n\nCaf\xC3\xA9 ok plan");
    // Equivalent spellings match, but a missing accent is a different text, so the guard refuses.
    EXPECT_EQ(D::replacingSelection(doc, {10, 4}, "Cafe", "Tea"),
              std::nullopt);  // the document changed
    EXPECT_EQ(D::replacingSelection(doc, {16, 1}, "", "x"),
              std::nullopt);  // inside a surrogate pair
    // 20 plus 10 is 30, beyond the 22 units of the document.
    EXPECT_EQ(D::replacingSelection(doc, {20, 10}, "plan", "x"), std::nullopt);  // past the end
    EXPECT_EQ(D::replacingSelection(doc, {-1, 1}, "#", "x"), std::nullopt);
    EXPECT_EQ(D::replacingSelection(doc, {0, -1}, "", "x"), std::nullopt);
    // An empty range right at the end is valid, unlike one that reaches past it.
    EXPECT_EQ(D::replacingSelection(doc, {22, 0}, "", "!"), doc + "!");  // insertion at the end
    // Range and text both match here; it is the image in the replacement that is refused.
    EXPECT_EQ(D::replacingSelection(doc, {18, 4}, "plan", "![img](x.png)"), std::nullopt);
}

TEST(SummaryMention, IdsLabelsAndIcons) {
    const auto m = SummaryMention::meeting("m1", "Weekly sync");
    // The id carries the kind as a prefix, so a meeting and a folder with the same raw id stay
    // distinct.
    EXPECT_EQ(m.id(), "meeting:m1");
    EXPECT_EQ(m.label(), "Weekly sync");
    EXPECT_EQ(m.icon(), Icon::groups);
    const auto f = SummaryMention::folder("f1", "Design");
    EXPECT_EQ(f.id(), "folder:f1");
    EXPECT_EQ(f.icon(), Icon::folder);
    const auto file = SummaryMention::file("/home/a/notes/plan.md");
    EXPECT_EQ(file.id(), "file:/home/a/notes/plan.md");
    EXPECT_EQ(file.label(), "plan.md");
    EXPECT_EQ(file.icon(), Icon::description);
    // A slash at the end is ignored, so a directory is labelled with its last name and not with an
    // empty one.
    EXPECT_EQ(SummaryMention::file("/home/a/notes/").label(), "notes");
    // The kind takes part in equality even when id and title agree.
    EXPECT_NE(SummaryMention::meeting("x", "t"), SummaryMention::folder("x", "t"));
    // Equal mentions built separately must hash alike, or unordered containers would not find
    // them.
    EXPECT_EQ(std::hash<SummaryMention>()(m),
              std::hash<SummaryMention>()(SummaryMention::meeting("m1", "Weekly sync")));
}
