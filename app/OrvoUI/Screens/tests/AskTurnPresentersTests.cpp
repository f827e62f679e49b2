// The turn presenters a screen keeps for its turn views, over the kit's
// application model without QML: one per turn of the Ask screen's list or
// of any meeting's chat, the same one each time its id is asked, let go
// once the model drops the turn, and copying to the clipboard the screen
// is given.

#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/AskTurn.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/Ask/AskScreenModel.h"
#include "OrvoUI/Screens/Ask/AskTurnPresenter.h"
#include "OrvoUI/Screens/Ask/AskTurnPresenters.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;

class TurnPresentersClipboard : public DesignSystem::Clipboard {
  public:
    std::vector<QString> texts;
    void setPlainText(const QString& text) override { texts.push_back(text); }
};

Model::AskTurn presentedTurn(std::int64_t id, std::string question) {
    Model::AskTurn turn;
    turn.id = id;
    turn.question = std::move(question);
    turn.scope = Model::AskScope::meeting("m1");
    Model::Answer answer;
    answer.question = turn.question;
    answer.text = "Answer to " + turn.question;
    turn.answer = answer;
    return turn;
}

// Turns 1 and 2 on the Ask screen, 7 in m1's chat and 8 in m2's.
struct TurnPresentersRig {
    AppModelTesting testing;
    AskScreenModel screen;
    AskTurnPresenters& turns = *screen.turnPresenters();

    TurnPresentersRig() {
        // Whose event loop deletes what deleteLater() leaves.
        Testing::ensureGuiApplication();
        Staging::set(askOf(*testing).askTurns,
                     {presentedTurn(1, "Who ships?"), presentedTurn(2, "When?")});
        Staging::set(askOf(*testing).chatTurns, {{"m1", {presentedTurn(7, "Which phase?")}},
                                                 {"m2", {presentedTurn(8, "What size?")}}});
        screen.setModel(testing.model);
    }
    // What deleteLater() left for the event loop.
    static void letGo() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST(AskTurnPresenters, EachTurnHasOnePresenterReadingItFromEitherList) {
    TurnPresentersRig rig;
    struct Case {
        int turnID;
        const char* question;
    };
    for (const Case& c : {Case{1, "Who ships?"}, Case{2, "When?"}, Case{7, "Which phase?"},
                          Case{8, "What size?"}}) {
        SCOPED_TRACE(c.turnID);
        AskTurnPresenter* const presenter = rig.turns.presenter(c.turnID);
        ASSERT_NE(presenter, nullptr);
        EXPECT_EQ(rig.turns.presenter(c.turnID), presenter) << "asked again";
        EXPECT_EQ(presenter->turnID(), c.turnID);
        EXPECT_EQ(presenter->question(), c.question);
        EXPECT_EQ(presenter->state(), "answered");
    }
    EXPECT_NE(rig.turns.presenter(1), rig.turns.presenter(2));
}

TEST(AskTurnPresenters, ATurnTheModelDropsLetsItsPresenterGoAndTheOthersStay) {
    TurnPresentersRig rig;
    QPointer<AskTurnPresenter> asked = rig.turns.presenter(2);
    QPointer<AskTurnPresenter> chatted = rig.turns.presenter(8);
    QPointer<AskTurnPresenter> kept = rig.turns.presenter(1);
    QPointer<AskTurnPresenter> keptChat = rig.turns.presenter(7);

    Staging::set(askOf(*rig.testing).askTurns, {presentedTurn(1, "Who ships?")});
    EXPECT_FALSE(asked.isNull()) << "not while a view may still read it";
    Staging::set(askOf(*rig.testing).chatTurns, {{"m1", {presentedTurn(7, "Which phase?")}}});
    TurnPresentersRig::letGo();
    EXPECT_TRUE(asked.isNull());
    EXPECT_TRUE(chatted.isNull());
    EXPECT_EQ(rig.turns.presenter(1), kept.data());
    EXPECT_EQ(rig.turns.presenter(7), keptChat.data());

    // A turn made again under the same id gets a presenter of its own.
    Staging::set(askOf(*rig.testing).askTurns,
                 {presentedTurn(1, "Who ships?"), presentedTurn(2, "Again?")});
    AskTurnPresenter* const again = rig.turns.presenter(2);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->question(), "Again?");

    // Without a model every presenter goes.
    rig.screen.setModel(nullptr);
    TurnPresentersRig::letGo();
    EXPECT_TRUE(kept.isNull());
    EXPECT_TRUE(keptChat.isNull());
}

TEST(AskTurnPresenters, CopyWritesToTheClipboardGivenBeforeOrAfterThePresenterWasMade) {
    TurnPresentersRig rig;
    const auto clipboard = std::make_shared<TurnPresentersClipboard>();
    AskTurnPresenter* const before = rig.turns.presenter(1);
    rig.turns.setClipboard(clipboard);
    AskTurnPresenter* const after = rig.turns.presenter(7);
    before->copyAnswer();
    after->copyAnswer();
    EXPECT_EQ(clipboard->texts,
              (std::vector<QString>{"Answer to Who ships?", "Answer to Which phase?"}));
}

}  // namespace
}  // namespace OrvoUI::Screens
