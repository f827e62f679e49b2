/*
 * Drives the scheduler that decides when a live summary may be requested again. It holds no clock:
 * each call passes the time in seconds, and the tests move that time by hand. An update is a pair
 * of calls, began with the content sent and then finished with an outcome, and the outcome sets
 * the waits, pauses and counters that shouldStartAutomatic reads next. Content is three measures
 * of the transcript: lines, characters and the seconds they span. A manual start passes fewer
 * checks than an automatic one and clears what holds the automatic ones back.
 */
#include "OrvoUI/Model/LiveSummaryScheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace OrvoUI::Model;
using Scheduler = LiveSummaryScheduler;
using Content = Scheduler::Content;
using Outcome = Scheduler::Outcome;
using K = Outcome::Kind;

namespace {

// A scheduler whose first update succeeded at `at` with `content`.
Scheduler afterSuccess(double at, Content content) {
    // The update begins five seconds before `at`, so tests that use this helper can tell whether
    // gaps count from the start or the finish. The last argument of began marks a manual start.
    Scheduler s;
    s.began(at - 5, content, false);
    s.finished(at, Outcome::of(K::success));
    return s;
}

TranscriptLine liveLine(std::string text, std::optional<double> start,
                        std::string time = "00:00:00") {
    // With `start` left empty, the `time` text is the line's only clue to where it begins.
    TranscriptLine l;
    l.text = std::move(text);
    l.startSeconds = start;
    l.time = std::move(time);
    return l;
}

}  // namespace

TEST(LiveSummaryScheduler, MeasuringContent) {
    EXPECT_EQ(Content::of({}), Content::empty());
    // The braced part is dropped and characters are counted, not bytes: "abc" is 3 and "café" is
    // 4, although its last letter takes two bytes. The span is the last start less the first, 4 -
    // 10, held at 0.
    EXPECT_EQ(Content::of({liveLine("ab{um}c", 10), liveLine("caf\xC3\xA9", 4)}),
              (Content{2, 7, 0}));
    // The first line has no start in seconds, so "00:00:05" is read instead, and 65 - 5 = 60.
    EXPECT_EQ(Content::of({liveLine("a", std::nullopt, "00:00:05"), liveLine("b", 65)}),
              (Content{2, 2, 60}));
}

TEST(LiveSummaryScheduler, FirstUpdate) {
    struct Case {
        Content content;
        bool start;
    };
    // Before any summary there are two ways to qualify: 1500 characters whatever the span, or 400
    // characters over at least 45 seconds. Without a line neither counts, as the last row shows.
    const std::vector<Case> cases = {
        {{10, 1499, 44}, false}, {{10, 400, 45}, true},   {{10, 399, 45}, false},
        {{10, 1500, 0}, true},   {{0, 5000, 100}, false},
    };
    const Scheduler s;
    for (const auto& c : cases)
        EXPECT_EQ(s.shouldStartAutomatic(0, 30, c.content), c.start)
            << c.content.chars << " " << c.content.span;
    // A manual start asks for no content; the scheduler only has to be idle.
    EXPECT_TRUE(s.shouldStartManual());
}

TEST(LiveSummaryScheduler, SpacingAndNewText) {
    const Content sent{10, 1000, 60};
    const Scheduler s = afterSuccess(100, sent);
    struct Case {
        double now, interval;
        Content content;
        bool start;
    };
    // Time is counted from the success at 100, not from the start at 95: at 159 the start is
    // already 64 seconds back, yet the answer is no. The text must also have at least one more
    // line and 80 more characters than what was sent.
    const std::vector<Case> cases = {
        {159, 30, {12, 1200, 80}, false},  // the 60 s minimum gap wins over a shorter interval
        {160, 30, {12, 1200, 80}, true},
        {219, 120, {12, 1200, 80}, false},  // a longer interval wins
        {220, 120, {12, 1200, 80}, true},
        {160, 30, {12, 1079, 80}, false},  // 79 new characters
        {160, 30, {12, 1080, 80}, true},   // 80
        {160, 30, {10, 2000, 80}, false},  // no new line
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.shouldStartAutomatic(c.now, c.interval, c.content), c.start) << c.now;
}

