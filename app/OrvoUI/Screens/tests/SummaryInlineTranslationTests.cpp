// Translated paragraphs inline under their source paragraphs: which rows,
// the space reserved under each and given back, rebuilds, pending paragraphs,
// and no edit or undo step for any of it.

#include "OrvoUI/Screens/Summary/SummaryInlineTranslationLayout.h"
#include "OrvoUI/Screens/tests/SummaryEditorTestPage.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <vector>

namespace OrvoUI::Screens {
namespace {

using testing::EditorPage;

// An editor page holding the given markdown, with the bottom margins and undo count it had before
// any translation. Tests call show() and compare the page with those two baselines. When the page
// is not ready the constructor returns early and layout stays null, which each test asserts on
// first.
struct InlinePage {
    EditorPage page;
    SummaryInlineTranslationLayout* layout = nullptr;
    std::vector<qreal> margins;  // of the source blocks before any row
    int undo = 0;

    explicit InlinePage(const QString& markdown) {
        if (!page.ready()) return;
        page.setMarkdown(markdown);
        layout = page.area->property("inlineRows").value<SummaryInlineTranslationLayout*>();
        // Has to come before the first show(), since rows enlarge these same margins and a later
        // reading would hide the growth.
        margins = bottomMargins();
        undo = page.view->undoCount();
    }
    void show(const QString& translation, bool inProgress = false) {
        // The flag is set ahead of the text, so new text is not laid out under the previous call's
        // flag, which decides whether a pending paragraph gets a row.
        page.area->setProperty("inlineTranslationInProgress", inProgress);
        page.area->setProperty("inlineTranslation", translation);
        page.harness.settle();
    }
    std::vector<qreal> bottomMargins() const {
        std::vector<qreal> out;
        QTextDocument* document = page.view->document();
        for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
            out.push_back(b.blockFormat().bottomMargin());
        }
        return out;
    }
    // These are the rows' own indexes, not always block numbers: a single row for the whole
    // translation has index 0 even when it sits under the third block.
    std::vector<int> rowIndexes() const {
        std::vector<int> out;
        for (const InlineTranslationRowPlace& row : layout->rows()) out.push_back(row.index);
        return out;
    }
    qreal rowHeight(int row) const { return layout->rows().at(row).height; }
    // Reserving space changes block formats in the document, which could easily count as an edit.
    // All three must hold: no new undo step, no edit reported, and the source text still there.
    bool untouched() const {
        return page.view->undoCount() == undo && page.edits->count() == 0 &&
               page.markdown().contains(QStringLiteral("One"));
    }
};

const QString threeParagraphs = QStringLiteral("One\n\nTwo\n\nThree");

TEST(SummaryInlineTranslation, EqualCountsGiveARowUnderEachAndTheSpaceComesBack) {
    InlinePage shown(threeParagraphs);
    ASSERT_TRUE(shown.layout);
    ASSERT_EQ(shown.margins.size(), 3u);
    shown.show(QStringLiteral("M\u1ED9t\n\nHai\n\nBa"));
    EXPECT_EQ(shown.rowIndexes(), (std::vector<int>{0, 1, 2}));
    const std::vector<qreal> grown = shown.bottomMargins();
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(shown.rowHeight(i), 16);
        // A row takes its height plus 12 from the bottom margin of its block. A margin of 8 and a
        // row 20 high would give 40.
        EXPECT_DOUBLE_EQ(grown[i], shown.margins[i] + shown.rowHeight(i) + 12) << i;
    }
    EXPECT_EQ(shown.page.harness.findItem(QStringLiteral("summary.inlineTranslation.2")) != nullptr,
              true);

    // A block style changes one paragraph's spacing while its row shows.
    QTextCursor cursor(shown.page.view->document()->findBlockByNumber(1));
    // The copied format carries the enlarged margin, and 30 replaces it. When the rows go, block 1
    // must keep 30: subtracting the reserved space from it, or restoring the first margin, would
    // lose the new style.
    QTextBlockFormat styled = cursor.blockFormat();
    styled.setBottomMargin(30);
    shown.page.view->withoutEdits([&] { cursor.setBlockFormat(styled); });

