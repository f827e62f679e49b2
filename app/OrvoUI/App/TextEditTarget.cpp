#include "OrvoUI/App/TextEditTarget.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QMetaProperty>

namespace OrvoUI::App {

namespace {

// The properties of TextInput and TextEdit the actions read.
constexpr const char* watched[] = {"canUndo",  "canRedo", "canPaste", "selectedText",
                                   "readOnly", "text",    "echoMode"};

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
    const QVariant mode = editor->property("echoMode");
    return mode.isValid() && mode.toInt() != 0;
}

}  // namespace

TextEditTarget::TextEditTarget(QObject* parent) : QObject(parent) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::focusObjectChanged, this, &TextEditTarget::focusMoved);
        focusMoved(QGuiApplication::focusObject());
    }
}

bool TextEditTarget::isTextEditor(const QObject* object) {
    return object && (object->inherits("QQuickTextInput") || object->inherits("QQuickTextEdit"));
}

bool TextEditTarget::isInMenu(const QQuickItem* item) {
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickMenuItem")) return true;
        if (item->inherits("QQuickPopupItem")) return hasMenuItem(item);
    }
    return false;
}

void TextEditTarget::focusMoved(QObject* object) {
    if (!object) return;
    if (isTextEditor(object)) {
        setEditor(qobject_cast<QQuickItem*>(object));
        return;
    }
    if (isInMenu(qobject_cast<QQuickItem*>(object))) return;
    setEditor(nullptr);
}

void TextEditTarget::setEditor(QQuickItem* editor) {
    if (editor == editor_) return;
    if (editor_) disconnect(editor_, nullptr, this, nullptr);
    editor_ = editor;
    if (editor) {
        const QMetaObject* meta = editor->metaObject();
        const QMetaMethod slot =
            staticMetaObject.method(staticMetaObject.indexOfSlot("editorChanged()"));
        for (const char* name : watched) {
            const int index = meta->indexOfProperty(name);
            if (index < 0) continue;
            const QMetaProperty property = meta->property(index);
            if (property.hasNotifySignal()) connect(editor, property.notifySignal(), this, slot);
        }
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
    const bool writable = !editor->property("readOnly").toBool();
    switch (action) {
        case Action::undo:
            return writable && editor->property("canUndo").toBool();
        case Action::redo:
            return writable && editor->property("canRedo").toBool();
        case Action::cut:
            return writable && !hidesText(editor) && !selection(editor).isEmpty();
        case Action::copy:
            return !hidesText(editor) && !selection(editor).isEmpty();
        case Action::paste:
            return writable && editor->property("canPaste").toBool();
        case Action::selectAll:
            return !editor->property("text").toString().isEmpty();
    }
    return false;
}

bool TextEditTarget::run(Action action) {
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
    QQuickItem* editor = editor_;
    const bool ran = QMetaObject::invokeMethod(editor, method);
    // Back to the field it edits, which a menu took the focus from.
    if (ran && editor_ && !editor->hasActiveFocus()) editor->forceActiveFocus();
    emit changed();
    return ran;
}

}  // namespace OrvoUI::App
