// Questions on the application model over the kit's fakes, with the ask
// service holding each call until the test releases it: asking and its
// refusals, the Ask scope, the checks before sending and on the answer,
// citation labels, stops, retries, the live question and agent citations.

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;

namespace {

// "m1" (two lines, one past the first hour) and "m2" in the workspace "f1",
// "m3" unfiled; AI is on for all three. Ask calls are held.
struct AskRig {
    AppModelTesting rig;

    // The meetings go in before calls are held, and the queue is drained last, so that work queued
    // by this setup does not run in the middle of a test.
    AskRig() {
        rig.store->addFolder(MeetingFolder{"f1", "Clients", std::nullopt, std::nullopt, 0});
        // The id "a~b" contains the character that separates meeting and line in an agent
        // reference, which lets the reference test check where the split is made.
        addAskMeeting("m1", "Planning", "Plan", "f1",
                      {line("l1", "00:01:05"), line("l2", "01:02:03"), line("a~b", "00:00:09")});
        addAskMeeting("m2", "Retro", "Retro", "f1");
        addAskMeeting("m3", "Standup", "Stand", std::nullopt);
        // From here a question waits in the fake until release or fail is called with its index.
        // Indexes follow the order in which requests reached the service, starting at 0.
        rig.ask->holdCalls = true;
        rig.executor.runQueued();
    }

    static TranscriptLine line(std::string id, std::string time) {
        TranscriptLine l;
        l.id = std::move(id);
        l.time = std::move(time);
        l.text = "Words.";
        return l;
    }

    // AI is allowed per meeting and after the meeting is stored. Without that step a question
    // about it would be refused. The short title is set apart from the title because citation
    // labels use it, as in "Plan" for "Planning".
    void addAskMeeting(const std::string& id, const std::string& title,
                       const std::string& shortTitle, std::optional<std::string> folderID,
                       std::vector<TranscriptLine> lines = {}) {
        Meeting meeting;
        meeting.id = id;
        meeting.title = title;
        meeting.short_ = shortTitle;
        meeting.folderID = std::move(folderID);
        rig.store->addMeeting(meeting, std::move(lines));
        rig.store->setAIAllowed(id, true);
    }

    AppModel& model() { return *rig; }
    // Asking creates the turn at once but only queues the request. Running the queue sends it, so
    // whatever a test does between asking and settling happens before sending.
    void settle() { rig.executor.runQueued(); }

    // A recording under way with AI on.
    void recordWithAI() {
        rig.live->start();
        rig.live->setAIEnabled(true);
        settle();
    }

    // Counts questions reported, leaving out any error_shown that goes with them. Searching
    // backwards from position 0 can match only at the start of the text, and each match adds one.
    std::size_t askEvents() const {
        std::size_t count = 0;
        for (const auto& text : rig.analytics->texts()) count += text.rfind("ask_used(", 0) == 0;
        return count;
    }

