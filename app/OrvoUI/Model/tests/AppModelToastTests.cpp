// Toasts on virtual time: how long each shows, what its commit and undo do,
// and that a replaced or dismissed toast's timer touches nothing.

#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/Meeting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;
using AppModelTopic = AppModelTopic;

namespace {

// Records what each action saw when it ran.
struct ToastLog {
    // In the order the actions ran, one entry per call, so a repeated or missing run shows up in
    // the list.
    std::vector<std::string> ran;

    // The callable keeps the log and the rig by reference, so both must outlive any toast that may
    // still run it. The name is moved in and kept by the callable itself.
    std::function<void()> note(AppModelTesting& rig, std::string name) {
        return [this, &rig, name = std::move(name)] {
            // Reading the toast at this moment records the order of events: "commit while Meeting
            // deleted" means the action ran before the toast was cleared or replaced. After
            // clearing, it would read "no toast".
            ran.push_back(name + " while " + toastsOf(*rig).toast().value_or("no toast"));
        };
    }
};

}  // namespace

// Having an undo decides how long a toast stays and whether it has a countdown; having a commit
// changes neither. Each case is checked a millisecond before its end and exactly at it.
TEST(AppModelToasts, ShowForFourSecondsOrTheUndoWindowWithItsCountdown) {
    // The closing time is counted from the moment the toast shows. The clock starts at 100, so 8.0
    // means 108.
    struct Case {
        const char* what;
        bool undo;
        bool commit;
        std::optional<double> undoSeconds;
        double closesAt;
    };
    const Case cases[] = {
        {"plain", false, false, std::nullopt, 4.0},
        {"commit only", false, true, std::nullopt, 4.0},
        {"undo", true, false, std::nullopt, 8.0},
        {"undo and commit", true, true, std::nullopt, 8.0},
        {"undo, a shorter window", true, true, 5.0, 5.0},
    };
    for (const auto& c : cases) {
        // The two clocks start far apart, so a countdown taken from the wrong one cannot match by
        // chance.
        AppModelTesting rig({.wallTime = 1'750'000'000, .startTime = 100});
        ToastLog log;
        // Set before the toast shows. The last case gets 5 s in place of the default 8 and closes
        // at 105.
        if (c.undoSeconds) Staging::set(toastsOf(*rig).undoSeconds, *c.undoSeconds);
        // An empty std::function means the toast has no such action.
        toastsOf(*rig).showToast("Meeting deleted",
                                 c.undo ? log.note(rig, "undo") : std::function<void()>{},
                                 c.commit ? log.note(rig, "commit") : std::function<void()>{});
        EXPECT_EQ(toastsOf(*rig).toast(), "Meeting deleted") << c.what;
        EXPECT_EQ(static_cast<bool>(toastsOf(*rig).toastUndo()), c.undo) << c.what;
        if (c.undo) {
            // The ring starts on the executor's clock, which the removal
            // waits on, not on the wall clock.
            EXPECT_EQ(toastsOf(*rig).toastCountdown(), (ToastCountdown{100, c.closesAt})) << c.what;
        } else {
            EXPECT_EQ(toastsOf(*rig).toastCountdown(), std::nullopt) << c.what;
        }

        rig.executor.advanceTo(100 + c.closesAt - 0.001);
        EXPECT_EQ(toastsOf(*rig).toast(), "Meeting deleted") << c.what;
        EXPECT_TRUE(log.ran.empty()) << c.what;
        rig.executor.advanceTo(100 + c.closesAt);
        EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt) << c.what;
        EXPECT_EQ(toastsOf(*rig).toastCountdown(), std::nullopt) << c.what;
        EXPECT_FALSE(toastsOf(*rig).toastUndo()) << c.what;
        // Running out of time counts as acceptance: the commit runs once, with the toast still up,
        // and the undo never does.
        EXPECT_EQ(log.ran, c.commit ? std::vector<std::string>{"commit while Meeting deleted"}
                                    : std::vector<std::string>{})
            << c.what;
        EXPECT_EQ(rig.executor.timerCount(), 0u) << c.what;
    }
}

// Only one toast is up at a time, so replacing one settles it first. The second is shown at 3 s
// with the full 8 s window and closes at 11 s, not at the 8 s of the first.
TEST(AppModelToasts, ANewToastMakesThePreviousCommitFinalBeforeItShowsAndKeepsItsOwnWindow) {
    AppModelTesting rig;
    ToastLog log;
    toastsOf(*rig).showToast("Meeting deleted", log.note(rig, "undo 1"), log.note(rig, "commit 1"));
    rig.executor.advanceTo(3);
    toastsOf(*rig).showToast("Audio deleted", log.note(rig, "undo 2"), log.note(rig, "commit 2"));
    // The entry names the old text, so the commit ran before the new toast took its place. The
    // first undo is gone without having run.
    EXPECT_EQ(log.ran, std::vector<std::string>{"commit 1 while Meeting deleted"});
    EXPECT_EQ(toastsOf(*rig).toast(), "Audio deleted");
    EXPECT_EQ(toastsOf(*rig).toastCountdown()->seconds, 8.0);

    // The first toast's time passes without effect; the second closes at its own.
    rig.executor.advanceTo(10.999);
    EXPECT_EQ(toastsOf(*rig).toast(), "Audio deleted");
    rig.executor.advanceTo(11);
    EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt);
    EXPECT_EQ(log.ran, (std::vector<std::string>{"commit 1 while Meeting deleted",
                                                 "commit 2 while Audio deleted"}));
}

