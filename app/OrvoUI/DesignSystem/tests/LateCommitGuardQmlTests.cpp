// The app's guard on input method commits, over Qt Quick's own text fields
// fed what IBus with Unikey sends them around a click.

#include "OrvoUI/Testing/QmlHarness.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QQuickItem>
#include <QRectF>

#include <gtest/gtest.h>

namespace OrvoUI::DesignSystem {
namespace {

// A pre-edit, a commit, or both empty, as an input method sends them.
void sendInput(QQuickItem* field, const QString& preedit, const QString& commit = {}) {
    QInputMethodEvent event(preedit, {});
    if (!commit.isEmpty()) event.setCommitString(commit);
    QCoreApplication::sendEvent(field, &event);
}

constexpr const char* guardedFields = R"(
    import QtQuick
    import QtQuick.Controls.Basic
    Column {
        width: 300
        TextField { objectName: "line"; width: 300; text: "abcdef " }
        TextArea { objectName: "area"; width: 300; text: "abcdef " }
        TextField { objectName: "other"; width: 300 }
    })";

// The word composed at the end of a field, then a click that moves the caret
// or the focus: Qt's IBus context commits the pre-edit itself, and Unikey,
// reset, commits the word again where the caret or focus has gone. A word
// the user composes or types again between the two stays.
TEST(LateCommitGuardQml, TheInputMethodsSecondCommitOfAWordIsDroppedWhereverItLands) {
    const QString word = QStringLiteral("Vi\u1EC7t");
    struct Case {
        const char* name;
        const char* field;
        bool toOther;  // the click moves the focus to the other field
        // What comes between the two commits besides the click.
        void (*between)(QQuickItem* at);
        const char* expectedField;
        const char* expectedOther;
    };
    // IBus hides the pre-edit between the two.
    const auto hidden = [](QQuickItem* at) { sendInput(at, {}); };
    const auto composed = [](QQuickItem* at) { sendInput(at, QStringLiteral("V")); };
    const auto key = [](QQuickItem* at) {
        sendInput(at, {});
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QCoreApplication::sendEvent(at, &press);
    };
    const Case cases[] = {
        {"a click in a TextField", "line", false, hidden, "abcdef Vi\u1EC7t", ""},
        {"a click in a TextArea", "area", false, hidden, "abcdef Vi\u1EC7t", ""},
        {"the focus moving to another field", "line", true, hidden, "abcdef Vi\u1EC7t", ""},
        {"the word composed again", "line", false, composed, "Vi\u1EC7tabcdef Vi\u1EC7t", ""},
        {"a key between", "area", false, key, "Vi\u1EC7tabcdef Vi\u1EC7t", ""},
        {"composed again in the other field", "line", true, composed, "abcdef Vi\u1EC7t",
         "Vi\u1EC7t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::QmlHarness harness;
        ASSERT_NE(harness.loadInline(guardedFields), nullptr);
        QQuickItem* field = harness.findItem(c.field);
        QQuickItem* other = harness.findItem("other");
        field->forceActiveFocus();
        field->setProperty("cursorPosition", 7);
        sendInput(field, QStringLiteral("Vi"));
        sendInput(field, word);
        ASSERT_EQ(field->property("preeditText").toString(), word);
        sendInput(field, {}, word);
        QQuickItem* target = c.toOther ? other : field;
        // At the start of the target's text.
        QRectF start;
        QMetaObject::invokeMethod(target, "positionToRectangle", Q_RETURN_ARG(QRectF, start),
                                  Q_ARG(int, 0));
        harness.click(target, start.center());
        ASSERT_TRUE(target->hasActiveFocus());
        if (!c.toOther) {
            ASSERT_EQ(field->property("cursorPosition").toInt(), 0);
        }
        c.between(target);
        sendInput(target, {}, word);
        harness.settle();
        EXPECT_EQ(field->property("text").toString().toStdString(), c.expectedField);
        EXPECT_EQ(other->property("text").toString().toStdString(), c.expectedOther);
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
