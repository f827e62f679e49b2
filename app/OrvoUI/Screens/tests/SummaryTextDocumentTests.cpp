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

}  // namespace
}  // namespace OrvoUI::Screens
