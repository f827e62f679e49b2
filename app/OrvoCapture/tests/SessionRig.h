#pragma once
// A live session on the manual executor with a scripted backend and a
// scripted pipeline run: the test says what the run sends, step by step,
// and each step has reached the session's queue before the call returns.
// The run's threads are joined before the executor goes.

#include "OrvoCapture/CaptureLiveSession.h"
#include "OrvoCapture/MeetingAudioWriter.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/Services/LiveMeetingRecorder.h"

#include "RawValue/RawValue.h"

#include "testing/Deadline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace OrvoCapture::testing {

using OrvoPipeline::PipelineRunner;

// What the session asked of its backend, and what it gets back.
class ScriptedBackend final : public CaptureBackend {
  public:
    std::optional<CaptureCondition> refuse;      // from preflight
    std::optional<CaptureCondition> failure;     // thrown by prepare
    std::optional<CaptureCondition> healthNext;  // answered by health, once
    std::optional<CaptureCondition> healthNow;   // answered by health while set
    CaptureLevels levelsNow;
    CaptureComponents components;

    std::optional<CaptureCondition> preflight() override {
        calls.push_back("preflight");
        return refuse;
    }
    // The report handler is stored before the wait, so a test can report a condition while the
    // preparation is held. After the release come the early report, then the failure, then the
    // components. The stop token is ignored, so a held preparation ends only when `holdPrepare` is
    // cleared or the time limit throws. It adds nothing to `calls`, which belongs to the main
    // thread.
    CaptureComponents prepare(Report report, std::stop_token) override {
        {
            std::unique_lock lock(mutex);
            report_ = std::move(report);
            const bool released = prepared.wait_for(lock, platform::testing::defaultLimit,
                                                    [&] { return !holdPrepare; });
            if (!released) throw std::runtime_error("the test never released the preparation");
        }
        // Called after the lock is released, so a handler that reaches back into this backend, for
        // example into `finish`, does not block on `mutex`.
        if (reportWhilePreparing) report_(*reportWhilePreparing);
        if (failure) throw CaptureFailure(*failure);
        return components;
    }
    void pause() override { calls.push_back("pause"); }
    void resume() override { calls.push_back("resume"); }
    void finish() override {
        calls.push_back("finish");
        {
            // The flag is set under the lock because the run reads it from its own thread.
            // `onFinish` comes after the lock is released: it takes the run's mutex, and the run
            // holds that one while it asks for this one, so calling it under the lock could leave
            // both threads waiting for each other.
            std::lock_guard lock(mutex);
            finished = true;
        }
        if (onFinish) onFinish();
    }
    CaptureLevels levels() override { return levelsNow; }
    std::optional<CaptureCondition> health() override {
        // The exchange empties `healthNext`, so one condition is answered once and the next call
        // falls back to `healthNow`, which stays until the test clears it.
        if (healthNext) return std::exchange(healthNext, {});
        return healthNow;
    }
    void recordAudio(std::shared_ptr<MeetingAudioRecording> recording) override {
        calls.push_back("recordAudio");
        audio = std::move(recording);
    }
    void apply(const CaptureSettings& settings) override {
        calls.push_back("apply");
        applied.push_back(settings);
    }

    void releasePrepare() {
        {
            std::lock_guard lock(mutex);
            holdPrepare = false;
        }
        prepared.notify_all();
    }

    // From the test thread, as a device thread would.
    void report(const CaptureCondition& condition) {
        // The handler is copied under the lock and called without it, as it may call back into the
        // backend.
        Report report;
        {
            std::lock_guard lock(mutex);
            report = report_;
        }
        ASSERT_TRUE(report) << "the backend was not prepared";
        report(condition);
    }

    std::vector<std::string> calls;  // main thread
    std::vector<CaptureSettings> applied;
    std::shared_ptr<MeetingAudioRecording> audio;

    std::function<void()> onFinish;  // wakes the scripted run
    // A condition reported while preparing, before the run is ready.
    std::optional<CaptureCondition> reportWhilePreparing;

    // Guards `report_`, `holdPrepare` and `finished`, which the run's thread and the test thread
    // share. The other members have no lock, so set them before the start or while no other thread
    // reads them.
    std::mutex mutex;
    std::condition_variable prepared;
    // Set it before the session prepares, for example in `SessionRig::prepareBackend`;
    // `releasePrepare` lets the waiting thread go on.
    bool holdPrepare = false;
    bool finished = false;

  private:
    Report report_;
};

