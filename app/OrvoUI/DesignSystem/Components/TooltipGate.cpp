#include "OrvoUI/DesignSystem/Components/TooltipGate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QWheelEvent>

#include <chrono>

namespace OrvoUI::DesignSystem {

TooltipGate::TooltipGate(QQuickItem* parent)
    : QQuickItem(parent), now_([] {
          using Clock = std::chrono::steady_clock;
          return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
      }) {}

TooltipGate::~TooltipGate() {
    watch(nullptr);
}

void TooltipGate::setSheet(QQuickItem* sheet) {
    if (sheet_ == sheet) return;
    sheet_ = sheet;
    emit sheetChanged();
}

void TooltipGate::setMoveWindow(int milliseconds) {
    if (moveWindow_ == milliseconds) return;
    moveWindow_ = milliseconds;
    emit moveWindowChanged();
}

void TooltipGate::setClock(std::function<double()> now) {
    now_ = std::move(now);
}

bool TooltipGate::holds(const QQuickItem* item, QPointF scenePoint) {
    return item->contains(item->mapFromScene(scenePoint));
}

bool TooltipGate::inPopup(const QQuickItem* item) {
    for (const QQuickItem* up = item; up; up = up->parentItem())
        if (up->inherits("QQuickPopupItem")) return true;
    return false;
}

bool TooltipGate::allows(QQuickItem* target) {
    if (!target || !pointer_ || !movedAt_) return false;
    if (!pointerWindow_ || target->window() != pointerWindow_) return false;
    if (now_() - *movedAt_ > moveWindow_ / 1000.0) return false;
    if (target == spent_) return false;
    if (!holds(target, *pointer_)) return false;
    // A sheet covers its own window only.
    if (sheet_ && sheet_->window() == target->window() && !sheet_->isAncestorOf(target) &&
        sheet_ != target && !inPopup(target))
        return false;
    candidate_ = target;
    return true;
}

void TooltipGate::itemChange(ItemChange change, const ItemChangeData& value) {
    if (change == ItemSceneChange) watch(value.window);
    QQuickItem::itemChange(change, value);
}

// On the application, whose filters run before any of the window's own: a
// popup's filter on the window may take a press before this one sees it.
void TooltipGate::watch(QQuickWindow* window) {
    if (watched_ == window) return;
    if (!watched_ && window) QCoreApplication::instance()->installEventFilter(this);
    if (watched_ && !window) QCoreApplication::instance()->removeEventFilter(this);
    watched_ = window;
}

// Every window of the app, not only the gate's own: the tooltip is the
// engine's one, and opens over the overlay's controls as well.
bool TooltipGate::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QQuickWindow*>(watched);
    if (!window || !watched_) return false;
    switch (event->type()) {
        case QEvent::MouseMove: {
            const QPointF at = static_cast<QMouseEvent*>(event)->scenePosition();
            if (pointerWindow_ == window && pointer_ == at) break;
            if (pointerWindow_ != window) spent_.clear();
            pointerWindow_ = window;
            pointer_ = at;
            movedAt_ = now_();
            if (spent_ && !holds(spent_, at)) spent_.clear();
            break;
        }
        case QEvent::Wheel: {
            // A turn of the wheel brings other items under the resting
            // pointer, as a move would: the one that stops there may show
            // its tooltip, once its hover delay is out.
            pointerWindow_ = window;
            pointer_ = static_cast<QWheelEvent*>(event)->scenePosition();
            movedAt_ = now_();
            spent_ = candidate_;
            emit interrupted();
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            spent_ = candidate_;
            emit interrupted();
            break;
        case QEvent::Leave:
            if (window != pointerWindow_) break;
            pointer_.reset();
            spent_.clear();
            break;
        default:
            break;
    }
    return false;
}

}  // namespace OrvoUI::DesignSystem
