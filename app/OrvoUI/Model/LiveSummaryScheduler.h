#pragma once
// When the live summary of a recording may be refreshed: enough conversation
// before the first update, spacing and new text between later ones, back-off
// after failures, the service's retry-after, waiting for new lines after a
// rejected request, a stop after an account-level refusal until the user asks
// again, and pauses when nothing new arrives or the summary stops changing.
// A plain value: the caller passes every time in (seconds on one monotonic
// recording clock) and runs the updates itself.

#include "OrvoUI/Model/Services/LiveSummaryUpdate.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace OrvoUI::Model {

class LiveSummaryScheduler {
  public:
    struct Policy {
        std::int64_t firstUpdateMinChars = 400;
        double firstUpdateMinSpan = 45;
        std::int64_t firstUpdateEnoughChars = 1500;
        double minimumGap = 60;
        std::int64_t minNewChars = 80;
        std::vector<double> backoff = {15, 30, 60, 120, 300};
        double idleRecheck = 15;
        std::int64_t unchangedLimit = 3;

        static Policy standard() { return {}; }

        bool operator==(const Policy&) const = default;
    };

    // The transcript measured at one moment.
    struct Content {
        std::int64_t lines = 0;
        std::int64_t chars = 0;  // characters of the lines' text without filler
        double span = 0;         // first line's start to last line's start, never negative

        static Content empty() { return {}; }
        static Content of(const std::vector<TranscriptLine>& lines);

        bool operator==(const Content&) const = default;
    };

    enum class Pause { noNewText, notRelevant };

    struct Outcome {
        enum class Kind {
            rateLimited,
            success,
            unchanged,
            nothingSent,
            transient,
            rejected,
            stopped
        };

        Kind kind = Kind::success;
        std::optional<double> retryAfter;  // only for rateLimited

        static Outcome rateLimited(std::optional<double> retryAfter) {
            return {Kind::rateLimited, retryAfter};
        }
        static Outcome of(Kind kind) { return {kind, std::nullopt}; }
        // The outcome an update's result stands for (never `unchanged`: the
        // caller reports that).
        static Outcome of(const LiveSummaryUpdate& update);

        bool operator==(const Outcome&) const = default;
    };

    explicit LiveSummaryScheduler(Policy policy = Policy::standard())
        : policy_(std::move(policy)) {}

    // Sets the pause `noNewText` when an update is due but no line came since
    // the last success; returns whether it did.
    bool observe(double now, double interval, const Content& content);
    bool shouldStartAutomatic(double now, double interval, const Content& content) const;
    bool shouldStartManual() const { return !inFlight_; }
    void began(double now, const Content& content, bool manual);
    void finished(double now, const Outcome& outcome);
    void reset();

    // When the next automatic retry after a failure is due.
    std::optional<double> retryAt() const;
    double backoff(std::int64_t failures) const;

    const Policy& policy() const { return policy_; }
    void setPolicy(Policy policy) { policy_ = std::move(policy); }
    bool inFlight() const { return inFlight_; }
    std::int64_t consecutiveFailures() const { return consecutiveFailures_; }
    std::optional<double> lastSuccessAt() const { return lastSuccessAt_; }
    bool hasSummary() const { return hasSummary_; }
    std::optional<double> notBefore() const { return notBefore_; }
    std::optional<std::int64_t> waitingForLinesBeyond() const { return waitingForLinesBeyond_; }
    bool stoppedUntilManual() const { return stoppedUntilManual_; }
    std::optional<Pause> pause() const { return pause_; }
    std::int64_t unchangedStreak() const { return unchangedStreak_; }
    double startedAt() const { return startedAt_; }
    const Content& startedWith() const { return startedWith_; }
    const Content& contentAtSuccess() const { return contentAtSuccess_; }

    bool operator==(const LiveSummaryScheduler&) const = default;

  private:
    bool firstUpdateAllowed(const Content& content) const;
    void failed(double now, double delay);

    Policy policy_;
    bool inFlight_ = false;
    std::int64_t consecutiveFailures_ = 0;
    std::optional<double> lastSuccessAt_;
    bool hasSummary_ = false;
    std::optional<double> notBefore_;
    std::optional<std::int64_t> waitingForLinesBeyond_;
    bool stoppedUntilManual_ = false;
    std::optional<Pause> pause_;
    std::int64_t unchangedStreak_ = 0;
    double startedAt_ = 0;
    Content startedWith_;
    Content contentAtSuccess_;
};

}  // namespace OrvoUI::Model
