// The meeting title editor on an offscreen window: what Return, Escape and
// the buttons hand over and whether the editor stays open, the requests from
// the host, a title that changes under an edit, and its sizes. The title
// rule itself (trimmed, blank refused, unchanged not written) is the
// model's, tried through the detail screen.

#include "OrvoUI/Testing/QmlHarness.h"

#include <QQuickItem>
#include <QVariant>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

// The editor in a host that keeps what it saved, asks with `request` and
// takes a draft while `accepts`.
QByteArray titleEditorHost(int request, int width = 900) {
    // The two numbers are spliced into the source, so a request other than 0 is already set when
    // the editor is created, not changed afterwards. The editor gets the host's width less 40: 860
    // at the default 900. `title`, `editRequest` and `canSave` are bindings, so a test steers the
    // editor by setting the host's properties.
    return QByteArray(R"(
    import QtQuick
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: host
        width: )") +
           QByteArray::number(width) + R"(; height: 160
        color: Tok.win
        property string title: "Weekly sync"
        property int request: )" +
           QByteArray::number(request) + R"(
        property bool accepts: true
        property var saved: []
        MeetingTitleEditor {
            objectName: "editor"
            x: 20; y: 20; width: host.width - 40
            title: host.title
            size: 21
            editRequest: host.request
            canSave: host.accepts
            onSave: newTitle => host.saved = host.saved.concat([newTitle])
        }
    })";
}

// One window with one editor for each rig. `host` and `editor` are plain pointers that the rig
// never deletes, and both stay null when the QML does not load. The accessors do not check them,
// so each test asserts `editor` first.
struct TitleEditorRig {
    Testing::QmlHarness harness;
    QObject* host = nullptr;
    QQuickItem* editor = nullptr;

    explicit TitleEditorRig(int request = 0, int width = 900) {
        host = harness.loadInline(titleEditorHost(request, width));
        if (host) editor = harness.findItem("editor");
        harness.settle();
    }
    bool editing() const { return editor->property("editing").toBool(); }
    QStringList saved() const { return host->property("saved").toStringList(); }
    QQuickItem* item(const char* name) { return harness.findItem(name); }
    // Clicks the resting title, which puts the field's text under the keys.
    void open() {
        // Works only while the title rests; a rig created with a request is open already.
        harness.click(item("detail.title"));
        harness.settle();
    }
    void replaceDraft(const QString& text) {
        // The keys go to whatever has the focus, so the field must hold it by now. Without
        // selecting all first, the text would be added to the old title; the Backspace empties the
        // field even when `text` is empty.
        harness.key(Qt::Key_A, Qt::ControlModifier);
        harness.key(Qt::Key_Backspace);
        harness.type(text);
    }
};

// `accepted` sets the host's `accepts`, which decides whether the editor may save; `saved` is
// everything the host should have received by the end.
struct CommitCase {
    const char* name;
    QString draft;
    bool accepted;
    bool viaSaveButton;
    QStringList saved;
    bool staysOpen;
};

TEST(MeetingTitleEditorQml, ReturnAndSaveHandTheDraftOverUnlessTheHostRefusesIt) {
    // The spaces around the taken drafts are deliberate: "Retro  " must arrive with both trailing
    // spaces, so trimming inside the editor would fail here.
    const CommitCase cases[] = {
        {"refused, Return", "   ", false, false, {}, true},
        {"refused, the save button", "   ", false, true, {}, true},
        {"taken, Return", "Retro  ", true, false, {"Retro  "}, false},
        {"taken, the save button", " Retro", true, true, {" Retro"}, false},
    };
    for (const CommitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case starts with an empty `saved`, so the lists compare exactly and a
        // draft handed over twice would show.
        TitleEditorRig rig;
        ASSERT_NE(rig.editor, nullptr);
        rig.host->setProperty("accepts", c.accepted);
        rig.open();
        ASSERT_TRUE(rig.editing());
        ASSERT_TRUE(rig.item("detail.title.field")->hasActiveFocus()) << "focused on opening";
        EXPECT_EQ(rig.item("detail.title.field")->property("text").toString(), "Weekly sync");
        rig.replaceDraft(c.draft);
        EXPECT_EQ(rig.editor->property("draft").toString(), c.draft);
        EXPECT_EQ(rig.item("detail.title.save")->isEnabled(), c.accepted);
        // In the refused case the click lands on a disabled button, and it must neither save nor
        // close the editor.
        if (c.viaSaveButton) {
            rig.harness.click(rig.item("detail.title.save"));
        } else {
            rig.harness.key(Qt::Key_Return);
        }
        EXPECT_EQ(rig.saved(), c.saved);
        EXPECT_EQ(rig.editing(), c.staysOpen);
    }
}

