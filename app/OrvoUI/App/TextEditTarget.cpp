/*
 * Tracks which text field the Edit commands act on and runs them on it. Focus changes enter
 * through focusMoved, which decides whether to keep, replace or drop the target; setEditor then
 * moves the signal connections from the old field to the new one. Notifications from the field or
 * its operations object end in `changed`, after which listeners ask `can` again. `run` repeats
 * that check, then calls the method by name on the operations object or the field. Both are held
 * as guarded pointers, so a destroyed field reads as no target.
 */
#include "OrvoUI/App/TextEditTarget.h"

#include "OrvoUI/DesignSystem/Components/ParagraphTextItem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QMetaProperty>

#include <span>

namespace OrvoUI::App {

namespace {

// The properties of TextInput and TextEdit the actions read; a paragraph
// has `selectedText` alone.
constexpr const char* watched[] = {"canUndo",  "canRedo", "canPaste", "selectedText",
                                   "readOnly", "text",    "echoMode"};
// What an editor's own operations object may answer for the field.
constexpr const char* delegated[] = {"canUndo", "canRedo"};

// Searches the whole subtree, as menu items may sit several levels below the popup item.
bool hasMenuItem(const QQuickItem* item) {
    for (const QQuickItem* child : item->childItems()) {
        if (child->inherits("QQuickMenuItem") || hasMenuItem(child)) return true;
    }
    return false;
}

QString selection(const QQuickItem* editor) {
    return editor->property("selectedText").toString();
}

// A password field's text is not handed to the clipboard.
bool hidesText(const QQuickItem* editor) {
    // A TextEdit has no echoMode, so its invalid value counts as visible text. For a TextInput 0
    // is the normal mode, and any other hides what was typed.
    const QVariant mode = editor->property("echoMode");
    return mode.isValid() && mode.toInt() != 0;
}

QObject* operationsOf(const QQuickItem* editor) {
    // Null when the field doesn't set the property, which leaves the field to its own operations.
    return editor->property(TextEditTarget::operationsProperty).value<QObject*>();
}

// The operations object's answer where it has the property, else the field's.
bool flag(const QQuickItem* editor, const QObject* operations, const char* name) {
    if (operations && operations->metaObject()->indexOfProperty(name) >= 0)
        return operations->property(name).toBool();
    return editor->property(name).toBool();
}

void connectNotifiers(QObject* source, QObject* target, const QMetaMethod& slot,
                      std::span<const char* const> names) {
    const QMetaObject* meta = source->metaObject();
    for (const char* name : names) {
        const int index = meta->indexOfProperty(name);
        // Names the source lacks are skipped, so one list serves text inputs, text edits and
        // paragraphs.
        if (index < 0) continue;
        const QMetaProperty property = meta->property(index);
        if (property.hasNotifySignal())
            QObject::connect(source, property.notifySignal(), target, slot);
    }
}

}  // namespace

TextEditTarget::TextEditTarget(QObject* parent) : QObject(parent) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::focusObjectChanged, this, &TextEditTarget::focusMoved);
        // The signal reports only later moves, so a field already focused is picked up here.
        focusMoved(QGuiApplication::focusObject());
    }
}

bool TextEditTarget::isTextEditor(const QObject* object) {
    // Matched by class name, which also covers derived types such as the Controls' TextField and
    // TextArea.
    return object && (object->inherits("QQuickTextInput") || object->inherits("QQuickTextEdit"));
}

bool TextEditTarget::isCopySource(const QObject* object) {
    return qobject_cast<const DesignSystem::ParagraphTextItem*>(object) != nullptr;
}

bool TextEditTarget::isInMenu(const QQuickItem* item) {
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickMenuItem")) return true;
        // The nearest popup decides. A button in a dialog without menu items gives false, so
        // focusing it drops the target.
        if (item->inherits("QQuickPopupItem")) return hasMenuItem(item);
    }
    return false;
}

