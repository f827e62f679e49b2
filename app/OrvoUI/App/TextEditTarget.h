#pragma once
// The text field the Edit commands act on: the one that has the keyboard
// focus in any Orvo window, kept while a menu takes the focus (the Edit
// menu is opened from the field it edits). A focused transcript paragraph
// is one too, read only: its selection can be copied. Moving the focus to
// anything else drops it. It reads what the field can do (undo, redo, a selection
// to cut or copy, something to paste) and tells `changed` when any of that
// may have moved. A field whose text is kept by an object of its own (an
// undo stack, a paste rule) names that object in `operationsProperty`; the
// Edit commands then read and run that object's `canUndo`/`canRedo` and
// undo(), redo(), cut(), copy(), paste(), selectAll() where it has them,
// the field's own otherwise. Main thread only.

#include "OrvoUI/DesignSystem/PlainTextCopy.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace OrvoUI::App {

class TextEditTarget : public QObject {
    Q_OBJECT

  public:
    enum class Action { undo, redo, cut, copy, paste, selectAll };

    // The dynamic property of a text editor holding the QObject that edits it.
    static constexpr const char* operationsProperty =
        DesignSystem::PlainTextCopyRule::operationsProperty;

    // Follows the application's focus when there is a GUI application.
    explicit TextEditTarget(QObject* parent = nullptr);

    // A Qt Quick text field or text area.
    static bool isTextEditor(const QObject* object);
    // Read-only text whose selection can be copied: a transcript paragraph.
    static bool isCopySource(const QObject* object);
    // Inside an open menu's popup.
    static bool isInMenu(const QQuickItem* item);

    // What the focus moved to: a text editor or a copy source becomes the
    // target, a menu keeps it, anything else drops it. No object (no Orvo window has the
    // focus) keeps it.
    void focusMoved(QObject* object);
    QQuickItem* editor() const { return editor_; }

    bool can(Action action) const;
    // Runs the action on the field when it can; whether it ran.
    bool run(Action action);

  signals:
    void changed();

  private slots:
    void editorChanged();

  private:
    void setEditor(QQuickItem* editor);

    QPointer<QQuickItem> editor_;
    QPointer<QObject> operations_;
};

}  // namespace OrvoUI::App
