// The document canvas: the paper placed by the page fit, and clicks on its
// padding and on the desk.

#include "OrvoUI/Screens/tests/SummaryEditorTestPage.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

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
    EXPECT_DOUBLE_EQ(page.edit->x(), 88);
    EXPECT_DOUBLE_EQ(page.edit->y(), 84);
    EXPECT_DOUBLE_EQ(page.edit->width(), 424);
    EXPECT_GE(paper->height(), 400 - 48);
}

TEST(SummaryDocumentCanvas, AClickOnThePaddingPutsTheCaretAtTheEndAndOnTheDeskDoesNothing) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown(QStringLiteral("One\n\nTwo"));
    QQuickItem* paper = page.harness.findItem(QStringLiteral("summary.documentPaper"));
    ASSERT_TRUE(paper);
    page.select(0, 0);
    page.edit->setFocus(false);
    ASSERT_FALSE(page.edit->hasActiveFocus());

    page.harness.click(paper, QPointF(-10, 40));  // the desk beside the paper
    EXPECT_FALSE(page.edit->hasActiveFocus());
    EXPECT_EQ(page.view->selection().location, 0);

    page.harness.click(paper, QPointF(paper->width() - 10, 100));  // the right padding
    EXPECT_TRUE(page.edit->hasActiveFocus());
    EXPECT_EQ(page.view->selection().location, page.view->length());
    EXPECT_EQ(page.view->selection().length, 0);
}

}  // namespace
}  // namespace OrvoUI::Screens
