#include "OrvoUI/Screens/tests/SummaryEditorTestPage.h"
#include "OrvoUI/Screens/tests/SummaryTextShape.h"

#include "OrvoUI/App/TextEditTarget.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/SummaryRichText.h"
#include "OrvoUI/Screens/Summary/SummaryTextDocument.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <functional>

#include <gtest/gtest.h>

namespace OrvoUI::Screens {
namespace {

using testing::EditorPage;

TEST(SummaryTextViewFormat, CtrlBWithACaretChangesOnlyTheTypingState) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown("one two");
    page.select(3, 0);
    page.harness.key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(page.markdown(), "one two");
    EXPECT_EQ(page.view->undoCount(), 0);
    EXPECT_TRUE(page.controller->bold());
    page.harness.type("x");
    EXPECT_EQ(page.markdown(), "one**x** two");
}

TEST(SummaryTextViewFormat, CtrlBOverAPartlyBoldSelectionMakesItPlainAndUndoes) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown("**ab**cd");
    page.select(0, 4);
    page.harness.key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(page.markdown(), "abcd");
    EXPECT_EQ(page.view->undoText(), "Format text");
    page.select(2, 0);
    page.harness.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(page.markdown(), "**ab**cd");
    EXPECT_EQ(page.view->selection().location, 0);
    EXPECT_EQ(page.view->selection().length, 4);
}