TEST(LiveSummaryScheduler, NoNewTextPausesUntilManual) {
    const Content sent{10, 1000, 60};
    Scheduler s = afterSuccess(100, sent);
    // At 159 the gap of 60 seconds is not over, so unchanged text proves nothing yet. In the next
    // call the gap is over, but there is a new line.
    EXPECT_FALSE(s.observe(159, 30, sent));
    EXPECT_FALSE(s.observe(160, 30, {11, 1100, 70}));
    EXPECT_EQ(s.pause(), std::nullopt);
    // observe returns true only at the moment it sets the pause, so a caller can react to it once.
    EXPECT_TRUE(s.observe(160, 30, sent));
    EXPECT_EQ(s.pause(), Scheduler::Pause::noNewText);
    EXPECT_FALSE(s.observe(170, 30, sent));  // already paused
    // Even plenty of new text does not end the pause by itself.
    EXPECT_FALSE(s.shouldStartAutomatic(400, 30, {30, 9000, 300}));
    // A success does not lift the pause; a manual start does.
    s.began(401, {30, 9000, 300}, false);
    s.finished(402, Outcome::of(K::success));
    EXPECT_EQ(s.pause(), Scheduler::Pause::noNewText);
    s.began(403, {30, 9000, 300}, true);
    EXPECT_EQ(s.pause(), std::nullopt);
    s.finished(404, Outcome::of(K::success));
    // The pause is gone and the ordinary rules apply again: 66 seconds since the success at 404,
    // one more line and 100 more characters.
    EXPECT_TRUE(s.shouldStartAutomatic(470, 30, {31, 9100, 310}));

    Scheduler r = afterSuccess(100, sent);
    r.observe(160, 30, sent);
    r.reset();
    EXPECT_EQ(r, Scheduler());
}

TEST(LiveSummaryScheduler, UnchangedResultsPause) {
    Scheduler s = afterSuccess(100, {10, 1000, 60});
    for (int i = 0; i < 2; ++i) {
        s.began(200 + i * 100, {20, 2000, 100}, false);
        s.finished(201 + i * 100, Outcome::of(K::unchanged));
    }
    // The success that follows resets this streak, so unchanged results must come in a row to
    // pause.
    EXPECT_EQ(s.unchangedStreak(), 2);
    s.began(400, {20, 2000, 100}, false);
    s.finished(401, Outcome::of(K::success));
    EXPECT_EQ(s.unchangedStreak(), 0);
    for (int i = 0; i < 3; ++i) {
        // Checked before each of the three rounds, so two unchanged results are shown not to be
        // enough.
        EXPECT_EQ(s.pause(), std::nullopt);
        s.began(500 + i * 100, {20, 2000, 100}, false);
        s.finished(501 + i * 100, Outcome::of(K::unchanged));
    }
    EXPECT_EQ(s.pause(), Scheduler::Pause::notRelevant);
    // An unchanged result still counts as a success for timing: the last round finished at 501 +
    // 200 = 701.
    EXPECT_EQ(s.lastSuccessAt(), 701);
}

