// The recording lifecycle of the live session: start, the run's messages,
// conditions and banners, pause and resume, finish, restarts, and the
// session's observable state and its change handlers.

#include "SessionRig.h"

#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/ContractKit/LiveSessionContract.h"

#include "testing/LogCapture.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace OrvoCapture::testing {
namespace {

using OrvoDomain::Track;
using OrvoUI::Model::LiveBannerKind;
using OrvoUI::Model::LiveSession;
using OrvoUI::Model::LiveState;
using OrvoUI::Model::ContractKit::ChangeCounter;
using Topic = OrvoUI::Model::LiveSession::Topic;
using Mode = OrvoRuntime::ManualMainExecutor::BackgroundMode;

// Keeps only the text and the order of the lines, so a comparison ignores their ids, tracks and
// times.
std::vector<std::string> texts(const std::vector<OrvoUI::Model::TranscriptLine>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(line.text);
    return out;
}

// Two recordings run on one rig, both stopped by a microphone condition. The first run drains and
// returns; the second fails while it drains. Either way the recorder gets one finish per
// recording.
TEST(CaptureLiveSession, AFatalConditionFinishesTheRecordingAsAStopWouldWithItsLateLines) {
    SessionRig rig;
    // Separates the end of the run from the backend's finish, so the test can look at the session
    // while it is still draining. The run then ends only where the test says so.
    rig.runsEndWithBackend = false;
    auto recorder = std::make_shared<RecordingRecorder>();
    rig.session->setRecorder(recorder);
    // Set before the start, because the condition has to arrive while the backend prepares, ahead
    // of ready. It must still be listed once the recording runs.
    rig.prepareBackend = [](ScriptedBackend& backend) {
        backend.reportWhilePreparing = CaptureCondition::systemAudioUnavailable();
    };
    rig.startReady();
    EXPECT_EQ(rig.session->conditions(),
              std::vector<CaptureCondition>{CaptureCondition::systemAudioUnavailable()});
    EXPECT_EQ(rig.session->banner(), LiveBannerKind::silent);
    // Missing system audio is not fatal: it is listed and raises a banner, yet the recording goes
    // on.
    EXPECT_EQ(rig.session->state(), LiveState::recording);

    rig.event(lineEvent(pipelineLine("a", Track::me, 1, 2, "good morning everyone")));
    rig.event(lineEvent(pipelineLine("b", Track::others, 3, 4, "morning, shall we start")));
    ASSERT_EQ(rig.session->lines().size(), 2u);

    rig.backend().report(CaptureCondition::microphoneDenied());
    // A report takes effect only when the main queue runs, so the checks after a report need this
    // step first.
    rig.executor->runQueued();
    EXPECT_NE(rig.session->state(), LiveState::idle) << "its tracks drain first";
    EXPECT_TRUE(rig.session->isEndingByItself());
    // The backend has been told to finish although the session is not idle yet: the stop closes
    // the input first and waits for the run afterwards.
    EXPECT_EQ(rig.backend().calls.back(), "finish");
    EXPECT_EQ(rig.session->banner(), LiveBannerKind::micDenied);
    // Handing the meeting over at this point would leave out the lines that the run has still to
    // send.
    EXPECT_TRUE(recorder->named("finish").empty());

    // The run still holds a line of the audio heard before the stop; it
    // reaches the meeting, then the run returns what it sent.
    rig.event(lineEvent(pipelineLine("c", Track::me, 5, 6, "one late line")));
    // The order matters: the late line is sent before the run ends, joining waits until the run's
    // thread has posted its last messages, and only then does draining the queue handle them all.
    rig.run().endWithBackend();
    rig.joinThreads();
    rig.executor->drain();
    auto finishes = recorder->named("finish");
    // The condition asked for the stop and the run's end completed it; together they make one
    // finish, holding all three lines in the order they came.
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(texts(finishes[0].lines),
              (std::vector<std::string>{"good morning everyone", "morning, shall we start",
                                        "one late line"}));
    EXPECT_EQ(rig.session->state(), LiveState::idle);
    EXPECT_FALSE(rig.session->isEndingByItself());
    EXPECT_EQ(rig.executor->timerCount(), 0u) << "the ticker stopped";

    // A failure of the run while it drains ends it, once.
    rig.prepareBackend = nullptr;
    rig.startReady();
    rig.event(lineEvent(pipelineLine("d", Track::me, 1, 2, "second recording")));
    // Stops the second recording in the same draining way, so that the failure below meets a
    // session that is already ending by itself.
    rig.backend().report(CaptureCondition::microphoneFailed("The microphone could not start."));
    rig.executor->runQueued();
    ASSERT_TRUE(rig.session->isEndingByItself());
    rig.endRun(ScriptedRun::Fail{std::make_exception_ptr(
        CaptureFailure(CaptureCondition::pipelineFailed("Transcription stopped: disk full")))});
    // The latest condition wins: the run's failure now stands in front of the microphone failure
    // that began the stop.
    EXPECT_EQ(rig.session->condition(),
              CaptureCondition::pipelineFailed("Transcription stopped: disk full"));
    finishes = recorder->named("finish");
    // The count covers both recordings, one finish each. A third would mean that the failure had
    // finished the second recording again.
    ASSERT_EQ(finishes.size(), 2u);
    EXPECT_EQ(texts(finishes[1].lines), std::vector<std::string>{"second recording"});
}

// The same failure of a run is sent in two situations. While it is what ends the recording it is
// handled as a condition; after the end there is nothing left to stop, so it is only logged.
TEST(CaptureLiveSession, OnlyAFailureOfARunWhoseRecordingHadEndedIsLoggedAsDropped) {
    struct Case {
        const char* name;
        bool endedBefore;  // a failed pipeline ended the recording first
    };
    for (const Case& c : {Case{"the failure ends the recording", false},
                          Case{"the failure comes after the end", true}}) {
        SCOPED_TRACE(c.name);
        // Declared before the rig, so it captures from the rig's construction on and is destroyed
        // after it.
        platform::testing::LogCapture logs(platform::LogLevel::info);
        SessionRig rig;
        rig.runsEndWithBackend = false;
        auto recorder = std::make_shared<RecordingRecorder>();
        rig.session->setRecorder(recorder);
        rig.startReady();
        rig.event(lineEvent(pipelineLine("a", Track::me, 1, 2, "good morning everyone")));
        // Unlike a lost microphone, a failed pipeline does not wait for the run to drain: the
        // session is idle as soon as the report is handled, while the run is still alive. That gap
        // is what the second case needs.
        if (c.endedBefore) {
            rig.backend().report(CaptureCondition::pipelineFailed("Transcription stopped."));
            rig.executor->runQueued();
            ASSERT_EQ(rig.session->state(), LiveState::idle);
        }
        rig.endRun(ScriptedRun::Fail{std::make_exception_ptr(
            CaptureFailure(CaptureCondition::pipelineFailed("Transcription stopped: disk full")))});
        EXPECT_EQ(rig.session->state(), LiveState::idle);
        // Holds in both cases: a failure that arrives late must not finish the same recording a
        // second time.
        EXPECT_EQ(recorder->named("finish").size(), 1u);
        std::size_t dropped = 0;
        for (const auto& message : logs.messages(platform::appSubsystem, "capture"))
            dropped += message.find("failed after its recording ended") != std::string::npos;
        // The find result is added as 0 or 1, so this counts matching messages: none when the
        // failure itself ended the recording, exactly one when it came too late.
        EXPECT_EQ(dropped, c.endedBefore ? 1u : 0u);
    }
}

// Messages of a finished run can still be queued when the next run starts. The session has to tell
// the runs apart, or the old stream end would stop the new recording.
TEST(CaptureLiveSession, AnImmediateRestartIgnoresTheOldRunsMessagesAndStreamEnd) {
    SessionRig rig;
    rig.startReady();
    rig.event(lineEvent(pipelineLine("a", Track::me, 1, 2, "first recording line")));
    // The old run's last messages are still on their way when the next
    // recording starts.
    rig.backend().report(CaptureCondition::pipelineFailed("Transcription stopped: boom"));
    rig.executor->runQueued();
    ASSERT_EQ(rig.session->state(), LiveState::idle);
    // Kept to show below that the restart made a backend of its own instead of using this one
    // again.
    ScriptedBackend& oldBackend = rig.backend();
    rig.run().end(ScriptedRun::Step{lineEvent(pipelineLine("z", Track::me, 1, 2, "old run"))});
    rig.joinThreads();  // the old run has returned; its messages wait in the queue

    // The queue must not run between the join and this start. If it did, the old messages would be
    // handled while idle and the test would no longer cover the overlap.
    rig.session->start();
    ASSERT_NE(&rig.backend(), &oldBackend);
    ASSERT_TRUE(rig.run().waitStarted());
    // Handles the old run's leftovers together with the new run's ready. A session that mixed them
    // up would now show the line \"old run\" or be idle again.
    rig.executor->runQueued();
    EXPECT_EQ(rig.session->state(), LiveState::recording);
    // Also shows that the start cleared the first recording: neither its line nor its pipeline
    // failure is carried over.
    EXPECT_TRUE(rig.session->lines().empty());
    EXPECT_TRUE(rig.session->conditions().empty());
}

// Follows the finish through its stages: paused at once, idle when the run's last message is
// handled, and done only when the audio files have closed.
TEST(CaptureLiveSession, FinishReturnsAfterTheFinalMessageTheStreamEndAndTheAudioClose) {
    platform::testing::TemporaryFolder folder("capture-session");
    // Background work waits in this mode until it is released, which keeps the closing of the
    // audio files apart from the end of the run.
    SessionRig rig(Mode::held);
    auto recorder = std::make_shared<RecordingRecorder>();
    // Has to be set before the start: the recorder's folder is what gives the backend somewhere to
    // write its audio, as the check on the backend below expects.
    recorder->audioRoot = folder.path();
    rig.session->setRecorder(recorder);
    rig.startReady();
    ASSERT_TRUE(rig.backend().audio) << "the backend writes the track files";
    rig.event(lineEvent(pipelineLine("a", Track::me, 1, 2, "we are recording")));

    auto done = std::make_shared<bool>(false);
    // The flag is shared with the watcher, so it can be read at each stage without waiting for the
    // task. The returned task is kept for the whole test.
    auto watched = watchDone(rig.session->finish(), done);
    EXPECT_TRUE(rig.session->isFinishing());
    EXPECT_EQ(rig.session->state(), LiveState::paused);
    rig.joinThreads();
    // Runs the main queue only; the held background work stays where it is, so the session gets to
    // idle while the finish is still open.
    rig.executor->runQueued();
    EXPECT_EQ(rig.session->state(), LiveState::idle) << "the finished message was handled";
    EXPECT_FALSE(*done) << "the audio files are still closing";
    EXPECT_TRUE(recorder->named("audio").size() == 1u) << "only the registration at the start";

    // Lets the files close; the queue must run once more, because the finish resumes there and
    // then reports the closed files.
    rig.executor->releaseBackground();
    rig.executor->runQueued();
    EXPECT_TRUE(*done);
    EXPECT_FALSE(rig.session->isFinishing());
    const auto audio = recorder->named("audio");
    ASSERT_EQ(audio.size(), 2u);
    // The second call comes after the close and lists two files, whereas the first was made when
    // the recording began.
    EXPECT_EQ(audio[1].files.size(), 2u);
    // Once closed, the recording and its writers' threads are let go,
    // though the session keeps the finished close until the next one.
    const std::weak_ptr<MeetingAudioRecording> closed = rig.backend().audio;
    // Drops the backend's own reference. The weak pointer can only be expired if the session holds
    // no other one.
    rig.backend().audio.reset();
    EXPECT_TRUE(closed.expired());
}

TEST(CaptureLiveSession, StartPauseResumeAndFinishFollowTheState) {
    SessionRig rig;
    rig.startReady();
    // A second start must not replace the backend of a running recording, which the count of
    // backends would show.
    rig.session->start();
    EXPECT_EQ(rig.backends.size(), 1u) << "start while recording does nothing";

    rig.session->stop();
    EXPECT_EQ(rig.session->state(), LiveState::paused) << "stop pauses";
    EXPECT_EQ(rig.backend().calls.back(), "pause");
    rig.session->start();
    EXPECT_EQ(rig.session->state(), LiveState::paused) << "start only from idle";
    rig.session->resume();
    EXPECT_EQ(rig.session->state(), LiveState::recording);
    EXPECT_EQ(rig.backend().calls.back(), "resume");

    // The finish is asked for from paused here, so the state cannot show that it is under way;
    // only isFinishing does.
    rig.session->pause();
    auto watched = rig.session->finish();
    EXPECT_TRUE(rig.session->isFinishing());
    // Both calls would be ignored or obeyed depending on the state alone, and the state is paused,
    // from which a resume normally works. The finish under way has to block it.
    rig.session->start();
    rig.session->resume();
    EXPECT_EQ(rig.session->state(), LiveState::paused) << "finishing: neither resumes";
    // Joining comes before draining: messages posted by the run's thread after the queue had been
    // emptied would leave the session unfinished.
    rig.joinThreads();
    rig.executor->drain();
    EXPECT_EQ(rig.session->state(), LiveState::idle);
    EXPECT_FALSE(rig.session->isFinishing());

    // Finishing while idle returns at once.
    rig.runToEnd(rig.session->finish());
}

TEST(CaptureLiveSession, APreflightConditionKeepsTheSessionIdle) {
    SessionRig rig;
    rig.prepareBackend = [](ScriptedBackend& backend) {
        backend.refuse = CaptureCondition::microphoneDenied();
    };
    rig.session->start();
    // Checked without running the queue: a refusal by the preflight is known before start returns.
    EXPECT_EQ(rig.session->state(), LiveState::idle);
    EXPECT_EQ(rig.session->conditions(),
              std::vector<CaptureCondition>{CaptureCondition::microphoneDenied()});
    EXPECT_EQ(rig.session->banner(), LiveBannerKind::micDenied);
    EXPECT_TRUE(rig.session->lines().empty());
    // The settings are applied before the preflight. Nothing follows it, not even a finish,
    // because no preparation was begun.
    EXPECT_EQ(rig.backend().calls, (std::vector<std::string>{"apply", "preflight"}));
    // No ticker may be left behind by a start that was refused.
    EXPECT_EQ(rig.executor->timerCount(), 0u);
    // A finish after a refused start has no run to wait for and must still complete.
    rig.runToEnd(rig.session->finish());
    EXPECT_EQ(rig.session->state(), LiveState::idle);
}

TEST(CaptureLiveSession, RecordingTimeCountsFromReadyAndLeavesPausesOut) {
    SessionRig rig;
    // Preparation stays open until releasePrepare, so time can pass and calls can be made before
    // ready.
    rig.prepareBackend = [](ScriptedBackend& backend) { backend.holdPrepare = true; };
    rig.session->start();
    // Paused while still preparing: no time passes, and the ready that
    // comes meanwhile starts no clock.
    rig.session->pause();
    rig.executor->advance(5);
    EXPECT_EQ(rig.session->elapsedSeconds(), 0);
    EXPECT_TRUE(rig.session->isPreparing());
    rig.backend().releasePrepare();
    ASSERT_TRUE(rig.run().waitStarted());
    rig.executor->runQueued();
    // Ready ends the preparing even though the session is paused; the two are tracked apart.
    EXPECT_FALSE(rig.session->isPreparing());
    rig.executor->advance(5);
    EXPECT_EQ(rig.session->elapsedSeconds(), 0);

    // Ticks come every 0.1 s; the extra 0.05 s keeps the counts clear of
    // rounding.
    rig.session->resume();
    rig.executor->advance(3.15);
    EXPECT_EQ(rig.session->elapsedSeconds(), 3);
    rig.session->pause();
    EXPECT_EQ(rig.session->elapsedSeconds(), 3);
    rig.executor->advance(60);
    EXPECT_EQ(rig.session->elapsedSeconds(), 3);
    rig.session->resume();
    rig.executor->advance(2.15);
    // The two recorded stretches add up: 3.15 s and 2.15 s make 5.3 s, read as 5. A clock that
    // began anew would read 2, and one that counted the pause would read 65.
    EXPECT_EQ(rig.session->elapsedSeconds(), 5);
}

// The counterpart of the test above: the session is already recording again when ready comes, so
// ready itself has to start the clock.
TEST(CaptureLiveSession, AResumeWhilePreparingStartsTheClockOnlyAtReady) {
    SessionRig rig;
    rig.prepareBackend = [](ScriptedBackend& backend) { backend.holdPrepare = true; };
    rig.session->start();
    rig.session->pause();
    rig.session->resume();
    rig.executor->advance(4);
    // Resuming made the state right for counting, but the 4 s before ready are not recorded time.
    EXPECT_EQ(rig.session->elapsedSeconds(), 0);
    rig.backend().releasePrepare();
    ASSERT_TRUE(rig.run().waitStarted());
    rig.executor->runQueued();
    rig.executor->advance(2.15);
    // With the wait counted in, 4 s and 2.15 s would read 6.
    EXPECT_EQ(rig.session->elapsedSeconds(), 2);
}

TEST(CaptureLiveSession, ConditionsAreListedOnceInARowAndEachBannerShowsOncePerRecording) {
    SessionRig rig;
    rig.startReady();
    // The same condition twice running makes one entry, so a backend that repeats itself does not
    // fill the list.
    rig.backend().report(CaptureCondition::systemAudioUnavailable());
    rig.backend().report(CaptureCondition::systemAudioUnavailable());
    rig.executor->runQueued();
    EXPECT_EQ(rig.session->conditions().size(), 1u);
    // Takes the banner down but does not forget that this kind has been shown, which matters for
    // the third report.
    rig.session->setBanner(std::nullopt);  // dismissed
    rig.backend().report(CaptureCondition::echo());
    rig.backend().report(CaptureCondition::systemAudioUnavailable());
    rig.executor->runQueued();
    // The echo breaks the row, so the repeated condition is listed again: system audio, echo,
    // system audio.
    EXPECT_EQ(rig.session->conditions().size(), 3u);
    EXPECT_EQ(rig.session->condition(), CaptureCondition::systemAudioUnavailable());
    // The newest condition and the banner may differ: the list takes each change, while a kind of
    // banner shown once does not return by a mere repeat.
    EXPECT_EQ(rig.session->banner(), LiveBannerKind::echo) << "silent was shown already";
    EXPECT_EQ(rig.session->state(), LiveState::recording);
}

// The microphone's banner goes once it records again, whichever problem
// raised it, and comes back should the microphone fail again; another
// banner shown meanwhile stays.
TEST(CaptureLiveSession, AMicrophoneThatRecordsAgainTakesItsBannerDown) {
    // The problem raises the microphone banner, meanwhile is an optional second condition reported
    // before the microphone returns, and after is the banner expected then.
    struct Case {
        const char* name;
        CaptureCondition problem;
        std::optional<CaptureCondition> meanwhile;
        std::optional<LiveBannerKind> after;
    };
    // Different conditions lead to the same kind of banner, so taking it down cannot depend on
    // which of them was reported. The last row checks that a newer banner of another kind is
    // spared.
    const Case cases[] = {
        {"lost", CaptureCondition::microphoneLost(), std::nullopt, std::nullopt},
        {"switched on and could not start",
         CaptureCondition::microphoneUnavailable("The microphone could not start."), std::nullopt,
         std::nullopt},
        {"missing at the start", CaptureCondition::microphoneMissing("no microphone"), std::nullopt,
         std::nullopt},
        {"an echo shown since", CaptureCondition::microphoneMissing("no microphone"),
         CaptureCondition::echo(), LiveBannerKind::echo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig;
        rig.startReady();
        rig.backend().report(c.problem);
        rig.executor->runQueued();
        ASSERT_EQ(rig.session->banner(), LiveBannerKind::micDenied);
        // Left in the queue on purpose: it is handled in one go with the restored report that
        // follows, in that order.
        if (c.meanwhile) rig.backend().report(*c.meanwhile);
        rig.backend().report(CaptureCondition::microphoneRestored());
        rig.executor->runQueued();
        EXPECT_EQ(rig.session->banner(), c.after);
        EXPECT_EQ(rig.session->state(), LiveState::recording);
        // An exception to showing each banner once: after a recovery the same problem may raise it
        // again, in the last row even over the echo banner.
        rig.backend().report(c.problem);
        rig.executor->runQueued();
        EXPECT_EQ(rig.session->banner(), LiveBannerKind::micDenied);
        // The kind is the same in every row, so only the words tell which problem is meant, and
        // they must come from the latest one.
        EXPECT_EQ(rig.session->bannerText(),
                  (OrvoUI::Model::LiveBannerText{c.problem.title(), c.problem.message()}));
    }
}

TEST(CaptureLiveSession, TheBannerCarriesTheWordsOfTheConditionThatRaisedIt) {
    SessionRig rig;
    rig.startReady();
    // A recording without trouble has no banner and so no words.
    EXPECT_EQ(rig.session->bannerText(), std::nullopt);
    const CaptureCondition silent = CaptureCondition::systemAudioUnavailable();
    rig.backend().report(silent);
    rig.executor->runQueued();
    EXPECT_EQ(rig.session->bannerText(),
              (OrvoUI::Model::LiveBannerText{silent.title(), silent.message()}));
    rig.session->setBanner(std::nullopt);
    EXPECT_EQ(rig.session->bannerText(), std::nullopt) << "no banner, no words";
    // A kind set without a condition keeps the table's words.
    rig.session->setBanner(LiveBannerKind::offline);
    EXPECT_EQ(rig.session->bannerText(), std::nullopt);
}

// The notes all arrive in one list with the components at ready, and the session sorts them: the
// one about diarization explains a skipped speaker engine, the other belongs to the front end.
TEST(CaptureLiveSession, ReadyNotesSplitIntoSpeakerDiagnosticsAndFrontEndNotes) {
    SessionRig rig;
    rig.prepareBackend = [](ScriptedBackend& backend) {
        backend.components.frontEndNotes = {"unified diarization: speaker models missing",
                                            "Noise filter unavailable"};
    };
    rig.startReady();
    // The diarization note must not appear here as well; each note ends up in one place.
    EXPECT_EQ(rig.session->frontEndNotes(), std::vector<std::string>{"Noise filter unavailable"});
    const auto diagnostics = rig.session->speakerDiagnostics();
    ASSERT_TRUE(diagnostics);
    EXPECT_EQ(diagnostics->skipped,
              std::vector<std::string>{"unified diarization: speaker models missing"});
    // With the unified engine skipped, the diagnostics name the hybrid one.
    EXPECT_EQ(diagnostics->engine, OrvoUI::Model::SpeakerEngine::hybrid);
    EXPECT_FALSE(diagnostics->unifiedRan);
}

TEST(CaptureLiveSession, FailuresOfPreparationAndOfTheRunBecomeFailedConditions) {
    {
        SessionRig rig;
        rig.prepareBackend = [](ScriptedBackend& backend) {
            // Preparation fails after the preflight has passed, so unlike a refusal this comes
            // through the run and needs the join and the drain below.
            backend.failure = CaptureCondition::microphoneDenied();
        };
        rig.session->start();
        rig.joinThreads();
        rig.executor->drain();
        EXPECT_EQ(rig.session->state(), LiveState::idle);
        EXPECT_EQ(rig.session->condition(), CaptureCondition::microphoneDenied());
        // A backend that failed to prepare is still told to finish, so whatever it had opened can
        // be closed.
        EXPECT_EQ(rig.backend().calls.back(), "finish");
    }
    {
        SessionRig rig;
        rig.startReady();
        // A plain exception carries no condition of its own. Its text is put behind
        // \"Transcription stopped: \", while a CaptureFailure keeps the condition it brings.
        rig.endRun(ScriptedRun::Fail{std::make_exception_ptr(std::runtime_error("not ready"))});
        EXPECT_EQ(rig.session->state(), LiveState::idle);
        EXPECT_EQ(rig.session->condition(),
                  CaptureCondition::pipelineFailed("Transcription stopped: not ready"));
    }
}

TEST(CaptureLiveSession, BookmarksOfLinesAndOfMoments) {
    SessionRig rig;
    rig.startReady();
    // There is no line yet, so the bookmark falls on the moment, in whole seconds: 7.15 becomes 7.
    rig.executor->advance(7.15);
    rig.session->bookmarkNow();
    EXPECT_EQ(rig.session->momentBookmarks(), std::vector<std::int64_t>{7});
    EXPECT_TRUE(rig.session->bookmarks().empty());

    rig.event(lineEvent(pipelineLine("a", Track::me, 1, 2, "a line to mark")));
    ChangeCounter<LiveSession> changes(*rig.session);
    // With a line present, its id is marked instead. Two calls leave the mark in place, so this is
    // not a toggle, and each call is announced.
    rig.session->bookmarkNow();
    rig.session->bookmarkNow();
    EXPECT_EQ(rig.session->bookmarks(), std::set<std::string>{"a"});
    EXPECT_EQ(changes.of(Topic::bookmarks), 2u) << "an insertion in place is announced";
    // Highlights do toggle: the second call takes away what the first one added.
    rig.session->toggleHighlight("x");
    rig.session->toggleHighlight("x");
    EXPECT_TRUE(rig.session->highlights().empty());
}

// Each setter must stay silent for an equal value, or observers would do work for nothing, and
// must announce a real change one time.
TEST(CaptureLiveSession, EqualAssignmentsAreSilentAndChangesAnnouncedOnce) {
    SessionRig rig;
    ChangeCounter<LiveSession> changes(*rig.session);
    // The first function assigns the value already held, the second a different one. The second is
    // run twice, so its repeat becomes an equal assignment too.
    struct Case {
        Topic topic;
        std::function<void()> same;
        std::function<void()> other;
    };
    auto& s = *rig.session;
    // Rows that assign a literal in the first function depend on the session's defaults: AI off,
    // speakers in background on, models kept loaded, no glossary. A changed default has to be
    // changed here as well.
    const std::vector<Case> cases = {
        {Topic::title, [&] { s.setTitle(s.title()); }, [&] { s.setTitle("Other"); }},
        {Topic::aiEnabled, [&] { s.setAIEnabled(false); }, [&] { s.setAIEnabled(true); }},
        {Topic::summaryState, [&] { s.setSummaryState(s.summaryState()); },
         [&] { s.setSummaryState(OrvoUI::Model::LiveSummaryState::error); }},
        {Topic::sources, [&] { s.setSources(s.sources()); },
         [&] {
             s.setSources({true, false});
         }},
        {Topic::allowedLanguages, [&] { s.setAllowedLanguages(s.allowedLanguages()); },
         [&] { s.setAllowedLanguages({OrvoUI::Model::SpokenLanguage::en}); }},
        {Topic::frontEnd, [&] { s.setFrontEnd(s.frontEnd()); },
         [&] {
             auto frontEnd = s.frontEnd();
             frontEnd.dropBackground = true;
             s.setFrontEnd(frontEnd);
         }},
        {Topic::glossaryTerms, [&] { s.setGlossaryTerms({}); },
         [&] { s.setGlossaryTerms({"Orvo"}); }},
        {Topic::speakersInBackground, [&] { s.setSpeakersInBackground(true); },
         [&] { s.setSpeakersInBackground(false); }},
        {Topic::keepsModelsLoaded, [&] { s.setKeepsModelsLoaded(true); },
         [&] { s.setKeepsModelsLoaded(false); }},
        {Topic::speakerNames, [&] { s.setSpeakerOverrides({}); },
         [&] {
             s.setSpeakerOverrides({.names = {{"s1", "Ann"}}});
         }},
        {Topic::banner, [&] { s.setBanner(std::nullopt); },
         [&] { s.setBanner(LiveBannerKind::echo); }},
    };
    for (const auto& c : cases) {
        // Each row starts from zero, since all rows share one session and one counter.
        changes.reset();
        c.same();
        // The total covers all topics, so an equal assignment may not announce anything else
        // either. The later checks look at the row's own topic only.
        EXPECT_EQ(changes.total(), 0u) << "topic " << int(c.topic);
        c.other();
        EXPECT_EQ(changes.of(c.topic), 1u) << "topic " << int(c.topic);
        c.other();
        EXPECT_EQ(changes.of(c.topic), 1u) << "topic " << int(c.topic);
    }
}

TEST(CaptureLiveSession, CaptureChoicesReachTheHeldBackend) {
    SessionRig rig;
    rig.startReady();
    auto& backend = rig.backend();
    // The start applied the settings once; every count below builds on this one.
    ASSERT_EQ(backend.applied.size(), 1u);
    rig.session->setSources({false, false});
    EXPECT_EQ(backend.applied.size(), 1u) << "neither source reaches no backend";
    rig.session->setSources({true, false});
    ASSERT_EQ(backend.applied.size(), 2u);
    EXPECT_EQ(backend.applied.back().sources, (OrvoUI::Model::CaptureSources{true, false}));
    rig.session->setGlossaryTerms({"Orvo", "e-KYC"});
    rig.session->setSpeakersInBackground(false);
    // One call for the glossary and one for the speakers, on top of two: choices are passed on one
    // by one, each with the full settings.
    ASSERT_EQ(backend.applied.size(), 4u);
    EXPECT_EQ(backend.applied.back().glossary, (std::vector<std::string>{"Orvo", "e-KYC"}));
    EXPECT_FALSE(backend.applied.back().speakersInBackground);
    rig.session->setAllowedLanguages({OrvoUI::Model::SpokenLanguage::vi});
    EXPECT_EQ(backend.applied.size(), 4u) << "the language hint waits for the next settings";
    auto frontEnd = rig.session->frontEnd();
    frontEnd.echoCancellation = false;
    rig.session->setFrontEnd(frontEnd);
    // The front end change is what sends the settings, and the language chosen earlier travels
    // with it.
    ASSERT_EQ(backend.applied.size(), 5u);
    EXPECT_EQ(backend.applied.back().languageHint, "Vietnamese");

    // With neither source chosen, the next recording asks for both.
    rig.runToEnd(rig.session->finish());
    rig.session->setSources({false, false});
    rig.startReady();
    // Reads the new recording's backend, and its first settings, which are the ones it was started
    // with.
    EXPECT_EQ(rig.backend().applied.front().sources, OrvoUI::Model::CaptureSources::both());
}

TEST(CaptureLiveSession, TurningAIOnOrOffDuringARecordingSetsTheSummaryState) {
    SessionRig rig;
    auto recorder = std::make_shared<RecordingRecorder>();
    rig.session->setRecorder(recorder);
    // The choice is kept for the coming recording, but the recorder has nothing to attach it to
    // until a meeting exists.
    rig.session->setAIEnabled(true);
    EXPECT_TRUE(recorder->named("ai").empty()) << "no meeting yet";
    rig.startReady();
    EXPECT_EQ(rig.session->summaryState(), OrvoUI::Model::LiveSummaryState::waiting);
    // The recording runs but has no line, so there is still no meeting: the summary state changes
    // and the recorder is not told.
    rig.session->setAIEnabled(false);
    EXPECT_EQ(rig.session->summaryState(), OrvoUI::Model::LiveSummaryState::off);
    rig.event(lineEvent(pipelineLine("a", Track::me, 1, 2, "now there is a meeting")));
    rig.session->setAIEnabled(true);
    EXPECT_EQ(rig.session->summaryState(), OrvoUI::Model::LiveSummaryState::waiting);
    // Only the last of the three changes came after the first line, which is what creates the
    // meeting.
    EXPECT_EQ(recorder->named("ai").size(), 1u);
}

// After a recording the flag goes back to the new meetings' default, and
// the session still names the meeting it stored until the next start: that
// meeting keeps what the user chose while recording it.
TEST(CaptureLiveSession, TheFlagBetweenRecordingsLeavesTheLastMeetingAlone) {
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "turned on while recording" : "turned off while recording");
        SessionRig rig;
        auto recorder = std::make_shared<RecordingRecorder>();
        rig.session->setRecorder(recorder);
        // Starts from the opposite value, so that the choice made while recording is a real change
        // in both rounds.
        rig.session->setAIEnabled(!chosen);
        rig.startReady();
        rig.event(lineEvent(pipelineLine("a", Track::me, 1, 2, "a stored line")));
        // A copy, taken after the first line: before it the id is empty and could not be read.
        const std::string meeting = *rig.session->recordedMeetingID();
        rig.session->setAIEnabled(chosen);
        ASSERT_EQ(recorder->named("ai").size(), 1u);
        EXPECT_EQ(recorder->named("ai").front().meetingID, meeting);
        rig.runToEnd(rig.session->finish());

        // Both values are set, so at least one is a real change whichever default the flag went
        // back to. Neither may reach the stored meeting.
        rig.session->setAIEnabled(!chosen);
        rig.session->setAIEnabled(chosen);
        EXPECT_EQ(recorder->named("ai").size(), 1u);
    }
}

