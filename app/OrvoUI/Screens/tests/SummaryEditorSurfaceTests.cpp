/*
 * Checks how the editing surface keeps its markdown, the rendered text, the undo stack and its
 * signals in step. Input comes from two sides: keys sent to the window, and markdown set by the
 * owner through setMarkdown(). The tests then compare the stored markdown with the text on screen
 * and count edits, selection reports and refusals with the page's spies. A spy is cleared before
 * the step under test where earlier steps could have added to it. The last tests check object and
 * accessible names.
 */
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Screens/tests/SummaryEditorTestPage.h"

#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using testing::EditorPage;

TEST(SummaryEditorSurface, TypingWritesTheBindingOnceBeforeTheSelectionReport) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown("Hello");
    page.select(5, 0);
    std::vector<std::string> events;
    QObject::connect(page.surface, &SummaryEditorSurface::edited, [&](const QString& markdown) {
        events.push_back("edit " + markdown.toStdString());
    });
    QObject::connect(page.surface, &SummaryEditorSurface::selectionReported,
                     [&](int, int, const QString&) { events.push_back("selection"); });
    // Sent with QTest directly and not followed by settle(), so the state between the key and the
    // queued work can be seen: the edit is already written, while the selection report waits for
    // runQueued().
    QTest::keyClick(page.harness.window(), 'x');
    ASSERT_EQ(events, std::vector<std::string>{"edit Hellox"});
    page.harness.executor().runQueued();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[1], "selection");
    EXPECT_EQ(std::count(events.begin(), events.end(), "edit Hellox"), 1);

    // The owner's echo of the edit renders nothing and moves nothing.
    const double contentY = page.area->property("contentY").toDouble();
    // Setting the markdown the surface already holds must not count as a replacement: the caret
    // stays at 6 and the latest undo step is still "Typing".
    page.surface->setMarkdown(QStringLiteral("Hellox"));
    page.harness.settle();
    EXPECT_EQ(page.area->property("contentY").toDouble(), contentY);
    EXPECT_EQ(page.view->selection().location, 6);
    EXPECT_EQ(page.plainText(), "Hellox");
    EXPECT_EQ(page.view->undoText(), "Typing");
}

TEST(SummaryEditorSurface, TypingIsOneCoalescedUndoStepThatWritesTheBindingBack) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown("Hello");
    page.select(5, 0);
    page.harness.type("abc");
    EXPECT_EQ(page.markdown(), "Helloabc");
    // Three keys make one step, so a single undo removes "abc" and puts the caret back at 5.
    EXPECT_EQ(page.view->undoCount(), 1);
    page.harness.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(page.markdown(), "Hello");
    EXPECT_EQ(page.view->selection().location, 5);
    page.harness.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(page.markdown(), "Helloabc");
}

TEST(SummaryEditorSurface, ASelectionIsReportedInMarkdownTerms) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown("# Title\n\nsome **bold** words");
    page.reports->clear();
    // In the rendered text "bold" starts at 11: five for "Title", one for the paragraph separator,
    // five for "some ". In the markdown it starts at 16, because "# ", the second newline and the
    // opening "**" count too. The length stays 4, without the markers.
    page.select(11, 4);
    ASSERT_GE(page.reports->count(), 1);
    const auto report = page.reports->last();
    EXPECT_EQ(report.at(2).toString(), "bold");
    EXPECT_EQ(report.at(0).toInt(), 16);
    EXPECT_EQ(report.at(1).toInt(), 4);
}

TEST(SummaryEditorSurface, AnOwnerSetMarkdownIsOneReplaceStepAndTheFirstFillNone) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown("first text");
    // The first fill leaves nothing to undo, so the user cannot step back to an empty document.
    EXPECT_EQ(page.view->undoCount(), 0);
    page.select(8, 0);
    page.setMarkdown("second");
    EXPECT_EQ(page.view->undoText(), "Replace text");
    // The caret stays where it was, or at the end of shorter text.
    EXPECT_EQ(page.view->selection().location, 6);
    // Clears the earlier edits so that the count shows the undo alone, which must report once for
    // the owner to learn of the restored text.
    page.edits->clear();
    page.harness.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(page.markdown(), "first text");
    EXPECT_EQ(page.edits->count(), 1);
    EXPECT_EQ(page.plainText(), "first text");
}