TEST(MeetingTitleEditorQml, EscapeAndCancelRevertTheDraft) {
    for (const bool viaButton : {false, true}) {
        SCOPED_TRACE(viaButton ? "cancel button" : "Escape");
        TitleEditorRig rig;
        ASSERT_NE(rig.editor, nullptr);
        rig.open();
        rig.replaceDraft("Something else");
        if (viaButton) {
            rig.harness.click(rig.item("detail.title.cancel"));
        } else {
            rig.harness.key(Qt::Key_Escape);
        }
        EXPECT_FALSE(rig.editing());
        // Closing is not enough: the draft itself must be back at the title, or the abandoned text
        // would linger in the editor.
        EXPECT_EQ(rig.editor->property("draft").toString(), "Weekly sync");
        EXPECT_TRUE(rig.saved().isEmpty());
        EXPECT_TRUE(rig.item("detail.title")->isVisible());
        EXPECT_EQ(Testing::accessibleName(rig.item("detail.title")), "Weekly sync");
    }
}

// The editor's parts hide as editing ends: the keyboard goes back to the
// title, ringed when the keys ended it, so that Tab goes on from there.
TEST(MeetingTitleEditorQml, EndingAnEditGivesTheKeyboardBackToTheTitle) {
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;  // none: a click on the cancel button
        bool ringed;
    };
    // The Tab cases fix the order field, save, cancel. They need the save button enabled to be a
    // stop, which it is here because the host accepts by default.
    const std::vector<Case> cases = {
        {"Escape", {Qt::Key_Escape}, true},
        {"Return", {Qt::Key_Return}, true},
        {"Tab to save, Space", {Qt::Key_Tab, Qt::Key_Space}, true},
        {"Tab twice to cancel, Return", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, true},
        {"the cancel button clicked", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleEditorRig rig;
        ASSERT_NE(rig.editor, nullptr);
        rig.open();
        rig.replaceDraft("Retro");
        // Just one of these two lines acts: with no keys the loop runs zero times.
        if (c.keys.empty()) rig.harness.click(rig.item("detail.title.cancel"));
        for (const Qt::Key key : c.keys) rig.harness.key(key);
        rig.harness.settle();
        ASSERT_FALSE(rig.editing());
        QQuickItem* title = rig.item("detail.title");
        EXPECT_TRUE(title->hasActiveFocus());
        // Focus and ring are checked apart, since after a mouse click the title must hold the
        // keyboard without showing it.
        EXPECT_EQ(title->property("visualFocus").toBool(), c.ringed);
    }
}

