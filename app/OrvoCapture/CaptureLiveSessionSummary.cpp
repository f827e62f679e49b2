// The live summary of a recording: a one-second loop asks the scheduler
// whether an update is due, sends the lines that may be sent, applies the
// reply, and lets the user retry at once.

#include "OrvoCapture/CaptureLiveSession.h"

#include "Crypto/Crypto.h"
#include "Text/Text.h"

#include <algorithm>
#include <chrono>

namespace OrvoCapture {

using namespace OrvoUI::Model;

namespace {

// Alike when the sections hold the same item ids in the same order; texts
// and titles do not count.
bool sameOutline(const std::vector<LiveSummarySection>& a,
                 const std::vector<LiveSummarySection>& b) {
    // Unequal section counts end the comparison here, so b[i] below stays in range; the item
    // counts guard b[i].items[j] in the same way.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].items.size() != b[i].items.size()) return false;
        for (std::size_t j = 0; j < a[i].items.size(); ++j) {
            if (a[i].items[j].id != b[i].items[j].id) return false;
        }
    }
    return true;
}

// Wall-clock time, unlike the session's now() that the scheduler runs on; runSummaryUpdate() uses
// it to turn a scheduler time into one that can be shown.
double secondsSince1970() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Starts no loop by itself: startSummaryLoop() checks for a factory when it is called. A
// summarizer already made stays in use until reset() drops it.
void CaptureLiveSession::setMakeSummarizer(LiveSummarizerFactory makeSummarizer) {
    assertMainThread();
    makeSummarizer_ = std::move(makeSummarizer);
}

// Copies the lines that are neither withheld nor waiting for a speaker. A skipped line stays in
// lines_, so a later call picks it up once it qualifies. The due check and the update both read
// this list, so lines held back do not count as new content.
std::vector<TranscriptLine> CaptureLiveSession::sendableLines() const {
    std::vector<TranscriptLine> lines;
    for (const auto& line : lines_) {
        if (transcript_.withheldLineIDs.count(line.id) || line.isSpeakerPending()) continue;
        lines.push_back(line);
    }
    return lines;
}

void CaptureLiveSession::startSummaryLoop() {
    // The old loop is stopped before the factory check, so it ends even when no new one follows. A
    // stop request cannot be undone, hence the fresh source below.
    summaryTicks_.request_stop();
    if (!makeSummarizer_) return;
    summaryTicks_ = std::stop_source();
    OrvoRuntime::spawn(summaryLoop(executor_, QPointer(this), summaryTicks_.get_token()),
                       "live summary loop");
}

QCoro::Task<void> CaptureLiveSession::summaryLoop(OrvoRuntime::MainExecutor& executor,
                                                  QPointer<CaptureLiveSession> self,
                                                  std::stop_token stop) {
    while (!stop.stop_requested()) {
        try {
            co_await executor.sleep(summaryTickInterval, stop);
        } catch (const platform::CancellationError&) {
            co_return;
        }
        // The session may have gone or turned idle during the sleep, so self is tested before it
        // is used. A paused recording is not idle and keeps its loop.
        if (!self || stop.stop_requested() || self->state_ == LiveState::idle) co_return;
        // One tick at a time: the next sleep starts once this one is over.
        auto tick = summaryTick(self);
        co_await tick;
    }
}

QCoro::Task<void> CaptureLiveSession::summaryTick(QPointer<CaptureLiveSession> self) {
    if (!self || self->state_ == LiveState::idle || !self->aiEnabled_ || !self->makeSummarizer_)
        co_return;
    // The summarizer is made by the first update, so until then 300 seconds stand in for its
    // interval.
    const double interval = self->summarizer_ ? self->summarizer_->interval() : 300.0;
    const auto content = LiveSummaryScheduler::Content::of(self->sendableLines());
    // The scheduler sees the current content before it is asked for a decision, and its pause is
    // published even on ticks that start no update.
    self->summaryScheduler_.observe(self->now(), interval, content);
    self->assign(self->summaryPause_, self->summaryScheduler_.pause(), Topic::summaryPause);
    if (!self->summaryScheduler_.shouldStartAutomatic(self->now(), interval, content)) co_return;
    auto update = runSummaryUpdate(self, false);
    co_await update;
}

QCoro::Task<void> CaptureLiveSession::runSummaryUpdate(QPointer<CaptureLiveSession> self,
                                                       bool manual) {
    if (!self || self->state_ == LiveState::idle) co_return;
    if (!self->aiEnabled_) {
        self->assign(self->summaryState_, LiveSummaryState::off, Topic::summaryState);
        co_return;
    }
    // Made once per recording and kept for later updates.
    if (!self->summarizer_ && self->makeSummarizer_) {
        // The summary belongs to the meeting being recorded: its row, else
        // the id planned for it.
        std::string id;
        if (self->recordedMeetingID_) {
            id = *self->recordedMeetingID_;
        } else if (self->summaryMeetingID_) {
            id = *self->summaryMeetingID_;
        } else if (self->plannedMeetingID_) {
            id = *self->plannedMeetingID_;
        } else {
            id = platform::text::uppercased(platform::crypto::randomUUID());
        }
        // Remembered so that, while the meeting has no row, a summarizer made again gets the same
        // id.
        self->summaryMeetingID_ = id;
        self->summarizer_ = self->makeSummarizer_(id);
    }
    if (!self->summarizer_) co_return;

    auto lines = self->sendableLines();
    // Taken before the wait and compared after it. If it is 4 here and reset() makes it 5
    // meanwhile, the reply is dropped; reset() has already cleared the updating flag.
    const std::int64_t generation = self->summaryGeneration_;
    // Measured before the lines are moved into update(), so the scheduler records exactly what was
    // sent.
    const auto content = LiveSummaryScheduler::Content::of(lines);
    self->summaryScheduler_.began(self->now(), content, manual);
    self->assign(self->isUpdatingSummary_, true, Topic::updatingSummary);
    self->assign(self->summaryRetryAt_, std::nullopt, Topic::summaryRetryAt);
    const auto previous = self->summary_;
    // A local owner keeps the summarizer alive through the wait, even if reset() releases the
    // member.
    auto summarizer = self->summarizer_;
    auto pending = summarizer->update(std::move(lines));
    const LiveSummaryUpdate reply = co_await pending;
    // A reply for a recording that has been replaced changes nothing.
    if (!self || self->summaryGeneration_ != generation) co_return;

    self->assign(self->isUpdatingSummary_, false, Topic::updatingSummary);
    auto outcome = LiveSummaryScheduler::Outcome::of(reply);
    // An automatic success with the same item ids counts as unchanged for the scheduler, though
    // its texts are still applied below. A manual update, or the first outline, stays a success.
    if (outcome.kind == LiveSummaryScheduler::Outcome::Kind::success && !manual &&
        !previous.empty() && sameOutline(previous, reply.sections))
        outcome = LiveSummaryScheduler::Outcome::of(LiveSummaryScheduler::Outcome::Kind::unchanged);
    self->summaryScheduler_.finished(self->now(), outcome);
    self->assign(self->summaryPause_, self->summaryScheduler_.pause(), Topic::summaryPause);
    std::optional<double> retryAt;
    if (const auto at = self->summaryScheduler_.retryAt())
        retryAt = secondsSince1970() + std::max(0.0, *at - self->now());
    self->assign(self->summaryRetryAt_, retryAt, Topic::summaryRetryAt);
    // The setting can change during the wait. The scheduler has been told of the end by now, so
    // leaving here does not keep an update open.
    if (!self->aiEnabled_) {
        self->assign(self->summaryState_, LiveSummaryState::off, Topic::summaryState);
        co_return;
    }
    // An empty outline that is not a success leaves the last one on screen.
    if (!reply.sections.empty() || reply.state == LiveSummaryState::ok)
        self->assign(self->summary_, reply.sections, Topic::summary);
    self->assign(self->summaryState_, reply.state, Topic::summaryState);
    self->assign(self->summaryError_, reply.error, Topic::summaryError);
}

void CaptureLiveSession::retrySummary() {
    assertMainThread();
    if (state_ == LiveState::idle || !summaryScheduler_.shouldStartManual()) return;
    // The pause notice goes at once, without waiting for the reply.
    assign(summaryPause_, std::nullopt, Topic::summaryPause);
    OrvoRuntime::spawn(manualSummaryUpdate(QPointer(this)), "live summary retry");
}

QCoro::Task<void> CaptureLiveSession::manualSummaryUpdate(QPointer<CaptureLiveSession> self) {
    // Asked again because the spawned task may run after another update has begun.
    if (!self || !self->summaryScheduler_.shouldStartManual()) co_return;
    auto update = runSummaryUpdate(self, true);
    co_await update;
}

}  // namespace OrvoCapture
