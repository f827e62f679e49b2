// The spine of a recording: start, the pipeline thread and its messages,
// pause, resume, finish, condition reports and the reset between recordings.

#include "OrvoCapture/CaptureLiveSession.h"

#include "OrvoAudio/Clock.h"
#include "OrvoCapture/AudioFrontEnd.h"
#include "OrvoCapture/MeetingAudioWriter.h"

#include "Channel/Channel.h"
#include "Crypto/Crypto.h"
#include "Files/Files.h"
#include "Text/Text.h"

#include <coroutine>
#include <thread>
#include <utility>

namespace OrvoCapture {

using namespace OrvoUI::Model;

// The messages of one run, from the pipeline thread to the main thread. The
// channel is unbounded, so the pipeline never waits for the main thread;
// each send posts a wake for the consumer.
struct CaptureLiveSession::RunChannel : std::enable_shared_from_this<RunChannel> {
    explicit RunChannel(OrvoRuntime::MainExecutor& executor) : executor(executor) {}

    OrvoRuntime::MainExecutor& executor;
    platform::Channel<Message> messages{platform::BufferingPolicy::unbounded()};
    std::coroutine_handle<> waiting;  // main thread only

    // From any thread; a message after the run's end is dropped.
    void send(Message message) {
        if (messages.send(std::move(message)) != platform::SendResult::closed) wake();
    }
    // The run's final message, and the end of its stream.
    void end(Message last) {
        messages.send(std::move(last));
        messages.close();
        wake();
    }
    void wake() {
        executor.post([self = shared_from_this()] {
            if (auto handle = std::exchange(self->waiting, {})) handle.resume();
        });
    }
};

namespace {

// Suspends the consumer until the channel has something (or has closed).
// The first wait always yields to the executor, so no message is handled
// inside start().
template <class Run>
struct NextMessages {
    Run& run;
    bool first = false;

