// How a run ends when a stage, a source or the transcriber fails: with that
// error, after every thread of the run has stopped, or (for a diarizer that
// fails only at the very end) with the transcript kept.

#include "OrvoPipeline/PipelineRunner.h"

#include "OrvoAudio/FileAudioSource.h"

#include "Eventually.h"
#include "RunnerFakes.h"
#include "ScriptedAnalyzer.h"
#include "ThreadsBlocked.h"

#include "Error/Error.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace OrvoPipeline;
using orvo_test::CallLog;
using orvo_test::DelayDenoiser;
using orvo_test::DelayEchoCanceller;
using orvo_test::describe;
using orvo_test::EnergyVAD;
using orvo_test::failHard;
using orvo_test::FailingSource;
using orvo_test::LoudnessDiarizer;
using orvo_test::NamingTranscriber;
using orvo_test::otherThreadsBlocked;
using orvo_test::StageFailure;
using orvo_test::Tone;
using orvo_test::tones;
using orvo_test::withinLimit;
using OrvoAudio::FileAudioSource;
using OrvoAudio::Pacing;
using OrvoAudio::TestClock;
using OrvoDomain::Track;
using OrvoDomain::TranscriptLine;

namespace {

// 3.05 s, so that each track's last diarizer push comes after the track is
// done and is shorter than the push size.
const std::vector<float> shortMeTrack = tones(3.05, {{0.3, 1.0, 0.3f}, {1.5, 2.4, 0.3f}});
// Three bursts at two loudness levels. With the two bursts of the microphone track they make the
// five lines that a healthy run must give.
const std::vector<float> shortOthersTrack = tones(
    3.05, {{0.2, 0.9, orvo_test::loud}, {1.2, 2.0, orvo_test::quiet}, {2.3, 2.8, orvo_test::loud}});

// The point at which a run is made to fail. FullRun turns each value into a fake that throws,
// fails later or is missing; a value no fake looks for would leave the run healthy.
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
    // The factory returns nothing instead of failing.
    noDetector,
    noDiarizer,
    noDenoiser,
    noEchoCanceller,
};

// Selects which set of checks the parameterised test applies. A missing detector is listed as
// ending with the error, but the test handles it first because it ends with a different error
// type.
enum class Ends {
    withTheError,
    keepingTheTranscript,  // only a diarizer failing after the track is done
    withoutTheStage,       // a factory that gives nothing leaves its stage out
};

// One row of the table below. The name becomes part of the test's name, so there it must be unique
// and made of characters that GoogleTest accepts.
struct Failure {
    const char* name;
    Track track;
    Where where;
    Ends ends;
};

// Builds a runner from fakes and keeps hold of those the tests look at afterwards. The factories
// given to the runner capture this object by pointer, so it must outlive the runner and the run.
// Set the failure before calling runner(): a failing source is chosen right there, while the other
// failures are looked up when their factory is called.
struct FullRun {
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<NamingTranscriber> transcriber = std::make_shared<NamingTranscriber>();
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    // Left empty, no fake fails and the run is the healthy one used for comparison.
    std::optional<Failure> failure;

    // Both the track and the place must match, so the same stage on the other track keeps working.
    bool failsAt(Track track, Where where) const {
        return failure && failure->track == track && failure->where == where;
    }

