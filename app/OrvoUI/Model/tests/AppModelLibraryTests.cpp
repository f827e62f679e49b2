// Library operations on the application model over the kit's fakes and the
// virtual-time toast: swipe deletions with undo and their commits, confirmed
// deletions of a meeting and its audio, the refusal of both for the meeting
// being recorded, the cut names, renaming, starring,
// exporting, the filtered lists, smart folders and the sidebar outline.

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/LibraryOpenFailure.h"
#include "OrvoUI/Model/LibraryRecords.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/SampleData/SampleDataScreens.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/SidebarOutlineState.h"

#include "UtcTime.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;
using OrvoUI::Model::test_support::utc;

namespace {

// Meetings "a" Alpha, "b" Beta, "c" Gamma (in the store's order) and two
// suggested action items, "i1" open and "i2" done.
struct LibraryRig {
    // Holds the model together with the fake store, recorder and virtual-time executor behind it,
    // so a test that makes a new LibraryRig starts from time 0 with nothing pending and no toast.
    AppModelTesting rig;

    // Seeds the store directly rather than through library operations, so no toast or pending
    // deletion exists when a test begins. The meetings are added before the items because both
    // items point at meeting "a".
    explicit LibraryRig(AppModelTesting::Options options = {}) : rig(options) {
        for (const auto& [id, title] : std::vector<std::pair<std::string, std::string>>{
                 {"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}}) {
            Meeting meeting;
            meeting.id = id;
            meeting.title = title;
            rig.store->addMeeting(meeting);
        }
        for (const auto& [id, task] : std::vector<std::pair<std::string, std::string>>{
                 {"i1", "Send the deck"}, {"i2", "Book the room"}}) {
            ActionItem item;
            item.id = id;
            item.task = task;
            item.meetingID = "a";
            item.aiSuggested = true;
            rig.store->addActionItem(item);
        }
        // Marking "i2" done goes through the store's recorded call, so the pair "i2", true is
        // already the first entry of setDoneCalls in any test that reads it.
        rig.store->setDone("i2", true);
    }

    // Gives the area accessors their argument: libraryOf(*r) reads as the library area of this
    // rig's model. The rig may be const while the model is not, which lets the const readers below
    // use the same accessors.
    AppModel& operator*() const { return *rig.model; }
    AppModel* operator->() const { return rig.model.get(); }

    // Asks the model, which leaves pending deletions out, whereas stored() asks the store. A
    // swiped meeting is therefore missing here but still stored until its toast commits, and the
    // tests use the two together to tell hidden from deleted.
    std::vector<std::string> listed() const {
        std::vector<std::string> ids;
        for (const Meeting& m : libraryOf(*rig).libraryMeetings()) ids.push_back(m.id);
        return ids;
    }
    // The same view for action items: ids as the model lists them, without the pending ones. Tests
    // that need the store's own count read rig.store->actionItems() instead.
    std::vector<std::string> items() const {
        std::vector<std::string> ids;
        for (const ActionItem& i : libraryOf(*rig).libraryActionItems()) ids.push_back(i.id);
        return ids;
    }
    bool stored(const std::string& id) const { return rig.store->meeting(id).has_value(); }
    // The placeholder stands for no toast, so a comparison with an expected text fails with a
    // readable value instead of reading an empty optional.
    std::string toast() const { return toastsOf(*rig).toast().value_or("<none>"); }
    // A chat turn and a summary job for each meeting named.
    void seedPerMeetingState(const std::vector<std::string>& ids) {
        // Both maps are keyed by meeting id and belong to other areas than the library. Staging
        // writes them directly, without asking a question or running a summary, so a test can
        // check that a deletion clears them for its own meeting and leaves the others' entries.
        for (const std::string& id : ids) {
            Staging::update(askOf(*rig).chatTurns, [&](auto& chats) {
                chats[id].push_back(AskTurn{1, "Why?"});
            });
            Staging::update(summariesOf(*rig).summaryJobs, [&](auto& jobs) {
                jobs.insert_or_assign(id, AIJobStatus::generating());
            });
        }
    }
    // Returns the keys in the map's own iteration order. The tests compare the whole list, so an
    // entry that should have gone and one that should have stayed are both caught.
    std::vector<std::string> chatKeys() const {
        std::vector<std::string> keys;
        for (const auto& [id, turns] : askOf(*rig).chatTurns.get()) keys.push_back(id);
        return keys;
    }
    std::vector<std::string> jobKeys() const {
        std::vector<std::string> keys;
        for (const auto& [id, job] : summariesOf(*rig).summaryJobs.get()) keys.push_back(id);
        return keys;
    }
};

// A recording started by the model whose stored meeting is `meetingID`,
// holding 2 audio files; its finish waits for the test.
void recordIntoLibraryMeeting(LibraryRig& r, const std::string& meetingID) {
    // The order matters here. Models are made ready and the finish is put on hold before the
    // recording starts, so a later stopRecording() stays in the finishing state until
    // releaseFinish(). The meeting id is set last, tying the running recording to a meeting the
    // library already lists.
    r.rig.store->addAudio(meetingID, {7, 8});
    r.rig.live->setSpeechModels(SpeechModelState::ready());
    r.rig.live->holdFinish = true;
    recordingOf(*r).startRecording(RecordingTrigger::manual);
    r.rig.live->setRecordedMeetingID(meetingID);
}

// Keeps the list's order, so comparing the result checks the sorting as well as which meetings are
// in it.
std::vector<std::string> idsOf(const std::vector<Meeting>& meetings) {
    std::vector<std::string> ids;
    for (const Meeting& m : meetings) ids.push_back(m.id);
    return ids;
}

}  // namespace

// Follows two overlapping undo windows on the virtual clock. "a" is swiped at 0 s with a window of
// 8 s; the swipe of "b" at 3 s ends that window early, and the window of "b" runs from 3 s to 11 s
// instead of ending at 8 s with the first.
TEST(AppModelLibrary, ASecondSwipeDeletesTheFirstMeetingInsideItsToastAndKeepsItsOwnWindow) {
    LibraryRig r;
    r.seedPerMeetingState({"a", "b", "c"});
    libraryOf(*r).swipeDeleteMeeting("a");
    EXPECT_EQ(libraryOf(*r).pendingMeetingDeletions.get(), std::set<std::string>{"a"});
    EXPECT_EQ(r.listed(), (std::vector<std::string>{"b", "c"}));
    // While the toast is up the deletion exists only in the model: the list hides the meeting, but
    // the store has not been asked to remove it yet. This is what makes undo possible.
    EXPECT_TRUE(r.stored("a"));
    EXPECT_EQ(r.toast(), "Deleted \u201CAlpha\u201D");

    r.rig.executor.advanceTo(3);
    libraryOf(*r).swipeDeleteMeeting("b");
    // The first toast's commit ran when the second one came.
    EXPECT_FALSE(r.stored("a"));
    EXPECT_EQ(r.chatKeys(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(r.jobKeys(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(libraryOf(*r).pendingMeetingDeletions.get(), std::set<std::string>{"b"});
    EXPECT_EQ(r.listed(), std::vector<std::string>{"c"});
    EXPECT_EQ(r.toast(), "Deleted \u201CBeta\u201D");
    // The countdown holds the start time and the length of the window, so 3 and 8 mean that it
    // ends at 11 s.
    EXPECT_EQ(toastsOf(*r).toastCountdown(), (ToastCountdown{3, 8}));

    // Advancing takes an absolute time, not a step. Stopping a millisecond before 11 s shows that
    // the commit does not come early, and the next step to exactly 11 s shows that the end itself
    // counts as expired.
    r.rig.executor.advanceTo(10.999);
    EXPECT_TRUE(r.stored("b"));
    r.rig.executor.advanceTo(11);
    EXPECT_FALSE(r.stored("b"));
    EXPECT_EQ(r.chatKeys(), std::vector<std::string>{"c"});
    EXPECT_EQ(r.jobKeys(), std::vector<std::string>{"c"});
    // The pending mark has to go with the commit. The list looks the same whether "b" is hidden or
    // deleted, so the set is checked on its own.
    EXPECT_TRUE(libraryOf(*r).pendingMeetingDeletions.get().empty());
    EXPECT_EQ(r.listed(), std::vector<std::string>{"c"});
}

// A repeated or unknown swipe must not touch the toast on show, because replacing it would commit
// the first deletion and take away its undo. The countdown proves this: a new toast at 2 s would
// read 2 and 8, while the untouched one still reads 0 and 8.
TEST(AppModelLibrary, SwipesOfAPendingOrUnknownMeetingShowNoToast) {
    LibraryRig r;
    libraryOf(*r).swipeDeleteMeeting("a");
    r.rig.executor.advanceTo(2);
    libraryOf(*r).swipeDeleteMeeting("a");
    EXPECT_EQ(toastsOf(*r).toastCountdown(), (ToastCountdown{0, 8}));  // still the first toast
    EXPECT_TRUE(r.stored("a"));
    libraryOf(*r).swipeDeleteMeeting("nope");
    EXPECT_EQ(toastsOf(*r).toastCountdown(), (ToastCountdown{0, 8}));
    EXPECT_EQ(libraryOf(*r).pendingMeetingDeletions.get(), std::set<std::string>{"a"});
}

TEST(AppModelLibrary, UndoListsTheMeetingAgainAndNothingIsDeletedLater) {
    LibraryRig r;
    r.seedPerMeetingState({"a"});
    libraryOf(*r).swipeDeleteMeeting("a");
    // The argument true means that the toast was closed by its undo. Passing false, as in the
    // failure cases further down, closes it without undo and lets the deletion go ahead.
    toastsOf(*r).dismissToast(true);
    EXPECT_TRUE(libraryOf(*r).pendingMeetingDeletions.get().empty());
    EXPECT_EQ(r.listed(), (std::vector<std::string>{"a", "b", "c"}));
    // 20 s is well past the 8 s window, so a commit left on the timer after the undo would have
    // run by now and removed the meeting and its chat.
    r.rig.executor.advanceTo(20);
    EXPECT_TRUE(r.stored("a"));
    EXPECT_EQ(r.chatKeys(), std::vector<std::string>{"a"});
}

TEST(AppModelLibrary, FlushingTheToastCommitsTheSwipe) {
    LibraryRig r;
    libraryOf(*r).swipeDeleteMeeting("c");
    // Flushing runs the commit at once, without any virtual time passing, and closes the toast.
    // Other tests use it as the short way to reach the state after a swipe's window.
    toastsOf(*r).flushToast();
    EXPECT_FALSE(r.stored("c"));
    EXPECT_TRUE(libraryOf(*r).pendingMeetingDeletions.get().empty());
    EXPECT_EQ(toastsOf(*r).toast(), std::nullopt);
}

TEST(AppModelLibrary, AMeetingTheStoreFailedToDeleteIsListedAgainAndTheFailureLogged) {
    LibraryRig r;
    // Starts capturing before the swipe so that the error logged at the commit is caught. Writes
    // are made to fail only after the rig is built, since its constructor needs the store to
    // accept the seed data.
    platform::testing::LogCapture log;
    r.rig.store->failWrites = true;
    libraryOf(*r).swipeDeleteMeeting("a");
    toastsOf(*r).flushToast();
    EXPECT_TRUE(r.stored("a"));
    // The pending mark is cleared even though the store kept the meeting. If it stayed, the
    // meeting would be hidden from the list while still being in the library.
    EXPECT_TRUE(libraryOf(*r).pendingMeetingDeletions.get().empty());
    EXPECT_EQ(r.listed(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(log.contains(platform::LogLevel::error,
                             "a swiped meeting is still in the library after its deletion"));
}

// A library whose disk went read-only or away: the store only logs the
// failed write, so whatever the model says next must come from what is
// still there, and nothing the meeting had in the model may be dropped.
TEST(AppModelLibrary, EveryDeletionTheStoreFailsSaysSoAndKeepsTheMeetingAsItWas) {
    // The wording depends on the path: a confirmed deletion names no title, a swipe names the
    // meeting its own toast named, and an audio deletion speaks of the audio alone.
    const std::string notDeleted = "Couldn\u2019t delete the meeting";
    const std::string swipeNotDeleted = "Couldn\u2019t delete \u201CAlpha\u201D";
    const std::string audioNotDeleted = "Couldn\u2019t delete the audio";
    const Screen detail = Screen::detail("a", DetailTab::transcript);
    // One way to remove something from meeting "a", with the failure text it must end in and the
    // screen it must leave on show. The loop gives each case its own rig in the same prepared
    // state.
    struct Case {
        const char* what;
        std::function<void(LibraryRig&)> remove;
        std::string toast;
        Screen screen;  // the swipe leaves the detail before its deletion is tried
    };
    // A swipe commits when its toast runs out or is closed without undo, so both ways are tried.
    // The two confirmed deletions put their sheet up first, which lets the loop check that it
    // closes even when the store fails.
    const std::vector<Case> cases = {
        {"confirmed deletion",
         [](LibraryRig& r) {
             Staging::set(navigationOf(*r).sheet, SheetKind::deleteMeeting("a"));
             libraryOf(*r).deleteMeeting("a");
         },
         notDeleted, detail},
        {"swipe, its toast running out",
         [](LibraryRig& r) {
             libraryOf(*r).swipeDeleteMeeting("a");
             r.rig.executor.advanceTo(r.rig.executor.now() + toastsOf(*r).undoSeconds.get());
         },
         swipeNotDeleted, Screen{Screen::Kind::meetings}},
        {"swipe, its toast closed",
         [](LibraryRig& r) {
             libraryOf(*r).swipeDeleteMeeting("a");
             toastsOf(*r).dismissToast(false);
         },
         swipeNotDeleted, Screen{Screen::Kind::meetings}},
        {"only its audio",
         [](LibraryRig& r) {
             Staging::set(navigationOf(*r).sheet, SheetKind::deleteAudio("a"));
             libraryOf(*r).deleteAudio("a");
         },
         audioNotDeleted, detail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryRig r;
        r.seedPerMeetingState({"a", "b"});
        // The meeting is given everything a successful deletion would drop: chat, summary job,
        // stored audio, an open detail and a loaded player. Meeting "b" has chat and a job too, as
        // a control.
        r.rig.store->addAudio("a", {7, 8});
        AudioFileInfo file;
        file.name = "a60.m4a";  // 60 s of audio to the test's player
        file.url = file.name;
        file.isAvailable = true;
        r.rig.store->setAudioFiles("a", {file});
        navigationOf(*r).openMeeting("a", DetailTab::transcript);
        playbackOf(*r).preparePlayback("a");
        // Preparing playback finishes in two steps: the held background work is released, then the
        // results queued for the model are run. Without both, the player would not be loaded yet.
        r.rig.executor.releaseBackground();
        r.rig.executor.runQueued();
        // Stops the case here if the player never loaded, because the later checks that it is
        // still loaded would then say nothing about the deletion.
        ASSERT_TRUE(playerOf(*r).isLoaded());
        // Turned on only after the setup, which itself writes to the store, and just before the
        // removal under test.
        r.rig.store->failWrites = true;

        c.remove(r);
        EXPECT_EQ(r.toast(), c.toast);
        EXPECT_EQ(toastsOf(*r).toastKind(), ToastKind::failure);
        // Nothing was deleted, so the failure toast must not offer an undo. For a swipe this also
        // shows that the first toast, which did offer one, has been replaced.
        EXPECT_FALSE(toastsOf(*r).toastUndo());
        EXPECT_EQ(navigationOf(*r).sheet.get(), std::nullopt);
        EXPECT_EQ(navigationOf(*r).screen.get(), c.screen);
        EXPECT_EQ(r.listed(), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_TRUE(r.rig.store->hasAudio("a"));
        EXPECT_EQ(r.chatKeys(), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(r.jobKeys(), (std::vector<std::string>{"a", "b"}));
        // The player and the playback area each remember the meeting. Both must still name "a" and
        // the file must stay loaded, so a failed deletion does not interrupt listening.
        EXPECT_EQ(playerOf(*r).meetingID(), "a");
        EXPECT_TRUE(playerOf(*r).isLoaded());
        EXPECT_EQ(playbackOf(*r).playbackMeetingID.get(), "a");

        // The failure toast goes on its own time like any other.
        r.rig.executor.advanceTo(r.rig.executor.now() + AppModelToasts::toastSeconds);
        EXPECT_EQ(toastsOf(*r).toast(), std::nullopt);
    }
}

TEST(AppModelLibrary, SwipingTheOpenMeetingLeavesItsDetailBeforeTheToastShows) {
    LibraryRig r;
    navigationOf(*r).openMeeting("a", DetailTab::transcript);
    std::vector<AppModelTopic> order;
    // Only the two topics whose order matters are kept; a swipe also changes other state, and
    // recording those topics would tie the test to unrelated signals.
    connectChanged(*r.rig.model, [&](AppModelTopic topic) {
        if (topic == AppModelNavigationTopic::screen || topic == AppModelToastsTopic::toast)
            order.push_back(topic);
    });
    libraryOf(*r).swipeDeleteMeeting("a");
    // The screen has to change first, so that whoever reacts to the toast no longer sees the
    // detail of a meeting that is already hidden from the list.
    EXPECT_EQ(order, (std::vector<AppModelTopic>{AppModelNavigationTopic::screen,
                                                 AppModelToastsTopic::toast}));
    EXPECT_EQ(navigationOf(*r).screen.get(), Screen{Screen::Kind::meetings});

    // Another meeting's detail stays.
    navigationOf(*r).openMeeting("b", DetailTab::summary);
    libraryOf(*r).swipeDeleteMeeting("c");
    EXPECT_EQ(navigationOf(*r).screen.get(), Screen::detail("b", DetailTab::summary));
}

TEST(AppModelLibrary, AConfirmedDeletionClosesTheSheetForgetsTheMeetingAndGoesToMeetings) {
    LibraryRig r;
    r.seedPerMeetingState({"a", "b"});
    navigationOf(*r).openMeeting("a", DetailTab::summary);
    Staging::set(navigationOf(*r).sheet, SheetKind::deleteMeeting("a"));
    // A confirmed deletion has no pending stage: the store, the chat and the summary job are all
    // cleared within this call, so the checks follow without moving the clock. For the same reason
    // its toast carries no undo.
    libraryOf(*r).deleteMeeting("a");
    EXPECT_EQ(navigationOf(*r).sheet.get(), std::nullopt);
    EXPECT_FALSE(r.stored("a"));
    EXPECT_EQ(r.chatKeys(), std::vector<std::string>{"b"});
    EXPECT_EQ(r.jobKeys(), std::vector<std::string>{"b"});
    EXPECT_EQ(navigationOf(*r).screen.get(), Screen{Screen::Kind::meetings});
    EXPECT_EQ(r.toast(), "Meeting deleted");
    EXPECT_FALSE(toastsOf(*r).toastUndo());
}

TEST(AppModelLibrary, NoDeletionReachesTheMeetingBeingRecordedWhileOthersStillGo) {
    const std::string refusal = "Stop the recording before deleting this meeting";
    // A state of the recorder and the call that leads to it from a running recording. The first
    // phase needs no step because recordIntoLibraryMeeting already leaves the recorder running.
    struct Phase {
        const char* name;
        std::function<void(AppModel&)> enter;
    };
    const std::vector<Phase> phases = {
        {"recording", [](AppModel&) {}},
        {"paused", [](AppModel& model) { recordingOf(model).togglePause(); }},
        // Its last lines and audio are still being written to it.
        {"finishing", [](AppModel& model) { recordingOf(model).stopRecording(); }},
    };
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        LibraryRig r;
        recordIntoLibraryMeeting(r, "a");
        phase.enter(*r);
        EXPECT_TRUE(libraryOf(*r).isBeingRecorded("a"));

        // The refusal comes before anything is marked pending, so the list keeps all three
        // meetings and there is no commit waiting that could delete the meeting once the recording
        // ends.
        libraryOf(*r).swipeDeleteMeeting("a");
        EXPECT_EQ(r.toast(), refusal);
        EXPECT_EQ(toastsOf(*r).toastKind(), ToastKind::guidance);
        EXPECT_FALSE(toastsOf(*r).toastUndo());
        EXPECT_TRUE(libraryOf(*r).pendingMeetingDeletions.get().empty());
        EXPECT_EQ(r.listed(), (std::vector<std::string>{"a", "b", "c"}));
        // Clears the first refusal. Both paths show the same text, so without this the check after
        // deleteMeeting could pass on the toast left over from the swipe.
        toastsOf(*r).flushToast();

        Staging::set(navigationOf(*r).sheet, SheetKind::deleteMeeting("a"));
        libraryOf(*r).deleteMeeting("a");
        // The sheet closes although the deletion is refused; the guidance toast is then the whole
        // answer to the confirmation.
        EXPECT_EQ(navigationOf(*r).sheet.get(), std::nullopt);
        EXPECT_EQ(r.toast(), refusal);
        toastsOf(*r).flushToast();
        EXPECT_TRUE(r.stored("a"));
        EXPECT_TRUE(r.rig.store->hasAudio("a"));

        // The refusal is tied to the recorded meeting's id and does not lock the library: "b" is
        // deleted in the same phase.
        EXPECT_FALSE(libraryOf(*r).isBeingRecorded("b"));
        libraryOf(*r).deleteMeeting("b");
        EXPECT_FALSE(r.stored("b"));
        EXPECT_EQ(r.toast(), "Meeting deleted");
        // Lets a finish held in the finishing phase complete and runs what it queued, before the
        // rig and its model go away.
        r.rig.live->releaseFinish();
        r.rig.executor.runQueued();
    }
}

TEST(AppModelLibrary, ARecordedMeetingDeletesOnceItsRecordingFinished) {
    LibraryRig r;
    recordIntoLibraryMeeting(r, "a");
    recordingOf(*r).stopRecording();
    r.rig.live->releaseFinish();
    r.rig.executor.runQueued();
    // The premise of the test: if the finish were still open, the refusal would be the right
    // answer and the checks below would fail for the wrong reason.
    ASSERT_FALSE(isFinishingOf(*r));
    EXPECT_FALSE(libraryOf(*r).isBeingRecorded("a"));

    libraryOf(*r).swipeDeleteMeeting("a");
    EXPECT_EQ(r.toast(), "Deleted \u201CAlpha\u201D");
    // The swipe is accepted as soon as the finish is through, and its commit takes the stored
    // audio along with the meeting.
    toastsOf(*r).flushToast();
    EXPECT_FALSE(r.stored("a"));
    EXPECT_FALSE(r.rig.store->hasAudio("a"));
}

// Audio deletion works the other way round from a meeting's swipe. The files go at once and undo
// brings them back, whereas a swiped meeting goes only at the commit and undo cancels it.
TEST(AppModelLibrary, DeletingAudioSaysWhatHappenedAndItsUndoBringsTheFilesBack) {
    LibraryRig r;
    Staging::set(navigationOf(*r).sheet, SheetKind::deleteAudio("a"));
    libraryOf(*r).deleteAudio("a");
    EXPECT_EQ(navigationOf(*r).sheet.get(), std::nullopt);
    // With no audio stored there is nothing to bring back, so the toast only reports that and has
    // no undo. The sheet closes all the same.
    EXPECT_EQ(r.toast(), "No audio to delete");
    EXPECT_FALSE(toastsOf(*r).toastUndo());

    r.rig.store->addAudio("a", {7, 8});
    Staging::set(navigationOf(*r).sheet, SheetKind::deleteAudio("a"));
    libraryOf(*r).deleteAudio("a");
    EXPECT_EQ(navigationOf(*r).sheet.get(), std::nullopt);
    EXPECT_EQ(r.toast(), "Audio deleted \u00B7 transcript kept");
    EXPECT_FALSE(r.rig.store->hasAudio("a"));  // gone while the toast shows
    toastsOf(*r).dismissToast(true);
    EXPECT_TRUE(r.rig.store->hasAudio("a"));

    // The timer only closes the toast: the files stay deleted.
    libraryOf(*r).deleteAudio("a");
    // Nothing is committed at the end of this toast, so running past it, to 30 s, changes only the
    // toast. It also ends the chance to restore the files.
    r.rig.executor.advanceTo(30);
    EXPECT_EQ(toastsOf(*r).toast(), std::nullopt);
    EXPECT_FALSE(r.rig.store->hasAudio("a"));
}

// The toast of a swipe that deletes a meeting titled `title`.
std::optional<std::string> toastOfDeleting(const std::string& title) {
    // Uses a new rig with a single meeting for each title, so no earlier toast or commit can
    // affect the text that is returned.
    AppModelTesting rig;
    Meeting meeting;
    meeting.id = "m";
    meeting.title = title;
    rig.store->addMeeting(meeting);
    libraryOf(*rig).swipeDeleteMeeting("m");
    return toastsOf(*rig).toast();
}

// The limit counts the ellipsis: a title may show 32 characters, so 33 letters become 31 and the
// ellipsis. Tasks have a limit of 36, so 37 become 35 and the ellipsis. A letter and its combining
// marks count as one character and are never parted.
TEST(AppModelLibrary, LongTitlesAndTasksAreCutByUserPerceivedCharacters) {
    const std::string a32(32, 'a');
    // "Họp bàn kế hoạch quý với đối tác", 32 characters written with combining marks.
    const std::string vietnamese =
        "Ho\u0323p ba\u0300n ke\u0302\u0301 hoa\u0323ch quy\u0301 vo\u031B\u0301i "
        "\u0111o\u0302\u0301i ta\u0301c";
    struct Case {
        const char* what;
        std::string title;
        std::string shown;
    };
    // The Vietnamese title is 32 characters but far more code points, so counting code points or
    // bytes would cut it. With a question mark added it has 33, and the cut keeps 31: the last "c"
    // and the question mark go, while the accent stays on its "a".
    const Case titles[] = {
        {"32 letters", a32, a32},
        {"33 letters", a32 + "b", std::string(31, 'a') + "\u2026"},
        {"32 with marks", vietnamese, vietnamese},
        {"33 with marks", vietnamese + "?",
         "Ho\u0323p ba\u0300n ke\u0302\u0301 hoa\u0323ch quy\u0301 vo\u031B\u0301i "
         "\u0111o\u0302\u0301i ta\u0301\u2026"},
    };
    for (const auto& c : titles)
        EXPECT_EQ(toastOfDeleting(c.title), "Deleted \u201C" + c.shown + "\u201D") << c.what;
    const Case tasks[] = {
        {"36", std::string(36, 't'), std::string(36, 't')},
        {"37", std::string(37, 't'), std::string(35, 't') + "\u2026"},
    };
    for (const auto& c : tasks) {
        // A new rig for each task, for the same reason as with titles: the toast read afterwards
        // can only come from this one swipe.
        AppModelTesting rig;
        ActionItem item;
        item.id = "i";
        item.task = c.title;
        item.aiSuggested = true;
        rig.store->addActionItem(item);
        libraryOf(*rig).swipeDeleteActionItem("i");
        EXPECT_EQ(toastsOf(*rig).toast(), "Deleted \u201C" + c.shown + "\u201D") << c.what;
    }
}

// A title set into the toast's sentence keeps its direction to itself: an
// override stored before titles were cleaned, or right-to-left letters,
// would otherwise turn the quotes and the words around it.
TEST(AppModelLibrary, ATitleInAToastIsIsolatedFromTheSentence) {
    // Five letters of two UTF-8 bytes each, so taking the first 4 bytes of it in the cut case
    // below gives exactly two whole letters.
    const std::string hebrew = "\u05E4\u05D2\u05D9\u05E9\u05D4";
    // The first-strong isolate and the pop that ends it. Placed around a title, they let it take
    // its own direction without affecting the quotes and words outside.
    const std::string fsi = "\u2068", pdi = "\u2069";
    struct Case {
        const char* what;
        std::string title;
        std::string toast;
    };
    // Titles with only left-to-right letters left after cleaning get no isolates; those with
    // right-to-left letters do. In the cut case the embedding mark counts as a character: 28
    // letters, the mark and 2 Hebrew letters make the 31 that are kept. The mark has then lost its
    // end and is removed, so 30 letters and the ellipsis show.
    const Case cases[] = {
        {"plain", "Weekly sync", "Deleted \u201CWeekly sync\u201D"},
        {"right-to-left", hebrew, "Deleted \u201C" + fsi + hebrew + pdi + "\u201D"},
        {"a stored override", "Invoice \u202Efdp.exe", "Deleted \u201CInvoice fdp.exe\u201D"},
        {"an isolate left open", "\u2067" + hebrew + " Q3",
         "Deleted \u201C" + fsi + hebrew + " Q3" + pdi + "\u201D"},
        // The cut to 32 characters parts the embedding from its end.
        {"a pair the cut parts", std::string(28, 'a') + "\u202B" + hebrew + "\u202C",
         "Deleted \u201C" + fsi + std::string(28, 'a') + hebrew.substr(0, 4) + "\u2026" + pdi +
             "\u201D"},
    };
    for (const auto& c : cases) EXPECT_EQ(toastOfDeleting(c.title), c.toast) << c.what;
}

TEST(AppModelLibrary, ASwipedActionItemLeavesTheListsUntilUndoneOrRejected) {
    LibraryRig r;
    EXPECT_EQ(libraryOf(*r).openActionItemCount(), 1);
    libraryOf(*r).swipeDeleteActionItem("i1");
    EXPECT_EQ(libraryOf(*r).pendingActionDeletions.get(), std::set<std::string>{"i1"});
    EXPECT_EQ(r.items(), std::vector<std::string>{"i2"});
    EXPECT_EQ(libraryOf(*r).openActionItemCount(), std::nullopt);  // only the done one is left
    libraryOf(*r).swipeDeleteActionItem("i1");                     // pending: nothing more
    libraryOf(*r).swipeDeleteActionItem("nope");
    // The undo still restores "i1", which shows that neither the repeated swipe nor the unknown id
    // replaced the toast or committed its deletion.
    toastsOf(*r).dismissToast(true);
    EXPECT_EQ(r.items(), (std::vector<std::string>{"i1", "i2"}));
    EXPECT_EQ(libraryOf(*r).openActionItemCount(), 1);

    libraryOf(*r).swipeDeleteActionItem("i1");
    // This time the window ends without undo. The model then has the store reject the item, and
    // the pending mark is cleared as it is for meetings.
    toastsOf(*r).flushToast();
    EXPECT_TRUE(libraryOf(*r).pendingActionDeletions.get().empty());
    EXPECT_EQ(r.items(), std::vector<std::string>{"i2"});
    EXPECT_EQ(r.rig.store->actionItems().size(), 1u);  // rejected in the store
}

// The count covers open items only and is empty when there are none, whether the library has no
// items or all of them are done. A caller can show it whenever it has a value, with no separate
// test for zero.
TEST(AppModelLibrary, TheOpenItemCountIsNoneRatherThanZero) {
    AppModelTesting empty;
    EXPECT_EQ(libraryOf(*empty).openActionItemCount(), std::nullopt);
    LibraryRig r;
    r.rig.store->setDone("i1", true);
    EXPECT_EQ(libraryOf(*r).openActionItemCount(), std::nullopt);
    r.rig.store->setDone("i2", false);
    EXPECT_EQ(libraryOf(*r).openActionItemCount(), 1);
}

TEST(AppModelLibrary, RenamingWritesOnlyANewTitle) {
    using Calls = std::vector<std::pair<std::string, std::string>>;
    // A title as entered and the exact calls the store must receive; an empty list means that the
    // store is not asked at all.
    struct Case {
        const char* what;
        std::string id;
        std::string title;
        Calls calls;
    };
    // The title is cleaned before it is compared with the stored one, so padding alone is no
    // change. Each line break or tab becomes one space, with a carriage return and line feed
    // counting as a single break. Right-to-left marks survive when they are properly paired, and
    // the comparison is case-sensitive. An unknown id is still passed on.
    const Case cases[] = {
        {"the same title", "a", "Alpha", {}},
        {"the same title, padded", "a", "  Alpha\n", {}},
        {"blanks", "a", " \t\n ", {}},
        {"a new title, trimmed", "a", "  Kick-off \n", {{"a", "Kick-off"}}},
        {"a case change", "a", "alpha", {{"a", "alpha"}}},
        {"a pasted title broken over lines",
         "a",
         "first line\nsecond line\r\nthird\tTabbed",
         {{"a", "first line second line third Tabbed"}}},
        {"an unknown meeting", "nope", "Kick-off", {{"nope", "Kick-off"}}},
        // An override pasted without its end would show the title reversed.
        {"a pasted override", "a", "Invoice \u202Efdp.exe", {{"a", "Invoice fdp.exe"}}},
        {"right-to-left text as typed",
         "a",
         "\u05E4\u05D2\u05D9\u05E9\u05D4 \u202B(\u05E8\u05D1\u05E2\u05D5\u05DF)\u202C",
         {{"a", "\u05E4\u05D2\u05D9\u05E9\u05D4 \u202B(\u05E8\u05D1\u05E2\u05D5\u05DF)\u202C"}}},
    };
    for (const auto& c : cases) {
        LibraryRig r;
        libraryOf(*r).renameMeeting(c.id, c.title);
        EXPECT_EQ(r.rig.store->titleCalls, c.calls) << c.what;
    }
}

// The store only logs a failed write, and the title snapped back without
// a word; an unknown meeting has nothing to rename.
TEST(AppModelLibrary, ARenameTheStoreFailsSaysSo) {
    LibraryRig r;
    r.rig.store->failWrites = true;
    // The model notices the failure by what the store holds after the write, since the store
    // reports nothing back. The stored title is still "Alpha", so the toast says that the rename
    // did not happen.
    libraryOf(*r).renameMeeting("a", "Kick-off");
    EXPECT_EQ(r.rig.store->meeting("a")->title, "Alpha");
    EXPECT_EQ(r.toast(), "Couldn\u2019t rename the meeting");
    EXPECT_EQ(toastsOf(*r).toastKind(), ToastKind::failure);
    // Removes the first failure toast, so that an empty toast at the end shows that renaming an
    // unknown meeting added none of its own.
    toastsOf(*r).dismissToast(false);
    libraryOf(*r).renameMeeting("nope", "Kick-off");
    EXPECT_EQ(toastsOf(*r).toast(), std::nullopt);
}

// A failed write's toast says why when the store can tell, after what
// was not done.
TEST(AppModelLibrary, AStoreFailureToastSaysWhyTheStoreFailed) {
    struct Case {
        std::optional<LibraryOpenFailure> cause;
        const char* reason;  // after the toast's own text; "" for none
    };
    // The reason starts with its own full stop because it is appended directly to the lead. An
    // unknown cause and no cause at all both leave the lead alone, without punctuation after it.
    const Case cases[] = {
        {LibraryOpenFailure::diskFull, ". The disk is full."},
        {LibraryOpenFailure::inUse, ". Another program is using the library."},
        {LibraryOpenFailure::readOnly, ". The library\u2019s folder is read-only."},
        {LibraryOpenFailure::driveAbsent, ". The library\u2019s drive isn\u2019t available."},
        {LibraryOpenFailure::damaged, ". The library is damaged."},
        {LibraryOpenFailure::newerVersion, ". The library was changed by a newer Orvo."},
        {LibraryOpenFailure::unknown, ""},
        {std::nullopt, ""},
    };
    struct Operation {
        const char* lead;
        std::function<void(AppModel&)> run;
    };
    // Two operations that fail in different places of the library area, each run with every cause,
    // so the reason is shown to be added the same way to both.
    const Operation operations[] = {
        {"Couldn\u2019t rename the meeting",
         [](AppModel& m) { libraryOf(m).renameMeeting("a", "Kick-off"); }},
        {"Couldn\u2019t delete the meeting", [](AppModel& m) { libraryOf(m).deleteMeeting("a"); }},
    };
    for (const Case& c : cases) {
        for (const Operation& operation : operations) {
            SCOPED_TRACE(std::string(operation.lead) + c.reason);
            LibraryRig r;
            r.rig.store->failWrites = true;
            // The cause is set along with the failing writes and before the operation, because the
            // toast is worded during the call.
            r.rig.store->failureCause = c.cause;
            operation.run(*r);
            EXPECT_EQ(r.toast(), std::string(operation.lead) + c.reason);
            EXPECT_EQ(toastsOf(*r).toastKind(), ToastKind::failure);
        }
    }
}

TEST(AppModelLibrary, ARenameRequestRidesTheMeetingsScreenKeepingAnotherMeetingsTab) {
    // The starting screen, the place where the request must land, and the number of screens the
    // back history then holds.
    struct Case {
        const char* what;
        Screen from;
        Screen to;
        std::size_t history;  // screens on the back history afterwards
    };
    // From home the meeting opens on its summary. From another meeting the tab is kept, so the
    // transcript of "b" leads to the transcript of "a". From its own detail nothing moves, hence
    // no history entry.
    const Case cases[] = {
        {"from home", Screen{Screen::Kind::home}, Screen::detail("a", DetailTab::summary), 1},
        {"from another meeting", Screen::detail("b", DetailTab::transcript),
         Screen::detail("a", DetailTab::transcript), 1},
        {"from its own detail", Screen::detail("a", DetailTab::actions),
         Screen::detail("a", DetailTab::actions), 0},
    };
    for (const auto& c : cases) {
        LibraryRig r;
        // Staged rather than opened, so the back history starts empty and a later count of 1 is
        // the entry added by the request itself.
        Staging::set(navigationOf(*r).screen, c.from);
        libraryOf(*r).requestRenameMeeting("a");
        const Screen& shown = navigationOf(*r).screen.get();
        // Compares the place alone, because the screen on show also carries the rename request,
        // which the expected value lacks. The request is checked separately on the next line.
        EXPECT_TRUE(shown.samePlace(c.to)) << c.what;
        EXPECT_TRUE(shown.request.editTitle) << c.what;
        EXPECT_EQ(navigationOf(*r).backStack().size(), c.history) << c.what;
        for (const Screen& kept : navigationOf(*r).backStack())
            EXPECT_FALSE(kept.request.asks()) << c.what << ": the history keeps places";

        // Asked again while the first request is on show: another value.
        const std::uint64_t first = shown.request.number;
        libraryOf(*r).requestRenameMeeting("a");
        EXPECT_NE(navigationOf(*r).screen.get().request.number, first) << c.what;
        // Asking twice must not stack the same meeting on the history, or going back would lead to
        // the screen already on show.
        EXPECT_EQ(navigationOf(*r).backStack().size(), c.history) << c.what;
    }
    LibraryRig r;
    libraryOf(*r).requestRenameMeeting("nope");
    EXPECT_EQ(navigationOf(*r).screen.get(), Screen{});
}

TEST(AppModelLibrary, ExportOpensTheMeetingThenTheExportSheetForIt) {
    // The sheet names its meeting, so comparing the whole value checks that the export is for "a"
    // and not just that some export sheet is open.
    const SheetKind exportSheet = SheetKind::exportMeeting("a");
    LibraryRig r;
    libraryOf(*r).exportMeeting("a");
    EXPECT_EQ(navigationOf(*r).screen.get(), Screen::detail("a", DetailTab::summary));
    EXPECT_EQ(navigationOf(*r).sheet.get(), exportSheet);

    LibraryRig onTab;
    // When the meeting is already open the export stays on the current tab; only a meeting opened
    // by the export itself starts on its summary.
    navigationOf(*onTab).openMeeting("a", DetailTab::transcript);
    libraryOf(*onTab).exportMeeting("a");
    EXPECT_EQ(navigationOf(*onTab).screen.get(), Screen::detail("a", DetailTab::transcript));
    EXPECT_EQ(navigationOf(*onTab).sheet.get(), exportSheet);

    LibraryRig unknown;
    libraryOf(*unknown).exportMeeting("nope");
    EXPECT_EQ(navigationOf(*unknown).screen.get(), Screen{});
    EXPECT_EQ(navigationOf(*unknown).sheet.get(), std::nullopt);
}

TEST(AppModelLibrary, StarsToggleKnownMeetingsAndItemMovesReachTheStore) {
    LibraryRig r;
    libraryOf(*r).toggleStar("a");
    EXPECT_TRUE(r.rig.store->meeting("a")->starred);
    libraryOf(*r).toggleStar("a");
    EXPECT_FALSE(r.rig.store->meeting("a")->starred);
    // An unknown id is simply ignored here. There is nothing to compare afterwards; the call only
    // has to return without failing.
    libraryOf(*r).toggleStar("nope");

    libraryOf(*r).moveActionItem("i1", ActionStatus::done);
    libraryOf(*r).moveActionItem("nope", ActionStatus::todo);
    libraryOf(*r).setActionDone("i2", false);
    EXPECT_EQ(r.rig.store->setDoneCalls,
              (std::vector<std::pair<std::string, bool>>{
                  {"i2", true}, {"i1", true}, {"nope", false}, {"i2", false}}));
}

TEST(AppModelLibrary, PendingMeetingsLeaveTheLibraryAndEveryWorkspaceList) {
    AppModelTesting rig;
    // Only "f1" exists as a workspace. The meeting "orphan" points at an id that was never added,
    // which is how a meeting looks after its workspace was deleted.
    rig.store->addFolder({"f1", "Q1", std::nullopt, std::nullopt, 0});
    for (const auto& [id, folder] : std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"in1", "f1"}, {"in2", "f1"}, {"loose", std::nullopt}, {"orphan", "gone"}}) {
        Meeting meeting;
        meeting.id = id;
        meeting.title = id;
        meeting.folderID = folder;
        rig.store->addMeeting(meeting);
    }
    struct Case {
        const char* what;
        std::optional<FolderScope> scope;
        std::vector<std::string> shown;
    };
    // A meeting whose workspace is gone counts as unfiled, so it stays reachable there. The scope
    // of the missing workspace itself shows nothing, even though "orphan" still carries that id.
    const Case cases[] = {
        {"all", std::nullopt, {"in1", "in2", "loose", "orphan"}},
        {"a workspace", FolderScope::folder("f1"), {"in1", "in2"}},
        {"unfiled, with the deleted workspace's meeting",
         FolderScope::unfiled(),
         {"loose", "orphan"}},
        {"a deleted workspace", FolderScope::folder("gone"), {}},
    };
    for (const auto& c : cases) {
        Staging::set(libraryOf(*rig).libraryFolder, c.scope);
        // One rig serves all the cases, so the marks set by the previous round are cleared before
        // the full list is checked.
        Staging::set(libraryOf(*rig).pendingMeetingDeletions, std::set<std::string>{});
        EXPECT_EQ(idsOf(libraryOf(*rig).folderMeetings()), c.shown) << c.what;
        Staging::set(libraryOf(*rig).pendingMeetingDeletions,
                     std::set<std::string>{"in2", "orphan"});
        // The expected list is the same one without the two pending ids, in the same order. For
        // the workspace that leaves "in1", and for the unfiled scope it leaves "loose".
        std::vector<std::string> left = c.shown;
        std::erase_if(left, [](const std::string& id) { return id == "in2" || id == "orphan"; });
        EXPECT_EQ(idsOf(libraryOf(*rig).folderMeetings()), left) << c.what;
    }
    // Runs with the last case's scope and pending marks still in place. The scope matches no
    // meeting, yet "in1" and "loose" are listed: libraryMeetings() ignores the chosen workspace
    // and drops only the pending ones.
    EXPECT_EQ(idsOf(libraryOf(*rig).libraryMeetings()), (std::vector<std::string>{"in1", "loose"}));
}

TEST(AppModelLibrary, SmartFoldersNarrowTheListAcrossMidnightAndAWeekBoundary) {
    // Sunday 13 and Monday 14 December 2026 in UTC, whose weeks start on
    // Monday in the rig's calendar.
    const double sundayLate = utc(2026, 12, 13, 23, 50);
    // Twenty minutes after the first time, but on the next day and in the next week, so one pair
    // of times tests both boundaries.
    const double mondayEarly = utc(2026, 12, 14, 0, 10);
    struct Spec {
        std::string id;
        std::optional<double> startedAt;
        std::string when;
    };
    // The first two carry a start time and are placed by it. The other three have none, so only
    // their text can place them, and they stay in the same group whatever the clock says.
    const std::vector<Spec> specs = {
        {"sun", sundayLate, "Sun 13 Dec, 23:50"},
        {"mon", mondayEarly, "Mon 14 Dec, 00:10"},
        {"todayText", std::nullopt, "Today, 09:00"},
        {"yesterdayText", std::nullopt, "Yesterday, 09:00"},
        {"olderText", std::nullopt, "Fri 11 Dec, 09:00"},
    };
    struct Case {
        const char* what;
        double now;
        SmartFolder::Kind kind;
        std::vector<std::string> shown;
    };
    // Adding 300 seconds sets the clock to 23:55 on Sunday or 00:15 on Monday. On Monday "sun"
    // leaves both today and this week, while "yesterdayText" still counts for the week.
    // "olderText" is in none of the lists.
    const Case cases[] = {
        {"today, Sunday night", sundayLate + 300, SmartFolder::Kind::today(), {"sun", "todayText"}},
        {"today, after midnight",
         mondayEarly + 300,
         SmartFolder::Kind::today(),
         {"mon", "todayText"}},
        {"week, Sunday night",
         sundayLate + 300,
         SmartFolder::Kind::thisWeek(),
         {"sun", "todayText", "yesterdayText"}},
        {"week, Monday: a new week",
         mondayEarly + 300,
         SmartFolder::Kind::thisWeek(),
         {"mon", "todayText", "yesterdayText"}},
    };
    for (const auto& c : cases) {
        AppModelTesting rig;
        for (const Spec& s : specs) {
            Meeting m;
            m.id = s.id;
            m.startedAt = s.startedAt;
            m.when = s.when;
            rig.store->addMeeting(m);
        }
        // Sets the clock that today and this week are measured against; it is separate from the
        // executor's virtual time, which drives the toasts.
        rig.wallTime = c.now;
        Staging::set(libraryOf(*rig).meetingsFolder, SmartFolder(c.kind));
        EXPECT_EQ(idsOf(libraryOf(*rig).folderMeetings()), c.shown) << c.what;
    }
}

TEST(AppModelLibrary, SmartFoldersOfTemplatesTagsAndStarsCombineWithTheWorkspace) {
    AppModelTesting rig;
    rig.store->addFolder({"f1", "Q1", std::nullopt, std::nullopt, 0});
    struct Spec {
        std::string id;
        std::string template_;
        std::vector<std::string> tags;
        bool starred;
        std::optional<std::string> folder;
    };
    // "m4" differs from the others only by letter case in its template and tag. It must stay out
    // of both lists, which shows that the match is exact.
    for (const Spec& s : std::vector<Spec>{{"m1", "Standup", {"ops"}, true, "f1"},
                                           {"m2", "Standup", {"q3", "ops"}, false, std::nullopt},
                                           {"m3", "Retro", {}, true, std::nullopt},
                                           {"m4", "standup", {"Ops"}, false, "f1"}}) {
        Meeting m;
        m.id = s.id;
        m.template_ = s.template_;
        m.tags = s.tags;
        m.starred = s.starred;
        m.folderID = s.folder;
        rig.store->addMeeting(m);
    }
    struct Case {
        SmartFolder::Kind kind;
        std::optional<FolderScope> scope;
        std::vector<std::string> shown;
    };
    // The smart folder and the workspace must both match. Starred alone gives "m1" and "m3"; with
    // the unfiled scope "m1" drops out because it is in "f1". The tag "ops" within "f1" leaves
    // "m1", since "m2" is unfiled.
    const Case cases[] = {
        {SmartFolder::Kind::template_("Standup"), std::nullopt, {"m1", "m2"}},
        {SmartFolder::Kind::tag("ops"), std::nullopt, {"m1", "m2"}},
        {SmartFolder::Kind::starred(), std::nullopt, {"m1", "m3"}},
        {SmartFolder::Kind::starred(), FolderScope::unfiled(), {"m3"}},
        {SmartFolder::Kind::tag("ops"), FolderScope::folder("f1"), {"m1"}},
    };
    for (const auto& c : cases) {
        Staging::set(libraryOf(*rig).libraryFolder, c.scope);
        Staging::set(libraryOf(*rig).meetingsFolder, SmartFolder(c.kind));
        EXPECT_EQ(idsOf(libraryOf(*rig).folderMeetings()), c.shown) << SmartFolder(c.kind).id();
    }
}

TEST(AppModelLibrary, TheSidebarsSmartFoldersAreTheDemoListOrCountedOverTheLibrary) {
    // The sample store has its own fixed sidebar list, so the result is compared with the sample
    // data rather than counted.
    AppModelTesting sample({.sampleStore = true});
    EXPECT_EQ(workspacesOf(*sample).smartFolders(), SampleData::smartFolders());

    AppModelTesting rig;
    for (const auto& [id, template_] :
         std::vector<std::pair<std::string, std::string>>{{"m1", "Retro"},
                                                          {"m2", "Retro"},
                                                          {"m3", "Standup"},
                                                          {"m4", "Standup"},
                                                          {"m5", "Standup"},
                                                          {"m6", "Interview"}}) {
        Meeting m;
        m.id = id;
        m.template_ = template_;
        m.starred = id == "m6";
        rig.store->addMeeting(m);
    }
    // Builds the list anew at each call, so the same lambda shows the sidebar before and after the
    // pending deletions are staged.
    const auto labels = [&] {
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (const SmartFolder& f : workspacesOf(*rig).smartFolders())
            out.emplace_back(f.label, f.count);
        return out;
    };
    // Two templates at most; a pending deletion no longer counts.
    EXPECT_EQ(labels(), (std::vector<std::pair<std::string, std::int64_t>>{
                            {"Starred", 1}, {"Standup", 3}, {"Retro", 2}}));
    // Leaves two Retro meetings and one Standup, so their order turns round: templates are sorted
    // by count. The only starred meeting is pending, and the Starred entry disappears rather than
    // showing 0.
    Staging::set(libraryOf(*rig).pendingMeetingDeletions, std::set<std::string>{"m3", "m4", "m6"});
    EXPECT_EQ(labels(),
              (std::vector<std::pair<std::string, std::int64_t>>{{"Retro", 2}, {"Standup", 1}}));
}

TEST(AppModelLibrary, OpeningASmartFolderShowsEveryWorkspaceOnTheMeetingsScreen) {
    AppModelTesting rig;
    rig.store->addFolder({"f1", "Q1", std::nullopt, std::nullopt, 0});
    workspacesOf(*rig).selectLibraryFolder(FolderScope::folder("f1"));
    // Choosing a workspace also narrows the search filter. This is checked first because the test
    // is about openFolder clearing both, which would mean nothing if the filter had never been
    // set.
    ASSERT_EQ(searchFiltersOf(*rig).folder, FolderScope::folder("f1"));
    const SmartFolder starred(SmartFolder::Kind::starred());
    libraryOf(*rig).openFolder(starred);
    EXPECT_EQ(libraryOf(*rig).meetingsFolder.get(), starred);
    // A smart folder from the sidebar is counted over the whole library, so a workspace left
    // selected could make its list shorter than the count beside it.
    EXPECT_EQ(libraryOf(*rig).libraryFolder.get(), std::nullopt);
    EXPECT_EQ(searchFiltersOf(*rig).folder, std::nullopt);
    EXPECT_EQ(navigationOf(*rig).screen.get(), Screen{Screen::Kind::meetings});
    // Opening with no folder takes the smart folder off again and returns to the plain list.
    libraryOf(*rig).openFolder(std::nullopt);
    EXPECT_EQ(libraryOf(*rig).meetingsFolder.get(), std::nullopt);
}

TEST(AppModelLibrary, TheOutlineIsToldOnlyOfARealChangeByAssignmentOrInPlace) {
    AppModelTesting rig;
    std::vector<SidebarOutlineState> told;
    // Records each state the hook is given, so the test can check how often it was called as well
    // as what it was told.
    hooksOf(*rig).onSidebarOutlineChange = [&](const SidebarOutlineState& s) { told.push_back(s); };
    using Edit = std::function<void(SidebarOutlineState&)>;
    struct Case {
        const char* what;
        Edit edit;
        bool tells;
    };
    // Each edit touches one field of the outline, so a field left out of the comparison for
    // changes would show up as its own failing case. The first edit changes nothing and must stay
    // silent.
    const Case cases[] = {
        {"nothing", [](SidebarOutlineState&) {}, false},
        {"meetings section", [](SidebarOutlineState& s) { s.meetingsExpanded = false; }, true},
        {"workspaces section", [](SidebarOutlineState& s) { s.foldersExpanded = false; }, true},
        {"an expanded workspace", [](SidebarOutlineState& s) { s.expandedFolderIDs.insert("f1"); },
         true},
        {"a manual order",
         [](SidebarOutlineState& s) {
             s.meetingOrder["f1"] = {"m2", "m1"};
         },
         true},
    };
    for (const auto& c : cases) {
        for (const bool inPlace : {false, true}) {
            Staging::set(workspacesOf(*rig).sidebarOutline, SidebarOutlineState{});
            // Going back to the default state can itself be a change that the hook is told of, so
            // the record is emptied after the reset and before the edit.
            told.clear();
            SidebarOutlineState expected;
            // Applies the same edit to a default outline, which gives the state that the hook
            // should receive without writing it out for each case.
            c.edit(expected);
            if (inPlace) {
                Staging::modify(workspacesOf(*rig).sidebarOutline, c.edit);
            } else {
                Staging::update(workspacesOf(*rig).sidebarOutline, c.edit);
            }
            // A real change must be told exactly once and with the finished state. Two calls for
            // one edit, or a call with the state from before it, would fail just as silence would.
            EXPECT_EQ(told, c.tells ? std::vector<SidebarOutlineState>{expected}
                                    : std::vector<SidebarOutlineState>{})
                << c.what << (inPlace ? " in place" : " assigned");
        }
    }
}