TEST(MeetingTitleEditorQml, EachNewRequestOpensOnceAndOneWhileEditingDoesNothing) {
    TitleEditorRig rig(1);
    ASSERT_NE(rig.editor, nullptr);
    EXPECT_TRUE(rig.editing()) << "a request at creation";
    EXPECT_TRUE(rig.item("detail.title.field")->hasActiveFocus());
    rig.replaceDraft("Retro");

    // Going from 1 to 2 is a new request, but opening again would put "Weekly sync" over the typed
    // "Retro".
    rig.host->setProperty("request", 2);
    rig.harness.settle();
    EXPECT_EQ(rig.editor->property("draft").toString(), "Retro") << "already editing";

    rig.harness.key(Qt::Key_Escape);
    // The drop from 2 to 0 is a change of value too, so an editor that opened on any change would
    // fail here.
    rig.host->setProperty("request", 0);
    rig.harness.settle();
    EXPECT_FALSE(rig.editing()) << "0 asks nothing";
    rig.host->setProperty("request", 3);
    rig.harness.settle();
    EXPECT_TRUE(rig.editing()) << "a new request after the edit ended";
    EXPECT_TRUE(rig.item("detail.title.field")->hasActiveFocus()) << "focused every time";

    // The counterpart of the first rig: created with request 0, the editor stays closed.
    TitleEditorRig resting;
    ASSERT_NE(resting.editor, nullptr);
    EXPECT_FALSE(resting.editing());
}

TEST(MeetingTitleEditorQml, ATitleChangedWhileEditingKeepsTheDraft) {
    TitleEditorRig rig;
    ASSERT_NE(rig.editor, nullptr);
    rig.open();
    rig.replaceDraft("Retro");
    rig.host->setProperty("title", QStringLiteral("Later"));
    rig.harness.settle();
    EXPECT_EQ(rig.editor->property("draft").toString(), "Retro");
    // The field's text is checked as well as `draft`, as the new title could overwrite one and not
    // the other.
    EXPECT_EQ(rig.item("detail.title.field")->property("text").toString(), "Retro");
    rig.harness.key(Qt::Key_Return);
    EXPECT_FALSE(rig.editing());
    // The host only records what it is handed, so its own title is still "Later" here.
    EXPECT_EQ(rig.saved(), QStringList{"Retro"});
}

TEST(MeetingTitleEditorQml, ALongTitleWrapsToTwoLinesAndTheFieldStaysWithin560) {
    TitleEditorRig rig(0, 1400);
    ASSERT_NE(rig.editor, nullptr);
    const QString longTitle = QStringLiteral(
        "Quarterly planning review with the whole regional team and every partner agency "
        "that joined this time around, and the follow-ups from last quarter's review that "
        "nobody wrote down anywhere at all");
    rig.host->setProperty("title", longTitle);
    // The editor is now 600 - 40 = 560 wide, so the resting title has to wrap.
    rig.host->setProperty("width", 600);
    rig.harness.settle();
    rig.harness.grab();  // rows lay out when the window draws
    QQuickItem* resting = rig.item("detail.title");
    // Despite the name, this is the height of the whole resting title, not of one line; the bounds
    // of 40 and 70 below are for both lines together.
    const double lineHeight = resting->property("implicitHeight").toDouble();
    EXPECT_EQ(rig.editor->property("titleText").value<QQuickItem*>()->property("lineCount"), 2);
    EXPECT_LE(resting->width(), 560 + 1);
    EXPECT_GT(lineHeight, 40) << "two lines at 21 points";
    EXPECT_LT(lineHeight, 70) << "never a third";

    // With 1400 - 40 = 1360 to fill, a field of 560 is held by its own limit and not by lack of
    // room.
    rig.host->setProperty("width", 1400);
    rig.harness.settle();
    rig.open();
    rig.harness.grab();
    EXPECT_EQ(rig.item("detail.title.field")->width(), 560);
    QQuickItem* save = rig.item("detail.title.save");
    // Measured from the editor's left edge, so the host's offset of 20 does not count: the field
    // ends at 560 and the button starts at 566, after a gap of 6.
    EXPECT_EQ(save->mapToItem(rig.editor, QPointF(0, 0)).x(), 560 + 6) << "buttons sit beside it";
    EXPECT_EQ(Testing::accessibleName(save), "Save title");
    EXPECT_EQ(save->property("help").toString(), "Save title  Return");
    EXPECT_EQ(Testing::accessibleName(rig.item("detail.title.cancel")), "Cancel");
}

}  // namespace
}  // namespace OrvoUI::Screens
