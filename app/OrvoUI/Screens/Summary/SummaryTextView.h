#pragma once
// The summary's text view over a QML TextEdit: inline marks and block
// styles on the summary attributes, the editor's shortcuts, a paste that
// takes only plain text (as literal text where its Markdown would not be
// safe), list continuation on Return, and one undo stack of whole-document
// snapshots with the commands' names. The document's own undo is off, so
// every step, typing included, is one of ours; the Edit menu runs the
// view's undo, redo, cut, copy and paste. What the user selects is offered
// to a middle click as a copy would put it on the clipboard. Main thread.

#include "OrvoUI/DesignSystem/EnvironmentValues.h"
#include "OrvoUI/DesignSystem/PrimarySelectionWatch.h"
#include "OrvoUI/Model/AttributedText.h"
#include "OrvoUI/Model/SummaryBlockStyle.h"
#include "OrvoUI/Screens/Summary/SummaryTranslationReveal.h"

#include <QtQml/qqmlregistration.h>
#include <QClipboard>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUndoStack>

Q_MOC_INCLUDE("OrvoUI/Screens/Summary/SummaryEditorController.h")

#include <functional>
#include <optional>

class QTextDocument;

namespace OrvoUI::Screens {

class SummaryEditorController;

class SummaryTextView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* textEdit READ textEdit WRITE setTextEdit NOTIFY textEditChanged)
    Q_PROPERTY(QQuickItem* viewport MEMBER viewport_ NOTIFY viewportChanged)
    Q_PROPERTY(bool editable READ editable WRITE setEditable NOTIFY editableChanged)
    Q_PROPERTY(bool typingUndo MEMBER typingUndo_ NOTIFY typingUndoChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(OrvoUI::Screens::SummaryEditorController* controller READ controller WRITE
                   setController NOTIFY controllerChanged)
    Q_PROPERTY(QString undoText READ undoText NOTIFY undoStateChanged)
    Q_PROPERTY(QString redoText READ redoText NOTIFY undoStateChanged)
    Q_PROPERTY(int undoCount READ undoCount NOTIFY undoStateChanged)
    // Read by the Edit menu (App::TextEditTarget), which runs undo(), redo()
    // and paste() here rather than the text edit's own.
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY undoStateChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY undoStateChanged)

  public:
    struct Selection {
        int location = 0;
        int length = 0;
        // The anchor at the end and the moving edge at the start, as a
        // selection made leftwards or upwards has them; Shift with the
        // arrows goes on moving that edge.
        bool backward = false;
    };

    explicit SummaryTextView(QObject* parent = nullptr);
    ~SummaryTextView() override;

    QQuickItem* textEdit() const { return textEdit_; }
    void setTextEdit(QQuickItem* item);
    bool editable() const { return editable_; }
    void setEditable(bool editable);
    bool dark() const { return scheme_ == DesignSystem::ColorScheme::dark; }
    void setDark(bool dark);
    SummaryEditorController* controller() const { return controller_; }
    void setController(SummaryEditorController* controller);
    QString undoText() const { return undo_.undoText(); }
    QString redoText() const { return undo_.redoText(); }
    int undoCount() const { return undo_.index(); }
    bool canUndo() const { return undo_.canUndo(); }
    bool canRedo() const { return undo_.canRedo(); }

    // "strong", "emphasis", "code" or "strikethrough".
    Q_INVOKABLE void toggleInline(const QString& key);
    // A SummaryBlockStyle raw value ("body", "heading1", ...).
    Q_INVOKABLE void applyBlock(const QString& style);
    void applyBlock(Model::SummaryBlockStyle style);
    Q_INVOKABLE void paste();
    // The selection as plain text and as HTML of its structure, without the
    // editor's colours and sizes; cut then removes it as typing would.
    Q_INVOKABLE void copy();
    Q_INVOKABLE void cut();
    Q_INVOKABLE void insertNewline();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    // Whether the key was one of the view's own; the QML forwards every key
    // press here before the TextEdit sees it.
    Q_INVOKABLE bool handleKey(int key, int modifiers);
    // Whether handleKey would take the key, doing nothing: the QML claims
    // these ahead of the app's shortcuts (Ctrl+B stays bold here).
    Q_INVOKABLE bool claimsKey(int key, int modifiers);

    // Replaces the whole text as one undo step (when `recordUndo`), selects
    // `selection` clamped to it and reports the change as an edit.
    void replaceDocument(const Model::AttributedText& document, Selection selection,
                         const QString& action, bool recordUndo);
    // Puts text in without an edit report or undo (the surface's fills).
    void setDocumentSilently(const Model::AttributedText& document, Selection selection);
    void clearUndo();
    // The selection that went with the text of the last step.
    Selection acceptedSelection() const { return stateSelection_; }
    // The refusal: the system beep and refused().
    void beep();

    Model::AttributedText text() const;
    Selection selection() const;
    void select(Selection selection);
    const Model::TextAttributes& typingAttributes() const { return typing_; }
    QTextDocument* document() const;
    // The scroll viewport the text edit sits in (null when there is none).
    QQuickItem* viewport() const { return viewport_; }
    // The summary attributes of the unit at `index` of the displayed text.
    Model::TextAttributes attributesAt(int index) const;
    int length() const;
    bool updating() const { return updating_; }
    // Runs `work` (formats laid over the document, say) without it counting
    // as an edit of the text.
    void withoutEdits(const std::function<void()>& work);
    // Fades in what a replacement from outside changed; made with the
    // document, so none before the text edit is set. An edit in the view
    // ends a running fade.
    SummaryTranslationReveal* translationReveal() const { return reveal_; }

    // Called with every change of the text made by the user or a command
    // (never by setDocumentSilently), after the change.
    std::function<void()> onEdit;
    // The selection moved other than by a silent fill.
    std::function<void()> onSelectionChange;
    // Seconds, for the pause that ends a stretch of typing; a test's own.
    std::function<double()> typingClock;

  signals:
    void textEditChanged();
    void viewportChanged();
    void editableChanged();
    void typingUndoChanged();
    void darkChanged();
    void controllerChanged();
    void undoStateChanged();
    // Something the user asked for was refused (with the beep).
    void refused();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void selectionChangedSlot();

  private:
    class SnapshotCommand;
    friend class SnapshotCommand;

    // handleKey, or with `perform` false only whether it would take the key.
    bool keyAction(int key, int modifiers, bool perform);
    void attachDocument();
    void contentsChange(int position, int removed, int added);
    void contentsChanged();
    void apply(const Model::AttributedText& document, Selection selection);
    // Shows `document` in place of the text, filling the whole document
    // anew when `whole` (the theme's formats change with it), else
    // rewriting only the paragraphs that differ.
    void fill(const Model::AttributedText& document, Selection selection, bool whole);
    // Scrolls the viewport back to `contentY`, or as little from it as
    // brings the caret into view.
    void keepView(double contentY);
    void refreshController();
    void focus();
    bool preediting() const;
    // Whether the caret, with nothing selected, stands right after its item's
    // marker (a bullet or a number).
    bool caretFollowsMarker() const;
    // Whether the caret, with nothing selected, stands at the start of a
    // list item, before its marker.
    bool caretBeforeMarker() const;
    // The line break that Backspace (before an item's marker or at the start
    // of a heading) or Delete (at the end of the paragraph before an item or
    // a heading) would join across, with the caret where it is; none for
    // any other caret or key.
    std::optional<int> itemJoin(int key) const;
    // Where Home goes in a list item: the start of its text, after the
    // marker; none outside an item or off its first line.
    std::optional<int> itemTextStart() const;
    // Joins the paragraph that ends at `lineBreak` with the list item after
    // it, as one undo step.
    void joinItem(int lineBreak);
    // Puts in the word an input method is composing, as committed.
    void commitComposition();
    // The typing attributes for what is typed next at the selection.
    void typingFromSelection();
    // The selected part of the text; empty for a caret.
    Model::AttributedText selectedText() const;
    // The selection in the copy's form (SummaryClipboard's), on the
    // clipboard or the desktop's primary selection.
    void writeSelection(QClipboard::Mode mode);
    Model::TextAttributes restyled(const Model::TextAttributes& attributes) const;

    QPointer<QQuickItem> textEdit_;
    QPointer<QTextDocument> document_;
    QPointer<QQuickItem> viewport_;
    QPointer<SummaryEditorController> controller_;
    QPointer<SummaryTranslationReveal> reveal_;
    QUndoStack undo_;
    bool editable_ = true;
    bool typingUndo_ = false;
    bool updating_ = false;
    bool typedSinceState_ = false;
    // What is typed next starts an undo step of its own (after a caret
    // move, a click or a whole-document change).
    bool typingBreak_ = true;
    double lastTyping_ = 0;
    bool reverted_ = false;
    DesignSystem::PrimarySelectionWatch primary_{[this] { writeSelection(QClipboard::Selection); }};
    DesignSystem::ColorScheme scheme_ = DesignSystem::ColorScheme::light;
    Model::TextAttributes typing_;
    // The document's text as of its last change, which the next change's
    // report is read against.
    QString units_;
    // The text and selection after the last step, the "before" of the next.
    Model::AttributedText state_;
    Selection stateSelection_;
};

}  // namespace OrvoUI::Screens
