/*
 * Translates Qt wheel events into swipe records and feeds them to the gesture through an event
 * filter on the application. The filter is installed between start() and stop(), and the gesture's
 * answer decides whether an event travels on.
 */
#include "OrvoUI/DesignSystem/Components/SwipeScrollMonitor.h"

#include <QCoreApplication>
#include <QWheelEvent>
#include <QWindow>

namespace OrvoUI::DesignSystem {

SwipeScrollEvent swipeScrollEvent(const QWheelEvent& event) {
    SwipeScrollEvent record;
    const double x = event.pixelDelta().x();
    record.dx = event.inverted() ? x : -x;
    record.dy = event.pixelDelta().y();
    // Qt's timestamp is in milliseconds, so 1500 becomes 1.5 seconds, the unit the speed rule
    // needs.
    record.time = static_cast<double>(event.timestamp()) / 1000.0;
    switch (event.phase()) {
        case Qt::ScrollBegin:
            record.began = true;
            record.hasPhase = true;
            break;
        case Qt::ScrollUpdate:
            record.hasPhase = true;
            break;
        case Qt::ScrollEnd:
            record.ended = true;
            record.hasPhase = true;
            break;
        case Qt::ScrollMomentum:
            // hasPhase stays false here, which is fine because the gesture tests momentum before
            // it tests for a phase.
            record.momentum = true;
            break;
        case Qt::NoScrollPhase:
            break;
    }
    return record;
}

SwipeScrollMonitor::SwipeScrollMonitor(QObject* parent) : QObject(parent) {}

SwipeScrollMonitor::~SwipeScrollMonitor() {
    stop();
}

void SwipeScrollMonitor::start() {
    // Without an application there is nothing to filter, so running_ stays false and a later
    // start() can still succeed.
    if (running_ || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installEventFilter(this);
    running_ = true;
}

void SwipeScrollMonitor::stop() {
    if (running_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    running_ = false;
    gesture_.reset();
}

bool SwipeScrollMonitor::eventFilter(QObject* watched, QEvent* event) {
    // A wheel event reaches the window and then each item it is offered
    // to; the swipe counts it once, at the window.
    if (event->type() != QEvent::Wheel || !qobject_cast<QWindow*>(watched)) return false;
    // Returning true stops the event at the window, before any item in it is offered the scroll.
    return gesture_.handle(swipeScrollEvent(*static_cast<QWheelEvent*>(event)));
}

}  // namespace OrvoUI::DesignSystem