void TextEditTarget::focusMoved(QObject* object) {
    if (!object) return;
    if (isTextEditor(object) || isCopySource(object)) {
        setEditor(qobject_cast<QQuickItem*>(object));
        return;
    }
    // A focus object that isn't a Qt Quick item casts to null, counts as outside a menu and drops
    // the target.
    if (isInMenu(qobject_cast<QQuickItem*>(object))) return;
    setEditor(nullptr);
}

void TextEditTarget::setEditor(QQuickItem* editor) {
    if (editor == editor_) return;
    // Without this, a field that lost the target would go on announcing changes.
    if (editor_) disconnect(editor_, nullptr, this, nullptr);
    if (operations_) disconnect(operations_, nullptr, this, nullptr);
    editor_ = editor;
    // Read once per target, so a field has to name its operations object before it takes the
    // focus.
    operations_ = editor ? operationsOf(editor) : nullptr;
    if (editor) {
        // The notify signals are known only at run time, so the slot must be a QMetaMethod too. It
        // is looked up by name: renaming editorChanged without this string still compiles but
        // breaks the connections.
        const QMetaMethod slot =
            staticMetaObject.method(staticMetaObject.indexOfSlot("editorChanged()"));
        connectNotifiers(editor, this, slot, watched);
        if (operations_) connectNotifiers(operations_, this, slot, delegated);
        // Guarded pointers are cleared before `destroyed` is emitted, so listeners that ask `can`
        // in response already get false.
        connect(editor, &QObject::destroyed, this, &TextEditTarget::editorChanged);
    }
    emit changed();
}

void TextEditTarget::editorChanged() {
    emit changed();
}

bool TextEditTarget::can(Action action) const {
    const QQuickItem* editor = editor_;
    if (!editor) return false;
    // Answered before the other properties are read, since a paragraph has none of them.
    if (isCopySource(editor)) return action == Action::copy && !selection(editor).isEmpty();
    const bool writable = !editor->property("readOnly").toBool();
    const QObject* operations = operations_;
    switch (action) {
        case Action::undo:
            return writable && flag(editor, operations, "canUndo");
        case Action::redo:
            return writable && flag(editor, operations, "canRedo");
        case Action::cut:
            return writable && !hidesText(editor) && !selection(editor).isEmpty();
        case Action::copy:
            return !hidesText(editor) && !selection(editor).isEmpty();
        case Action::paste:
            return writable && editor->property("canPaste").toBool();
        // Needs neither a writable field nor visible text, only that there is some text.
        case Action::selectAll:
            return !editor->property("text").toString().isEmpty();
    }
    return false;
}

bool TextEditTarget::run(Action action) {
    // Checked again because the field may have changed since a menu item was enabled.
    if (!can(action)) return false;
    const char* method = "";
    switch (action) {
        case Action::undo:
            method = "undo";
            break;
        case Action::redo:
            method = "redo";
            break;
        case Action::cut:
            method = "cut";
            break;
        case Action::copy:
            method = "copy";
            break;
        case Action::paste:
            method = "paste";
            break;
        case Action::selectAll:
            method = "selectAll";
            break;
    }
    // Kept for the call itself; `editor_` is tested again afterwards, as it turns null if the
    // action destroys the field.
    QQuickItem* editor = editor_;
    // The field's own operation would bypass the undo stack or the paste
    // rule of the object that keeps its text.
    QObject* operations = operations_;
    // The lookup needs the full signature, such as "undo()", while invokeMethod below takes the
    // bare name "undo". An object with only undo() and redo() leaves the other actions to the
    // field.
    const bool own = operations && operations->metaObject()->indexOfMethod(
                                       (QByteArray(method) + "()").constData()) >= 0;
    const bool ran = QMetaObject::invokeMethod(own ? operations : editor, method);
    // Back to the field it edits, which a menu took the focus from.
    if (ran && editor_ && !editor->hasActiveFocus()) editor->forceActiveFocus();
    // Sent even when the call failed, so listeners read the state again either way.
    emit changed();
    return ran;
}

}  // namespace OrvoUI::App
