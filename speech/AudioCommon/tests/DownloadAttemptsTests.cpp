/*
 * Drives the retry loop, the stop handling and the stall guard without a hub: the bodies handed to
 * performDownload throw prepared failures, and a substitute clock shows which pauses were taken.
 * Tests that run the loop on their own thread use RecordingClock, where a pause passes at once and
 * is written down. Tests that must catch another thread in the middle of a pause use ManualClock,
 * wait until that thread sleeps, and only then request the stop or advance the time. Callbacks set
 * on the context tell what a caller would hear about each retry.
 */
#include "AudioCommon/DownloadAttempts.h"
#include "AudioCommon/DownloadError.h"
#include "Clock/ManualClock.h"
#include "DownloadTestSupport.h"
#include "Error/Error.h"
#include "Http/HttpError.h"
#include "testing/CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <thread>
#include <utility>

namespace AudioCommon::HuggingFaceDownloader {
namespace {

using namespace std::chrono_literals;
using platform::http::HttpError;
using testing::ScopedEnv;
using testing::TemporaryFolder;

// Pauses on the test's own thread are recorded and pass at once; the
// watchdog's sleeps (on its own thread) last until it is stopped.
class RecordingClock final : public platform::Clock {
  public:
    double now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    // The deadline is a point in time, not a length, so the pause is what remains from now_: a
    // deadline of 20 at time 5 is recorded as 15.
    void sleep(double deadline, std::stop_token stop) override {
        if (std::this_thread::get_id() == owner_) {
            std::lock_guard lock(mutex_);
            pauses.push_back(deadline - now_);
            // Keeps the time from running backwards when a deadline already lies in the past.
            now_ = std::max(now_, deadline);
            return;
        }
        // A mutex of this call's own: waiting on mutex_ with the others would tie a sleep that may
        // last the whole test to the lock that now() needs.
        std::mutex mutex;
        std::condition_variable_any cv;
        std::unique_lock lock(mutex);
        // The predicate is never true, so a stop request is the one thing that ends this wait. A
        // token that cannot be stopped would leave the thread here for good.
        cv.wait(lock, stop, [] { return false; });
        throw platform::CancellationError();
    }
    // Written on the owner's thread alone, which is why the tests can read it without the lock
    // once performDownload has returned.
    std::vector<double> pauses;

