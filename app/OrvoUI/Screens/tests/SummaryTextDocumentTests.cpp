#include "OrvoUI/Model/SummaryRichText.h"
#include "OrvoUI/Screens/Summary/SummaryTextDocument.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace OrvoUI::Screens {
namespace {

namespace Rich = Model::SummaryRichText;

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

}  // namespace
}  // namespace OrvoUI::Screens
