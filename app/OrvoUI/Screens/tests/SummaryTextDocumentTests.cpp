#include "OrvoUI/Model/SummaryRichText.h"
#include "OrvoUI/Screens/Summary/SummaryTextDocument.h"
#include "OrvoUI/Screens/tests/SummaryTextShape.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAbstractTextDocumentLayout>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace OrvoUI::Screens {
namespace {

namespace Rich = Model::SummaryRichText;
using testing::shapeOf;

void fillWith(QTextDocument& document, const char* markdown) {
    Testing::ensureGuiApplication();
    SummaryTextDocument::fill(document, Rich::render(markdown).attributed,
                              DesignSystem::ColorScheme::light);
}

// Where the layout puts the unit at `position` of the document, from the
// left edge of its block.
qreal xOf(const QTextDocument& document, int position) {
    const QTextBlock block = document.findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    return line.cursorToX(position - block.position());
}

// The cells of a table row start at the stops 180 points apart, however
// wide the cells before them are.
TEST(SummaryTextDocument, TableCellsLineUpAtTheWideTabStops) {
    Testing::ensureGuiApplication();
    QTextDocument document;
    document.setTextWidth(1600);
    fillWith(document, "| A | B | C |\n|---|---|---|\n| a much wider first cell | b | c |");
    document.documentLayout();  // lays the text out
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        SCOPED_TRACE(block.text().toStdString());
        const QString text = block.text();
        const int firstTab = text.indexOf(QLatin1Char('\t'));
        const int secondTab = text.indexOf(QLatin1Char('\t'), firstTab + 1);
        ASSERT_GT(secondTab, firstTab);
        EXPECT_NEAR(xOf(document, block.position() + firstTab + 1), 180, 0.5);
        EXPECT_NEAR(xOf(document, block.position() + secondTab + 1), 360, 0.5);
    }
}

