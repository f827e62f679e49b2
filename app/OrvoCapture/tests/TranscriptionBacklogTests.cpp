// A recording through the real pipeline runner whose recognizer is held
// while the microphone speaks: the microphone's audio waits unread past a
// small limit, and only its live transcription stops. The recording goes
// on: both files keep growing, the system audio is still transcribed, and
// Stop finishes both files whole.

#include "SessionRig.h"
#include "StandInModels.h"

#include "Media/AudioFileReader.h"
#include "OrvoCapture/LiveAudioSource.h"
#include "OrvoSpeech/SileroVADAdapter.h"
#include "ZadidiRIR/VADConfig.h"
#include "testing/Deadline.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <numbers>
#include <thread>

namespace OrvoCapture::testing {
namespace {

using OrvoDomain::Track;

// Transcribes nothing while held; then names each segment by its track.
class HeldRecognizer final : public OrvoPipeline::Transcriber {
  public:
    std::string identifier() const override { return "held/recognizer"; }
    std::string transcribe(const OrvoDomain::AudioSegment& segment,
                           const OrvoPipeline::TranscriptionContext&,
                           std::stop_token stop) override {
        // The stop token ends this wait as well as hold(false) does. A stopped call does not fail:
        // it goes on to count its segment and return a line like any other.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, stop, [&] { return !held_; });
        const int n = ++count_[segment.track];
        return segment.track == Track::me
                   ? "I think we should move the launch to next week, point " + std::to_string(n)
                   : "The budget numbers came in lower than we expected, item " + std::to_string(n);
    }
    void hold(bool held) {
        {
            std::lock_guard lock(mutex_);
            held_ = held;
        }
        // Notified after the lock is gone, so a woken thread can take the mutex at once. All
        // waiters are woken because one release lets through whichever tracks are waiting.
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    // The _any variant is needed because std::condition_variable has no wait that takes a stop
    // token.
    std::condition_variable_any changed_;
    bool held_ = true;
    // Guarded by mutex_. A track's first lookup creates a zero, so its lines are numbered from 1.
    std::map<Track, int> count_;
};

// Two live sources with a one-second limit, fed by the test instead of
// devices, over the stand-in voice detector.
class BacklogBackend final : public CaptureBackend {
  public:
    explicit BacklogBackend(std::shared_ptr<HeldRecognizer> recognizer)
        : recognizer_(std::move(recognizer)) {}

    CaptureComponents prepare(Report report, std::stop_token) override {
        me->setConditionHandler(report);
        others->setConditionHandler(report);
        CaptureComponents components;
        // The session reads the very objects the test pushes into, so the test can drive and watch
        // them from outside.
        components.sources = {me, others};
        components.makeVAD = [](Track) {
            return std::make_shared<OrvoSpeech::SileroVADAdapter>(
                std::make_shared<standin::EnergyVAD>(), ZadidiRIR::VADConfig::sileroDefault());
        };
        components.transcriber = recognizer_;
        // One segment waits beside the one being transcribed; a third blocks
        // its track.
        components.config.maxQueuedSegments = 1;
        return components;
    }
    void pause() override {}
    void resume() override {}
    void finish() override {
        me->finish();
        others->finish();
    }
    CaptureLevels levels() override { return {}; }
    // Each source gets its own track's file. The move comes last because the two lines before it
    // still read the parameter; the kept pointer lets the test measure the files while they grow.
    void recordAudio(std::shared_ptr<MeetingAudioRecording> recording) override {
        me->record(recording->me());
        others->record(recording->others());
        this->recording = std::move(recording);
    }

    const std::shared_ptr<LiveAudioSource> me =
        std::make_shared<LiveAudioSource>(Track::me, 16000, 0.1, 45, 1.0);
    const std::shared_ptr<LiveAudioSource> others =
        std::make_shared<LiveAudioSource>(Track::others, 16000, 0.1, 45, 1.0);
    std::shared_ptr<MeetingAudioRecording> recording;

