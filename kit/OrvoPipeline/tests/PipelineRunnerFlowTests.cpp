// End-to-end runs of the pipeline over replayed tracks of tones and silence,
// with simple stages: which events come out, in which order, with which
// lines, ids and latencies.

#include "OrvoPipeline/PipelineRunner.h"

#include "OrvoAudio/AudioFileDecoder.h"
#include "OrvoAudio/FileAudioSource.h"

#include "LockstepRun.h"
#include "RunnerFakes.h"

#include <gtest/gtest.h>

using namespace OrvoPipeline;
using orvo_test::DelayedStartSource;
using orvo_test::drive;
using orvo_test::EnergyVAD;
using orvo_test::EventLog;
using orvo_test::LoudnessDiarizer;
using orvo_test::NamingTranscriber;
using orvo_test::TempFolder;
using orvo_test::tones;
using orvo_test::withinLimit;
using OrvoAudio::FileAudioSource;
using OrvoAudio::Pacing;
using OrvoAudio::TestClock;
using OrvoDomain::SpeakerLabel;
using OrvoDomain::Track;
using OrvoDomain::TranscriptLine;

namespace {

// Bundles one clock, one transcriber fake and one event log per test. The sources from source()
// and the runner from runner() must share this clock, because replayed timing and measured latency
// are compared on it.
struct Rig {
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<NamingTranscriber> transcriber = std::make_shared<NamingTranscriber>();
    EventLog events;

    // Returns a runner with no sources and no diarizer, so each test sets only what it is about.
    // The front end is off, so segments hold the samples as they were replayed.
    PipelineRunner runner() {
        PipelineRunner r;
        r.makeVAD = [](Track) { return std::make_shared<EnergyVAD>(); };
        r.transcriber = transcriber;
        r.clock = clock;
        r.config.frontEnd = FrontEnd::off();
        r.onEvent = events.callback();
        return r;
    }

    // A chunk of 1600 samples is 0.1 s at 16 kHz, which is the grain at which the detector can
    // notice an end of speech. By default no replay waits on the clock, so tests using this need
    // no drive().
    std::shared_ptr<OrvoAudio::AudioSource> source(Track track, std::vector<float> samples,
                                                   Pacing pacing = Pacing::asFastAsPossible(),
                                                   std::int64_t chunk = 1600) {
        return std::make_shared<FileAudioSource>(std::move(samples), track, pacing, chunk, clock);
    }
};

// Joins each line's id with the speaker in its wire form, so one vector comparison checks
// numbering, order and labels together.
std::vector<std::string> idsAndSpeakers(const std::vector<TranscriptLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.id + " " + l.wireSpeaker());
    return out;
}

}  // namespace

