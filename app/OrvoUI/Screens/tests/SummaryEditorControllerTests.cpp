/*
 * Drives the controller through a live editor page, or a bare QML object, and checks the style,
 * visibility and anchor it publishes. The usual path is to set the markdown, select, scroll where
 * needed, and call refresh() so that the controller reads the view again before the checks.
 * Selections count positions in the rendered text, not in the markdown. The scrolling tests share
 * a fixture whose text is taller than its window.
 */
#include "OrvoUI/Screens/tests/SummaryEditorTestPage.h"

#include <QMetaMethod>
#include <QRectF>

#include <gtest/gtest.h>

#include <vector>

namespace OrvoUI::Screens {
namespace {

using testing::EditorPage;
using testing::EditorPageOptions;

// Goes through the meta-object because QQuickItem itself has no positionToRectangle. The result is
// in the edit's own coordinates, so scrolling the area does not change it.
QRectF caretRectangle(QQuickItem* edit, int position) {
    QRectF rect;
    QMetaObject::invokeMethod(edit, "positionToRectangle", Q_RETURN_ARG(QRectF, rect),
                              Q_ARG(int, position));
    return rect;
}

// Counts every notification of the controller's properties.
struct ControllerNotifications {
    // Starts at propertyOffset() to leave out inherited properties. Counting begins here, so
    // earlier notifications are missed, and a signal shared by two properties counts twice;
    // total() is thus meaningful mainly as zero or not zero.
    explicit ControllerNotifications(SummaryEditorController* controller) {
        const QMetaObject* meta = controller->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaMethod signal = meta->property(i).notifySignal();
            spies.push_back(std::make_unique<QSignalSpy>(controller, signal));
        }
    }
    int total() const {
        int count = 0;
        for (const auto& spy : spies) count += spy->count();
        return count;
    }
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

TEST(SummaryEditorController, ReadsTheBlockStyleOfTheParagraphAtTheCaret) {
    struct Case {
        const char* markdown;
        int caret;
        const char* style;
    };
    const Case cases[] = {
        {"plain", 2, "body"},         {"# One", 2, "heading1"},      {"## Two", 2, "heading2"},
        {"#### Four", 2, "heading3"}, {"- a\n  - b", 7, "bullet"},   {"> 3. x", 4, "numbered"},
        {"> said", 3, "quote"},       {"```\ncode\n```", 2, "code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        EditorPage page;
        ASSERT_TRUE(page.ready());
        page.setMarkdown(c.markdown);
        // Markers such as "# " take no position in the rendered text, so a fixed caret could lie
        // past its end; the clamp keeps it inside.
        page.select(std::min(c.caret, page.view->length()), 0);
        page.controller->refresh();
        EXPECT_EQ(page.controller->style(), c.style) << page.plainText().toStdString();
        EXPECT_TRUE(page.controller->selectionVisible());
    }
}

TEST(SummaryEditorController, ACaretReadsTheTypingStateAndASelectionItsFirstCharacter) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown("**b**plain");
    page.select(3, 0);
    page.controller->refresh();
    EXPECT_FALSE(page.controller->bold());
    // With no selection the key changes only the state for the next typed character, so bold()
    // turns true while the markdown stays the same.
    page.harness.key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(page.controller->bold());
    EXPECT_EQ(page.markdown(), "**b**plain");
    // Covers "bpla": only the first character is bold, and that one decides the reading.
    page.select(0, 4);
    page.controller->refresh();
    EXPECT_TRUE(page.controller->bold());
    EXPECT_EQ(page.controller->selectionLocation(), 0);
    EXPECT_EQ(page.controller->selectionLength(), 4);
    const QPointF corner = page.edit->mapToItem(page.area, caretRectangle(page.edit, 0).topLeft());
    EXPECT_EQ(page.controller->selectionAnchor(), corner);
}

class ControllerScrolled : public ::testing::Test {
  protected:
    void SetUp() override {
        page = std::make_unique<EditorPage>(EditorPageOptions{.height = 200});
        ASSERT_TRUE(page->ready());
        QString many;
        // The number is padded to two digits so that every paragraph has the same length, which
        // lineStart() relies on: paragraph 10 starts at 80.
        for (int i = 0; i < 40; ++i)
            many += QStringLiteral("Line %1\n\n").arg(i, 2, 10, QChar('0'));
        page->setMarkdown(many);
    }
    // The position of the start of paragraph `line`: "Line nn" and a separator each.
    static int lineStart(int line) { return line * 8; }
    std::unique_ptr<EditorPage> page;
};

TEST_F(ControllerScrolled, ASelectionStartingAboveTheViewAnchorsAtItsFirstVisibleCharacter) {
    // The selection runs from 40 to 96 and the view is scrolled to paragraph 10, so its start is
    // above the view and its end inside.
    const QRectF tenth = caretRectangle(page->edit, lineStart(10));
    page->select(lineStart(5), lineStart(12) - lineStart(5));
    page->area->setProperty("contentY", tenth.y());
    page->controller->refresh();
    EXPECT_TRUE(page->controller->selectionVisible());
    EXPECT_GE(page->controller->selectionAnchor().y(), 0);
    EXPECT_LT(page->controller->selectionAnchor().y(), 30);
}

TEST_F(ControllerScrolled, ASelectionOutOfViewIsNotVisible) {
    page->select(lineStart(2), 4);
    page->area->setProperty("contentY", caretRectangle(page->edit, lineStart(30)).y());
    page->controller->refresh();
    EXPECT_FALSE(page->controller->selectionVisible());
    // Mapped after scrolling. With no selected character in view, the anchor falls back to the
    // selection's start, outside the viewport.
    const QPointF first =
        page->edit->mapToItem(page->area, caretRectangle(page->edit, lineStart(2)).topLeft());
    EXPECT_EQ(page->controller->selectionAnchor(), first);
}

TEST_F(ControllerScrolled, AnAnchorWithinTwelvePixelsOfTheLowerEdgeIsNotVisible) {
    const QRectF line = caretRectangle(page->edit, lineStart(20));
    struct Case {
        double fromLowerEdge;
        bool visible;
    };
    for (const Case c : {Case{20, true}, Case{6, false}}) {
        // Set after select(), so this scroll position is the one that counts. For 20 the line
        // lands at 180 and shows; for 6 it lands at 194, past the limit of 188.
        page->select(lineStart(20), 0);
        // The text lies on the document's paper, below the page's top.
        page->area->setProperty("contentY", page->edit->y() + line.y() - (200 - c.fromLowerEdge));
        page->controller->refresh();
        EXPECT_NEAR(page->controller->selectionAnchor().y(), 200 - c.fromLowerEdge, 0.5);
        EXPECT_EQ(page->controller->selectionVisible(), c.visible) << c.fromLowerEdge;
    }
}

TEST_F(ControllerScrolled, ASecondRefreshNotifiesNothing) {
    page->select(lineStart(3), 5);
    page->controller->refresh();
    // Created after the first refresh, which may notify, so only the second one is counted.
    ControllerNotifications notifications(page->controller);
    page->controller->refresh();
    EXPECT_EQ(notifications.total(), 0);
}

TEST(SummaryEditorController, WithoutAWindowKeepsTheAnchorAndUpdatesTheRest) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.Screens
        QtObject {
            id: root
            property TextEdit edit: TextEdit { text: "some text" }
            property SummaryTextView view: SummaryTextView { textEdit: root.edit }
            property SummaryEditorController controller: SummaryEditorController { view: root.view }
        })");
    ASSERT_NE(root, nullptr);
    auto* view = root->property("view").value<SummaryTextView*>();
    auto* controller = root->property("controller").value<SummaryEditorController*>();
    view->select({2, 3});
    controller->refresh();
    EXPECT_EQ(controller->selectionLocation(), 2);
    EXPECT_EQ(controller->selectionLength(), 3);
    EXPECT_FALSE(controller->selectionVisible());
    EXPECT_EQ(controller->selectionAnchor(), QPointF());
}

}  // namespace
}  // namespace OrvoUI::Screens
