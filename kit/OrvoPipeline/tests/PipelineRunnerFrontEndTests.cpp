// The runner's per-chunk front end and diarizer feeding, end to end: stages
// that hold samples back keep every track aligned sample for sample, the
// echo reference pairs by index, level stages see every sample, and the
// diarizer gets its audio in blocks of the push size.

#include "OrvoPipeline/PipelineRunner.h"

#include "OrvoAudio/FileAudioSource.h"

#include "RunnerFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

using namespace OrvoPipeline;
using orvo_test::DelayDenoiser;
using orvo_test::DelayEchoCanceller;
using orvo_test::EnergyVAD;
using orvo_test::LoudnessDiarizer;
using orvo_test::NamingTranscriber;
using orvo_test::tones;
using orvo_test::withinLimit;
using OrvoAudio::FileAudioSource;
using OrvoAudio::Pacing;
using OrvoAudio::TestClock;
using OrvoDomain::Track;

namespace {

// The microphone track has 64000 samples and the call track 80000. The call track has to be the
// longer one, because the alignment test takes its first 64000 samples as the expected echo
// reference.
const std::vector<float> meTrack = tones(4.0, {{0.5, 1.4, 0.3f}, {2.0, 3.1, 0.3f}});
const std::vector<float> othersTrack = tones(
    5.0, {{0.3, 1.1, orvo_test::loud}, {1.6, 2.6, orvo_test::quiet}, {3.3, 4.6, orvo_test::loud}});

// Collects what reaches the transcriber, so that two runs with different front ends can be
// compared by their segments. Use a new one per run, since the transcriber keeps its calls.
struct Capture {
    std::shared_ptr<NamingTranscriber> transcriber = std::make_shared<NamingTranscriber>();
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();

    // The tracks use different chunk sizes, 1000 and 1600 samples, so their chunk ends meet only
    // every 8000 samples. Pairing the echo reference by chunk instead of by sample position would
    // therefore show up.
    PipelineRunner runner(const std::vector<float>& me, const std::vector<float>& others) {
        PipelineRunner r;
        r.sources = {std::make_shared<FileAudioSource>(me, Track::me, Pacing::asFastAsPossible(),
                                                       1000, clock),
                     std::make_shared<FileAudioSource>(others, Track::others,
                                                       Pacing::asFastAsPossible(), 1600, clock)};
        r.makeVAD = [](Track) { return std::make_shared<EnergyVAD>(15); };
        r.transcriber = transcriber;
        r.clock = clock;
        r.config.frontEnd = FrontEnd::off();
        return r;
    }

    // The transcribed segments of one track, in time order.
    std::vector<OrvoDomain::AudioSegment> segments(Track track) const {
        std::vector<OrvoDomain::AudioSegment> out;
        for (auto& s : transcriber->calls()) {
            if (s.track == track) out.push_back(s);
        }
        // The transcriber is shared by both tracks and its call order is not relied on. Sorting by
        // start time lets two runs be compared index by index.
        std::stable_sort(out.begin(), out.end(),
                         [](const auto& a, const auto& b) { return a.span.start < b.span.start; });
        return out;
    }
};

// Compares samples exactly, without a tolerance. That works because the gains in use are 1 and
// 0.5, and halving these floats involves no rounding. A gain such as 0.3 could need a tolerance.
void expectSameSegments(const std::vector<OrvoDomain::AudioSegment>& actual,
                        const std::vector<OrvoDomain::AudioSegment>& expected, float gain) {
    // A failed assertion here leaves only this helper, and the calling test goes on with its next
    // check.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].span, expected[i].span) << i;
        EXPECT_EQ(actual[i].splitReason, expected[i].splitReason) << i;
        std::vector<float> scaled = expected[i].samples;
        for (float& x : scaled) x *= gain;
        // The sizes must match before std::mismatch runs, because it is given no end for the
        // actual samples and would read past them.
        ASSERT_EQ(actual[i].samples.size(), scaled.size()) << i;
        const auto mismatch =
            std::mismatch(scaled.begin(), scaled.end(), actual[i].samples.begin());
        // The message reads through both iterators, which is valid only when a mismatch was found.
        // GoogleTest evaluates the streamed part on failure alone, so the end iterator is not
        // dereferenced when the segments agree.
        EXPECT_TRUE(mismatch.first == scaled.end())
            << "segment " << i << " differs from sample " << (mismatch.first - scaled.begin())
            << ": " << *mismatch.first << " against " << *mismatch.second;
    }
}

