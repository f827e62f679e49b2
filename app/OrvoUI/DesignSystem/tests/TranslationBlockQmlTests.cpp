// The translation block in a window: skeleton, growing text, the retry row,
// the hover actions and the copy, the app's shortcuts over its selectable
// text, the screen reader's elements, the width
// limits and the keyboard path through its buttons. ORVO_WRITE_RENDERS=<folder>
// saves its renders there to look at.

#include "ControlTestSupport.h"
#include "OrvoUI/DesignSystem/AccessibilityID.h"
#include "OrvoUI/DesignSystem/Components/ParagraphTranslation.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Model/TranslationBlock.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

using Model::LineTranslationStatus;
using Model::ParagraphTranslationState;
using BlockLine = Model::TranslationBlock::Line;
using Status = LineTranslationStatus;

// A finished line with its text, the usual input for the tests that need something to show or
// copy.
BlockLine blockDone(std::string id, std::string text) {
    return {std::move(id), std::move(text), Status::done};
}
// A line without text in whatever status is given. That includes done, and also no status at all,
// which is a different case from pending: such a line gets no screen reader element.
BlockLine blockWith(std::string id, std::optional<Status> status) {
    return {std::move(id), std::nullopt, status};
}

// The defaults describe plain line translations: nothing refined, nothing running, nothing failed.
// A missing `refined` and an empty one are different inputs, and the hover test passes both. The
// target is always "vi", which the block shows as the tag "VI".
ParagraphTranslationState translationOf(std::vector<BlockLine> lines,
                                        std::optional<std::string> refined = {},
                                        bool refining = false, bool failed = false) {
    return {std::move(lines), std::move(refined), refining, failed, "vi"};
}

// A scene of one block for the first line "l1"; its retries, retranslations
// and hides are counted on the scene.
QByteArray blockScene(const QByteArray& extra = {}, int width = 1000) {
    // `extra` goes last inside the block, so a test can add properties such as leadingInset or
    // beside. It must not repeat one set here, because QML refuses to load an object that sets a
    // property twice. The handlers reach the counters through `parent`, so the block has to stay a
    // direct child of the rectangle.
    return "import QtQuick\nimport Orvo.DesignSystem\nRectangle {\nobjectName: \"scene\"; width: " +
           QByteArray::number(width) +
           "; height: 200; color: Tok.win\nproperty paragraphTranslation state\n"
           "property int retries: 0\nproperty int retranslations: 0\nproperty int hides: 0\n"
           "TranslationBlock { objectName: \"block\"; y: 20; firstLineID: \"l1\"; "
           "translation: parent.state; onRetry: parent.retries += 1; "
           "onRetranslate: parent.retranslations += 1; onHide: parent.hides += 1; " +
           extra + " }\n}";
}

// Loads the scene and shows the state in it.
QObject* showBlock(Testing::QmlHarness& harness, const ParagraphTranslationState& state,
                   const QByteArray& extra = {}, int width = 1000) {
    QObject* scene = harness.loadInline(blockScene(extra, width));
    if (!scene) return nullptr;
    // The state is set after the load, so it reaches the block as a change to a binding. It is
    // wrapped in ParagraphTranslation because the scene's property has that type.
    scene->setProperty("state", QVariant::fromValue(ParagraphTranslation(state)));
    harness.settle();
    return scene;
}

QString accessibleText(QObject* object, const char* property) {
    return controlAccessible(object, property).toString();
}

QQuickItem* childWithText(QQuickItem* item, const QString& text) {
    // The item itself is tested before its children, and the whole text has to match. Visibility
    // is read from isVisible(), which opacity does not change, so a label in a row faded to 0 is
    // still found.
    if (item->property("text").toString() == text && item->isVisible()) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = childWithText(child, text)) return found;
    }
    return nullptr;
}

QQuickItem* blockButtonWithHelp(QQuickItem* item, const QString& accessibleName) {
    // Unlike childWithText this does not ask whether the item is visible, so a button can be found
    // and its state read before its row has been hovered.
    if (item->property("help").toString() == accessibleName) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = blockButtonWithHelp(child, accessibleName)) return found;
    }
    return nullptr;
}