// Two recorded tracks replayed in real time on the test clock: the call
// audio's chunks arrive 50 ms after the microphone's, so every step of the
// clock wakes one track and the order of all events is fixed.
TEST(PipelineRunnerFlow, TwoReplayedTracksGiveEventsInExactOrder) {
    TempFolder folder;
    // Each tone is given as start, end and amplitude. The two tracks overlap between 1.0 and 1.7
    // s, which makes their segments compete for line numbers.
    OrvoAudio::AudioFileDecoder::writeWAV(tones(5.0, {{1.0, 2.2, 0.3f}, {3.5, 3.9, 0.3f}}), 16000,
                                          folder / "me.wav");
    OrvoAudio::AudioFileDecoder::writeWAV(tones(5.0, {{0.6, 1.7, orvo_test::loud},
                                                      {2.3, 3.2, orvo_test::quiet},
                                                      {4.1, 4.7, orvo_test::loud}}),
                                          16000, folder / "others.wav");

    Rig rig;
    PipelineRunner runner = rig.runner();
    runner.sources = {std::make_shared<FileAudioSource>(folder / "me.wav", Track::me,
                                                        Pacing::realtime(1), 1600, rig.clock),
                      std::make_shared<DelayedStartSource>(
                          std::make_shared<FileAudioSource>(folder / "others.wav", Track::others,
                                                            Pacing::realtime(1), 1600, rig.clock),
                          rig.clock, 0.05)};
    // The loud and quiet tones on the call track stand for two people: loud becomes speaker 1 and
    // quiet speaker 2, and speaker 1 has to be recognised again at 4.1 s.
    runner.makeDiarizer = [] { return std::make_shared<LoudnessDiarizer>("others", nullptr); };
    runner.realtimeSpeed = 1;
    // With these values the tones of 1.1 s and 1.2 s produce one partial each, when 1.0 s of
    // speech has arrived. The tones of 0.9 s and less end before any partial is due.
    runner.config.livePartials = LivePartials{0.95, 0.8};

    // Steps end 1 ms past each track's chunk deadline.
    const auto result = drive(runner, *rig.clock, 0.05, 0.001);

    // A call line is sent twice under one id: first as unknown, then with its speaker once
    // diarization has passed its end. H0001 ends at 1.70 s; the chunk up to 1.80 arrives at 1.85,
    // giving latency 0.15, and the diarizer's block up to 2.00 arrives at 2.05, giving settled
    // 0.35. Microphone audio has no 50 ms delay, so H0002 ends at 2.20 and is out at 2.30 with
    // latency 0.10.
    const std::vector<std::string> expected = {
        "diarization",
        "diarization 1:0.60-1.00",
        "diarization 1:0.60-1.50",
        "partial others 0.60-1.60 \"others 0.60-1.60\"",
        "transcribing others 0.60-1.70",
        "line H0001 unknown \"others 0.60-1.70\" latency 0.15",
        "partial me 1.00-2.00 \"me 1.00-2.00\"",
        "line H0001 spk_1 \"others 0.60-1.70\" latency 0.15 settled 0.35",
        "diarization 1:0.60-1.70",
        "transcribing me 1.00-2.20",
        "line H0002 me \"me 1.00-2.20\" latency 0.10",
        "diarization 1:0.60-1.70 2:2.30-2.50",
        "diarization 1:0.60-1.70 2:2.30-3.00",
        "transcribing others 2.30-3.20",
        "line H0003 unknown \"others 2.30-3.20\" latency 0.15",
        "line H0003 spk_2 \"others 2.30-3.20\" latency 0.15 settled 0.35",
        "diarization 1:0.60-1.70 2:2.30-3.20",
        "transcribing me 3.50-3.90",
        "line H0004 me \"me 3.50-3.90\" latency 0.10",
        "diarization 1:0.60-1.70 2:2.30-3.20",
        "diarization 1:0.60-1.70 2:2.30-3.20 1:4.10-4.50",
        "transcribing others 4.10-4.70",
        "line H0005 unknown \"others 4.10-4.70\" latency 0.15",
        "line H0005 spk_1 \"others 4.10-4.70\" latency 0.15 settled 0.35",
        "diarization 1:0.60-1.70 2:2.30-3.20 1:4.10-4.70",
        "transcription complete",
    };
    EXPECT_EQ(rig.events.all(), expected);

    EXPECT_EQ(idsAndSpeakers(result.lines),
              (std::vector<std::string>{"H0001 spk_1", "H0002 me", "H0003 spk_2", "H0004 me",
                                        "H0005 spk_1"}));
    // The assertion must stop the test on a wrong count, since the next line indexes into the
    // segments. Index 1 is the quiet voice between two turns of the loud one.
    ASSERT_EQ(result.diarization.size(), 3u);
    EXPECT_EQ(result.diarization[1].display, 2);
    EXPECT_EQ(result.relabelsAfterSettle, 0);
    EXPECT_FALSE(result.unified);
    EXPECT_TRUE(result.ownVoiceBleedSpeakers.empty());
    EXPECT_TRUE(result.diarizerFailures.empty());
    // Segments keep their padding; lines their split reason.
    const auto calls = rig.transcriber->calls();
    ASSERT_EQ(calls.size(), 7u);  // five final segments and two partials
    // Call 0 is the partial, so call 1 is the final segment of 0.60 to 1.70 s. Its audio runs from
    // 0.4 to 1.8 s, 0.2 s before and 0.1 s after the speech, which is 22400 samples. Adding 0.5
    // rounds, as the cast alone would drop a sample if the product fell just below.
    EXPECT_EQ(calls[1].samples.size(), static_cast<std::size_t>((1.8 - 0.4) * 16000 + 0.5));
    EXPECT_EQ(result.lines[0].splitReason, OrvoDomain::SplitReason::vad);
}

// Even an empty run must report completion, or a listener waiting for that event would hang.
TEST(PipelineRunnerFlow, NoSourcesCompletesAtOnce) {
    Rig rig;
    const PipelineRunner runner = rig.runner();
    const auto result = withinLimit([&] { return runner.run(); }).get();
    EXPECT_EQ(rig.events.all(), std::vector<std::string>{"transcription complete"});
    EXPECT_TRUE(result.lines.empty());
    EXPECT_TRUE(result.diarization.empty());
}

TEST(PipelineRunnerFlow, OnlyTheMicrophoneKeepsTheUserLabelAndNumbersLinesInOrder) {
    Rig rig;
    PipelineRunner runner = rig.runner();
    runner.sources = {rig.source(Track::me, tones(3.0, {{0.5, 1.0, 0.3f}, {1.5, 2.0, 0.3f}}))};
    // A diarizer is on offer although there is no call track. The microphone's lines must still be
    // labelled me and not take a speaker number.
    runner.makeDiarizer = [] { return std::make_shared<LoudnessDiarizer>("others", nullptr); };
    const auto result = withinLimit([&] { return runner.run(); }).get();
    EXPECT_EQ(idsAndSpeakers(result.lines), (std::vector<std::string>{"H0001 me", "H0002 me"}));
    EXPECT_EQ(rig.events.all().back(), "transcription complete");
    // Without a real-time speed nothing has a latency.
    EXPECT_FALSE(result.lines[0].latencySeconds.has_value());
}