    // For tests with one turn on the Ask screen. The result refers into the model's own list, so a
    // test that changes the list afterwards takes a copy first.
    const AskTurn& onlyAskTurn() {
        EXPECT_EQ(askOf(*rig).askTurns.get().size(), 1u);
        return askOf(*rig).askTurns.get().front();
    }
    // Returns a copy, empty when the meeting has no chat yet. Because of the copy, a test can go
    // through the turns while stopping them removes entries from the model's list.
    std::vector<AskTurn> chat(const std::string& meetingID) {
        const auto found = askOf(*rig).chatTurns.get().find(meetingID);
        return found == askOf(*rig).chatTurns.get().end() ? std::vector<AskTurn>{} : found->second;
    }
};

// The question of the answer is left unset on purpose of nothing but brevity: the model fills it
// in from the turn, as the citation test checks.
Answer askAnswer(std::string text, std::vector<Citation> cites = {}) {
    Answer answer;
    answer.text = std::move(text);
    answer.cites = std::move(cites);
    return answer;
}

// Keeps the order of the list, so a comparison covers both which turns are left and how they are
// arranged.
std::vector<std::int64_t> turnIDs(const std::vector<AskTurn>& turns) {
    std::vector<std::int64_t> ids;
    for (const auto& turn : turns) ids.push_back(turn.id);
    return ids;
}

TEST(AppModelAsk, BlankQuestionsMakeNoTurnAndAskedOnesAreTrimmed) {
    // The three ways to ask keep their turns in different places: a list for the Ask screen, a
    // list per meeting for chats and a single turn for the live screen. lastTurn hides that
    // difference and is empty when there is no turn.
    struct Operation {
        const char* name;
        std::function<bool(AppModel&, const std::string&)> ask;
        std::function<std::optional<AskTurn>(AskRig&)> lastTurn;
    };
    const std::vector<Operation> operations = {
        {"ask screen", [](AppModel& m, const std::string& q) { return askOf(m).askQuestion(q); },
         [](AskRig& r) -> std::optional<AskTurn> {
             if (askOf(r.model()).askTurns.get().empty()) return std::nullopt;
             return askOf(r.model()).askTurns.get().back();
         }},
        {"chat",
         [](AppModel& m, const std::string& q) { return askOf(m).askAboutMeeting("m2", q); },
         [](AskRig& r) -> std::optional<AskTurn> {
             const auto turns = r.chat("m2");
             if (turns.empty()) return std::nullopt;
             return turns.back();
         }},
        {"live", [](AppModel& m, const std::string& q) { return askOf(m).askLive(q); },
         [](AskRig& r) { return askOf(r.model()).catchUpTurn.get(); }},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.name);
        AskRig r;
        // The recording is there for the live question; the other two ways to ask run under it as
        // well, so that one body serves all three.
        r.recordWithAI();
        for (const std::string blank : {"", "   ", " \n\t\r\n "}) {
            EXPECT_FALSE(operation.ask(r.model(), blank));
            EXPECT_FALSE(operation.lastTurn(r).has_value());
        }
        // A refused question must not use up an id: after three blank ones the next id is still
        // the first.
        EXPECT_EQ(AppModelTesting::nextTurnID(r.model()), 1);
        // Only the ends are trimmed. The spaces between the words have to survive.
        EXPECT_TRUE(operation.ask(r.model(), " \n What was decided?\t\n"));
        const auto turn = operation.lastTurn(r);
        ASSERT_TRUE(turn.has_value());
        EXPECT_EQ(turn->question, "What was decided?");
        // The turn already shows as generating although the queue has not run and no request has
        // been sent.
        EXPECT_TRUE(turn->isGenerating());
        r.settle();
        // Answers the held request so that the case does not finish with a call still waiting.
        r.rig.ask->release(0, askAnswer("Phase 2."));
    }
}

TEST(AppModelAsk, TheAskScopeFallsBackAndNeverNamesWhatIsGone) {
    AskRig r;
    AppModel& m = r.model();
    // With nothing chosen the scope falls back to a meeting of the library, here "m1", instead of
    // being empty.
    EXPECT_EQ(askOf(m).askScope(), AskScope::meeting("m1"));
    Staging::set(askOf(m).askMeetingID, std::string("m2"));
    EXPECT_EQ(askOf(m).askScope(), AskScope::meeting("m2"));
    // Deleting the chosen meeting makes the scope fall back to "m1" again.
    r.rig.store->deleteMeeting("m2");
    EXPECT_EQ(askOf(m).askScopeMeetingID(), "m1");

    // A chosen workspace goes before a chosen meeting.
    Staging::set(askOf(m).askFolderID, std::string("f1"));
    EXPECT_EQ(askOf(m).askScope(), AskScope::folder("f1"));
    r.rig.store->deleteFolder("f1");
    // The deleted workspace is ignored, and reading leaves the choice alone.
    EXPECT_EQ(askOf(m).askScope(), AskScope::meeting("m1"));
    // The stored choice still names the deleted workspace. Working out the scope is a pure read,
    // so it does not repair the setting.
    EXPECT_EQ(askOf(m).askFolderID.get(), "f1");

    AppModelTesting empty;
    Staging::set(askOf(*empty).askAllMeetings, true);
    // Without a meeting there is no scope, even with the whole library chosen, so the question
    // below is refused before any turn or request is made.
    EXPECT_EQ(askOf(*empty).askScope(), std::nullopt);
    EXPECT_FALSE(askOf(*empty).askQuestion("What was decided?"));
    EXPECT_TRUE(askOf(*empty).askTurns.get().empty());
    EXPECT_EQ(empty.ask->calls.size(), 0u);
}