QQuickItem* actionsRow(Testing::QmlHarness& harness) {
    // The row has no name of its own, so it is reached as the parent of its copy button. Wrapping
    // that button in another item would make this return the wrapper, and the opacity checks would
    // then read the wrong item.
    QQuickItem* copy = blockButtonWithHelp(harness.findItem("block"), "Copy translation");
    return copy ? copy->parentItem() : nullptr;
}

}  // namespace

TEST(TranslationBlockQml, PendingWithNothingShownDrawsTheSkeletonElseTheTextAndAnEllipsis) {
    Testing::QmlHarness harness;
    // One pending line without text leaves nothing to draw, which is the case the skeleton is for.
    ASSERT_NE(showBlock(harness, translationOf({blockWith("l1", Status::pending)})), nullptr);
    ASSERT_NE(harness.findItem("skeleton.bar.0"), nullptr);
    EXPECT_TRUE(harness.findItem("skeleton.bar.0")->isVisible());

    Testing::QmlHarness refining;
    // Both lines have their text but the refining flag is set, so work is still going on: the text
    // stays readable and the ellipsis takes the skeleton's place.
    ASSERT_NE(showBlock(refining,
                        translationOf({blockDone("l1", "Xin chào"), blockDone("l2", "thế giới")},
                                      std::nullopt, true)),
              nullptr);
    QQuickItem* block = refining.findItem("block");
    // The two lines are shown as one text joined by a single space.
    QQuickItem* shown = childWithText(block, QString::fromUtf8("Xin chào thế giới"));
    ASSERT_NE(shown, nullptr);
    // The ellipsis is an item of its own with a leading space in its text, so it is looked up
    // apart from the translation.
    QQuickItem* ellipsis = childWithText(block, QString::fromUtf8(" \u2026"));
    ASSERT_NE(ellipsis, nullptr);
    // It follows the text on its line.
    EXPECT_GT(ellipsis->x(), 0);
    // Together with the x above 0 this puts it after the text on a shared line, neither under the
    // text nor at the left edge.
    EXPECT_LT(ellipsis->y(), shown->height());
    // The bar must still be found here: the skeleton stays in the item tree while hidden, and only
    // its visibility changes.
    EXPECT_FALSE(refining.findItem("skeleton.bar.0")->isVisible());

    // Done: the text alone, no ellipsis.
    Testing::QmlHarness done;
    ASSERT_NE(showBlock(done, translationOf({blockDone("l1", "Xin chào")})), nullptr);
    EXPECT_NE(childWithText(done.findItem("block"), QString::fromUtf8("Xin chào")), nullptr);
    EXPECT_EQ(childWithText(done.findItem("block"), QString::fromUtf8(" \u2026")), nullptr);
}

TEST(TranslationBlockQml, AFailedBlockShowsTheWarningBarAndARetryThatCallsBack) {
    Testing::QmlHarness harness;
    QObject* scene = showBlock(harness, translationOf({blockWith("l1", Status::failed)}));
    ASSERT_NE(scene, nullptr);
    // The button's name carries the first line's id, so retry buttons of several paragraphs on one
    // page can be told apart.
    QQuickItem* retry = harness.findItem("transcript.paragraphTranslation.retry.l1");
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isVisible());
    EXPECT_NE(childWithText(harness.findItem("block"), QString::fromUtf8("Couldn’t translate")),
              nullptr);
    harness.click(retry);
    EXPECT_EQ(scene->property("retries").toInt(), 1);

    // The bar is the warning colour, not the translation's.
    const QImage image = harness.grab();
    QQuickItem* block = harness.findItem("block");
    // x 1 is just inside the bar at the block's left edge, and half the height keeps clear of its
    // ends.
    const QPointF bar = block->mapToScene(QPointF(1, block->height() / 2));
    expectPixelNear(image, bar, Tok::warn().color(ColorScheme::light), "bar");

    // A failed line beside a pending one is pending: no retry yet.
    Testing::QmlHarness pending;
    ASSERT_NE(showBlock(pending, translationOf({blockWith("l1", Status::failed),
                                                blockWith("l2", Status::pending)})),
              nullptr);
    // The button exists and is only hidden, so it is found by name and then asked for its
    // visibility.
    EXPECT_FALSE(pending.findItem("transcript.paragraphTranslation.retry.l1")->isVisible());
}

