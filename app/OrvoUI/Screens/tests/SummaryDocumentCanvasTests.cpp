// The document canvas: the paper placed by the page fit, and clicks on its
// padding and on the desk.

#include "OrvoUI/Screens/Summary/SummaryDocumentPage.h"
#include "OrvoUI/Screens/tests/SummaryEditorTestPage.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

#include <vector>

namespace OrvoUI::Screens {
namespace {

using testing::EditorPage;

TEST(SummaryDocumentCanvas, ThePaperSitsWhereThePageFitPutsItWithTheTextInItsPadding) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown(QStringLiteral("## Plan\n\nShip it."));
    QQuickItem* paper = page.harness.findItem(QStringLiteral("summary.documentPaper"));
    ASSERT_TRUE(paper);
    // 600 wide: margins of 28, a paper of 544 with 60 of padding.
    EXPECT_DOUBLE_EQ(paper->x(), 28);
    EXPECT_DOUBLE_EQ(paper->y(), 24);
    EXPECT_DOUBLE_EQ(paper->width(), 544);
    // The editor starts inside the padding: 28 + 60 = 88 across and 24 + 60 = 84 down, with 544 -
    // 2 * 60 = 424 left for the text.
    EXPECT_DOUBLE_EQ(page.edit->x(), 88);
    EXPECT_DOUBLE_EQ(page.edit->y(), 84);
    EXPECT_DOUBLE_EQ(page.edit->width(), 424);
    // A short text still gets a paper that fills the view, 400 high less 24 above and below, so at
    // least 352.
    EXPECT_GE(paper->height(), 400 - 48);
}

TEST(SummaryDocumentCanvas, AClickOnThePaddingPutsTheCaretAtTheEndAndOnTheDeskDoesNothing) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown(QStringLiteral("One\n\nTwo"));
    QQuickItem* paper = page.harness.findItem(QStringLiteral("summary.documentPaper"));
    ASSERT_TRUE(paper);
    // The caret goes to the start and the focus is dropped, so the click on the padding has both
    // to change and the click on the desk has neither.
    page.select(0, 0);
    page.edit->setFocus(false);
    ASSERT_FALSE(page.edit->hasActiveFocus());

    // Points are relative to the paper, so -10 falls in the 28 wide margin to its left.
    page.harness.click(paper, QPointF(-10, 40));  // the desk beside the paper
    EXPECT_FALSE(page.edit->hasActiveFocus());
    EXPECT_EQ(page.view->selection().location, 0);

    // At 544 - 10 = 534 the point is right of the text, which ends at 60 + 424 = 484.
    page.harness.click(paper, QPointF(paper->width() - 10, 100));  // the right padding
    EXPECT_TRUE(page.edit->hasActiveFocus());
    EXPECT_EQ(page.view->selection().location, page.view->length());
    EXPECT_EQ(page.view->selection().length, 0);
}