  private:
    std::shared_ptr<HeldRecognizer> recognizer_;
};

// A 300 Hz sine with a peak of 0.5 at 16000 samples a second. The 16000 samples the test asks for
// hold exactly 300 cycles.
std::vector<float> backlogTone(std::size_t n) {
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 300 * i / 16000.0));
    return s;
}

std::size_t linesOf(const CaptureLiveSession& session, Track track) {
    std::size_t n = 0;
    for (const auto& line : session.transcript()) n += line.track == track;
    return n;
}

TEST(TranscriptionBacklog, StopsOnlyTheTrackThatFellBehindAndTheRecordingGoesOn) {
    platform::testing::TemporaryFolder folder("orvo-backlog");
    OrvoRuntime::ManualMainExecutor executor(
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate);
    auto recognizer = std::make_shared<HeldRecognizer>();
    auto backend = std::make_shared<BacklogBackend>(recognizer);
    auto recorder = std::make_shared<RecordingRecorder>();
    recorder->audioRoot = folder.path();
    std::vector<std::thread> threads;
    // The factory hands back the one backend made above, so the test and the session share its
    // sources.
    CaptureLiveSession session(executor, std::string("Planning"), [backend] { return backend; });
    session.setRecorder(recorder);
    session.setStartThread(
        [&](std::function<void()> body) { threads.emplace_back(std::move(body)); });
    // Declared last, so it is destroyed first, while everything it refers to is still alive. It
    // covers a failed ASSERT, which returns early: destroying a joinable std::thread ends the
    // process. The recognizer is released and the sources finished before the joins, since a
    // thread still waiting on either could keep join from returning.
    struct Joined {
        std::vector<std::thread>& threads;
        BacklogBackend& backend;
        HeldRecognizer& recognizer;
        ~Joined() {
            recognizer.hold(false);
            backend.finish();
            for (auto& thread : threads) thread.join();
        }
    } joined{threads, *backend, *recognizer};

    session.start();
    ASSERT_TRUE(platform::testing::eventually([&] {
        executor.runQueued();
        return !session.isPreparing();
    }));
    ASSERT_TRUE(backend->recording);

    // One second of speech and one of silence, a tenth of a second at a
    // time; each step waits until the system audio's reader has taken it,
    // and the microphone's too while its track can still move.
    const auto tone = backlogTone(16000);
    const std::vector<float> silence(16000, 0.0f);
    // One call pushes 2 x 10 pieces of 1600 samples to both sources, so both files gain two
    // seconds whoever speaks.
    const auto feed = [&](bool mineSpeaks, bool theirsSpeak, bool waitForMine) {
        for (int half = 0; half < 2; ++half) {
            for (std::size_t at = 0; at < 16000; at += 1600) {
                const bool speech = half == 0;
                // Both vectors are const, so the conditional yields a reference rather than a
                // temporary copy and the span stays valid. The last piece starts at 14400 and ends
                // exactly at 16000.
                backend->me->push(
                    std::span(speech && mineSpeaks ? tone : silence).subspan(at, 1600),
                    std::nullopt);
                backend->others->push(
                    std::span(speech && theirsSpeak ? tone : silence).subspan(at, 1600),
                    std::nullopt);
                // ASSERT returns from this lambda, not from the test. While the recognizer is
                // held, the system audio is fed silence, so it has no segment that could block its
                // reader.
                ASSERT_TRUE(platform::testing::eventually([&] {
                    return backend->others->backlog() == 0 &&
                           (!waitForMine || backend->me->backlog() == 0);
                }));
            }
        }
        executor.runQueued();
    };
    const auto stopped = [&] {
        for (const auto& condition : session.conditions())
            if (condition.kind == CaptureCondition::Kind::transcriptionBehind) return true;
        return false;
    };

    feed(true, false, true);  // taken by the held recognizer
    feed(true, false, true);  // waits beside it
    // Counts the extra feeds: once stopped() is true the increment is skipped. The microphone is
    // no longer waited for, because its third segment finds the queue full and its audio is meant
    // to pile up.
    int rounds = 0;
    while (!stopped() && rounds++ < 10) feed(true, false, false);
    ASSERT_TRUE(stopped()) << "the microphone's audio never waited past the limit";
    EXPECT_EQ(session.conditions().size(), 1u);
    EXPECT_NE(session.conditions().back().message().find("your microphone"), std::string::npos);
    EXPECT_EQ(session.state(), OrvoUI::Model::LiveState::recording);

    // Both files keep growing.
    const double mineBefore = backend->recording->me()->durationSeconds();
    const double theirsBefore = backend->recording->others()->durationSeconds();
    recognizer->hold(false);
    feed(true, true, false);
    feed(true, true, false);
    ASSERT_TRUE(platform::testing::eventually([&] {
        executor.runQueued();
        return linesOf(session, Track::others) >= 2;
    })) << "the system audio is still transcribed";
    const auto mine = linesOf(session, Track::me);
    EXPECT_GE(mine, 2u) << "what the microphone's track had taken is transcribed";
    // The lower bound is the segment being transcribed plus the queued one. The upper bound allows
    // one line for each feed made before the stop: with rounds at 3, at most 5.
    EXPECT_LE(mine, static_cast<std::size_t>(2 + rounds))
        << "nothing the microphone said after the stop is transcribed";
    EXPECT_NEAR(backend->recording->me()->durationSeconds(), mineBefore + 4, 1e-9);
    EXPECT_NEAR(backend->recording->others()->durationSeconds(), theirsBefore + 4, 1e-9);
    EXPECT_EQ(session.state(), OrvoUI::Model::LiveState::recording);

    // Stop: the files close whole and reach the recorder.
    const double total = theirsBefore + 4;
    auto done = std::make_shared<bool>(false);
    auto watched = watchDone(session.finish(), done);
    for (auto& thread : threads) thread.join();
    // Emptied so that Joined does not join the same threads again, which would throw from its
    // destructor.
    threads.clear();
    executor.drain();
    ASSERT_TRUE(platform::testing::eventually([&] {
        executor.runQueued();
        return *done;
    }));
    EXPECT_EQ(session.state(), OrvoUI::Model::LiveState::idle);
    const auto audio = recorder->named("audio");
    ASSERT_FALSE(audio.empty());
    ASSERT_EQ(audio.back().files.size(), 2u);
    for (const auto& file : audio.back().files) {
        SCOPED_TRACE(file.url.string());
        EXPECT_NEAR(file.durationSeconds, total, 1e-9);
        platform::media::AudioFileReader reader(file.url);
        // Decodes the closed file instead of relying on its reported duration. The wider tolerance
        // of 0.07 seconds is 1120 frames at 16000 a second.
        EXPECT_NEAR(static_cast<double>(reader.decodedFrameCount()) / reader.sampleRate(), total,
                    0.07);
    }
}

}  // namespace
}  // namespace OrvoCapture::testing