// The delay is in samples, and the gain is what the fake denoiser multiplies by. The gain marks
// the audio, so a segment shows whether it came from the raw or the denoised signal.
struct AlignmentCase {
    const char* name;
    std::int64_t delay;
    FrontEnd::DenoiseTarget target;
    float gain;
};

class DelayedStages : public testing::TestWithParam<AlignmentCase> {};

}  // namespace

// A denoiser holding back `delay` samples and an echo canceller holding back
// 256 give exactly the segments of a run without them: with target vad the
// transcribed audio is the raw signal; with target all it is the denoised one.
TEST_P(DelayedStages, KeepSegmentsAlignedSampleForSample) {
    const AlignmentCase& c = GetParam();
    // The baseline run uses the same tracks and chunk sizes with the front end off, so any
    // difference comes from the delaying stages.
    Capture plain;
    withinLimit([&] { return plain.runner(meTrack, othersTrack).run(); }).get();

    Capture staged;
    PipelineRunner runner = staged.runner(meTrack, othersTrack);
    // This switches the stages on for both tracks, and the makers below supply the fakes that
    // stand in for the real ones.
    runner.config.frontEnd = FrontEnd{FrontEnd::DenoiserKind::rnnoise,
                                      {Track::me, Track::others},
                                      c.target,
                                      FrontEnd::EchoCancellerKind::ambrel};
    std::shared_ptr<DelayEchoCanceller> canceller;
    runner.frontEndComponents.makeDenoiser = [&](Track) {
        return std::make_shared<DelayDenoiser>(c.delay, c.gain);
    };
    runner.frontEndComponents.makeEchoCanceller = [&] {
        // Keeps a second owner of the canceller so its record can be read after the run. Another
        // call of this maker would replace the pointer and lose the first record.
        canceller = std::make_shared<DelayEchoCanceller>();
        return canceller;
    };
    const auto result = withinLimit([&] { return runner.run(); }).get();
    EXPECT_EQ(result.frontEnd.denoisedTracks, (std::vector<Track>{Track::me, Track::others}));
    EXPECT_EQ(result.frontEnd.echoCancellation, FrontEnd::EchoCancellerKind::ambrel);

    // The transcriber gets denoised audio only with target all, so 0.5 is expected there and 1
    // with target vad.
    const float gain = c.target == FrontEnd::DenoiseTarget::all ? c.gain : 1.0f;
    expectSameSegments(staged.segments(Track::me), plain.segments(Track::me), gain);
    expectSameSegments(staged.segments(Track::others), plain.segments(Track::others), gain);

    // The reference was read one microphone chunk at a time, at the
    // microphone's own sample positions, from the raw call audio.
    ASSERT_TRUE(canceller);
    // The parentheses matter: this is 64 elements of value 1000, from 64000 / 1000, while braces
    // would make a list of two numbers.
    EXPECT_EQ(canceller->blocks, std::vector<std::size_t>(meTrack.size() / 1000, 1000));
    EXPECT_EQ(canceller->references,
              std::vector<float>(othersTrack.begin(), othersTrack.begin() + meTrack.size()));
}

// A delay of 362 fits inside one chunk of either track. With 2500, the first call chunk of 1600
// yields nothing and the second yields 3200 - 2500 = 700 samples, so stages must cope with empty
// output and leave the rest to the flush. The last argument names the cases, and GoogleTest
// accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Cases, DelayedStages,
                         testing::Values(AlignmentCase{"DenoisedForDetectionOnly", 362,
                                                       FrontEnd::DenoiseTarget::vad, 0.5f},
                                         AlignmentCase{"DenoisedEverywhere", 362,
                                                       FrontEnd::DenoiseTarget::all, 0.5f},
                                         AlignmentCase{"DelayLongerThanAChunk", 2500,
                                                       FrontEnd::DenoiseTarget::vad, 0.5f}),
                         [](const auto& info) { return info.param.name; });

TEST(PipelineRunnerFrontEnd, AMicrophoneOutlastingTheCallAudioIsCancelledAgainstZeros) {
    Capture capture;
    // The call audio ends after 30000 samples, in the middle of a chunk: 18 chunks of 1600 and a
    // rest of 1200. The microphone goes on for another 34000 samples.
    const std::vector<float> shortOthers(othersTrack.begin(), othersTrack.begin() + 30000);
    PipelineRunner runner = capture.runner(meTrack, shortOthers);
    runner.config.frontEnd = FrontEnd::recommended();
    std::shared_ptr<DelayEchoCanceller> canceller;
    runner.frontEndComponents.makeEchoCanceller = [&] {
        canceller = std::make_shared<DelayEchoCanceller>();
        return canceller;
    };
    withinLimit([&] { return runner.run(); }).get();
    std::vector<float> expected = shortOthers;
    // Pads the reference with zeros up to the microphone's length. A run that waited for more call
    // audio, or stopped cancelling, would not give this.
    expected.resize(meTrack.size(), 0.0f);
    ASSERT_TRUE(canceller);
    EXPECT_EQ(canceller->references, expected);
}