TEST(AppModelAsk, TheWorkspaceAndWholeLibraryChoicesClearEachOther) {
    AskRig r;
    AppModel& m = r.model();
    // Each choice clears the other only when it is switched on, which is what keeps the two from
    // undoing each other endlessly.
    Staging::set(askOf(m).askAllMeetings, true);
    Staging::set(askOf(m).askFolderID, std::string("f1"));
    EXPECT_FALSE(askOf(m).askAllMeetings.get());
    Staging::set(askOf(m).askAllMeetings, true);
    EXPECT_EQ(askOf(m).askFolderID.get(), std::nullopt);
    EXPECT_EQ(askOf(m).askScope(), AskScope::allMeetings());
    // The workspace is empty already. Clearing it again must not switch off the whole library.
    Staging::set(askOf(m).askFolderID, std::nullopt);
    EXPECT_TRUE(askOf(m).askAllMeetings.get());
    Staging::set(askOf(m).askAllMeetings, false);
    Staging::set(askOf(m).askFolderID, std::string("f1"));
    // The opposite direction: switching off the whole library, which is off already, leaves the
    // workspace chosen.
    Staging::set(askOf(m).askAllMeetings, false);
    EXPECT_EQ(askOf(m).askFolderID.get(), "f1");
}

TEST(AppModelAsk, TurnsOfEveryListShareOneCounter) {
    AskRig r;
    r.recordWithAI();
    AppModel& m = r.model();
    // The accessor gives a reference to the counter, so the test can set it. Starting at 41 shows
    // that the ids come from this counter and not from the length of a list.
    AppModelTesting::nextTurnID(m) = 41;
    ASSERT_TRUE(askOf(m).askQuestion("One?"));
    ASSERT_TRUE(askOf(m).askAboutMeeting("m3", "Two?"));
    ASSERT_TRUE(askOf(m).askLive("Three?"));
    EXPECT_EQ(r.onlyAskTurn().id, 41);
    EXPECT_EQ(turnIDs(r.chat("m3")), std::vector<std::int64_t>{42});
    EXPECT_EQ(askOf(m).catchUpTurn.get()->id, 43);
    // Three questions took 41, 42 and 43 across three lists. Since ids are never shared between
    // lists, an id is enough to find a turn's task.
    EXPECT_EQ(AppModelTesting::nextTurnID(m), 44);
    r.settle();
    for (std::size_t call = 0; call < 3; ++call) r.rig.ask->release(call, askAnswer("A."));
}