TEST(TranslationBlockQml, HoveringShowsTheActionsWithRefinedOnlyWhenRefinedAndTheTag) {
    struct Case {
        const char* name;
        ParagraphTranslationState state;
        bool refinedShown;
    };
    // The last case holds a refined text that is set but empty. It must count as not refined, or
    // the block would carry the label "Refined" over plain line translations.
    const std::vector<Case> cases = {
        {"line translations", translationOf({blockDone("l1", "Xin chào")}), false},
        {"refined", translationOf({blockDone("l1", "Xin chào")}, "Xin chào bạn"), true},
        {"empty refined text", translationOf({blockDone("l1", "Xin chào")}, ""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::QmlHarness harness;
        EnvironmentOverrides environment;
        // Without fades the opacity is exactly 0 or 1 after a settle, so the checks below can
        // compare whole values.
        environment.staticMotion = true;
        harness.setEnvironment(environment);
        ASSERT_NE(showBlock(harness, c.state), nullptr);
        QQuickItem* actions = actionsRow(harness);
        ASSERT_NE(actions, nullptr);
        // The row is already there before the hover, just fully transparent.
        EXPECT_EQ(actions->opacity(), 0.0);
        QQuickItem* block = harness.findItem("block");
        QTest::mouseMove(harness.window(),
                         block->mapToScene(QPointF(100, block->height() / 2)).toPoint());
        harness.settle();
        EXPECT_EQ(actions->opacity(), 1.0);
        // The row's opacity is 1 in all three cases by now, so a missing label here is the block's
        // own choice and not an effect of the fade.
        EXPECT_EQ(childWithText(actions, "Refined") != nullptr, c.refinedShown);
        EXPECT_NE(childWithText(actions, "VI"), nullptr);
        // The block starts at y 20 and holds one short text, so y 195 in a scene 200 high is well
        // below it and ends the hover.
        QTest::mouseMove(harness.window(), QPoint(5, 195));
        harness.settle();
        EXPECT_EQ(actions->opacity(), 0.0);
    }
}

TEST(TranslationBlockQml, UnderReducedMotionTheActionsShowWithoutAFade) {
    Testing::QmlHarness harness;
    EnvironmentOverrides environment;
    // This sets reduceMotion where the test above sets staticMotion. They are separate settings,
    // and the actions must appear at once under either one.
    environment.reduceMotion = true;
    harness.setEnvironment(environment);
    ASSERT_NE(showBlock(harness, translationOf({blockDone("l1", "Xin chào")})), nullptr);
    QQuickItem* block = harness.findItem("block");
    QTest::mouseMove(harness.window(), block->mapToScene(QPointF(90, 6)).toPoint());
    harness.settle();
    // One settle is enough for the full opacity; a fade still running would read somewhere between
    // 0 and 1.
    EXPECT_EQ(actionsRow(harness)->opacity(), 1.0);
}

TEST(TranslationBlockQml, CopyIsDisabledWithoutTextElseItCopiesTheShownTextAsPlainText) {
    Testing::QmlHarness empty;
    ASSERT_NE(showBlock(empty, translationOf({blockWith("l1", Status::pending)})), nullptr);
    // The button is found although nothing has been hovered, since the lookup does not ask for
    // visibility, and it must be disabled while there is no text.
    EXPECT_FALSE(blockButtonWithHelp(empty.findItem("block"), "Copy translation")->isEnabled());

    Testing::QmlHarness harness;
    // The tags in l1 must come through as typed characters. The pending l2 has no text and must be
    // left out without leaving a second space, so l1 and l3 end up joined by one.
    ASSERT_NE(showBlock(harness, translationOf({blockDone("l1", "Xin <b>chào</b>"),
                                                blockWith("l2", Status::pending),
                                                blockDone("l3", "thế giới")})),
              nullptr);
    // A known text is put there first, so a copy that did nothing cannot pass on what an earlier
    // test left behind.
    QGuiApplication::clipboard()->setText("before");
    QQuickItem* copy = blockButtonWithHelp(harness.findItem("block"), "Copy translation");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isEnabled());
    harness.click(copy);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QString::fromUtf8("Xin <b>chào</b> thế giới"));
    // No HTML may come along, or a rich text editor could paste "chào" in bold instead of the tags
    // the user saw.
    EXPECT_FALSE(data->hasHtml());
}