namespace {

// Passes samples through and reports how many it has seen as its gain.
class CountingLevel final : public LevelStage {
  public:
    std::vector<float> process(std::vector<float> samples) override {
        seen += samples.size();
        return samples;
    }
    InputGainSummary levelReport() const override {
        // The count travels in the field later read as finalGainDB, so the test can tell at what
        // point in the run the report was taken.
        return InputGainSummary{std::nullopt, double(seen), 0, std::nullopt};
    }
    std::size_t seen = 0;
};

}  // namespace

TEST(PipelineRunnerFrontEnd, LevelStagesSeeEverySampleAndReportAtTheEnd) {
    Capture capture;
    PipelineRunner runner = capture.runner(meTrack, othersTrack);
    // Only the microphone is denoised, so the two tracks should differ in how many level stages
    // they get.
    runner.config.frontEnd = FrontEnd{FrontEnd::DenoiserKind::rnnoise,
                                      {Track::me},
                                      FrontEnd::DenoiseTarget::vad,
                                      FrontEnd::EchoCancellerKind::off};
    runner.frontEndComponents.makeDenoiser = [](Track) {
        return std::make_shared<DelayDenoiser>(362, 0.5f);
    };
    // Guards the map in case the maker is called for both tracks at once. After the run has ended
    // the map is read without the lock.
    std::mutex mutex;
    std::map<Track, std::vector<std::shared_ptr<CountingLevel>>> made;
    runner.makeInputGain = [&](Track track) {
        auto stage = std::make_shared<CountingLevel>();
        std::lock_guard lock(mutex);
        // The order of creation is kept, because the checks below tell the two microphone stages
        // apart by index.
        made[track].push_back(stage);
        return stage;
    };
    const auto result = withinLimit([&] { return runner.run(); }).get();

    // The denoised microphone has a second stage for what the detector hears.
    ASSERT_EQ(made[Track::me].size(), 2u);
    ASSERT_EQ(made[Track::others].size(), 1u);
    // The denoiser holds 362 samples until its flush. Dropping them would leave a count of 63638
    // instead of 64000.
    EXPECT_EQ(made[Track::me][0]->seen, meTrack.size());  // the tail after the flush included
    EXPECT_EQ(made[Track::me][1]->seen, meTrack.size());
    // The report is read once everything went through the stage.
    ASSERT_EQ(result.inputGain.size(), 2u);
    EXPECT_EQ(result.inputGain.at(Track::me).finalGainDB, double(meTrack.size()));
    EXPECT_EQ(result.inputGain.at(Track::others).finalGainDB, double(othersTrack.size()));
}

namespace {

// firstPush is the smallest whole number of chunks that reaches the push size. Half a second is
// 8000 samples, so chunks of 3000 give 9000: two make only 6000, and a chunk is not split.
struct PushCase {
    const char* name;
    std::int64_t chunk;
    double pushSeconds;
    std::size_t firstPush;
};

class DiarizerFeeding : public testing::TestWithParam<PushCase> {};

}  // namespace