TEST(CaptureLiveSession, TitlesFollowTheTitleRules) {
    SessionRig rig;
    auto recorder = std::make_shared<RecordingRecorder>();
    rig.session->setRecorder(recorder);
    // A title given at construction stands at the first start.
    rig.startReady();
    EXPECT_EQ(rig.session->title(), "Stand-up");
    rig.event(lineEvent(pipelineLine("a", Track::me, 1, 2, "first meeting line")));
    const std::string first = *rig.session->recordedMeetingID();
    rig.session->setTitle("Renamed while recording");
    // A rename is sent to the recorder at once as progress; it does not wait for the next line or
    // the finish.
    EXPECT_EQ(recorder->calls.back().name, "progress");
    EXPECT_EQ(recorder->calls.back().title, "Renamed while recording");
    rig.runToEnd(rig.session->finish());

    // The next start takes a fresh automatic title and sends the first
    // meeting nothing more.
    const auto callsBefore = recorder->calls.size();
    rig.startReady();
    // The constructed title served for one recording only, so the numbering of automatic titles
    // begins here.
    EXPECT_EQ(rig.session->title(), "Auto 1");
    // Looks only at the calls made since the first meeting finished, and names the call that
    // breaks the rule.
    for (std::size_t i = callsBefore; i < recorder->calls.size(); ++i)
        EXPECT_NE(recorder->calls[i].meetingID, first) << recorder->calls[i].name;
    // The start lets go of the previous id, and without a line there is no new meeting to name.
    EXPECT_FALSE(rig.session->recordedMeetingID());
    rig.runToEnd(rig.session->finish());

    // A title typed while idle survives the next start.
    rig.session->setTitle("Planning");
    rig.startReady();
    EXPECT_EQ(rig.session->title(), "Planning");
    rig.runToEnd(rig.session->finish());
    rig.startReady();
    // The typed title also lasts for one recording. It used up no automatic number, so 2 follows
    // 1.
    EXPECT_EQ(rig.session->title(), "Auto 2");
}