// The first read-only text the user can select under `item`, itself included.
QQuickItem* selectableTextIn(QQuickItem* item) {
    // The class behind TextEdit is not part of Qt's public C++ API, so it is recognised by name
    // through the meta object.
    if (item->inherits("QQuickTextEdit") && item->property("readOnly").toBool() &&
        item->isVisible())
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = selectableTextIn(child)) return found;
    return nullptr;
}

// A click on a read-only text gives it the focus; the app's shortcuts must
// still run from there (a Qt Quick TextEdit would claim every one of them),
// while Copy and Select All stay the text's.
TEST(TranslationBlockQml, ReadOnlyTextsKeepCopyAndSelectAllAndLetEveryOtherShortcutThrough) {
    struct Kind {
        const char* name;
        QByteArray item;
        // Ctrl+C puts plain text only on the clipboard, never the text
        // edit's HTML with its sizes (the bare text edit's own copy does).
        bool plainOnly;
    };
    // Each item is placed in a scene whose root has the id `scene`, which is how the block reaches
    // its state. The first one is a bare TextEdit with the attached property, so a failure in it
    // alone points at the rule and not at the components that use it.
    const std::vector<Kind> kinds = {
        {"text with the rule",
         "TextEdit { objectName: \"kind\"; width: 400; readOnly: true; selectByMouse: true; "
         "text: \"Xin chào mọi người\"; ReadOnlyText.passesShortcuts: true }",
         false},
        {"translation block",
         "TranslationBlock { objectName: \"kind\"; firstLineID: \"l1\"; "
         "translation: scene.state }",
         true},
        {"selection card",
         "ParagraphSelectionTranslationCard { objectName: \"kind\"; firstLineID: \"l1\"; "
         "original: \"Hello everyone\"; translated: \"Xin chào mọi người\" }",
         true},
    };
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // These nine keys have to match the sequences of the first Shortcut in the scene below; a key
    // missing there would never raise `ran`.
    const std::vector<Key> passed = {
        {Qt::Key_K, ctrl},
        {Qt::Key_1, ctrl},
        {Qt::Key_2, ctrl},
        {Qt::Key_F, ctrl | Qt::ShiftModifier},
        {Qt::Key_E, ctrl},
        {Qt::Key_Comma, ctrl},
        {Qt::Key_M, Qt::AltModifier},
        {Qt::Key_F10, Qt::NoModifier},
        {Qt::Key_Escape, Qt::NoModifier},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Testing::QmlHarness harness;
        QObject* scene = harness.loadInline(
            "import QtQuick\nimport Orvo.DesignSystem\nRectangle {\nid: scene\n"
            "width: 800; height: 300; color: Tok.win\nproperty paragraphTranslation state\n"
            "property int ran: 0\nproperty int kept: 0\n"
            // As the menu bar binds the command table's keys.
            "Shortcut { context: Qt.ApplicationShortcut; onActivated: scene.ran += 1; "
            "sequences: [\"Ctrl+K\", \"Ctrl+1\", \"Ctrl+2\", \"Ctrl+Shift+F\", \"Ctrl+E\", "
            "\"Ctrl+,\", \"Alt+M\", \"F10\", \"Escape\"] }\n"
            "Shortcut { context: Qt.ApplicationShortcut; onActivated: scene.kept += 1; "
            "sequences: [StandardKey.Copy, StandardKey.SelectAll] }\n" +
            kind.item + "\n}");
        ASSERT_NE(scene, nullptr);
        scene->setProperty("state", QVariant::fromValue(ParagraphTranslation(
                                        translationOf({blockDone("l1", "Xin chào mọi người")}))));
        harness.settle();
        QQuickItem* holder = harness.findItem(QStringLiteral("kind"));
        ASSERT_NE(holder, nullptr);
        QQuickItem* text = selectableTextIn(holder);
        ASSERT_NE(text, nullptr);
        // The click is near the left end and at half height, so it lands on the first letters and
        // gives the text the focus the way a user would.
        harness.click(text, QPointF(4, text->height() / 2));
        ASSERT_TRUE(text->hasActiveFocus());

        int ran = 0;
        for (const Key& key : passed) {
            SCOPED_TRACE(
                QKeySequence(QKeyCombination(key.modifiers, key.key)).toString().toStdString());
            harness.key(key.key, key.modifiers);
            // The counter must rise by exactly one for each key, which catches a shortcut
            // swallowed by the text as well as one that runs twice.
            EXPECT_EQ(scene->property("ran").toInt(), ++ran);
            // The click's focus stays where it was.
            text->forceActiveFocus();
            harness.settle();
        }

        // Selects the characters from 0 up to 3, which is "Xin". The method is called by name
        // because the type has no public C++ class.
        QMetaObject::invokeMethod(text, "select", Q_ARG(int, 0), Q_ARG(int, 3));
        // The clipboard is emptied first, so the text read next can only come from this press and
        // not from the item tested before.
        QGuiApplication::clipboard()->clear();
        harness.key(Qt::Key_C, ctrl);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Xin"));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        if (kind.plainOnly) {
            // The list of formats must be plain text and nothing else, which is stricter than
            // asking whether HTML is missing.
            EXPECT_EQ(data->formats().join(QLatin1Char(' ')).toStdString(), "text/plain");
        } else {
            EXPECT_TRUE(data->hasHtml());
        }
        harness.key(Qt::Key_A, ctrl);
        // The selection now has to span the whole text and not just the three letters selected
        // before.
        EXPECT_EQ(text->property("selectedText").toString(), text->property("text").toString());
        // The scene also binds Copy and Select All for the whole app. The count of 0 shows that
        // the focused text took both keys before those shortcuts could.
        EXPECT_EQ(scene->property("kept").toInt(), 0);
    }
}

