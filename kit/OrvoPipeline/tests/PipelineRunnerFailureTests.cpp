// How a run ends when a stage, a source or the transcriber fails: with that
// error, after every thread of the run has stopped, or (for a diarizer that
// fails only at the very end) with the transcript kept.

#include "OrvoPipeline/PipelineRunner.h"

#include "OrvoAudio/FileAudioSource.h"

#include "Eventually.h"
#include "RunnerFakes.h"
#include "ThreadsBlocked.h"

#include "Error/Error.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace OrvoPipeline;
using namespace orvo_test;
using OrvoAudio::FileAudioSource;
using OrvoAudio::Pacing;
using OrvoAudio::TestClock;
using OrvoDomain::TranscriptLine;

namespace {

// 3.05 s, so that each track's last diarizer push comes after the track is
// done and is shorter than the push size.
const std::vector<float> meTrack = tones(3.05, {{0.3, 1.0, 0.3f}, {1.5, 2.4, 0.3f}});
const std::vector<float> othersTrack =
    tones(3.05, {{0.2, 0.9, loud}, {1.2, 2.0, quiet}, {2.3, 2.8, loud}});

enum class Where {
    detectorFactory,
    diarizerFactory,
    denoiserFactory,
    echoCancellerFactory,
    sourceMidStream,
    denoiserMidStream,
    diarizerMidStream,
    lastDiarizerPush,
    diarizerFinish,
};

struct Failure {
    const char* name;
    Track track;
    Where where;
    bool keepsTranscript;  // only a diarizer failing after the track is done
};

struct FullRun {
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<NamingTranscriber> transcriber = std::make_shared<NamingTranscriber>();
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::optional<Failure> failure;

    bool failsAt(Track track, Where where) const {
        return failure && failure->track == track && failure->where == where;
    }

    // Both tracks with every stage: denoisers, echo cancellation and a
    // diarizer on each track.
    PipelineRunner runner() {
        PipelineRunner r;
        std::shared_ptr<OrvoAudio::AudioSource> sources[2] = {
            std::make_shared<FileAudioSource>(meTrack, Track::me, Pacing::asFastAsPossible(), 1600,
                                              clock),
            std::make_shared<FileAudioSource>(othersTrack, Track::others,
                                              Pacing::asFastAsPossible(), 1600, clock)};
        for (auto& source : sources) {
            if (failsAt(source->track(), Where::sourceMidStream)) {
                source = std::make_shared<FailingSource>(source, 10);
            }
            r.sources.push_back(source);
        }
        r.makeVAD = [this](Track track) -> std::shared_ptr<VoiceActivityDetector> {
            if (failsAt(track, Where::detectorFactory)) throw StageFailure("no detector");
            return std::make_shared<EnergyVAD>();
        };
        r.transcriber = transcriber;
        r.clock = clock;
        r.config.frontEnd = FrontEnd{FrontEnd::DenoiserKind::rnnoise,
                                     {Track::me, Track::others},
                                     FrontEnd::DenoiseTarget::vad,
                                     FrontEnd::EchoCancellerKind::ambrel};
        r.config.micSpeakers.mode = MicSpeakers::Mode::diarize;
        r.frontEndComponents.makeDenoiser = [this](Track track) {
            if (failsAt(track, Where::denoiserFactory)) throw StageFailure("no denoiser");
            auto denoiser = std::make_shared<DelayDenoiser>(362, 1.0f);
            if (failsAt(track, Where::denoiserMidStream)) {
                return std::shared_ptr<Denoiser>(std::make_shared<FailingDenoiser>(8));
            }
            return std::shared_ptr<Denoiser>(denoiser);
        };
        r.frontEndComponents.makeEchoCanceller = [this] {
            if (failsAt(Track::me, Where::echoCancellerFactory)) throw StageFailure("no canceller");
            return std::make_shared<DelayEchoCanceller>();
        };
        auto makeDiarizer = [this](Track track) {
            if (failsAt(track, Where::diarizerFactory)) throw StageFailure("no diarizer");
            auto diarizer = std::make_shared<LoudnessDiarizer>(
                std::string(OrvoDomain::rawValue(track)), log.get());
            if (failsAt(track, Where::diarizerMidStream)) diarizer->failPushOn = 2;
            if (failsAt(track, Where::lastDiarizerPush)) diarizer->failShortPush = true;
            if (failsAt(track, Where::diarizerFinish)) diarizer->failFinish = true;
            return diarizer;
        };
        r.makeDiarizer = [makeDiarizer] { return makeDiarizer(Track::others); };
        r.frontEndComponents.makeMicDiarizer = [makeDiarizer] { return makeDiarizer(Track::me); };
        r.onEvent = [log = log](const PipelineRunner::Event& e) { log->add(describe(e)); };
        return r;
    }