TEST(CaptureLiveSession, TheLevelsReadZeroUnlessRecording) {
    SessionRig rig;
    rig.prepareBackend = [](ScriptedBackend& backend) { backend.levelsNow = {1, 1}; };
    rig.startReady();
    // Lets one tick of 0.1 s pass before the levels are read.
    rig.executor->advance(0.15);
    EXPECT_EQ(rig.session->levels(), (OrvoUI::Model::InputLevels{1, 1}));
    rig.session->pause();
    // The backend would still give 1 and 1, so the zeros come from the session.
    EXPECT_EQ(rig.session->levels(), OrvoUI::Model::InputLevels{});
}

// Follows the loads of a warm-up through a recording. While a run uses the models nothing is
// loaded; a change of language made meanwhile is caught up on when the run's stream ends.
TEST(CaptureLiveSession, ARecordingHoldsTheWarmedModelsUntilItsRunsMessagesEnd) {
    SessionRig rig;
    auto noted = std::make_shared<std::vector<std::optional<std::string>>>();
    // A reference to the shared list, so loads noted later show up here without reading it again.
    const auto& loads = *noted;
    SpeechModelWarmup::Loader loader = notingLoader(noted);
    auto warmup = std::make_shared<SpeechModelWarmup>(*rig.executor, loader);
    rig.session->setWarmup(warmup);
    ChangeCounter<LiveSession> changes(*rig.session);
    EXPECT_EQ(rig.session->speechModels(), OrvoUI::Model::SpeechModelState::notLoaded());

    rig.session->preloadModels();
    // Loading goes through the executor, so the state is ready only after the queue has been
    // worked off.
    rig.executor->drain();
    EXPECT_EQ(rig.session->speechModels(), OrvoUI::Model::SpeechModelState::ready());
    EXPECT_GE(changes.of(Topic::speechModels), 1u);
    rig.session->setAllowedLanguages({OrvoUI::Model::SpokenLanguage::en});
    rig.executor->drain();
    EXPECT_EQ(loads, (std::vector<std::optional<std::string>>{std::nullopt, "English"}))
        << "kept loaded: warmed again for the new hint";

    rig.startReady();
    EXPECT_TRUE(warmup->isInUse());
    auto frontEnd = rig.session->frontEnd();
    frontEnd.noiseFilter = OrvoUI::Model::NoiseFilter::deepFilterNet;
    rig.session->setFrontEnd(frontEnd);
    EXPECT_EQ(warmup->frontEnd(), frontEnd) << "the front end reaches the warm-up at once";
    rig.session->setAllowedLanguages({OrvoUI::Model::SpokenLanguage::vi});
    rig.runToEnd(rig.session->finish());
    EXPECT_FALSE(warmup->isInUse()) << "the run's stream ended";
    // The loads so far are no hint, English and Vietnamese. Changing the front end and the
    // language while recording led to a single load, made after the end.
    EXPECT_EQ(loads.size(), 3u) << "no load while the recording held the models";
    EXPECT_EQ(loads.back(), "Vietnamese");

    changes.reset();
    rig.session->setKeepsModelsLoaded(false);
    // The session passes the choice on, so the warm-up and the session must agree.
    EXPECT_FALSE(warmup->keepLoaded());
    EXPECT_FALSE(rig.session->keepsModelsLoaded());
    EXPECT_EQ(changes.of(Topic::keepsModelsLoaded), 1u);
}