TEST(SummaryEditorSurface, AnEditPastTheLimitIsRevertedWithTheCaretRestored) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    // Exactly at the limit, so one more character is already too many. The key gives one refusal
    // and no edit, and both the markdown and the visible text keep their length.
    const std::string full(Model::SummaryDocument::maximumCharacters, 'a');
    page.setMarkdown(QString::fromStdString(full));
    page.select(10, 0);
    page.edits->clear();
    QTest::keyClick(page.harness.window(), 'b');
    page.harness.settle();
    EXPECT_EQ(page.edits->count(), 0);
    EXPECT_EQ(page.refusals->count(), 1);
    EXPECT_EQ(page.markdown().size(), static_cast<qsizetype>(full.size()));
    EXPECT_EQ(page.plainText().size(), static_cast<qsizetype>(full.size()));
    EXPECT_EQ(page.view->selection().location, 10);
}

TEST(SummaryEditorSurface, TypedMarkupIsStoredAsText) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown("text");
    page.select(4, 0);
    page.harness.type("<b>");
    // Checks that the stored form passes isSafe() without fixing how the characters are escaped,
    // while the editor still shows them as typed.
    EXPECT_TRUE(Model::SummaryDocument::isSafe(page.markdown().toStdString()));
    EXPECT_EQ(page.plainText(), "text<b>");
}

TEST(SummaryEditorSurface, ALinkClickOpensNothing) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown("[site](https://example.com)");
    QSignalSpy links(page.edit, SIGNAL(linkActivated(QString)));
    // The point is in the edit's coordinates and is mapped to the scene, which is where the window
    // takes its clicks.
    QTest::mouseClick(static_cast<QWindow*>(page.harness.window()), Qt::LeftButton, Qt::NoModifier,
                      page.edit->mapToScene(QPointF(26, 30)).toPoint());
    page.harness.settle();
    EXPECT_EQ(page.markdown(), "[site](https://example.com)");
    EXPECT_EQ(page.edits->count(), 0);
}

TEST(SummaryEditorSurface, AReadOnlyViewKeepsItsReadingPositionAndRecordsNoUndo) {
    EditorPage page({.editable = false, .primary = false, .height = 120});
    ASSERT_TRUE(page.ready());
    QString many;
    for (int i = 0; i < 60; ++i) many += QStringLiteral("Paragraph %1\n\n").arg(i);
    page.setMarkdown(many);
    // The window is only 120 high, so sixty paragraphs leave room to scroll this far. The second
    // markdown differs only at its end, and the position must stay exactly the same.
    page.area->setProperty("contentY", 300);
    page.setMarkdown(many + "More");
    EXPECT_EQ(page.area->property("contentY").toDouble(), 300);
    // On an editable page the second setMarkdown() would add a "Replace text" step; a read-only
    // one records none.
    EXPECT_EQ(page.view->undoCount(), 0);
}

TEST(SummaryEditorSurface, NamesTheViewsForAccessibility) {
    struct Case {
        bool primary;
        const char* textName;
        const char* viewportName;
        const char* accessibleName;
    };
    const Case cases[] = {
        {true, "summary.markdownEditor", "summary.documentViewport", "Summary document"},
        {false, "summary.translationText", "summary.translationViewport", "Translated summary"},
    };
    for (const Case& c : cases) {
        EditorPage page({.editable = c.primary, .primary = c.primary});
        // EditorPage finds its items by these same object names, so a wrong name already fails
        // here.
        ASSERT_TRUE(page.ready()) << c.textName;
        EXPECT_EQ(page.edit->objectName(), c.textName);
        EXPECT_EQ(page.area->objectName(), c.viewportName);
        EXPECT_EQ(Testing::accessibleName(page.edit), c.accessibleName);
    }
}

TEST(SummaryEditorSurface, TheProposalViewIsCalledAIProposal) {
    // Loaded directly because EditorPageOptions has no identifier. The identifier gives the text
    // item its object name, and the accessible name differs from that of the translation, which is
    // not a primary document either.
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        import Orvo.Screens
        SummaryEditorArea {
            width: 300; height: 200
            editable: false; primaryDocument: false; documentCanvas: false
            identifier: AccessibilityID.summaryProposalText
        })"),
              nullptr);
    QQuickItem* edit = harness.findItem("summary.proposalText");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(Testing::accessibleName(edit), "AI proposal");
}

}  // namespace
}  // namespace OrvoUI::Screens
