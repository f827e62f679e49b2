/*
 * Builds the page that the editor tests share and gives them short ways to act on it. The
 * constructor loads the QML, finds the viewport and the text item by object name, takes the
 * surface, view and controller from the viewport's properties, and attaches spies to their
 * signals. Tests must check ready() before using anything else, because the other methods use
 * these pointers without a check. setMarkdown() and select() settle the harness before they
 * return, so queued work is done by then.
 */
#pragma once
// A bare editor page for the summary editor's tests: one SummaryEditorArea
// in an offscreen window, its surface on the harness's executor.

#include "OrvoUI/Screens/Summary/SummaryEditorController.h"
#include "OrvoUI/Screens/Summary/SummaryEditorSurface.h"
#include "OrvoUI/Screens/Summary/SummaryTextView.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QString>

#include <memory>

namespace OrvoUI::Screens::testing {

// Tests set these with designated initializers, which must follow the order of declaration.
struct EditorPageOptions {
    bool editable = true;
    bool primary = true;
    int height = 400;
};

class EditorPage {
  public:
    explicit EditorPage(EditorPageOptions options = {}) {
        const QString qml = QStringLiteral(R"(
            import QtQuick
            import Orvo.Screens
            Item {
                width: 600; height: %1
                SummaryEditorArea {
                    anchors.fill: parent
                    editable: %2
                    primaryDocument: %3
                }
            })")
                                .arg(options.height)
                                .arg(options.editable ? "true" : "false")
                                .arg(options.primary ? "true" : "false");
        root = harness.loadInline(qml.toUtf8());
        area = harness.findItem(options.primary ? "summary.documentViewport"
                                                : "summary.translationViewport");
        edit = harness.findItem(options.primary ? "summary.markdownEditor"
                                                : "summary.translationText");
        // Leaves the remaining pointers null, so that ready() is false and the test stops at its
        // assertion.
        if (!area || !edit) return;
        surface = area->property("surface").value<SummaryEditorSurface*>();
        view = area->property("textView").value<SummaryTextView*>();
        controller = area->property("controller").value<SummaryEditorController*>();
        // Comes before the page gets its focus and settles, so that work queued from then on runs
        // on the harness's executor.
        surface->setExecutor(&harness.executor());
        // The spies count from here on and miss what was emitted while the QML loaded.
        edits = std::make_unique<QSignalSpy>(surface, &SummaryEditorSurface::edited);
        reports = std::make_unique<QSignalSpy>(surface, &SummaryEditorSurface::selectionReported);
        refusals = std::make_unique<QSignalSpy>(view, &SummaryTextView::refused);
        edit->forceActiveFocus();
        harness.settle();
    }

    bool ready() const { return surface && view && controller; }
    QString markdown() const { return surface->markdown(); }
    void setMarkdown(const QString& markdown) {
        surface->setMarkdown(markdown);
        harness.settle();
    }
    // Location and length count positions in the rendered text; a length of 0 places a caret.
    void select(int location, int length) {
        view->select({location, length});
        harness.settle();
    }
    QString plainText() const { return edit->property("text").toString(); }
    void clipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

    // Declared first and so destroyed last: the spies go before the harness. The raw pointers
    // below refer into the loaded page and are not owned here.
    Testing::QmlHarness harness;
    QObject* root = nullptr;
    QQuickItem* area = nullptr;
    QQuickItem* edit = nullptr;
    SummaryEditorSurface* surface = nullptr;
    SummaryTextView* view = nullptr;
    SummaryEditorController* controller = nullptr;
    std::unique_ptr<QSignalSpy> edits;
    std::unique_ptr<QSignalSpy> reports;
    std::unique_ptr<QSignalSpy> refusals;
};

}  // namespace OrvoUI::Screens::testing
