// The live summary loop on virtual time, with a summarizer whose replies
// the test gives: when updates start, what they send, how replies show,
// back-off, manual retries and replies that come too late.

#include "SessionRig.h"

#include <gtest/gtest.h>

#include <coroutine>

namespace OrvoCapture::testing {
namespace {

using OrvoDomain::SpeakerLabel;
using OrvoDomain::Track;
using OrvoUI::Model::LiveSummarySection;
using OrvoUI::Model::LiveSummaryState;
using OrvoUI::Model::LiveSummaryUpdate;

// Holds each update until the test answers it.
class HeldSummarizer final : public OrvoUI::Model::LiveSummarizer {
  public:
    double interval() const override { return 10; }
    // The lines are noted before the coroutine suspends, so the size of sent counts the update in
    // flight as well as those answered. reply_ is read only after the resume, when answer() has
    // filled it.
    QCoro::Task<LiveSummaryUpdate> update(
        std::vector<OrvoUI::Model::TranscriptLine> lines) override {
        sent.push_back(std::move(lines));
        Wait wait{this};
        co_await wait;
        co_return std::move(*reply_);
    }
    void reset() override {}
    void renameSpeaker(const std::string& from, const std::string& to) override {
        renames.push_back(from + ">" + to);
    }

    bool waiting() const { return bool(waiting_); }
    // The coroutine continues inside resume(), on the caller's stack, so a test can check the
    // session right after this returns. The assertion leaves only this function, which keeps an
    // empty handle from being resumed.
    void answer(LiveSummaryUpdate update) {
        ASSERT_TRUE(waiting_) << "no update in flight";
        reply_ = std::move(update);
        // The handle is cleared before the resume. If the continuation asked for another update,
        // clearing afterwards would wipe the new handle.
        std::exchange(waiting_, {}).resume();
    }

    std::vector<std::vector<OrvoUI::Model::TranscriptLine>> sent;
    std::vector<std::string> renames;

  private:
    // Suspends each time and leaves the handle with the owner. There is room for one handle, so a
    // second update before the answer would overwrite the first.
    struct Wait {
        HeldSummarizer* owner;
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> handle) { owner->waiting_ = handle; }
        void await_resume() const {}
    };
    std::coroutine_handle<> waiting_;
    std::optional<LiveSummaryUpdate> reply_;
};

// Text and citation are the same for each item, so two outlines differ only by their item ids and
// state. Equal id lists make the identical outlines that the unchanged count needs.
LiveSummaryUpdate outline(std::vector<std::string> itemIDs,
                          LiveSummaryState state = LiveSummaryState::ok) {
    LiveSummarySection section;
    section.key = "topics";
    for (auto& id : itemIDs) {
        section.items.push_back(
            {.id = id, .text = "a point", .cite = OrvoUI::Model::Citation("l0", "00:00", "m")});
    }
    LiveSummaryUpdate update;
    update.sections = {section};
    update.state = state;
    return update;
}

// Seventeen words. Two such lines, 34 words, are too little for a first update; six, 102 words
// over 80 seconds, are enough.
const std::string sentence =
    "we went through the plan for the release and agreed on the steps for the next weeks";

class LiveSummaryLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        recorder->refuseBegin = true;  // no meeting row: the summary uses the planned id
        rig.session->setRecorder(recorder);
        // Each run gets the same summarizer, so sent goes on counting across a finish and a new
        // start.
        rig.session->setMakeSummarizer([this](const std::string& id) {
            askedFor.push_back(id);
            return summarizer;
        });
        rig.session->setAIEnabled(true);
        rig.startReady();
    }
    // Enough text over enough time for a first summary.
    void talk(int count, double from) {
        // Each line lasts 5 seconds and starts 15 after the one before: talk(2, 100) gives 100 to
        // 105 and 115 to 120. next_ runs on between calls, so ids do not repeat.
        for (int i = 0; i < count; ++i) {
            rig.event(
                lineEvent(pipelineLine("l" + std::to_string(next_++), Track::me, from + 15 * i,
                                       from + 15 * i + 5, sentence, SpeakerLabel::me())));
        }
    }

    // A first outline of one item, then a manual update waiting for its reply.
    void secondUpdateInFlight() {
        talk(6, 0);
        rig.executor->advance(1.05);
        summarizer->answer(outline({"a"}));
        talk(2, 100);
        // The retry asks for an update without waiting for the next automatic one. It starts when
        // the queued work runs, and then stays suspended until the test answers.
        session.retrySummary();
        rig.executor->runQueued();
    }

    SessionRig rig;
    std::shared_ptr<RecordingRecorder> recorder = std::make_shared<RecordingRecorder>();
    std::shared_ptr<HeldSummarizer> summarizer = std::make_shared<HeldSummarizer>();
    std::vector<std::string> askedFor;
    // Bound to the session inside rig, so rig has to be declared before it.
    CaptureLiveSession& session = *rig.session;
    int next_ = 0;
};

