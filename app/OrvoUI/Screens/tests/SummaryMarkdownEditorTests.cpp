// The summary editor view over a bare editor: the selection toolbar, the
// formatting shelf, the edit lock, the read-only uses, the keyboard path,
// and its pictures in light and dark.

#include "OrvoUI/Screens/Summary/SummaryEditorController.h"
#include "OrvoUI/Screens/Summary/SummaryEditorRules.h"
#include "OrvoUI/Screens/Summary/SummaryEditorSurface.h"
#include "OrvoUI/Screens/Summary/SummaryTextView.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/TemporaryFolder.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace OrvoUI::Screens {
namespace {

// The tests find their places by searching for phrases of this text, so rewording it moves or
// loses them. It holds one of each thing they need: strong text, a fourth-level heading, plain
// paragraphs and a list.
const QString sample = QStringLiteral(
    "# Launch review\n\nWe agreed to **ship the beta** on Friday and keep the old importer for one "
    "more release.\n\n#### Risks\n\nThe sync service still drops long uploads.\n\n- Mia writes "
    "the release note\n- Jon checks the installer");

// The sample and `paragraphs` more: taller than a view 300 points high.
QString longerSample(int paragraphs) {
    // The added paragraphs are numbered from 0, so longerSample(30) ends with Paragraph 29. The
    // sample stays at the top, and its phrases keep their offsets.
    QString longer = sample;
    for (int i = 0; i < paragraphs; ++i)
        longer += QStringLiteral("\n\nParagraph %1 adds a little more to the notes.").arg(i);
    return longer;
}

struct EditorViewOptions {
    bool editable = true;
    bool assistance = true;
    QString identifier{};
    int width = 600;
    int height = 420;
    // Shortcuts of the app's own in the scene, counted in `ran`.
    QString appShortcuts{};
};

class EditorView {
  public:
    // Loads the editor in a plain scene and picks up the objects behind it. Each arg() call fills
    // the lowest-numbered marker left, so the calls must follow %1 to %6 even though %6 stands
    // above %3 in the text. Any step that fails returns early and leaves pointers null, which is
    // why tests assert ready() first.
    explicit EditorView(EditorViewOptions options = {}) {
        const QString qml = QStringLiteral(R"(
            import QtQuick
            import Orvo.Screens
            Item {
                id: scene
                width: %1; height: %2
                property int refined: 0
                property int ran: 0
                Shortcut {
                    context: Qt.ApplicationShortcut
                    sequences: [%6]
                    onActivated: scene.ran += 1
                }
                SummaryMarkdownEditor {
                    anchors.fill: parent
                    editable: %3
                    hasAssistance: %4
                    identifier: "%5"
                    onAssistance: parent.refined += 1
                }
            })")
                                .arg(options.width)
                                .arg(options.height)
                                .arg(options.editable ? "true" : "false")
                                .arg(options.assistance ? "true" : "false")
                                .arg(options.identifier)
                                .arg(options.appShortcuts);
        holder = qobject_cast<QQuickItem*>(harness.loadInline(qml.toUtf8()));
        if (!holder || holder->childItems().isEmpty()) return;
        // The editor is the first child item although the Shortcut is declared before it: a
        // Shortcut is no visual item and doesn't appear in childItems().
        editor = holder->childItems().front();
        auto* area = editor->property("area").value<QQuickItem*>();
        if (!area) return;
        edit = area->property("textEdit").value<QQuickItem*>();
        surface = area->property("surface").value<SummaryEditorSurface*>();
        view = area->property("textView").value<SummaryTextView*>();
        controller = area->property("controller").value<SummaryEditorController*>();
        if (!surface) return;
        // The executor is set before the text, so that whatever the surface puts off runs on the
        // harness's turns, where settle() can wait for it.
        surface->setExecutor(&harness.executor());
        surface->setMarkdown(sample);
        // Tests start with the keys in the text and a caret, not a selection.
        edit->forceActiveFocus();
        harness.settle();
    }