    bool await_ready() const {
        return !first && (run.messages.size() > 0 || run.messages.isClosed());
    }
    void await_suspend(std::coroutine_handle<> handle) {
        run.waiting = handle;
        if (first) run.wake();
    }
    void await_resume() const {}
};

std::string describe(const std::exception& error) {
    if (auto reason = platform::files::failureReason(error)) return *std::move(reason);
    if (const auto* ours = dynamic_cast<const platform::Error*>(&error))
        return ours->userDescription();
    return error.what();
}

}  // namespace

CaptureLiveSession::RunOutcome::RunOutcome(const OrvoPipeline::PipelineRunner::Result& result)
    : lines(result.lines),
      diarization(result.diarization),
      unified(result.unified),
      speakers(result.speakers),
      skipped(result.frontEnd.skipped),
      micSpeakers(result.frontEnd.micSpeakers) {
    for (const auto& line : result.backgroundLines) backgroundLines.push_back(line.id);
}

void CaptureLiveSession::pipelineTask(std::shared_ptr<CaptureBackend> backend,
                                      std::shared_ptr<RunChannel> channel,
                                      RunPipeline runPipeline) {
    try {
        auto components = backend->prepare(
            [channel](const CaptureCondition& condition) {
                channel->send(Message{Message::Condition{condition}});
            },
            {});
        if (components.audioOnly) {
            channel->send(Message{Message::Ready{components.frontEndNotes, {}, true}});
            keepAudio(components.sources);
            channel->end(Message{Message::Finished{RunOutcome{}, {}}});
            return;
        }
        const bool unifiedMode = components.config.diarization.isUnified();
        RunSpeakers speakers;
        speakers.unified = unifiedMode && components.unified.has_value();
        speakers.engine = unifiedMode ? SpeakerEngine::unified : SpeakerEngine::hybrid;
        channel->send(Message{Message::Ready{components.frontEndNotes, speakers}});

        auto runner = pipelineRunner(components);
        runner.onEvent = [channel](const OrvoPipeline::PipelineRunner::Event& event) {
            channel->send(Message{Message::Event{event}});
        };
        runner.onSpeakers = [channel](const std::vector<OrvoDomain::SpeakerIdentity>& speakers) {
            channel->send(Message{Message::Speakers{speakers}});
        };
        auto result = runPipeline(runner, {});
        std::vector<std::string> notes;
        if (components.echoGate) notes = components.echoGate->notes();
        channel->end(Message{Message::Finished{RunOutcome(result), std::move(notes)}});
    } catch (const CaptureFailure& failure) {
        channel->end(Message{Message::Failed{failure.condition()}});
    } catch (const std::exception& error) {
        channel->end(Message{Message::Failed{
            CaptureCondition::pipelineFailed("Transcription stopped: " + describe(error))}});
    } catch (...) {
        channel->end(Message{Message::Failed{
            CaptureCondition::pipelineFailed("Transcription stopped: an unknown error")}});
    }
}

void CaptureLiveSession::keepAudio(
    const std::vector<std::shared_ptr<OrvoAudio::AudioSource>>& sources) {
    // Each track's writer has every sample as it is captured; what the
    // sources offer the pipeline is read and let go, so nothing piles up,
    // until the backend's finish ends them.
    std::vector<std::jthread> readers;
    for (const auto& source : sources) {
        readers.emplace_back([stream = source->chunks()] {
            while (stream->next()) {
            }
        });
    }
}

QCoro::Task<void> CaptureLiveSession::consume(QPointer<CaptureLiveSession> self,
                                              std::shared_ptr<RunChannel> channel,
                                              std::int64_t run) {
    bool first = true;
    for (;;) {
        // A named awaiter: GCC 12 mishandles temporaries inside co_await.
        NextMessages<RunChannel> next{*channel, first};
        co_await next;
        first = false;
        bool ended = false;
        while (auto message = channel->messages.tryReceive()) {
            if (!self) co_return;
            ended = message->ends();
            self->handle(*message, run);
            if (ended) break;
        }
        if (ended) break;
        // Nothing is sent after the close, so an empty closed channel is over.
        if (channel->messages.isClosed() && channel->messages.size() == 0) break;
    }
    if (self) self->pipelineEnded(run);
}

void CaptureLiveSession::start() {
    assertMainThread();
    // Only from idle, as every live session: a paused recording goes on
    // with resume().
    if (state_ != LiveState::idle) return;

    // The reset comes first, so a fresh automatic title is not saved into
    // the previous recording's meeting.
    reset();
    refreshTitle();
    runFrontEnd_ = frontEnd_;

    auto backend = makeBackend_();
    backend->apply(settings());
    if (auto refused = backend->preflight()) {
        // Missing models never stop a recording: the backend then keeps the
        // audio alone.
        if (refused->kind != CaptureCondition::Kind::modelMissing) {
            report(*refused);
            return;
        }
        setAudioOnly(true);
    }
    if (!startAudio(*backend)) return;
    backend_ = backend;
    if (warmup_) {
        warmup_->beginUse();
        usingModels_ = true;
    }

    setState(LiveState::recording);
    setPreparing(true);
    recordingSince_.reset();
    assign(summaryState_, aiEnabled_ ? LiveSummaryState::waiting : LiveSummaryState::off,
           Topic::summaryState);
    startSummaryLoop();

    auto channel = std::make_shared<RunChannel>(executor_);
    startThread_([backend, channel, runPipeline = runPipeline_] {
        pipelineTask(backend, channel, runPipeline);
    });
    const std::int64_t run = ++run_;
    consumer_ = std::make_shared<QCoro::Task<void>>(consume(QPointer(this), channel, run));
    startTicking();
}

bool CaptureLiveSession::startAudio(CaptureBackend& backend) {
    // Upper-case, as the library's own meeting ids.
    plannedMeetingID_ = platform::text::uppercased(platform::crypto::randomUUID());
    if (!recorder_) return true;
    if (auto folder = recorder_->liveAudioDirectory(*plannedMeetingID_)) {
        if (!roomToStart(*folder)) {
            // Only the empty folder just made goes.
            std::error_code ignored;
            std::filesystem::remove(*folder, ignored);
            return false;
        }
        audio_ = std::make_shared<MeetingAudioRecording>(*folder, 16000);
        backend.recordAudio(audio_);
    } else if (const auto failure = recorder_->liveWriteFailure(*plannedMeetingID_)) {
        // The library could not make the recording's folder (its drive gone,
        // full or locked): a recording without its audio would be lost.
        log_.error("recording not started: {}", platform::pub(failure->reason));
        report(CaptureCondition::cannotSave(failure->reason));
        return false;
    }
    return true;
}

void CaptureLiveSession::handle(const Message& message, std::int64_t run) {
    if (run != run_) return;
    std::visit(
        [&](const auto& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, Message::Condition>) {
                report(payload.condition);
            } else if constexpr (std::is_same_v<T, Message::Ready>) {
                applyReady(payload);
            } else if constexpr (std::is_same_v<T, Message::Event>) {
                apply(payload.event);
            } else if constexpr (std::is_same_v<T, Message::Speakers>) {
                updateRoster(payload.identities);
            } else if constexpr (std::is_same_v<T, Message::Finished>) {
                if (endedRun_ == run) {
                    // The recording already ended on a fatal condition; its
                    // meeting was finalised then.
                    log_.info("run {} finished after its recording ended; dropped",
                              platform::pub(run));
                    return;
                }
                finalPass(payload);
            } else if constexpr (std::is_same_v<T, Message::Failed>) {
                const bool late = endedRun_ == run;
                report(payload.condition);
                if (late) {
                    log_.info("run {} failed after its recording ended; dropped",
                              platform::pub(run));
                    return;
                }
                // A fatal condition has just ended the recording in report().
                if (endedRun_ == run) return;
                if (backend_) backend_->finish();
                end();
            }
        },
        message.value);
}