  private:
    // Taken when the clock is built, so the clock has to be created on the thread that will call
    // performDownload. Built elsewhere, the first retry pause would wait for a stop instead of
    // being recorded.
    std::thread::id owner_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    double now_ = 0;
};

// Replaces the clock and keeps the rest of the standard context. Without a token, the context has
// whatever standard() falls back on, which inside a DownloadStopScope is that scope's token.
DownloadContext contextWith(std::shared_ptr<platform::Clock> clock, std::stop_token stop = {}) {
    DownloadContext context = DownloadContext::standard(stop);
    context.clock = std::move(clock);
    return context;
}

TEST(DownloadAttempts, RetriesAfterTheGivenPauses) {
    TemporaryFolder folder;
    struct Case {
        std::optional<std::vector<std::int64_t>> delays;
        std::vector<double> pauses;
        std::string attempts;
    };
    // Each delay buys one more try, so the tries are the delays plus one. No list at all means the
    // default four delays, while an empty list means a single try. Delays of 0 and -1 still count
    // as tries but cause no sleep, hence three attempts and no recorded pause.
    const Case cases[] = {
        {std::nullopt, {5, 15, 30, 60}, "5 attempts"},
        {std::vector<std::int64_t>{2}, {2}, "2 attempts"},
        {std::vector<std::int64_t>{}, {}, "1 attempt "},
        {std::vector<std::int64_t>{0, -1}, {}, "3 attempts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attempts);
        auto clock = std::make_shared<RecordingClock>();
        int calls = 0;
        try {
            performDownload(
                "o/m", folder.path(), c.delays, {},
                [&](const DownloadContext&) -> RepoSelection {
                    ++calls;
                    throw DownloadError::failedToDownload("o/m: tree listing HTTP 500");
                },
                contextWith(clock));
            ADD_FAILURE() << "succeeded";
        } catch (const DownloadError& error) {
            EXPECT_EQ(error.kind(), DownloadError::Kind::failedToDownload);
            // The name of the single-try case ends in a space, which is cut off here: the last
            // other character of "1 attempt " is at index 8, so nine characters remain. The
            // message holds the body's own error text after the attempt count and the target
            // folder.
            EXPECT_EQ(std::string(error.what()),
                      "Failed to download: o/m after " +
                          c.attempts.substr(0, c.attempts.find_last_not_of(' ') + 1) +
                          " (target: " + folder.path().string() +
                          "): Failed to download: o/m: tree listing HTTP 500");
        }
        EXPECT_EQ(clock->pauses, c.pauses);
        // The 4 stands for the default delays, giving five calls when no list was passed.
        EXPECT_EQ(calls, static_cast<int>((c.delays ? c.delays->size() : 4) + 1));
    }
}

TEST(DownloadAttempts, OnlyTheLastFailureIsClassified) {
    TemporaryFolder folder;
    const auto offline = [] {
        return std::make_exception_ptr(HttpError(HttpError::Kind::connectionFailed, "h: refused"));
    };
    const auto mismatch = [] {
        return std::make_exception_ptr(DownloadError::checksumMismatch("o/m/f", "a", "b"));
    };
    struct Case {
        std::vector<std::exception_ptr> failures;
        DownloadError::Kind kind;
    };
    // The same two failures in either order give different kinds, because the try that came last
    // decides. A stall counts as a network failure as well, although it is a DownloadError and not
    // an HttpError.
    const Case cases[] = {
        {{mismatch(), offline()}, DownloadError::Kind::networkUnavailable},
        {{offline(), mismatch()}, DownloadError::Kind::failedToDownload},
        {{offline(), std::make_exception_ptr(DownloadError::stalled("o/m", 300))},
         DownloadError::Kind::networkUnavailable},
    };
    for (const Case& c : cases) {
        std::size_t call = 0;
        try {
            // One delay of zero allows two tries, as many as each case has failures.
            performDownload(
                "o/m", folder.path(), std::vector<std::int64_t>{0}, {},
                [&](const DownloadContext&) -> RepoSelection {
                    std::rethrow_exception(c.failures.at(call++));
                },
                contextWith(std::make_shared<RecordingClock>()));
            ADD_FAILURE();
        } catch (const DownloadError& error) {
            EXPECT_EQ(error.kind(), c.kind);
        }
    }

    EXPECT_TRUE(isLikelyNetworkFailure(offline()));
    EXPECT_TRUE(
        isLikelyNetworkFailure(std::make_exception_ptr(HttpError(HttpError::Kind::timedOut, "h"))));
    EXPECT_TRUE(isLikelyNetworkFailure(
        std::make_exception_ptr(DownloadError::networkUnavailable("o/m", "x"))));
    // Being an HttpError is not enough: the kind decides, and insecureUrl is not counted while
    // connectionFailed and timedOut are.
    EXPECT_FALSE(isLikelyNetworkFailure(
        std::make_exception_ptr(HttpError(HttpError::Kind::insecureUrl, "h"))));
    // A cancelled download must not be told as a missing network.
    EXPECT_FALSE(isLikelyNetworkFailure(std::make_exception_ptr(platform::CancellationError())));
    EXPECT_FALSE(isLikelyNetworkFailure(mismatch()));
    EXPECT_FALSE(isLikelyNetworkFailure(std::make_exception_ptr(std::runtime_error("x"))));
}

// Neither an untrusted certificate nor a proxy that refuses the tunnel
// changes between tries: each is told after the try that met it.
TEST(DownloadAttempts, ARefusalThatLastsIsToldWithoutAnotherTry) {
    TemporaryFolder folder;
    const auto untrusted = [] {
        return std::make_exception_ptr(
            HttpError(HttpError::Kind::untrustedCertificate, "h: certificate not trusted"));
    };
    const auto proxy = [] {
        return std::make_exception_ptr(
            HttpError::proxyRefused("h: the proxy refused the tunnel (HTTP 407)", 407, 56));
    };
    const auto reset = [] {
        return std::make_exception_ptr(HttpError(HttpError::Kind::transferFailed, "h: reset"));
    };
    struct Case {
        const char* name;
        std::vector<std::exception_ptr> failures;
        std::vector<double> pauses;
        DownloadError::Kind kind;
        HttpError::Kind cause;
    };
    // These cases run with the default delays, which would allow five tries, so a list of one or
    // two failures shows that the loop ended early. The 5 is the first default delay, spent after
    // the reset and before the refusal that lasts.
    const Case cases[] = {
        {"untrusted",
         {untrusted()},
         {},
         DownloadError::Kind::networkUnavailable,
         HttpError::Kind::untrustedCertificate},
        // A try that broke for a passing reason is still tried again.
        {"reset, then untrusted",
         {reset(), untrusted()},
         {5},
         DownloadError::Kind::networkUnavailable,
         HttpError::Kind::untrustedCertificate},
        // The network is there: the proxy answered.
        {"proxy",
         {proxy()},
         {},
         DownloadError::Kind::failedToDownload,
         HttpError::Kind::proxyRefused},
        {"reset, then proxy",
         {reset(), proxy()},
         {5},
         DownloadError::Kind::failedToDownload,
         HttpError::Kind::proxyRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<RecordingClock>();
        DownloadContext context = contextWith(clock);
        std::vector<RetryNotice> notices;
        context.onRetry = [&](const RetryNotice& notice) { notices.push_back(notice); };
        std::size_t call = 0;
        try {
            performDownload(
                "o/m", folder.path(), std::nullopt, {},
                [&](const DownloadContext&) -> RepoSelection {
                    // A try beyond the list makes at() throw std::out_of_range instead of reading
                    // past the end.
                    std::rethrow_exception(c.failures.at(call++));
                },
                context);
            ADD_FAILURE() << "succeeded";
        } catch (const DownloadError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            // The thrown error is a summary that carries the original exception as its cause.
            // Rethrowing it is how its type and kind can be looked at, and shows that the last
            // failure was kept, not the reset before it.
            try {
                std::rethrow_exception(error.cause());
            } catch (const HttpError& cause) {
                EXPECT_EQ(cause.kind(), c.cause);
            } catch (...) {
                ADD_FAILURE() << "another cause";
            }
        }
        // The index is raised before at() checks it, so a surplus try is counted too and makes
        // this comparison fail.
        EXPECT_EQ(call, c.failures.size());
        EXPECT_EQ(clock->pauses, c.pauses);
        // A retry is announced once for each pause, and the failure that ends the loop is not
        // announced as one.
        EXPECT_EQ(notices.size(), c.pauses.size());
    }
}

// A file that is not there, or not for this token, stays so between tries;
// a busy or failing hub may answer the next one.
TEST(DownloadAttempts, AHubsAnswerThatLastsIsToldWithoutAnotherTry) {
    TemporaryFolder folder;
    const auto answered = [](long status) {
        return std::make_exception_ptr(
            DownloadError::serverStatus("o/m/a.bin: HTTP " + std::to_string(status), status));
    };
    struct Case {
        const char* name;
        std::vector<std::exception_ptr> failures;
        std::vector<double> pauses;
    };
    // Two delays allow three tries. The 429 and 500 cases use them all up, with both pauses taken,
    // while 401, 403, 404 and 410 end the loop at the try that met them, even when an earlier
    // failure was worth a retry.
    const Case cases[] = {
        {"404", {answered(404)}, {}},
        {"401", {answered(401)}, {}},
        {"403", {answered(403)}, {}},
        {"410", {answered(410)}, {}},
        {"reset, then 404",
         {std::make_exception_ptr(HttpError(HttpError::Kind::transferFailed, "h: reset")),
          answered(404)},
         {5}},
        {"429", {answered(429), answered(429), answered(429)}, {5, 15}},
        {"500", {answered(500), answered(500), answered(500)}, {5, 15}},
        {"503, then 404", {answered(503), answered(404)}, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<RecordingClock>();
        DownloadContext context = contextWith(clock);
        std::size_t call = 0;
        try {
            performDownload(
                "o/m", folder.path(), std::vector<std::int64_t>{5, 15}, {},
                [&](const DownloadContext&) -> RepoSelection {
                    std::rethrow_exception(c.failures.at(call++));
                },
                context);
            ADD_FAILURE() << "succeeded";
        } catch (const DownloadError& error) {
            // The hub answered, so this is not a missing network. The status error itself is found
            // one level down, as the cause.
            EXPECT_EQ(error.kind(), DownloadError::Kind::failedToDownload);
            try {
                std::rethrow_exception(error.cause());
            } catch (const DownloadError& cause) {
                EXPECT_EQ(cause.kind(), DownloadError::Kind::serverStatus);
            } catch (...) {
                ADD_FAILURE() << "another cause";
            }
        }
        EXPECT_EQ(call, c.failures.size());
        EXPECT_EQ(clock->pauses, c.pauses);
    }
}

TEST(DownloadAttempts, AHubsRetryAfterSetsThePauseWithinTheCap) {
    TemporaryFolder folder;
    const auto refused = [](long status, std::optional<double> retryAfter) {
        return std::make_exception_ptr(
            DownloadError::serverStatus("o/m: HTTP " + std::to_string(status), status, retryAfter));
    };
    struct Case {
        const char* name;
        std::exception_ptr failure;
        std::vector<double> pauses;
    };
    // What the hub asks for replaces the planned delays of 5 and 15 seconds: 42 is used as it is,
    // 0.2 becomes a whole second, and 86400 is held to 300. A wish of 0 differs from no wish: it
    // skips the pause, while no wish leaves the planned delays in force.
    const Case cases[] = {
        {"asked", refused(429, 42), {42, 42}},
        {"part of a second", refused(429, 0.2), {1, 1}},
        {"past the cap", refused(429, 86400), {300, 300}},
        {"none asked", refused(429, std::nullopt), {5, 15}},
        {"at once", refused(503, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<RecordingClock>();
        DownloadContext context = contextWith(clock);
        std::vector<std::int64_t> told;
        context.onRetry = [&](const RetryNotice& notice) { told.push_back(notice.delaySeconds); };
        // The list of delays still sets the number of tries, whatever length the hub asks for.
        EXPECT_THROW(
            performDownload(
                "o/m", folder.path(), std::vector<std::int64_t>{5, 15}, {},
                [&](const DownloadContext&) -> RepoSelection { std::rethrow_exception(c.failure); },
                context),
            DownloadError);
        EXPECT_EQ(clock->pauses, c.pauses);
        // Two retries are announced in every case, including the one that retries at once and so
        // records no pause.
        EXPECT_EQ(told.size(), 2u);
        // Runs over the pauses, not the notices, so the case without pauses compares nothing here.
        for (std::size_t i = 0; i < c.pauses.size(); ++i)
            EXPECT_EQ(told.at(i), static_cast<std::int64_t>(c.pauses[i]));
    }
}

// A caller that shows the pause hears the seconds left once a second while
// it lasts, and the pause is as long as without it.
TEST(DownloadAttempts, APauseCountsDownOnceASecond) {
    TemporaryFolder folder;
    struct Case {
        const char* name;
        std::int64_t delay;
        std::vector<std::int64_t> told;
    };
    // A delay of 5 is told as 5 at time 0, then 4 at time 1, down to 1 at time 4. Zero is never
    // counted down to, but a delay that is zero from the start is still announced once.
    const Case cases[] = {
        {"five seconds", 5, {5, 4, 3, 2, 1}},
        {"one second", 1, {1}},
        {"none", 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<RecordingClock>();
        DownloadContext context = contextWith(clock);
        // Both callbacks write to the same lists, so the order between the first notice and the
        // countdown is checked along with the numbers.
        std::vector<std::int64_t> told;
        std::vector<double> toldAt;
        context.onRetry = [&](const RetryNotice& notice) {
            EXPECT_EQ(notice.nextAttempt, 2u);
            told.push_back(notice.delaySeconds);
            toldAt.push_back(clock->now());
        };
        // Tells the seconds after the first notice: for a delay of one second it is not called at
        // all.
        context.onRetryCountdown = [&](const RetryNotice& notice) {
            EXPECT_EQ(notice.nextAttempt, 2u);
            EXPECT_EQ(notice.attempts, 2u);
            told.push_back(notice.delaySeconds);
            toldAt.push_back(clock->now());
        };
        int calls = 0;
        performDownload(
            "o/m", folder.path(), std::vector<std::int64_t>{c.delay}, {},
            [&](const DownloadContext&) -> RepoSelection {
                // Fails once and then succeeds, so exactly one pause is taken and performDownload
                // returns normally.
                if (++calls == 1) throw DownloadError::failedToDownload("o/m: HTTP 500");
                return {};
            },
            context);
        EXPECT_EQ(told, c.told);
        // Each told when as many seconds are left as it says.
        for (std::size_t i = 0; i < toldAt.size(); ++i)
            EXPECT_DOUBLE_EQ(toldAt[i], static_cast<double>(c.delay - told[i]));
        // The countdown splits the pause into several sleeps, so their sum is compared and not a
        // single entry.
        double paused = 0;
        for (double pause : clock->pauses) paused += pause;
        EXPECT_DOUBLE_EQ(paused, static_cast<double>(c.delay));
    }
}

TEST(DownloadAttempts, CancellingDuringAPauseEndsAtOnce) {
    TemporaryFolder folder;
    // This clock moves only when the test advances it, so the 30 seconds cannot run out on their
    // own.
    auto clock = std::make_shared<platform::ManualClock>();
    std::stop_source stop;
    std::atomic<int> calls{0};
    auto run = std::async(std::launch::async, [&] {
        try {
            performDownload(
                "o/m", folder.path(), std::vector<std::int64_t>{30}, {},
                [&](const DownloadContext&) -> RepoSelection {
                    ++calls;
                    throw DownloadError::failedToDownload("x");
                },
                contextWith(clock, stop.get_token()));
        } catch (const platform::CancellationError&) {
            return true;
        } catch (...) {
        }
        return false;
    });
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (calls == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    // The stop has to arrive during the pause. The call count alone shows only that the body was
    // entered, so the test also waits until the loop is asleep on the clock.
    ASSERT_TRUE(clock->waitForSleepers(1));
    stop.request_stop();
    ASSERT_EQ(run.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(run.get());
    EXPECT_EQ(calls, 1);
    // The time has not moved, so it was the stop that ended the pause.
    EXPECT_DOUBLE_EQ(clock->now(), 0);
}

// The models' loaders hand their downloads no token: the default context
// takes the load thread's, so stopping the thread cuts the pause short and
// no other try follows. Without that the pause (an hour) would be waited out.
TEST(DownloadAttempts, StoppingALoadThreadEndsThePauseOfItsDefaultContext) {
    TemporaryFolder folder;
    auto clock = std::make_shared<platform::ManualClock>();
    std::atomic<int> calls{0};
    // A jthread returns no value, so the promise carries out whether the load ended by
    // cancellation.
    std::promise<bool> cancelled;
    auto outcome = cancelled.get_future();
    // Declared after everything it refers to, so that its destructor joins the thread before the
    // clock, the counter and the promise go away.
    std::jthread load([&](std::stop_token stop) {
        // Must be in place before standard() is called, since the token is picked up there, and on
        // this thread, since a scope does not reach others.
        const DownloadStopScope scope(stop);
        DownloadContext context = DownloadContext::standard();
        context.clock = clock;
        try {
            performDownload(
                "o/m", folder.path(), std::vector<std::int64_t>{3600}, {},
                [&](const DownloadContext&) -> RepoSelection {
                    ++calls;
                    throw DownloadError::failedToDownload("o/m: tree listing HTTP 503");
                },
                context);
            cancelled.set_value(false);
        } catch (const platform::CancellationError&) {
            cancelled.set_value(true);
        } catch (...) {
            cancelled.set_value(false);
        }
    });
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (calls == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(clock->waitForSleepers(1));
    load.request_stop();
    const bool ended = outcome.wait_for(10s) == std::future_status::ready;
    // A pause the stop did not reach is run out, so that the thread can end.
    if (!ended) clock->advance(3600);
    // A failed assertion leaves the test here, and the jthread destructor then waits for the
    // thread. That is why the clock is advanced before this line and not after it.
    ASSERT_TRUE(ended) << "the pause was not cut short";
    EXPECT_TRUE(outcome.get());
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(clock->now(), 0);
}

TEST(DownloadAttempts, TheInnermostStopScopeStandsInForAMissingToken) {
    std::stop_source outer;
    std::stop_source inner;
    std::stop_source own;
    // Outside any scope the default context has a token that can never be stopped.
    EXPECT_FALSE(DownloadContext::standard().stop.stop_possible());
    {
        const DownloadStopScope outerScope(outer.get_token());
        // Stop tokens are equal when they share one stop state, so this tells whose token it is
        // without stopping anything.
        EXPECT_TRUE(DownloadContext::standard().stop == outer.get_token());
        {
            const DownloadStopScope innerScope(inner.get_token());
            EXPECT_TRUE(DownloadContext::standard().stop == inner.get_token());
            // A token passed by the caller wins over the scopes around it.
            EXPECT_TRUE(DownloadContext::standard(own.get_token()).stop == own.get_token());
        }
        // Leaving the inner scope brings back the outer token instead of clearing it.
        EXPECT_TRUE(DownloadContext::standard().stop == outer.get_token());
        // Another thread is in no scope of this one.
        std::thread([] { EXPECT_FALSE(DownloadContext::standard().stop.stop_possible()); }).join();
    }
    EXPECT_FALSE(DownloadContext::standard().stop.stop_possible());
}

// A body that waits until it is stopped, then reports cancellation.
void waitUntilStopped(const DownloadContext& context) {
    std::mutex mutex;
    std::condition_variable_any cv;
    std::unique_lock lock(mutex);
    // With a predicate that is never true, the wait gives false both on a stop and after 20
    // seconds. Asking the token tells the two apart, so running out of time is not reported as a
    // cancellation.
    if (!cv.wait_for(lock, context.stop, 20s, [] { return false; }) &&
        context.stop.stop_requested()) {
        throw platform::CancellationError();
    }
    throw std::runtime_error("never stopped");
}

TEST(DownloadError, TheSlowWindowKeepsItsDecimalPointUnderADecimalCommaLocale) {
    const platform::testing::CommaDecimalLocale comma;
    // The value 2.25 is exact in binary and lies halfway between 2.2 and 2.3, so it goes to the
    // even digit and gives 2.2. The whole number 30 is written without decimals.
    const std::pair<double, std::string> cases[] = {{0.3, "0.3 s"}, {30, "30 s"}, {2.25, "2.2 s"}};
    for (const auto& [window, text] : cases) {
        EXPECT_STREQ(DownloadError::tooSlow("o/m/f", 1000, window).what(),
                     ("Failed to download: o/m/f: less than 1000 bytes/s for " + text).c_str());
    }
}

TEST(StallGuard, AnIdleBodyIsStoppedAsStalled) {
    auto clock = std::make_shared<platform::ManualClock>();
    std::vector<double> wakeups;
    // Records the deadline of every sleep that ends, which makes the watchdog's looks visible from
    // outside.
    clock->setResumeObserver([&](double deadline) { wakeups.push_back(deadline); });
    auto run = std::async(std::launch::async, [&] {
        try {
            withDownloadStallGuard(
                "o/m", 10,
                [](const MarkProgress&, const DownloadContext& c) { waitUntilStopped(c); },
                contextWith(clock));
        } catch (const DownloadError& error) {
            return std::string(error.what());
        }
        return std::string("no stall");
    });
    // With 10 s the watchdog looks every 3 s: the fourth look (12 s) finds it.
    for (int step = 0; step < 4; ++step) {
        // Time moves only while the watchdog sleeps. Advancing before it has gone back to sleep
        // would shift its next deadline and change the recorded wake-ups.
        ASSERT_TRUE(clock->waitForSleepers(1));
        clock->advance(3);
    }
    ASSERT_EQ(run.wait_for(10s), std::future_status::ready);
    // The body itself ended with a CancellationError. The guard, having stopped it, reports the
    // stall instead, so a caller can tell this from a stop of its own.
    EXPECT_EQ(run.get(), "Download stalled for o/m: no progress in 10s");
    // At 9 seconds the body has been idle for less than the limit of 10, so the look at 12 is the
    // first that can report it.
    EXPECT_EQ(wakeups, (std::vector<double>{3, 6, 9, 12}));
}

TEST(StallGuard, ProgressMarksKeepTheBodyAlive) {
    auto clock = std::make_shared<platform::ManualClock>();
    std::mutex mutex;
    std::condition_variable changed;
    // The test raises ticks to permit a mark and the body raises marked to confirm it, both under
    // the mutex. This keeps the marks and the clock in step.
    int ticks = 0;
    int marked = 0;
    auto run = std::async(std::launch::async, [&] {
        withDownloadStallGuard(
            "o/m", 2,
            [&](const MarkProgress& mark, const DownloadContext&) {
                for (int i = 1; i <= 6; ++i) {
                    std::unique_lock lock(mutex);
                    // The time limit lets the body return if the test has given up, instead of
                    // holding the guard open.
                    if (!changed.wait_for(lock, 20s, [&] { return ticks >= i; })) return;
                    mark(0.5);  // the same fraction every time still counts
                    marked = i;
                    changed.notify_all();
                }
            },
            contextWith(clock));
        return true;
    });
    for (int i = 1; i <= 6; ++i) {
        {
            std::unique_lock lock(mutex);
            ticks = i;
            changed.notify_all();
            // The mark must be made before the clock moves on. With one mark before each second,
            // the idle time stays at 1 second, under the limit of 2.
            ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return marked >= i; }));
        }
        // After the sixth mark the body returns and the guard ends, so there may be no sleeper
        // left to wait for. The clock is therefore advanced five times for six marks.
        if (i < 6) {
            ASSERT_TRUE(clock->waitForSleepers(1));
            clock->advance(1);
        }
    }
    ASSERT_EQ(run.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(run.get());
    EXPECT_DOUBLE_EQ(clock->now(), 5);  // well past the 2 s limit in total
}

}  // namespace
}  // namespace AudioCommon::HuggingFaceDownloader
