#include "OrvoUI/DesignSystem/Components/ReadOnlyText.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace OrvoUI::DesignSystem {

ReadOnlyTextKeys* ReadOnlyText::qmlAttachedProperties(QObject* object) {
    return new ReadOnlyTextKeys(object);
}

bool ReadOnlyText::keeps(const QKeyEvent& event) {
    return event.matches(QKeySequence::Copy) || event.matches(QKeySequence::SelectAll);
}

ReadOnlyTextKeys::ReadOnlyTextKeys(QObject* target) : QObject(target), target_(target) {}

void ReadOnlyTextKeys::setPassesShortcuts(bool passes) {
    if (passes == passes_) return;
    passes_ = passes;
    if (target_) {
        if (passes)
            target_->installEventFilter(this);
        else
            target_->removeEventFilter(this);
    }
    emit passesShortcutsChanged();
}

bool ReadOnlyTextKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != target_ || event->type() != QEvent::ShortcutOverride) return false;
    // An editable text keeps its own rule.
    if (!target_->property("readOnly").toBool()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The text's own handling claims Copy and Select All.
    if (ReadOnlyText::keeps(*key)) return false;
    // Unclaimed, and kept from the text, which would claim it.
    key->ignore();
    return true;
}

}  // namespace OrvoUI::DesignSystem