void CaptureLiveSession::applyReady(const Message::Ready& ready) {
    setPreparing(false);
    if (state_ == LiveState::recording && !recordingSince_) recordingSince_ = now();
    if (ready.audioOnly) {
        if (state_ != LiveState::idle) keepAudioOnlyMeeting();
    } else {
        setAudioOnly(false);
    }
    transcript_.unifiedRun = ready.speakers.unified;
    SpeakerDiagnostics diagnostics;
    diagnostics.engine = ready.speakers.engine;
    diagnostics.unifiedRan = ready.speakers.unified;
    std::vector<std::string> notes;
    for (const auto& note : ready.frontEndNotes) {
        if (note.starts_with("unified diarization") || note.starts_with("Unified speaker engine")) {
            diagnostics.skipped.push_back(note);
        } else {
            notes.push_back(note);
        }
    }
    setDiagnostics(diagnostics);
    setFrontEndNotes(std::move(notes));
}

void CaptureLiveSession::pipelineEnded(std::int64_t run) {
    if (run != run_) return;
    const auto& t = transcript_;
    if (t.filteredLineCount > 0 || t.echoLineCount > 0 || t.backgroundLineCount > 0) {
        log_.info("recording dropped {} lines by language, {} as echo, {} as background",
                  platform::pub(t.filteredLineCount), platform::pub(t.echoLineCount),
                  platform::pub(t.backgroundLineCount));
    }
    if (!usingModels_) return;
    usingModels_ = false;
    if (warmup_) warmup_->endUse(languageHint());
}

void CaptureLiveSession::problemOver(LiveBannerKind kind) {
    shownBanners_.erase(kind);
    if (banner_ == kind) setBanner(std::nullopt);
    bannerTexts_.erase(kind);
}

void CaptureLiveSession::report(const CaptureCondition& condition) {
    if (conditions_.empty() || conditions_.back() != condition) {
        conditions_.push_back(condition);
        emitCaptureChange(CaptureTopic::conditions);
    }
    if (const auto kind = condition.banner(); kind && shownBanners_.insert(*kind).second) {
        bannerTexts_[*kind] = {condition.title(), condition.message()};
        setBanner(*kind);
    }
    if (const auto cleared = condition.clearedBanner()) problemOver(*cleared);
    // A fatal condition without a banner would end or refuse the recording
    // without a word.
    if (condition.isFatal() && !condition.banner())
        assign(failure_, std::optional<std::string>(condition.message()), Topic::failure);
    if (!condition.isFatal() || state_ == LiveState::idle) return;
    // A pipeline that failed has nothing more to drain.
    if (condition.kind == CaptureCondition::Kind::pipelineFailed) {
        if (backend_) backend_->finish();
        end();
        return;
    }
    stopByItself();
}

void CaptureLiveSession::accumulate() {
    if (recordingSince_) recordedBefore_ += std::max(0.0, now() - *recordingSince_);
    recordingSince_.reset();
    setElapsed(static_cast<std::int64_t>(recordedBefore_));
}