// The run: each step the test gives is carried out on the pipeline thread
// through the runner's own handlers. A run without a final step returns,
// once its backend is finished, the lines it sent (the latest version of
// each, by start).
class ScriptedRun {
  public:
    // Ends the run with exactly this result; the lines sent before are not added to it.
    struct Finish {
        PipelineRunner::Result result;
    };
    // Ends the run by throwing this error out of the pipeline call.
    struct Fail {
        std::exception_ptr error;
    };
    using Step =
        std::variant<PipelineRunner::Event, std::vector<OrvoDomain::SpeakerIdentity>, Finish, Fail>;

    // Off: the run waits for its final step even after its backend finished.
    bool endsWithBackend = true;

    PipelineRunner::Result run(const PipelineRunner& runner, ScriptedBackend& backend) {
        std::unique_lock lock(mutex_);
        started_ = true;
        changed_.notify_all();
        for (;;) {
            // Two mutexes are taken here in a fixed order, the run's own and then the backend's.
            // Code that holds the backend's mutex must not call into the run.
            changed_.wait(lock, [&] {
                return !steps_.empty() || (endsWithBackend && backendFinished(backend));
            });
            // Steps still queued are carried out first, even when the backend has finished; only
            // an empty queue lets the run end by itself.
            if (steps_.empty()) return sentResult();
            Step step = std::move(steps_.front());
            steps_.pop_front();
            // The handlers run without the lock, so the test can queue further steps or wake the
            // run meanwhile.
            lock.unlock();
            if (auto* event = std::get_if<PipelineRunner::Event>(&step)) {
                runner.onEvent(*event);
                if (auto* line = std::get_if<PipelineRunner::Event::Line>(&event->value))
                    remember(line->line);
            }
            if (auto* speakers = std::get_if<std::vector<OrvoDomain::SpeakerIdentity>>(&step))
                runner.onSpeakers(*speakers);
            lock.lock();
            // Counted only after the handler has returned, so a caller blocked in `step` wakes
            // when the message is already in the session's queue. The final steps are counted too,
            // before the run returns or throws.
            ++executed_;
            changed_.notify_all();
            if (auto* finish = std::get_if<Finish>(&step)) return finish->result;
            if (auto* fail = std::get_if<Fail>(&step)) std::rethrow_exception(fail->error);
        }
    }

    // Blocks until the step has been carried out (its message queued).
    void step(Step step) {
        std::unique_lock lock(mutex_);
        // The number of finished steps at which this one is done: with 3 carried out and none
        // waiting it is 4, with two more waiting ahead it is 6. An earlier step must not be
        // halfway through, which the blocking ensures when steps are given one after another.
        const auto target = executed_ + 1 + steps_.size();
        steps_.push_back(std::move(step));
        changed_.notify_all();
        const bool done = changed_.wait_for(lock, platform::testing::defaultLimit,
                                            [&] { return executed_ >= target; });
        ASSERT_TRUE(done) << "the scripted run never took its step";
    }
    // Queues the final step without waiting: the run's thread ends with it.
    void end(Step step) {
        std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
        changed_.notify_all();
    }
    bool waitStarted() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, platform::testing::defaultLimit, [&] { return started_; });
    }
    void backendChanged() {
        // The finished flag lies under the backend's mutex, not this one. Taking this lock before
        // notifying keeps the wake-up from falling between the run's look at the flag and its
        // going to sleep, where it would be lost.
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
    void endWithBackend() {
        std::lock_guard lock(mutex_);
        endsWithBackend = true;
        changed_.notify_all();
    }

  private:
    // A line with a known id replaces the earlier version in its old place, so a corrected line
    // appears once in the result.
    void remember(const OrvoDomain::TranscriptLine& line) {
        for (auto& known : sent_) {
            if (known.id == line.id) {
                known = line;
                return;
            }
        }
        sent_.push_back(line);
    }
    PipelineRunner::Result sentResult() const {
        PipelineRunner::Result result;
        result.lines = sent_;
        // Lines may be sent out of order: starts of 5.0 and then 2.0 come back as 2.0, 5.0. Lines
        // with the same start keep the order in which they were first sent.
        std::stable_sort(result.lines.begin(), result.lines.end(),
                         [](const auto& a, const auto& b) { return a.span.start < b.span.start; });
        return result;
    }

    static bool backendFinished(ScriptedBackend& backend) {
        std::lock_guard lock(backend.mutex);
        return backend.finished;
    }

    std::mutex mutex_;
    // Serves both directions: the run waits on it for steps and the end of the backend, the test
    // for the start and for finished steps. With different waiters on one variable, every change
    // has to notify all.
    std::condition_variable changed_;
    std::deque<Step> steps_;
    std::size_t executed_ = 0;
    bool started_ = false;
    std::vector<OrvoDomain::TranscriptLine> sent_;  // the run's thread only
};

