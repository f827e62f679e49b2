/*
 * Decides when the next automatic summary update may start, from the time, the size of the
 * transcript and how earlier updates ended. The caller asks shouldStartAutomatic, reports a start
 * with began and its end with finished; observe can set a pause between updates. The content noted
 * by began becomes, on success, the baseline against which new text is measured. No clock is read
 * here, so every call must pass times from the same one.
 */
#include "OrvoUI/Model/LiveSummaryScheduler.h"

#include "Text/Text.h"

#include <algorithm>
#include <cmath>

namespace OrvoUI::Model {

// Characters are counted as graphemes, not bytes. The span runs from the first line's start to the
// last line's start, so a single line spans 0, and so does a last line that starts before the
// first.
LiveSummaryScheduler::Content LiveSummaryScheduler::Content::of(
    const std::vector<TranscriptLine>& lines) {
    if (lines.empty()) return empty();
    Content c;
    c.lines = static_cast<std::int64_t>(lines.size());
    for (const TranscriptLine& line : lines)
        c.chars += static_cast<std::int64_t>(platform::text::graphemeCount(line.plainText(false)));
    // max() also turns a NaN span into 0.
    c.span = std::max(0.0, lines.back().start() - lines.front().start());
    return c;
}

// A failure outranks the state, which is read only when there is none. The kinds differ in what
// ends the wait: time for transient and rateLimited, time and more lines for rejected, a manual
// start for stopped.
LiveSummaryScheduler::Outcome LiveSummaryScheduler::Outcome::of(const LiveSummaryUpdate& update) {
    if (update.failure) {
        switch (*update.failure) {
            case AIFailureKind::badRequest:
            case AIFailureKind::forbidden:
            case AIFailureKind::notFound:
            case AIFailureKind::conflict:
            case AIFailureKind::payloadTooLarge:
            case AIFailureKind::invalidModelOutput:
                return of(Kind::rejected);
            case AIFailureKind::unauthorized:
            case AIFailureKind::budgetExceeded:
                return of(Kind::stopped);
            case AIFailureKind::rateLimited:
                return rateLimited(update.retryAfter);
            case AIFailureKind::providerError:
            case AIFailureKind::providerTimeout:
            case AIFailureKind::serviceUnavailable:
            case AIFailureKind::internalError:
            case AIFailureKind::offline:
            case AIFailureKind::timedOut:
            case AIFailureKind::unknown:
                return of(Kind::transient);
        }
    }
    switch (update.state) {
        case LiveSummaryState::ok:
            return of(Kind::success);
        case LiveSummaryState::offline:
        case LiveSummaryState::error:
            return of(Kind::transient);
        case LiveSummaryState::off:
        case LiveSummaryState::waiting:
            return of(Kind::nothingSent);
        case LiveSummaryState::budget:
            return of(Kind::stopped);
    }
    // A state outside the enum is treated as a passing failure, so it is tried again after a
    // delay.
    return of(Kind::transient);
}

double LiveSummaryScheduler::backoff(std::int64_t failures) const {
    if (failures <= 0 || policy_.backoff.empty()) return 0;
    // The last entry repeats once the list runs out: with delays 10, 30 and 60, the first failure
    // waits 10, the third 60 and the seventh still 60.
    const auto index =
        std::min<std::size_t>(static_cast<std::size_t>(failures), policy_.backoff.size()) - 1;
    return policy_.backoff[index];
}

bool LiveSummaryScheduler::firstUpdateAllowed(const Content& content) const {
    // Enough text is sufficient by itself; a smaller amount must also be spread over the minimum
    // span.
    if (content.chars >= policy_.firstUpdateEnoughChars) return true;
    return content.span >= policy_.firstUpdateMinSpan &&
           content.chars >= policy_.firstUpdateMinChars;
}

bool LiveSummaryScheduler::shouldStartAutomatic(double now, double interval,
                                                const Content& content) const {
    if (inFlight_ || stoppedUntilManual_ || pause_ || content.lines <= 0) return false;
    if (notBefore_ && now < *notBefore_) return false;
    if (waitingForLinesBeyond_ && content.lines <= *waitingForLinesBeyond_) return false;
    // After a failure the interval and the minimum of new characters no longer apply, since
    // notBefore_ has already set the wait. One line more than at the last success is enough.
    if (consecutiveFailures_ >= 1) {
        if (hasSummary_) return content.lines > contentAtSuccess_.lines;
        return firstUpdateAllowed(content);
    }
    if (hasSummary_ && lastSuccessAt_) {
        // The longer of the two counts: an interval of 60 with a minimum gap of 90 waits 90.
        if (now - *lastSuccessAt_ < std::max(interval, policy_.minimumGap)) return false;
        if (content.lines <= contentAtSuccess_.lines) return false;
        return content.chars - contentAtSuccess_.chars >= policy_.minNewChars;
    }
    return firstUpdateAllowed(content);
}

// Returns true only on the call that sets the pause; later calls stop at the pause_ test, so the
// caller can react to it once. New lines do not lift the pause here, but a manual start does.
bool LiveSummaryScheduler::observe(double now, double interval, const Content& content) {
    if (inFlight_ || pause_ || stoppedUntilManual_ || !hasSummary_ || !lastSuccessAt_ ||
        consecutiveFailures_ > 0)
        return false;
    if (now - *lastSuccessAt_ >= std::max(interval, policy_.minimumGap) &&
        content.lines <= contentAtSuccess_.lines) {
        pause_ = Pause::noNewText;
        return true;
    }
    return false;
}

void LiveSummaryScheduler::began(double now, const Content& content, bool manual) {
    inFlight_ = true;
    startedAt_ = now;
    // Kept from the start, not the end, so that lines arriving during the update still count as
    // new: begun at 50 lines and finished at 53, it leaves 3.
    startedWith_ = content;
    // A manual start clears every block except the failure count, so if it fails too, the backoff
    // goes on from where it was.
    if (manual) {
        waitingForLinesBeyond_.reset();
        stoppedUntilManual_ = false;
        pause_.reset();
        unchangedStreak_ = 0;
    }
}

void LiveSummaryScheduler::failed(double now, double delay) {
    notBefore_ = now + std::max(0.0, delay);
}

void LiveSummaryScheduler::finished(double now, const Outcome& outcome) {
    inFlight_ = false;
    switch (outcome.kind) {
        case Outcome::Kind::success:
        // An unchanged summary still covers the text that was sent, so it moves the baseline just
        // as a success does.
        case Outcome::Kind::unchanged:
            lastSuccessAt_ = now;
            hasSummary_ = true;
            consecutiveFailures_ = 0;
            notBefore_.reset();
            waitingForLinesBeyond_.reset();
            stoppedUntilManual_ = false;
            contentAtSuccess_ = startedWith_;
            // With an unchangedLimit of 3, the third unchanged result in a row pauses the updates.
            // Failures in between do not break the streak.
            if (outcome.kind == Outcome::Kind::success) {
                unchangedStreak_ = 0;
            } else if (++unchangedStreak_ >= policy_.unchangedLimit) {
                pause_ = Pause::notRelevant;
            }
            break;
        // Not counted as a failure: the baseline and the failure count stay, and only the next
        // check is put off.
        case Outcome::Kind::nothingSent:
            notBefore_ = now + policy_.idleRecheck;
            break;
        case Outcome::Kind::transient:
        case Outcome::Kind::rejected:
        case Outcome::Kind::stopped:
            // Raised before backoff is asked, so that a first failure gets the first delay.
            ++consecutiveFailures_;
            failed(now, backoff(consecutiveFailures_));
            // A rejection at 20 lines needs a 21st line as well as the delay before the next
            // automatic try.
            if (outcome.kind == Outcome::Kind::rejected)
                waitingForLinesBeyond_ = startedWith_.lines;
            if (outcome.kind == Outcome::Kind::stopped) stoppedUntilManual_ = true;
            break;
        // The longer wait wins: a retry-after of 5 with a backoff of 30 waits 30.
        case Outcome::Kind::rateLimited:
            ++consecutiveFailures_;
            // A retry-after that is no finite number counts as absent.
            failed(now, std::max(std::isfinite(outcome.retryAfter.value_or(0))
                                     ? outcome.retryAfter.value_or(0)
                                     : 0.0,
                                 backoff(consecutiveFailures_)));
            break;
    }
}

// Everything but the policy is replaced by the state of a new scheduler, the record of a running
// update included.
void LiveSummaryScheduler::reset() {
    *this = LiveSummaryScheduler(policy_);
}

std::optional<double> LiveSummaryScheduler::retryAt() const {
    // A time is given only when time alone holds back the retry, not while more lines or a manual
    // start are needed.
    if (inFlight_ || consecutiveFailures_ < 1 || stoppedUntilManual_ || waitingForLinesBeyond_)
        return std::nullopt;
    return notBefore_;
}

}  // namespace OrvoUI::Model
