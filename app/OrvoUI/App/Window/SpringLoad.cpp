/*
 * Turns a drag's rest into one `open` signal. Coming onto a closed entry spawns a coroutine that
 * sleeps on the view executor; the stop source in `waiting_` ends it when the target changes or
 * the object is destroyed.
 */
#include "OrvoUI/App/Window/SpringLoad.h"

#include "OrvoUI/DesignSystem/ViewExecutor.h"

#include <QPointer>

namespace OrvoUI::App {

namespace {

QCoro::Task<void> rest(OrvoRuntime::MainExecutor& executor, QPointer<SpringLoad> load,
                       std::stop_token stop) {
    try {
        co_await executor.sleep(SpringLoad::restSeconds, stop);
    } catch (const platform::CancellationError&) {
        co_return;
    }
    // The sleep may have run out just before a stop was requested, and the object may have gone
    // meanwhile, so both are checked before the signal.
    if (stop.stop_requested() || !load) co_return;
    emit load->open();
}

}  // namespace

SpringLoad::~SpringLoad() {
    cancel();
}

void SpringLoad::setTargeted(bool targeted) {
    if (targeted == targeted_) return;
    targeted_ = targeted;
    cancel();
    if (targeted_ && closed_) {
        if (OrvoRuntime::MainExecutor* executor = DesignSystem::viewExecutor(this)) {
            waiting_.emplace();
            OrvoRuntime::spawn(rest(*executor, this, waiting_->get_token()),
                               "spring-loaded opening");
        }
    }
    emit targetedChanged();
}

void SpringLoad::setClosed(bool closed) {
    if (closed == closed_) return;
    closed_ = closed;
    emit closedChanged();
}

void SpringLoad::cancel() {
    if (waiting_) waiting_->request_stop();
    waiting_.reset();
}

}  // namespace OrvoUI::App