// Keeps every call the session makes on its recorder, in order.
class RecordingRecorder final : public OrvoUI::Model::LiveMeetingRecorder {
  public:
    // One shape for all calls. Each method fills in the fields it has by name and the rest keep
    // their empty defaults, so an empty field may just mean that this kind of call does not carry
    // it.
    struct Call {
        std::string name{};
        std::string meetingID{};
        std::vector<OrvoUI::Model::TranscriptLine> lines{};
        std::vector<std::string> ids{};
        std::string title{};
        std::int64_t duration = 0;
        LineIDs bookmarks{};
        LineIDs highlights{};
        SpeakerNames names{};
        std::vector<OrvoUI::Model::LiveAudioFile> files{};
        std::string detail{};  // the room-voice mode and background count
    };

    // While unset, the session is told that there is no audio folder.
    std::optional<std::filesystem::path> audioRoot;
    bool refuseBegin = false;
    // What the library answers when asked for a failed write of a meeting.
    std::optional<OrvoUI::Model::LiveWriteFailure> writeFailure;
    std::vector<Call> calls;

    // Returns copies in the order of the calls, so the result stays valid when the session makes
    // more of them.
    std::vector<Call> named(const std::string& name) const {
        std::vector<Call> found;
        for (const auto& call : calls) {
            if (call.name == name) found.push_back(call);
        }
        return found;
    }

    std::optional<std::string> beginLiveMeeting(const std::string&, bool) override {
        ADD_FAILURE() << "the session begins meetings under its planned id";
        return std::nullopt;
    }
    std::optional<std::string> beginLiveMeetingWithID(const std::string& id,
                                                      const std::string& title, bool) override {
        // Noted before the refusal, so a test can also count the attempts that failed.
        calls.push_back({.name = "begin", .meetingID = id, .title = title});
        if (refuseBegin) return std::nullopt;
        return id;
    }
    void syncLiveLines(const std::vector<OrvoUI::Model::TranscriptLine>& lines,
                       const std::string& id) override {
        calls.push_back({.name = "sync", .meetingID = id, .lines = lines});
    }
    void setLiveAIEnabled(bool, const std::string& id) override {
        // Only the fact of the call is kept, not whether the switch went on or off.
        calls.push_back({.name = "ai", .meetingID = id});
    }
    void finishLiveMeeting(const std::string& id, const std::string& title,
                           const std::vector<OrvoUI::Model::TranscriptLine>& lines,
                           const SpeakerNames& names, const LineIDs& bookmarks,
                           const LineIDs& highlights, std::int64_t duration, bool) override {
        calls.push_back({.name = "finish",
                         .meetingID = id,
                         .lines = lines,
                         .title = title,
                         .duration = duration,
                         .bookmarks = bookmarks,
                         .highlights = highlights,
                         .names = names});
    }
    std::optional<std::filesystem::path> liveAudioDirectory(const std::string& id) override {
        // Makes a real folder under `audioRoot`, since audio writers need one. It leaves no entry
        // in `calls`.
        if (!audioRoot) return std::nullopt;
        auto folder = *audioRoot / id;
        std::filesystem::create_directories(folder);
        return folder;
    }
    void updateLiveAudio(const std::vector<OrvoUI::Model::LiveAudioFile>& files,
                         const std::string& id) override {
        calls.push_back({.name = "audio", .meetingID = id, .files = files});
    }
    void removeLiveLines(const std::vector<std::string>& ids, const std::string& id) override {
        calls.push_back({.name = "remove", .meetingID = id, .ids = ids});
    }
    void setLiveRoomVoices(OrvoUI::Model::RoomVoices mode, std::int64_t background,
                           const std::string& id) override {
        calls.push_back(
            {.name = "roomVoices",
             .meetingID = id,
             .detail = std::string(platform::rawValue(mode)) + " " + std::to_string(background)});
    }
    void setLiveSpeakers(const std::vector<OrvoUI::Model::MeetingSpeakerInfo>&,
                         OrvoUI::Model::SpeakerEngine engine, const std::string& id) override {
        // The engine is part of the name, so `named("speakers:unified")` finds one kind alone. Any
        // engine other than unified is noted as hybrid, and the speakers themselves are not kept.
        calls.push_back({.name = engine == OrvoUI::Model::SpeakerEngine::unified
                                     ? "speakers:unified"
                                     : "speakers:hybrid",
                         .meetingID = id});
    }
    void saveLiveProgress(const std::string& id, const std::string& title, const LineIDs& bookmarks,
                          const LineIDs& highlights, const SpeakerNames& names,
                          std::int64_t duration) override {
        calls.push_back({.name = "progress",
                         .meetingID = id,
                         .title = title,
                         .duration = duration,
                         .bookmarks = bookmarks,
                         .highlights = highlights,
                         .names = names});
    }
    void checkpointLiveMeeting(const std::string& id) override {
        calls.push_back({.name = "checkpoint", .meetingID = id});
    }
    void queueTranscription(const std::string& id) override {
        calls.push_back({.name = "queue", .meetingID = id});
    }
    std::optional<OrvoUI::Model::LiveWriteFailure> liveWriteFailure(
        const std::string&) const override {
        // Gives the same answer for every meeting id and leaves no entry in `calls`.
        return writeFailure;
    }
};

