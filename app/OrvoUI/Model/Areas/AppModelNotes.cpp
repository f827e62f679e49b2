// Suggested answers kept as meeting notes: confirming or dismissing the
// suggestion of an answer, the notes of a meeting and their deletion with
// undo.

#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/KnowledgeNote.h"
#include "OrvoUI/Model/Screen.h"

#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"

#include "OrvoUI/Model/FreshID.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "Text/Text.h"

#include <algorithm>
#include <utility>

namespace OrvoUI::Model {

namespace {

// Turns the suggestion attached to an answer into a stored note. Confirming finds the meeting the
// turn belongs to, saves the note, reads the store back and only then marks the suggestion
// confirmed, so a failed write leaves it open. Dismissing changes just the state. Both go through
// updateTurn, because one turn can sit in several lists at once. Notes are not cached here:
// listing and deleting read them from the store at each call.
constexpr std::string_view noMeetingToast = "Open a meeting first to keep this answer with it.";
constexpr std::string_view savedToast = "Saved to this meeting\u2019s notes";
constexpr std::string_view notSavedToast = "Couldn\u2019t save the note";
constexpr std::string_view deletedToast = "Note deleted";
// Both limits count graphemes, not bytes, so a cut does not split a visible character.
constexpr std::size_t questionCharacters = 500;
constexpr std::size_t answerCharacters = 2000;

bool hasOpenSuggestion(const AskTurn& turn) {
    return turn.answer && turn.answer->suggestion &&
           turn.answer->suggestionState == Answer::SuggestionState::open;
}

}  // namespace

// Picks the meeting a note is filed under, or none. A turn asked within one meeting gives that id
// without a look in the store.
std::optional<std::string> AppModelAsk::knowledgeMeetingID(const AskTurn& turn) const {
    switch (turn.scope.kind) {
        case AskScope::Kind::meeting:
            return turn.scope.id;
        case AskScope::Kind::live: {
            // A recorded id counts only once the store holds that meeting; until then the meeting
            // on the detail screen is used, if there is one.
            if (auto recorded = live().recordedMeetingID(); recorded && store().meeting(*recorded))
                return recorded;
            if (navigation_.screen.get().kind == Screen::Kind::detail)
                return navigation_.screen.get().meetingID;
            return std::nullopt;
        }
        case AskScope::Kind::folder:
        case AskScope::Kind::allMeetings:
            // The meeting the answer drew on, not whichever the Ask scope
            // would fall back to.
            if (!turn.answer) return std::nullopt;
            // Citation order decides: if the first cited meeting is gone from the store and the
            // second exists, the second gets the note.
            for (const Citation& cite : turn.answer->cites) {
                if (store().meeting(cite.meetingID)) return cite.meetingID;
            }
            return std::nullopt;
    }
    return std::nullopt;
}

// Matches by id and changes the kept copies, not the turn passed in. The change runs once for each
// place that holds the turn, so it must give the same result on every copy.
void AppModelAsk::updateTurn(const AskTurn& turn, const TurnChange& change) {
    const auto sameID = [id = turn.id](const AskTurn& t) { return t.id == id; };
    const auto changeFirst = [&](std::vector<AskTurn>& turns) {
        const auto found = std::find_if(turns.begin(), turns.end(), sameID);
        if (found != turns.end()) change(*found);
    };
    // Looked up first, because modify announces the list even when nothing in it changed.
    if (std::any_of(askTurns.get().begin(), askTurns.get().end(), sameID)) {
        askTurns.modify(changeFirst);
    }
    // The ids are gathered before any change, so chatTurns is not modified while this loop still
    // walks it.
    std::vector<std::string> chats;
    for (const auto& [meetingID, turns] : chatTurns.get()) {
        if (std::any_of(turns.begin(), turns.end(), sameID)) chats.push_back(meetingID);
    }
    for (const std::string& meetingID : chats) {
        chatTurns.modify([&](auto& lists) { changeFirst(lists[meetingID]); });
    }
    if (catchUpTurn.get() && catchUpTurn.get()->id == turn.id) {
        catchUpTurn.modify([&](std::optional<AskTurn>& live) { change(*live); });
    }
}

// Text that is given replaces the suggestion; without it the suggestion is kept as it stands.
void AppModelAsk::confirmSuggestion(const AskTurn& turn, const std::optional<std::string>& text) {
    assertMainThread();
    if (!hasOpenSuggestion(turn)) return;
    const std::string& suggestion = *turn.answer->suggestion;
    const std::string noteText(platform::text::trimmedWhiteSpace(text ? *text : suggestion));
    const std::optional<std::string> meetingID = knowledgeMeetingID(turn);
    // Nothing is stored and the suggestion stays open, so it can be confirmed again once a meeting
    // is open.
    if (noteText.empty() || !meetingID) {
        toasts_.showGuidanceToast(std::string(noMeetingToast));
        return;
    }
    KnowledgeNote note;
    note.id = freshID();
    note.meetingID = *meetingID;
    note.question = platform::text::graphemePrefix(platform::text::trimmedWhiteSpace(turn.question),
                                                   questionCharacters);
    note.answer = platform::text::graphemePrefix(noteText, answerCharacters);
    note.updatedAt = environment().wallClock();
    // Compared after trimming and before the length cut: for the suggestion "Ship Friday", typing
    // " Ship Friday " still counts as "suggestion", while "Ship Monday" is "edited".
    const std::string origin = !text || noteText == suggestion ? "suggestion" : "edited";
    store().saveKnowledge(note, origin);
    // The store logs a failed write and says nothing; reading it back tells.
    const auto saved = store().knowledge();
    if (std::none_of(saved.begin(), saved.end(),
                     [&](const KnowledgeNote& n) { return n.id == note.id; })) {
        toasts_.showStoreFailureToast(std::string(notSavedToast));
        return;
    }
    // The copies take the text as stored, already cut to length, so the answer shows what the note
    // says. Capturing the note by reference works because updateTurn runs the change before it
    // returns.
    updateTurn(turn, [&note](AskTurn& t) {
        if (!t.answer) return;
        t.answer->suggestionState = Answer::SuggestionState::confirmed;
        t.answer->suggestion = note.answer;
    });
    toasts_.showToast(std::string(savedToast));
}

// Needs only an open state, not a suggestion text, and neither writes to the store nor shows a
// toast.
void AppModelAsk::dismissSuggestion(const AskTurn& turn) {
    assertMainThread();
    if (!turn.answer || turn.answer->suggestionState != Answer::SuggestionState::open) return;
    updateTurn(turn, [](AskTurn& t) {
        if (t.answer) t.answer->suggestionState = Answer::SuggestionState::dismissed;
    });
}

// Keeps the store's order; a meeting without notes gives an empty list.
std::vector<KnowledgeNote> AppModelAsk::notes(const std::string& meetingID) const {
    assertMainThread();
    std::vector<KnowledgeNote> notes = store().knowledge();
    std::erase_if(notes, [&](const KnowledgeNote& n) { return n.meetingID != meetingID; });
    return notes;
}

// An unknown id ends without a toast.
void AppModelAsk::deleteNote(const std::string& noteID) {
    assertMainThread();
    const auto notes = store().knowledge();
    const auto found = std::find_if(notes.begin(), notes.end(),
                                    [&](const KnowledgeNote& n) { return n.id == noteID; });
    if (found == notes.end()) return;
    store().deleteKnowledge(noteID);
    // The action owns a copy of the note, since the local list is gone by the time undo is chosen.
    // Undo saves it under its old id, with the origin "typed" whatever it was before.
    toasts_.showToast(std::string(deletedToast), weakAction(model_, [note = *found](AppModel& m) {
                          storeOf(m).saveKnowledge(note, "typed");
                      }));
}

}  // namespace OrvoUI::Model
