/*
 * Makes a text item copy its selection as plain text only. While enabled, the rule filters the
 * item's key events, publishes itself in a property of the item and has primary_ watch it; all
 * three are undone on disabling.
 */
#include "OrvoUI/DesignSystem/PlainTextCopy.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QQuickItem>
#include <QVariant>

namespace OrvoUI::DesignSystem {

PlainTextCopyRule* PlainTextCopy::qmlAttachedProperties(QObject* object) {
    // Parented to the object it is attached to, so it is deleted with it.
    return new PlainTextCopyRule(object);
}

PlainTextCopyRule::PlainTextCopyRule(QObject* target)
    : QObject(target),
      target_(qobject_cast<QQuickItem*>(target)),
      clipboard_(systemClipboard()),
      primary_([this] {
          // The selection is read when the callback runs; an empty one leaves the earlier primary
          // text in place.
          const QString text = selectedText();
          if (!text.isEmpty() && clipboard_) clipboard_->setSelectionText(text);
      }) {}

void PlainTextCopyRule::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // If the target is not a QQuickItem there is nothing to hook, yet the flag still changes and
    // the signal is sent.
    if (target_) {
        if (enabled) {
            target_->installEventFilter(this);
            target_->setProperty(operationsProperty, QVariant::fromValue<QObject*>(this));
        } else {
            target_->removeEventFilter(this);
            target_->setProperty(operationsProperty, QVariant());
        }
        primary_.watch(enabled ? target_.data() : nullptr);
    }
    emit enabledChanged();
}

QString PlainTextCopyRule::selectedText() const {
    // A plain-text TextEdit gives its selection with line breaks as "\n".
    return target_ ? target_->property("selectedText").toString() : QString();
}

void PlainTextCopyRule::copy() {
    const QString text = selectedText();
    if (!text.isEmpty() && clipboard_) clipboard_->setPlainText(text);
}

bool PlainTextCopyRule::eventFilter(QObject* watched, QEvent* event) {
    if (watched != target_) return false;
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copy();
        // Consuming the key press keeps the item's own copy from running afterwards and replacing
        // the plain text, even when nothing was selected.
        return true;
    }
    return false;
}

}  // namespace OrvoUI::DesignSystem