TEST(PipelineRunnerFlow, TextIsTrimmedAndABlankResultMakesNoLine) {
    Rig rig;
    // The first segment, 0.50 to 1.00 s, comes back blank. It is still announced as transcribing
    // but uses up no id, so the second segment becomes H0001 and not H0002.
    rig.transcriber->blankOnCall = 1;
    PipelineRunner runner = rig.runner();
    runner.sources = {rig.source(Track::me, tones(3.0, {{0.5, 1.0, 0.3f}, {1.5, 2.0, 0.3f}}))};
    runner.config.glossary = OrvoDomain::Glossary({"Orvo", "diarization"});
    const auto result = withinLimit([&] { return runner.run(); }).get();

    EXPECT_EQ(rig.events.all(), (std::vector<std::string>{
                                    "transcribing me 0.50-1.00",
                                    "transcribing me 1.50-2.00",
                                    "line H0001 me \"me 1.50-2.00\"",
                                    "transcription complete",
                                }));
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(result.lines[0].text, "me 1.50-2.00");
    // Every segment carries the glossary's context text.
    ASSERT_EQ(rig.transcriber->contexts.size(), 2u);
    EXPECT_EQ(rig.transcriber->contexts[0].glossary, runner.config.glossary.contextString());
    // Needed beside the comparison above, which would also hold if both sides were without a
    // value.
    EXPECT_TRUE(rig.transcriber->contexts[0].glossary.has_value());
}

TEST(PipelineRunnerFlow, PartialsNeedAnEventCallbackAndReleaseComesBeforeCompletion) {
    Rig rig;
    PipelineRunner runner = rig.runner();
    runner.sources = {rig.source(Track::me, tones(6.0, {{0.5, 4.5, 0.3f}}))};
    runner.config.livePartials = LivePartials{};
    runner.releaseTranscriberWhenDone = true;
    // Removes the callback that the rig installed. The speech lasts 4 s and partials are
    // configured, so the missing listener is what keeps them from being made.
    runner.onEvent = nullptr;
    withinLimit([&] { return runner.run(); }).get();
    // Only the final segment was transcribed: no partial was ever offered.
    const auto calls = rig.transcriber->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].splitReason, OrvoDomain::SplitReason::vad);
    EXPECT_EQ(rig.transcriber->released.load(), 1);

    // With a callback, the release has happened when completion is reported.
    Rig second;
    PipelineRunner withEvents = second.runner();
    withEvents.sources = {second.source(Track::me, tones(2.0, {{0.5, 1.0, 0.3f}}))};
    withEvents.releaseTranscriberWhenDone = true;
    // The start value of -1 tells a completion event that never came from one that came before the
    // release, which would leave 0.
    int releasedAtCompletion = -1;
    withEvents.onEvent = [&](const PipelineRunner::Event& e) {
        if (std::holds_alternative<PipelineRunner::Event::TranscriptionComplete>(e.value)) {
            releasedAtCompletion = second.transcriber->released.load();
        }
    };
    // The run has to finish before releasedAtCompletion is read, because the callback writes it
    // during the run.
    withinLimit([&] { return withEvents.run(); }).get();
    EXPECT_EQ(releasedAtCompletion, 1);
}

TEST(PipelineRunnerFlow, LongSpeechIsCutAtTheMaximumLengthBeforeTheDetectorsEnd) {
    Rig rig;
    PipelineRunner runner = rig.runner();
    runner.sources = {rig.source(Track::me, tones(20.0, {{1.0, 18.0, 0.3f}}))};
    runner.config.segmenter.maxSegment = 6.0;
    const auto result = withinLimit([&] { return runner.run(); }).get();
    // Speech of 17 s cut at no more than 6 s needs at least three pieces, as two cover only 12 s.
    // The exact count is left open because a cut may fall earlier than the maximum.
    ASSERT_GE(result.lines.size(), 3u);
    EXPECT_EQ(result.lines.front().splitReason, OrvoDomain::SplitReason::maxLength);
    EXPECT_EQ(result.lines.back().splitReason, OrvoDomain::SplitReason::vad);
    for (std::size_t i = 1; i < result.lines.size(); ++i) {
        // Forced cuts must neither lose nor repeat speech, so each line starts exactly where the
        // one before it ended.
        EXPECT_DOUBLE_EQ(result.lines[i].span.start, result.lines[i - 1].span.end);
    }
}
