#pragma once
// The one place app code suspends: work queued onto the main thread, timers,
// and work on a background thread whose result resumes on the main thread.
// Coroutines are QCoro::Task<T>; they await only what this executor hands
// out, so a test executor controls every wait.

#include "Error/Error.h"
#include "OrvoRuntime/CallSite.h"

#include <qcoro/qcorotask.h>

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace OrvoRuntime {

class MainExecutor;

// Aborts debug builds with "called off the main thread: <what>" unless
// onMainThread; does nothing in release builds. The one main-thread check of
// the app's services and executors. With a call site, <what> is the
// calling function with its file and line.
void checkMainThread(bool onMainThread, const char* what);
void checkMainThread(bool onMainThread, const CallSite& where);

namespace detail {

struct SleepState {
    std::atomic<bool> finished{false};
    bool cancelled = false;
    std::coroutine_handle<> handle;
    std::uint64_t timer = 0;
};

// co_await executor.sleep(s, stop): resumes on the main thread after s seconds,
// or throws platform::CancellationError once the stop token fires.
class SleepAwaiter {
  public:
    SleepAwaiter(MainExecutor& executor, double seconds, std::stop_token stop,
                 bool wallClock = false)
        : executor_(executor), seconds_(seconds), stop_(std::move(stop)), wallClock_(wallClock) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume();

  private:
    MainExecutor& executor_;
    double seconds_;
    std::stop_token stop_;
    bool wallClock_;
    std::shared_ptr<SleepState> state_ = std::make_shared<SleepState>();
    std::unique_ptr<std::stop_callback<std::function<void()>>> onStop_;
};

struct Unit {};

template <class R>
struct BackgroundState {
    using Value = std::conditional_t<std::is_void_v<R>, Unit, R>;
    std::variant<std::monostate, Value, std::exception_ptr> outcome;
    std::coroutine_handle<> handle;
};

// Work that takes a stop token is stopped by the caller's token and by the
// executor going away, whichever comes first.
template <class F>
auto invokeUntilStopped(F& fn, const std::stop_token& caller, const std::stop_token& shutdown) {
    if constexpr (std::is_invocable_v<F&, std::stop_token>) {
        std::stop_source either;
        const std::stop_callback byCaller(caller, [&either] { either.request_stop(); });
        const std::stop_callback byShutdown(shutdown, [&either] { either.request_stop(); });
        return fn(either.get_token());
    } else {
        return fn();
    }
}

template <class F>
using BackgroundResult =
    decltype(invokeUntilStopped(std::declval<F&>(), std::stop_token{}, std::stop_token{}));

template <class F>
class BackgroundAwaiter;

}  // namespace detail

class MainExecutor {
  public:
    virtual ~MainExecutor() = default;

    // Queues work for the main thread, after everything queued before it.
    // Callable from any thread.
    virtual void post(std::function<void()> work) = 0;

    // Seconds on a continuous clock (only differences mean anything).
    virtual double now() const = 0;

    virtual bool isMainThread() const = 0;

    // Stops debug builds when called off the main thread, naming the caller;
    // the text form names what is checked where no one function is meant.
    void assertMainThread(CallSite where = CallSite::here()) const;
    void assertMainThread(const char* what) const;

    // Awaitable: resumes on the main thread `seconds` later; a fired stop
    // token ends the wait at once with platform::CancellationError.
    detail::SleepAwaiter sleep(double seconds, std::stop_token stop = {}) {
        return detail::SleepAwaiter(*this, seconds, std::move(stop));
    }

    // Awaitable for waits meant to end at a time of the wall clock (the next
    // midnight): resumes on the main thread once the wall clock has moved
    // `seconds` on, or sooner, as soon as the wall clock is set (an NTP step,
    // a manual change), so that the caller reads the clock again and waits
    // anew. A fired stop token ends it as `sleep` does.
    detail::SleepAwaiter sleepOnWallClock(double seconds, std::stop_token stop = {}) {
        return detail::SleepAwaiter(*this, seconds, std::move(stop), true);
    }

    // Awaitable: runs fn on a worker thread (fn may take the stop token) and
    // resumes on the main thread with its value or exception. A token that
    // fired before the work started skips it with platform::CancellationError.
    template <class F>
    detail::BackgroundAwaiter<std::decay_t<F>> runInBackground(F&& fn, std::stop_token stop = {}) {
        return detail::BackgroundAwaiter<std::decay_t<F>>(*this, std::forward<F>(fn),
                                                          std::move(stop));
    }

  protected:
    friend class detail::SleepAwaiter;
    template <class F>
    friend class detail::BackgroundAwaiter;

    // Runs fire on the main thread once `seconds` passed, unless cancelled
    // first. Both are called on the main thread; ids are never reused.
    virtual std::uint64_t startTimer(double seconds, std::function<void()> fire) = 0;
    virtual void cancelTimer(std::uint64_t id) = 0;
    // The same counted on the wall clock, firing early when the wall clock is
    // set; cancelled by cancelTimer. An executor that cannot tell a set clock
    // counts it as any timer.
    virtual std::uint64_t startWallClockTimer(double seconds, std::function<void()> fire) {
        return startTimer(seconds, std::move(fire));
    }

    // Runs job on a worker thread. Callable from any thread.
    virtual void startBackground(std::function<void()> job) = 0;

    // Fires the stop token of every background job that takes one, started
    // or still queued. An executor calls it as it goes away, before it waits
    // for its workers: work that waits for its token (a browser sign-in that
    // waits for the user, a download) would otherwise hold the quit for
    // good. Work without a token still runs to its end.
    void stopBackgroundWork() { shutdown_.request_stop(); }

  private:
    std::stop_source shutdown_;
};

namespace detail {

template <class F>
class BackgroundAwaiter {
  public:
    using Result = BackgroundResult<F>;

    BackgroundAwaiter(MainExecutor& executor, F fn, std::stop_token stop)
        : executor_(executor), fn_(std::move(fn)), stop_(std::move(stop)) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle) {
        executor_.assertMainThread("runInBackground");
        state_->handle = handle;
        executor_.startBackground([&executor = executor_, state = state_, fn = std::move(fn_),
                                   stop = stop_,
                                   shutdown = executor_.shutdown_.get_token()]() mutable {
            try {
                if (stop.stop_requested()) throw platform::CancellationError();
                if constexpr (std::is_void_v<Result>) {
                    invokeUntilStopped(fn, stop, shutdown);
                    state->outcome.template emplace<1>();
                } else {
                    state->outcome.template emplace<1>(invokeUntilStopped(fn, stop, shutdown));
                }
            } catch (...) {
                state->outcome.template emplace<2>(std::current_exception());
            }
            executor.post([state] { state->handle.resume(); });
        });
    }

    Result await_resume() {
        if (auto* error = std::get_if<2>(&state_->outcome)) std::rethrow_exception(*error);
        if constexpr (!std::is_void_v<Result>) return std::move(std::get<1>(state_->outcome));
    }

  private:
    MainExecutor& executor_;
    F fn_;
    std::stop_token stop_;
    std::shared_ptr<BackgroundState<Result>> state_ = std::make_shared<BackgroundState<Result>>();
};

// Logs a failure of a spawned task that nobody awaits.
void logLostFailure(const std::string& label, std::exception_ptr failure);

template <class T>
QCoro::Task<void> watch(QCoro::Task<T> task, std::string label) {
    try {
        co_await task;
    } catch (...) {
        logLostFailure(label, std::current_exception());
    }
}

}  // namespace detail

// Lets a started task run on without an owner awaiting it; a failure it ends
// with is logged under `label` (a fixed name, never user content).
template <class T>
void spawn(QCoro::Task<T> task, std::string label) {
    detail::watch(std::move(task), std::move(label));
}

}  // namespace OrvoRuntime
