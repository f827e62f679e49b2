// Replays the events of a scripted 60-minute two-track meeting through the
// live session in place of the models: a line every 3-5 s, partials every
// 0.8 s, diarization every 2 s, speaker updates every 10 s, the 10 Hz ticker
// and the 1 Hz summary loop with a summarizer that answers at once; once
// with a recorder that only counts, once with the observable store over a
// library in a temporary folder. Prints the CPU time per recorded second
// over minutes 5, 30 and 60, beside 10 ms (1 % of one core).

#include "OrvoCapture/CaptureLiveSession.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"

// GCC 12 warns, wrongly, that the strings of events moved into a variant
// may be uninitialised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <stdlib.h>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>

namespace {

using namespace OrvoCapture;
using OrvoPipeline::PipelineRunner;
using Event = PipelineRunner::Event;

// Process CPU time adds up all threads, so work on the pipeline thread counts as well as work on
// the main one, while time spent blocked in a wait does not.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

class QuietBackend final : public CaptureBackend {
  public:
    CaptureComponents prepare(Report, std::stop_token) override { return {}; }
    void pause() override {}
    void resume() override {}
    void finish() override {}
    CaptureLevels levels() override { return {0.05f, 0.1f}; }
};

// Keeps no lines, so the replay with it shows the cost of the session without storage. Its synced
// count adds the full length of the list at each call, so a line passed twice counts twice.
class CountingRecorder final : public OrvoUI::Model::LiveMeetingRecorder {
  public:
    std::optional<std::string> beginLiveMeeting(const std::string&, bool) override {
        return "meeting";
    }
    void syncLiveLines(const std::vector<OrvoUI::Model::TranscriptLine>& lines,
                       const std::string&) override {
        calls += 1;
        synced += lines.size();
    }
    void setLiveAIEnabled(bool, const std::string&) override {}
    void finishLiveMeeting(const std::string&, const std::string&,
                           const std::vector<OrvoUI::Model::TranscriptLine>&, const SpeakerNames&,
                           const LineIDs&, const LineIDs&, std::int64_t, bool) override {}
    std::size_t calls = 0;
    std::size_t synced = 0;
};

class InstantSummarizer final : public OrvoUI::Model::LiveSummarizer {
  public:
    double interval() const override { return 60; }
    QCoro::Task<OrvoUI::Model::LiveSummaryUpdate> update(
        std::vector<OrvoUI::Model::TranscriptLine>) override {
        // Finishes without awaiting anything and ignores the lines it is given, so the summary
        // loop pays for its own work and not for a model.
        OrvoUI::Model::LiveSummaryUpdate reply;
        reply.state = OrvoUI::Model::LiveSummaryState::ok;
        co_return reply;
    }
    void reset() override {}
};

// Hands each second's events to the pipeline thread and waits until they
// are in the session's queue.
class Feed {
  public:
    // Body of the pipeline thread. It returns once end() was called and the queue is empty, so
    // batches still waiting at that moment are delivered first.
    PipelineRunner::Result run(const PipelineRunner& runner) {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return !batches_.empty() || over_; });
            if (batches_.empty()) return {};
            auto batch = std::move(batches_.front());
            batches_.pop_front();
            // The callbacks run without the lock, so mutex_ guards just the queue and the counters
            // and is not held during the session's own work.
            lock.unlock();
            for (const auto& step : batch) {
                if (auto* event = std::get_if<Event>(&step)) runner.onEvent(*event);
                if (auto* speakers = std::get_if<std::vector<OrvoDomain::SpeakerIdentity>>(&step))
                    runner.onSpeakers(*speakers);
            }
            lock.lock();
            // Raised after the callbacks have returned; send() relies on this to know that its
            // batch has been handed over and not merely taken from the queue.
            ++done_;
            changed_.notify_all();
        }
    }
    using Step = std::variant<Event, std::vector<OrvoDomain::SpeakerIdentity>>;
    void send(std::vector<Step> batch) {
        std::unique_lock lock(mutex_);
        batches_.push_back(std::move(batch));
        // The number of this batch in sending order. The third call waits until done_ reaches 3,
        // which makes the replay run in step with the pipeline thread.
        const auto target = ++sent_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return done_ >= target; });
    }
    void end() {
        std::lock_guard lock(mutex_);
        // Set under the lock, so that run() cannot test the flag and then fall asleep just as the
        // wake-up is sent.
        over_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<Step>> batches_;
    std::size_t sent_ = 0;
    std::size_t done_ = 0;
    bool over_ = false;
};

const char* const words[] = {"we",   "should", "review", "the", "plan",    "for",    "next",
                             "week", "and",    "check",  "the", "numbers", "before", "friday"};

std::string sentence(int n) {
    std::string text;
    for (int i = 0; i < 12; ++i) {
        if (!text.empty()) text += ' ';
        // Since n * 7 modulo 14 is 0 for even n and 7 for odd n, two texts alternate: one begins
        // with "we should review", the other with "week and check".
        text += words[(n * 7 + i) % 14];
    }
    return text;
}

