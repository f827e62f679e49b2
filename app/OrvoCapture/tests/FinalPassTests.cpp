// The final pass when a run returns: the outcome's lines filtered as live
// lines are, its speakers and room-voice mode, background voices removed,
// notes, and the marks kept on lines that still exist.

#include "SessionRig.h"

#include "OrvoCapture/AudioFrontEnd.h"

#include <gtest/gtest.h>

namespace OrvoCapture::testing {
namespace {

using OrvoDomain::SpeakerLabel;
using OrvoDomain::Track;
using OrvoPipeline::PipelineRunner;

// Runs a scripted session up to the end of its run. Tests feed live lines with line(), end the run
// with finishWith(), then compare the session with the calls the recorder kept.
class FinalPass : public ::testing::Test {
  protected:
    void SetUp() override {
        // The recorder and the backend hook are set before startReady, so that they are in place
        // when the session starts and its backend gets this fixture's gate.
        rig.session->setRecorder(recorder);
        rig.prepareBackend = [this](ScriptedBackend& backend) {
            backend.components.echoGate = gate;
        };
        rig.startReady();
    }
    void line(OrvoDomain::TranscriptLine l) { rig.event(lineEvent(std::move(l))); }
    // The state is checked here because the tests read the session straight after this call and
    // expect the outcome to be fully applied. A failed ASSERT leaves only this helper, not the
    // calling test.
    void finishWith(PipelineRunner::Result result) {
        rig.endRun(ScriptedRun::Finish{std::move(result)});
        ASSERT_EQ(session.state(), OrvoUI::Model::LiveState::idle);
    }
    // ASSERT needs a void function, so the count is an EXPECT and an empty list gives a blank Call
    // instead of reading past the end.
    RecordingRecorder::Call finished() const {
        const auto calls = recorder->named("finish");
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? RecordingRecorder::Call{} : calls.back();
    }

    SessionRig rig;
    std::shared_ptr<RecordingRecorder> recorder = std::make_shared<RecordingRecorder>();
    std::shared_ptr<EchoReferenceGate> gate = std::make_shared<EchoReferenceGate>();
    // Members are initialised in the order they are declared, so this reference has to stay below
    // rig.
    CaptureLiveSession& session = *rig.session;
};

// Live, "a" is accepted as English and "z" is filtered out, which makes the count 1. The outcome
// then repeats both with the same IDs and adds "n" and "b".
TEST_F(FinalPass, TheOutcomeLinesAreFilteredAsLiveLinesWithoutUndoingLiveDecisions) {
    line(pipelineLine("a", Track::me, 1, 3, "good morning and welcome to the meeting",
                      SpeakerLabel::me()));
    line(pipelineLine("z", Track::me, 4, 5, "你好朋友们今天开会", SpeakerLabel::me()));
    ASSERT_EQ(session.filteredLineCount(), 1);

    PipelineRunner::Result result;
    // The final text of "a" reads as another allowed language; "z" gets a
    // speaker; "n" is new and in no allowed language.
    result.lines = {
        pipelineLine("a", Track::me, 1, 3, "chào mọi người, chúng ta bắt đầu cuộc họp nhé",
                     SpeakerLabel::me()),
        pipelineLine("z", Track::me, 4, 5, "你好朋友们今天开会", SpeakerLabel::me()),
        pipelineLine("n", Track::others, 6, 7, "こんにちは皆さん今日の会議です",
                     SpeakerLabel::speaker(1)),
        pipelineLine("b", Track::others, 8, 9, "thank you all for joining the meeting",
                     SpeakerLabel::speaker(1)),
    };
    finishWith(result);
    EXPECT_EQ(lineIDs(session.lines()), (std::vector<std::string>{"a", "b"}));
    // "z" was counted live and is not counted again; "n" adds one, so 1 + 1 = 2.
    EXPECT_EQ(session.filteredLineCount(), 2);
    EXPECT_EQ(session.lines()[0].language, OrvoUI::Model::LineLanguage::en)
        << "the language decided live stands";
    EXPECT_EQ(session.lines()[1].speakerID, "s1");
    EXPECT_EQ(lineIDs(finished().lines), (std::vector<std::string>{"a", "b"}));
}

// The gate passes audio through before the run ends, and the result carries the same pause note,
// which must still show only once. The speaker engine's note goes to the diagnostics and not to
// the notes for the user.
TEST_F(FinalPass, NotesArriveOnceAndTheEchoPauseNoteOnlyWhenTheRunCarriesIt) {
    gate->set(true, false);
    gate->passedThrough();
    PipelineRunner::Result result;
    result.frontEnd.skipped = {"Noise filter unavailable", EchoReferenceGate::pausedNote,
                               "Unified speaker engine unavailable"};
    finishWith(result);
    EXPECT_EQ(session.frontEndNotes(), (std::vector<std::string>{"Noise filter unavailable",
                                                                 EchoReferenceGate::pausedNote}));
    ASSERT_TRUE(session.speakerDiagnostics());
    EXPECT_EQ(session.speakerDiagnostics()->skipped,
              std::vector<std::string>{"Unified speaker engine unavailable"});
}

TEST_F(FinalPass, AUnifiedOutcomeKeepsTheUsersMergesInItsRoster) {
    auto first = pipelineLine("a", Track::others, 1, 2, "the first speaker talks here");
    first.speakerId = 4;
    auto second = pipelineLine("b", Track::others, 3, 4, "the second speaker talks here");
    second.speakerId = 5;
    OrvoDomain::SpeakerIdentity four, five;
    four.id = 4;
    five.id = 5;
    // The keys come from the order of the identities and not from their ids: 4 becomes "s1" and 5
    // becomes "s2".
    rig.step(std::vector<OrvoDomain::SpeakerIdentity>{four, five});
    line(first);
    line(second);
    // The merge reaches a line that is already shown: "b" changes from "s2" to "s1" at once.
    session.setSpeakerOverrides({.merged = {{"s2", "s1"}}});
    EXPECT_EQ(session.lines()[1].speakerID, "s1");

    PipelineRunner::Result result;
    result.unified = true;
    result.speakers = {four, five};
    // These lines still carry the raw ids 4 and 5, so the user's merge has to be applied again to
    // the outcome or "b" would fall back to "s2".
    result.lines = {first, second};
    finishWith(result);
    ASSERT_EQ(session.roster().size(), 2u);
    // The merged speaker keeps its own roster entry but points to "s1", so the roster still has
    // two entries.
    EXPECT_EQ(session.roster()[1].key, "s1");
    const auto rooms = recorder->named("roomVoices");
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].detail, "separate 0");
    EXPECT_FALSE(recorder->named("speakers:unified").empty());
    EXPECT_TRUE(recorder->named("speakers:hybrid").empty());
}