// The conformance suite of every LiveSession.
struct CaptureSessionFactory {
    static OrvoUI::Model::ContractKit::LiveSessionSubject make() {
        auto rig = std::make_shared<SessionRig>();
        // Points at the session but shares ownership of the rig, so whoever holds the session
        // keeps its executor and backends alive too.
        std::shared_ptr<LiveSession> session(rig, rig->session.get());
        // The suite knows nothing of the rig: it gets the session, a way to run a task to its end
        // on the rig's executor, and the rig itself to keep.
        return {session,
                [rig](QCoro::Task<void> task) { rig->executor->runUntilDone(std::move(task)); },
                rig};
    }
};

}  // namespace
}  // namespace OrvoCapture::testing

namespace OrvoUI::Model::ContractKit {
// The macro builds identifiers from the suite's name, so the name cannot be qualified and the call
// has to stand in the namespace that declares the suite.
INSTANTIATE_TYPED_TEST_SUITE_P(Capture, LiveSessionContract,
                               ::testing::Types<OrvoCapture::testing::CaptureSessionFactory>);
// The prefix can be the same as above because the suite names differ. The factory makes a fresh
// rig at each call, so sessions share no state.
INSTANTIATE_TYPED_TEST_SUITE_P(Capture, RecordingLiveSessionContract,
                               ::testing::Types<OrvoCapture::testing::CaptureSessionFactory>);
}  // namespace OrvoUI::Model::ContractKit
