// What the live session does with the pipeline's events: the line being
// recognised, admitted and dropped lines, echoes between the tracks,
// revisions, display order and the speakers of a unified run.

#include "SessionRig.h"

#include <gtest/gtest.h>

namespace OrvoCapture::testing {
namespace {

using OrvoDomain::SpeakerLabel;
using OrvoDomain::Track;
using Event = OrvoPipeline::PipelineRunner::Event;

// Long enough to count as an echo when both tracks carry it; a very short phrase would be let
// through as ordinary repetition.
const std::string repeated = "we should ship the release on friday";

// Starts a session with a recording store for each test, so that both the visible lines and the
// calls to the store can be checked.
class LineAdmission : public ::testing::Test {
  protected:
    // The recorder is attached before the session starts, so that the run has a store from its
    // first line on.
    void SetUp() override {
        rig.session->setRecorder(recorder);
        rig.startReady();
    }
    // Sends the line in as a pipeline event, the same way in which partials and other events reach
    // the session.
    void line(OrvoDomain::TranscriptLine l) { rig.event(lineEvent(std::move(l))); }

    SessionRig rig;
    std::shared_ptr<RecordingRecorder> recorder = std::make_shared<RecordingRecorder>();
    // Must stay declared after `rig`: members are initialised in declaration order, and this
    // reference is taken from the rig's session.
    CaptureLiveSession& session = *rig.session;
};

TEST_F(LineAdmission, AMicrophoneEchoOfTheCallAudioIsDroppedForGood) {
    // The call audio arrives first and the microphone line overlaps it from 11 to 13, so the
    // second arrival is the one dropped.
    line(pipelineLine("o1", Track::others, 10, 13, repeated));
    line(pipelineLine("m1", Track::me, 11, 14, repeated));
    EXPECT_EQ(lineIDs(session.lines()), std::vector<std::string>{"o1"});
    // The dropped line is counted, and the count goes with a condition and a banner that tell the
    // user about the echo.
    EXPECT_EQ(session.echoLineCount(), 1);
    EXPECT_EQ(session.condition(), CaptureCondition::echo());
    EXPECT_EQ(session.banner(), OrvoUI::Model::LiveBannerKind::echo);
    // A later version of the dropped line changes nothing.
    line(pipelineLine("m1", Track::me, 11, 14, "something else entirely here", SpeakerLabel::me()));
    // The session remembers the dropped id. The new text is no echo and has a settled speaker, yet
    // it does not bring m1 back.
    EXPECT_EQ(lineIDs(session.lines()), std::vector<std::string>{"o1"});
    EXPECT_FALSE(session.isRecognizing());
}

TEST_F(LineAdmission, ASystemAudioLineRemovesTheMicrophoneLineItRepeatsAndTakesItsMarks) {
    // The opposite order of arrival: the microphone line is already shown and stored when the
    // original turns up, so it has to be taken back.
    line(pipelineLine("m1", Track::me, 10, 13, repeated, SpeakerLabel::me()));
    // The marks are set before the echo is found, so that the test can follow them from m1 to o1.
    session.toggleBookmark("m1");
    session.toggleHighlight("m1");
    const auto meeting = session.recordedMeetingID();
    ASSERT_TRUE(meeting) << "the first line made the meeting";
    line(pipelineLine("o1", Track::others, 11, 14, repeated));
    EXPECT_EQ(lineIDs(session.lines()), std::vector<std::string>{"o1"});
    EXPECT_EQ(session.echoLineCount(), 1);
    // The user's marks move to the line that stays; otherwise removing the echo would lose them.
    EXPECT_EQ(session.bookmarks(), std::set<std::string>{"o1"});
    EXPECT_EQ(session.highlights(), std::set<std::string>{"o1"});
    const auto removed = recorder->named("remove");
    // The store is told once, with the id of the removed line and the meeting it was stored under.
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].ids, std::vector<std::string>{"m1"});
    EXPECT_EQ(removed[0].meetingID, *meeting);
}