TEST(TranslationBlockQml, TheScreenReaderHearsTheParagraphAndEachLineOrTheRefinedText) {
    Testing::QmlHarness harness;
    // Three kinds of line at once: l1 has a text, l2 has neither text nor status, and l3 is
    // waiting.
    ASSERT_NE(showBlock(harness, translationOf({blockDone("l1", "a"), blockWith("l2", std::nullopt),
                                                blockWith("l3", Status::pending)})),
              nullptr);
    QObject* paragraph =
        harness.find(QString::fromStdString(AccessibilityID::transcriptParagraphTranslation("l1")));
    ASSERT_NE(paragraph, nullptr);
    // The paragraph reads out just the text that has arrived, while its description is already
    // "Pending", because one waiting line keeps the whole paragraph pending.
    EXPECT_EQ(accessibleText(paragraph, "name"), "a");
    EXPECT_EQ(accessibleText(paragraph, "description"), "Pending");
    EXPECT_EQ(controlAccessible(paragraph, "role").toInt(), QAccessible::StaticText);
    EXPECT_EQ(accessibleText(harness.find("transcript.lineTranslation.l1"), "description"), "Done");
    // A line that has nothing to say gets no element, so the reader does not stop on an empty one.
    EXPECT_EQ(harness.find("transcript.lineTranslation.l2"), nullptr);
    // A waiting line has no text to read, so a word for its state is its name.
    EXPECT_EQ(accessibleText(harness.find("transcript.lineTranslation.l3"), "name"), "Translating");
    EXPECT_EQ(accessibleText(harness.find("transcript.lineTranslation.l3"), "description"),
              "Pending");

    Testing::QmlHarness refined;
    // A refined text belongs to the whole paragraph and not to single lines, so it is read once
    // through the first line's element and l2 must have none.
    ASSERT_NE(
        showBlock(refined,
                  translationOf({blockDone("l1", "a"), blockWith("l2", Status::done)}, "whole")),
        nullptr);
    EXPECT_EQ(accessibleText(refined.find("transcript.lineTranslation.l1"), "name"), "whole");
    EXPECT_EQ(accessibleText(refined.find("transcript.lineTranslation.l1"), "description"),
              "Refined");
    EXPECT_EQ(refined.find("transcript.lineTranslation.l2"), nullptr);

    Testing::QmlHarness failed;
    // With one failed line and no text the paragraph's name says what happened, so the reader does
    // not land on an unnamed element.
    ASSERT_NE(showBlock(failed, translationOf({blockWith("l1", Status::failed)})), nullptr);
    QObject* failedParagraph = failed.find("transcript.paragraphTranslation.l1");
    EXPECT_EQ(accessibleText(failedParagraph, "name"), "Translation failed");
    EXPECT_EQ(accessibleText(failedParagraph, "description"), "Failed");
}