    // Both tracks with every stage: denoisers, echo cancellation and a
    // diarizer on each track.
    PipelineRunner runner() {
        PipelineRunner r;
        std::shared_ptr<OrvoAudio::AudioSource> sources[2] = {
            std::make_shared<FileAudioSource>(shortMeTrack, Track::me, Pacing::asFastAsPossible(),
                                              1600, clock),
            std::make_shared<FileAudioSource>(shortOthersTrack, Track::others,
                                              Pacing::asFastAsPossible(), 1600, clock)};
        // Taken by reference, so that the wrapped source replaces the original in the array before
        // it is handed over.
        for (auto& source : sources) {
            if (failsAt(source->track(), Where::sourceMidStream)) {
                source = std::make_shared<FailingSource>(source, 10);
            }
            r.sources.push_back(source);
        }
        // Each factory has the same three outcomes: it throws, it returns nothing, or it returns a
        // working fake. The first two must stay distinct, because a throw ends the run while an
        // empty result leaves the stage out, except for the detector, which a run cannot do
        // without.
        r.makeVAD = [this](Track track) -> std::shared_ptr<VoiceActivityDetector> {
            if (failsAt(track, Where::detectorFactory)) throw StageFailure("no detector");
            if (failsAt(track, Where::noDetector)) return nullptr;
            return std::make_shared<EnergyVAD>();
        };
        r.transcriber = transcriber;
        r.clock = clock;
        // The front end asks for denoising on both tracks and for echo cancellation, so that the
        // factories below have a stage to supply and a failure in them can show.
        r.config.frontEnd = FrontEnd{FrontEnd::DenoiserKind::rnnoise,
                                     {Track::me, Track::others},
                                     FrontEnd::DenoiseTarget::vad,
                                     FrontEnd::EchoCancellerKind::ambrel};
        // With this mode the microphone has a diarizer of its own. When that diarizer is missing,
        // the report falls back to meOnly, which the noDiarizer case checks.
        r.config.micSpeakers.mode = MicSpeakers::Mode::diarize;
        r.frontEndComponents.makeDenoiser = [this](Track track) {
            if (failsAt(track, Where::denoiserFactory)) throw StageFailure("no denoiser");
            // The lambda has no declared return type, so each return must name the same pointer
            // type; a bare nullptr or a pointer to the derived class would not compile.
            if (failsAt(track, Where::noDenoiser)) return std::shared_ptr<Denoiser>();
            auto denoiser = std::make_shared<DelayDenoiser>(362, 1.0f);
            if (failsAt(track, Where::denoiserMidStream)) {
                // Seven blocks pass through unchanged and the eighth throws, so the failure comes
                // after the track has started.
                return std::shared_ptr<Denoiser>(std::make_shared<FailingDenoiser>(8));
            }
            return std::shared_ptr<Denoiser>(denoiser);
        };
        r.frontEndComponents.makeEchoCanceller = [this] {
            // There is one echo canceller for the whole run and no track argument. Its failures
            // are filed under the microphone track, and a row with the call track would have no
            // effect.
            if (failsAt(Track::me, Where::echoCancellerFactory)) throw StageFailure("no canceller");
            if (failsAt(Track::me, Where::noEchoCanceller)) {
                return std::shared_ptr<DelayEchoCanceller>();
            }
            return std::make_shared<DelayEchoCanceller>();
        };
        // Serves both tracks, so a failure is set up the same way on either. The track's raw name
        // and the shared log go into the diarizer, and the order test later looks for finish
        // entries that start with that name.
        auto makeDiarizer = [this](Track track) -> std::shared_ptr<LoudnessDiarizer> {
            if (failsAt(track, Where::diarizerFactory)) throw StageFailure("no diarizer");
            if (failsAt(track, Where::noDiarizer)) return nullptr;
            auto diarizer = std::make_shared<LoudnessDiarizer>(
                std::string(OrvoDomain::rawValue(track)), log.get());
            // The three failures differ in when they strike. The second push comes while audio is
            // still arriving, and its failure ends the run. The short push and finish() come after
            // the track is done, and then the transcript is kept.
            if (failsAt(track, Where::diarizerMidStream)) diarizer->failPushOn = 2;
            if (failsAt(track, Where::lastDiarizerPush)) diarizer->failShortPush = true;
            if (failsAt(track, Where::diarizerFinish)) diarizer->failFinish = true;
            return diarizer;
        };
        // Both factories hold a copy of the local lambda, because they are called after this
        // function has returned. The copies still point to this FullRun.
        r.makeDiarizer = [makeDiarizer] { return makeDiarizer(Track::others); };
        r.frontEndComponents.makeMicDiarizer = [makeDiarizer] { return makeDiarizer(Track::me); };
        // The callback shares ownership of the log, so this part does not depend on the FullRun
        // staying alive.
        r.onEvent = [log = log](const PipelineRunner::Event& e) { log->add(describe(e)); };
        return r;
    }