TEST(LiveSummaryScheduler, BackOffAfterFailures) {
    Scheduler s;
    // The waits come from a list, not from doubling: 120 is followed by 300, and the last entry
    // repeats for further failures.
    const std::vector<double> delays = {15, 30, 60, 120, 300, 300};
    double now = 0;
    for (double delay : delays) {
        s.began(now, {10, 2000, 60}, false);
        s.finished(now, Outcome::of(K::transient));
        EXPECT_EQ(s.notBefore(), now + delay);
        EXPECT_EQ(s.retryAt(), now + delay);
        // The content meets the first-update rule throughout, so the back-off alone decides
        // between these two answers.
        EXPECT_FALSE(s.shouldStartAutomatic(now + delay - 1, 30, {10, 2000, 60}));
        EXPECT_TRUE(s.shouldStartAutomatic(now + delay, 30, {10, 2000, 60}));  // first-update rule
        now += delay;
    }
    s.began(now, {10, 2000, 60}, false);
    s.finished(now, Outcome::of(K::success));
    EXPECT_EQ(s.consecutiveFailures(), 0);
    EXPECT_EQ(s.notBefore(), std::nullopt);
    EXPECT_EQ(s.retryAt(), std::nullopt);
    // No failures, or a negative count, means no wait.
    EXPECT_EQ(s.backoff(0), 0);
    EXPECT_EQ(s.backoff(-3), 0);
    Scheduler::Policy none;
    // An empty list must give 0 as well, as there is no last entry to repeat.
    none.backoff.clear();
    EXPECT_EQ(Scheduler(none).backoff(2), 0);
}

TEST(LiveSummaryScheduler, FailuresAfterASummaryWaitForNewLines) {
    Scheduler s = afterSuccess(100, {10, 1000, 60});
    s.began(200, {12, 1200, 70}, false);
    s.finished(200, Outcome::of(K::transient));
    EXPECT_FALSE(
        s.shouldStartAutomatic(215, 30, {10, 1000, 60}));  // no more lines than at the success
    // Lines are compared with the 10 of the last success, not with the 12 of the failed attempt,
    // or 11 would not be enough.
    EXPECT_TRUE(s.shouldStartAutomatic(
        215, 30, {11, 1010, 60}));  // the gap and new characters no longer count
}

TEST(LiveSummaryScheduler, RateLimits) {
    struct Case {
        std::optional<double> retryAfter;
        double wait;
    };
    // The server's wait counts only when it is longer than the first back-off of 15 seconds. A
    // missing, negative or non-finite value falls back to 15, so it cannot shorten the wait or
    // block the scheduler for good.
    const std::vector<Case> cases = {{90, 90},
                                     {5, 15},
                                     {std::nullopt, 15},
                                     {-20, 15},
                                     {std::numeric_limits<double>::quiet_NaN(), 15},
                                     {std::numeric_limits<double>::infinity(), 15}};
    for (const auto& c : cases) {
        Scheduler s;
        s.began(1000, {10, 2000, 60}, false);
        s.finished(1000, Outcome::rateLimited(c.retryAfter));
        EXPECT_EQ(s.notBefore(), 1000 + c.wait);
        EXPECT_EQ(s.retryAt(), 1000 + c.wait);
    }
}

TEST(LiveSummaryScheduler, RejectedWaitsForMoreLines) {
    for (bool withSummary : {true, false}) {
        Scheduler s = withSummary ? afterSuccess(100, {30, 1000, 60}) : Scheduler();
        s.began(200, {40, 1400, 100}, false);
        s.finished(200, Outcome::of(K::rejected));
        // The mark is the line count of the rejected attempt, not the 30 lines of the earlier
        // success. No retry time is given, because time alone does not bring one.
        EXPECT_EQ(s.waitingForLinesBeyond(), 40);
        EXPECT_EQ(s.retryAt(), std::nullopt);
        EXPECT_FALSE(s.shouldStartAutomatic(1000, 30, {40, 5000, 500}));
        // 41 lines after the back-off: with a summary it starts; before the
        // first summary the first-update rule must hold too.
        EXPECT_TRUE(s.shouldStartAutomatic(1000, 30, {41, 1500, 500}));
        // 300 characters are below the 400 that a first update needs, so only the scheduler that
        // already has a summary starts.
        EXPECT_EQ(s.shouldStartAutomatic(1000, 30, {41, 300, 500}), withSummary);
        // The back-off of 15 seconds holds too: 214 is before 200 + 15.
        EXPECT_FALSE(s.shouldStartAutomatic(214, 30, {41, 1500, 500}));
    }
}