// Sets `done` once the task has ended.
inline QCoro::Task<void> watchDone(QCoro::Task<void> task, std::shared_ptr<bool> done) {
    // If the task ends with an exception the next statement is not reached and the flag stays
    // false, which the callers report as a command that did not finish. The flag is shared because
    // this coroutine may outlive the function that started it.
    co_await task;
    *done = true;
}

// The session with one scripted backend and run per start.
class SessionRig {
  public:
    explicit SessionRig(OrvoRuntime::ManualMainExecutor::BackgroundMode mode =
                            OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate)
        : executor(std::make_shared<OrvoRuntime::ManualMainExecutor>(mode)) {
        session = std::make_shared<CaptureLiveSession>(*executor, std::string("Stand-up"),
                                                       [this] { return makeBackend(); });
        // Runs on the thread the session started. The n-th call takes the n-th run and backend,
        // and the lock covers only that lookup: `run` blocks for as long as the test wants, and
        // `makeBackend` needs the same mutex for the next start.
        session->setRunPipeline([this](const PipelineRunner& runner, std::stop_token) {
            std::shared_ptr<ScriptedRun> run;
            std::shared_ptr<ScriptedBackend> backend;
            {
                std::lock_guard lock(mutex_);
                run = runs.at(runsStarted_);
                backend = backends.at(runsStarted_);
                ++runsStarted_;
            }
            return run->run(runner, *backend);
        });
        // The threads are kept so that `joinThreads` can wait for them; none is detached.
        session->setStartThread([this](std::function<void()> body) {
            std::lock_guard lock(mutex_);
            threads_.emplace_back(std::move(body));
        });
        session->setMakeTitle([this] { return "Auto " + std::to_string(++titles_); });
    }

    ~SessionRig() {
        // A run still going ends with its backend, so its thread can be joined.
        for (std::size_t i = 0; i < backends.size(); ++i) {
            {
                std::lock_guard lock(backends[i]->mutex);
                backends[i]->finished = true;
                backends[i]->holdPrepare = false;
            }
            backends[i]->prepared.notify_all();
            runs[i]->endWithBackend();
        }
        // Joined before the session goes, because the threads still call its handlers until they
        // end.
        joinThreads();
        session.reset();
    }

    // The handlers given to the session hold `this`, so a copy would leave them pointing at the
    // first rig.
    SessionRig(const SessionRig&) = delete;
    SessionRig& operator=(const SessionRig&) = delete;

    std::shared_ptr<ScriptedBackend> makeBackend() {
        auto backend = std::make_shared<ScriptedBackend>();
        // Called before the session gets the backend, so a refusal, a failure or a held
        // preparation is in place from the first call. `onFinish` is set afterwards and replaces
        // one set here.
        if (prepareBackend) prepareBackend(*backend);
        auto run = std::make_shared<ScriptedRun>();
        run->endsWithBackend = runsEndWithBackend;
        backend->onFinish = [run] { run->backendChanged(); };
        // Backend and run are added together under the lock, which keeps their places equal; the
        // pipeline handler relies on that.
        std::lock_guard lock(mutex_);
        backends.push_back(backend);
        runs.push_back(run);
        return backend;
    }

    // The backend of the latest start, like `run()` below; there must have been a start, since the
    // lists are empty before it.
    ScriptedBackend& backend() { return *backends.back(); }
    ScriptedRun& run() { return *runs.back(); }

