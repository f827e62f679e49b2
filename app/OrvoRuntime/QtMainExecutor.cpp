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

Nanoseconds clockTime(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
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
// Wall-clock timers have a timerfd of their own on CLOCK_REALTIME, armed with
// an absolute deadline that the kernel cancels when the clock is set: then
// every one of them fires at once, and their owners read the clock again.
struct QtMainExecutor::State {
    struct Key {
        Nanoseconds deadline;
        std::uint64_t id;
        bool operator<(const Key& other) const {
            return deadline != other.deadline ? deadline < other.deadline : id < other.id;
        }
    };

    // The timers of one clock and the timerfd that waits for the first.
    struct Timers {
        Timers(clockid_t clockID, int armFlags) : clock(clockID), flags(armFlags) {}

        clockid_t clock;
        int flags;
        int fd = -1;
        std::unique_ptr<QSocketNotifier> notifier;
        std::map<Key, std::function<void()>> timers;
        std::unordered_map<std::uint64_t, Nanoseconds> deadlines;
        Nanoseconds armedFor = -1;  // the deadline the timerfd waits for; -1 disarmed

        void arm() {
            const Nanoseconds next = timers.empty() ? -1 : timers.begin()->first.deadline;
            if (next == armedFor) return;
            itimerspec spec{};
            if (next >= 0) {
                // Neither clock reads zero, so an absolute deadline is never
                // the all-zero value that would disarm the timer; one in the
                // past fires at once.
                spec.it_value.tv_sec = time_t(next / nanosecondsPerSecond);
                spec.it_value.tv_nsec = long(next % nanosecondsPerSecond);
            }
            if (timerfd_settime(fd, flags, &spec, nullptr) != 0) {
                platform::programmingError("timerfd_settime failed, errno ", std::to_string(errno));
            }
            armedFor = next;
        }

        void fireDue(std::uint64_t startedBefore) {
            std::uint64_t expirations = 0;
            // Non-blocking: nothing to read when the timer was re-armed
            // meanwhile. ECANCELED: the clock was set, so every deadline is
            // due now (re-arming clears that state).
            const bool clockSet =
                ::read(fd, &expirations, sizeof expirations) < 0 && errno == ECANCELED;
            armedFor = -1;
            const Nanoseconds now = clockTime(clock);
            // Timers started by a firing one wait for the next turn of the
            // event loop, so a chain of zero-second sleeps cannot starve it.
            for (auto due = timers.begin();
                 due != timers.end() && (clockSet || due->first.deadline <= now);) {
                if (due->first.id >= startedBefore) {
                    ++due;
                    continue;
                }
                std::function<void()> fire = std::move(due->second);
                deadlines.erase(due->first.id);
                timers.erase(due);
                // A fired timer may start or cancel others: look again from
                // the top.
                fire();
                due = timers.begin();
            }
            arm();
        }

        std::uint64_t start(std::uint64_t id, double seconds, std::function<void()> fire) {
            const Nanoseconds deadline = clockTime(clock) + waitFor(seconds);
            timers.emplace(Key{deadline, id}, std::move(fire));
            deadlines.emplace(id, deadline);
            arm();
            return id;
        }

        bool cancel(std::uint64_t id) {
            auto found = deadlines.find(id);
            if (found == deadlines.end()) return false;
            timers.erase(Key{found->second, id});
            deadlines.erase(found);
            arm();
            return true;
        }
    };

    platform::SystemClock clock;
    QThreadPool pool;
    // Queued calls belong to this object, so none outlives the executor.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    Timers boot{CLOCK_BOOTTIME, TFD_TIMER_ABSTIME};
    Timers wall{CLOCK_REALTIME, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET};
    std::uint64_t nextTimer = 1;

    void open(Timers& timers) {
        timers.fd = timerfd_create(timers.clock, TFD_NONBLOCK | TFD_CLOEXEC);
        if (timers.fd < 0)
            platform::programmingError("timerfd_create failed, errno ", std::to_string(errno));
        timers.notifier = std::make_unique<QSocketNotifier>(timers.fd, QSocketNotifier::Read);
        QObject::connect(timers.notifier.get(), &QSocketNotifier::activated, context.get(),
                         [this, &timers] { timers.fireDue(nextTimer); });
    }

    void close(Timers& timers) {
        timers.notifier.reset();
        ::close(timers.fd);
    }
};

QtMainExecutor::QtMainExecutor() : state_(std::make_unique<State>()) {
    state_->open(state_->boot);
    state_->open(state_->wall);
}

QtMainExecutor::~QtMainExecutor() {
    stopBackgroundWork();
    state_->pool.waitForDone();
    state_->boot.notifier.reset();
    state_->wall.notifier.reset();
    state_->context.reset();
    state_->close(state_->boot);
    state_->close(state_->wall);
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
    return state_->boot.start(state_->nextTimer++, seconds, std::move(fire));
}

std::uint64_t QtMainExecutor::startWallClockTimer(double seconds, std::function<void()> fire) {
    assertMainThread();
    return state_->wall.start(state_->nextTimer++, seconds, std::move(fire));
}

void QtMainExecutor::cancelTimer(std::uint64_t id) {
    assertMainThread();
    if (!state_->boot.cancel(id)) state_->wall.cancel(id);
}

void QtMainExecutor::startBackground(std::function<void()> job) {
    state_->pool.start(std::move(job));
}

}  // namespace OrvoRuntime
