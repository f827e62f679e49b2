#pragma once
// Keeps one SummaryTextView in step with the owner's Markdown: Markdown set
// from outside is rendered in (only when it differs from what the editor
// last produced), every accepted edit is serialised, checked for safety and
// size and written back at once, and selections are reported in Markdown
// source terms one executor turn later, after the controller's refresh.
// An edit that fails the check is reverted with a beep. Main thread.

#include "OrvoUI/Model/SummaryPageFit.h"
#include "OrvoUI/Model/SummaryRichText.h"
#include "OrvoUI/Screens/Summary/SummaryEditorController.h"
#include "OrvoUI/Screens/Summary/SummaryTextView.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoUI::Screens {

class SummaryEditorSurface : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The document's Markdown: set by the owner, written by every accepted edit.
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)
    Q_PROPERTY(bool primaryDocument MEMBER primaryDocument_ NOTIFY primaryDocumentChanged)
    // Whether text set from outside into a read-only view fades in; turned
    // off, a running fade ends at once.
    Q_PROPERTY(
        bool revealChanges READ revealChanges WRITE setRevealChanges NOTIFY revealChangesChanged)
    Q_PROPERTY(OrvoUI::Screens::SummaryTextView* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(OrvoUI::Screens::SummaryEditorController* controller READ controller WRITE
                   setController NOTIFY controllerChanged)

  public:
    explicit SummaryEditorSurface(QObject* parent = nullptr);
    ~SummaryEditorSurface() override;

    QString markdown() const { return markdown_; }
    void setMarkdown(const QString& markdown);
    SummaryTextView* view() const { return view_; }
    void setView(SummaryTextView* view);
    SummaryEditorController* controller() const { return controller_; }
    void setController(SummaryEditorController* controller);
    bool revealChanges() const { return revealChanges_; }
    void setRevealChanges(bool reveal);

    // Called just before the text on the page takes a new width: notes the
    // reader's paragraph and, one turn later, when the text has wrapped
    // anew, scrolls it back to the same distance from the top.
    Q_INVOKABLE void holdPlace();

    // Where the later turns run; without one they go through Qt's event loop.
    void setExecutor(OrvoRuntime::MainExecutor* executor) { executor_ = executor; }

  signals:
    void markdownChanged();
    // The editor wrote `markdown` (an accepted edit), synchronously.
    void edited(const QString& markdown);
    // The selection in Markdown source terms.
    void selectionReported(int location, int length, const QString& text);
    void primaryDocumentChanged();
    void revealChangesChanged();
    void viewChanged();
    void controllerChanged();

  private:
    void update();
    void accept();
    void publishSelection();
    void later(std::function<void()> work);
    // Back to the anchored paragraph after a replacement; without an anchor
    // (at the top) the view stays where it was.
    void restorePlace(QQuickItem& viewport, double contentY,
                      const std::optional<Model::SummaryReadingAnchor>& anchor);

    QString markdown_;
    bool primaryDocument_ = true;
    bool revealChanges_ = false;
    bool updating_ = false;
    // The reader's place held across a change of the text's width.
    std::optional<Model::SummaryReadingAnchor> heldPlace_;
    bool holdingPlace_ = false;
    QPointer<SummaryTextView> view_;
    QPointer<SummaryEditorController> controller_;
    OrvoRuntime::MainExecutor* executor_ = nullptr;
    std::optional<Model::SummaryRichText::Snapshot> snapshot_;
    // Lets queued work find out that the surface is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace OrvoUI::Screens