    // Starts a recording whose run is ready and waiting for steps.
    void startReady() {
        // The session shows itself as recording right after the start, while it is still
        // preparing. The run's own start is awaited next, as it happens on another thread, and
        // only running the queued messages then ends the preparation.
        session->start();
        ASSERT_EQ(session->state(), OrvoUI::Model::LiveState::recording);
        ASSERT_TRUE(run().waitStarted());
        executor->runQueued();
        ASSERT_FALSE(session->isPreparing());
    }
    void step(ScriptedRun::Step step) {
        run().step(std::move(step));
        executor->runQueued();
    }
    void event(PipelineRunner::Event event) { step(std::move(event)); }
    // Ends the run with its final step and lets the session handle it.
    void endRun(ScriptedRun::Step last) {
        // The join comes before the drain, so that the last messages and the run's result are in
        // the queue when it is emptied. The step must be a `Finish` or a `Fail`, or the run must
        // be allowed to end with its backend; otherwise the join does not return.
        run().end(std::move(last));
        joinThreads();
        executor->drain();
    }

    void joinThreads() {
        // The list is taken out under the lock and joined without it, because a thread that is
        // just starting needs the same mutex to look up its run. A second call finds the list
        // empty and does nothing.
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        for (auto& thread : threads) thread.join();
    }

    // Runs an asynchronous command to its end: the run's thread is joined
    // first, so no message is still on its way.
    void runToEnd(QCoro::Task<void> task) {
        // The command has to bring the run to its end, as by finishing a backend whose run ends
        // with it; a run still waiting for a step would block the join.
        auto done = std::make_shared<bool>(false);
        auto watched = watchDone(std::move(task), done);
        joinThreads();
        executor->drain();
        ASSERT_TRUE(*done) << "the command did not finish";
    }

    // Runs a command that leaves the run going, so its thread is not joined.
    void runKeepingTheRun(QCoro::Task<void> task) {
        auto done = std::make_shared<bool>(false);
        auto watched = watchDone(std::move(task), done);
        executor->drain();
        ASSERT_TRUE(*done) << "the command did not finish";
    }

    // Applied to each new backend, so it reaches the starts that follow and not a backend that
    // exists already. The same holds for `runsEndWithBackend`.
    std::function<void(ScriptedBackend&)> prepareBackend;
    bool runsEndWithBackend = true;
    // Declared before the session, which works on a reference to it, so it is also destroyed after
    // the session.
    std::shared_ptr<OrvoRuntime::ManualMainExecutor> executor;
    // Shared, so that an app model can hold it as its live session.
    std::shared_ptr<CaptureLiveSession> session;
    // One entry per start, in order. Earlier backends stay here, so a test can still look at the
    // calls made on them after a restart.
    std::vector<std::shared_ptr<ScriptedBackend>> backends;
    std::vector<std::shared_ptr<ScriptedRun>> runs;

  private:
    std::mutex mutex_;
    std::vector<std::thread> threads_;
    // The place of the next run in both lists; guarded by `mutex_`, as are the threads.
    std::size_t runsStarted_ = 0;
    int titles_ = 0;
};

// Pipeline lines and events.
inline OrvoDomain::TranscriptLine pipelineLine(
    const std::string& id, OrvoDomain::Track track, double start, double end,
    const std::string& text, OrvoDomain::SpeakerLabel label = OrvoDomain::SpeakerLabel::unknown()) {
    OrvoDomain::TranscriptLine line;
    line.id = id;
    line.track = track;
    line.span = {start, end};
    line.text = text;
    line.speaker = label;
    return line;
}

inline PipelineRunner::Event lineEvent(OrvoDomain::TranscriptLine line) {
    return {PipelineRunner::Event::Line{std::move(line)}};
}

// Keeps the order and any repeated id, so a test can compare the whole list at once.
inline std::vector<std::string> lineIDs(const std::vector<OrvoUI::Model::TranscriptLine>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(line.id);
    return out;
}

// A warm-up loader with nothing missing whose loads only note their hint.
inline SpeechModelWarmup::Loader notingLoader(
    std::shared_ptr<std::vector<std::optional<std::string>>> loads) {
    // The four functions are given by position. Loads are noted without a lock, so read the list
    // only when no load is under way.
    return {
        [](OrvoUI::Model::SpeakerEngine) { return std::vector<std::string>{}; },
        [loads](const std::optional<std::string>& hint, OrvoUI::Model::SpeakerEngine,
                std::stop_token) { loads->push_back(hint); },
        [] {},
        [](const OrvoUI::Model::CaptureFrontEnd&, std::stop_token) {},
    };
}

}  // namespace OrvoCapture::testing
