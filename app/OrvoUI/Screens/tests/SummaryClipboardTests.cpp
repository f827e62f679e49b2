/*
 * Renders small Markdown samples and checks what the clipboard code makes of the attributed text:
 * HTML that keeps the structure, and plain text as shown. Both tests go through Rich::render and
 * hand its attributed text, whole or cut, to SummaryClipboard. The HTML samples are compared by
 * the page's body alone, so the tests do not depend on the rest of the page.
 */
#include "OrvoUI/Model/SummaryRichText.h"
#include "OrvoUI/Screens/Summary/SummaryClipboard.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace OrvoUI::Screens {
namespace {

namespace Rich = Model::SummaryRichText;

// The page must hold a body tag without attributes. Were it missing, indexOf would give -1 and the
// cut would start at offset 5.
QString body(const QString& page) {
    const QString open = QStringLiteral("<body>");
    const qsizetype from = page.indexOf(open) + open.size();
    return page.mid(from, page.indexOf(QStringLiteral("</body>")) - from);
}

TEST(SummaryClipboard, TheHtmlKeepsTheStructureOfTheSelection) {
    struct Case {
        const char* name;
        const char* markdown;
        const char* html;
    };
    const Case cases[] = {
        {"heading and paragraph", "## Plan\n\nShip *it*", "<h2>Plan</h2><p>Ship <em>it</em></p>"},
        {"marks and a link", "**a** ~~b~~ `c` [d](https://x.org/p_(q))",
         "<p><strong>a</strong> <s>b</s> <code>c</code> "
         "<a href=\"https://x.org/p_(q)\">d</a></p>"},
        {"nested lists", "- a\n  1. b\n  2. c\n- d",
         "<ul><li><p>a</p><ol><li><p>b</p></li><li><p>c</p></li></ol></li>"
         "<li><p>d</p></li></ul>"},
        {"list, then a paragraph", "1. a\n\nafter", "<ol><li><p>a</p></li></ol><p>after</p>"},
        {"quote", "> said\n\nthen", "<blockquote><p>said</p></blockquote><p>then</p>"},
        {"code block", "```\nx < 1\ny\n```", "<pre><code>x &lt; 1\ny</code></pre>"},
        {"table", "| A | B |\n|---|---|\n| 1 | 2 |",
         "<table><tr><th>A</th><th>B</th></tr><tr><td>1</td><td>2</td></tr></table>"},
        {"text that looks like markup", "a <b> & \"c\"", "<p>a &lt;b&gt; &amp; &quot;c&quot;</p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rich::Snapshot rendered = Rich::render(c.markdown);
        const QString page = SummaryClipboard::html(rendered.attributed);
        EXPECT_EQ(body(page), QString::fromUtf8(c.html));
        // The charset stands outside the body, so it is looked for in the whole page.
        EXPECT_TRUE(page.contains(QStringLiteral("charset=\"utf-8\"")));
    }
}

// A selection that begins inside a list item (its marker left out) is
// still an item; the plain flavour is the text as shown.
TEST(SummaryClipboard, APartOfAListIsStillAListAndThePlainTextIsAsShown) {
    const Rich::Snapshot rendered = Rich::render("- first\n- second");
    const Model::AttributedText& text = rendered.attributed;
    // The match starts after the f, so the cut loses both the first marker and a letter.
    const std::size_t from = text.string().find(u"irst");
    const Model::AttributedText part = text.substring(from, text.length());
    EXPECT_EQ(body(SummaryClipboard::html(part)),
              QStringLiteral("<ul><li><p>irst</p></li><li><p>second</p></li></ul>"));
    // No clipboard takes the data over here, so the test owns and frees it.
    const std::unique_ptr<QMimeData> data(SummaryClipboard::mimeData(part));
    // Only the second item was selected with its marker, so only it shows a bullet.
    EXPECT_EQ(data->text(), QStringLiteral("irst\n\u2022 second"));
    EXPECT_EQ(data->html(), SummaryClipboard::html(part));
}

}  // namespace
}  // namespace OrvoUI::Screens