TEST_P(DiarizerFeeding, PushesEverythingGatheredOnceThePushSizeIsReached) {
    const PushCase& c = GetParam();
    auto clock = std::make_shared<TestClock>();
    std::shared_ptr<LoudnessDiarizer> others, mic;
    PipelineRunner runner;
    runner.sources = {std::make_shared<FileAudioSource>(meTrack, Track::me,
                                                        Pacing::asFastAsPossible(), c.chunk, clock),
                      std::make_shared<FileAudioSource>(
                          othersTrack, Track::others, Pacing::asFastAsPossible(), c.chunk, clock)};
    runner.makeVAD = [](Track) { return std::make_shared<EnergyVAD>(); };
    runner.transcriber = std::make_shared<NamingTranscriber>();
    runner.clock = clock;
    runner.config.frontEnd = FrontEnd::off();
    runner.config.diarizerPushSeconds = c.pushSeconds;
    // Gives the microphone a diarizer of its own, made by makeMicDiarizer, so the same push rule
    // is checked on both tracks.
    runner.config.micSpeakers.mode = MicSpeakers::Mode::diarize;
    runner.makeDiarizer = [&] {
        // The assignment's result is returned as a copy of the pointer, so the runner feeds the
        // same object that the test inspects afterwards.
        return others = std::make_shared<LoudnessDiarizer>("others", nullptr);
    };
    runner.frontEndComponents.makeMicDiarizer = [&] {
        return mic = std::make_shared<LoudnessDiarizer>("me", nullptr);
    };
    withinLimit([&] { return runner.run(); }).get();

    for (const auto& [diarizer, length] :
         {std::pair{others, othersTrack.size()}, std::pair{mic, meTrack.size()}}) {
        ASSERT_TRUE(diarizer);
        const auto& pushed = diarizer->pushed;
        ASSERT_FALSE(pushed.empty());
        EXPECT_EQ(pushed.front(), c.firstPush);
        // The last push is left out because it holds whatever remained at the end of the track.
        // With chunks of 3000 the microphone's 64000 samples give seven pushes of 9000 and a last
        // one of 1000.
        for (std::size_t i = 0; i + 1 < pushed.size(); ++i) EXPECT_EQ(pushed[i], c.firstPush) << i;
        EXPECT_LE(pushed.back(), c.firstPush);  // only the last may be shorter
        // The sum proves that the remainder was pushed too. The typed zero makes std::accumulate
        // add in std::size_t instead of int.
        EXPECT_EQ(std::accumulate(pushed.begin(), pushed.end(), std::size_t{0}), length);
    }
}

// The push size of zero covers the edge where one chunk is already enough, so nothing is gathered.
INSTANTIATE_TEST_SUITE_P(Cases, DiarizerFeeding,
                         testing::Values(PushCase{"FiveChunksOf1600", 1600, 0.5, 8000},
                                         PushCase{"ThreeChunksOf3000", 3000, 0.5, 9000},
                                         PushCase{"EveryChunkWithoutAPushSize", 1000, 0.0, 1000}),
                         [](const auto& info) { return info.param.name; });

namespace {

// Drops the first ten samples of every block and never hands them back.
class SwallowingDenoiser final : public Denoiser {
  public:
    std::vector<float> process(std::span<const float> samples) override {
        // Without this check a block of fewer than ten samples would put the start iterator past
        // the end.
        if (samples.size() <= 10) return {};
        return {samples.begin() + 10, samples.end()};
    }
    std::vector<float> flush() override { return {}; }
};

// Breaks the rule in the other direction: a block of 1000 samples comes back as 1001, which would
// shift everything after it.
class GrowingLevel final : public LevelStage {
  public:
    std::vector<float> process(std::vector<float> samples) override {
        samples.push_back(0);
        return samples;
    }
    InputGainSummary levelReport() const override { return {}; }
};

}  // namespace

// A stage handing back other than it was given would silently cut or shift
// the track; debug builds stop at once.
TEST(PipelineRunnerFrontEndDeathTest, AStageBreakingTheSampleContractStopsDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the contract is checked in debug builds only";
#else
    // The threadsafe style starts the test program afresh for the child process instead of
    // continuing from a bare fork, which suits code that may have threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Builds everything inside the lambda, because EXPECT_DEATH runs it in the child process and
    // nothing it changes is visible to the parent.
    auto run = [](bool growLevel) {
        Capture capture;
        PipelineRunner runner = capture.runner(meTrack, othersTrack);
        if (growLevel) {
            runner.makeInputGain = [](Track) { return std::make_shared<GrowingLevel>(); };
        } else {
            // With target all the denoised signal is also what gets transcribed. A block of 1000
            // comes back as 990, and the empty flush never makes up for the missing ten.
            runner.config.frontEnd = FrontEnd{FrontEnd::DenoiserKind::rnnoise,
                                              {Track::me},
                                              FrontEnd::DenoiseTarget::all,
                                              FrontEnd::EchoCancellerKind::off};
            runner.frontEndComponents.makeDenoiser = [](Track) {
                return std::make_shared<SwallowingDenoiser>();
            };
        }
        runner.run();
    };
    EXPECT_DEATH(run(false), "front-end stage contract broken");
    // The longer text makes sure that the level stage's own check stopped the run, since the
    // shorter one would match either message.
    EXPECT_DEATH(run(true), "front-end stage contract broken: a level stage");
#endif
}