TEST(SummaryTextViewFormat, StrikethroughTogglesOneAndZero) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown("gone");
    page.select(0, 4);
    page.harness.key(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(page.view->text().attributesAt(1).strikethrough, 1);
    EXPECT_EQ(page.markdown(), "~~gone~~");
    page.harness.key(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(page.view->text().attributesAt(1).strikethrough, 0);
    EXPECT_EQ(page.markdown(), "gone");
}

TEST(SummaryTextViewBlocks, CtrlAltTwoMakesHeadingsAndFourFallsThrough) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown("one\n\ntwo");
    page.select(0, 7);
    page.harness.key(Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(page.markdown(), "## one\n\n## two");
    EXPECT_EQ(page.view->undoText(), "Change paragraph style");
    EXPECT_EQ(page.controller->style(), "heading2");
    // Ctrl+Alt+4 and above are left to the text edit.
    EXPECT_FALSE(page.view->handleKey(Qt::Key_4, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_FALSE(page.view->handleKey(Qt::Key_9, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_EQ(page.markdown(), "## one\n\n## two");
}

TEST(SummaryTextViewBlocks, NumberedOverThreeBulletsCountsFromOneAndBodyRemovesThem) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown("- a\n- b\n- c");
    page.select(0, page.view->length());
    page.view->applyBlock(QStringLiteral("numbered"));
    EXPECT_EQ(page.markdown(), "1. a\n2. b\n3. c");
    EXPECT_EQ(page.plainText(), "1. a\n2. b\n3. c");
    page.select(0, page.view->length());
    page.view->applyBlock(QStringLiteral("body"));
    EXPECT_EQ(page.plainText(), "a\nb\nc");
    EXPECT_EQ(page.markdown().count("1. "), 0);
}

TEST(SummaryTextViewReturn, ContinuesANumberedListKeepingLeadingSpacesInThePrefix) {
    struct Case {
        const char* markdown;
        const char* expectedMarkdown;
        const char* expectedMarker;
    };
    const Case cases[] = {
        {"2. a", "2. a\n3. ", "3. "},
        {"- x\n  1. a", "- x\n  1. a\n  2. ", "2. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        EditorPage page;
        ASSERT_TRUE(page.ready());
        page.setMarkdown(c.markdown);
        page.select(page.view->length(), 0);
        page.harness.key(Qt::Key_Return);
        EXPECT_EQ(page.view->undoText(), "Continue list");
        const QString plain = page.plainText();
        EXPECT_TRUE(plain.endsWith(QString("\n") + c.expectedMarker)) << plain.toStdString();
        page.harness.type("b");
        EXPECT_EQ(page.markdown(), QString(c.expectedMarkdown) + "b");
    }
}

TEST(SummaryTextViewReturn, EndsHeadingsListsAndLeavesQuotesAlone) {
    EditorPage page;
    ASSERT_TRUE(page.ready());

    page.setMarkdown("- a");
    page.select(page.view->length(), 0);
    page.harness.key(Qt::Key_Return);
    EXPECT_EQ(page.plainText(), "\u2022 a\n\u2022 ");
    // Return on an item that holds only its marker ends the list, with no line break.
    page.harness.key(Qt::Key_Return);
    EXPECT_EQ(page.plainText(), "\u2022 a\n");
    EXPECT_EQ(page.view->undoText(), "Change paragraph style");
    EXPECT_EQ(page.controller->style(), "body");

    page.setMarkdown("# Title");
    page.select(page.view->length(), 0);
    page.harness.key(Qt::Key_Return);
    page.harness.type("b");
    EXPECT_EQ(page.markdown(), "# Title\n\nb");

    page.setMarkdown("> said");
    page.select(page.view->length(), 0);
    page.harness.key(Qt::Key_Return);
    EXPECT_EQ(page.plainText(), "said\n");
    EXPECT_NE(page.view->undoText(), "Continue list");
}

TEST(SummaryTextViewPaste, TakesOnlySafePlainText) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown("a b");
    page.select(2, 0);
    page.harness.key(Qt::Key_B, Qt::ControlModifier);
    page.clipboard("word");
    page.harness.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(page.markdown(), "a **word**b");
    EXPECT_EQ(page.view->undoText(), "Paste");
    EXPECT_EQ(page.view->selection().location, 6);

    page.setMarkdown("a b");
    page.select(2, 0);
    page.clipboard("**w**");
    page.harness.key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(page.markdown(), "a **w**b");

    // A line feed makes the text Markdown: a soft break joins the lines.
    page.setMarkdown("x");
    page.select(1, 0);
    page.clipboard("one\ntwo");
    page.view->paste();
    EXPECT_EQ(page.plainText(), "xone two");

    // Text that is unsafe as Markdown goes in as literal characters, which
    // the Markdown escapes; only what cannot be made safe is refused.
    page.setMarkdown("x");
    page.select(1, 0);
    page.clipboard("<script>alert(1)</script>");
    page.harness.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(page.plainText(), "x<script>alert(1)</script>");
    EXPECT_TRUE(Model::SummaryDocument::isSafe(page.markdown().toStdString()))
        << page.markdown().toStdString();
    EXPECT_EQ(page.refusals->count(), 0);
    const QString before = page.markdown();
    page.clipboard(QString("a") + QChar(0) + "b");
    page.harness.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(page.markdown().toStdString(), before.toStdString());
    EXPECT_EQ(page.refusals->count(), 1);
    EXPECT_EQ(page.view->undoText(), "Paste");
    page.harness.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(page.plainText(), "x");

    page.setMarkdown("");
    page.clipboard("graph TD\n  A --> B");
    page.view->paste();
    EXPECT_TRUE(page.markdown().startsWith("```mermaid")) << page.markdown().toStdString();
}

// Items copied from a summary come back as items: the plain text written
// for them shows their "• ", which Markdown alone would run into one
// paragraph with the marks in it.
TEST(SummaryTextViewPaste, ItemsCopiedFromTheSummaryComeBackAsItems) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown("Risk.\n\n- Phase 1\n- Phase 2");
    const QString shown = page.plainText();
    const int from = static_cast<int>(shown.indexOf(QStringLiteral("\u2022 Phase 1")));
    ASSERT_GE(from, 0);
    page.select(from, page.view->length() - from);
    page.harness.key(Qt::Key_C, Qt::ControlModifier);
    page.setMarkdown("Risk.");
    page.select(page.view->length(), 0);
    page.harness.key(Qt::Key_Return);
    page.harness.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(page.markdown().toStdString(), "Risk.\n\n- Phase 1\n- Phase 2");

    // A bullet typed in another program's plain text is an item too; a dot
    // inside a line is left as it is.
    page.setMarkdown("");
    page.clipboard(QStringLiteral("\u2022 one\n\u2022\ttwo \u2022 three"));
    page.view->paste();
    EXPECT_EQ(page.markdown().toStdString(), "- one\n- two \u2022 three");
}

// The Edit menu runs the view's paste, so it gives what Ctrl+V gives.
TEST(SummaryTextViewPaste, TheEditMenuPastesAsCtrlVDoes) {
    const char* clipboards[] = {
        "word",
        "P2 **boldpaste** and a < b",
        "one\ntwo",
        "<script>alert(1)</script>",
        "![x](https://example.com/x.png)",
        "graph TD\n  A --> B",
    };
    for (const char* clipboard : clipboards) {
        SCOPED_TRACE(clipboard);
        QString byKey;
        QString byMenu;
        for (const bool menu : {false, true}) {
            EditorPage page;
            ASSERT_TRUE(page.ready());
            App::TextEditTarget target;
            target.focusMoved(page.edit);
            page.setMarkdown("a b");
            page.select(2, 0);
            page.clipboard(QString::fromUtf8(clipboard));
            if (menu) {
                ASSERT_TRUE(target.can(App::TextEditTarget::Action::paste));
                EXPECT_TRUE(target.run(App::TextEditTarget::Action::paste));
            } else {
                page.harness.key(Qt::Key_V, Qt::ControlModifier);
            }
            page.harness.settle();
            EXPECT_EQ(page.view->undoText(), "Paste");
            (menu ? byMenu : byKey) = page.markdown();
        }
        EXPECT_EQ(byMenu, byKey);
    }
}

TEST(SummaryTextViewPaste, MiddleClickAndDropsBringNothingIn) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown("safe");
    QGuiApplication::clipboard()->setText("<script>x</script>", QClipboard::Selection);
    page.clipboard("<script>x</script>");
    QTest::mouseClick(static_cast<QWindow*>(page.harness.window()), Qt::MiddleButton,
                      Qt::NoModifier, page.edit->mapToScene(QPointF(10, 10)).toPoint());
    page.harness.settle();
    EXPECT_EQ(page.plainText(), "safe");
    EXPECT_EQ(page.edits->count(), 0);
    EXPECT_FALSE(page.edit->flags().testFlag(QQuickItem::ItemAcceptsDrops));
}

TEST(SummaryTextViewUndo, EachRedoKeyRedoesWhatCtrlZUndid) {
    const std::pair<const char*, Qt::KeyboardModifiers> redoKeys[] = {
        {"Ctrl+Y", Qt::ControlModifier},
        {"Ctrl+Shift+Z", Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const auto& [name, modifiers] : redoKeys) {
        SCOPED_TRACE(name);
        EditorPage page;
        ASSERT_TRUE(page.ready());
        page.setMarkdown("one two");
        page.select(0, 3);
        page.harness.key(Qt::Key_B, Qt::ControlModifier);
        ASSERT_EQ(page.markdown(), "**one** two");
        page.harness.key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(page.markdown(), "one two");
        const Qt::Key key = modifiers.testFlag(Qt::ShiftModifier) ? Qt::Key_Z : Qt::Key_Y;
        EXPECT_TRUE(page.view->claimsKey(key, modifiers));
        page.harness.key(key, modifiers);
        EXPECT_EQ(page.markdown(), "**one** two");
        EXPECT_EQ(page.view->undoText(), "Format text");
    }
}

// The Edit menu reads and runs the view's undo stack: the text edit's own
// undo is off and knows nothing of typing or commands.
TEST(SummaryTextViewUndo, TheEditMenuUndoesAndRedoesThroughTheViewsStack) {
    using Action = App::TextEditTarget::Action;
    EditorPage page;
    ASSERT_TRUE(page.ready());
    App::TextEditTarget target;
    target.focusMoved(page.edit);
    QSignalSpy changes(&target, &App::TextEditTarget::changed);
    page.setMarkdown("one");
    page.select(3, 0);
    EXPECT_FALSE(target.can(Action::undo));
    page.harness.type(" two");
    ASSERT_EQ(page.markdown(), "one two");
    EXPECT_TRUE(target.can(Action::undo));
    EXPECT_FALSE(target.can(Action::redo));

    EXPECT_TRUE(target.run(Action::undo));
    EXPECT_EQ(page.markdown(), "one");
    EXPECT_FALSE(target.can(Action::undo));
    EXPECT_TRUE(target.can(Action::redo));
    EXPECT_TRUE(target.run(Action::redo));
    EXPECT_EQ(page.markdown(), "one two");

    page.select(0, 3);
    page.harness.key(Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(page.markdown(), "**one** two");
    EXPECT_TRUE(target.run(Action::undo));
    EXPECT_EQ(page.markdown(), "one two");
    EXPECT_EQ(page.view->undoText(), "Typing");
    // The menu hears of a change of the stack alone, the text unchanged.
    changes.clear();
    page.view->clearUndo();
    EXPECT_FALSE(target.can(Action::undo));
    EXPECT_GT(changes.count(), 0);
}

// One undo takes back one stretch of typing: moving the caret (even back
// to where it was), clicking or pausing starts the next.
TEST(SummaryTextViewUndo, TypingIsOneStepUntilACaretMoveAClickOrAPause) {
    enum class Break { none, caretMove, click, pause };
    struct Case {
        const char* name;
        Break between;
        const char* afterOneUndo;
    };
    const Case cases[] = {
        {"typing on", Break::none, "one"},
        {"caret moved away and back", Break::caretMove, "oneab"},
        {"click where the caret is", Break::click, "oneab"},
        {"pause", Break::pause, "oneab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorPage page;
        ASSERT_TRUE(page.ready());
        double now = 100;
        page.view->typingClock = [&now] { return now; };
        page.setMarkdown("one");
        page.select(3, 0);
        page.harness.type("ab");
        now += 0.5;
        switch (c.between) {
            case Break::none:
                break;
            case Break::caretMove:
                page.harness.key(Qt::Key_Left);
                page.harness.key(Qt::Key_Right);
                break;
            case Break::click: {
                // Right of the line's end, which leaves the caret there.
                const QRectF caret = page.edit->property("cursorRectangle").toRectF();
                page.harness.click(page.edit, caret.center() + QPointF(40, 0));
                break;
            }
            case Break::pause:
                now += 5;
                break;
        }
        ASSERT_EQ(page.view->selection().location, 5);
        page.harness.type("cd");
        ASSERT_EQ(page.markdown(), "oneabcd");
        page.harness.key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(page.markdown(), c.afterOneUndo);
        page.harness.key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(page.markdown(), "one");
    }
}

// A selection made leftwards keeps its anchor through a command and its
// undo, so Shift+Ctrl+Left goes on extending it.
TEST(SummaryTextViewSelection, ACommandKeepsASelectionMadeLeftwards) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool undo;
    };
    const Case cases[] = {
        {"bold", Qt::Key_B, Qt::ControlModifier, false},
        {"heading", Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, false},
        {"bold undone", Qt::Key_B, Qt::ControlModifier, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorPage page;
        ASSERT_TRUE(page.ready());
        page.setMarkdown("one two three");
        page.select(13, 0);
        for (int i = 0; i < 5; ++i) page.harness.key(Qt::Key_Left, Qt::ShiftModifier);
        ASSERT_TRUE(page.view->selection().backward);
        page.harness.key(c.key, c.modifiers);
        if (c.undo) page.harness.key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(page.view->selection().location, 8);
        EXPECT_EQ(page.view->selection().length, 5);
        EXPECT_TRUE(page.view->selection().backward);
        page.harness.key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(page.view->selection().location, 4);
        EXPECT_EQ(page.view->selection().length, 9);
    }
}

// Every way of copying puts the structure on the clipboard and none of the
// scheme's look; cut removes what it copied as one undoable edit.
TEST(SummaryTextViewCopy, CopiesTheStructureWithoutTheSchemesColours) {
    enum class Way { ctrlC, ctrlInsert, editMenu, lockedCtrlC, cut };
    struct Case {
        const char* name;
        Way way;
    };
    const Case cases[] = {
        {"Ctrl+C", Way::ctrlC},       {"Ctrl+Insert", Way::ctrlInsert},
        {"Edit menu", Way::editMenu}, {"Ctrl+C while locked", Way::lockedCtrlC},
        {"Ctrl+X", Way::cut},
    };
    const QString markdown =
        QStringLiteral("# Title\n\nSome **bold** and a [link](https://x.org/a).\n\n- one\n- two");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorPage page;
        ASSERT_TRUE(page.ready());
        page.view->setDark(true);
        App::TextEditTarget target;
        target.focusMoved(page.edit);
        page.setMarkdown(markdown);
        const QString shown = page.plainText();
        page.select(0, page.view->length());
        QGuiApplication::clipboard()->clear();
        switch (c.way) {
            case Way::ctrlC:
                page.harness.key(Qt::Key_C, Qt::ControlModifier);
                break;
            case Way::ctrlInsert:
                page.harness.key(Qt::Key_Insert, Qt::ControlModifier);
                break;
            case Way::editMenu:
                EXPECT_TRUE(target.run(App::TextEditTarget::Action::copy));
                break;
            case Way::lockedCtrlC:
                page.view->setEditable(false);
                page.harness.key(Qt::Key_C, Qt::ControlModifier);
                break;
            case Way::cut:
                page.harness.key(Qt::Key_X, Qt::ControlModifier);
                break;
        }
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(data);
        ASSERT_TRUE(data->hasHtml());
        const QString html = data->html();
        EXPECT_FALSE(html.contains(QStringLiteral("color"))) << html.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("font-size"))) << html.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("#f2f2f5"))) << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("<h1>Title</h1>"))) << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("<strong>bold</strong>")));
        EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"https://x.org/a\">link</a>")));
        EXPECT_TRUE(
            html.contains(QStringLiteral("<ul><li><p>one</p></li><li><p>two</p></li></ul>")))
            << html.toStdString();
        EXPECT_EQ(data->text(), shown);
        if (c.way == Way::cut) {
            EXPECT_EQ(page.plainText(), "");
            page.harness.key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(page.markdown(), markdown);
        } else {
            EXPECT_EQ(page.markdown(), markdown);
        }
    }
}

