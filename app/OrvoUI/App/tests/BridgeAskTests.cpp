// The ask area over a model on the kit's fakes: its three turn lists follow
// the model row by row, turns are named by id, and suggested notes, the
// live chips and the mode reach QML as typed values.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/AskValues.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include "AreaSignals.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace OrvoUI::App {
namespace {

using Model::AppModel;
using Model::ContractKit::AppModelTesting;

// "m1" with one line and AI on, a recording under way with AI on; answers
// come at once with a suggested note.
struct AskBridgeRig {
    // Built before the bridge, which takes its model, and destroyed after it: members are set up
    // in the order they are declared and torn down in reverse.
    AppModelTesting testing;
    AppBridge bridge{testing.model};

    AskBridgeRig() {
        Model::Meeting meeting;
        meeting.id = "m1";
        meeting.title = "Planning";
        meeting.short_ = "Plan";
        Model::TranscriptLine line;
        line.id = "l1";
        line.time = "00:02:10";
        testing.store->addMeeting(meeting, {line});
        testing.store->setAIAllowed("m1", true);
        testing.live->start();
        testing.live->setAIEnabled(true);
        testing.ask->answerGiven.text = "In May.";
        testing.ask->answerGiven.suggestion = "Phase 2 ships in May";
        // Runs the work the set-up has queued, so that a test's first settle() delivers what the
        // test itself asked for.
        testing.executor.runQueued();
    }

