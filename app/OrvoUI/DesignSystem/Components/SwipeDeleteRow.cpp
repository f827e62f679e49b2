/*
 * Drives a row from the two callbacks of its swipe gesture. Movement shifts the row through
 * follow(); the end of a swipe goes to springBack() or to leave(), which sweeps the row out and
 * spawns a coroutine that waits, calls the delete action, waits again and calls comeBack(). While
 * leaving_ is set both callbacks are ignored. Motion is set before the offset or leaving change it
 * applies to, since QML picks the animation from it.
 */
#include "OrvoUI/DesignSystem/Components/SwipeDeleteRow.h"

#include "OrvoUI/DesignSystem/ViewExecutor.h"

#include "Log/Log.h"

#include <QJSEngine>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace OrvoUI::DesignSystem {

namespace {

const platform::Logger& logger() {
    return platform::appLogger("swipe");
}

// Waits on the executor; a wait that ends early counts as finished, so the
// delete is never skipped.
QCoro::Task<void> pause(OrvoRuntime::MainExecutor& executor, double seconds) {
    try {
        co_await executor.sleep(seconds);
    } catch (const platform::CancellationError&) {
    }
}

void callDelete(const QPointer<QJSEngine>& engine, QJSValue action, const QVariant& argument) {
    if (!engine || !action.isCallable()) {
        logger().error("a swiped row had no delete action to call");
        return;
    }
    const QJSValue result = action.call({engine->toScriptValue(argument)});
    if (result.isError())
        logger().error("a swiped row's delete action failed: {}", result.toString().toStdString());
}

// The action and argument are copies owned by the coroutine, so they outlast the row, and the two
// QPointers read null once the row or engine is destroyed during a wait. The executor is held by
// reference and has to outlive the sequence.
QCoro::Task<void> leaveSequence(OrvoRuntime::MainExecutor& executor, QPointer<SwipeDeleteRow> row,
                                QPointer<QJSEngine> engine, QJSValue action, QVariant argument,
                                bool reduceMotion) {
    // The first wait gives the sweep time to show; with reduced motion there is no sweep, so the
    // delete is called at once.
    if (!reduceMotion) co_await pause(executor, SwipeDeleteRow::waitBeforeDelete);
    callDelete(engine, std::move(action), argument);
    co_await pause(executor, SwipeDeleteRow::waitAfterDelete);
    if (row) row->comeBack();
}

}  // namespace

SwipeDeleteRow::SwipeDeleteRow(QObject* parent) : QObject(parent) {
    monitor_.gesture().onChange = [this](const SwipeDeleteTracker& tracker) { follow(tracker); };
    monitor_.gesture().onEnd = [this](bool deletes) {
        // A swipe that ends while the row is leaving must neither start a second delete nor pull
        // the row back.
        if (leaving_) return;
        if (deletes) {
            leave();
        } else {
            springBack();
        }
    };
}

void SwipeDeleteRow::setArmed(bool armed) {
    if (armed == monitor_.running()) return;
    if (armed) {
        monitor_.start();
    } else {
        monitor_.stop();
        // Stopping resets the gesture without calling onEnd, so a half-swiped row would stay
        // shifted unless it is sent back here.
        if (!leaving_ && offset_ != 0) springBack();
    }
    emit armedChanged();
}

void SwipeDeleteRow::setDeleteAction(const QJSValue& action) {
    if (deleteAction_.strictlyEquals(action)) return;
    deleteAction_ = action;
    emit deleteActionChanged();
}

void SwipeDeleteRow::setDeleteArgument(const QVariant& argument) {
    if (deleteArgument_ == argument) return;
    deleteArgument_ = argument;
    // Motion is cleared first so the offset and leaving changes jump into place instead of
    // animating the previous item's return.
    setMotion(Motion::None);
    setOffset(0, 0);
    setLeaving(false);
    emit deleteArgumentChanged();
}

bool SwipeDeleteRow::handle(const SwipeScrollEvent& event) {
    return monitor_.gesture().handle(event);
}

void SwipeDeleteRow::follow(const SwipeDeleteTracker& tracker) {
    if (leaving_) return;
    setMotion(Motion::None);
    if (tracker.horizontal) {
        // The row trails the fingers slightly: 100 points of travel shift it by 92 with progress
        // 100/170, about 0.59. Travel back past the start holds both at 0.
        setOffset(0.92 * std::max(tracker.dx, 0.0),
                  std::clamp(tracker.dx / SwipeDeleteRule::deleteDistance, 0.0, 1.0));
    } else {
        setOffset(0, 0);
    }
}

void SwipeDeleteRow::springBack() {
    setMotion(reduceMotion_ ? Motion::None : Motion::Spring);
    setOffset(0, 0);
}

void SwipeDeleteRow::leave() {
    // Leaving is announced with no motion, and only then is the sweep set, so the sweep applies to
    // the offset alone.
    setMotion(Motion::None);
    setLeaving(true);
    setMotion(reduceMotion_ ? Motion::None : Motion::Sweep);
    setOffset(sweepOffset, 1);
    OrvoRuntime::MainExecutor* executor = viewExecutor(this);
    QJSEngine* engine = qjsEngine(this);
    if (!executor) {
        // Outside an engine with an executor nothing can wait: delete now.
        callDelete(engine, deleteAction_, deleteArgument_);
        comeBack();
        return;
    }
    // The action and argument are copied now, so a later change of either property cannot redirect
    // a delete already decided.
    OrvoRuntime::spawn(
        leaveSequence(*executor, this, engine, deleteAction_, deleteArgument_, reduceMotion_),
        "swipe delete");
}

void SwipeDeleteRow::comeBack() {
    // The row jumps back to 0 while still marked as leaving; only the clearing of leaving is
    // announced under FadeIn.
    setMotion(Motion::None);
    setOffset(0, 0);
    setMotion(Motion::FadeIn);
    setLeaving(false);
}

void SwipeDeleteRow::setMotion(Motion motion) {
    if (motion_ == motion) return;
    motion_ = motion;
    emit motionChanged();
}

void SwipeDeleteRow::setOffset(qreal offset, qreal progress) {
    // Offset and progress share one signal, so they are compared and stored together and a change
    // of either emits once.
    if (offset_ == offset && progress_ == progress) return;
    offset_ = offset;
    progress_ = progress;
    emit offsetChanged();
}

void SwipeDeleteRow::setLeaving(bool leaving) {
    if (leaving_ == leaving) return;
    leaving_ = leaving;
    emit leavingChanged();
}

}  // namespace OrvoUI::DesignSystem
