#pragma once
// For tests that drive an outside engine (a web engine's renderer, a page's
// script) through Qt's event loop: runs the loop until a condition holds,
// with a guard time only so that a broken test ends.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <functional>

namespace OrvoUI::Testing {

// Whether `done` held before the guard time passed.
inline bool processEventsUntil(const std::function<bool()>& done, int guardMilliseconds = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > guardMilliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace OrvoUI::Testing
