/*
 * Passes a toolbar inset down the view tree through one attached object per item. Making one asks
 * for the parent's, which is made in turn, so the chain reaches the root. From then on a change
 * travels down link by link through the change signal.
 */
#include "OrvoUI/App/Window/Chrome.h"

#include <QQmlEngine>
#include <QQuickItem>

namespace OrvoUI::App {

namespace {

// The object whose values stand above `target`: its visual parent, else
// (for objects that are no item, such as a popup) its owner.
QObject* aboveOf(QObject* target) {
    if (auto* item = qobject_cast<QQuickItem*>(target)) {
        if (QQuickItem* parent = item->parentItem()) return parent;
    }
    return target->parent();
}

}  // namespace

ChromeAttached* Chrome::qmlAttachedProperties(QObject* object) {
    return new ChromeAttached(object);
}

ChromeAttached::ChromeAttached(QObject* target) : QObject(target), target_(target) {
    if (auto* item = qobject_cast<QQuickItem*>(target))
        connect(item, &QQuickItem::parentChanged, this, &ChromeAttached::followParent);
    // An object that is no item has no parent signal connected, so this is its one look upwards.
    followParent();
}

qreal ChromeAttached::toolbarLeadingInset() const {
    return value_;
}

void ChromeAttached::setToolbarLeadingInset(qreal inset) {
    own_ = inset;
    changeTo(inset);
}

void ChromeAttached::resetToolbarLeadingInset() {
    own_.reset();
    changeTo(above_ ? above_->toolbarLeadingInset() : 0);
}

void ChromeAttached::followParent() {
    // Without this a former parent's changes would still run the handler below.
    disconnect(aboveChanged_);
    QObject* above = aboveOf(target_);
    above_ =
        above ? qobject_cast<ChromeAttached*>(qmlAttachedPropertiesObject<Chrome>(above)) : nullptr;
    if (above_) {
        aboveChanged_ = connect(above_, &ChromeAttached::toolbarLeadingInsetChanged, this, [this] {
            if (!own_) changeTo(above_->toolbarLeadingInset());
        });
    }
    if (!own_) changeTo(above_ ? above_->toolbarLeadingInset() : 0);
}

// Stopping at an equal value keeps a change from spreading to objects it does not alter.
void ChromeAttached::changeTo(qreal value) {
    if (value == value_) return;
    value_ = value;
    emit toolbarLeadingInsetChanged();
}

}  // namespace OrvoUI::App
