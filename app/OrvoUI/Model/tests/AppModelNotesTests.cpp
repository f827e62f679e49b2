// Suggested answers kept as meeting notes over the kit's fakes: the saved
// note and its origin, the cuts, the meeting a note belongs to, a refused
// save, dismissal, and deletion with undo.

#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/KnowledgeNote.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Screen.h"

#include "Text/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;

namespace {

// The tests compare toasts with these texts in full. The first is expected in two situations: no
// stored meeting can be found for an answer, and the confirmed text is blank.
const std::string noMeetingText = "Open a meeting first to keep this answer with it.";
const std::string savedText = "Saved to this meeting\u2019s notes";
const std::string notSavedText = "Couldn\u2019t save the note";

// "m1" and "m2" stored with AI on; answers come at once with a suggestion.
struct NoteRig {
    AppModelTesting rig;

    // Anything the two stored meetings queued runs at the end of the constructor, so a test's
    // first question starts with an empty queue.
    NoteRig() {
        for (const char* id : {"m1", "m2"}) {
            Meeting meeting;
            meeting.id = id;
            meeting.title = id;
            rig.store->addMeeting(meeting);
            rig.store->setAIAllowed(id, true);
        }
        // The answer ends in a period and the suggestion does not, so a saved note shows which of
        // the two it was taken from.
        rig.ask->answerGiven.text = "Phase 2 ships in May.";
        rig.ask->answerGiven.suggestion = "Phase 2 ships in May";
        rig.executor.runQueued();
    }

    AppModel& model() { return *rig; }

