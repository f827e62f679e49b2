// The editor's own keys win over the app's shortcuts while it has the
// focus: Ctrl+B makes text bold instead of running the Bookmark command,
// while a key the editor does not use still reaches its shortcut.

#include "OrvoUI/Screens/Summary/SummaryEditorSurface.h"
#include "OrvoUI/Screens/Summary/SummaryTextView.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace OrvoUI::Screens {
namespace {

// Both shortcuts are application-wide and count their activations on the root item, so a count
// shows whether a key got past the focused editor. Ctrl+B must be stopped there, and Ctrl+Shift+O
// must pass.
TEST(SummaryEditorShortcuts, TheEditorKeepsItsKeysAndLetsTheOthersThrough) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(QStringLiteral(R"(
        import QtQuick
        import Orvo.Screens
        Item {
            id: scene
            width: 600; height: 400
            property int bookmarks: 0
            property int overlays: 0
            Shortcut {
                sequence: "Ctrl+B"; context: Qt.ApplicationShortcut
                onActivated: scene.bookmarks++
            }
            Shortcut {
                sequence: "Ctrl+Shift+O"; context: Qt.ApplicationShortcut
                onActivated: scene.overlays++
            }
            SummaryEditorArea { anchors.fill: parent; primaryDocument: true }
        })")
                                           .toUtf8());
    ASSERT_NE(root, nullptr);
    QQuickItem* area = harness.findItem(QStringLiteral("summary.documentViewport"));
    QQuickItem* edit = harness.findItem(QStringLiteral("summary.markdownEditor"));
    ASSERT_TRUE(area && edit);
    auto* surface = area->property("surface").value<SummaryEditorSurface*>();
    auto* view = area->property("textView").value<SummaryTextView*>();
    ASSERT_TRUE(surface && view);
    // Set before the first markdown, so that work the surface queues runs on the harness's
    // executor and settle() can finish it.
    surface->setExecutor(&harness.executor());
    surface->setMarkdown(QStringLiteral("one two"));
    // The editor claims its keys only while it has the focus; without this line Ctrl+B could reach
    // the shortcut instead.
    edit->forceActiveFocus();
    harness.settle();
    view->select({0, 3});
    harness.settle();

    // The selection 0 to 3 covers "one", so the key wraps that word. The unchanged counter and the
    // changed markdown together show that the editor handled it.
    harness.key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(root->property("bookmarks").toInt(), 0);
    EXPECT_EQ(surface->markdown(), QStringLiteral("**one** two"));
    harness.key(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(root->property("overlays").toInt(), 1);
}

}  // namespace
}  // namespace OrvoUI::Screens