TEST(SummaryTextDocument, EachParagraphRunsInItsOwnTextsDirection) {
    struct Case {
        const char* name;
        const char* markdown;
        Qt::LayoutDirection direction;
    };
    const Case cases[] = {
        {"English", "Hello.", Qt::LeftToRight},
        {"Arabic", "\u0645\u0631\u062d\u0628\u0627.", Qt::RightToLeft},
        {"Hebrew after a number", "42 \u05e9\u05dc\u05d5\u05dd", Qt::RightToLeft},
        {"Arabic with English inside", "\u0645\u0631\u062d\u0628\u0627 English.", Qt::RightToLeft},
        {"Arabic list item", "- \u0645\u0631\u062d\u0628\u0627", Qt::RightToLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::ensureGuiApplication();
        QTextDocument document;
        // The document's own way is left to right, as the editor's is.
        QTextOption option = document.defaultTextOption();
        option.setTextDirection(Qt::LeftToRight);
        document.setDefaultTextOption(option);
        const std::string markdown = std::string("Intro line.\n\n") + c.markdown;
        fillWith(document, markdown.c_str());
        EXPECT_EQ(document.firstBlock().textDirection(), Qt::LeftToRight);
        EXPECT_EQ(document.lastBlock().textDirection(), c.direction);
    }
}

// An item's indent stands where it starts reading: the right for Arabic.
TEST(SummaryTextDocument, AnItemIsIndentedFromTheSideItStartsOn) {
    QTextDocument document;
    fillWith(document, "- one\n- \u0645\u0631\u062d\u0628\u0627");
    const QTextBlockFormat left = document.firstBlock().blockFormat();
    const QTextBlockFormat right = document.lastBlock().blockFormat();
    EXPECT_GT(left.leftMargin(), 0);
    EXPECT_EQ(left.rightMargin(), 0);
    EXPECT_EQ(right.leftMargin(), 0);
    EXPECT_EQ(right.rightMargin(), left.leftMargin());
}

Model::AttributedText rendered(const std::string& markdown) {
    return Rich::render(markdown).attributed;
}

// The text with an empty line after it, its line break in the attributes
// of the text's end.
Model::AttributedText withEmptyLastLine(const std::string& markdown) {
    Model::AttributedText text = rendered(markdown);
    text.append(u"\n", text.attributesAt(text.length() - 1));
    return text;
}

// The text with the line break before its second paragraph in bold.
Model::AttributedText withBoldBreak(const std::string& markdown) {
    Model::AttributedText text = rendered(markdown);
    const std::size_t at = text.string().find(u'\n');
    Model::TextAttributes bold = text.attributesAt(at);
    bold.strong = true;
    text.replace(at, at + 1, Model::AttributedText(u"\n", bold));
    return text;
}

// The second block's spacing changed as the text edit's own Return would
// leave it, the text as it was.
void respaceSecondBlock(QTextDocument& document) {
    QTextCursor cursor(document.findBlockByNumber(1));
    QTextBlockFormat format = cursor.blockFormat();
    format.setTopMargin(format.topMargin() + 7);
    cursor.setBlockFormat(format);
}

// An update rewrites only what differs, and leaves the document as a whole
// fill of the new text would: the same text and attributes read back, the
// same formats and directions on every block.
TEST(SummaryTextDocument, AnUpdateLeavesWhatAWholeFillWould) {
    Testing::ensureGuiApplication();
    const std::string arabic = "\u0645\u0631\u062d\u0628\u0627";
    struct Case {
        const char* name;
        Model::AttributedText before;
        Model::AttributedText after;
        // What else changed the document after its fill.
        void (*touch)(QTextDocument&) = nullptr;
    };
    const Case cases[] = {
        {"an item joined to the one before", rendered("- a\n- b\n- c\n- d"),
         rendered("- a\n- bc\n- d")},
        {"an item ended", rendered("- a\n- b\n- c"), rendered("- a\n\nb\n\n- c")},
        {"a heading joined", rendered("Intro\n\n## Next **steps**\n\nBody"),
         rendered("IntroNext **steps**\n\nBody")},
        {"a word made bold", rendered("A\n\nsome text here\n\nC"),
         rendered("A\n\nsome **text** here\n\nC")},
        {"a paragraph made a heading", rendered("A\n\nB\n\nC"), rendered("A\n\n## B\n\nC")},
        {"the first paragraph", rendered("# Title\n\nBody\n\nEnd"),
         rendered("Title\n\nBody\n\nEnd")},
        {"the last paragraph", rendered("A\n\nB\n\nC"), rendered("A\n\nB\n\n**C**")},
        {"a paragraph put first", rendered("B\n\nC"), rendered("A\n\nB\n\nC")},
        {"a paragraph put last", rendered("A\n\nB"), rendered("A\n\nB\n\nC")},
        {"the first paragraph taken out", rendered("A\n\nB\n\nC"), rendered("B\n\nC")},
        {"an empty paragraph taken out", rendered("- a\n- \n- b"), rendered("- a\n- b")},
        {"a paragraph split", rendered("A\n\nBC\n\nD"), rendered("A\n\nB\n\nC\n\nD")},
        {"an empty last line added", rendered("A\n\nB"), withEmptyLastLine("A\n\nB")},
        {"an empty last line taken out", withEmptyLastLine("A\n\nB"), rendered("A\n\nB")},
        {"to empty", rendered("A\n\nB"), {}},
        {"from empty", {}, rendered("A\n\nB")},
        {"nothing changed", rendered("- a\n- b"), rendered("- a\n- b")},
        {"only a line break's attributes", rendered("A\n\nB\n\nC"), withBoldBreak("A\n\nB\n\nC")},
        {"a block's spacing changed outside", rendered("A\n\nB\n\nC"), rendered("A\n\nB\n\nC"),
         respaceSecondBlock},
        {"non-ASCII text", rendered("Gr\u00fc\u00dfe\n\n\u65e5\u672c\n\n\U0001F600 end"),
         rendered("Gr\u00fc\u00dfe\n\n\u65e5\u672c\u8a9e\n\n\U0001F600 end")},
        {"a paragraph turned right to left", rendered("Intro\n\nHello\n\nEnd"),
         rendered("Intro\n\n" + arabic + "\n\nEnd")},
        {"an Arabic item joined", rendered("- one\n- " + arabic + "\n- " + arabic + " 2"),
         rendered("- one\n- " + arabic + arabic + " 2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        SummaryTextDocument::fill(document, c.before, DesignSystem::ColorScheme::dark);
        if (c.touch) c.touch(document);
        SummaryTextDocument::update(document, c.after, DesignSystem::ColorScheme::dark);
        EXPECT_TRUE(SummaryTextDocument::read(document) == c.after);
        QTextDocument whole;
        SummaryTextDocument::fill(whole, c.after, DesignSystem::ColorScheme::dark);
        EXPECT_TRUE(shapeOf(document) == shapeOf(whole));
    }
}

// The text edit's caret through an update that rewrites paragraphs with
// others kept after them: one in the rewritten ones goes only to the start
// of their new text, wherever in them it stood, their very end included;
// one outside keeps its place in the text around it.
TEST(SummaryTextDocument, AnUpdateMovesACaretInTheRewrittenParagraphsOnlyToTheirStart) {
    Testing::ensureGuiApplication();
    struct Case {
        const char* name;
        std::string before;
        std::string after;
        // The paragraphs rewritten: the first, and how many there were.
        int first;
        int count;
    };
    const Case cases[] = {
        {"a paragraph split", "Intro\n\nBefore after\n\nEnd", "Intro\n\nBefore\n\nafter\n\nEnd", 1,
         1},
        {"a paragraph made a heading", "Intro\n\nMiddle\n\nEnd", "Intro\n\n## Middle\n\nEnd", 1, 1},
        {"two items joined", "- one\n- two\n- three\n- four", "- one\n- twothree\n- four", 1, 2},
        {"the first paragraph", "# Title\n\nBody", "Title and more\n\nBody", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        SummaryTextDocument::fill(document, rendered(c.before), DesignSystem::ColorScheme::light);
        const int from = document.findBlockByNumber(c.first).position();
        const QTextBlock last = document.findBlockByNumber(c.first + c.count - 1);
        const int end = last.position() + last.length() - 1;
        ASSERT_GT(end, from + 1);
        // One outside them keeps its distance to the text's start or end.
        enum class Place { before, in, after };
        struct Caret {
            const char* where;
            Place place;
            int position;
            QTextCursor cursor;
        };
        std::vector<Caret> carets;
        const auto caretAt = [&](const char* where, Place place, int position) {
            QTextCursor cursor(&document);
            cursor.setPosition(position);
            carets.push_back({where, place, position, cursor});
        };
        if (from > 0) caretAt("before them", Place::before, from - 1);
        caretAt("at their start", Place::in, from);
        caretAt("inside them", Place::in, from + 1);
        caretAt("at their end", Place::in, end);
        caretAt("after them", Place::after, end + 1);
        const int length = document.characterCount();
        SummaryTextDocument::update(document, rendered(c.after), DesignSystem::ColorScheme::light);
        ASSERT_TRUE(SummaryTextDocument::read(document) == rendered(c.after));
        for (const Caret& caret : carets) {
            SCOPED_TRACE(caret.where);
            int expected = from;
            if (caret.place == Place::before) expected = caret.position;
            if (caret.place == Place::after)
                expected = document.characterCount() - (length - caret.position);
            EXPECT_EQ(caret.cursor.position(), expected);
        }
    }
}

// A step in a long summary rewrites the paragraphs it touched, not the
// whole text; one that changes nothing rewrites none.
TEST(SummaryTextDocument, AnUpdateReportsOnlyTheParagraphsItChanged) {
    Testing::ensureGuiApplication();
    std::string items;
    for (int i = 1; i <= 60; ++i) items += "- REQ-" + std::to_string(i) + " an item\n";
    // REQ-30 joined to REQ-29, as Backspace before its marker does.
    std::string joined = items;
    joined.erase(joined.find("\n- REQ-30 "), 3);
    struct Case {
        const char* name;
        std::string after;
        // At most this many paragraphs' worth of units removed and added.
        int paragraphs;
    };
    const Case cases[] = {
        {"a join", joined, 3},
        {"nothing", items, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        document.documentLayout();  // changes are reported to a laid out document only
        SummaryTextDocument::fill(document, rendered(items), DesignSystem::ColorScheme::light);
        QSignalSpy changes(&document, &QTextDocument::contentsChange);
        SummaryTextDocument::update(document, rendered(c.after), DesignSystem::ColorScheme::light);
        ASSERT_EQ(changes.size(), c.paragraphs > 0 ? 1 : 0);
        if (c.paragraphs == 0) continue;
        const int item = document.findBlockByNumber(1).length();
        EXPECT_LE(changes[0][1].toInt(), c.paragraphs * item);
        EXPECT_LE(changes[0][2].toInt(), c.paragraphs * item);
        EXPECT_GT(changes[0][0].toInt(), 20 * item);
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