    // The answered turn of a question in m1's chat.
    AskTurn chatAnswer(const std::string& question = "When does phase 2 ship?") {
        // The question is only accepted here; its answer is there after the queue has run. The
        // turn is returned as a copy, so it keeps its state from before any confirm or dismiss,
        // and a test must read chatTurns again to see what changed.
        EXPECT_TRUE(askOf(*rig).askAboutMeeting("m1", question));
        rig.executor.runQueued();
        const auto& turns = askOf(*rig).chatTurns.get().at("m1");
        EXPECT_TRUE(turns.back().answer.has_value());
        return turns.back();
    }
    AskTurn libraryAnswer(std::vector<Citation> cites) {
        // The citations belong to the canned answer, so they have to be in place before the
        // question is asked, and they stay for later questions on the same rig.
        rig.ask->answerGiven.cites = std::move(cites);
        EXPECT_TRUE(askOf(*rig).askQuestion("Across?", AskScope::allMeetings()));
        rig.executor.runQueued();
        return askOf(*rig).askTurns.get().back();
    }
    // The answered live turn of a recording whose meeting is `recorded`.
    AskTurn liveAnswer(std::optional<std::string> recorded) {
        // The session must be running with AI on, and its recorded meeting known, before the
        // question goes out. With nullopt no recorded meeting is named, which leaves the meeting
        // on screen to decide. There is one live turn, not a list, and the dereference needs it to
        // exist once the queue has run.
        rig.live->start();
        rig.live->setAIEnabled(true);
        rig.live->setRecordedMeetingID(std::move(recorded));
        EXPECT_TRUE(askOf(*rig).askLive("What did I miss?"));
        rig.executor.runQueued();
        return *askOf(*rig).catchUpTurn.get();
    }
    // A missing toast becomes a plain string, so a test can compare for it in the same way as for
    // a text.
    std::string toast() const { return toastsOf(*rig).toast().value_or("<none>"); }
};

std::string repeatedNoteText(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// The origin depends on the text after trimming. Blanks around the suggestion still count as
// "suggestion", while May changed to June makes it "edited". A missing text means the suggestion
// as it stands.
TEST(AppModelNotes, AConfirmedSuggestionIsSavedWithItsOrigin) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::string answer;
        std::string origin;
    };
    const std::vector<Case> cases = {
        {"the suggestion itself", std::string("Phase 2 ships in May"), "Phase 2 ships in May",
         "suggestion"},
        {"one character changed", std::string("Phase 2 ships in June"), "Phase 2 ships in June",
         "edited"},
        {"no text", std::nullopt, "Phase 2 ships in May", "suggestion"},
        {"blanks around the suggestion", std::string("  Phase 2 ships in May\n"),
         "Phase 2 ships in May", "suggestion"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case keeps the store's call list at one entry, which the checks below
        // rely on.
        NoteRig r;
        // The question is asked with a leading blank and a trailing newline, and the note is
        // expected to hold it trimmed.
        const AskTurn turn = r.chatAnswer(" When does phase 2 ship?\n");
        askOf(r.model()).confirmSuggestion(turn, c.text);
        // Stops the case when nothing was saved, because front() on an empty vector is undefined.
        // No queue run is needed first: the save has reached the store when confirmSuggestion
        // returns.
        ASSERT_EQ(r.rig.store->knowledgeCalls.size(), 1u);
        const auto& [note, origin] = r.rig.store->knowledgeCalls.front();
        EXPECT_EQ(origin, c.origin);
        EXPECT_EQ(note.answer, c.answer);
        EXPECT_EQ(note.question, "When does phase 2 ship?");
        EXPECT_EQ(note.meetingID, "m1");
        EXPECT_EQ(note.updatedAt, r.rig.wallTime);
        EXPECT_EQ(note.id.size(), 36u);
        // Uppercasing leaves the id as it is, so it holds no lowercase letters.
        EXPECT_EQ(note.id, platform::text::uppercased(note.id));
        EXPECT_EQ(askOf(r.model()).notes("m1"), std::vector<KnowledgeNote>{note});
        EXPECT_TRUE(askOf(r.model()).notes("m2").empty());

        // The turn from before still shows the open suggestion, so the confirmed one is read
        // afresh. Its suggestion is replaced by the saved text: the edited case now shows June.
        const AskTurn shown = askOf(r.model()).chatTurns.get().at("m1").back();
        EXPECT_EQ(shown.answer->suggestionState, Answer::SuggestionState::confirmed);
        EXPECT_EQ(shown.answer->suggestion, c.answer);
        EXPECT_EQ(r.toast(), savedText);

        // Confirmed is final.
        askOf(r.model()).confirmSuggestion(shown, std::string("Again"));
        askOf(r.model()).dismissSuggestion(shown);
        EXPECT_EQ(r.rig.store->knowledgeCalls.size(), 1u);
        EXPECT_EQ(askOf(r.model()).chatTurns.get().at("m1").back(), shown);
    }
}

TEST(AppModelNotes, LongTextsAreCutByUserPerceivedCharacters) {
    NoteRig r;
    // Each "e" with its combining accent is one character of two code points.
    const std::string accented = "e\u0301";
    // 600 characters are 1200 code points. The cut at 500 characters keeps 1000 of them; a cut at
    // 500 code points would leave only 250 characters.
    const AskTurn turn = r.chatAnswer(repeatedNoteText(accented, 600));
    askOf(r.model()).confirmSuggestion(turn, repeatedNoteText(accented, 2500));
    ASSERT_EQ(r.rig.store->knowledgeCalls.size(), 1u);
    const KnowledgeNote& note = r.rig.store->knowledgeCalls.front().first;
    EXPECT_EQ(note.question, repeatedNoteText(accented, 500));
    EXPECT_EQ(note.answer, repeatedNoteText(accented, 2000));
    // The turn shows the shortened text too, so the chat and the stored note agree.
    EXPECT_EQ(askOf(r.model()).chatTurns.get().at("m1").back().answer->suggestion,
              repeatedNoteText(accented, 2000));
}

TEST(AppModelNotes, ANoteGoesWithTheMeetingItWasAbout) {
    struct Case {
        const char* name;
        std::function<AskTurn(NoteRig&)> answer;
        std::optional<std::string> meetingID;  // none: not saved, the toast
    };
    // A meeting that is not in the store never receives a note. The live case with "m9" names a
    // recorded meeting, but as it is not stored the result is the toast and no save.
    const std::vector<Case> cases = {
        {"the library, its first stored citation",
         [](NoteRig& r) {
             // "gone" is skipped because no such meeting is stored. Of the two that are, "m2" wins
             // by its place in the list, although "m1" was stored first.
             return r.libraryAnswer({Citation("l", "00:01", "gone"), Citation("l", "00:02", "m2"),
                                     Citation("l", "00:03", "m1")});
         },
         std::string("m2")},
        {"the library without a stored citation",
         [](NoteRig& r) { return r.libraryAnswer({Citation("l", "00:01", "gone")}); },
         std::nullopt},
        {"live before the meeting is stored",
         [](NoteRig& r) { return r.liveAnswer(std::string("m9")); }, std::nullopt},
        {"live with the recorded meeting stored",
         [](NoteRig& r) { return r.liveAnswer(std::string("m2")); }, std::string("m2")},
        {"live, the meeting on screen",
         [](NoteRig& r) {
             // Puts the detail screen in place before the answer is confirmed; with no recorded
             // meeting, it is what leads to "m1".
             Staging::set(navigationOf(r.model()).screen, Screen::detail("m1", DetailTab::chat));
             return r.liveAnswer(std::nullopt);
         },
         std::string("m1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoteRig r;
        const AskTurn turn = c.answer(r);
        ASSERT_TRUE(turn.answer.has_value());
        askOf(r.model()).confirmSuggestion(turn, std::nullopt);
        if (c.meetingID) {
            ASSERT_EQ(r.rig.store->knowledgeCalls.size(), 1u);
            EXPECT_EQ(r.rig.store->knowledgeCalls.front().first.meetingID, *c.meetingID);
            EXPECT_EQ(r.toast(), savedText);
        } else {
            EXPECT_TRUE(r.rig.store->knowledgeCalls.empty());
            EXPECT_EQ(r.toast(), noMeetingText);
        }
    }
}

TEST(AppModelNotes, ARefusedSaveOrAnEmptyTextKeepsTheSuggestionOpen) {
    NoteRig r;
    const AskTurn turn = r.chatAnswer();
    // Only blanks remain, which trim to nothing, so the store is not called and the suggestion
    // stays open for the next attempts.
    askOf(r.model()).confirmSuggestion(turn, std::string(" \n "));
    EXPECT_EQ(r.toast(), noMeetingText);
    EXPECT_TRUE(r.rig.store->knowledgeCalls.empty());

    r.rig.store->failWrites = true;
    askOf(r.model()).confirmSuggestion(turn, std::nullopt);
    // The fake store lists a call even when it refuses it, so one entry here means tried, not
    // saved.
    EXPECT_EQ(r.rig.store->knowledgeCalls.size(), 1u);
    EXPECT_EQ(r.toast(), notSavedText);
    EXPECT_EQ(toastsOf(r.model()).toastKind(), ToastKind::failure);
    // The whole turn equals the copy taken before the attempt, so the suggestion is still open and
    // can be confirmed again.
    EXPECT_EQ(askOf(r.model()).chatTurns.get().at("m1").back(), turn);

    r.rig.store->failWrites = false;
    askOf(r.model()).confirmSuggestion(turn, std::nullopt);
    EXPECT_EQ(r.toast(), savedText);
    // Counts notes, not calls: the refused attempt left no note behind.
    EXPECT_EQ(askOf(r.model()).notes("m1").size(), 1u);
}

TEST(AppModelNotes, DismissingMarksEveryCopyAndStoresNothing) {
    NoteRig r;
    const AskTurn turn = r.chatAnswer();
    askOf(r.model()).dismissSuggestion(turn);
    EXPECT_EQ(askOf(r.model()).chatTurns.get().at("m1").back().answer->suggestionState,
              Answer::SuggestionState::dismissed);
    EXPECT_TRUE(r.rig.store->knowledgeCalls.empty());
    // Passes the turn as it now stands, already dismissed. Dismissal is final, so confirming it
    // stores nothing.
    askOf(r.model()).confirmSuggestion(askOf(r.model()).chatTurns.get().at("m1").back(),
                                       std::nullopt);
    EXPECT_TRUE(r.rig.store->knowledgeCalls.empty());
}

TEST(AppModelNotes, DeletingANoteOffersUndoThatSavesItBackAsTyped) {
    NoteRig r;
    askOf(r.model()).confirmSuggestion(r.chatAnswer(), std::nullopt);
    const KnowledgeNote saved = askOf(r.model()).notes("m1").at(0);
    // Clears the "saved" toast without its action, so that the next check can tell that an unknown
    // id raises no toast.
    toastsOf(r.model()).dismissToast(false);

    askOf(r.model()).deleteNote("no such note");
    EXPECT_EQ(r.toast(), "<none>");

    askOf(r.model()).deleteNote(saved.id);
    EXPECT_TRUE(askOf(r.model()).notes("m1").empty());
    EXPECT_EQ(r.toast(), "Note deleted");
    // Dismissing with true carries out the undo, whereas false above only removed the toast.
    toastsOf(r.model()).dismissToast(true);
    // The three calls are the first save, the deletion and the undo. The unknown id added none.
    ASSERT_EQ(r.rig.store->knowledgeCalls.size(), 3u);
    EXPECT_EQ(r.rig.store->knowledgeCalls[1].second, "delete");
    // The note comes back whole, with its old id and time. Only the origin differs: it was first
    // saved as "suggestion" and returns as "typed".
    EXPECT_EQ(r.rig.store->knowledgeCalls[2].first, saved);
    EXPECT_EQ(r.rig.store->knowledgeCalls[2].second, "typed");
    EXPECT_EQ(askOf(r.model()).notes("m1"), std::vector<KnowledgeNote>{saved});
}

}  // namespace