// Types letters that have no key of a test keyboard.
void typeLetters(EditorPage& page, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(page.harness.window(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(page.harness.window(), &release);
    page.harness.settle();
}

// A paragraph runs in its own text's direction, also once it is typed.
TEST(SummaryTextViewDirection, EachParagraphFollowsItsOwnText) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown(
        QStringLiteral("Hello there.\n\n\u0645\u0631\u062d\u0628\u0627 "
                       "\u0628\u0627\u0644\u0639\u0627\u0644\u0645."));
    QTextDocument* document = page.view->document();
    ASSERT_EQ(document->blockCount(), 2);
    EXPECT_EQ(document->firstBlock().textDirection(), Qt::LeftToRight);
    EXPECT_EQ(document->lastBlock().textDirection(), Qt::RightToLeft);

    page.select(page.view->length(), 0);
    page.harness.key(Qt::Key_Return);
    typeLetters(page, QStringLiteral("\u05e9\u05dc\u05d5\u05dd"));
    ASSERT_EQ(document->blockCount(), 3);
    EXPECT_EQ(document->lastBlock().textDirection(), Qt::RightToLeft);
    // A Hebrew word typed before its first letter turns the paragraph round.
    page.select(0, 0);
    typeLetters(page, QStringLiteral("\u05d0 "));
    EXPECT_EQ(document->firstBlock().textDirection(), Qt::RightToLeft);
}

// What an input method sends: a pre-edit, a commit (replacing `length`
// units from `start` by the caret), or both empty, as when the focus leaves.
void inputMethod(EditorPage& page, const QString& preedit, const QString& commit = {},
                 int start = 0, int length = 0) {
    QInputMethodEvent event(preedit, {});
    if (!commit.isEmpty() || length > 0) event.setCommitString(commit, start, length);
    QCoreApplication::sendEvent(page.edit, &event);
    page.harness.settle();
}

// An input method's update reports its whole paragraph as changed; the
// item's marker, citation and marks stay, and what it commits types as
// the keys would.
TEST(SummaryTextViewInputMethod, ChangesOnlyWhatItCommits) {
    const QString item = QStringLiteral("- REQ-04 [12:27](https://x.org/a) **Ann**");
    struct Case {
        const char* name;
        bool lastItem;
        std::function<void(EditorPage&)> compose;
        QString expected;
    };
    const QString rest = QStringLiteral("\n- two");
    const Case cases[] = {
        {"an empty commit", false, [](EditorPage& p) { inputMethod(p, {}); }, item + rest},
        {"an empty commit in the last item", true, [](EditorPage& p) { inputMethod(p, {}); },
         item + rest},
        {"a pre-edit left and cleared", false,
         [](EditorPage& p) {
             inputMethod(p, QStringLiteral("vi"));
             inputMethod(p, {});
         },
         item + rest},
        {"a pre-edit then its commit", false,
         [](EditorPage& p) {
             inputMethod(p, QStringLiteral("vi"));
             inputMethod(p, {}, QStringLiteral("vi\u1EC7t"));
         },
         QStringLiteral("- REQ-04 [12:27](https://x.org/a) **Annvi\u1EC7t**") + rest},
        {"a commit over the units before the caret", false,
         [](EditorPage& p) { inputMethod(p, {}, QStringLiteral("Bob"), -3, 3); },
         QStringLiteral("- REQ-04 [12:27](https://x.org/a) **Bob**") + rest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorPage page;
        ASSERT_TRUE(page.ready());
        page.setMarkdown(item + rest);
        const int end = c.lastItem ? page.view->length() : page.plainText().indexOf('\n');
        page.select(end, 0);
        c.compose(page);
        EXPECT_EQ(page.markdown().toStdString(), c.expected.toStdString());
        EXPECT_EQ(page.view->attributesAt(0).marker, true);
        EXPECT_FALSE(page.plainText().contains(QStringLiteral("\u2022 \u2022")));
    }
}

// A new item left empty, or emptied with Backspace, is no item "•".
TEST(SummaryTextViewInputMethod, AnEmptyCommitLeavesANewItemsMarker) {
    for (const bool backspace : {false, true}) {
        SCOPED_TRACE(backspace ? "after Backspace" : "new item");
        EditorPage page;
        ASSERT_TRUE(page.ready());
        page.setMarkdown("- a");
        page.select(page.view->length(), 0);
        page.harness.key(Qt::Key_Return);
        if (backspace) {
            page.harness.type("b");
            page.harness.key(Qt::Key_Backspace);
        }
        const QString before = page.markdown();
        const int markerAt = page.plainText().indexOf('\n') + 1;
        inputMethod(page, {});
        EXPECT_EQ(page.markdown().toStdString(), before.toStdString());
        EXPECT_EQ(page.view->attributesAt(markerAt).marker, true);
        page.harness.key(Qt::Key_Return);
        EXPECT_EQ(page.plainText().toStdString(), "\u2022 a\n");
    }
}

// Backspace right after an item's marker ends the item, keeping its text,
// rather than leaving the marker's bullet as a character of its own.
TEST(SummaryTextView, BackspaceAfterAMarkerEndsTheItem) {
    struct Case {
        const char* name;
        const char* markdown;
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"a new item", "- a", "", "\u2022 a\n"},
        {"an item with its text", "- a", "b", "\u2022 a\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorPage page;
        ASSERT_TRUE(page.ready());
        page.setMarkdown(c.markdown);
        page.select(page.view->length(), 0);
        page.harness.key(Qt::Key_Return);
        const int markerEnd = page.view->selection().location;
        page.harness.type(QString::fromUtf8(c.typed));
        page.select(markerEnd, 0);
        page.harness.key(Qt::Key_Backspace);
        EXPECT_EQ(page.plainText().toStdString(), c.expected);
        EXPECT_FALSE(page.markdown().contains(QStringLiteral("\u2022")));
    }
    // Inside an item's text Backspace deletes a character as ever.
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown("- ab");
    page.select(page.view->length(), 0);
    page.harness.key(Qt::Key_Backspace);
    EXPECT_EQ(page.markdown().toStdString(), "- a");
}

// A click in another item mid-composition: Qt's IBus context commits the
// word where it was composed, then Unikey commits it again at the click.
// It is there once; the same word composed again at the click is kept.
TEST(SummaryTextViewInputMethod, AClickMidCompositionPutsTheWordInOnce) {
    const QString word = QStringLiteral("Vi\u1EC7t");
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "composed again" : "Unikey's second commit");
        EditorPage page;
        ASSERT_TRUE(page.ready());
        page.setMarkdown("- one **Ann**\n- two");
        page.select(page.plainText().indexOf('\n'), 0);
        inputMethod(page, {}, QStringLiteral(" "));
        inputMethod(page, QStringLiteral("Vi"));
        inputMethod(page, word);
        inputMethod(page, {}, word);
        QRectF at;
        QMetaObject::invokeMethod(page.edit, "positionToRectangle", Q_RETURN_ARG(QRectF, at),
                                  Q_ARG(int, page.plainText().indexOf(QStringLiteral("two"))));
        page.harness.click(page.edit, at.center());
        ASSERT_EQ(page.view->selection().location, page.plainText().indexOf(QStringLiteral("two")));
        inputMethod(page, again ? QStringLiteral("V") : QString());
        inputMethod(page, {}, word);
        EXPECT_EQ(page.markdown().toStdString(), again ? "- one **Ann Vi\u1EC7t**\n- Vi\u1EC7ttwo"
                                                       : "- one **Ann Vi\u1EC7t**\n- two");
    }
}