  private:
    // Fails on its n-th block.
    class FailingDenoiser final : public Denoiser {
      public:
        // Used further up in runner(), which works because the bodies of member functions see the
        // whole class.
        explicit FailingDenoiser(int n) : left_(n) {}
        std::vector<float> process(std::span<const float> samples) override {
            // Counts down before testing, so a value of n fails on the n-th call and lets n - 1
            // blocks through.
            if (--left_ == 0) throw StageFailure("denoiser failed");
            return {samples.begin(), samples.end()};
        }
        std::vector<float> flush() override { return {}; }

      private:
        int left_;
    };
};

// Sorted, so that two runs compare equal when they hold the same lines in a different order.
// Repeated texts are kept and still count.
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
    // A healthy run comes first and supplies the expected lines and report, so the checks below
    // compare against a real result instead of fixed values.
    const auto expected = withinLimit([&] { return healthy.runner().run(); }).get();
    ASSERT_EQ(expected.lines.size(), 5u);

    FullRun broken;
    // Has to be set before runner() is called, which picks the failing source at once.
    broken.failure = failure;
    const PipelineRunner runner = broken.runner();
    auto outcome = withinLimit([&] { return runner.run(); });

    // Checked before the two branches on how the run ends, because this error comes from the run
    // itself and is a platform::Error. The branch for the stage's own error catches StageFailure
    // alone.
    if (failure.where == Where::noDetector) {
        // Nothing could be segmented without a detector.
        EXPECT_THROW(outcome.get(), platform::Error);
        return;
    }
    if (failure.ends == Ends::withoutTheStage) {
        const auto result = outcome.get();
        EXPECT_EQ(result.lines.size(), expected.lines.size());
        // A factory that gives nothing is not a failure, so none may be noted.
        EXPECT_TRUE(result.diarizerFailures.empty());
        // The report says what ran.
        FrontEndReport report = expected.frontEnd;
        if (failure.where == Where::noDenoiser) std::erase(report.denoisedTracks, failure.track);
        if (failure.where == Where::noEchoCanceller) {
            report.echoCancellation = FrontEnd::EchoCancellerKind::off;
        }
        // Without its diarizer the microphone is treated as the user alone, so there is no
        // measured level and nobody in the room or the background. A missing call diarizer leaves
        // the report as it is and shows up in the empty diarization instead.
        if (failure.where == Where::noDiarizer && failure.track == Track::me) {
            report.micSpeakers = MicSpeakers::Mode::meOnly;
            report.meLevelDB.reset();
            report.roomSpeakers = 0;
            report.backgroundLines = 0;
        }
        EXPECT_EQ(result.frontEnd, report);
        if (failure.where == Where::noDiarizer && failure.track == Track::others) {
            EXPECT_TRUE(result.diarization.empty());
        }
        return;
    }
    if (failure.ends == Ends::withTheError) {
        // Just StageFailure is caught. Any other exception leaves the test body, and GoogleTest
        // reports it as a failure. FAIL() returns from the function, so the log is not examined
        // when the run wrongly succeeds.
        try {
            outcome.get();
            FAIL() << "the run succeeded";
        } catch (const StageFailure&) {
        }
        // The consumer still ended transcription in order before reporting.
        const auto log = broken.log->all();
        // Exactly one entry is wanted: none would mean the transcription was cut short, and two
        // that it was ended twice.
        EXPECT_EQ(std::count(log.begin(), log.end(), "transcription complete"), 1);
        return;
    }

    const auto result = outcome.get();
    // The full texts are compared and not just their number, since a diarizer that fails this late
    // must not cost any transcribed words.
    EXPECT_EQ(texts(result.lines), texts(expected.lines));
    ASSERT_EQ(result.diarizerFailures.size(), 1u);
    const auto& noted = result.diarizerFailures[0];
    EXPECT_EQ(noted.track, failure.track);
    // The rows that reach this point fail either in finish() or in the last push, so whatever is
    // not the first must be noted as a push.
    EXPECT_EQ(noted.step, failure.where == Where::diarizerFinish
                              ? PipelineRunner::DiarizerFailure::Step::finish
                              : PipelineRunner::DiarizerFailure::Step::push);
    // Rethrowing the stored pointer shows that the original exception type was kept, and not just
    // its description.
    EXPECT_THROW(std::rethrow_exception(noted.error), StageFailure);
    EXPECT_NE(noted.description.find("failed"), std::string::npos);
    // The call audio's live view stands in for its final one.
    if (failure.track == Track::others) {
        EXPECT_FALSE(result.diarization.empty());
    }
}