// The plain toast would close at 4 s. The one that replaces it at 1 s has an undo, so it stays
// until 9 s, and its commit must not run early.
TEST(AppModelToasts, AToastWithAnotherTextOutlivesTheTimerOfTheOneItReplaced) {
    AppModelTesting rig;
    ToastLog log;
    toastsOf(*rig).showToast("Copied");
    rig.executor.advanceTo(1);
    toastsOf(*rig).showToast("Moved to Design", log.note(rig, "undo"), log.note(rig, "commit"));
    rig.executor.advanceTo(4);  // the first toast's time
    EXPECT_EQ(toastsOf(*rig).toast(), "Moved to Design");
    EXPECT_TRUE(log.ran.empty());
    EXPECT_TRUE(toastsOf(*rig).toastUndo());
    rig.executor.advanceTo(9);
    EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt);
    EXPECT_EQ(log.ran, std::vector<std::string>{"commit while Moved to Design"});
}

// Both toasts carry the same text, so comparing texts could not tell an old timer that it belongs
// to an earlier toast. The first timer has to be gone.
TEST(AppModelToasts, UndoDropsTheCommitAndItsCancelledTimerLeavesALaterToastOfTheSameTextAlone) {
    AppModelTesting rig;
    ToastLog log;
    ContractKit::ChangeCounter<AppModel> counter(*rig);
    toastsOf(*rig).showToast("Meeting deleted", log.note(rig, "undo 1"), log.note(rig, "commit 1"));
    rig.executor.advanceTo(2);
    counter.reset();
    // True takes the undo path: the undo runs while the toast is still up, and the commit is
    // dropped.
    toastsOf(*rig).dismissToast(true);
    EXPECT_EQ(log.ran, std::vector<std::string>{"undo 1 while Meeting deleted"});
    EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt);
    EXPECT_EQ(toastsOf(*rig).toastCountdown(), std::nullopt);
    EXPECT_FALSE(toastsOf(*rig).toastUndo());
    // Exactly one announcement per field, so observers do not see a state in between.
    EXPECT_EQ(counter.of(AppModelToastsTopic::toast), 1u);
    EXPECT_EQ(counter.of(AppModelToastsTopic::toastCountdown), 1u);
    // Anything the dismissal queued is run before the timers are counted.
    rig.executor.runQueued();
    EXPECT_EQ(rig.executor.timerCount(), 0u);  // the timer was cancelled, not left to run out

    // Had the first timer survived, at 8 s it would close this one and run
    // its commit early.
    rig.executor.advanceTo(3);
    // Shown at 3 s, so it closes at 11 s. The log still holds only the first undo just before
    // that.
    toastsOf(*rig).showToast("Meeting deleted", log.note(rig, "undo 2"), log.note(rig, "commit 2"));
    rig.executor.advanceTo(10.999);
    EXPECT_EQ(toastsOf(*rig).toast(), "Meeting deleted");
    EXPECT_EQ(log.ran.size(), 1u);
    rig.executor.advanceTo(11);
    EXPECT_EQ(log.ran.back(), "commit 2 while Meeting deleted");

    // Dismissing without undo runs the commit; with no toast it does nothing.
    toastsOf(*rig).showToast("Audio deleted", log.note(rig, "undo 3"), log.note(rig, "commit 3"));
    toastsOf(*rig).dismissToast(false);
    EXPECT_EQ(log.ran.back(), "commit 3 while Audio deleted");
    toastsOf(*rig).dismissToast(true);
    // The three entries are undo 1, commit 2 and commit 3. The last dismissal asked for an undo
    // with no toast up, so undo 3 did not run after its commit.
    EXPECT_EQ(log.ran.size(), 3u);
}

// The second flush and the long wait after it both find nothing left to do, so the commit cannot
// run twice.
TEST(AppModelToasts, FlushRunsAPendingCommitOnceAndClosesTheToast) {
    AppModelTesting rig;
    ToastLog log;
    toastsOf(*rig).showToast("Meeting deleted", log.note(rig, "undo"), log.note(rig, "commit"));
    toastsOf(*rig).flushToast();
    EXPECT_EQ(log.ran, std::vector<std::string>{"commit while Meeting deleted"});
    EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt);
    toastsOf(*rig).flushToast();
    rig.executor.advanceTo(60);
    EXPECT_EQ(log.ran.size(), 1u);
}