TEST(TranslationBlockQml, BelowIsAtMostTheInsetPlusSevenHundredAndBesideFillsTheColumn) {
    std::string longText;
    // Sixty times "translated " makes 660 characters, far more than fit on three lines of the
    // block.
    for (int i = 0; i < 60; ++i) longText += "translated ";
    Testing::QmlHarness below;
    ASSERT_NE(showBlock(below, translationOf({blockDone("l1", longText)}), "leadingInset: 40"),
              nullptr);
    below.grab();  // lays the columns out
    QQuickItem* block = below.findItem("block");
    // The inset of 40 is added to the 700 allowed for the text, so the block takes 740 of the 1000
    // available.
    EXPECT_EQ(block->width(), 740);
    QQuickItem* shown = childWithText(block, QString::fromStdString(longText));
    ASSERT_NE(shown, nullptr);
    EXPECT_GT(shown->height(), 3 * QFontMetricsF(shown->property("font").value<QFont>()).height())
        << "the long text wraps";
    // The text's right edge is mapped into the block, so the inset counts here and text that ran
    // past the block's end would fail.
    EXPECT_LE(shown->mapToItem(block, QPointF(shown->width(), 0)).x(), block->width());
    EXPECT_GT(block->height(), shown->height());

    Testing::QmlHarness narrow;
    // The window is 500 wide, less than the 740 allowed, so the block takes the window's width and
    // must not stick out.
    ASSERT_NE(showBlock(narrow, translationOf({blockDone("l1", "a")}), "leadingInset: 40", 500),
              nullptr);
    EXPECT_EQ(narrow.findItem("block")->width(), 500);

    Testing::QmlHarness beside;
    // Beside the text the column already limits the width, so the 700 does not apply and the block
    // fills all 1000.
    ASSERT_NE(showBlock(beside, translationOf({blockDone("l1", "a")}), "beside: true"), nullptr);
    EXPECT_EQ(beside.findItem("block")->width(), 1000);
}

TEST(TranslationBlockQml, TabReachesRetryCopyRetranslateAndHideAndSpaceRunsEach) {
    Testing::QmlHarness harness;
    EnvironmentOverrides environment;
    // The actions fade with focus too, so without motion their opacity can be read right after
    // each key press.
    environment.staticMotion = true;
    harness.setEnvironment(environment);
    // One finished and one failed line bring up all four buttons together: the text enables the
    // copy, and the failure shows the retry.
    QObject* scene = showBlock(
        harness, translationOf({blockDone("l1", "Xin chào"), blockWith("l2", Status::failed)}));
    ASSERT_NE(scene, nullptr);
    QGuiApplication::clipboard()->clear();
    QQuickItem* block = harness.findItem("block");
    QQuickItem* actions = actionsRow(harness);
    ASSERT_NE(actions, nullptr);

    // `counter` names the scene property that the button's signal raises. The copy has none, so
    // its result is read from the clipboard.
    struct Stop {
        QQuickItem* item;
        const char* counter;  // none: the copy
    };
    // The order of this list is the expected Tab order. The scene only counts the calls and leaves
    // the state alone, so pressing one button does not remove the next.
    const std::vector<Stop> path = {
        {harness.findItem("transcript.paragraphTranslation.retry.l1"), "retries"},
        {blockButtonWithHelp(block, "Copy translation"), nullptr},
        {harness.findItem("transcript.paragraphTranslation.retranslate.l1"), "retranslations"},
        {harness.findItem("transcript.paragraphTranslation.delete.l1"), "hides"},
    };
    for (const Stop& stop : path) {
        ASSERT_NE(stop.item, nullptr);
        // Exactly one Tab for each button, so an extra focus stop between two of them fails the
        // test.
        harness.key(Qt::Key_Tab);
        EXPECT_TRUE(stop.item->hasActiveFocus())
            << ::testing::Message() << "focus is on "
            << harness.window()->activeFocusItem()->metaObject()->className();
        // Retry sits outside the actions row, so the row must still be hidden there; it has to
        // show for the other three, which are its children. The pointer is not used in this test,
        // so focus alone brings the row up.
        const bool onAction = stop.item->parentItem() == actions;
        EXPECT_EQ(actions->opacity() > 0, onAction) << "the actions show while one is focused";
        harness.key(Qt::Key_Space);
        if (stop.counter) {
            // The count is 1 after one Space, so the press is not taken twice, once for the key
            // going down and once for its release.
            EXPECT_EQ(scene->property(stop.counter).toInt(), 1) << stop.counter;
        } else {
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Xin chào"));
        }
    }
}

