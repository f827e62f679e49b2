/*
 * Counts an answer's words upward in a coroutine that shares the counter with its owner through a
 * shared_ptr. restart() stops the current run, then sets the count at once or spawns reveal(),
 * which raises it by one at each deadline and reports changes through the callback. Stopping is
 * only a request: the coroutine ends at its next check and keeps the state alive until then.
 */
#include "OrvoUI/Screens/Live/AnswerStream.h"

#include "OrvoUI/Screens/Live/CatchUpRules.h"

#include "Error/Error.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

#include <utility>

namespace OrvoUI::Screens {

struct AnswerStream::State {
    std::int64_t streamed = wholeAnswer;
    std::function<void()> changed;

    void set(std::int64_t value) {
        if (value == streamed) return;
        streamed = value;
        if (changed) changed();
    }
};

namespace {

QCoro::Task<void> reveal(std::shared_ptr<AnswerStream::State> state,
                         OrvoRuntime::MainExecutor& executor, std::int64_t words,
                         std::stop_token stop) {
    // Deadlines count from the start, so steps do not drift by rounding.
    const double start = executor.now();
    state->set(0);
    while (state->streamed < words && !stop.stop_requested()) {
        // With 2 words shown, the third is due at start + 3 * 45 / 1000 = 0.135 s. After a late
        // step the wait is cut to 0, so the count catches up.
        const double due =
            start +
            static_cast<double>((state->streamed + 1) * AnswerStream::stepMilliseconds) / 1000.0;
        try {
            co_await executor.sleep(std::max(due - executor.now(), 0.0), stop);
        } catch (const platform::CancellationError&) {
            co_return;
        }
        // A stop can arrive while the sleep completes normally; without this check the old run
        // would still change the count a new run now uses.
        if (stop.stop_requested()) co_return;
        state->set(state->streamed + 1);
    }
}

}  // namespace

AnswerStream::AnswerStream(OrvoRuntime::MainExecutor& executor, std::function<void()> changed)
    : executor_(executor), state_(std::make_shared<State>()) {
    state_->changed = std::move(changed);
}

AnswerStream::~AnswerStream() {
    // A run may hold the state beyond this destructor and must find no callback into the owner.
    state_->changed = nullptr;
    stop();
}

void AnswerStream::restart(std::optional<std::int64_t> words, bool still) {
    stop();
    if (!words) return;
    if (still || *words == 0) {
        state_->set(still ? wholeAnswer : 0);
        return;
    }
    // Each run needs a new stop source, because a stop request cannot be taken back.
    running_.emplace();
    OrvoRuntime::spawn(reveal(state_, executor_, *words, running_->get_token()), "answer stream");
}

void AnswerStream::stop() {
    if (!running_) return;
    running_->request_stop();
    running_.reset();
}

std::int64_t AnswerStream::streamed() const {
    return state_->streamed;
}

}  // namespace OrvoUI::Screens