// Each row pairs a track and a place with the ending it must lead to. Some places are tried on one
// track only, such as the denoiser factory on the call audio and the denoiser's mid-stream failure
// on the microphone. The names are passed on as test names by the function at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackFailure,
    testing::Values(
        Failure{"MicDetectorFactory", Track::me, Where::detectorFactory, Ends::withTheError},
        Failure{"CallDetectorFactory", Track::others, Where::detectorFactory, Ends::withTheError},
        Failure{"MicDiarizerFactory", Track::me, Where::diarizerFactory, Ends::withTheError},
        Failure{"CallDiarizerFactory", Track::others, Where::diarizerFactory, Ends::withTheError},
        Failure{"CallDenoiserFactory", Track::others, Where::denoiserFactory, Ends::withTheError},
        Failure{"EchoCancellerFactory", Track::me, Where::echoCancellerFactory, Ends::withTheError},
        Failure{"MicSourceMidStream", Track::me, Where::sourceMidStream, Ends::withTheError},
        Failure{"CallSourceMidStream", Track::others, Where::sourceMidStream, Ends::withTheError},
        Failure{"MicDenoiserMidStream", Track::me, Where::denoiserMidStream, Ends::withTheError},
        Failure{"CallDiarizerMidStream", Track::others, Where::diarizerMidStream,
                Ends::withTheError},
        Failure{"MicLastPush", Track::me, Where::lastDiarizerPush, Ends::keepingTheTranscript},
        Failure{"CallLastPush", Track::others, Where::lastDiarizerPush, Ends::keepingTheTranscript},
        Failure{"MicFinish", Track::me, Where::diarizerFinish, Ends::keepingTheTranscript},
        Failure{"CallFinish", Track::others, Where::diarizerFinish, Ends::keepingTheTranscript},
        Failure{"MicNoDetector", Track::me, Where::noDetector, Ends::withTheError},
        Failure{"CallNoDetector", Track::others, Where::noDetector, Ends::withTheError},
        Failure{"MicNoDiarizer", Track::me, Where::noDiarizer, Ends::withoutTheStage},
        Failure{"CallNoDiarizer", Track::others, Where::noDiarizer, Ends::withoutTheStage},
        Failure{"MicNoDenoiser", Track::me, Where::noDenoiser, Ends::withoutTheStage},
        Failure{"CallNoDenoiser", Track::others, Where::noDenoiser, Ends::withoutTheStage},
        Failure{"NoEchoCanceller", Track::me, Where::noEchoCanceller, Ends::withoutTheStage}),
    [](const auto& info) { return info.param.name; });

