// How a recording reaches the library while it runs, on virtual time: the
// meeting made with the first line, progress saves, checkpoints, the meters
// and the line being recognised as the ticker sees them, the audio files;
// and a whole recording through the real pipeline runner.

// Before any Qt header: the runner's fakes use names Qt defines as macros.
#include "RunnerFakes.h"

#include "SessionRig.h"

#include "OrvoAudio/AudioFileDecoder.h"
#include "OrvoAudio/FileAudioSource.h"
#include "OrvoCapture/LiveAudioSource.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace OrvoCapture::testing {
namespace {

using OrvoDomain::SpeakerLabel;
using OrvoDomain::Track;
using Event = OrvoPipeline::PipelineRunner::Event;

// Keeps order and repeats, so a test can compare a whole sequence of saves and not just which ones
// happened.
std::vector<std::string> names(const std::vector<RecordingRecorder::Call>& calls) {
    std::vector<std::string> out;
    for (const auto& call : calls) out.push_back(call.name);
    return out;
}

class ProgressSaves : public ::testing::Test {
  protected:
    // The audio root and the recorder have to be in place before the start, because the run opens
    // its audio folder as it starts, ahead of any line.
    void SetUp() override {
        recorder->audioRoot = folder.path();
        rig.session->setRecorder(recorder);
        rig.startReady();
    }
    void line(const std::string& id, double start, const std::string& text) {
        rig.event(
            lineEvent(pipelineLine(id, Track::me, start, start + 1, text, SpeakerLabel::me())));
    }
    std::size_t count(const std::string& name) const { return recorder->named(name).size(); }
    // What the backend reports, then one tick with its health as given.
    void tickWith(const std::optional<CaptureCondition>& reported,
                  const std::optional<CaptureCondition>& health) {
        // The report is drained first, so the session has handled it by the time the tick reads
        // the health.
        if (reported) {
            rig.backend().report(*reported);
            rig.executor->drain();
        }
        // An empty health means that all is well. The value stays set, so further ticks read the
        // same.
        rig.backend().healthNow = health;
        // One and a half intervals hold at least one tick wherever the last one fell.
        rig.executor->advance(1.5 * CaptureLiveSession::tickInterval);
    }