    bool ready() const { return editor && edit && surface && view && controller; }
    // Selects through the view, without mouse or keys, and settles so that the toolbar has moved
    // before it is checked. Location and length count in the displayed text, and a length of 0 is
    // a caret.
    void select(int location, int length) {
        view->select({location, length});
        harness.settle();
    }
    // The offset of `text` in the displayed text.
    int offset(const QString& text) const {
        // The displayed text has no Markdown marks, so "ship the beta" is found without its
        // asterisks. The first match wins, and a phrase that isn't there gives -1.
        return edit->property("text").toString().indexOf(text);
    }
    QQuickItem* item(const char* name) const { return harness.findItem(QLatin1String(name)); }
    // Needs the toolbar to exist even while hidden, since the item isn't checked for null.
    bool toolbarShown() const { return item("summary.selectionToolbar")->isVisible(); }
    // Both conditions count, because a closing shelf is disabled at once but can stay visible
    // while it fades.
    bool shelfShown() const {
        QQuickItem* shelf = item("summary.formatPanel");
        return shelf->isVisible() && shelf->isEnabled();
    }
    bool prop(const char* name) const { return editor->property(name).toBool(); }

    Testing::QmlHarness harness;
    // These point into the scene held by the harness above and are good only as long as this page
    // lives.
    QQuickItem* holder = nullptr;
    QQuickItem* editor = nullptr;
    QQuickItem* edit = nullptr;
    SummaryEditorSurface* surface = nullptr;
    SummaryTextView* view = nullptr;
    SummaryEditorController* controller = nullptr;
};

TEST(SummaryMarkdownEditor, TheToolbarFollowsAVisibleSelectionAtTheRulesCentre) {
    EditorView page;
    ASSERT_TRUE(page.ready());
    EXPECT_EQ(page.editor->objectName(), QStringLiteral("summary.documentCanvas"));
    EXPECT_FALSE(page.toolbarShown());  // a caret

    page.select(page.offset(QStringLiteral("ship the beta")), 13);
    ASSERT_TRUE(page.toolbarShown());
    QQuickItem* toolbar = page.item("summary.selectionToolbar");
    // The expected place is computed by the same rules from the view's real size, 600 by 420 by
    // default, and the mode, so the test checks that the QML follows the rules and doesn't repeat
    // their numbers. The last argument is true when editing is locked.
    const QPointF centre =
        SummaryEditorRules::toolbarCentre(page.controller->selectionAnchor(), 600, 420, false);
    EXPECT_DOUBLE_EQ(toolbar->x() + toolbar->width() / 2, centre.x());
    EXPECT_DOUBLE_EQ(toolbar->y() + toolbar->height() / 2, centre.y());
    EXPECT_TRUE(page.item("summary.stylePicker")->isVisible());
    EXPECT_TRUE(page.item("summary.selectionRefine")->isVisible());

    // The same place with length 0: the toolbar depends on there being a selection, not on where
    // the caret is.
    page.select(page.offset(QStringLiteral("ship the beta")), 0);
    EXPECT_FALSE(page.toolbarShown());
}

// A selection dragged from the end of a heading starts with the heading's
// invisible line end; its toolbar, full or only "Refine", stands by the
// text it shows, not over the heading at that line end.
TEST(SummaryMarkdownEditor, TheToolbarStandsByTheSelectedTextInBothModes) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "viewing" : "editing");
        EditorView page;
        ASSERT_TRUE(page.ready());
        if (locked) page.harness.click(page.item("summary.editMode"));
        ASSERT_EQ(page.prop("editingLocked"), locked);
        const int text = page.offset(QStringLiteral("The sync"));
        // First the plain case: the 8 characters of "The sync" alone, whose anchor is what the
        // longer selection has to match.
        page.select(text, 8);
        ASSERT_TRUE(page.toolbarShown());
        const QPointF byText = page.controller->selectionAnchor();

        // Starts right after the 5 letters of "Risks" and ends where the first selection did, at
        // text + 8, so the length is that end minus the new start. The only addition is the line
        // end between heading and paragraph, and it must not move the anchor.
        page.select(page.offset(QStringLiteral("Risks")) + 5,
                    text + 8 - page.offset(QStringLiteral("Risks")) - 5);
        ASSERT_TRUE(page.toolbarShown());
        EXPECT_EQ(page.controller->selectionAnchor(), byText);
        QQuickItem* toolbar = page.item("summary.selectionToolbar");
        const QPointF centre = SummaryEditorRules::toolbarCentre(byText, 600, 420, locked);
        EXPECT_DOUBLE_EQ(toolbar->x() + toolbar->width() / 2, centre.x());
        EXPECT_DOUBLE_EQ(toolbar->y() + toolbar->height() / 2, centre.y());
    }
}

