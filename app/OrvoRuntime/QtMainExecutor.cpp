#include "OrvoRuntime/QtMainExecutor.h"

#include "Clock/Clock.h"
#include "Error/ProgrammingError.h"

#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QThreadPool>

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace OrvoRuntime {

namespace {

using Nanoseconds = std::int64_t;

constexpr Nanoseconds nanosecondsPerSecond = 1'000'000'000;
// About 30 years: far enough that nothing waits longer, near enough that a
// deadline never overflows.
constexpr double longestWait = 1e9;

Nanoseconds bootTime() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return Nanoseconds(ts.tv_sec) * nanosecondsPerSecond + ts.tv_nsec;
}

// Rounded up, so a timer never fires before its time; NaN and negative
// waits are due at once.
Nanoseconds waitFor(double seconds) {
    if (!(seconds > 0)) return 0;
    return Nanoseconds(std::ceil(std::min(seconds, longestWait) * double(nanosecondsPerSecond)));
}

}  // namespace

// Timers count on CLOCK_BOOTTIME, which keeps running while the machine is
// suspended: a deadline that passed during a suspend fires on resume, where a
// QTimer (on the monotonic clock) would wait out the suspended time again.
// One timerfd is armed for the earliest deadline, so timers fire in deadline
// order (ties in start order) however late the event loop gets to them.
struct QtMainExecutor::State {
    struct Key {
        Nanoseconds deadline;
        std::uint64_t id;
        bool operator<(const Key& other) const {
            return deadline != other.deadline ? deadline < other.deadline : id < other.id;
        }
    };

    platform::SystemClock clock;
    QThreadPool pool;
    // Queued calls belong to this object, so none outlives the executor.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    int timerFD = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::map<Key, std::function<void()>> timers;
    std::unordered_map<std::uint64_t, Nanoseconds> deadlines;
    std::uint64_t nextTimer = 1;
    Nanoseconds armedFor = -1;  // the deadline the timerfd waits for; -1 disarmed

    void arm() {
        const Nanoseconds next = timers.empty() ? -1 : timers.begin()->first.deadline;
        if (next == armedFor) return;
        itimerspec spec{};
        if (next >= 0) {
            // Boot time is never zero, so an absolute deadline is never the
            // all-zero value that would disarm the timer; one in the past
            // fires at once.
            spec.it_value.tv_sec = time_t(next / nanosecondsPerSecond);
            spec.it_value.tv_nsec = long(next % nanosecondsPerSecond);
        }
        if (timerfd_settime(timerFD, TFD_TIMER_ABSTIME, &spec, nullptr) != 0) {
            platform::programmingError("timerfd_settime failed, errno ", std::to_string(errno));
        }
        armedFor = next;
    }

    void fireDue() {
        std::uint64_t expirations = 0;
        // Non-blocking: nothing to read when the timer was re-armed meanwhile.
        [[maybe_unused]] const auto ignored = ::read(timerFD, &expirations, sizeof expirations);
        armedFor = -1;
        const Nanoseconds now = bootTime();
        // Timers started by a firing one wait for the next turn of the event
        // loop, so a chain of zero-second sleeps cannot starve it.
        const std::uint64_t startedBefore = nextTimer;
        for (auto due = timers.begin(); due != timers.end() && due->first.deadline <= now;) {
            if (due->first.id >= startedBefore) {
                ++due;
                continue;
            }
            std::function<void()> fire = std::move(due->second);
            deadlines.erase(due->first.id);
            timers.erase(due);
            // A fired timer may start or cancel others: look again from the top.
            fire();
            due = timers.begin();
        }
        arm();
    }
};

QtMainExecutor::QtMainExecutor() : state_(std::make_unique<State>()) {
    state_->timerFD = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (state_->timerFD < 0)
        platform::programmingError("timerfd_create failed, errno ", std::to_string(errno));
    state_->notifier = std::make_unique<QSocketNotifier>(state_->timerFD, QSocketNotifier::Read);
    QObject::connect(state_->notifier.get(), &QSocketNotifier::activated, state_->context.get(),
                     [state = state_.get()] { state->fireDue(); });
}

QtMainExecutor::~QtMainExecutor() {
    state_->pool.waitForDone();
    state_->notifier.reset();
    state_->context.reset();
    ::close(state_->timerFD);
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
    assertMainThread();
    const std::uint64_t id = state_->nextTimer++;
    const Nanoseconds deadline = bootTime() + waitFor(seconds);
    state_->timers.emplace(State::Key{deadline, id}, std::move(fire));
    state_->deadlines.emplace(id, deadline);
    state_->arm();
    return id;
}

void QtMainExecutor::cancelTimer(std::uint64_t id) {
    assertMainThread();
    auto found = state_->deadlines.find(id);
    if (found == state_->deadlines.end()) return;
    state_->timers.erase(State::Key{found->second, id});
    state_->deadlines.erase(found);
    state_->arm();
}

void QtMainExecutor::startBackground(std::function<void()> job) {
    state_->pool.start(std::move(job));
}

}  // namespace OrvoRuntime
