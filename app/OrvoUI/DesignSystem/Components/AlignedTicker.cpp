/*
 * Runs a repeating tick on a fixed time grid by means of a coroutine. A changed property or the
 * end of QML construction leads to restart(), which ends the current beat and, if the ticker is
 * complete and running, spawns another with its own copies of the start, the interval and a stop
 * token. The beat sleeps until each grid moment and publishes it through setNow().
 */
#include "OrvoUI/DesignSystem/Components/AlignedTicker.h"

#include "OrvoUI/DesignSystem/ViewExecutor.h"

#include "Error/Error.h"

#include <algorithm>
#include <cmath>

namespace OrvoUI::DesignSystem {

namespace {

// The index of the first tick after `time`.
double nextTick(double start, double interval, double time) {
    // The floor plus one makes the result strictly later than `time`: with start 10 and interval
    // 0.5, both 11 and 11.2 give 3, the tick at 11.5. Before the start the index is zero or
    // negative, so the grid extends backwards too.
    return std::floor((time - start) / interval) + 1;
}

}  // namespace

AlignedTicker::AlignedTicker(QObject* parent) : QObject(parent) {}

AlignedTicker::~AlignedTicker() {
    stop();
}

void AlignedTicker::setStart(double start) {
    if (start_ == start) return;
    start_ = start;
    emit startChanged();
    restart();
}

void AlignedTicker::setInterval(double interval) {
    if (interval_ == interval) return;
    interval_ = interval;
    emit intervalChanged();
    restart();
}

void AlignedTicker::setRunning(bool running) {
    if (running_ == running) return;
    running_ = running;
    emit runningChanged();
    restart();
}

// Until this call the setters only store and signal, since restart() returns early; the beat thus
// begins once, with all the initial property values in place.
void AlignedTicker::componentComplete() {
    complete_ = true;
    restart();
}

void AlignedTicker::stop() {
    if (beating_) beating_->request_stop();
    beating_.reset();
}

void AlignedTicker::restart() {
    stop();
    if (!complete_ || !running_) return;
    OrvoRuntime::MainExecutor* executor = viewExecutor(this);
    if (!executor) return;
    setNow(executor->now());
    // This check follows setNow(), so `now` is refreshed even when no beat can run. It also keeps
    // a zero or NaN interval out of the division in nextTick().
    if (!std::isfinite(start_) || !std::isfinite(interval_) || !(interval_ > 0)) return;
    beating_.emplace();
    OrvoRuntime::spawn(beat(*executor, this, start_, interval_, beating_->get_token()),
                       "aligned ticker");
}

void AlignedTicker::setNow(double now) {
    if (now_ == now) return;
    now_ = now;
    emit ticked();
}

QCoro::Task<void> AlignedTicker::beat(OrvoRuntime::MainExecutor& executor,
                                      QPointer<AlignedTicker> ticker, double start, double interval,
                                      std::stop_token stop) {
    double k = nextTick(start, interval, executor.now());
    while (true) {
        // Each tick is placed from the start, never from the last one, so
        // the beat does not drift.
        const double at = start + k * interval;
        try {
            co_await executor.sleep(std::max(0.0, at - executor.now()), stop);
        } catch (const platform::CancellationError&) {
            co_return;
        }
        // The coroutine can outlive the ticker, so the pointer is tested after each sleep, before
        // it is used.
        if (stop.stop_requested() || !ticker) co_return;
        ticker->setNow(at);
        // After a stall (the machine slept) the missed ticks are skipped.
        k = std::max(k + 1, nextTick(start, interval, executor.now()));
    }
}

}  // namespace OrvoUI::DesignSystem