TEST(LiveSummaryScheduler, StoppedUntilManual) {
    Scheduler s;
    s.began(0, {10, 2000, 60}, false);
    s.finished(1, Outcome::of(K::stopped));
    EXPECT_TRUE(s.stoppedUntilManual());
    EXPECT_EQ(s.retryAt(), std::nullopt);
    EXPECT_FALSE(s.shouldStartAutomatic(10000, 30, {100, 9000, 600}));
    EXPECT_TRUE(s.shouldStartManual());
    // Starting by hand lifts the stop at once, before the outcome is known. While that update
    // runs, a second manual start is refused as well.
    s.began(10001, {100, 9000, 600}, true);
    EXPECT_FALSE(s.stoppedUntilManual());
    EXPECT_FALSE(s.shouldStartManual());
    EXPECT_FALSE(s.shouldStartAutomatic(20000, 30, {100, 9000, 600}));  // in flight
}

TEST(LiveSummaryScheduler, NothingSent) {
    Scheduler s;
    s.began(50, {10, 2000, 60}, false);
    s.finished(50, Outcome::of(K::nothingSent));
    // The wait is the first back-off, 50 + 15, yet it is not a failure: the counter stays at 0 and
    // no retry is announced.
    EXPECT_EQ(s.notBefore(), 65);
    EXPECT_EQ(s.retryAt(), std::nullopt);
    EXPECT_EQ(s.consecutiveFailures(), 0);
    EXPECT_FALSE(s.shouldStartAutomatic(64, 30, {10, 2000, 60}));
    EXPECT_TRUE(s.shouldStartAutomatic(65, 30, {10, 2000, 60}));
}

TEST(LiveSummaryScheduler, OutcomesOfUpdates) {
    using F = AIFailureKind;
    // The state is ok on purpose: when an update carries a failure, the failure decides the
    // outcome and the state is not consulted.
    const auto failing = [](F kind, std::optional<double> retry = std::nullopt) {
        LiveSummaryUpdate u;
        u.state = LiveSummaryState::ok;
        u.failure = kind;
        u.retryAfter = retry;
        return Outcome::of(u);
    };
    // Rejected outcomes hold until the transcript has more lines.
    for (F f : {F::badRequest, F::forbidden, F::notFound, F::conflict, F::payloadTooLarge,
                F::invalidModelOutput})
        EXPECT_EQ(failing(f), Outcome::of(K::rejected)) << rawValue(f);
    // Stopped outcomes hold until a manual start.
    for (F f : {F::unauthorized, F::budgetExceeded})
        EXPECT_EQ(failing(f), Outcome::of(K::stopped)) << rawValue(f);
    // Transient outcomes are retried after the back-off. An unknown failure belongs here, so it
    // does not stop the updates.
    for (F f : {F::providerError, F::providerTimeout, F::serviceUnavailable, F::internalError,
                F::offline, F::timedOut, F::unknown})
        EXPECT_EQ(failing(f), Outcome::of(K::transient)) << rawValue(f);
    EXPECT_EQ(failing(F::rateLimited, 30), Outcome::rateLimited(30));
    // The wait is part of an outcome's equality; without it the check above would prove only the
    // kind.
    EXPECT_NE(failing(F::rateLimited, 30), Outcome::rateLimited(std::nullopt));

    const std::vector<std::pair<LiveSummaryState, K>> states = {
        {LiveSummaryState::ok, K::success},          {LiveSummaryState::offline, K::transient},
        {LiveSummaryState::error, K::transient},     {LiveSummaryState::off, K::nothingSent},
        {LiveSummaryState::waiting, K::nothingSent}, {LiveSummaryState::budget, K::stopped}};
    // With no failure set, the state alone picks the outcome.
    for (const auto& [state, kind] : states) {
        LiveSummaryUpdate u;
        u.state = state;
        EXPECT_EQ(Outcome::of(u), Outcome::of(kind)) << rawValue(state);
    }
    EXPECT_EQ(fromRawValue<LiveSummaryState>("budget"), LiveSummaryState::budget);
    EXPECT_EQ(fromRawValue<LiveSummaryState>("Budget"), std::nullopt);
}