TEST(PipelineRunnerFailure, TheMicrophoneFinishesOnlyAfterTheCallAudioAndTranscription) {
    // The order must hold whether or not the call diarizer's finish() succeeds, so a failing
    // finish must not let the microphone start early or keep it waiting.
    for (bool callFinishFails : {false, true}) {
        FullRun run;
        if (callFinishFails) {
            // The name stays empty because this failure is not a test parameter.
            run.failure =
                Failure{"", Track::others, Where::diarizerFinish, Ends::keepingTheTranscript};
        }
        const PipelineRunner runner = run.runner();
        withinLimit([&] { return runner.run(); }).get();
        auto log = run.log->all();
        // Gives the position of an entry, or the size of the log when it is absent. A missing
        // entry therefore counts as later than all others.
        auto at = [&](const std::string& entry) {
            return std::find(log.begin(), log.end(), entry) - log.begin();
        };
        const auto micBegins = at("me finish begins");
        // Shows that the entry exists. Without this, a microphone that never finished would sit at
        // the end of the log and pass the comparisons below.
        ASSERT_LT(micBegins, static_cast<long>(log.size())) << callFinishFails;
        EXPECT_LT(at("transcription complete"), at("others finish begins"));
        // The end of the call diarizer's finish is compared just for the run in which it succeeds;
        // with a failure, the beginning checked below is what remains.
        if (!callFinishFails) {
            EXPECT_LT(at("others finish ends"), micBegins);
        }
        EXPECT_LT(at("others finish begins"), micBegins);
    }
}

TEST(PipelineRunnerFailure, ATranscriberFailureEndsTheRunWithoutCompletion) {
    FullRun run;
    // The third of the five segments fails, so there is work both before and after the failure.
    run.transcriber->failOnCall = 3;
    PipelineRunner runner = run.runner();
    // Asks for the transcriber to be released, so that the count of 0 below says something: after
    // a failure the release is skipped even when it was requested.
    runner.releaseTranscriberWhenDone = true;
    auto outcome = withinLimit([&] { return runner.run(); });
    EXPECT_THROW(outcome.get(), StageFailure);
    const auto log = run.log->all();
    // The opposite of a failing track, after which completion is still announced once.
    EXPECT_EQ(std::count(log.begin(), log.end(), "transcription complete"), 0);
    EXPECT_EQ(run.transcriber->released.load(), 0);
    // The failing call is the last one; the segments after it are not tried.
    EXPECT_EQ(run.transcriber->calls().size(), 3u);
}

// The microphone fills the queue while the transcriber is held; then the
// call audio fails. Everything already queued is still transcribed and
// delivered before the run reports the failure.
TEST(PipelineRunnerFailure, SegmentsQueuedBeforeATrackFailedAreStillTranscribed) {
    auto clock = std::make_shared<TestClock>();
    auto transcriber = std::make_shared<NamingTranscriber>();
    // Two gates fix the order of events: the transcriber stays held until the first is opened, and
    // the call audio does not fail before the second.
    std::promise<void> letTranscriberGo, letSourceFail;
    transcriber->hold = letTranscriberGo.get_future().share();
    std::vector<Tone> bursts;
    // Twenty bursts of 0.2 s, one every 0.4 s; the last runs from 7.8 to 8.0 s and fits in the 8.5
    // s track. That is twice the ten segments that can be under way at once, so the microphone is
    // sure to run into the full queue.
    for (int i = 0; i < 20; ++i) bursts.push_back({0.2 + 0.4 * i, 0.4 + 0.4 * i, 0.3f});

    // Captured by reference in the callback below, so it is declared before the runner and the run
    // and outlives both.
    CallLog log;
    PipelineRunner runner;
    runner.sources = {std::make_shared<FileAudioSource>(tones(8.5, bursts), Track::me,
                                                        Pacing::asFastAsPossible(), 1600, clock),
                      std::make_shared<FailingSource>(std::make_shared<FileAudioSource>(
                                                          shortOthersTrack, Track::others,
                                                          Pacing::asFastAsPossible(), 1600, clock),
                                                      3, letSourceFail.get_future().share())};
    runner.makeVAD = [](Track) { return std::make_shared<EnergyVAD>(); };
    runner.transcriber = transcriber;
    runner.clock = clock;
    // No front end and no diarizer: the queue between the tracks and the transcriber is all this
    // test is about.
    runner.config.frontEnd = FrontEnd::off();
    runner.onEvent = [&](const PipelineRunner::Event& e) { log.add(describe(e)); };

    // Runs on its own thread, because this one has to open the gates while the run is going on.
    auto outcome = std::async(std::launch::async, [&] { return runner.run(); });
    // Let the microphone fill the queue (eight waiting, one held by the
    // transcriber, one blocked in the queue), then fail the call audio.
    ASSERT_TRUE(orvo_test::eventually([&] { return transcriber->waiting.load() == 1; }));
    // A held transcriber alone does not mean that the queue is full. Waiting until the other
    // threads are blocked makes sure that the microphone has filled it.
    ASSERT_TRUE(otherThreadsBlocked());
    letSourceFail.set_value();
    // The failure has been handled (the call audio's thread is gone and the
    // microphone's stopped) before the transcriber takes the next segment.
    ASSERT_TRUE(otherThreadsBlocked());
    letTranscriberGo.set_value();
    // A plain assertion would return here, and the destructor of the future from std::async would
    // then wait for the very run that does not end.
    if (outcome.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        failHard("the run did not end");
    }
    EXPECT_THROW(outcome.get(), StageFailure);

    const auto entries = log.all();
    const auto complete = std::find(entries.begin(), entries.end(), "transcription complete");
    ASSERT_NE(complete, entries.end());
    // Counts the entries that begin with "line " and stops at the completion entry, so a line
    // delivered after it does not count.
    const auto lines = std::count_if(entries.begin(), complete,
                                     [](const std::string& e) { return e.rfind("line ", 0) == 0; });
    // Eight waiting segments and the one held by the transcriber make nine. The tenth was still
    // blocked outside the queue when the track failed, so it may or may not arrive.
    EXPECT_GE(lines, 9);
}