// Scrolled so that the top edge cuts through the selection's first line,
// the toolbar stands by its next line, inside the view, and does not go.
TEST(SummaryMarkdownEditor, ASelectionCutByTheTopEdgeKeepsItsToolbarInView) {
    EditorView page({.height = 300});
    ASSERT_TRUE(page.ready());
    page.surface->setMarkdown(longerSample(30));
    page.harness.settle();
    const int from = page.offset(QStringLiteral("Paragraph 3 "));
    const int to = page.offset(QStringLiteral("Paragraph 6 "));
    auto* area = page.editor->property("area").value<QQuickItem*>();
    // Where a selection's anchor lies in the scrolled content.
    const auto contentAnchor = [&] {
        return page.controller->selectionAnchor() +
               QPointF(0, area->property("contentY").toDouble());
    };
    // Paragraph 4 holds the second line of the long selection made next. Selecting it alone first
    // records the anchor that the toolbar should move on to.
    page.select(page.offset(QStringLiteral("Paragraph 4 ")), 9);
    const QPointF secondLine = contentAnchor();
    page.select(from, to - from);
    const QPointF firstLine = contentAnchor();

    // The first line's top 4 points above the view.
    area->setProperty("contentY", firstLine.y() + 4);
    page.harness.settle();
    ASSERT_TRUE(page.toolbarShown());
    EXPECT_EQ(contentAnchor(), secondLine);
    const QPointF anchor = page.controller->selectionAnchor();
    QQuickItem* toolbar = page.item("summary.selectionToolbar");
    EXPECT_GE(toolbar->y(), 0);
    // The centre stands 28 above the anchor but never closer than 30 to the top edge: an anchor at
    // 100 gives 72, while one at 40 would give 12 and is held to 30.
    EXPECT_NEAR(toolbar->y() + toolbar->height() / 2, std::max(anchor.y() - 28, 30.0), 0.5);
}

TEST(SummaryMarkdownEditor, ASelectionScrolledAwayOrNearTheBottomShowsNoToolbar) {
    EditorView page({.height = 300});
    ASSERT_TRUE(page.ready());
    page.surface->setMarkdown(longerSample(30));
    page.harness.settle();
    page.select(page.offset(QStringLiteral("ship the beta")), 13);
    ASSERT_TRUE(page.toolbarShown());
    auto* area = page.editor->property("area").value<QQuickItem*>();
    const QPointF anchor = page.controller->selectionAnchor();

    // Scrolled so that the line sits 6 points above the bottom edge.
    area->setProperty("contentY", anchor.y() - 294);
    page.harness.settle();
    EXPECT_NEAR(page.controller->selectionAnchor().y(), 294, 0.5);
    EXPECT_FALSE(page.toolbarShown());

    // Back where the line is in view: the toolbar follows it.
    area->setProperty("contentY", anchor.y() - 150);
    page.harness.settle();
    ASSERT_TRUE(page.toolbarShown());
    QQuickItem* toolbar = page.item("summary.selectionToolbar");
    EXPECT_NEAR(toolbar->y() + toolbar->height() / 2, 150 - 28, 0.5);

    // Scrolled past it.
    area->setProperty("contentY", anchor.y() + 200);
    page.harness.settle();
    EXPECT_FALSE(page.toolbarShown());
}

TEST(SummaryMarkdownEditor, TheShelfReplacesTheToolbarUntilTheSelectionMovesElsewhere) {
    EditorView page;
    ASSERT_TRUE(page.ready());
    const int at = page.offset(QStringLiteral("ship the beta"));
    page.select(at, 4);
    page.harness.click(page.item("summary.stylePicker"));
    EXPECT_TRUE(page.shelfShown());
    EXPECT_FALSE(page.toolbarShown());
    EXPECT_TRUE(page.edit->hasActiveFocus());  // a click leaves the keys in the text

    // Extending forwards keeps the location, and the shelf stays.
    page.select(at, 13);
    EXPECT_TRUE(page.shelfShown());
    EXPECT_FALSE(page.toolbarShown());

    // A new selection elsewhere closes it, and the toolbar shows for it.
    page.select(page.offset(QStringLiteral("sync service")), 4);
    EXPECT_FALSE(page.prop("formattingOpen"));
    // Only the enabled state is checked, since without reduced motion the shelf may still be
    // fading out and count as visible.
    EXPECT_FALSE(page.item("summary.formatPanel")->isEnabled());
    EXPECT_TRUE(page.toolbarShown());
}