TEST(TranslationBlockQml, RendersBelowAndBesideInBothSchemes) {
    const QString folder = qEnvironmentVariable("ORVO_WRITE_RENDERS");
    std::string longText;
    // The first round adds no leading space, so the words are joined by single spaces and the text
    // has none at either end.
    for (int i = 0; i < 24; ++i) longText += i ? " bản dịch" : "bản dịch";
    // The index starts at 0 and is used for the ids, so "l1" is the second block: the refined one,
    // which is also the one set beside and without an inset. The other three keep an inset of 40.
    // The Repeater reaches the states through the column and then the rectangle.
    const QByteArray scene = R"(
        import QtQuick
        import Orvo.DesignSystem
        Rectangle {
            property var states: []
            width: WIDTH; height: 330
            color: Tok.win
            Column {
                id: column
                x: 20; y: 20; width: parent.width - 40; spacing: 14
                Repeater {
                    model: parent.parent.states
                    delegate: TranslationBlock {
                        required property int index
                        required property var modelData
                        width: column.width
                        firstLineID: "l" + index
                        translation: modelData
                        beside: index === 1
                        leadingInset: index === 1 ? 0 : 40
                    }
                }
            }
        })";
    // The four looks from top to bottom: a long text still growing, a refined one, the skeleton
    // and the failure. The line ids here play no part in the item names, which are made from
    // firstLineID.
    const std::vector<ParagraphTranslationState> states = {
        translationOf({blockDone("a", longText), blockWith("b", Status::pending)}),
        translationOf({blockDone("a", "Chúng ta cần thêm hai tuần")}, "Chúng ta cần hai tuần nữa"),
        translationOf({blockWith("a", Status::pending)}),
        translationOf({blockWith("a", Status::failed)}),
    };
    for (const int width : {420, 900}) {
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            SCOPED_TRACE(width);
            Testing::QmlHarness harness;
            EnvironmentOverrides environment;
            environment.colorScheme = scheme;
            environment.staticMotion = true;
            harness.setEnvironment(environment);
            // The bytes are copied first because replace() changes them in place, and the next
            // width still needs the placeholder.
            QObject* root =
                harness.loadInline(QByteArray(scene).replace("WIDTH", QByteArray::number(width)));
            ASSERT_NE(root, nullptr);
            QVariantList list;
            for (const ParagraphTranslationState& state : states)
                list.push_back(QVariant::fromValue(ParagraphTranslation(state)));
            // The list is set in one go, which makes the Repeater build all four blocks from it.
            root->setProperty("states", list);
            harness.settle();
            // This picture is thrown away. Drawing once lays out the column, so the blocks are in
            // their final places before a position is read from them.
            harness.grab();
            // The refined block hovered, its actions shown.
            QQuickItem* refined =
                harness.findItem("transcript.paragraphTranslation.retranslate.l1");
            ASSERT_NE(refined, nullptr);
            // The point is at the height of the retranslate button but well to its left, so the
            // pointer does not rest on the button itself and its own hover look stays out of the
            // picture.
            QTest::mouseMove(
                harness.window(),
                refined->mapToScene(QPointF(scheme == ColorScheme::dark ? -121 : -120, 8))
                    .toPoint());
            harness.settle();
            // This second picture, taken with the actions showing, is the one that is saved and
            // checked.
            const QImage image = harness.grab();
            ASSERT_FALSE(image.isNull());
            if (!folder.isEmpty()) {
                image.save(QDir(folder).filePath(
                    QStringLiteral("translation-%1-%2.png")
                        .arg(width)
                        .arg(scheme == ColorScheme::dark ? "dark" : "light")));
            }
            // (2, 2) is outside the column, which starts at (20, 20), so it shows the bare window.
            // The bar is read further right: 20 for the column, 40 for the first block's inset and
            // 1 to land inside the bar give x 61.
            const QColor corner = image.pixelColor(2, 2);
            const QColor window = Tok::win().color(scheme);
            EXPECT_NEAR(corner.red(), window.red(), 2);
            EXPECT_NEAR(corner.blue(), window.blue(), 2);
            // The first block's bar is the translation colour of the scheme.
            expectPixelNear(image, QPointF(20 + 40 + 1, 30), Tok::translation().color(scheme),
                            "bar");
        }
    }
}

}  // namespace OrvoUI::DesignSystem
