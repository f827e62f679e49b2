#include "OrvoRuntime/QtMainExecutor.h"

#include "Clock/Clock.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <cmath>
#include <limits>
#include <unordered_map>

namespace OrvoRuntime {

struct QtMainExecutor::State {
    platform::SystemClock clock;
    QThreadPool pool;
    // Queued calls and timers belong to this object, so none outlives the
    // executor.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    std::unordered_map<std::uint64_t, QTimer*> timers;
    std::uint64_t nextTimer = 1;
};

QtMainExecutor::QtMainExecutor() : state_(std::make_unique<State>()) {}

QtMainExecutor::~QtMainExecutor() {
    state_->pool.waitForDone();
    state_->context.reset();
}

void QtMainExecutor::post(std::function<void()> work) {
    QMetaObject::invokeMethod(state_->context.get(), std::move(work), Qt::QueuedConnection);
}

double QtMainExecutor::now() const {
    return state_->clock.now();
}

bool QtMainExecutor::isMainThread() const {
    return QThread::currentThread() == state_->context->thread();
}

std::uint64_t QtMainExecutor::startTimer(double seconds, std::function<void()> fire) {
    assertMainThread("QtMainExecutor::startTimer");
    const std::uint64_t id = state_->nextTimer++;
    // Rounded up, so a timer never fires before its time.
    const double ms = std::ceil(std::max(0.0, seconds) * 1000.0);
    const int interval =
        ms >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(ms);
    auto* timer = new QTimer(state_->context.get());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, state_->context.get(),
                     [this, id, timer, fire = std::move(fire)] {
                         state_->timers.erase(id);
                         timer->deleteLater();
                         fire();
                     });
    state_->timers.emplace(id, timer);
    timer->start(interval);
    return id;
}

void QtMainExecutor::cancelTimer(std::uint64_t id) {
    assertMainThread("QtMainExecutor::cancelTimer");
    auto found = state_->timers.find(id);
    if (found == state_->timers.end()) return;
    found->second->stop();
    found->second->deleteLater();
    state_->timers.erase(found);
}

void QtMainExecutor::startBackground(std::function<void()> job) {
    state_->pool.start(std::move(job));
}

}  // namespace OrvoRuntime