// Backspace before an item's marker, or Delete at the end of the paragraph
// before it, joins the two: the item's text follows on without its marker,
// the citations of both kept, and one undo takes it back. Home goes after
// the marker, where Backspace ends the item and a second one joins.
TEST(SummaryTextView, BackspaceAndDeleteJoinAnItemWithTheParagraphBefore) {
    const QString items = QStringLiteral(
        "- REQ-01 app [12:04](https://x.org/a)\n- REQ-02 **staff** [12:41](https://x.org/b)\n"
        "- REQ-03 PDF");
    const QString joined = QStringLiteral(
        "- REQ-01 app [12:04](https://x.org/a)REQ-02 **staff** [12:41](https://x.org/b)\n"
        "- REQ-03 PDF");
    const QString ended = QStringLiteral(
        "- REQ-01 app [12:04](https://x.org/a)\n\nREQ-02 **staff** [12:41](https://x.org/b)\n\n"
        "- REQ-03 PDF");
    struct Case {
        const char* name;
        QString markdown;
        // Where the caret goes, in the displayed text, and the keys pressed.
        std::function<int(const QString&)> caret;
        std::vector<Qt::Key> keys;
        QString expected;
        // What the caret stands before at the end.
        const char* caretBefore;
    };
    const auto secondLine = [](const QString& plain) { return plain.indexOf('\n') + 1; };
    const auto firstEnd = [](const QString& plain) { return plain.indexOf('\n'); };
    const auto inSecond = [](const QString& plain) {
        return plain.indexOf(QStringLiteral("staff"));
    };
    const Case cases[] = {
        {"Backspace before the marker", items, secondLine, {Qt::Key_Backspace}, joined, "REQ-02"},
        {"Delete at the end of the item before",
         items,
         firstEnd,
         {Qt::Key_Delete},
         joined,
         "REQ-02"},
        {"Home, then Backspace twice",
         items,
         inSecond,
         {Qt::Key_Home, Qt::Key_Backspace, Qt::Key_Backspace},
         joined,
         "REQ-02"},
        {"Home, then Backspace",
         items,
         inSecond,
         {Qt::Key_Home, Qt::Key_Backspace},
         ended,
         "REQ-02"},
        {"Delete before the marker", items, secondLine, {Qt::Key_Delete}, ended, "REQ-02"},
        {"an item after a body paragraph",
         QStringLiteral("Intro\n\n- two"),
         secondLine,
         {Qt::Key_Backspace},
         QStringLiteral("Introtwo"),
         "two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorPage page;
        ASSERT_TRUE(page.ready());
        page.setMarkdown(c.markdown);
        const QString before = page.markdown();
        page.select(c.caret(page.plainText()), 0);
        for (const Qt::Key key : c.keys) page.harness.key(key);
        EXPECT_EQ(page.markdown().toStdString(), c.expected.toStdString());
        EXPECT_FALSE(page.markdown().contains(QStringLiteral("\u2022")));
        EXPECT_EQ(page.view->selection().location,
                  page.plainText().indexOf(QString::fromUtf8(c.caretBefore)));
        EXPECT_EQ(page.view->selection().length, 0);
        // One undo for each step: the Backspace that ended the item is one.
        for (const Qt::Key key : c.keys)
            if (key != Qt::Key_Home) page.harness.key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(page.markdown().toStdString(), before.toStdString());
    }
}

// Delete at the end of an item or a paragraph followed by a heading, or
// Backspace at the heading's start, takes the heading's text into the
// paragraph before, in that one's style with its own marks, and one undo
// takes it back; the text edit's own join kept the heading's font.
TEST(SummaryTextView, AHeadingJoinedToTheParagraphBeforeTakesItsStyle) {
    struct Case {
        const char* name;
        const char* markdown;
        Qt::Key key;
        const char* expected;
    };
    const Case cases[] = {
        {"Delete at the end of an item", "- REQ-01 app\n\n## Next **steps**\n\nBody",
         Qt::Key_Delete, "- REQ-01 appNext **steps**\n\nBody"},
        {"Backspace at the start of the heading after an item",
         "- REQ-01 app\n\n## Next **steps**\n\nBody", Qt::Key_Backspace,
         "- REQ-01 appNext **steps**\n\nBody"},
        {"Delete at the end of a body paragraph", "REQ-01 app\n\n### Next **steps**",
         Qt::Key_Delete, "REQ-01 appNext **steps**"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorPage page;
        ASSERT_TRUE(page.ready());
        page.setMarkdown(c.markdown);
        const QString before = page.markdown();
        const int end = page.plainText().indexOf('\n');
        page.select(c.key == Qt::Key_Delete ? end : end + 1, 0);
        const Model::TextAttributes first = page.view->text().attributesAt(end - 1);
        page.harness.key(c.key);
        EXPECT_EQ(page.markdown().toStdString(), c.expected);
        EXPECT_EQ(page.view->selection().location, end);
        const Model::AttributedText joined = page.view->text();
        for (const QString& word : {QStringLiteral("Next"), QStringLiteral("steps")}) {
            SCOPED_TRACE(word.toStdString());
            const Model::TextAttributes& taken =
                joined.attributesAt(static_cast<std::size_t>(page.plainText().indexOf(word)));
            EXPECT_EQ(taken.block, first.block);
            EXPECT_EQ(taken.prefix, first.prefix);
            EXPECT_EQ(taken.paragraph, first.paragraph);
            ASSERT_TRUE(taken.font && first.font);
            EXPECT_EQ(taken.font->size, first.font->size);
            EXPECT_EQ(taken.strong == true, word == QStringLiteral("steps"));
        }
        page.harness.key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(page.markdown().toStdString(), before.toStdString());
    }
}

// Typing shows at once what its Markdown shows when the summary is opened
// again: a paragraph typed into the empty last line has its spacing, and
// a letter typed over a selection takes the look of the paragraph it
// lands in, as does the line a selection or Delete joins to a heading.
TEST(SummaryTextView, TypingShowsWhatItsMarkdownShowsWhenOpened) {
    struct Case {
        const char* name;
        const char* markdown;
        // Where the selection goes, in the displayed text: the start of
        // the first occurrence of `at`, moved by `offset`, `length` long.
        const char* at;
        int offset;
        int length;
        // Pressed before typing, as a key sequence ("Return, Return").
        const char* keys;
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"a paragraph after the last heading", "Intro\n\n## Head", "Head", 4, 0, "Return", "b",
         "Intro\n\n## Head\n\nb"},
        {"a paragraph after the list it ended", "Intro\n\n- one", "one", 3, 0, "Return, Return",
         "b", "Intro\n\n- one\n\nb"},
        {"a title in an empty document", "", "", 0, 0, "Ctrl+Alt+1", "T", "# T"},
        {"over the line break after a heading", "Intro\n\n## Head\n\nBody", "Head", 4, 1, "", "x",
         "Intro\n\n## HeadxBody"},
        {"over a selection from a heading's end", "Intro\n\n## Head\n\nBody text", "Head", 4, 4, "",
         "x", "Intro\n\n## Headxy text"},
        {"over a heading's text", "Intro\n\n## Head\n\nBody", "Head", 0, 4, "", "N",
         "Intro\n\n## N\n\nBody"},
        {"a line joined to a heading with Delete", "Intro\n\n## Head\n\nBody", "Head", 4, 0, "Del",
         "", "Intro\n\n## HeadBody"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorPage page;
        ASSERT_TRUE(page.ready());
        page.setMarkdown(QString::fromUtf8(c.markdown));
        const int at = page.plainText().indexOf(QString::fromUtf8(c.at));
        ASSERT_GE(at, 0);
        page.select(at + c.offset, c.length);
        const QKeySequence keys = QKeySequence::fromString(QString::fromUtf8(c.keys));
        for (int i = 0; i < keys.count(); ++i)
            page.harness.key(keys[i].key(), keys[i].keyboardModifiers());
        page.harness.type(QString::fromUtf8(c.typed));
        EXPECT_EQ(page.markdown().toStdString(), c.expected);
        QTextDocument opened;
        SummaryTextDocument::fill(opened, Model::SummaryRichText::render(c.expected).attributed,
                                  DesignSystem::ColorScheme::light);
        EXPECT_TRUE(testing::lookOf(*page.view->document()) == testing::lookOf(opened));
    }
}

// A summary long enough to scroll: sixty items.
QString sixtyItems() {
    QString markdown;
    for (int i = 1; i <= 60; ++i) markdown += QStringLiteral("- REQ-%1 an item\n").arg(i);
    markdown.chop(1);
    return markdown;
}
struct ItemStep {
    const char* name;
    // Where the caret goes, from the start of REQ-30's line.
    int offset;
    Qt::Key key;
};
// Runs `check` for each key at REQ-30 that joins it to the item before or
// ends it, on a page of its own showing the sixty items, with where
// REQ-30's line starts in the displayed text.
void forEachItemStep(const std::function<void(const ItemStep&, EditorPage&, int)>& check) {
    const ItemStep steps[] = {
        {"Backspace before the marker", 0, Qt::Key_Backspace},
        {"Delete at the end of the item before", -1, Qt::Key_Delete},
        {"Backspace after the marker", 2, Qt::Key_Backspace},
    };
    for (const ItemStep& step : steps) {
        SCOPED_TRACE(step.name);
        EditorPage page;
        ASSERT_TRUE(page.ready());
        page.setMarkdown(sixtyItems());
        const int line = page.plainText().indexOf(QStringLiteral("\n\u2022 REQ-30 ")) + 1;
        ASSERT_GT(line, 0);
        check(step, page, line);
    }
}

// A join, or an item ended with Backspace, and its undo: the view stays
// where it was, since the caret is still in it.
TEST(SummaryTextView, JoiningAndEndingItemsKeepTheViewWhereItWas) {
    const QString markdown = sixtyItems();
    forEachItemStep([&](const ItemStep& c, EditorPage& page, int line) {
        const double range = page.area->property("contentHeight").toDouble() - page.area->height();
        ASSERT_GT(range, 1000);
        QRectF at;
        QMetaObject::invokeMethod(page.edit, "positionToRectangle", Q_RETURN_ARG(QRectF, at),
                                  Q_ARG(int, line));
        // REQ-30's line in the middle of the view.
        const double middle = page.edit->y() + at.y() - page.area->height() / 2;
        page.area->setProperty("contentY", middle);
        page.harness.settle();
        page.select(line + c.offset, 0);
        ASSERT_DOUBLE_EQ(page.area->property("contentY").toDouble(), middle);
        page.harness.key(c.key);
        page.harness.settle();
        ASSERT_NE(page.markdown(), markdown);
        EXPECT_DOUBLE_EQ(page.area->property("contentY").toDouble(), middle);
        page.harness.key(Qt::Key_Z, Qt::ControlModifier);
        page.harness.settle();
        EXPECT_EQ(page.markdown(), markdown);
        EXPECT_DOUBLE_EQ(page.area->property("contentY").toDouble(), middle);
    });
}

// Every step, and its undo and redo, leaves the document as a whole fill
// of its text would, in the text read back and in every block's formats
// and direction, wherever in the text it falls.
TEST(SummaryTextView, EachStepLeavesTheDocumentAWholeFillWould) {
    const QString markdown = QStringLiteral(
        "# Plan\n\nIntro with **bold** and Gr\u00fc\u00dfe.\n\n- REQ-01 app\n"
        "- REQ-02 \u0645\u0631\u062d\u0628\u0627\n- REQ-03 \u65e5\u672c \U0001F600\n\n"
        "## Next steps\n\nLast line");
    struct Case {
        const char* name;
        // Where the selection goes, in the displayed text: the start of
        // the first occurrence of `at`, moved by `offset`, `length` long.
        const char* at;
        int offset;
        int length;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const Case cases[] = {
        {"an item joined with Backspace", "\u2022 REQ-02", 0, 0, Qt::Key_Backspace, none},
        {"an item joined with Delete", "\n\u2022 REQ-02", 0, 0, Qt::Key_Delete, none},
        {"a right-to-left item ended", "REQ-02", 0, 0, Qt::Key_Backspace, none},
        {"the last item ended", "REQ-03", 0, 0, Qt::Key_Backspace, none},
        {"a heading joined", "Next steps", 0, 0, Qt::Key_Backspace, none},
        {"a word made bold", "Intro", 0, 5, Qt::Key_B, Qt::ControlModifier},
        {"bold taken off", "bold", 0, 4, Qt::Key_B, Qt::ControlModifier},
        {"the first paragraph made body text", "Plan", 1, 0, Qt::Key_0, ctrlAlt},
        {"the last paragraph made a heading", "Last", 1, 0, Qt::Key_2, ctrlAlt},
        {"the whole text made a heading", "Plan", 0, -1, Qt::Key_3, ctrlAlt},
        {"a list continued", "\nNext steps", 0, 0, Qt::Key_Return, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorPage page;
        ASSERT_TRUE(page.ready());
        page.setMarkdown(markdown);
        const QString plain = page.plainText();
        const int at = plain.indexOf(QString::fromUtf8(c.at));
        ASSERT_GE(at, 0);
        page.select(at + c.offset, c.length < 0 ? page.view->length() : c.length);
        const Model::AttributedText before = page.view->text();
        const auto beforeShape = testing::shapeOf(*page.view->document());
        const int steps = page.view->undoCount();
        page.harness.key(c.key, c.modifiers);
        const Model::AttributedText after = page.view->text();
        ASSERT_FALSE(after == before);
        QTextDocument whole;
        SummaryTextDocument::fill(whole, after, DesignSystem::ColorScheme::light);
        const auto afterShape = testing::shapeOf(*page.view->document());
        EXPECT_TRUE(afterShape == testing::shapeOf(whole));
        const int taken = page.view->undoCount() - steps;
        ASSERT_GE(taken, 1);
        for (int i = 0; i < taken; ++i) page.harness.key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(page.view->text() == before);
        EXPECT_TRUE(testing::shapeOf(*page.view->document()) == beforeShape);
        EXPECT_EQ(page.markdown(), markdown);
        for (int i = 0; i < taken; ++i)
            page.harness.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(page.view->text() == after);
        EXPECT_TRUE(testing::shapeOf(*page.view->document()) == afterShape);
    }
}

// A join, or an item ended with Backspace, in a long summary rewrites the
// paragraphs it touched: a screen reader hears of those, not of the whole
// text taken out and put back, and of the caret only within them, never at
// the text's end and back.
TEST(SummaryTextView, JoiningAndEndingItemsRewriteOnlyTheirParagraphs) {
    const QString markdown = sixtyItems();
    forEachItemStep([&](const ItemStep& c, EditorPage& page, int line) {
        const int item = page.plainText().indexOf(QStringLiteral("\u2022 REQ-31 ")) - line;
        page.select(line + c.offset, 0);
        QSignalSpy changes(page.view->document(), &QTextDocument::contentsChange);
        // Where the text edit's caret stands each time the document tells
        // of a change, before the view puts it where the step leaves it.
        std::vector<int> carets;
        const auto caret = [&] { carets.push_back(page.edit->property("cursorPosition").toInt()); };
        QTextDocument* document = page.view->document();
        const QMetaObject::Connection watches[] = {
            QObject::connect(document, &QTextDocument::contentsChange, caret),
            QObject::connect(document, &QTextDocument::cursorPositionChanged, caret),
        };
        for (const bool undoing : {false, true}) {
            SCOPED_TRACE(undoing ? "undone" : "done");
            changes.clear();
            carets.clear();
            if (undoing)
                page.harness.key(Qt::Key_Z, Qt::ControlModifier);
            else
                page.harness.key(c.key);
            page.harness.settle();
            ASSERT_FALSE(changes.isEmpty());
            for (const QList<QVariant>& change : changes) {
                EXPECT_GE(change[0].toInt(), line - 2 * item);
                EXPECT_LE(change[1].toInt(), 3 * item);
                EXPECT_LE(change[2].toInt(), 3 * item);
            }
            ASSERT_FALSE(carets.empty());
            // From the start of REQ-29's line at the earliest, never past
            // where the step leaves it: not to the text's end, nor to the
            // end of the paragraphs put in.
            const int left = page.view->selection().location;
            for (const int position : carets) {
                EXPECT_GE(position, line - item - 1);
                EXPECT_LE(position, left);
            }
        }
        EXPECT_EQ(page.markdown(), markdown);
        for (const auto& watch : watches) QObject::disconnect(watch);
    });
}

// Locking mid-composition keeps the word, in the text and in what is saved.
TEST(SummaryTextViewInputMethod, LockingCommitsTheWordBeingComposed) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown("- REQ-04 **Ann**");
    page.select(page.view->length(), 0);
    inputMethod(page, QStringLiteral("vi\u1EC7t"));
    ASSERT_EQ(page.edit->property("preeditText").toString(), QStringLiteral("vi\u1EC7t"));
    const auto editsBefore = page.edits->count();
    page.area->setProperty("editable", false);
    page.harness.settle();
    EXPECT_TRUE(page.edit->property("readOnly").toBool());
    EXPECT_TRUE(page.edit->property("preeditText").toString().isEmpty());
    EXPECT_EQ(page.markdown().toStdString(), "- REQ-04 **Annvi\u1EC7t**");
    EXPECT_GT(page.edits->count(), editsBefore);
}

TEST(SummaryTextViewReadOnly, SwallowsUndoAndRedoAndRecordsNothing) {
    EditorPage page({.editable = false, .primary = false});
    ASSERT_TRUE(page.ready());
    page.setMarkdown("one");
    page.setMarkdown("two");
    EXPECT_EQ(page.view->undoCount(), 0);
    EXPECT_TRUE(page.view->handleKey(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_TRUE(page.view->handleKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_TRUE(page.view->handleKey(Qt::Key_Y, Qt::ControlModifier));
    EXPECT_EQ(page.plainText(), "two");
    page.clipboard("pasted");
    page.view->paste();
    EXPECT_EQ(page.plainText(), "two");
}

}  // namespace
}  // namespace OrvoUI::Screens
