// The overlay's presenter on the kit's fakes and the manual executor: the
// lines it shows, its placeholders, labels and clock, the header's
// operations, "Catch me up" in each case and the catch-up card's states.

#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Surfaces/Overlay/FloatingOverlayModel.h"

#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelLayoutTopic.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "RecordingSurfaceWindows.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Surfaces {
namespace {

using Model::AIServiceError;
using Model::Answer;
using Model::AppModel;
using Model::CatchUpPrompt;
using Model::Citation;
using Model::LiveState;
using Model::OverlayMode;
using Model::PartialLine;
using Model::Screen;
using Model::TranscriptLine;
using Model::ContractKit::AppModelTesting;

// Builds a final line. Time and speaker are the same for each one, so tests tell lines apart by id
// and text alone.
TranscriptLine line(const std::string& id, const std::string& text = "Words.") {
    TranscriptLine l;
    l.id = id;
    l.time = "00:00:01";
    l.speakerID = "s1";
    l.text = text;
    return l;
}

// Member order matters: the presenter is built from testing's model and is given a pointer to
// windows, so it is declared last and destroyed first.
struct OverlayRig {
    AppModelTesting testing;
    RecordingSurfaceWindows windows;
    FloatingOverlayModel presenter{testing.model};

    explicit OverlayRig(AppModelTesting::Options options = {}) : testing(options) {
        presenter.setWindows(&windows);
        // Held calls stay open until a test releases or fails them by index, which is what makes
        // the waiting state observable.
        testing.ask->holdCalls = true;
        settle();
    }
    // Runs the work queued on the manual executor. Nothing queued happens by itself, so a test
    // settles after a step and before it checks the outcome.
    void settle() { testing.executor.runQueued(); }
    AppModel& model() { return *testing; }
    // Leaves the session recording. The ai flag decides whether "Catch me up" may ask at once or
    // has to go through the consent flow first.
    void record(bool ai = true) {
        testing.live->start();
        testing.live->setAIEnabled(ai);
        settle();
    }
    // Paused is reached by starting and then pausing, as a user would; for idle the session is
    // never started.
    void enter(LiveState state) {
        if (state != LiveState::idle) testing.live->start();
        if (state == LiveState::paused) testing.live->pause();
        settle();
    }
    // Ids run from l1 to the count. Numbering starts again on each call, so a second call in one
    // rig would repeat ids.
    void addLines(int count) {
        for (int i = 1; i <= count; ++i) testing.live->addLine(line("l" + std::to_string(i)));
        settle();
    }
    // A recording of one line whose catch-up asked from the ask mode waits
    // for its answer.
    void waitForCatchUp() {
        record();
        addLines(1);
        // Sets the mode directly, so the test doesn't depend on the presenter's own way into the
        // ask mode.
        Staging::set(navigationOf(model()).overlay, OverlayMode::ask);
        presenter.catchMeUp();
        settle();
    }
    // Reads the ids in the order the content lists them, so a comparison checks order as well as
    // selection.
    std::vector<std::string> shownIDs() const {
        std::vector<std::string> ids;
        for (const auto& row : presenter.content().lines) ids.push_back(row.id);
        return ids;
    }
    // Counts the stop commands that reached the live session, not the presses on the presenter.
    long stops() const {
        const auto& calls = testing.live->commandCalls;
        return std::count(calls.begin(), calls.end(), "stop");
    }
};

// Covers fewer lines than the limit, exactly two, and more: of five lines only l4 and l5 remain.
// The placeholder must be empty as soon as there is a line.
TEST(FloatingOverlayModel, ShowsTheLastTwoFinalLinesOldestFirst) {
    const struct {
        int lines;
        std::vector<std::string> shown;
    } cases[] = {
        {1, {"l1"}},
        {2, {"l1", "l2"}},
        {5, {"l4", "l5"}},
    };
    for (const auto& c : cases) {
        // A fresh rig per case, because lines left from the case before would change which two are
        // last.
        OverlayRig rig;
        rig.record();
        rig.addLines(c.lines);
        EXPECT_EQ(rig.shownIDs(), c.shown) << c.lines << " lines";
        EXPECT_EQ(rig.presenter.standardPlaceholder(), "") << c.lines << " lines";
        for (const auto& row : rig.presenter.content().lines) EXPECT_FALSE(row.dim);
    }
}

// The same partial text appears twice: content.lines adds the ellipsis and the dimming, while
// latestText, which the compact mode shows, stays as spoken. Neither placeholder may show beside
// it.
TEST(FloatingOverlayModel, APartialLineAloneIsDimmedAndEndsInAnEllipsisOnlyInTheStandardMode) {
    OverlayRig rig;
    rig.record();
    rig.testing.live->setPartial(PartialLine{"s1", "00:00:02", "we were just"});
    rig.settle();
    const auto& content = rig.presenter.content();
    ASSERT_EQ(content.lines.size(), 1u);
    EXPECT_EQ(content.lines[0].text, "we were just\u2026");
    EXPECT_TRUE(content.lines[0].dim);
    EXPECT_EQ(content.standardPlaceholder, "");
    EXPECT_EQ(content.latestText, "we were just");
    EXPECT_EQ(content.compactPlaceholder, "");
}

// Braces mark text to leave out, so "{Um, }" goes with its content; square brackets go but keep
// theirs, so "[e-KYC]" becomes "e-KYC". Both lines and latestText must get the cleaned text.
TEST(FloatingOverlayModel, FinalLinesDropFillersAndGlossaryBrackets) {
    OverlayRig rig;
    rig.record();
    rig.testing.live->addLine(line("l1", "{Um, }so we ship [e-KYC] first"));
    rig.settle();
    ASSERT_EQ(rig.presenter.content().lines.size(), 1u);
    EXPECT_EQ(rig.presenter.content().lines[0].text, "so we ship e-KYC first");
    EXPECT_EQ(rig.presenter.content().latestText, "so we ship e-KYC first");
}

// A recording without speech models promises no lines: it says what the
// live screen says, also when it turns audio-only after it started.
TEST(FloatingOverlayModel, PlaceholdersFollowTheState) {
    // Pausing doesn't change the texts, as the paired rows show; audio-only replaces them in both
    // states.
    const struct {
        LiveState state;
        bool audioOnly;
        const char* compact;
        const char* standard;
    } cases[] = {
        {LiveState::idle, false, "Not recording", "Not recording."},
        {LiveState::recording, false, "Listening\u2026",
         "Listening\u2026 lines appear here as people speak."},
        {LiveState::paused, false, "Listening\u2026",
         "Listening\u2026 lines appear here as people speak."},
        {LiveState::recording, true, "Transcript pending",
         "Transcript pending \u2014 install speech models to transcribe"},
        {LiveState::paused, true, "Transcript pending",
         "Transcript pending \u2014 install speech models to transcribe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.standard);
        OverlayRig rig;
        rig.enter(c.state);
        // Set after the state is entered, so the placeholder has to react to the switch during a
        // recording and not just to how it began.
        rig.testing.live->setAudioOnly(c.audioOnly);
        rig.settle();
        EXPECT_EQ(rig.presenter.compactPlaceholder().toStdString(), c.compact);
        EXPECT_EQ(rig.presenter.standardPlaceholder().toStdString(), c.standard);
        EXPECT_TRUE(rig.presenter.content().lines.empty());
    }
}

TEST(FloatingOverlayModel, LabelsClockAndPauseButtonFollowStateAndTime) {
    // 247 seconds are 4 minutes and 7 seconds, hence 04:07. The hours appear only from 3600 on,
    // where the clock grows to 01:00:00. Paused is the one state that offers play_arrow; idle
    // shows the pause icon like recording.
    const struct {
        LiveState state;
        std::int64_t seconds;
        const char* clock;
        const char* label;
        const char* icon;
        const char* help;
    } cases[] = {
        {LiveState::paused, 247, "04:07", "Orvo overlay, paused 04:07", "play_arrow",
         "Resume  Ctrl+P"},
        {LiveState::recording, 59, "00:59", "Orvo overlay, recording 00:59", "pause",
         "Pause  Ctrl+P"},
        {LiveState::recording, 3600, "01:00:00", "Orvo overlay, recording 01:00:00", "pause",
         "Pause  Ctrl+P"},
        {LiveState::idle, 0, "00:00", "Orvo overlay, not recording 00:00", "pause",
         "Pause  Ctrl+P"},
    };
    for (const auto& c : cases) {
        OverlayRig rig;
        rig.enter(c.state);
        rig.testing.live->setElapsedSeconds(c.seconds);
        rig.settle();
        EXPECT_EQ(rig.presenter.clock().toStdString(), c.clock);
        EXPECT_EQ(rig.presenter.accessibleLabel().toStdString(), c.label);
        EXPECT_EQ(rig.presenter.pauseIcon().toStdString(), c.icon);
        EXPECT_EQ(rig.presenter.pauseHelp().toStdString(), c.help);
    }
    // The bookmark hint needs no recording, so a rig that was never started is enough.
    OverlayRig rig;
    EXPECT_EQ(rig.presenter.bookmarkHelp(), "Bookmark  Ctrl+B");
}

// Checks right after each call without settling, so these operations must take effect before they
// return.
TEST(FloatingOverlayModel, HeaderOperations) {
    OverlayRig rig;
    rig.record();
    rig.presenter.togglePause();
    EXPECT_EQ(rig.testing.live->state(), LiveState::paused);
    rig.presenter.togglePause();
    EXPECT_EQ(rig.testing.live->state(), LiveState::recording);

    Staging::set(navigationOf(rig.model()).overlay, OverlayMode::standard);
    rig.presenter.compact();
    EXPECT_EQ(navigationOf(rig.model()).overlay.get(), OverlayMode::compact);
    rig.presenter.expand();
    EXPECT_EQ(navigationOf(rig.model()).overlay.get(), OverlayMode::standard);
    // Cleared so that the final check sees only what openMainWindow asked of the windows.
    rig.windows.calls.clear();
    rig.presenter.openMainWindow();
    // An empty overlay value means the overlay is hidden; the screen must be the live one by the
    // time the main window comes forward.
    EXPECT_EQ(navigationOf(rig.model()).overlay.get(), std::nullopt);
    EXPECT_EQ(navigationOf(rig.model()).screen.get().kind, Screen::Kind::live);
    // The window itself comes back, closed or minimized as it may be.
    EXPECT_EQ(rig.windows.calls, std::vector<std::string>{"forward"});
}

// Escape's close hides the overlay only: the recording goes on and the
// catch-up turn is there again when the overlay comes back.
TEST(FloatingOverlayModel, CloseHidesTheOverlayAndKeepsTheRecordingAndTheTurn) {
    // The turn is left waiting on purpose: an unanswered question is the case that closing could
    // most easily lose.
    OverlayRig rig;
    rig.waitForCatchUp();
    ASSERT_EQ(rig.presenter.cardState(), "waiting");
    rig.presenter.close();
    rig.settle();
    EXPECT_EQ(navigationOf(rig.model()).overlay.get(), std::nullopt);
    EXPECT_EQ(rig.testing.live->state(), LiveState::recording);
    EXPECT_EQ(rig.presenter.cardState(), "waiting");
    EXPECT_TRUE(rig.windows.calls.empty());
    // Still the one call made before closing, so the turn was kept and not asked again.
    EXPECT_EQ(rig.testing.ask->calls.size(), 1u);
}

// holdFinish keeps the session in its finishing phase, so the second stop falls inside it. The
// ASSERT makes sure of that; otherwise a count of 1 would prove nothing about the guard.
TEST(FloatingOverlayModel, StopTwiceWhileFinishingStopsOnce) {
    OverlayRig rig;
    rig.testing.live->holdFinish = true;
    rig.record();
    rig.presenter.stop();
    rig.settle();
    ASSERT_TRUE(Model::isFinishingOf(rig.model()));
    rig.presenter.stop();
    rig.settle();
    EXPECT_EQ(rig.stops(), 1);
    // Lets the held finish run to its end before the rig is torn down.
    rig.testing.live->releaseFinish();
    rig.settle();
}

// In the second case the single call comes from askCatchUp in the test itself, so a count of 1
// means catchMeUp added none. Whether it asks or not, the overlay ends in the ask mode and the
// main window is left alone.
TEST(FloatingOverlayModel, CatchMeUpAsksOnlyWithLinesAndNoTurn) {
    const struct {
        const char* name;
        int lines;
        bool existingTurn;
        std::size_t calls;
    } cases[] = {
        {"lines, no turn", 2, false, 1},
        {"an existing turn", 2, true, 1},
        {"no lines", 0, false, 0},
    };
    for (const auto& c : cases) {
        OverlayRig rig;
        rig.record();
        rig.addLines(c.lines);
        Staging::set(navigationOf(rig.model()).overlay, OverlayMode::standard);
        if (c.existingTurn) {
            askOf(rig.model()).askCatchUp(CatchUpPrompt::miss);
            rig.settle();
        }
        rig.presenter.catchMeUp();
        rig.settle();
        EXPECT_EQ(rig.testing.ask->calls.size(), c.calls) << c.name;
        // Without this test the "no lines" case would read the first element of an empty list.
        if (c.calls > 0) {
            EXPECT_EQ(rig.testing.ask->calls[0].prompt, CatchUpPrompt::miss) << c.name;
        }
        EXPECT_EQ(navigationOf(rig.model()).overlay.get(), OverlayMode::ask) << c.name;
        EXPECT_TRUE(rig.windows.calls.empty()) << c.name;
    }
}

// With AI off no turn may begin; a request for access is raised instead. The main window has to
// come forward for it, while the overlay still moves to the ask mode.
TEST(FloatingOverlayModel, CatchMeUpWithoutAIOpensTheConsentFlowAndBringsTheMainWindowForward) {
    OverlayRig rig;
    rig.record(false);
    rig.addLines(1);
    Staging::set(navigationOf(rig.model()).overlay, OverlayMode::standard);
    rig.presenter.catchMeUp();
    rig.settle();
    EXPECT_EQ(askOf(rig.model()).catchUpTurn.get(), std::nullopt);
    EXPECT_TRUE(aiAccessOf(rig.model()).aiAccessRequest.get().has_value());
    EXPECT_EQ(rig.windows.calls, std::vector<std::string>{"forward"});
    EXPECT_EQ(navigationOf(rig.model()).overlay.get(), OverlayMode::ask);
}

// There are lines and AI is on, which would make catchMeUp ask on an ordinary store, so the sample
// store alone accounts for the missing call.
TEST(FloatingOverlayModel, OnTheSampleStoreCatchMeUpOnlyChangesTheMode) {
    AppModelTesting::Options options;
    options.sampleStore = true;
    OverlayRig rig(options);
    rig.record();
    rig.addLines(2);
    Staging::set(navigationOf(rig.model()).overlay, OverlayMode::standard);
    rig.presenter.catchMeUp();
    rig.settle();
    EXPECT_TRUE(rig.testing.ask->calls.empty());
    EXPECT_EQ(askOf(rig.model()).catchUpTurn.get(), std::nullopt);
    EXPECT_EQ(navigationOf(rig.model()).overlay.get(), OverlayMode::ask);
    EXPECT_TRUE(rig.presenter.sample());
    EXPECT_EQ(rig.presenter.title(), "Loan Origination");

    // The sample card's Done only switches modes.
    rig.presenter.ask();
    // Pressing ask on the sample card must not reach the service either.
    EXPECT_TRUE(rig.testing.ask->calls.empty());
    rig.presenter.done();
    EXPECT_EQ(navigationOf(rig.model()).overlay.get(), OverlayMode::standard);
}

// Walks one card through its life in order: empty without lines, empty with lines, waiting,
// answered. Each step builds on the one before, so the steps can't be rearranged.
TEST(FloatingOverlayModel, CardStates) {
    OverlayRig rig;
    rig.record();
    EXPECT_EQ(rig.presenter.cardState(), "empty");
    EXPECT_EQ(rig.presenter.body(), "Nothing to catch up on yet.");
    EXPECT_EQ(rig.presenter.question(), "What did I miss?");
    EXPECT_FALSE(rig.presenter.showsAsk());

    rig.addLines(1);
    // The state is still "empty", but with a line to recap the body changes and the ask button
    // appears.
    EXPECT_EQ(rig.presenter.body(), "Ask for a recap of the last few minutes.");
    EXPECT_TRUE(rig.presenter.showsAsk());

    rig.presenter.ask();
    rig.settle();
    EXPECT_EQ(rig.presenter.cardState(), "waiting");
    // The question gains its time span once a turn exists; before that it shows the general
    // wording.
    EXPECT_EQ(rig.presenter.question(), "What did I miss (last 5 min)?");
    EXPECT_FALSE(rig.presenter.showsAsk());

    Answer answer;
    answer.text = "Lan moved the launch.";
    answer.cites = {Citation("l1", "00:01", "m-live")};
    // 0 is the position of the call among those made, here the first and only one.
    rig.testing.ask->release(0, answer);
    rig.settle();
    EXPECT_EQ(rig.presenter.cardState(), "answered");
    EXPECT_EQ(rig.presenter.body(), "Lan moved the launch.");
    EXPECT_FALSE(rig.presenter.bodyDim());
    ASSERT_EQ(rig.presenter.content().citations.size(), 1u);
    EXPECT_EQ(rig.presenter.content().citations[0].lineID, "l1");
}

// The counterpart of the answered card above, where bodyDim is false: notInTranscript is what dims
// the text.
TEST(FloatingOverlayModel, AnAnswerNotInTheTranscriptIsDimmedAndWithoutCitations) {
    OverlayRig rig;
    rig.record();
    rig.addLines(1);
    rig.presenter.ask();
    rig.settle();
    Answer answer;
    answer.text = "Nothing about that.";
    answer.notInTranscript = true;
    rig.testing.ask->release(0, answer);
    rig.settle();
    EXPECT_TRUE(rig.presenter.bodyDim());
    EXPECT_TRUE(rig.presenter.citations().isEmpty());
}

// The error travels as an exception_ptr, as a failing service would deliver it, and the card shows
// its user-facing message. A failed turn still counts as a turn, so the ask button stays away.
TEST(FloatingOverlayModel, FailedTurnsShowTheErrorsMessage) {
    const struct {
        AIServiceError error;
        const char* text;
    } cases[] = {
        {AIServiceError::signInRequired(), "Sign in to Orvo to use AI features."},
        {AIServiceError::aiOff(),
         "AI is off for this meeting. Turn it on to send transcript text (never audio)."},
    };
    for (const auto& c : cases) {
        OverlayRig rig;
        rig.record();
        rig.addLines(1);
        rig.presenter.ask();
        rig.settle();
        rig.testing.ask->fail(0, std::make_exception_ptr(c.error));
        rig.settle();
        EXPECT_EQ(rig.presenter.cardState(), "failed");
        EXPECT_EQ(rig.presenter.body().toStdString(), c.text);
        EXPECT_FALSE(rig.presenter.showsAsk());
    }
}

TEST(FloatingOverlayModel, AChipClosesTheOverlayGoesLiveAndOpensTheCitation) {
    OverlayRig rig;
    rig.record();
    rig.addLines(1);
    Staging::set(navigationOf(rig.model()).overlay, OverlayMode::ask);
    rig.presenter.ask();
    rig.settle();
    Answer answer;
    answer.text = "Said at the start.";
    answer.cites = {Citation("l1", "00:01", "")};
    rig.testing.ask->release(0, answer);
    rig.settle();

    // Listening begins only after the answer has settled, so the changes made while asking don't
    // end up in the recorded order.
    std::vector<std::string> order;
    connectChanged(*rig.testing.model, [&](Model::AppModelTopic topic) {
        if (topic == Model::AppModelNavigationTopic::overlay) order.push_back("overlay");
        if (topic == Model::AppModelNavigationTopic::screen) order.push_back("screen");
        if (topic == Model::AppModelLayoutTopic::scrollRequest) order.push_back("citation");
    });
    rig.presenter.openCitation(0);
    rig.settle();
    EXPECT_EQ(navigationOf(rig.model()).overlay.get(), std::nullopt);
    EXPECT_EQ(navigationOf(rig.model()).screen.get().kind, Screen::Kind::live);
    // Stops the test before it indexes a list that is too short. The overlay must be gone before
    // the screen changes, so the order of the two matters and not just their final values.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "overlay");
    EXPECT_EQ(order[1], "screen");
}

// done has to clear both the turn and the catch-up answer while the call is still open. Releasing
// that call afterwards must not bring the turn back, or a card the user had dismissed would return
// by itself.
TEST(FloatingOverlayModel, DoneClearsTheTurnAndALateAnswerIsDropped) {
    OverlayRig rig;
    rig.waitForCatchUp();
    ASSERT_EQ(rig.presenter.cardState(), "waiting");
    rig.presenter.done();
    EXPECT_EQ(askOf(rig.model()).catchUpTurn.get(), std::nullopt);
    EXPECT_EQ(askOf(rig.model()).catchUp.get(), std::nullopt);
    EXPECT_EQ(navigationOf(rig.model()).overlay.get(), OverlayMode::standard);

    Answer late;
    late.text = "Too late.";
    rig.testing.ask->release(0, late);
    rig.settle();
    EXPECT_EQ(askOf(rig.model()).catchUpTurn.get(), std::nullopt);
    EXPECT_EQ(rig.presenter.cardState(), "empty");
}

// The spy is made after the recording has begun, so the signals of starting up aren't counted.
// Sound levels and the overlay's mode are not part of the presenter's content and must stay
// silent; the clock moving to 12 seconds gives exactly one signal.
TEST(FloatingOverlayModel, TellsChangedOnlyWhenWhatItShowsMoves) {
    OverlayRig rig;
    rig.record();
    QSignalSpy spy(&rig.presenter, &FloatingOverlayModel::changed);
    rig.testing.live->setLevels({0.4, 0.2});
    Staging::set(navigationOf(rig.model()).overlay, OverlayMode::compact);
    rig.settle();
    EXPECT_EQ(spy.count(), 0);
    rig.testing.live->setElapsedSeconds(12);
    rig.settle();
    EXPECT_EQ(spy.count(), 1);
}

// The rig isn't used because its presenter always goes before the model. Here testing sits in a
// unique_ptr so it can be destroyed first, and the calls that follow must find the model gone
// instead of touching it.
TEST(FloatingOverlayModel, ShowsDefaultsAndDoesNothingOnceTheModelIsGone) {
    auto testing = std::make_unique<AppModelTesting>();
    FloatingOverlayModel presenter(testing->model);
    testing->release();
    testing.reset();
    presenter.catchMeUp();
    presenter.stop();
    presenter.openCitation(0);
    EXPECT_EQ(presenter.cardState(), "empty");
}

}  // namespace
}  // namespace OrvoUI::Surfaces