TEST(SummaryMarkdownEditor, ExactlyOneStyleIsCurrentAndAFourthLevelHeadingIsASubheading) {
    EditorView page;
    ASSERT_TRUE(page.ready());
    // A caret two letters into the fourth-level heading; no selection is needed to know the
    // current style.
    page.select(page.offset(QStringLiteral("Risks")) + 2, 0);
    page.editor->setProperty("formattingOpen", true);
    page.harness.settle();
    // Counted over the whole list, so that neither a missing highlight nor a second one can pass.
    // The title check inside the loop then says which cell it was.
    int current = 0;
    for (const SummaryBlockStyleFace& entry : SummaryEditorRules::blockStyleList()) {
        const QString style = entry.style;
        QQuickItem* cell = page.harness.findItem(QStringLiteral("summary.style.") + style);
        ASSERT_TRUE(cell) << style.toStdString();
        if (cell->property("current").toBool()) {
            ++current;
            EXPECT_EQ(entry.title, QStringLiteral("Subheading"));
        }
    }
    EXPECT_EQ(current, 1);
}

TEST(SummaryMarkdownEditor, NumberedListAppliesToTheSelectionAndClosesTheShelf) {
    EditorView page;
    ASSERT_TRUE(page.ready());
    const int first = page.offset(QStringLiteral("The sync service"));
    // Only the first five characters are selected, yet the whole paragraph must become the list
    // item, because a style applies to blocks and not to the selected letters.
    page.select(first, 5);
    page.editor->setProperty("formattingOpen", true);
    page.harness.settle();
    page.harness.click(page.item("summary.style.numbered"));
    EXPECT_FALSE(page.prop("formattingOpen"));
    EXPECT_TRUE(page.surface->markdown().contains(
        QStringLiteral("1. The sync service still drops long uploads.")))
        << page.surface->markdown().toStdString();
    EXPECT_EQ(page.controller->style(), QStringLiteral("numbered"));
    EXPECT_TRUE(page.edit->hasActiveFocus());
}

TEST(SummaryMarkdownEditor, BoldShowsOnInStrongTextAndTheOthersOff) {
    EditorView page;
    ASSERT_TRUE(page.ready());
    // The three letters of "the" in the middle of the strong phrase, so the text on both sides is
    // strong too and taking the mark off has to split it.
    page.select(page.offset(QStringLiteral("the beta")), 3);
    ASSERT_TRUE(page.controller->bold());
    for (const char* key : {"bold", "italic", "strike", "code"}) {
        SCOPED_TRACE(key);
        QQuickItem* button = page.harness.findItem(QStringLiteral("summary.format.") + key);
        ASSERT_TRUE(button);
        const bool on = QLatin1String(key) == QLatin1String("bold");
        EXPECT_EQ(button->property("accessibleValue").toString(),
                  on ? QStringLiteral("On") : QStringLiteral("Off"));
        // The same state is asked of Qt's accessibility layer, because a screen reader reads
        // checked and selected from there and not from the QML property. Qt keeps the interface,
        // so it isn't deleted here.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->state().checked, on);
        EXPECT_EQ(accessible->state().selected, on);
    }

    // B takes the mark off the selected part.
    const QString before = page.surface->markdown();
    page.harness.click(page.item("summary.format.bold"));
    EXPECT_FALSE(page.controller->bold());
    EXPECT_NE(page.surface->markdown(), before);
    EXPECT_EQ(page.item("summary.format.bold")->property("accessibleValue").toString(),
              QStringLiteral("Off"));
}

TEST(SummaryMarkdownEditor, LockingClosesTheShelfKeepsTheSelectionAndOffersOnlyRefine) {
    EditorView page;
    ASSERT_TRUE(page.ready());
    const int at = page.offset(QStringLiteral("old importer"));
    page.select(at, 12);
    // The shelf is opened first so that locking has something to close. The toolbar can come back
    // only once the shelf is gone.
    page.editor->setProperty("formattingOpen", true);
    page.harness.settle();
    ASSERT_TRUE(page.shelfShown());

    page.harness.click(page.item("summary.editMode"));
    EXPECT_TRUE(page.prop("editingLocked"));
    EXPECT_FALSE(page.prop("formattingOpen"));
    EXPECT_EQ(page.view->selection().location, at);
    EXPECT_EQ(page.view->selection().length, 12);
    EXPECT_TRUE(page.edit->hasActiveFocus());
    EXPECT_FALSE(page.view->editable());
    ASSERT_TRUE(page.toolbarShown());
    EXPECT_FALSE(page.item("summary.stylePicker")->isVisible());
    EXPECT_FALSE(page.item("summary.format.bold")->isVisible());
    EXPECT_TRUE(page.item("summary.selectionRefine")->isVisible());
    QQuickItem* toolbar = page.item("summary.selectionToolbar");
    // With only "Refine" left the toolbar is narrower, so the locked form of the rule gives its
    // centre. A selection near a side edge would stand in a different place in the two modes.
    EXPECT_DOUBLE_EQ(
        toolbar->x() + toolbar->width() / 2,
        SummaryEditorRules::toolbarCentre(page.controller->selectionAnchor(), 600, 420, true).x());
    page.harness.click(page.item("summary.selectionRefine"));
    // The scene counts each assistance signal, so 1 also means that a single click didn't ask
    // twice.
    EXPECT_EQ(page.holder->property("refined").toInt(), 1);

    // Unlocked again: editable, the full toolbar back.
    page.harness.click(page.item("summary.editMode"));
    EXPECT_TRUE(page.view->editable());
    EXPECT_TRUE(page.item("summary.stylePicker")->isVisible());
}