TEST_F(LiveSummaryLoop, TheFirstUpdateWaitsForEnoughTextAndIsMadeForThePlannedMeeting) {
    EXPECT_EQ(session.summaryState(), LiveSummaryState::waiting);
    talk(2, 0);
    rig.executor->advance(5);
    EXPECT_TRUE(summarizer->sent.empty()) << "not enough text yet";
    // With the two lines above this makes six, running on from 30 without a gap in the pattern.
    talk(4, 30);
    rig.executor->advance(1.05);
    ASSERT_EQ(summarizer->sent.size(), 1u);
    EXPECT_EQ(summarizer->sent[0].size(), 6u);
    ASSERT_EQ(askedFor.size(), 1u);
    // The recorder refuses to begin the meeting but still notes the call, and that call carries
    // the planned id.
    EXPECT_EQ(askedFor[0], recorder->named("begin").front().meetingID) << "the planned id";
    EXPECT_TRUE(session.isUpdatingSummary());

    // Neither a retry nor further ticks start a second update meanwhile.
    session.retrySummary();
    // Three times the summarizer's interval passes with the first reply still outstanding.
    rig.executor->advance(30);
    EXPECT_EQ(summarizer->sent.size(), 1u);

    summarizer->answer(outline({"a", "b"}));
    EXPECT_FALSE(session.isUpdatingSummary());
    EXPECT_EQ(session.summaryState(), LiveSummaryState::ok);
    ASSERT_EQ(session.summary().size(), 1u);
    EXPECT_EQ(session.summary()[0].items.size(), 2u);

    // A renamed speaker is renamed in the summarizer too.
    session.rename("me", "Ann");
    // The summarizer is given the names as shown, "Me" and not the key "me", since those are what
    // its lines and outline can contain.
    EXPECT_EQ(summarizer->renames, std::vector<std::string>{"Me>Ann"});
}

TEST_F(LiveSummaryLoop, AFailedUpdateKeepsTheOutlineShowsTheErrorAndRetriesLater) {
    secondUpdateInFlight();
    ASSERT_EQ(summarizer->sent.size(), 2u);
    // The failed update has no sections, so the outline checked below can only be the one from the
    // first reply.
    LiveSummaryUpdate failed;
    failed.state = LiveSummaryState::error;
    failed.error = "The summary service did not answer.";
    failed.failure = OrvoUI::Model::AIFailureKind::serviceUnavailable;
    summarizer->answer(failed);
    EXPECT_EQ(session.summary().size(), 1u) << "the last outline stays";
    EXPECT_EQ(session.summaryState(), LiveSummaryState::error);
    EXPECT_EQ(session.summaryError(), "The summary service did not answer.");
    EXPECT_TRUE(session.summaryRetryAt());
}

TEST_F(LiveSummaryLoop, AnIdenticalOutlineCountsAsUnchangedOnlyWhenAutomatic) {
    talk(6, 0);
    rig.executor->advance(1.05);
    summarizer->answer(outline({"a", "b"}));
    // The first reply set the outline to compare with. Each round adds a new line and lets 61
    // seconds pass, enough for exactly one automatic update: 2, 3 and then 4 sent in all.
    for (int round = 0; round < 3; ++round) {
        talk(1, 200 + round * 100);
        rig.executor->advance(61);
        ASSERT_EQ(summarizer->sent.size(), std::size_t(round + 2)) << "round " << round;
        summarizer->answer(outline({"a", "b"}));
    }
    EXPECT_EQ(session.summaryPause(), OrvoUI::Model::LiveSummaryScheduler::Pause::notRelevant)
        << "three automatic updates changed nothing";

    // Manual updates never count as unchanged.
    for (int round = 0; round < 3; ++round) {
        // The first retry also lifts the pause reached above. Three more identical replies would
        // bring it back if manual updates were counted.
        session.retrySummary();
        rig.executor->runQueued();
        summarizer->answer(outline({"a", "b"}));
    }
    EXPECT_FALSE(session.summaryPause());
}

