#include "OrvoUI/App/Window/PopupOpener.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>

namespace OrvoUI::App {

PopupOpener::PopupOpener(QObject* parent) : QObject(parent) {
    // On the application rather than the window: the key of a shortcut (the
    // palette's) goes to the shortcut, and the override asked before it to
    // the focused item, so the window never sees it.
    QCoreApplication::instance()->installEventFilter(this);
}

PopupOpener::~PopupOpener() {
    QCoreApplication::instance()->removeEventFilter(this);
}

void PopupOpener::setOverlay(QQuickItem* overlay) {
    if (overlay == overlay_) return;
    disconnect(focusChanges_);
    overlay_ = overlay;
    window_ = overlay ? overlay->window() : nullptr;
    // An application window's content item, which its `contentItem` names
    // rather than the root's.
    content_ = window_ ? window_->property("contentItem").value<QQuickItem*>() : nullptr;
    lastOutside_ = nullptr;
    opener_ = nullptr;
    inPopups_ = false;
    if (window_) {
        focusChanges_ =
            connect(window_, &QQuickWindow::activeFocusItemChanged, this, &PopupOpener::focusMoved);
        focusMoved();
    }
    emit overlayChanged();
}

QQuickItem* PopupOpener::outside(QQuickItem* item) const {
    if (!inPopup(item)) return item;
    return inPopups_ ? opener_.data() : nullptr;
}

bool PopupOpener::inPopup(const QQuickItem* item) const {
    if (!overlay_) return false;
    for (const QQuickItem* at = item; at; at = at->parentItem()) {
        if (at == overlay_) return true;
    }
    return false;
}

// Reads only the item that has the focus now, which is in the window: the
// one that had it may be mid-deletion, and is only compared.
void PopupOpener::focusMoved() {
    QQuickWindow* window = window_;
    // The window takes its items down with its content item already gone.
    if (!window || !window->contentItem()) return;
    QQuickItem* item = window->activeFocusItem();
    // On none of the window's controls; a popup that closes leaves the focus
    // there on its way back.
    if (!item || item == window->contentItem() || item == content_) {
        if (!inPopups_) lastOutside_ = nullptr;
        return;
    }
    if (inPopup(item)) {
        if (!inPopups_) opener_ = lastOutside_;
        inPopups_ = true;
        return;
    }
    const bool back = inPopups_ && item == opener_;
    inPopups_ = false;
    opener_ = nullptr;
    lastOutside_ = item;
    // On the next turn, once the focus events of this move are delivered:
    // the item's own focus-in sets its reason.
    if (back && keys_) {
        QMetaObject::invokeMethod(
            this, [this, returned = QPointer<QQuickItem>(item)] { showRing(returned); },
            Qt::QueuedConnection);
    }
}

// A control's ring follows its visual focus, which holds while its focus
// came by a key.
void PopupOpener::showRing(QQuickItem* item) const {
    if (!item || item->window() != window_ || !item->hasActiveFocus()) return;
    const QMetaObject* meta = item->metaObject();
    const int index = meta->indexOfProperty("focusReason");
    if (index < 0) return;
    const QMetaProperty reason = meta->property(index);
    if (reason.isWritable()) reason.write(item, static_cast<int>(Qt::TabFocusReason));
}

bool PopupOpener::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            keys_ = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            keys_ = false;
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace OrvoUI::App