  private:
    // Fails on its n-th block.
    class FailingDenoiser final : public Denoiser {
      public:
        explicit FailingDenoiser(int n) : left_(n) {}
        std::vector<float> process(std::span<const float> samples) override {
            if (--left_ == 0) throw StageFailure("denoiser failed");
            return {samples.begin(), samples.end()};
        }
        std::vector<float> flush() override { return {}; }

      private:
        int left_;
    };
};

std::vector<std::string> texts(const std::vector<TranscriptLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    std::sort(out.begin(), out.end());
    return out;
}

class TrackFailure : public testing::TestWithParam<Failure> {};

}  // namespace

TEST_P(TrackFailure, EndsTheRunWithTheStagesErrorAndNoThreadLeftWaiting) {
    const Failure& failure = GetParam();
    FullRun healthy;
    const auto expected = withinLimit([&] { return healthy.runner().run(); }).get();
    ASSERT_EQ(expected.lines.size(), 5u);

    FullRun broken;
    broken.failure = failure;
    const PipelineRunner runner = broken.runner();
    auto outcome = withinLimit([&] { return runner.run(); });

    if (!failure.keepsTranscript) {
        try {
            outcome.get();
            FAIL() << "the run succeeded";
        } catch (const StageFailure&) {
        }
        // The consumer still ended transcription in order before reporting.
        const auto log = broken.log->all();
        EXPECT_EQ(std::count(log.begin(), log.end(), "transcription complete"), 1);
        return;
    }

    const auto result = outcome.get();
    EXPECT_EQ(texts(result.lines), texts(expected.lines));
    ASSERT_EQ(result.diarizerFailures.size(), 1u);
    const auto& noted = result.diarizerFailures[0];
    EXPECT_EQ(noted.track, failure.track);
    EXPECT_EQ(noted.step, failure.where == Where::diarizerFinish
                              ? PipelineRunner::DiarizerFailure::Step::finish
                              : PipelineRunner::DiarizerFailure::Step::push);
    EXPECT_THROW(std::rethrow_exception(noted.error), StageFailure);
    EXPECT_NE(noted.description.find("failed"), std::string::npos);
    // The call audio's live view stands in for its final one.
    if (failure.track == Track::others) {
        EXPECT_FALSE(result.diarization.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackFailure,
    testing::Values(Failure{"MicDetectorFactory", Track::me, Where::detectorFactory, false},
                    Failure{"CallDetectorFactory", Track::others, Where::detectorFactory, false},
                    Failure{"MicDiarizerFactory", Track::me, Where::diarizerFactory, false},
                    Failure{"CallDiarizerFactory", Track::others, Where::diarizerFactory, false},
                    Failure{"CallDenoiserFactory", Track::others, Where::denoiserFactory, false},
                    Failure{"EchoCancellerFactory", Track::me, Where::echoCancellerFactory, false},
                    Failure{"MicSourceMidStream", Track::me, Where::sourceMidStream, false},
                    Failure{"CallSourceMidStream", Track::others, Where::sourceMidStream, false},
                    Failure{"MicDenoiserMidStream", Track::me, Where::denoiserMidStream, false},
                    Failure{"CallDiarizerMidStream", Track::others, Where::diarizerMidStream,
                            false},
                    Failure{"MicLastPush", Track::me, Where::lastDiarizerPush, true},
                    Failure{"CallLastPush", Track::others, Where::lastDiarizerPush, true},
                    Failure{"MicFinish", Track::me, Where::diarizerFinish, true},
                    Failure{"CallFinish", Track::others, Where::diarizerFinish, true}),
    [](const auto& info) { return info.param.name; });

TEST(PipelineRunnerFailure, TheMicrophoneFinishesOnlyAfterTheCallAudioAndTranscription) {
    for (bool callFinishFails : {false, true}) {
        FullRun run;
        if (callFinishFails) run.failure = Failure{"", Track::others, Where::diarizerFinish, true};
        const PipelineRunner runner = run.runner();
        withinLimit([&] { return runner.run(); }).get();
        auto log = run.log->all();
        auto at = [&](const std::string& entry) {
            return std::find(log.begin(), log.end(), entry) - log.begin();
        };
        const auto micBegins = at("me finish begins");
        ASSERT_LT(micBegins, static_cast<long>(log.size())) << callFinishFails;
        EXPECT_LT(at("transcription complete"), at("others finish begins"));
        if (!callFinishFails) {
            EXPECT_LT(at("others finish ends"), micBegins);
        }
        EXPECT_LT(at("others finish begins"), micBegins);
    }
}

TEST(PipelineRunnerFailure, ATranscriberFailureEndsTheRunWithoutCompletion) {
    FullRun run;
    run.transcriber->failOnCall = 3;
    PipelineRunner runner = run.runner();
    runner.releaseTranscriberWhenDone = true;
    auto outcome = withinLimit([&] { return runner.run(); });
    EXPECT_THROW(outcome.get(), StageFailure);
    const auto log = run.log->all();
    EXPECT_EQ(std::count(log.begin(), log.end(), "transcription complete"), 0);
    EXPECT_EQ(run.transcriber->released.load(), 0);
    EXPECT_EQ(run.transcriber->calls().size(), 3u);
}

// The microphone fills the queue while the transcriber is held; then the
// call audio fails. Everything already queued is still transcribed and
// delivered before the run reports the failure.
TEST(PipelineRunnerFailure, SegmentsQueuedBeforeATrackFailedAreStillTranscribed) {
    auto clock = std::make_shared<TestClock>();
    auto transcriber = std::make_shared<NamingTranscriber>();
    std::promise<void> letTranscriberGo, letSourceFail;
    transcriber->hold = letTranscriberGo.get_future().share();
    std::vector<Tone> bursts;
    for (int i = 0; i < 20; ++i) bursts.push_back({0.2 + 0.4 * i, 0.4 + 0.4 * i, 0.3f});

    CallLog log;
    PipelineRunner runner;
    runner.sources = {std::make_shared<FileAudioSource>(tones(8.5, bursts), Track::me,
                                                        Pacing::asFastAsPossible(), 1600, clock),
                      std::make_shared<FailingSource>(
                          std::make_shared<FileAudioSource>(
                              othersTrack, Track::others, Pacing::asFastAsPossible(), 1600, clock),
                          3, letSourceFail.get_future().share())};
    runner.makeVAD = [](Track) { return std::make_shared<EnergyVAD>(); };
    runner.transcriber = transcriber;
    runner.clock = clock;
    runner.config.frontEnd = FrontEnd::off();
    runner.onEvent = [&](const PipelineRunner::Event& e) { log.add(describe(e)); };

    auto outcome = std::async(std::launch::async, [&] { return runner.run(); });
    // Let the microphone fill the queue (eight waiting, one held by the
    // transcriber, one blocked in the queue), then fail the call audio.
    ASSERT_TRUE(orvo_test::eventually([&] { return transcriber->waiting.load() == 1; }));
    ASSERT_TRUE(otherThreadsBlocked());
    letSourceFail.set_value();
    // The failure has been handled (the call audio's thread is gone and the
    // microphone's stopped) before the transcriber takes the next segment.
    ASSERT_TRUE(otherThreadsBlocked());
    letTranscriberGo.set_value();
    if (outcome.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        failHard("the run did not end");
    }
    EXPECT_THROW(outcome.get(), StageFailure);

    const auto entries = log.all();
    const auto complete = std::find(entries.begin(), entries.end(), "transcription complete");
    ASSERT_NE(complete, entries.end());
    const auto lines = std::count_if(entries.begin(), complete,
                                     [](const std::string& e) { return e.rfind("line ", 0) == 0; });
    EXPECT_GE(lines, 9);
}

TEST(PipelineRunnerFailure, AUnifiedRunWithoutItsModelsFallsBackToHybrid) {
    FullRun run;
    PipelineRunner runner = run.runner();
    runner.config.diarization = DiarizationMode::unified({});
    const auto result = withinLimit([&] { return runner.run(); }).get();
    EXPECT_EQ(result.frontEnd.skipped,
              std::vector<std::string>{"unified diarization: no models loaded (hybrid used)"});
    EXPECT_FALSE(result.unified);
    EXPECT_EQ(result.lines.size(), 5u);
}

TEST(PipelineRunnerFailure, StoppingTheRunCancelsItsTracks) {
    auto clock = std::make_shared<TestClock>();
    PipelineRunner runner;
    runner.sources = {
        std::make_shared<FileAudioSource>(meTrack, Track::me, Pacing::realtime(1), 1600, clock),
        std::make_shared<FileAudioSource>(othersTrack, Track::others, Pacing::realtime(1), 1600,
                                          clock)};
    runner.makeVAD = [](Track) { return std::make_shared<EnergyVAD>(); };
    runner.transcriber = std::make_shared<NamingTranscriber>();
    runner.clock = clock;
    runner.makeDiarizer = [] { return std::make_shared<LoudnessDiarizer>("others", nullptr); };
    std::stop_source stop;
    auto outcome = std::async(std::launch::async, [&] { return runner.run(stop.get_token()); });
    ASSERT_TRUE(clock->waitForSleepers(2));  // both tracks wait for their first chunk
    stop.request_stop();
    if (outcome.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        failHard("the run did not end");
    }
    EXPECT_THROW(outcome.get(), platform::CancellationError);
}