TEST(AppModelToasts, NothingRunsForAReleasedModel) {
    AppModelTesting rig;
    int ran = 0;
    // The wrapper passes the model to the callback while it lives and does nothing once it is
    // gone. It is called once beforehand to show that it works.
    const auto action = weakAction(*rig, [&](AppModel&) { ++ran; });
    action();
    EXPECT_EQ(ran, 1);

    // A pending commit is not run by the release, nor by the timer after it.
    toastsOf(*rig).showToast(
        "Meeting deleted", [] {}, [&] { ran += 10; });
    // The commit would add 10 and the wrapped action 1, so a wrong total also tells which of them
    // ran: 11 for the commit, 2 for the action.
    const auto model = rig.release();
    ASSERT_TRUE(model.expired());
    action();
    rig.executor.advanceTo(60);
    EXPECT_EQ(ran, 1);
}

// The first toast has an undo on purpose, so the failure that replaces it must clear the undo and
// the countdown as well as change the kind.
TEST(AppModelToasts, AFailureHasTheErrorKindUntilAConfirmationReplacesIt) {
    AppModelTesting rig;
    toastsOf(*rig).showToast("Meeting deleted", [] {});
    EXPECT_EQ(toastsOf(*rig).toastKind(), ToastKind::confirmation);
    ContractKit::ChangeCounter<AppModel> counter(*rig.model);
    toastsOf(*rig).showFailureToast("Couldn\u2019t delete the files");
    EXPECT_EQ(toastsOf(*rig).toast(), "Couldn\u2019t delete the files");
    EXPECT_EQ(toastsOf(*rig).toastKind(), ToastKind::failure);
    // Never an undo: nothing that failed can be taken back.
    EXPECT_FALSE(toastsOf(*rig).toastUndo());
    EXPECT_EQ(toastsOf(*rig).toastCountdown(), std::nullopt);
    // At least one, as replacing a toast may announce both the closing of the old one and the
    // showing of the new.
    EXPECT_GE(counter.of(AppModelToastsTopic::toast), 1u);

    // The same failure again still reads as one.
    toastsOf(*rig).showFailureToast("Couldn\u2019t delete the files");
    EXPECT_EQ(toastsOf(*rig).toastKind(), ToastKind::failure);
    toastsOf(*rig).showToast("Audio deleted");
    EXPECT_EQ(toastsOf(*rig).toastKind(), ToastKind::confirmation);
    // Lets the last toast run out its own time before the rig goes.
    rig.executor.advance(AppModelToasts::toastSeconds);
}

// The messages take turns: "Copied" until 4 s, the first recording from 4 to 8 s, the second from
// 8 s until it is clicked. The id that the store does not know takes up no turn.
TEST(AppModelToasts, EachRecoveredRecordingIsAnnouncedOnceInTurnAndItsClickOpensTheMeeting) {
    AppModelTesting rig;
    for (const auto& [id, title] : {std::pair{"m1", "Standup"}, std::pair{"m2", "Design review"}}) {
        Meeting meeting;
        meeting.id = id;
        meeting.title = title;
        rig.store->addMeeting(meeting);
    }
    // A toast already up keeps its time; a meeting deleted meanwhile is
    // skipped.
    toastsOf(*rig).showToast("Copied");
    toastsOf(*rig).announceRecoveredRecordings({"m1", "gone", "m2"});
    EXPECT_EQ(toastsOf(*rig).toast(), "Copied");
    // The waiting announcements do not make the toast already up clickable.
    EXPECT_FALSE(toastsOf(*rig).toastOpens());
    rig.executor.advanceTo(4);
    EXPECT_EQ(toastsOf(*rig).toast(),
              "Recovered the recording of Standup, which was under way when Orvo closed");
    EXPECT_TRUE(toastsOf(*rig).toastOpens());

    // Its time passes without a click; the next follows, and a click on it
    // opens its meeting and closes it.
    rig.executor.advanceTo(8);
    EXPECT_EQ(toastsOf(*rig).toast(),
              "Recovered the recording of Design review, which was under way when Orvo closed");
    // Opening navigates to the meeting of the toast now showing, m2, not to that of the first
    // announcement.
    toastsOf(*rig).openToast();
    EXPECT_EQ(navigationOf(*rig).currentMeetingID(), "m2");
    EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt);
    EXPECT_FALSE(toastsOf(*rig).toastOpens());

    // Nothing is announced again, and a plain toast opens nothing.
    rig.executor.advanceTo(20);
    EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt);
    toastsOf(*rig).showToast("Copied");
    EXPECT_FALSE(toastsOf(*rig).toastOpens());
    toastsOf(*rig).openToast();
    // Opening a plain toast closes it and leaves the current meeting as the earlier click set it.
    EXPECT_EQ(navigationOf(*rig).currentMeetingID(), "m2");
    EXPECT_EQ(toastsOf(*rig).toast(), std::nullopt);
}