    // Declared before rig and therefore destroyed after it, so the folder outlives the session
    // that writes into it.
    platform::testing::TemporaryFolder folder{"capture-progress"};
    SessionRig rig;
    std::shared_ptr<RecordingRecorder> recorder = std::make_shared<RecordingRecorder>();
    CaptureLiveSession& session = *rig.session;
};

TEST_F(ProgressSaves, ARecordingWithoutLinesLeavesNoMeetingAndNoAudio) {
    // The audio is already being written although no line has arrived; that is why there is
    // something to discard at the end.
    ASSERT_TRUE(rig.backend().audio);
    const auto audioFolder = rig.backend().audio->directory();
    ASSERT_TRUE(std::filesystem::exists(audioFolder));
    // Well past the five seconds of a periodic save, which must not happen while there is no
    // meeting.
    rig.executor->advance(30);
    rig.runToEnd(session.finish());
    // The message is built only when the check fails, and then the list has a first element.
    EXPECT_TRUE(recorder->calls.empty()) << names(recorder->calls).front();
    EXPECT_FALSE(std::filesystem::exists(audioFolder)) << "the audio was discarded";
    EXPECT_FALSE(session.recordedMeetingID());
}

TEST_F(ProgressSaves, TheFirstLineMakesTheMeetingUnderThePlannedIDWithItsAudio) {
    // The audio folder is named after the planned id, which ties the files to the meeting made
    // later.
    const auto planned = rig.backend().audio->directory().filename().string();
    line("a", 1, "the first words of the meeting");
    // The order matters: the meeting is made first, then its audio files and lines are attached to
    // it, and the progress save closes the round.
    EXPECT_EQ(names(recorder->calls),
              (std::vector<std::string>{"begin", "audio", "sync", "progress"}));
    EXPECT_EQ(recorder->calls[0].meetingID, planned);
    EXPECT_EQ(recorder->calls[0].title, "Stand-up");
    EXPECT_EQ(session.recordedMeetingID(), planned);
    ASSERT_EQ(recorder->calls[1].files.size(), 2u);
    EXPECT_EQ(recorder->calls[1].files[0].url.parent_path(), rig.backend().audio->directory());

    // The meeting exists by now, so the second line adds a sync and a progress save but no second
    // begin.
    line("b", 3, "and the second words of the meeting");
    EXPECT_EQ(count("begin"), 1u);
    EXPECT_EQ(count("sync"), 2u);
    EXPECT_EQ(recorder->calls.back().name, "progress") << "each rebuild saves progress";

    rig.runToEnd(session.finish());
    const auto finish = recorder->named("finish");
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_EQ(finish[0].lines.size(), 2u);
    // The files are registered once with the first line, while still open, and again after the
    // end, when their final length is known.
    EXPECT_EQ(names(recorder->calls).back(), "audio") << "the closed files come last";
    EXPECT_EQ(session.recordedMeetingID(), planned) << "kept after the end";
    EXPECT_EQ(count("speakers:hybrid"), 1u);
    EXPECT_EQ(count("roomVoices"), 1u);
}

TEST_F(ProgressSaves, AQuitStoresTheLinesAndClosesReadableAudioWithoutEndingTheRecording) {
    line("a", 1, "the first words of the meeting");
    line("b", 3, "and the last words before the quit");
    // Two seconds of the user's voice reach the file.
    std::vector<float> voice(32000);
    // A sine of amplitude 0.3. At 16000 samples a second, 0.17 radians a sample is about 433 Hz,
    // and the 32000 samples last two seconds.
    for (std::size_t i = 0; i < voice.size(); ++i) voice[i] = 0.3f * std::sin(0.17f * i);
    // Goes straight to the track's file without passing the pipeline, so no further line comes of
    // it.
    rig.backend().audio->me()->append(voice);
    // Marks where the quit's own calls begin, because the two lines above have already caused
    // saves.
    const auto before = recorder->calls.size();

    // The stop for a quit stores and closes but leaves the state at recording, so it is awaited
    // with the helper that does not expect the run to end.
    rig.runKeepingTheRun(session.stopForQuit());
    EXPECT_EQ(count("finish"), 0u) << "no final pass at a quit";
    EXPECT_EQ(session.state(), OrvoUI::Model::LiveState::recording);
    const auto calls = names(recorder->calls);
    const std::vector<std::string> quit(calls.begin() + static_cast<std::ptrdiff_t>(before),
                                        calls.end());
    // Lines and progress are stored before the checkpoint, and the closed audio files are
    // registered last.
    EXPECT_EQ(quit, (std::vector<std::string>{"sync", "progress", "checkpoint", "audio"}));
    ASSERT_EQ(recorder->calls.back().files.size(), 2u);
    const auto& me = recorder->calls.back().files[0];
    EXPECT_NEAR(me.durationSeconds, 2.0, 0.1);
    // Decoding the file shows that it was closed properly, not just given a length. The margin of
    // 2048 samples is about an eighth of a second.
    EXPECT_NEAR(static_cast<double>(OrvoAudio::AudioFileDecoder::load(me.url).size()), 32000, 2048);

    // A second quit request finds nothing left to close.
    rig.runKeepingTheRun(session.stopForQuit());
    // One call came with the first line and one with the first quit, so the second quit added
    // none.
    EXPECT_EQ(count("audio"), 2u);
}

TEST_F(ProgressSaves, TheTickerSavesFiveSecondsAfterTheLastSaveWhileRecording) {
    line("a", 1, "the first words of the meeting");
    const auto saved = count("progress");
    // 4.85 and then 0.3 seconds straddle the five-second mark: no save at 4.85, one by 5.15. The
    // saved duration is in whole seconds, hence 5.
    rig.executor->advance(4.85);
    EXPECT_EQ(count("progress"), saved);
    rig.executor->advance(0.3);
    EXPECT_EQ(count("progress"), saved + 1);
    EXPECT_EQ(recorder->calls.back().duration, 5);

    // Paused: no periodic save, but an edit still saves.
    session.pause();
    // Thirty seconds would bring six periodic saves if the pause did not hold them back.
    rig.executor->advance(30);
    EXPECT_EQ(count("progress"), saved + 1);
    // The edit saves at once, without waiting for a tick: the clock is not moved before the check.
    session.toggleBookmark("a");
    EXPECT_EQ(count("progress"), saved + 2);
    EXPECT_EQ(recorder->calls.back().bookmarks, std::set<std::string>{"a"});
}

TEST_F(ProgressSaves, ACheckpointFollowsEveryFiveMinutesOfClockTimePausesIncluded) {
    // The line makes the meeting, whose id the checkpoint needs.
    line("a", 1, "the first words of the meeting");
    rig.executor->advance(100);
    session.pause();
    // 100 seconds recorded and 250 paused make 350 on the clock. That is past the 300 of a
    // checkpoint, though only 100 of them were recorded.
    rig.executor->advance(250);
    EXPECT_EQ(count("checkpoint"), 0u) << "no checkpoint while paused";
    session.resume();
    rig.executor->advance(0.15);
    EXPECT_EQ(count("checkpoint"), 1u) << "the first tick after the resume";
    EXPECT_EQ(recorder->named("checkpoint")[0].meetingID, session.recordedMeetingID());
    // The next five minutes count from the checkpoint just made, at about 350, and not from the
    // start. At 649.65 there is still none; by 650.35 there is. Counting from the start would have
    // given one at 600.
    rig.executor->advance(299.5);
    EXPECT_EQ(count("checkpoint"), 1u);
    rig.executor->advance(0.7);
    EXPECT_EQ(count("checkpoint"), 2u);
}

TEST_F(ProgressSaves, MetersShowDecibelsAndDecayWhenTheInputFallsSilent) {
    struct Case {
        float level;
        double me;
    };
    // One tick each, in this order: each meter is the larger of the new
    // level and the last one times 0.8.
    const std::vector<Case> cases = {
        {0, 0}, {0.001f, 0}, {2, 1}, {0, 0.8}, {0, 0.64}, {1, 1}, {0.1f, 0.8}, {-1, 0.64},
    };
    for (const auto& c : cases) {
        rig.backend().levelsNow = {c.level, 0.1f};
        // Has to be a single tick, since a second one would decay the meter twice, from 1 to 0.64
        // in place of 0.8.
        rig.executor->advance(0.1);
        EXPECT_NEAR(session.levels().me, c.me, 1e-6) << "level " << c.level;
        // The others' level stays at 0.1, so its new value of 2/3 beats the decayed 0.53 on each
        // tick.
        EXPECT_NEAR(session.levels().others, 2.0 / 3.0, 1e-6);
    }
}

TEST_F(ProgressSaves, ALineBeingRecognisedGoesAfterTwentySecondsWithoutChange) {
    rig.event({Event::Partial{Track::me, {1, 2}, "so the plan"}});
    // The age counts on the clock from the last change, not from the span's audio times 1 to 2.
    // The partial line is still there at 19.95 seconds and gone by 20.15.
    rig.executor->advance(19.95);
    EXPECT_TRUE(session.partial());
    rig.executor->advance(0.2);
    EXPECT_FALSE(session.partial());
}

TEST_F(ProgressSaves, HealthProblemsAreReportedByTheTicker) {
    rig.backend().healthNext = CaptureCondition::systemAudioUnavailable();
    rig.executor->advance(0.15);
    // The condition is shown while the state stays at recording: losing the system audio does not
    // end the run.
    EXPECT_EQ(session.condition(), CaptureCondition::systemAudioUnavailable());
    EXPECT_EQ(session.state(), OrvoUI::Model::LiveState::recording);
}

// The system audio lost with its sound server and back with it: the banner
// goes when the backend's health is good again, shows again on a second
// loss, and leaves a banner of another problem standing.
TEST_F(ProgressSaves, AHealthProblemsBannerGoesWhenTheProblemEndsAndShowsAgainWhenItReturns) {
    using OrvoUI::Model::LiveBannerKind;
    const auto lost = CaptureCondition::systemAudioUnavailable();
    struct Step {
        const char* what;
        std::optional<CaptureCondition> health;
        std::optional<CaptureCondition> reported;  // by the backend, before the tick
        std::optional<LiveBannerKind> banner;
    };
    // The steps share one session, so each starts from the banner the last one left. In the fifth
    // the microphone's banner covers the one from health; when health turns good in the sixth,
    // only the health problem ends and the microphone's banner has to stay.
    const std::vector<Step> steps{
        {"lost", lost, {}, LiveBannerKind::silent},
        {"still lost", lost, {}, LiveBannerKind::silent},
        {"back", {}, {}, std::nullopt},
        {"lost again", lost, {}, LiveBannerKind::silent},
        {"the microphone's banner over it", lost, CaptureCondition::microphoneLost(),
         LiveBannerKind::micDenied},
        {"back under the microphone's banner", {}, {}, LiveBannerKind::micDenied},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        tickWith(step.reported, step.health);
        EXPECT_EQ(session.banner(), step.banner);
        EXPECT_EQ(session.state(), OrvoUI::Model::LiveState::recording);
    }
    // The kind micDenied alone does not tell that the microphone stopped, so the title is checked
    // as well. The assertion guards the access to it.
    ASSERT_TRUE(session.bannerText());
    EXPECT_EQ(session.bannerText()->title, "The microphone stopped");
}

// Both sources away, in either order: the banner says that nothing is
// recorded, and as each source comes back the one still away is told.
TEST_F(ProgressSaves, NeitherSourceSendingIsToldAndEachSourceBackTellsTheOtherStillAway) {
    using OrvoUI::Model::LiveBannerKind;
    const auto nothing = CaptureCondition::nothingRecorded();
    const auto noSystemAudio = CaptureCondition::systemAudioUnavailable();
    struct Step {
        const char* what;
        std::optional<CaptureCondition> reported;  // by the backend, before the tick
        std::optional<CaptureCondition> health;
        std::optional<LiveBannerKind> banner;
        const char* title;  // of the banner shown; "" for none
    };
    // The two sources are told in different ways. A lost microphone is reported once and holds
    // until it is reported restored; the system audio is read from the health at each tick. So
    // "the system audio back" has both fields empty and still shows the microphone's banner, and
    // only the last row, with the microphone restored and good health, shows none.
    const std::vector<Step> steps{
        {"the microphone goes",
         CaptureCondition::microphoneLost(),
         {},
         LiveBannerKind::micDenied,
         "The microphone stopped"},
        {"the sound server too",
         {},
         nothing,
         LiveBannerKind::nothingRecorded,
         "Nothing is being recorded"},
        {"still both", {}, nothing, LiveBannerKind::nothingRecorded, "Nothing is being recorded"},
        {"the system audio back", {}, {}, LiveBannerKind::micDenied, "The microphone stopped"},
        {"away again", {}, nothing, LiveBannerKind::nothingRecorded, "Nothing is being recorded"},
        {"the microphone back", CaptureCondition::microphoneRestored(), noSystemAudio,
         LiveBannerKind::silent, "No system audio"},
        {"the microphone away again", CaptureCondition::microphoneLost(), nothing,
         LiveBannerKind::nothingRecorded, "Nothing is being recorded"},
        {"the microphone back again", CaptureCondition::microphoneRestored(), noSystemAudio,
         LiveBannerKind::silent, "No system audio"},
        {"all back", {}, {}, std::nullopt, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        tickWith(step.reported, step.health);
        EXPECT_EQ(session.banner(), step.banner);
        // The empty title in the last row stands for no banner text, so the check also works when
        // there is nothing to read.
        EXPECT_EQ(session.bannerText() ? session.bannerText()->title : "", step.title);
        EXPECT_EQ(session.state(), OrvoUI::Model::LiveState::recording);
    }
}

TEST(RecordingOnThePipeline, ARecordingOfTwoFilesThroughTheRealRunnerStoresItsLines) {
    platform::testing::TemporaryFolder folder("capture-run");
    // The two tones do not overlap: the user's sounds from 0.5 to 1.5 seconds, the other side's
    // from 2.0 to 3.2. Each should become one line, in that order.
    OrvoAudio::AudioFileDecoder::writeWAV(orvo_test::tones(4.0, {{0.5, 1.5, 0.3f}}), 16000,
                                          folder / "me.wav");
    OrvoAudio::AudioFileDecoder::writeWAV(orvo_test::tones(4.0, {{2.0, 3.2, orvo_test::loud}}),
                                          16000, folder / "others.wav");
    SessionRig rig;
    auto recorder = std::make_shared<RecordingRecorder>();
    rig.session->setRecorder(recorder);
    // Puts the real runner in place of the rig's own pipeline, so the lines come from the audio
    // and not from scripted events.
    rig.session->setRunPipeline([](const OrvoPipeline::PipelineRunner& runner,
                                   std::stop_token stop) { return runner.run(std::move(stop)); });
    auto transcriber = std::make_shared<orvo_test::NamingTranscriber>();
    // Set before the start, because the backend gets its components then. Both sources share one
    // test clock and read as fast as possible, so the four seconds of audio need no real waiting.
    rig.prepareBackend = [&](ScriptedBackend& backend) {
        auto clock = std::make_shared<OrvoAudio::TestClock>();
        backend.components.sources = {
            std::make_shared<OrvoAudio::FileAudioSource>(
                folder / "me.wav", Track::me, OrvoAudio::Pacing::asFastAsPossible(), 1600, clock),
            std::make_shared<OrvoAudio::FileAudioSource>(folder / "others.wav", Track::others,
                                                         OrvoAudio::Pacing::asFastAsPossible(),
                                                         1600, clock)};
        backend.components.makeVAD = [](Track) { return std::make_shared<orvo_test::EnergyVAD>(); };
        backend.components.transcriber = transcriber;
        // With the front end off, the tones reach the voice detection as written.
        backend.components.config.frontEnd = OrvoPipeline::FrontEnd::off();
    };
    rig.session->start();
    // The files end by themselves, and with them the run.
    rig.joinThreads();
    rig.executor->drain();
    EXPECT_EQ(rig.session->state(), OrvoUI::Model::LiveState::idle);
    const auto finish = recorder->named("finish");
    ASSERT_EQ(finish.size(), 1u);
    ASSERT_EQ(finish[0].lines.size(), 2u);
    EXPECT_EQ(finish[0].lines[0].speakerID, "me");
    EXPECT_EQ(finish[0].lines[0].source, OrvoUI::Model::Track::me);
    EXPECT_EQ(finish[0].lines[1].source, OrvoUI::Model::Track::others);
    // The bounds lie between the tones: the user's begins at 0.5, below 1.0, and the other side's
    // at 2.0, above 1.5.
    EXPECT_LT(finish[0].lines[0].startSeconds.value_or(-1), 1.0);
    EXPECT_GT(finish[0].lines[1].startSeconds.value_or(-1), 1.5);
    EXPECT_EQ(recorder->named("begin").size(), 1u);
}

TEST(AudioOnlySaves, ARunWithoutModelsKeepsItsMeetingAndAudioAndQueuesTheTranscript) {
    platform::testing::TemporaryFolder folder{"capture-audio-only"};
    SessionRig rig;
    auto recorder = std::make_shared<RecordingRecorder>();
    recorder->audioRoot = folder.path();
    rig.session->setRecorder(recorder);
    // A track that runs until the test ends it, as the devices would.
    auto track = std::make_shared<LiveAudioSource>(Track::me, 16000, 0.1, 45);
    rig.prepareBackend = [track](ScriptedBackend& backend) {
        // The backend refuses for want of a model but offers audio only, so the session records
        // with neither a condition nor a banner.
        backend.refuse = CaptureCondition::modelMissing({"mlx-community/Qwen3-ASR"});
        backend.components.audioOnly = true;
        backend.components.sources = {track};
    };
    rig.session->start();
    EXPECT_EQ(rig.session->state(), OrvoUI::Model::LiveState::recording);
    EXPECT_TRUE(rig.session->isAudioOnly());
    EXPECT_TRUE(rig.session->conditions().empty());
    EXPECT_FALSE(rig.session->banner());
    ASSERT_TRUE(rig.backend().audio);
    const auto planned = rig.backend().audio->directory().filename().string();

    // Preparing ends through work that reaches the executor at a time the test cannot tell, so
    // each poll runs the queue before it looks.
    ASSERT_TRUE(platform::testing::eventually([&] {
        rig.executor->runQueued();
        return !rig.session->isPreparing();
    }));
    // Here the meeting is made without waiting for a line, since none will come. The transcript is
    // queued where a run with models would sync its lines.
    EXPECT_EQ(names(recorder->calls),
              (std::vector<std::string>{"begin", "audio", "queue", "progress"}));
    EXPECT_EQ(recorder->calls[0].meetingID, planned);
    EXPECT_EQ(rig.session->recordedMeetingID(), planned);
    rig.executor->advance(3);

    // The source has to end before the run can; it would otherwise go on as a device does.
    track->finish();
    rig.runToEnd(rig.session->finish());
    EXPECT_EQ(rig.session->state(), OrvoUI::Model::LiveState::idle);
    const auto finish = recorder->named("finish");
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_TRUE(finish[0].lines.empty());
    EXPECT_EQ(finish[0].duration, 3);
    EXPECT_EQ(names(recorder->calls).back(), "audio") << "the closed files are registered";
    // Two files are registered although there is only one source.
    EXPECT_EQ(recorder->calls.back().files.size(), 2u);
    // A run with models that heard no line has its audio discarded. Here the queued transcript
    // still needs the audio, so an empty list of lines must not remove it.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / planned)) << "the audio is kept";
    // Finishing does not queue the transcript a second time.
    EXPECT_EQ(recorder->named("queue").size(), 1u);
}

}  // namespace
}  // namespace OrvoCapture::testing