// The lock changes what the text allows, not where the reader is: the page
// stays put with a caret or a selection (made either way) in view, and the
// selection keeps its anchor.
TEST(SummaryMarkdownEditor, LockingAndUnlockingLeaveThePageWhereItWas) {
    struct Case {
        const char* name;
        int length;
        bool backward;
    };
    const Case cases[] = {
        {"caret", 0, false},
        {"selection", 12, false},
        {"selection made leftwards", 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorView page({.height = 300});
        ASSERT_TRUE(page.ready());
        page.surface->setMarkdown(longerSample(40));
        page.harness.settle();
        auto* area = page.editor->property("area").value<QQuickItem*>();
        const int at = page.offset(QStringLiteral("Paragraph 20 adds"));
        // The view is called directly, because the page's own select() can't make a selection
        // whose caret is at its left end.
        page.view->select({at, c.length, c.backward});
        page.harness.settle();
        // The selected line in the middle of the viewport.
        const double line =
            area->property("contentY").toDouble() + page.controller->selectionAnchor().y();
        // Turns the line's place in the document into a scroll position that puts it at 150, half
        // of the 300 high view. There the page has no need to scroll to keep the caret in sight.
        area->setProperty("contentY", line - 150);
        page.harness.settle();
        // Read back rather than taken from the sum, so that the checks compare with where the page
        // really came to rest.
        const double contentY = area->property("contentY").toDouble();

        // The first click locks and the second unlocks, and both are held to the same starting
        // position, so a small shift in one direction can't be hidden by the way back.
        for (const bool locked : {true, false}) {
            page.harness.click(page.item("summary.editMode"));
            EXPECT_EQ(page.prop("editingLocked"), locked);
            EXPECT_DOUBLE_EQ(area->property("contentY").toDouble(), contentY) << locked;
            const SummaryTextView::Selection kept = page.view->selection();
            EXPECT_EQ(kept.location, at);
            EXPECT_EQ(kept.length, c.length);
            EXPECT_EQ(kept.backward, c.backward);
        }
    }
}

// From the keys: the capsule takes them, and one executor turn after the
// change they are back in the text, whose selection stayed.
TEST(SummaryMarkdownEditor, LockingFromTheKeysHandsThemBackToTheTextOneTurnLater) {
    EditorView page;
    ASSERT_TRUE(page.ready());
    const int at = page.offset(QStringLiteral("old importer"));
    page.select(at, 12);
    page.harness.key(Qt::Key_Tab);
    QQuickItem* capsule = page.item("summary.editMode");
    ASSERT_TRUE(capsule->hasActiveFocus());

    // Sent through QTest with only the posted events delivered, since a settle would already run
    // the executor. That makes the moment visible in which the lock has changed but the capsule
    // still has the focus.
    QTest::keyClick(page.harness.window(), Qt::Key_Space);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(page.prop("editingLocked"));
    EXPECT_TRUE(capsule->hasActiveFocus());  // not yet
    page.harness.settle();
    EXPECT_TRUE(page.edit->hasActiveFocus());
    EXPECT_EQ(page.view->selection().location, at);
    EXPECT_EQ(page.view->selection().length, 12);
    EXPECT_TRUE(page.toolbarShown());  // "Refine" only
}

// Locked, and in the read-only uses, the keys still move a caret and
// select for copying, while what is typed changes nothing.
TEST(SummaryMarkdownEditor, ALockedOrReadOnlyTextSelectsFromTheKeysAndTakesNoTyping) {
    struct Case {
        const char* name;
        bool editable;
    };
    const Case cases[] = {{"locked", true}, {"read-only", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorView page({.editable = c.editable});
        ASSERT_TRUE(page.ready());
        // The two cases reach the same state by different ways: one editor could be edited and is
        // locked now, the other was made read-only.
        if (c.editable) page.editor->setProperty("editingLocked", true);
        page.harness.settle();
        ASSERT_FALSE(page.view->editable());
        const int at = page.offset(QStringLiteral("old importer"));
        page.select(at, 0);
        page.edit->forceActiveFocus();
        page.harness.settle();

        // Three steps from the caret select "old". The word step below adds the space and gives
        // "old ", four characters.
        for (int i = 0; i < 3; ++i) page.harness.key(Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_EQ(page.view->selection().location, at);
        EXPECT_EQ(page.view->selection().length, 3);
        // On to the next word's start.
        page.harness.key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(page.edit->property("selectedText").toString().toStdString(), "old ");
        // Without Shift the selection collapses to its right end, at + 4. Two steps left with
        // Shift then select from at + 4 back to at + 2, which is "d " with the caret on the left,
        // hence `backward`.
        page.harness.key(Qt::Key_Right);
        for (int i = 0; i < 2; ++i) page.harness.key(Qt::Key_Left, Qt::ShiftModifier);
        EXPECT_EQ(page.view->selection().location, at + 2);
        EXPECT_EQ(page.view->selection().length, 2);
        EXPECT_TRUE(page.view->selection().backward);

        // Each of these would change an editable text: x replaces the selection, Backspace deletes
        // and Return splits the paragraph. Neither the Markdown nor the selection may show a trace
        // of them.
        page.harness.type(QStringLiteral("x"));
        page.harness.key(Qt::Key_Backspace);
        page.harness.key(Qt::Key_Return);
        EXPECT_EQ(page.surface->markdown(), sample);
        EXPECT_EQ(page.edit->property("selectedText").toString().toStdString(), "d ");
    }
}

// A click on the locked or read-only text gives it the focus; the app's
// shortcuts still run from there, while the text keeps Copy and Select All
// and the view swallows undo and redo. Editing, the editor keeps its keys.
TEST(SummaryMarkdownEditor, ALockedTextLetsTheAppsShortcutsThrough) {
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Keys the locked text has no use for and must leave to the app. Those in `kept` stay with the
    // text or are swallowed by the view.
    const Key passed[] = {{Qt::Key_2, ctrl},
                          {Qt::Key_K, ctrl},
                          {Qt::Key_Comma, ctrl},
                          {Qt::Key_F, ctrl | Qt::ShiftModifier},
                          {Qt::Key_M, Qt::AltModifier},
                          {Qt::Key_F10, Qt::NoModifier}};
    const Key kept[] = {{Qt::Key_C, ctrl}, {Qt::Key_A, ctrl}, {Qt::Key_Z, ctrl}, {Qt::Key_Y, ctrl}};
    // Has to list each key of both arrays. A kept key without a shortcut here would leave the
    // count alone whatever the text did, and its check would prove nothing. Ctrl+B is added for
    // the unlocked part at the end.
    const QString sequences = QStringLiteral(
        "\"Ctrl+2\", \"Ctrl+K\", \"Ctrl+,\", \"Ctrl+Shift+F\", \"Alt+M\", \"F10\", "
        "\"Ctrl+C\", \"Ctrl+A\", \"Ctrl+Z\", \"Ctrl+Y\", \"Ctrl+B\"");
    struct Case {
        const char* name;
        bool editable;
        bool locked;
    };
    const Case cases[] = {{"locked", true, true}, {"read-only", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorView page({.editable = c.editable, .appShortcuts = sequences});
        ASSERT_TRUE(page.ready());
        if (c.locked) page.editor->setProperty("editingLocked", true);
        page.harness.settle();
        ASSERT_FALSE(page.view->editable());
        // A real click, not forceActiveFocus(), because the test is about a reader who clicks into
        // the text and then uses a shortcut.
        page.harness.click(page.edit, QPointF(page.edit->width() / 2, 30));
        ASSERT_TRUE(page.edit->hasActiveFocus());

        int ran = 0;
        for (const Key& key : passed) {
            SCOPED_TRACE(
                QKeySequence(QKeyCombination(key.modifiers, key.key)).toString().toStdString());
            page.harness.key(key.key, key.modifiers);
            // Exactly one more for each key, so neither a lost shortcut nor one that ran twice
            // gets by. After the six keys the count is 6 and has to stay there.
            EXPECT_EQ(page.holder->property("ran").toInt(), ++ran);
            // Each key starts with the focus in the text, whatever the one before did to it.
            page.edit->forceActiveFocus();
            page.harness.settle();
        }
        for (const Key& key : kept) {
            SCOPED_TRACE(
                QKeySequence(QKeyCombination(key.modifiers, key.key)).toString().toStdString());
            page.harness.key(key.key, key.modifiers);
            EXPECT_EQ(page.holder->property("ran").toInt(), ran);
        }
        EXPECT_EQ(page.surface->markdown(), sample);
        // A read-only editor has no lock to take off, so the rest applies to the locked case
        // alone.
        if (!c.locked) continue;
        // Unlocked, its own keys are the editor's again.
        page.editor->setProperty("editingLocked", false);
        page.harness.settle();
        page.edit->forceActiveFocus();
        // Ctrl+A above left the whole text selected, so the word is selected anew before it is
        // made bold.
        page.select(page.offset(QStringLiteral("old")), 3);
        page.harness.key(Qt::Key_B, ctrl);
        // The app has a Ctrl+B of its own in this scene, but an editable text takes the key first:
        // the count stays at 6 and the word turns strong.
        EXPECT_EQ(page.holder->property("ran").toInt(), ran);
        EXPECT_TRUE(page.surface->markdown().contains(QStringLiteral("**old**")));
    }
}

TEST(SummaryMarkdownEditor, UnderReduceMotionTheShelfComesAndGoesAtOnce) {
    EditorView page;
    ASSERT_TRUE(page.ready());
    DesignSystem::EnvironmentOverrides look;
    look.reduceMotion = true;
    // Set on a page that is already loaded, so the shelf has to follow the setting as it changes
    // and not only as it was at the start.
    page.harness.setEnvironment(look);
    QQuickItem* shelf = page.item("summary.formatPanel");
    page.editor->setProperty("formattingOpen", true);
    page.harness.settle();
    // After one settle the opacity must be exactly 1, and later exactly 0; a fade still running
    // would show a value in between.
    EXPECT_EQ(shelf->opacity(), 1);
    page.editor->setProperty("formattingOpen", false);
    page.harness.settle();
    EXPECT_EQ(shelf->opacity(), 0);
    EXPECT_FALSE(shelf->isVisible());
}

TEST(SummaryMarkdownEditor, LockedWithoutAssistanceShowsNoToolbar) {
    EditorView page({.assistance = false});
    ASSERT_TRUE(page.ready());
    page.select(page.offset(QStringLiteral("old importer")), 12);
    // While editing, the toolbar still has its formats to offer without assistance and only leaves
    // out "Refine". Locking takes the formats away too, and with nothing left in it the toolbar
    // stays hidden.
    EXPECT_TRUE(page.toolbarShown());
    EXPECT_FALSE(page.item("summary.selectionRefine")->isVisible());
    page.editor->setProperty("editingLocked", true);
    page.harness.settle();
    EXPECT_FALSE(page.toolbarShown());
}

TEST(SummaryMarkdownEditor, AReadOnlyEditorIsTheTextAloneUnderItsIdentifier) {
    struct Case {
        QString identifier;
        QString name;
    };
    // A read-only editor goes by the identifier it is given, or by "summary.translationCanvas"
    // when it has none.
    const Case cases[] = {
        {QString(), QStringLiteral("summary.translationCanvas")},
        {QStringLiteral("summary.proposalText"), QStringLiteral("summary.proposalText")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EditorView page({.editable = false, .identifier = c.identifier});
        ASSERT_TRUE(page.ready());
        EXPECT_EQ(page.editor->objectName(), c.name);
        // A selection is made first, since without one the toolbar would be hidden in any editor
        // and the check would say nothing.
        page.select(page.offset(QStringLiteral("old importer")), 12);
        EXPECT_FALSE(page.item("summary.editMode")->isVisible());
        EXPECT_FALSE(page.toolbarShown());
        EXPECT_FALSE(page.shelfShown());
        EXPECT_FALSE(page.view->editable());
    }
    // Editable, the identifier names only the text.
    EditorView page({.identifier = QStringLiteral("summary.proposalText")});
    ASSERT_TRUE(page.ready());
    EXPECT_EQ(page.editor->objectName(), QStringLiteral("summary.documentCanvas"));
}

TEST(SummaryMarkdownEditor, TabReachesEveryControlAndTheShelfsCloseButtonGivesTheKeysBack) {
    EditorView page;
    ASSERT_TRUE(page.ready());
    page.select(page.offset(QStringLiteral("ship the beta")), 4);
    ASSERT_TRUE(page.edit->hasActiveFocus());
    const QString before = page.surface->markdown();
    // The order in which Tab visits the controls, starting from the text. The four formats and
    // "Refine" can be reached only because the selection keeps the toolbar up.
    const char* chain[] = {"summary.editMode",       "summary.stylePicker",   "summary.format.bold",
                           "summary.format.italic",  "summary.format.strike", "summary.format.code",
                           "summary.selectionRefine"};
    for (const char* name : chain) {
        page.harness.key(Qt::Key_Tab);
        EXPECT_TRUE(page.item(name)->hasActiveFocus()) << name;
    }
    EXPECT_EQ(page.surface->markdown(), before);  // no tab was typed

    // Back to the picker; Space opens the shelf and the keys go in with it.
    for (int i = 0; i < 5; ++i) page.harness.key(Qt::Key_Backtab);
    ASSERT_TRUE(page.item("summary.stylePicker")->hasActiveFocus());
    page.harness.key(Qt::Key_Space);
    ASSERT_TRUE(page.prop("formattingOpen"));
    EXPECT_TRUE(page.item("summary.style.body")->hasActiveFocus());
    // The first style, body, already has the focus, so the walk begins with the second.
    for (const SummaryBlockStyleFace& entry : SummaryEditorRules::blockStyleList().mid(1)) {
        page.harness.key(Qt::Key_Tab);
        const QString name = QStringLiteral("summary.style.") + entry.style;
        EXPECT_TRUE(page.harness.findItem(name)->hasActiveFocus()) << name.toStdString();
    }
    // Before the cells: the shelf's inline formats, and its close button first.
    for (int i = 0; i < 7; ++i) page.harness.key(Qt::Key_Backtab);
    ASSERT_TRUE(page.item("summary.style.body")->hasActiveFocus());
    // Four steps pass the inline formats and the fifth reaches the close button.
    for (int i = 0; i < 5; ++i) page.harness.key(Qt::Key_Backtab);
    ASSERT_TRUE(page.item("summary.formatPanel.close")->hasActiveFocus());
    page.harness.key(Qt::Key_Space);
    EXPECT_FALSE(page.prop("formattingOpen"));
    EXPECT_TRUE(page.edit->hasActiveFocus());
    // The selection has come through the whole round of keys, so the reader is back where the
    // shelf was opened from.
    EXPECT_EQ(page.view->selection().length, 4);
}

// The pictures a user sees: the toolbar over a selection, the open shelf at
// two widths, the viewing toolbar with only "Refine". Kept in
// ORVO_SUMMARY_EDITOR_PNG when set.
TEST(SummaryMarkdownEditorScenes, RenderLightAndDark) {
    platform::testing::TemporaryFolder folder{"orvo-summary-editor"};
    const char* kept = std::getenv("ORVO_SUMMARY_EDITOR_PNG");
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path();
    std::filesystem::create_directories(out);
    struct Scene {
        const char* name;
        int width;
        bool shelf;
        bool locked;
    };
    const Scene scenes[] = {{"toolbar", 600, false, false},
                            {"shelf-narrow", 400, true, false},
                            {"shelf-wide", 640, true, false},
                            {"viewing", 600, false, true}};
    for (const Scene& scene : scenes) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(scene.name) + (dark ? " dark" : " light"));
            // The open shelf needs more height than the toolbar, so its scenes are 520 high. Each
            // picture gets a page of its own.
            EditorView page({.width = scene.width, .height = scene.shelf ? 520 : 420});
            ASSERT_TRUE(page.ready());
            DesignSystem::EnvironmentOverrides look;
            look.colorScheme =
                dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
            // Without this the grab could catch the shelf halfway through its fade.
            look.reduceMotion = true;
            page.harness.setEnvironment(look);
            page.select(page.offset(QStringLiteral("ship the beta")), 13);
            // The lock is set before the shelf, as locking closes an open one.
            page.editor->setProperty("editingLocked", scene.locked);
            page.editor->setProperty("formattingOpen", scene.shelf);
            page.harness.settle();
            const QImage image = page.harness.grab();
            ASSERT_FALSE(image.isNull());
            const auto file =
                out / (std::string("editor-") + scene.name + (dark ? "-dark.png" : "-light.png"));
            // Four scenes in two colour schemes give eight files, such as
            // "editor-shelf-narrow-dark.png".
            EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
