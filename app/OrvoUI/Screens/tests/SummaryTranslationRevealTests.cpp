// Text set from outside into a read-only summary view fades in over 0.16 s
// on virtual time, as a highlighter's colour only: no edit, no undo step.

#include "OrvoUI/Screens/Summary/SummaryTranslationReveal.h"
#include "OrvoUI/Screens/tests/SummaryEditorTestPage.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace OrvoUI::Screens {
namespace {

using testing::EditorPage;

// A read-only translation view showing `first` with its fade over.
struct RevealPage {
    EditorPage page{{.editable = false, .primary = false, .height = 400}};
    SummaryTranslationReveal* reveal = nullptr;

    // Loading `first` with motion on can start a fade of its own, so the virtual clock moves a
    // whole second, well past 0.16 s, before a test looks. When the page is not ready, `reveal`
    // stays null, which is why each test asserts it before calling range().
    explicit RevealPage(const QString& first) {
        if (!page.ready()) return;
        page.surface->setRevealChanges(true);
        reveal = page.view->translationReveal();
        page.setMarkdown(first);
        page.harness.executor().advance(1);
        page.harness.settle();
    }
    // A location of -1 with length 0 stands for no fade, so tests can compare plain pairs without
    // unwrapping the optional.
    std::pair<std::int64_t, std::int64_t> range() const {
        const auto r = reveal->range();
        return r ? std::pair(r->location, r->length) : std::pair<std::int64_t, std::int64_t>{-1, 0};
    }
    // Formats the highlighter laid over the document, in document positions.
    int colouredBlocks() const {
        int count = 0;
        QTextDocument* document = page.view->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // These are the layout's overlay formats, which are separate from the character
            // formats stored in the document. Blocks are counted, not ranges, so two ranges in one
            // block still count once.
            if (!block.layout()->formats().isEmpty()) ++count;
        }
        return count;
    }
};

TEST(SummaryTranslationReveal, OnlyTheAddedStretchFadesInAndItsColourGoesAfterTheFade) {
    RevealPage shown(QStringLiteral("One"));
    ASSERT_TRUE(shown.reveal);
    EXPECT_EQ(shown.range().first, -1);
    EXPECT_EQ(shown.colouredBlocks(), 0);
    const int undo = shown.page.view->undoCount();

    shown.page.setMarkdown(QStringLiteral("One\n\nTwo"));
    // The plain text is "One\nTwo": the break sits at position 3 and "Two" at 4 to 6, so the added
    // stretch starts at 3 and is 4 long.
    EXPECT_EQ(shown.range(), (std::pair<std::int64_t, std::int64_t>{3, 4}));
    EXPECT_EQ(shown.reveal->colour().alphaF(), 0);
    EXPECT_EQ(shown.colouredBlocks(), 1);  // the line break itself takes no colour
    // Position 4 is the start of "Two". Its block's own text colour is the strength the fade
    // climbs towards.
    const double base =
        shown.page.view->document()->findBlock(4).charFormat().foreground().color().alphaF();
    shown.page.harness.executor().advance(0.08);
    // Half of the 0.16 s has passed, yet the colour is at 0.75 of its strength, not 0.5: the fade
    // eases out, as 1 - (1 - 0.5)² gives.
    EXPECT_NEAR(shown.reveal->colour().alphaF(), 0.75 * base, 0.01);
    shown.page.harness.executor().advance(0.08);
    EXPECT_EQ(shown.range().first, -1);
    EXPECT_EQ(shown.colouredBlocks(), 0);
    EXPECT_EQ(shown.page.harness.executor().timerCount(), 0u);
    EXPECT_EQ(shown.page.plainText(), QStringLiteral("One\nTwo"));
    EXPECT_EQ(shown.page.view->undoCount(), undo);
    EXPECT_EQ(shown.page.edits->count(), 0);
}

TEST(SummaryTranslationReveal, NothingFadesForEqualOrShortenedTextOrWithoutMotion) {
    RevealPage shown(QStringLiteral("One two"));
    ASSERT_TRUE(shown.reveal);
    shown.reveal->reveal(shown.page.plainText(), true);
    EXPECT_EQ(shown.range().first, -1);

    shown.page.setMarkdown(QStringLiteral("One"));
    EXPECT_EQ(shown.range().first, -1);

    // " more" is new, so a fade is running here; without one, turning motion off below would have
    // nothing to end.
    shown.page.setMarkdown(QStringLiteral("One more"));
    EXPECT_NE(shown.range().first, -1);
    // Motion turned off ends the fade at once, and the next change is shown as it is.
    shown.page.surface->setRevealChanges(false);
    EXPECT_EQ(shown.range().first, -1);
    EXPECT_EQ(shown.colouredBlocks(), 0);
    shown.page.setMarkdown(QStringLiteral("One more time"));
    EXPECT_EQ(shown.range().first, -1);
    EXPECT_EQ(shown.page.harness.executor().timerCount(), 0u);
}

TEST(SummaryTranslationReveal, ASecondRevealTakesTheFirstOnesColourOff) {
    RevealPage shown(QStringLiteral("First\n\nSecond"));
    ASSERT_TRUE(shown.reveal);
    shown.page.setMarkdown(QStringLiteral("Changed\n\nSecond"));
    EXPECT_EQ(shown.range(), (std::pair<std::int64_t, std::int64_t>{0, 7}));
    shown.page.setMarkdown(QStringLiteral("Changed\n\nSecond!"));
    // No time has passed since the first change, so its fade is still running and has to be
    // replaced, not merged. "Changed\nSecond" is 14 characters long, which puts the "!" at 14.
    EXPECT_EQ(shown.range(), (std::pair<std::int64_t, std::int64_t>{14, 1}));
    EXPECT_EQ(shown.colouredBlocks(), 1);
    EXPECT_FALSE(shown.page.view->document()->begin().layout()->formats().size());
    shown.page.harness.executor().advance(0.2);
    EXPECT_EQ(shown.colouredBlocks(), 0);
}

TEST(SummaryTranslationReveal, TheReadersSelectionMovesWithTheChange) {
    RevealPage shown(QStringLiteral("the quick fox"));
    ASSERT_TRUE(shown.reveal);
    shown.page.select(11, 2);  // "ox"
    shown.page.setMarkdown(QStringLiteral("the slow fox"));
    // "quick" became "slow", one character shorter, so the selected "ox" moves from 11 to 10 and
    // keeps its length.
    EXPECT_EQ(shown.page.view->selection().location, 10);
    EXPECT_EQ(shown.page.view->selection().length, 2);
}

}  // namespace
}  // namespace OrvoUI::Screens
