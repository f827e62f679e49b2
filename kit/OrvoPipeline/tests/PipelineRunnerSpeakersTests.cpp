// The hybrid run's final pass over speakers: other people and background
// voices heard on the microphone, and the user's own voice leaking into the
// call audio.

#include "OrvoPipeline/PipelineRunner.h"

#include "OrvoAudio/FileAudioSource.h"

#include "RunnerFakes.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace OrvoPipeline;
using orvo_test::EnergyVAD;
using orvo_test::EventLog;
using orvo_test::LoudnessDiarizer;
using orvo_test::NamingTranscriber;
using orvo_test::tones;
using orvo_test::withinLimit;
using OrvoAudio::FileAudioSource;
using OrvoAudio::Pacing;
using OrvoAudio::TestClock;
using OrvoDomain::Track;

namespace {

// The user close to the microphone, then a quieter person in the room.
const std::vector<float> micTrack =
    tones(4.0, {{0.5, 2.0, orvo_test::loud}, {2.5, 3.5, orvo_test::quiet}});

// Runs a microphone-only recording to its end inside the constructor, so a test reads finished
// results straight away. The two runs made from it differ in the mode alone.
struct MicRun {
    EventLog events;
    PipelineRunner::Result result;

    explicit MicRun(MicSpeakers::Mode mode) {
        auto clock = std::make_shared<TestClock>();
        PipelineRunner runner;
        runner.sources = {std::make_shared<FileAudioSource>(
            micTrack, Track::me, Pacing::asFastAsPossible(), 1600, clock)};
        runner.makeVAD = [](Track) { return std::make_shared<EnergyVAD>(); };
        runner.transcriber = std::make_shared<NamingTranscriber>();
        runner.clock = clock;
        runner.config.frontEnd = FrontEnd::off();
        runner.config.micSpeakers.mode = mode;
        runner.frontEndComponents.makeMicDiarizer = [] {
            return std::make_shared<LoudnessDiarizer>("me", nullptr);
        };
        runner.onEvent = events.callback();
        // The lambda borrows the local runner by reference, so the result has to be fetched here,
        // before the constructor returns and the runner is gone.
        result = withinLimit([&] { return runner.run(); }).get();
    }
};

}  // namespace

// With diarize, the quieter voice at 2.5 to 3.5 s stays in the transcript but no longer counts as
// the user.
TEST(PipelineRunnerSpeakers, ARoomVoiceOnTheMicrophoneIsRelabelledAfterTranscription) {
    MicRun run(MicSpeakers::Mode::diarize);
    const auto events = run.events.all();
    ASSERT_GE(events.size(), 2u);
    // The order is the point: the line goes out again only after transcription has completed,
    // under its old id H0002. Its text still says "me" because the words were made before the
    // relabelling.
    EXPECT_EQ(events[events.size() - 2], "transcription complete");
    EXPECT_EQ(events.back(), "line H0002 room_1 \"me 2.50-3.50\"");

    ASSERT_EQ(run.result.lines.size(), 2u);
    EXPECT_EQ(run.result.lines[0].wireSpeaker(), "me");
    // The speaker label itself becomes unknown; the number that makes the wire form room_1 sits in
    // roomSpeaker.
    EXPECT_EQ(run.result.lines[1].speaker, OrvoDomain::SpeakerLabel::unknown());
    EXPECT_EQ(run.result.lines[1].roomSpeaker, 1);
    EXPECT_EQ(run.result.frontEnd.micSpeakers, MicSpeakers::Mode::diarize);
    EXPECT_EQ(run.result.frontEnd.roomSpeakers, 1);
    EXPECT_EQ(run.result.frontEnd.backgroundLines, 0);
    ASSERT_TRUE(run.result.frontEnd.meLevelDB.has_value());
    // A sine of peak a has an RMS of a / sqrt(2), so the user's level is expected at that value in
    // dB, give or take 0.5.
    EXPECT_NEAR(*run.result.frontEnd.meLevelDB, 20 * std::log10(orvo_test::loud / std::sqrt(2.0)),
                0.5);
    ASSERT_FALSE(run.result.roomDiarization.empty());
    EXPECT_EQ(run.result.roomDiarization[0].display, 1);
}

// The same audio as above, but here the quiet line moves out of lines into backgroundLines. It
// keeps the id H0002, and its voice is not counted as a room speaker.
TEST(PipelineRunnerSpeakers, AQuietRoomVoiceIsDroppedAsBackground) {
    MicRun run(MicSpeakers::Mode::dropBackground);
    ASSERT_EQ(run.result.lines.size(), 1u);
    EXPECT_EQ(run.result.lines[0].id, "H0001");
    ASSERT_EQ(run.result.backgroundLines.size(), 1u);
    EXPECT_EQ(run.result.backgroundLines[0].id, "H0002");
    EXPECT_EQ(run.result.frontEnd.backgroundLines, 1);
    EXPECT_EQ(run.result.frontEnd.roomSpeakers, 0);
    EXPECT_TRUE(run.result.roomDiarization.empty());
    EXPECT_EQ(run.events.all().back(), "transcription complete");  // nothing sent again
}

// Call audio holds a quiet tone at 0.7 to 1.2 s, inside the user's own 0.5 to 2.0 s, and a loud
// one at 3.0 to 4.0 s.
TEST(PipelineRunnerSpeakers, TheUsersVoiceLeakingIntoTheCallIsTakenOutOfItsSpeakers) {
    auto clock = std::make_shared<TestClock>();
    auto transcriber = std::make_shared<NamingTranscriber>();
    // The leak is heard while the user speaks and gives no words of its own.
    transcriber->blankWhen = [](const OrvoDomain::AudioSegment& s) {
        // The 2.0 s limit blanks the tone at 0.7 s and leaves the one at 3.0 s its words.
        return s.track == Track::others && s.span.start < 2.0;
    };
    PipelineRunner runner;
    runner.sources = {std::make_shared<FileAudioSource>(tones(5.0, {{0.5, 2.0, 0.3f}}), Track::me,
                                                        Pacing::asFastAsPossible(), 1600, clock),
                      std::make_shared<FileAudioSource>(
                          tones(5.0, {{0.7, 1.2, orvo_test::quiet}, {3.0, 4.0, orvo_test::loud}}),
                          Track::others, Pacing::asFastAsPossible(), 1600, clock)};
    runner.makeVAD = [](Track) { return std::make_shared<EnergyVAD>(); };
    runner.transcriber = transcriber;
    runner.clock = clock;
    runner.config.frontEnd = FrontEnd::off();
    runner.makeDiarizer = [] { return std::make_shared<LoudnessDiarizer>("others", nullptr); };
    const auto result = withinLimit([&] { return runner.run(); }).get();

    // The leak was heard first and took number 1. Removing it does not renumber the rest, so the
    // real call speaker stays 2 in the spans and in the wire form.
    EXPECT_EQ(result.ownVoiceBleedSpeakers, std::vector<std::int64_t>{1});
    ASSERT_EQ(result.diarization.size(), 1u);
    EXPECT_EQ(result.diarization[0].display, 2);
    // The user's line and the loud call tone's line; the blanked leak leaves none.
    ASSERT_EQ(result.lines.size(), 2u);
    EXPECT_EQ(result.lines[1].wireSpeaker(), "spk_2");
}
