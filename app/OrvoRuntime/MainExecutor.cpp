#include "OrvoRuntime/MainExecutor.h"

#include "Log/Log.h"

#include "Error/ProgrammingError.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace OrvoRuntime {

void checkMainThread(bool onMainThread, const char* what) {
#ifndef NDEBUG
    if (!onMainThread) platform::programmingError("called off the main thread: ", what);
#else
    (void)onMainThread;
    (void)what;
#endif
}

void checkMainThread(bool onMainThread, const CallSite& where) {
#ifndef NDEBUG
    if (!onMainThread) {
        const std::string line = std::to_string(where.line);
        platform::programmingError("called off the main thread: ", where.function, " (", where.file,
                                   ":", line, ")");
    }
#else
    (void)onMainThread;
    (void)where;
#endif
}

void MainExecutor::assertMainThread(CallSite where) const {
#ifndef NDEBUG
    checkMainThread(isMainThread(), where);
#else
    (void)where;
#endif
}

void MainExecutor::assertMainThread(const char* what) const {
#ifndef NDEBUG
    checkMainThread(isMainThread(), what);
#else
    (void)what;
#endif
}

namespace detail {

void SleepAwaiter::await_suspend(std::coroutine_handle<> handle) {
    executor_.assertMainThread("sleep");
    state_->handle = handle;
    if (stop_.stop_requested()) {
        state_->finished = true;
        state_->cancelled = true;
        executor_.post([state = state_] { state->handle.resume(); });
        return;
    }
    // Whichever of the timer and the stop token comes first resumes the
    // coroutine; the other finds `finished` set and does nothing.
    auto fire = [state = state_] {
        if (!state->finished.exchange(true)) state->handle.resume();
    };
    state_->timer = wallClock_ ? executor_.startWallClockTimer(seconds_, std::move(fire))
                               : executor_.startTimer(seconds_, std::move(fire));
    // The stop callback may run on any thread (whoever requests the stop), so
    // it only queues the cancellation onto the main thread.
    onStop_ = std::make_unique<std::stop_callback<std::function<void()>>>(
        stop_, [&executor = executor_, state = state_] {
            executor.post([&executor, state] {
                if (state->finished.exchange(true)) return;
                executor.cancelTimer(state->timer);
                state->cancelled = true;
                state->handle.resume();
            });
        });
}

void SleepAwaiter::await_resume() {
    onStop_.reset();
    if (state_->cancelled) throw platform::CancellationError();
}

void logLostFailure(const std::string& label, std::exception_ptr failure) {
    static const platform::Logger& logger = platform::appLogger("runtime");
    try {
        std::rethrow_exception(failure);
    } catch (const platform::Error& error) {
        logger.error("task {} failed: {}", platform::pub(label), platform::pub(error.what()));
    } catch (const std::exception& error) {
        // Not one of ours: its text may carry anything, so it stays private.
        logger.error("task {} failed: {}", platform::pub(label), error.what());
    } catch (...) {
        logger.error("task {} failed", platform::pub(label));
    }
}

}  // namespace detail
}  // namespace OrvoRuntime