// The count includes the first paragraph, so 3 gives it and Paragraphs 1 and 2, and the index in
// the list of tops is the number in the text. A blank line between them makes each a Markdown
// paragraph.
QString canvasParagraphs(int count, const QString& first) {
    QStringList paragraphs{first};
    for (int i = 1; i < count; ++i) {
        paragraphs << QStringLiteral("Paragraph %1 says a little more about the plan.").arg(i);
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

// The tops are measured in the scrolled content, so they can be compared with contentY directly.
std::vector<double> canvasTops(EditorPage& page) {
    auto* content = page.area->property("contentItem").value<QQuickItem*>();
    return SummaryDocumentPage::paragraphTops(*page.view, *content);
}

TEST(SummaryDocumentCanvas, AReplacedTextKeepsTheReadersParagraphInPlace) {
    EditorPage page({.editable = false, .primary = false, .height = 300});
    ASSERT_TRUE(page.ready());
    page.setMarkdown(canvasParagraphs(14, QStringLiteral("Start.")));
    const std::vector<double> before = canvasTops(page);
    ASSERT_EQ(before.size(), 14u);
    // Scrolls to 10 below the top of paragraph 5, which makes that paragraph the anchor, with an
    // offset of 10.
    page.area->setProperty("contentY", before[5] + 10);

    page.setMarkdown(canvasParagraphs(14, QStringLiteral("A much longer start that now runs over "
                                                         "several lines of the paper, pushing "
                                                         "every later paragraph down the page.")));
    const std::vector<double> after = canvasTops(page);
    // The longer start must really push the paragraph down, or an untouched scroll position would
    // pass the next check too.
    ASSERT_GT(after[5], before[5]);
    EXPECT_NEAR(page.area->property("contentY").toDouble(), after[5] + 10, 0.25);

    // Its paragraph gone: the last one, within the scroll range.
    page.setMarkdown(canvasParagraphs(3, QStringLiteral("Start.")));
    // The furthest the view can scroll, and 0 when the text is shorter than the 300 high view.
    // Paragraph 5 no longer exists, so paragraph 2 takes its place with the same offset of 10,
    // held to this range.
    const double range = std::max(page.area->property("contentHeight").toDouble() - 300, 0.0);
    const std::vector<double> shorter = canvasTops(page);
    EXPECT_NEAR(page.area->property("contentY").toDouble(), std::min(shorter[2] + 10, range), 0.25);

    // At the top there is no anchor, and the view stays at the top.
    page.area->setProperty("contentY", 0.5);
    // The earlier "Start." is swapped for other text and many more paragraphs, and the position
    // still has to be exactly the same.
    page.setMarkdown(canvasParagraphs(14, QStringLiteral("Again.")));
    EXPECT_EQ(page.area->property("contentY").toDouble(), 0.5);
}

// On the paper and in the plain view of a translation alike.
TEST(SummaryDocumentCanvas, ANewWidthKeepsTheReadersParagraphInPlace) {
    for (const bool primary : {true, false}) {
        SCOPED_TRACE(primary ? "paper" : "plain");
        EditorPage page({.editable = false, .primary = primary, .height = 300});
        ASSERT_TRUE(page.ready());
        page.setMarkdown(canvasParagraphs(24, QStringLiteral("Start.")));
        const std::vector<double> before = canvasTops(page);
        page.area->setProperty("contentY", before[12] + 6);

        // Narrower: the text wraps onto more lines and the paragraph moves down.
        auto* holder = page.area->parentItem();
        // The width is changed on the area's parent, so the new size reaches the text through the
        // layout, and settle() lets it finish before the tops are read.
        holder->setWidth(330);
        page.harness.settle();
        const std::vector<double> narrow = canvasTops(page);
        ASSERT_GT(narrow[12], before[12] + 1);
        EXPECT_NEAR(page.area->property("contentY").toDouble(), narrow[12] + 6, 0.25);

        // Wider again: back up with it.
        holder->setWidth(600);
        page.harness.settle();
        const std::vector<double> wide = canvasTops(page);
        // The paragraph is back at its first place, so going narrow and wide again does not make
        // the reader's position drift.
        EXPECT_NEAR(wide[12], before[12], 0.5);
        EXPECT_NEAR(page.area->property("contentY").toDouble(), wide[12] + 6, 0.25);
    }
}

TEST(SummaryDocumentCanvas, TheCaretMovedToTheEndOfALongTextIsScrolledIntoViewOnThePaper) {
    EditorPage page({.height = 300});
    ASSERT_TRUE(page.ready());
    page.setMarkdown(canvasParagraphs(24, QStringLiteral("Start.")));
    ASSERT_TRUE(page.edit->hasActiveFocus());
    // A selection of length 0 at the end is just the caret there.
    page.select(page.view->length(), 0);

    const QRectF caret = page.edit->property("cursorRectangle").toRectF();
    // The caret's rectangle is relative to the editor, so the editor's own y is added before
    // comparing it with contentY. The whole height of the caret has to fit in the 300 high view.
    const double top = page.edit->y() + caret.y();
    const double visible = page.area->property("contentY").toDouble();
    EXPECT_GE(top, visible);
    EXPECT_LE(top + caret.height(), visible + 300);
}

}  // namespace
}  // namespace OrvoUI::Screens