    AskArea& ask() { return *bridge.ask(); }
    // An answer arrives when this runs, so a test can look at a turn while it is still generating
    // and again once it is answered.
    void settle() { testing.executor.runQueued(); }
};

// Finds the role number by its name, the way QML names roles, so the tests do not depend on the
// numbers.
QVariant askRole(const AskTurnListModel& list, int row, const char* role) {
    return list.data(list.index(row), list.role(role));
}

TEST(BridgeAsk, AMeetingsChatFollowsTheModelAndItsSuggestionBecomesANote) {
    AskBridgeRig r;
    AskTurnListModel& chat = *r.ask().chatTurns();
    QAbstractItemModelTester tester(&chat, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The chat is chosen before the counters below exist, so this switch is not among the signals
    // they count.
    r.ask().setChatMeetingID("m1");
    AreaSignals emitted(r.bridge);
    QSignalSpy inserted(&chat, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&chat, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&chat, &QAbstractItemModel::modelReset);

    // A question of white space alone is refused. The single chatTurnsChanged and the single
    // inserted row counted after the next question show that this one left no trace.
    EXPECT_FALSE(r.ask().askAboutMeeting("m1", " \n "));
    EXPECT_TRUE(r.ask().askAboutMeeting("m1", "When does phase 2 ship?"));
    EXPECT_EQ((emitted.take()), (std::map<std::string, int>{{"ask.chatTurnsChanged", 1}}));
    ASSERT_EQ(chat.rowCount(), 1);
    EXPECT_EQ(inserted.count(), 1);
    // The queue has not run since the question, so the turn stands in its row without an answer,
    // and its suggestion state is empty rather than "open".
    EXPECT_TRUE(askRole(chat, 0, "generating").toBool());
    EXPECT_EQ(askRole(chat, 0, "suggestionState").toString(), "");

    r.settle();
    // The answer and its suggestion fill the row that is already there, with one dataChanged for
    // both.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(askRole(chat, 0, "answer").toString(), "In May.");
    EXPECT_EQ(askRole(chat, 0, "suggestion").toString(), "Phase 2 ships in May");
    EXPECT_EQ(askRole(chat, 0, "suggestionState").toString(), "open");

    QSignalSpy notesChanged(&r.ask(), &AskArea::notesChanged);
    // Kept because the id, unlike a row number, still names the turn after another chat has taken
    // over the rows.
    const qint64 turnID = askRole(chat, 0, "turnID").toLongLong();
    // The text given here wins over the suggested one: the store hears "edited", and the note says
    // June where the suggestion said May. The turn's own question becomes the note's question.
    r.ask().confirmSuggestion(turnID, QString("Phase 2 ships in June"));
    EXPECT_EQ(notesChanged.count(), 1);
    EXPECT_EQ(askRole(chat, 0, "suggestionState").toString(), "confirmed");
    EXPECT_EQ(r.testing.store->knowledgeCalls.back().second, "edited");
    const std::vector<Model::KnowledgeNote> notes = askOf(*r.testing).notes("m1");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes.front().answer, "Phase 2 ships in June");
    EXPECT_EQ(notes.front().question, "When does phase 2 ship?");

    r.ask().deleteNote(QString::fromStdString(notes.front().id));
    // One notice for confirming and one for deleting.
    EXPECT_EQ(notesChanged.count(), 2);
    EXPECT_TRUE(askOf(*r.testing).notes("m1").empty());

    // Another meeting's chat replaces the rows; an unknown turn does nothing.
    r.ask().setChatMeetingID("m2");
    EXPECT_EQ(chat.rowCount(), 0);
    r.ask().stopAnswering(turnID);
    r.ask().setChatMeetingID("m1");
    // The model kept m1's turn while m2 was on show, so it comes back without being asked again.
    EXPECT_EQ(chat.rowCount(), 1);
    r.ask().retry(999);
    EXPECT_EQ(chat.rowCount(), 1);
    // Covers the whole test: even the switches between chats went by rows put in and taken out. A
    // reset would make a view rebuild everything it shows.
    EXPECT_EQ(reset.count(), 0);
}

TEST(BridgeAsk, TheLiveTurnIsOneRowAtMostAndTheChipsNameTheirPrompts) {
    AskBridgeRig r;
    AskTurnListModel& live = *r.ask().liveTurn();
    QAbstractItemModelTester tester(&live, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(live.rowCount(), 0);

    const QList<CatchUpChip> chips = r.ask().catchUpPrompts();
    // An ASSERT, because the next lines read chips[2], which a shorter list would not have.
    ASSERT_EQ(chips.size(), 4);
    EXPECT_EQ(chips[2].prompt(), AppEnums::CatchUpPrompt::Oq);
    EXPECT_EQ(chips[2].label(), "List open questions");

    r.ask().askCatchUp(AppEnums::CatchUpPrompt::Sum);
    EXPECT_EQ(r.ask().catchUp(), "sum");
    ASSERT_EQ(live.rowCount(), 1);
    EXPECT_EQ(askRole(live, 0, "question").toString(), "Summarize so far");
    // Asked while the first answer is still queued: the new question takes the place of the old
    // one, so the list stays at one row.
    EXPECT_TRUE(r.ask().askLive("What did Lan say?"));
    ASSERT_EQ(live.rowCount(), 1);
    EXPECT_EQ(askRole(live, 0, "question").toString(), "What did Lan say?");
    // The typed question also moves catchUp away from "sum", the chip asked before it.
    EXPECT_EQ(r.ask().catchUp(), "miss");
    r.settle();
    EXPECT_EQ(askRole(live, 0, "answer").toString(), "In May.");

    // Made after the answer has settled, so that it counts the signals of the dismissal alone.
    AreaSignals emitted(r.bridge);
    r.ask().dismissCatchUp();
    EXPECT_EQ((emitted.take()),
              (std::map<std::string, int>{{"ask.liveTurnChanged", 1}, {"ask.catchUpChanged", 1}}));
    EXPECT_EQ(live.rowCount(), 0);
}

TEST(BridgeAsk, TheModeSwitchesAndReadsItsDefaultsOnceTheModelIsGone) {
    AskBridgeRig r;
    AreaSignals emitted(r.bridge);
    r.ask().setAgentEnabled(true);
    r.ask().setMode(AppEnums::AskMode::Agent);
    // Sets the mode it already has; modeChanged is still counted once below.
    r.ask().setMode(AppEnums::AskMode::Agent);
    r.ask().setSuggestAnswers(false);
    EXPECT_EQ((emitted.take()), (std::map<std::string, int>{{"ask.agentEnabledChanged", 1},
                                                            {"ask.modeChanged", 1},
                                                            {"ask.suggestAnswersChanged", 1}}));
    // Read from the model itself, to show that the area passed the mode on and did not just keep
    // it.
    EXPECT_EQ(askOf(*r.testing).askMode.get(), Model::AskMode::agent);
    EXPECT_TRUE(r.ask().agentEnabled());
    EXPECT_FALSE(r.ask().suggestAnswers());

    // Once the model is gone every read is its default.
    r.testing.release();
    // The mode was Agent and suggestAnswers false just before the release, so Ask and true must be
    // defaults and not values left over.
    EXPECT_EQ(r.ask().mode(), AppEnums::AskMode::Ask);
    EXPECT_TRUE(r.ask().suggestAnswers());
}

}  // namespace
}  // namespace OrvoUI::App