TEST(LineAdmissionWithoutMeeting, AnEchoOfALineNeverStoredCallsNoStore) {
    SessionRig rig;
    auto recorder = std::make_shared<RecordingRecorder>();
    // With begin refused there is no meeting row, so the lines exist in the session alone.
    recorder->refuseBegin = true;
    rig.session->setRecorder(recorder);
    rig.startReady();
    rig.event(lineEvent(pipelineLine("m1", Track::me, 10, 13, repeated, SpeakerLabel::me())));
    rig.event(lineEvent(pipelineLine("o1", Track::others, 11, 14, repeated)));
    EXPECT_EQ(rig.session->echoLineCount(), 1);
    // Nothing was stored, so there is nothing to remove, although the echo itself is still found
    // and counted.
    EXPECT_TRUE(recorder->named("remove").empty());
    EXPECT_EQ(recorder->named("begin").size(), 2u) << "each persist tries the row again";
}

TEST_F(LineAdmission, ARevisionWithoutASpeakerKeepsTheSettledOne) {
    // `stored` and `storedID` describe the speaker of the first version; `replaced` says whether a
    // revision without a speaker may take its place.
    struct Case {
        SpeakerLabel stored;
        std::optional<std::int64_t> storedID;
        bool replaced;
    };
    // A numbered speaker, the user, or an unknown label that has an id all count as settled. Only
    // the last case has neither label nor id, so there the revision loses nothing and is accepted.
    const std::vector<Case> cases = {
        {SpeakerLabel::speaker(2), std::nullopt, false},
        {SpeakerLabel::me(), std::nullopt, false},
        {SpeakerLabel::unknown(), 7, false},
        {SpeakerLabel::unknown(), std::nullopt, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = "l" + std::to_string(++n);
        // Each case starts ten seconds after the one before, so its line is the last in display
        // order and `back()` finds it.
        auto first = pipelineLine(id, Track::others, n * 10, n * 10 + 2, "the first version of it",
                                  c.stored);
        first.speakerId = c.storedID;
        line(first);
        line(pipelineLine(id, Track::others, n * 10, n * 10 + 2, "a revised version of it"));
        // The revision is refused as a whole: the old text stays along with the old speaker.
        EXPECT_EQ(session.lines().back().text,
                  c.replaced ? "a revised version of it" : "the first version of it")
            << "case " << n;
    }
}

TEST_F(LineAdmission, RevisedLinesAreNeverFilteredAndNewOnesAre) {
    line(pipelineLine("a", Track::me, 1, 2, "good morning and welcome to the meeting",
                      SpeakerLabel::me()));
    // A revision in a language the filter rejects stays as it came.
    line(pipelineLine("a", Track::me, 1, 2, "你好朋友们今天开会", SpeakerLabel::me()));
    ASSERT_EQ(session.lines().size(), 1u);
    // The line was admitted under this id before, so its new text is taken without asking the
    // language filter, and the filtered count stays at zero.
    EXPECT_EQ(session.lines()[0].text, "你好朋友们今天开会");
    EXPECT_EQ(session.filteredLineCount(), 0);

    // A new line in it is dropped and counted; its partial goes even so.
    rig.event({Event::Partial{Track::me, {3, 4}, "你好"}});
    // Makes sure that a partial exists, or the check after the dropped line would prove nothing.
    ASSERT_TRUE(session.partial());
    line(pipelineLine("b", Track::me, 3, 4, "你好朋友们今天开会", SpeakerLabel::me()));
    // Dropping the finished line must still clear its partial, or the words would stay on screen
    // with no line to follow.
    EXPECT_FALSE(session.partial());
    EXPECT_EQ(session.filteredLineCount(), 1);
    EXPECT_EQ(lineIDs(session.lines()), std::vector<std::string>{"a"});
    // The language would pass now, but id b was already refused and stays out, as with a dropped
    // echo.
    line(pipelineLine("b", Track::me, 3, 4, "now in plain english words", SpeakerLabel::me()));
    EXPECT_EQ(lineIDs(session.lines()), std::vector<std::string>{"a"}) << "dropped for good";
}

TEST_F(LineAdmission, LinesShowInStartOrderAndEqualStartsInArrivalOrder) {
    // The events come in the order b, c, a with starts 5, 5 and 1. Sorting moves a to the front
    // and leaves b before c, because b arrived first.
    line(pipelineLine("b", Track::me, 5, 6, "this is the second line of the meeting",
                      SpeakerLabel::me()));
    line(pipelineLine("c", Track::others, 5, 7, "this line starts at the same time as the second"));
    line(pipelineLine("a", Track::others, 1, 2, "this is the first line of the meeting"));
    const auto lines = session.lines();
    EXPECT_EQ(lineIDs(lines), (std::vector<std::string>{"a", "b", "c"}));
    const auto& first = lines[0];
    EXPECT_EQ(first.time, "00:00:01");
    // On the call track a line without a speaker label is shown under the shared key "others".
    EXPECT_EQ(first.speakerID, "others");
    EXPECT_EQ(first.source, OrvoUI::Model::Track::others);
    EXPECT_EQ(session.lines()[1].speakerID, "me");
}

TEST_F(LineAdmission, TheLineBeingRecognised) {
    // Without a partial, a partial event is the user's on the microphone.
    rig.event({Event::Partial{Track::me, {61.7, 63}, "so the [plan]"}});
    ASSERT_TRUE(session.partial());
    // The start of 61.7 seconds is cut to 00:01:01 and not rounded up. Square brackets in the text
    // become round ones, as in finished lines.
    EXPECT_EQ(*session.partial(), (OrvoUI::Model::PartialLine{"me", "00:01:01", "so the (plan)"}));
    // The segment goes to the recognizer: the words so far stay.
    rig.event({Event::Transcribing{Track::me, {61.7, 63}}});
    EXPECT_EQ(session.partial()->text, "so the (plan)");
    EXPECT_TRUE(session.isRecognizing());
    rig.event({Event::Transcribing{Track::others, {70, 71}}});
    // A segment on the other track replaces the partial. It has no words yet, so an ellipsis holds
    // the place.
    EXPECT_EQ(*session.partial(), (OrvoUI::Model::PartialLine{"others", "00:01:10", "\u2026"}));
    rig.event({Event::TranscriptionComplete{}});
    // Completion clears both the partial and the recognising state, even though no line came out
    // of the segment.
    EXPECT_FALSE(session.partial());
    EXPECT_FALSE(session.isRecognizing());
    rig.event({Event::Partial{Track::others, {80, 81}, "hi"}});
    EXPECT_EQ(session.partial()->speakerID, "pending");
}

TEST_F(LineAdmission, UnifiedLinesWithoutASpeakerArePendingUntilFifteenSecondsOfNewerAudio) {
    OrvoDomain::SpeakerIdentity ann;
    ann.id = 4;
    // The identities are handed over before the lines, so that id 4 is known when the second line
    // refers to it.
    rig.step(std::vector<OrvoDomain::SpeakerIdentity>{ann});
    line(pipelineLine("a", Track::others, 1, 3, "who said this one in the meeting"));
    auto withID = pipelineLine("b", Track::others, 4, 6, "Ann said this one in the meeting");
    withID.speakerId = 4;
    line(withID);
    EXPECT_EQ(session.lines()[0].speakerID, "pending");
    // The key comes from the order of appearance, not from the identity: id 4 is the first speaker
    // seen and becomes s1.
    EXPECT_EQ(session.lines()[1].speakerID, "s1");
    EXPECT_EQ(session.lines()[1].speakerUID, 4);
    line(pipelineLine("c", Track::others, 16, 18, "still within fifteen seconds"));
    // Line a ends at 3 and the newest audio at 18, exactly 15 seconds later, which is not yet
    // enough.
    EXPECT_EQ(session.lines()[0].speakerID, "pending");
    line(pipelineLine("d", Track::others, 17, 18.5, "now past fifteen seconds"));
    // The next line ends at 18.5, which is 15.5 seconds after the end of a, so the wait is over.
    // Line c ended at 18 and has only half a second of newer audio, so it is still pending.
    EXPECT_EQ(session.lines()[0].speakerID, "unknown");
    EXPECT_EQ(session.lines()[2].speakerID, "pending");
    ASSERT_EQ(session.roster().size(), 1u);
    EXPECT_EQ(session.roster()[0].key, "s1");
    const auto written = recorder->named("speakers:unified");
    ASSERT_FALSE(written.empty()) << "the roster reached the store";
    // The roster must be written to the meeting that holds the lines.
    EXPECT_EQ(written.back().meetingID, session.recordedMeetingID());
}

}  // namespace
}  // namespace OrvoCapture::testing