void replay(const char* label, OrvoRuntime::ManualMainExecutor& executor,
            std::shared_ptr<OrvoUI::Model::LiveMeetingRecorder> recorder) {
    // The feed and the thread are declared before the session because the lambdas given to it hold
    // references to them, so they must outlive it.
    Feed feed;
    std::thread pipeline;
    auto session = std::make_unique<CaptureLiveSession>(
        executor, std::string("Replay"), [] { return std::make_shared<QuietBackend>(); });
    session->setRecorder(recorder);
    session->setRunPipeline(
        [&feed](const PipelineRunner& runner, std::stop_token) { return feed.run(runner); });
    // Keeps the thread in a local variable, so that it can be joined below after the feed has
    // ended.
    session->setStartThread(
        [&pipeline](std::function<void()> body) { pipeline = std::thread(std::move(body)); });
    session->setMakeSummarizer(
        [](const std::string&) { return std::make_shared<InstantSummarizer>(); });
    session->setAIEnabled(true);
    session->start();
    executor.drain();

    int line = 0;
    double nextLine = 1;
    // These marks are times in recorded seconds. Each loop below emits what has fallen due and
    // moves its mark on, so intervals that are not whole seconds keep their average rate: with 0.8
    // s some seconds get two partials.
    double nextPartial = 0.8;
    double nextDiarization = 2;
    std::vector<OrvoPipeline::MappedSpan> spans;
    std::vector<OrvoDomain::SpeakerIdentity> speakers;
    double windowStart = cpuSeconds();
    std::printf("%s\nminute  cpu ms per recorded second  (goal below 10 ms = 1 %% of one core)\n",
                label);
    for (int second = 1; second <= 3600; ++second) {
        std::vector<Feed::Step> batch;
        const double now = second;
        while (nextPartial <= now) {
            batch.push_back(Event{Event::Partial{
                OrvoDomain::Track::others, {nextLine - 1, nextPartial}, sentence(line)}});
            nextPartial += 0.8;
        }
        while (nextLine <= now) {
            const auto track = line % 2 ? OrvoDomain::Track::others : OrvoDomain::Track::me;
            OrvoDomain::TranscriptLine l;
            l.id = "L" + std::to_string(line);
            l.track = track;
            l.span = {nextLine - 3, nextLine};
            l.text = sentence(line);
            l.speaker = track == OrvoDomain::Track::me
                            ? OrvoDomain::SpeakerLabel::me()
                            : OrvoDomain::SpeakerLabel::speaker(1 + line % 3);
            batch.push_back(Event{Event::Transcribing{track, l.span}});
            batch.push_back(Event{Event::Line{l}});
            ++line;
            // The gaps run 3, 4, 5 and start over, so lines fall due at 1, 4, 8 and 13 s. Three
            // lines per 12 s make 900 in the hour.
            nextLine += 3 + line % 3;
        }
        while (nextDiarization <= now) {
            // The list is not cleared, and the event carries all spans so far. It grows to 1,800
            // entries by minute 60, so any cost that rises with meeting length shows in the later
            // figures.
            spans.push_back({{nextDiarization - 2, nextDiarization}, 1 + second % 3});
            batch.push_back(Event{Event::Diarization{spans}});
            nextDiarization += 2;
        }
        if (second % 10 == 0) {
            OrvoDomain::SpeakerIdentity identity;
            identity.id = 1 + (second / 10) % 4;
            identity.speechSeconds = {{OrvoDomain::Track::others, double(second)}};
            // The ids come in the order 2, 3, 4, 1 at seconds 10 to 40. From then on the list
            // stays at four entries and is sent again as it stands.
            if (speakers.size() < 4) speakers.push_back(identity);
            batch.push_back(speakers);
        }
        // Returns after the pipeline thread has delivered the batch, so the clock step that
        // follows finds this second's events already queued.
        feed.send(std::move(batch));
        executor.advance(1.0);
        if (second == 300 || second == 1800 || second == 3600) {
            // The window was opened at the end of the previous full minute, so at second 300 it
            // covers seconds 241 to 300. A use of 0.3 CPU seconds in it gives 0.3 / 60 * 1000 = 5
            // ms per recorded second.
            const double perSecond = (cpuSeconds() - windowStart) / 60.0 * 1000.0;
            std::printf("%6d  %8.3f ms (%d lines)\n", second / 60, perSecond, line);
        }
        // Must come after the report above, which would otherwise measure an empty window.
        if (second % 60 == 0) windowStart = cpuSeconds();
    }
    // Lets run() return; without it the join below would wait forever. The drain after the join
    // then runs what is still queued on the executor while the session exists.
    feed.end();
    auto finishing = session->finish();
    pipeline.join();
    executor.drain();
    session.reset();
}

}  // namespace

int main() {
    OrvoRuntime::ManualMainExecutor executor(
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate);
    replay("counting recorder", executor, std::make_shared<CountingRecorder>());

    std::string folder = (std::filesystem::temp_directory_path() / "orvo-replay-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so folder holds the real path from here on.
    // On failure it returns null and the program exits with 1.
    if (!mkdtemp(folder.data())) return 1;
    {
        // The library and the store live in this inner block, so the local references to them are
        // gone before the folder is removed.
        auto library = std::make_shared<OrvoStore::OrvoStore>(folder);
        auto store = std::make_shared<OrvoStore::UI::PersistentMeetingStore>(library, executor);
        replay("observable store, temporary library", executor, store);
        // Runs work still queued on the executor while the store and its folder exist.
        executor.drain();
    }
    std::filesystem::remove_all(folder);
    return 0;
}