TEST_F(LiveSummaryLoop, AReplyAfterTheNextStartAndAReplyAfterAIWentOffChangeNothingShown) {
    secondUpdateInFlight();
    // AI goes off while the second update is suspended. Its answer still resumes the coroutine,
    // but the three new items must not replace the one item shown.
    session.setAIEnabled(false);
    summarizer->answer(outline({"x", "y", "z"}));
    EXPECT_EQ(session.summaryState(), LiveSummaryState::off);
    EXPECT_EQ(session.summary()[0].items.size(), 1u) << "the outline is kept";

    session.setAIEnabled(true);
    session.retrySummary();
    rig.executor->runQueued();
    ASSERT_TRUE(summarizer->waiting());
    // The recording ends and the next one starts with the update still unanswered. The late reply
    // belongs to the earlier run, so it may neither fill the new run's empty outline nor mark an
    // update as running.
    rig.runToEnd(session.finish());
    rig.startReady();
    summarizer->answer(outline({"late"}));
    EXPECT_TRUE(session.summary().empty());
    EXPECT_FALSE(session.isUpdatingSummary());
}

TEST_F(LiveSummaryLoop, LinesShownWhileAIWasOffAndPendingLinesAreNeverSent) {
    // SetUp started a run with AI on. It is ended here so that the next run begins with AI off.
    rig.runToEnd(session.finish());
    session.setAIEnabled(false);
    rig.startReady();
    rig.event(lineEvent(pipelineLine("hidden", Track::me, 0, 5, sentence, SpeakerLabel::me())));
    session.setAIEnabled(true);
    OrvoDomain::SpeakerIdentity someone;
    someone.id = 3;
    rig.step(std::vector<OrvoDomain::SpeakerIdentity>{someone});  // a unified run
    for (int i = 0; i < 6; ++i) {
        // The six lines run from 10 to 15 up to 85 to 90, so the newest audio ends at 90, as does
        // the pending line below.
        auto line = pipelineLine("s" + std::to_string(i), Track::others, 10 + 15 * i, 15 + 15 * i,
                                 sentence);
        line.speakerId = 3;
        rig.event(lineEvent(line));
    }
    // No speaker yet, and within 15 s of the newest audio: still pending.
    rig.event(lineEvent(pipelineLine("pending", Track::others, 86, 90, sentence)));
    // Makes sure the line is shown as pending; otherwise its absence from the update would prove
    // nothing.
    ASSERT_EQ(session.lines().back().speakerID, "pending");
    session.retrySummary();
    rig.executor->runQueued();
    ASSERT_FALSE(summarizer->sent.empty());
    for (const auto& line : summarizer->sent.back()) {
        EXPECT_NE(line.id, "hidden");
        EXPECT_NE(line.id, "pending");
    }
    // The exact count also shows that leaving lines out did not cost any of the six that have a
    // speaker.
    EXPECT_EQ(summarizer->sent.back().size(), 6u);
    summarizer->answer(outline({"a"}));
}

TEST(LiveSummaryWithoutFactory, NoLoopRunsAndARetryOnlyClearsThePause) {
    SessionRig rig;
    rig.session->setAIEnabled(true);
    rig.startReady();
    // No summarizer factory was set, so the retry has nothing to start: the state stays waiting
    // and there is no meeting id for a summary.
    rig.session->retrySummary();
    rig.executor->advance(5);
    EXPECT_EQ(rig.session->summaryState(), LiveSummaryState::waiting);
    EXPECT_FALSE(rig.session->isUpdatingSummary());
    EXPECT_FALSE(rig.session->summaryMeetingID());
}

}  // namespace
}  // namespace OrvoCapture::testing