    shown.show(QString());
    EXPECT_TRUE(shown.rowIndexes().empty());
    const std::vector<qreal> back = shown.bottomMargins();
    EXPECT_DOUBLE_EQ(back[0], shown.margins[0]);
    EXPECT_DOUBLE_EQ(back[1], 30);
    EXPECT_DOUBLE_EQ(back[2], shown.margins[2]);
    EXPECT_TRUE(shown.untouched());
}

TEST(SummaryInlineTranslation, OtherCountsGiveOneRowWithTheWholeTranslationUnderTheLast) {
    InlinePage shown(threeParagraphs);
    ASSERT_TRUE(shown.layout);
    // Two paragraphs against three in the source, so they cannot be paired. Only the last block,
    // number 2, grows; block 0 keeps its margin.
    shown.show(QStringLiteral("M\u1ED9t\n\nHai\n\n"));
    EXPECT_EQ(shown.rowIndexes(), (std::vector<int>{0}));
    const std::vector<qreal> grown = shown.bottomMargins();
    EXPECT_DOUBLE_EQ(grown[0], shown.margins[0]);
    EXPECT_DOUBLE_EQ(grown[2], shown.margins[2] + shown.rowHeight(0) + 12);
    // Its trailing line break is not shown.
    EXPECT_EQ(shown.layout->rowText(0).string(), u"M\u1ED9t\nHai");
    EXPECT_TRUE(shown.untouched());
}

TEST(SummaryInlineTranslation, APendingParagraphGetsNoRowUntilTheTranslationIsComplete) {
    InlinePage shown(threeParagraphs);
    ASSERT_TRUE(shown.layout);
    shown.show(QStringLiteral("M\u1ED9t\n\n- \u2026\n\nBa"), true);
    EXPECT_EQ(shown.rowIndexes(), (std::vector<int>{0, 2}));
    EXPECT_DOUBLE_EQ(shown.bottomMargins()[1], shown.margins[1]);
    // The text is the same as before and only the flag differs, so the flag alone has to bring the
    // missing row.
    shown.show(QStringLiteral("M\u1ED9t\n\n- \u2026\n\nBa"), false);
    EXPECT_EQ(shown.rowIndexes(), (std::vector<int>{0, 1, 2}));
    // White space around the ellipsis does not matter, but any word beside it makes the paragraph
    // a real translation.
    EXPECT_TRUE(SummaryInlineTranslationLayout::isPending(
        Model::AttributedText(u" \u2026\n", Model::TextAttributes{})));
    EXPECT_FALSE(SummaryInlineTranslationLayout::isPending(
        Model::AttributedText(u"\u2026 ok", Model::TextAttributes{})));
    EXPECT_TRUE(shown.untouched());
}

TEST(SummaryInlineTranslation, AnUnchangedPrepareDoesNothingAndAnyWidthChangeRebuilds) {
    InlinePage shown(threeParagraphs);
    ASSERT_TRUE(shown.layout);
    shown.show(QStringLiteral("M\u1ED9t\n\nHai\n\nBa"));
    const int rebuilds = shown.layout->rebuilds();
    const qreal width = shown.page.edit->width();
    shown.layout->prepare(width);
    EXPECT_EQ(shown.layout->rebuilds(), rebuilds);
    // Even a tenth of a unit counts as a new width; there is no tolerance.
    shown.layout->prepare(width + 0.1);
    EXPECT_EQ(shown.layout->rebuilds(), rebuilds + 1);
    // The margins were given back before the new rows took theirs.
    const std::vector<qreal> grown = shown.bottomMargins();
    // Had the old space been kept, this margin would hold two row heights and 24 instead of one
    // and 12.
    EXPECT_DOUBLE_EQ(grown[1], shown.margins[1] + shown.rowHeight(1) + 12);
    EXPECT_TRUE(shown.untouched());
}

}  // namespace
}  // namespace OrvoUI::Screens