// The outcome is not unified here, so the mode of its front end decides: diarize is recorded as
// "separate", and the 0 matches the absence of background lines.
TEST_F(FinalPass, MicrophoneSpeakerModesGiveTheRoomVoiceMode) {
    PipelineRunner::Result result;
    result.frontEnd.micSpeakers = OrvoPipeline::MicSpeakers::Mode::diarize;
    line(pipelineLine("a", Track::me, 1, 3, "good morning and welcome to the meeting",
                      SpeakerLabel::me()));
    result.lines = {pipelineLine("a", Track::me, 1, 3, "good morning and welcome to the meeting",
                                 SpeakerLabel::me())};
    finishWith(result);
    const auto rooms = recorder->named("roomVoices");
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].detail, "separate 0");
}

// The result names two background lines, one shown live and one the session never saw. Both count,
// but only "a" is there to remove, and its bookmark goes with it.
TEST_F(FinalPass, BackgroundVoicesGoAndAnOutcomeWithoutLinesStillEnds) {
    line(pipelineLine("a", Track::me, 1, 3, "good morning and welcome to the meeting",
                      SpeakerLabel::me()));
    session.toggleBookmark("a");
    PipelineRunner::Result result;
    result.backgroundLines = {pipelineLine("a", Track::me, 1, 3, "", SpeakerLabel::me()),
                              pipelineLine("never-shown", Track::me, 5, 6, "")};
    finishWith(result);
    EXPECT_TRUE(session.lines().empty());
    EXPECT_EQ(session.backgroundLineCount(), 2);
    const auto removed = recorder->named("remove");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].ids, std::vector<std::string>{"a"}) << "only what was shown";
    const auto call = finished();
    EXPECT_TRUE(call.lines.empty());
    EXPECT_TRUE(call.bookmarks.empty());
    EXPECT_EQ(recorder->named("roomVoices")[0].detail, "me-only 2");
}

// Bookmarked "a" spans 1 to 3. "a1" shares 0.5 of that and "a2" shares 1.5, so the mark moves to
// "a2". "o" covers the whole span but is on the other track and does not compete. Highlighted "c"
// spans 10 to 11, where the outcome has nothing, so its mark is dropped.
TEST_F(FinalPass, MarksOnLinesTheOutcomeNoLongerHoldsMoveToTheLineThatOverlapsThemMost) {
    line(pipelineLine("a", Track::me, 1, 3, "good morning and welcome to the meeting",
                      SpeakerLabel::me()));
    line(pipelineLine("c", Track::me, 10, 11, "this line will disappear from the meeting",
                      SpeakerLabel::me()));
    session.toggleBookmark("a");
    session.toggleHighlight("c");
    PipelineRunner::Result result;
    result.lines = {
        pipelineLine("o", Track::others, 1, 3, "the call audio said something here"),
        pipelineLine("a1", Track::me, 0, 1.5, "good morning and welcome", SpeakerLabel::me()),
        pipelineLine("a2", Track::me, 1.5, 3.5, "to the meeting everyone", SpeakerLabel::me()),
    };
    finishWith(result);
    EXPECT_EQ(session.bookmarks(), std::set<std::string>{"a2"});
    EXPECT_TRUE(session.highlights().empty()) << "no line of its track overlaps it";
    // The recorder must get the moved marks as well, or the saved meeting would point at lines it
    // no longer holds.
    const auto call = finished();
    EXPECT_EQ(call.bookmarks, std::set<std::string>{"a2"});
    EXPECT_TRUE(call.highlights.empty());
}

}  // namespace
}  // namespace OrvoCapture::testing