TEST(AppModelAsk, AChangeOfAccessFailsTheTurnWithAIOffAndDropsTheAnswer) {
    struct Case {
        const char* name;
        bool whileWaiting;  // else before the request is sent
        // The change is made directly in the store or in the revisions, at the moment given by
        // whileWaiting.
        std::function<void(AskRig&)> change;
    };
    // A raised revision is enough to fail the turn even though AI is still allowed for the
    // meeting, so a permission switched off and on again in between also counts as a change. The
    // last case is the counter-check: a revision of "m3" has no bearing on a question about "m1".
    const std::vector<Case> cases = {
        {"revision before sending", false,
         [](AskRig& r) { AppModelTesting::aiAccessRevisions(r.model())["meeting.m1"] += 1; }},
        {"AI off before sending", false, [](AskRig& r) { r.rig.store->setAIAllowed("m1", false); }},
        {"revision while waiting", true,
         [](AskRig& r) { AppModelTesting::aiAccessRevisions(r.model())["meeting.m1"] += 1; }},
        {"AI off while waiting", true, [](AskRig& r) { r.rig.store->setAIAllowed("m1", false); }},
        {"another meeting's revision", true,
         [](AskRig& r) { AppModelTesting::aiAccessRevisions(r.model())["meeting.m3"] += 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AskRig r;
        // The expectation hangs on the name of the case, so renaming that case means changing this
        // line too.
        const bool affects = std::string(c.name) != "another meeting's revision";
        ASSERT_TRUE(askOf(r.model()).askQuestion("What was decided?", AskScope::meeting("m1")));
        // The question has been accepted and its request is queued but not sent, so the check just
        // before sending has to catch the change.
        if (!c.whileWaiting) c.change(r);
        r.settle();
        if (c.whileWaiting) {
            ASSERT_EQ(r.rig.ask->heldCount(), 1u);
            c.change(r);
            // The service does return a good answer. It must be discarded because access changed
            // while it was on its way.
            r.rig.ask->release(0, askAnswer("Phase 2."));
        } else {
            // The request must not reach the service at all once access has changed.
            EXPECT_EQ(r.rig.ask->calls.size(), 0u);
        }
        const AskTurn& turn = r.onlyAskTurn();
        if (affects) {
            EXPECT_EQ(turn.error, AIServiceError::aiOff());
            EXPECT_EQ(turn.answer, std::nullopt);
            // A question dropped for a change of access is not reported, neither as an answer nor
            // as a failure.
            EXPECT_EQ(r.askEvents(), 0u);
        } else {
            ASSERT_TRUE(turn.answer.has_value());
            EXPECT_EQ(turn.answer->text, "Phase 2.");
            EXPECT_EQ(r.askEvents(), 1u);
        }
        // However the turn ends, its task must be removed, or the model would go on treating it as
        // being answered.
        EXPECT_TRUE(AppModelTesting::answerTasks(r.model()).empty());
    }
}

TEST(AppModelAsk, LibraryAnswersLabelTheirCitationsAndChatAnswersStayAsGiven) {
    AskRig r;
    AppModel& m = r.model();
    // Three situations for a label: a known meeting without one, a meeting the store does not
    // have, and a label already present. Only the first is to be filled in.
    const std::vector<Citation> cites = {
        Citation("l1", "01:05", "m1"),
        Citation("x", "00:09", "gone"),
        Citation("l2", "01:02:03", "m2", std::string("Kept")),
    };
    ASSERT_TRUE(askOf(m).askQuestion("Across?", AskScope::allMeetings()));
    ASSERT_TRUE(askOf(m).askAboutMeeting("m1", "Here?"));
    r.settle();
    // Out of order: the chat's answer first.
    r.rig.ask->release(1, askAnswer("Chat.", cites));
    // Call 0 belongs to the library question. Each answer has to find its turn by identity, since
    // they arrive in the reverse order.
    r.rig.ask->release(0, askAnswer("Library.", cites));

    ASSERT_TRUE(r.onlyAskTurn().answer.has_value());
    const Answer& library = *r.onlyAskTurn().answer;
    EXPECT_EQ(library.text, "Library.");
    EXPECT_EQ(library.question, "Across?");
    ASSERT_EQ(library.cites.size(), 3u);
    // The label is the short title of the cited meeting, "Plan", so a reader of a library answer
    // can tell which meeting is meant.
    EXPECT_EQ(library.cites[0].label, "Plan");
    // A citation whose meeting is gone stays in the answer without a label; it is not dropped.
    EXPECT_EQ(library.cites[1].label, std::nullopt);
    EXPECT_EQ(library.cites[2].label, "Kept");
    EXPECT_EQ(library.cites[1].lineID, "x");

    const auto chat = r.chat("m1");
    ASSERT_EQ(chat.size(), 1u);
    ASSERT_TRUE(chat[0].answer.has_value());
    EXPECT_EQ(chat[0].answer->text, "Chat.");
    // In a chat the meeting is known already, so the same citations must come back unchanged,
    // including the one without a label.
    EXPECT_EQ(chat[0].answer->cites, cites);
    EXPECT_EQ(r.askEvents(), 2u);
}

TEST(AppModelAsk, AFailedRequestCarriesTheServicesErrorOrAnUnknownFailure) {
    struct Case {
        const char* name;
        // Held as an exception_ptr so that one table can carry exceptions of different types to
        // the fake.
        std::exception_ptr thrown;
        AIServiceError expected;
    };
    const std::vector<Case> cases = {
        {"an AI error", std::make_exception_ptr(AIServiceError::signInRequired()),
         AIServiceError::signInRequired()},
        {"another error", std::make_exception_ptr(std::runtime_error("socket closed")),
         AIServiceError::from(std::runtime_error("socket closed"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AskRig r;
        ASSERT_TRUE(askOf(r.model()).askAboutMeeting("m2", "What was decided?"));
        r.settle();
        r.rig.ask->fail(0, c.thrown);
        const auto chat = r.chat("m2");
        ASSERT_EQ(chat.size(), 1u);
        EXPECT_EQ(chat[0].error, c.expected);
        EXPECT_EQ(chat[0].answer, std::nullopt);
        // Unlike a change of access, a request that fails at the service is reported.
        EXPECT_EQ(r.askEvents(), 1u);
    }
    // The loop compares against the conversion itself and would pass whatever that yields. This
    // part pins down its result: an ordinary exception becomes a failed error of kind unknown.
    AskRig r;
    ASSERT_TRUE(askOf(r.model()).askAboutMeeting("m2", "What was decided?"));
    r.settle();
    r.rig.ask->fail(0, std::make_exception_ptr(std::runtime_error("socket closed")));
    const auto error = r.chat("m2").front().error;
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->errorCase(), AIServiceError::Case::failed);
    EXPECT_EQ(error->failureKind(), AIFailureKind::unknown);
}

TEST(AppModelAsk, StoppingRemovesPendingAndFailedTurnsAndLeavesNoTrace) {
    AskRig r;
    AppModel& m = r.model();
    // The four questions become calls 0 to 3. Call 1 is made to fail and call 2 to succeed, while
    // 0 and 3 are left waiting, so the stops below meet each kind of turn.
    ASSERT_TRUE(askOf(m).askAboutMeeting("m2", "Pending?"));
    ASSERT_TRUE(askOf(m).askAboutMeeting("m2", "Failed?"));
    ASSERT_TRUE(askOf(m).askAboutMeeting("m2", "Answered?"));
    ASSERT_TRUE(askOf(m).askAboutMeeting("m2", "Late answer?"));
    r.settle();
    r.rig.ask->fail(1, std::make_exception_ptr(AIServiceError::nothingToSend()));
    r.rig.ask->release(2, askAnswer("Yes."));
    ASSERT_EQ(r.askEvents(), 2u);
    const auto turns = r.chat("m2");
    ASSERT_EQ(turns.size(), 4u);

    // The answered turn is passed as well. Stopping must leave it in place, so the id of turns[2]
    // is the only one that remains.
    for (const AskTurn& turn : turns) askOf(m).stopAnswering(turn);
    EXPECT_EQ(turnIDs(r.chat("m2")), std::vector<std::int64_t>{turns[2].id});
    EXPECT_TRUE(AppModelTesting::answerTasks(m).empty());

    // A stopped call that throws reports nothing; one whose answer still
    // comes is reported and finds no turn.
    r.rig.ask->fail(0, std::make_exception_ptr(AIServiceError::nothingToSend()));
    EXPECT_EQ(r.askEvents(), 2u);
    // The fake still delivers this answer after the stop. It adds the third event but must not
    // bring its turn back.
    r.rig.ask->release(3, askAnswer("Late."));
    EXPECT_EQ(r.askEvents(), 3u);
    EXPECT_EQ(turnIDs(r.chat("m2")), std::vector<std::int64_t>{turns[2].id});
}

// The stop reaches the request of an Ask-screen turn and of a chat turn
// alike; the request of a turn already answered is left alone.
TEST(AppModelAsk, StoppingATurnStopsItsRequest) {
    AskRig r;
    AppModel& m = r.model();
    ASSERT_TRUE(askOf(m).askQuestion("On the Ask screen?", AskScope::meeting("m1")));
    ASSERT_TRUE(askOf(m).askAboutMeeting("m2", "In the chat?"));
    ASSERT_TRUE(askOf(m).askAboutMeeting("m2", "Answered?"));
    r.settle();
    // A reference to the calls the fake recorded, so the stop tokens checked below are the ones
    // handed to the service.
    const auto& calls = r.rig.ask->calls;
    ASSERT_EQ(calls.size(), 3u);
    r.rig.ask->release(2, askAnswer("Yes."));
    // Finishing call 2 must not raise its stop either; this sets the starting point for the
    // comparison after the stops.
    for (const auto& call : calls) EXPECT_FALSE(call.stop.stop_requested());

    askOf(m).stopAnswering(r.onlyAskTurn());
    for (const AskTurn& turn : r.chat("m2")) askOf(m).stopAnswering(turn);
    EXPECT_TRUE(calls[0].stop.stop_requested());
    EXPECT_TRUE(calls[1].stop.stop_requested());
    // Its turn had been answered when it was passed to stopAnswering, so there was no running
    // request to stop.
    EXPECT_FALSE(calls[2].stop.stop_requested());
}

TEST(AppModelAsk, ANewChatDropsTheLateAnswer) {
    AskRig r;
    AppModel& m = r.model();
    ASSERT_TRUE(askOf(m).askQuestion("What was decided?"));
    r.settle();
    askOf(m).newAskChat();
    EXPECT_TRUE(askOf(m).askTurns.get().empty());
    EXPECT_FALSE(askOf(m).askHasAnswer.get());
    // The new chat clears the turns but leaves the running request in place. Its task stays until
    // the answer comes, and only then is the entry removed.
    EXPECT_EQ(AppModelTesting::answerTasks(m).size(), 1u);
    r.rig.ask->release(0, askAnswer("Phase 2."));
    EXPECT_TRUE(askOf(m).askTurns.get().empty());
    EXPECT_TRUE(AppModelTesting::answerTasks(m).empty());
}

// What a new chat no longer shows is not sent with the next question: the
// service forgets, once each, the conversation of every scope the screen
// let go and of the scope its next question goes to; a meeting's chat is
// not the screen's.
TEST(AppModelAsk, ANewChatForgetsTheConversationsItLetGo) {
    AskRig r;
    AppModel& m = r.model();
    // Makes "m3" the scope of the next question, although no question is asked there. The
    // questions below name their scopes themselves.
    askOf(m).scopeToMeeting("m3");
    ASSERT_TRUE(askOf(m).askQuestion("About m1?", AskScope::meeting("m1")));
    ASSERT_TRUE(askOf(m).askQuestion("Across?", AskScope::allMeetings()));
    ASSERT_TRUE(askOf(m).askQuestion("About m1 again?", AskScope::meeting("m1")));
    ASSERT_TRUE(askOf(m).askAboutMeeting("m2", "In the chat?"));
    r.settle();
    // Asking in another scope forgets nothing by itself, so moving between scopes within one chat
    // keeps each conversation.
    EXPECT_TRUE(r.rig.ask->forgotten.empty());
    askOf(m).newAskChat();
    // "m1" was asked twice but is forgotten once, in the place of its first question. "m3" comes
    // last as the scope of the next question, and "m2" is absent because its chat lives on the
    // meeting.
    EXPECT_EQ(r.rig.ask->forgotten,
              (std::vector<AskScope>{AskScope::meeting("m1"), AskScope::allMeetings(),
                                     AskScope::meeting("m3")}));
}

TEST(AppModelAsk, RetryAsksAgainAsANewTurnAndKeepsTheOldOneWhenRefused) {
    AskRig r;
    AppModel& m = r.model();
    // The three turns get the ids 1 to 3, and their requests become calls 0 to 2.
    ASSERT_TRUE(askOf(m).askAboutMeeting("m2", "Chat?"));
    ASSERT_TRUE(askOf(m).askQuestion("Library?", AskScope::allMeetings()));
    ASSERT_TRUE(askOf(m).askAboutMeeting("m2", "After?"));
    r.settle();
    r.rig.ask->fail(0, std::make_exception_ptr(AIServiceError::nothingToSend()));
    r.rig.ask->fail(1, std::make_exception_ptr(AIServiceError::nothingToSend()));
    // Copies, because a retry changes the lists these turns are read from.
    const AskTurn chatTurn = r.chat("m2").front();
    const AskTurn libraryTurn = r.onlyAskTurn();

    // The failed turn is taken out and the question goes to the end under a new id, so the chat
    // changes from "Chat?", "After?" to "After?", "Chat?".
    askOf(m).retry(chatTurn);
    const auto chat = r.chat("m2");
    ASSERT_EQ(chat.size(), 2u);
    EXPECT_EQ(chat[0].question, "After?");
    EXPECT_EQ(chat[1].question, "Chat?");
    EXPECT_EQ(chat[1].id, 4);
    EXPECT_TRUE(chat[1].isGenerating());

    // Refused: AI is off for every meeting of the library now.
    for (const char* id : {"m1", "m2", "m3"}) r.rig.store->setAIAllowed(id, false);
    askOf(m).retry(libraryTurn);
    // A refused retry must leave the old turn whole, with its error, so the user can try again
    // later. Removing it before the refusal is known would lose the question.
    EXPECT_EQ(r.onlyAskTurn(), libraryTurn);
    // Ids 1 to 4 are taken, and the refusal used none.
    EXPECT_EQ(AppModelTesting::nextTurnID(m), 5);
    const auto chatBefore = r.chat("m2");
    // The same rule for a turn that is still generating: refused, it stays in the chat as it was.
    askOf(m).retry(chatBefore[1]);
    EXPECT_EQ(r.chat("m2"), chatBefore);
    EXPECT_EQ(AppModelTesting::nextTurnID(m), 5);

    for (const char* id : {"m1", "m2", "m3"}) r.rig.store->setAIAllowed(id, true);
    askOf(m).retry(libraryTurn);
    // The old turn had id 2. Its replacement takes the next free id and keeps the scope of the
    // original question.
    EXPECT_EQ(r.onlyAskTurn().id, 5);
    EXPECT_EQ(r.onlyAskTurn().scope, AskScope::allMeetings());
    r.settle();
    // Calls 0 and 1 have failed already, so the ones still waiting begin with call 2, the question
    // "After?".
    r.rig.ask->release(2, askAnswer("A."));
    r.rig.ask->release(3, askAnswer("B."));
    r.rig.ask->release(4, askAnswer("C."));
}

TEST(AppModelAsk, RetryingALiveTurnAsksItsOwnQuestionAgain) {
    AskRig r;
    r.recordWithAI();
    AppModel& m = r.model();
    ASSERT_TRUE(askOf(m).askLive("What did Lan decide?"));
    r.settle();
    r.rig.ask->fail(0, std::make_exception_ptr(AIServiceError::nothingToSend()));
    // The turn is passed back as the live screen holds it; nothing but the turn tells the model
    // what to ask.
    askOf(m).retry(*askOf(m).catchUpTurn.get());
    r.settle();
    ASSERT_EQ(r.rig.ask->calls.size(), 2u);
    // A typed question has no prompt. The selected prompt is still miss, as checked below, and the
    // retry must not ask that one in its place.
    EXPECT_EQ(r.rig.ask->calls[1].prompt, std::nullopt);
    EXPECT_EQ(r.rig.ask->calls[1].question, "What did Lan decide?");
    EXPECT_EQ(askOf(m).catchUpTurn.get()->question, "What did Lan decide?");
    EXPECT_EQ(askOf(m).catchUp.get(), CatchUpPrompt::miss);

    askOf(m).askCatchUp(CatchUpPrompt::oq);
    // A prompt shows its own wording as the question of the turn.
    EXPECT_EQ(askOf(m).catchUpTurn.get()->question, "List open questions");
    askOf(m).retry(*askOf(m).catchUpTurn.get());
    r.settle();
    // The queue did not run between asking and retrying, yet both requests are sent: call 2 for
    // the prompt and call 3 for its retry, after the two calls of the typed question.
    ASSERT_EQ(r.rig.ask->calls.size(), 4u);
    EXPECT_EQ(r.rig.ask->calls[3].prompt, CatchUpPrompt::oq);
    EXPECT_EQ(r.rig.ask->calls[3].scope, AskScope::live());

    // A copy that outlives the dismissal, standing for a retry that arrives after the turn has
    // gone from the screen.
    const AskTurn last = *askOf(m).catchUpTurn.get();
    askOf(m).dismissCatchUp();
    askOf(m).retry(last);
    r.settle();
    // The turn is no longer the one on screen, so its retry must send nothing.
    EXPECT_EQ(r.rig.ask->calls.size(), 4u);
    EXPECT_EQ(askOf(m).catchUpTurn.get(), std::nullopt);
    // Answers for replaced or dismissed turns arrive late and must not make a turn appear again.
    for (std::size_t call = 1; call < 4; ++call) r.rig.ask->release(call, askAnswer("A."));
    EXPECT_EQ(askOf(m).catchUpTurn.get(), std::nullopt);
}

TEST(AppModelAsk, ALiveQuestionThatIsNotSentFailsWithAIOff) {
    AskRig r;
    r.recordWithAI();
    AppModel& m = r.model();
    ASSERT_TRUE(askOf(m).askLive("What did I miss?"));
    // The question was accepted while AI was on. Turning it off before the queue runs means that
    // the request is not sent.
    aiAccessOf(m).setMeetingAI(false);
    r.settle();
    EXPECT_EQ(r.rig.ask->calls.size(), 0u);
    EXPECT_EQ(askOf(m).catchUpTurn.get()->error, AIServiceError::aiOff());

    // Turned off while waiting: the answer is dropped and nothing reported.
    aiAccessOf(m).setMeetingAI(true);
    // This is the first request to reach the service, so it is call 0 although it is the second
    // question asked.
    askOf(m).askCatchUp(CatchUpPrompt::sum);
    r.settle();
    aiAccessOf(m).setMeetingAI(false);
    r.rig.ask->release(0, askAnswer("So far."));
    // The answer was delivered after AI had been turned off, so the turn shows the error and not
    // the text "So far."
    EXPECT_EQ(askOf(m).catchUpTurn.get()->error, AIServiceError::aiOff());
    EXPECT_EQ(r.askEvents(), 0u);

    // Answered: a success of scope live.
    aiAccessOf(m).setMeetingAI(true);
    askOf(m).askCatchUp(CatchUpPrompt::draft);
    r.settle();
    r.rig.ask->release(1, askAnswer("Dear all."));
    ASSERT_TRUE(askOf(m).catchUpTurn.get()->answer.has_value());
    EXPECT_EQ(askOf(m).catchUpTurn.get()->answer->text, "Dear all.");
    // The two dropped questions were not reported, so this answered one is the first event.
    ASSERT_EQ(r.askEvents(), 1u);
    EXPECT_NE(r.rig.analytics->texts().back().find("scope=live"), std::string::npos);
}

TEST(AppModelAsk, TheLiveScreenOffersThePersonPromptOnlyInTheSampleLibrary) {
    AskRig r;
    // Reads the list anew at every call, so the same lambda shows the effect of the switch below.
    const auto prompts = [&] {
        std::vector<CatchUpPrompt> list;
        for (const auto& p : askOf(r.model()).catchUpPrompts()) list.push_back(p.prompt);
        return list;
    };
    using P = CatchUpPrompt;
    EXPECT_EQ(prompts(), (std::vector<P>{P::miss, P::sum, P::oq, P::draft}));
    r.rig.store->sampleStore = true;
    // The person prompt takes its place between the summary and the open questions; it is not
    // added at the end.
    EXPECT_EQ(prompts(), (std::vector<P>{P::miss, P::sum, P::person, P::oq, P::draft}));
    EXPECT_EQ(askOf(r.model()).catchUpPrompts().front().label, "What did I miss (last 5 min)?");
}

TEST(AppModelAsk, AgentReferencesNameAStoredLine) {
    AskRig r;
    // A reference is a meeting id and a line id joined by "~". The expected value is empty when it
    // names no stored line.
    struct Case {
        const char* reference;
        std::optional<Citation> expected;
    };
    // The split is at the first "~", so "m1~a~b" means the line "a~b". Times lose an hour of zero:
    // "00:01:05" becomes "01:05", while "01:02:03" is kept. "m2~l1" is refused because that line
    // belongs to "m1", so the line is looked up within the meeting named.
    const std::vector<Case> cases = {
        {"m1~l1", Citation("l1", "01:05", "m1", std::string("Plan"))},
        {"m1~l2", Citation("l2", "01:02:03", "m1", std::string("Plan"))},
        {"m1~a~b", Citation("a~b", "00:09", "m1", std::string("Plan"))},
        {"m1", std::nullopt},
        {"m1~", std::nullopt},
        {"~l1", std::nullopt},
        {"m1~nope", std::nullopt},
        {"gone~l1", std::nullopt},
        {"m2~l1", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(askOf(r.model()).agentCitation(c.reference), c.expected) << c.reference;
    }
}

TEST(AppModelAsk, TheStoredQuestionSettingsAreToldOnlyOfAChange) {
    AskRig r;
    AppModel& m = r.model();
    int told = 0;
    hooksOf(m).onTranslationPreferencesChange = [&] { ++told; };
    // These two writes repeat the starting values, agent off and suggestions on, so the hook stays
    // silent.
    Staging::set(askOf(m).agentEnabled, false);
    Staging::set(askOf(m).suggestAnswers, true);
    EXPECT_EQ(told, 0);
    Staging::set(askOf(m).agentEnabled, true);
    EXPECT_EQ(told, 1);
    Staging::set(askOf(m).suggestAnswers, false);
    EXPECT_EQ(told, 2);
    // Both values are already stored, so the count stays at two. Telling on every write would have
    // the settings saved without need.
    Staging::set(askOf(m).suggestAnswers, false);
    Staging::set(askOf(m).agentEnabled, true);
    EXPECT_EQ(told, 2);
    // Turning the agent off leaves the mode as it was.
    Staging::set(askOf(m).askMode, AskMode::agent);
    Staging::set(askOf(m).agentEnabled, false);
    // The mode is a choice of its own and survives the switch, so turning the agent on again finds
    // it as it was left.
    EXPECT_EQ(askOf(m).askMode.get(), AskMode::agent);
}

}  // namespace