TEST(PipelineRunnerFailure, AUnifiedRunWithoutItsModelsFallsBackToHybrid) {
    FullRun run;
    PipelineRunner runner = run.runner();
    // Asks for unified diarization, while FullRun supplies no unified components. The run must go
    // on with the ordinary diarizers, name the skipped part in its report and still give the five
    // lines.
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
    // Paced in real time on a test clock that nobody moves forward, so the tracks would wait for
    // ever and nothing but the stop request can end the run.
    runner.sources = {std::make_shared<FileAudioSource>(shortMeTrack, Track::me,
                                                        Pacing::realtime(1), 1600, clock),
                      std::make_shared<FileAudioSource>(shortOthersTrack, Track::others,
                                                        Pacing::realtime(1), 1600, clock)};
    runner.makeVAD = [](Track) { return std::make_shared<EnergyVAD>(); };
    runner.transcriber = std::make_shared<NamingTranscriber>();
    runner.clock = clock;
    runner.makeDiarizer = [] { return std::make_shared<LoudnessDiarizer>("others", nullptr); };
    std::stop_source stop;
    auto outcome = std::async(std::launch::async, [&] { return runner.run(stop.get_token()); });
    // Without this wait the stop could arrive before the tracks have started, and the test would
    // not show that a sleeping track wakes up.
    ASSERT_TRUE(clock->waitForSleepers(2));  // both tracks wait for their first chunk
    stop.request_stop();
    if (outcome.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        failHard("the run did not end");
    }
    // Stopping is reported with an error type of its own, so that a caller can tell it from a
    // failed stage.
    EXPECT_THROW(outcome.get(), platform::CancellationError);
}

namespace {

// Calls `atEnd` once the inner source has no more chunks.
class EndNotingSource final : public OrvoAudio::AudioSource {
  public:
    EndNotingSource(std::shared_ptr<OrvoAudio::AudioSource> inner, std::function<void()> atEnd)
        : inner_(std::move(inner)), atEnd_(std::move(atEnd)) {}