void CaptureLiveSession::pause() {
    assertMainThread();
    if (state_ != LiveState::recording) return;
    accumulate();
    setState(LiveState::paused);
    if (backend_) backend_->pause();
}

void CaptureLiveSession::stop() {
    assertMainThread();
    pause();
}

void CaptureLiveSession::resume() {
    assertMainThread();
    if (state_ != LiveState::paused || isFinishing_) return;
    if (isPreparing_) {
        recordingSince_.reset();
    } else {
        recordingSince_ = now();
    }
    setState(LiveState::recording);
    if (backend_) backend_->resume();
}

QCoro::Task<void> CaptureLiveSession::finish() {
    assertMainThread();
    if (state_ == LiveState::idle || !backend_) co_return;
    accumulate();
    if (state_ == LiveState::recording) setState(LiveState::paused);
    setFinishing(true);
    backend_->finish();
    QPointer<CaptureLiveSession> self(this);
    if (auto consumer = consumer_) co_await *consumer;
    if (!self) co_return;
    if (auto closing = self->audioClosing_) co_await *closing;
    if (!self) co_return;
    self->setFinishing(false);
}

QCoro::Task<void> CaptureLiveSession::stopForQuit() {
    assertMainThread();
    if (state_ == LiveState::idle || !backend_) co_return;
    // No final pass: what is stored now is what the next launch finishes
    // the meeting from, and closed files keep their index.
    accumulate();
    persistLines();
    if (recorder_ && recordedMeetingID_) recorder_->checkpointLiveMeeting(*recordedMeetingID_);
    closeAudio();
    if (auto closing = audioClosing_) co_await *closing;
}

void CaptureLiveSession::reset() {
    setLines({});
    const auto counts = std::make_tuple(transcript_.filteredLineCount, transcript_.echoLineCount,
                                        transcript_.backgroundLineCount);
    transcript_ = LiveTranscript{};
    std::apply([this](auto... c) { announceCounts(c...); }, counts);
    setPartial(std::nullopt);
    partialSince_.reset();
    assign(bookmarks_, std::set<std::string>{}, Topic::bookmarks);
    assign(highlights_, std::set<std::string>{}, Topic::highlights);
    if (setIfChanged(momentBookmarks_, std::vector<std::int64_t>{}, [] {}))
        emitCaptureChange(CaptureTopic::momentBookmarks);
    if (setIfChanged(names_, std::map<std::string, std::string>{}, [] {}))
        emitChange(Topic::speakerNames);
    if (setIfChanged(conditions_, std::vector<CaptureCondition>{}, [] {}))
        emitCaptureChange(CaptureTopic::conditions);
    shownBanners_.clear();
    healthBanner_.reset();
    setBanner(std::nullopt);
    assign(failure_, std::optional<std::string>(), Topic::failure);
    bannerTexts_.clear();
    assign(summary_, std::vector<LiveSummarySection>{}, Topic::summary);
    assign(summaryError_, std::nullopt, Topic::summaryError);
    assign(summaryRetryAt_, std::nullopt, Topic::summaryRetryAt);
    assign(summaryPause_, std::nullopt, Topic::summaryPause);
    summaryScheduler_.reset();
    assign(summaryPause_, std::nullopt, Topic::summaryPause);
    // A summary update still in flight is discarded when it returns.
    ++summaryGeneration_;
    assign(isUpdatingSummary_, false, Topic::updatingSummary);
    summarizer_.reset();
    summaryMeetingID_.reset();
    setRecordedMeetingID(std::nullopt);
    plannedMeetingID_.reset();
    setFrontEndNotes({});
    setAudioOnly(false);
    appliedRoomVoices_ = RoomVoices::meOnly;
    setDiagnostics(std::nullopt);
    setRoster({});
    storedRosterDirty_ = false;
    // Nothing to rebuild: the lines are gone already.
    assign(speakerOverrides_, SpeakerOverrides{}, Topic::speakerNames);
    declinedHints_.clear();
    setElapsed(0);
    recordedBefore_ = 0;
    lastCheckpoint_ = now();
    lastSpaceCheck_ = now();
    stopReason_.reset();
    recordingSince_.reset();
    setMeters({});
    announceTimeline();
}

}  // namespace OrvoCapture