    Track track() const override { return inner_->track(); }
    // Each call wraps a new inner stream and gives it a copy of the callback, so the stream does
    // not depend on this source staying alive.
    std::unique_ptr<OrvoAudio::ChunkStream> chunks() override {
        struct Stream final : OrvoAudio::ChunkStream {
            std::unique_ptr<OrvoAudio::ChunkStream> inner;
            std::function<void()> atEnd;
            std::optional<OrvoDomain::TimedChunk> next(std::stop_token stop) override {
                auto chunk = inner->next(stop);
                // The callback runs on the reading thread before the empty result is returned, so
                // its effect is in place when the reader starts on its end-of-track work. Reading
                // again after the end would call it again.
                if (!chunk) atEnd();
                return chunk;
            }
        };
        auto stream = std::make_unique<Stream>();
        stream->inner = inner_->chunks();
        stream->atEnd = atEnd_;
        return stream;
    }

  private:
    std::shared_ptr<OrvoAudio::AudioSource> inner_;
    std::function<void()> atEnd_;
};

}  // namespace

// The unified engine's last push for the call audio fails: the run keeps its
// transcript and live view, and the tracker still settles what it holds, so
// its live spans are there and its speaker is no longer pending.
TEST(PipelineRunnerFailure, AUnifiedLastPushFailureStillSettlesTheTracker) {
    // Everything is built anew for each call, so the two runs share no analyzer, clock or tracker
    // and differ in the one failure.
    auto runOnce = [](bool lastPushFails) {
        auto clock = std::make_shared<TestClock>();
        auto analyzer = std::make_shared<ScriptedAnalysis::ScriptedAnalyzer>(
            ScriptedAnalysis::fixedScript({{0, 0, 100, {1, 0, 0}}}));
        std::shared_ptr<OrvoAudio::AudioSource> source =
            std::make_shared<FileAudioSource>(ScriptedAnalysis::audio(0, 7.5), Track::others,
                                              Pacing::asFastAsPossible(), 1600, clock);
        if (lastPushFails) {
            // The failure is armed when the audio runs out, so it hits what is analysed after
            // that: the last push.
            source = std::make_shared<EndNotingSource>(source,
                                                       [analyzer] { analyzer->failNext = true; });
        }
        PipelineRunner runner;
        runner.sources = {source};
        runner.makeVAD = [](Track) { return std::make_shared<EnergyVAD>(); };
        runner.transcriber = std::make_shared<NamingTranscriber>();
        runner.clock = clock;
        runner.config.frontEnd = FrontEnd::off();
        // With pushes of 2 s the 7.5 s of audio give three full ones and leave 1.5 s, so there is
        // still something to push once the source has ended.
        runner.config.diarizerPushSeconds = 2;
        UnifiedDiarization::Config unified;
        unified.speechGated = false;
        runner.config.diarization = DiarizationMode::unified(unified);
        UnifiedDiarizationComponents components;
        // Hands out the same analyzer that the source's callback holds. With a new one the armed
        // failure would never reach the run.
        components.makeAnalyzer = [analyzer](Track) { return analyzer; };
        // These components are what the fallback test above leaves out; with them the unified mode
        // can run.
        runner.unifiedComponents = components;
        return withinLimit([&] { return runner.run(); }).get();
    };
    const auto healthy = runOnce(false);
    const auto broken = runOnce(true);

    ASSERT_EQ(broken.diarizerFailures.size(), 1u);
    EXPECT_EQ(broken.diarizerFailures[0].step, PipelineRunner::DiarizerFailure::Step::push);
    EXPECT_EQ(texts(broken.lines), texts(healthy.lines));
    // Makes sure that the healthy run has live spans at all, since otherwise finding them in the
    // broken run would prove little.
    ASSERT_FALSE(healthy.liveDiarization.at(Track::others).empty());
    // Checked first because at() throws on a missing track, which would hide what went wrong.
    ASSERT_TRUE(broken.liveDiarization.count(Track::others));
    EXPECT_FALSE(broken.liveDiarization.at(Track::others).empty());
    // Equal pending speakers show that the tracker was settled in the broken run too, and did not
    // leave its speaker undecided.
    EXPECT_EQ(broken.pendingSpeakers, healthy.pendingSpeakers);
    EXPECT_EQ(broken.speakers.size(), healthy.speakers.size());
}
