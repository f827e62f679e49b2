// The catch-up views in a window over the kit's fakes: the bar's sending
// from the keyboard and its chips by window size, the card in each state
// with the AI error message's buttons, closing by Escape and by the close
// button, and pictures of them (light and dark, narrow and wide, kept in
// ORVO_CATCHUP_PNG when set) with the three live-answer scenes at every
// class.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/SampleData/SampleLiveSession.h"
#include "OrvoUI/Screens/Live/CatchUpPresenter.h"
#include "OrvoUI/Snapshot/SnapshotRenderer.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "testing/TemporaryFolder.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::AccountState;
using Model::AIFailureKind;
using Model::AIServiceError;
using Model::Answer;
using Model::AskScope;
using Model::AskTurn;
using Model::ContractKit::AppModelTesting;

// The numbered markers take the window's width and height in the rig. The picture test at the end
// replaces the exact text "width: %1; height: %2" instead, so that line must stay letter for
// letter the same. The overlay ends at the bar's top, so a bar that grows taller leaves the card
// less height.
const char* const catchUpHost = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: host
        width: %1; height: %2
        color: Tok.win
        LiveScreenModel {
            id: live
            bridge: AppBridge
            catchUp.still: Environment.staticMotion || Environment.reduceMotion
        }
        Text {
            x: 16; y: 16
            text: "Transcript"
            textFormat: Text.PlainText
            color: Tok.t3
        }
        CatchUpAnswerOverlay {
            presenter: live.catchUp
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: bar.top
        }
        CatchUpBar {
            id: bar
            presenter: live.catchUp
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            windowWidth: host.width
            windowHeight: host.height
        }
    })";

// Member order matters: the bridge is built on the model inside testing, and members are destroyed
// in reverse, so the harness with its engine goes first, then the bridge, then the model. The rig
// does not delete root.
struct CatchUpViewRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* root = nullptr;

    // Puts the model in its starting state before any QML exists, then loads the host and draws,
    // so the first frame already shows a started session with AI on or off as asked. The defaults
    // give a window large enough for the chips.
    explicit CatchUpViewRig(int width = 1100, int height = 780, bool aiOn = true,
                            DesignSystem::EnvironmentOverrides environment = {}) {
        // A held call stays unanswered until a test calls release or fail with its index, which
        // keeps a sent question in its waiting state for as long as the test needs.
        testing.ask->holdCalls = true;
        testing.live->start();
        testing.live->setAIEnabled(aiOn);
        // Runs what starting the session and setting AI queued, so the views load over settled
        // state and not over a change still on its way.
        testing.executor.runQueued();
        // The environment goes in before the load because the host binds catchUp.still to it.
        harness.setEnvironment(environment);
        // Must come before the load: the host's LiveScreenModel reads AppBridge by name.
        App::AppBridge::install(harness.engine(), bridge);
        // QString::arg fills the lowest numbered marker left in the text, so the first call sets
        // the width and the second the height.
        root = harness.loadInline(QString::fromUtf8(catchUpHost).arg(width).arg(height).toUtf8());
        draw();
    }
    // Settles twice on purpose: the first pass delivers input and bindings, which may queue work
    // on the model's executor; that work then runs, and the second pass brings its results back
    // into the views. Call it after any input or model change and before reading an item.
    void draw() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
    }
    // Writes the turn straight into the model's state without asking anything, so ask->calls stays
    // empty. A test that needs a call to release, fail or repeat must type a question instead.
    void show(AskTurn turn) {
        Staging::set(askOf(*testing).catchUpTurn, std::move(turn));
        draw();
    }
    QQuickItem* item(const QString& objectName) const { return harness.findItem(objectName); }
    // False both for an item that does not exist and for one that is hidden; a test that must tell
    // them apart compares item() with nullptr, as the chip test does.
    bool shows(const QString& objectName) const {
        QQuickItem* found = item(objectName);
        return found && found->isVisible();
    }
    QQuickItem* field() const { return item(QStringLiteral("live.askField")); }
    QString fieldText() const { return field()->property("text").toString(); }
    // The click gives the field focus, without which the typed keys would not reach it. The text
    // is added as typed, spaces included.
    void typeQuestion(const QString& text) {
        harness.click(field());
        harness.type(text);
        draw();
    }
    void pressReturn() {
        harness.key(Qt::Key_Return);
        draw();
    }
};

// The two optionals pick the card's state: neither means still generating, an answer means
// complete, an error alone means failed. The id becomes part of the card's object name, so id 1 is
// found as answer.turn.1.
AskTurn catchUpViewTurn(std::int64_t id, std::optional<Answer> answer = std::nullopt,
                        std::optional<AIServiceError> error = std::nullopt) {
    AskTurn turn;
    turn.id = id;
    turn.question = "What did I miss (last 5 min)?";
    turn.scope = AskScope::live();
    turn.answer = std::move(answer);
    turn.error = std::move(error);
    return turn;
}

// Only the text is required; the defaults give a plain answer with no sources, found in the
// transcript and not taken from notes.
Answer catchUpViewAnswer(std::string text, std::vector<Model::Citation> cites = {},
                         bool notInTranscript = false, bool fromNotes = false) {
    Answer answer;
    answer.question = "What did I miss (last 5 min)?";
    answer.text = std::move(text);
    answer.cites = std::move(cites);
    answer.notInTranscript = notInTranscript;
    answer.fromNotes = fromNotes;
    return answer;
}

// Showing the send button and accepting the question are separate decisions. Three spaces bring
// the button up but are refused and stay in the field; " q " is accepted and the field empties;
// with AI off "Why?" is refused and stays, so the user loses no text.
TEST(CatchUpBarView, ReturnSendsWhatTheModelTakesAndKeepsTheRest) {
    struct Case {
        const char* name;
        bool aiOn;
        QString typed;
        bool sendShows;
        bool asked;
    };
    const Case cases[] = {
        {"spaces only", true, QStringLiteral("   "), true, false},
        {"spaces around", true, QStringLiteral(" q "), true, true},
        {"AI off", false, QStringLiteral("Why?"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatchUpViewRig rig(1100, 780, c.aiOn);
        EXPECT_FALSE(rig.shows(QStringLiteral("live.askSend"))) << "an empty field";
        rig.typeQuestion(c.typed);
        EXPECT_EQ(rig.shows(QStringLiteral("live.askSend")), c.sendShows);
        rig.pressReturn();
        // Since the kit holds the call, an accepted question still has its turn here, so a present
        // turn means that the model took it.
        EXPECT_EQ(askOf(*rig.testing).catchUpTurn.get().has_value(), c.asked);
        EXPECT_EQ(rig.fieldText(), c.asked ? QString() : c.typed);
        // Focus must stay in the field whether the question was taken or refused, so the user can
        // go on typing.
        EXPECT_TRUE(rig.field()->hasActiveFocus());
    }
}

TEST(CatchUpBarView, ALoneLineBreakIsSentAndKeptWhenRefused) {
    CatchUpViewRig rig;
    rig.harness.click(rig.field());
    // Set as a property because a typed Return would send the field and not add a line break to
    // it.
    rig.field()->setProperty("text", QStringLiteral("\n"));
    rig.draw();
    EXPECT_TRUE(rig.shows(QStringLiteral("live.askSend")));
    // Sends with the button, so this path is covered as well as the Return key; the refused text
    // must survive here too.
    rig.harness.click(rig.item(QStringLiteral("live.askSend")));
    rig.draw();
    EXPECT_FALSE(askOf(*rig.testing).catchUpTurn.get().has_value());
    EXPECT_EQ(rig.fieldText(), QStringLiteral("\n"));
}

TEST(CatchUpBarView, ChipsShowInLargeWindowsInOrderAndAskOnce) {
    struct Case {
        int width, height;
        bool chips;
    };
    // Each pair sits on one limit while the other side is ample: 699 wide hides the chips and 700
    // shows them, 599 high hides them and 600 shows them. Both limits are therefore inclusive, and
    // both must be met.
    const Case cases[] = {
        {699, 780, false}, {700, 780, true}, {1100, 599, false}, {1100, 600, true}};
    const char* const labels[] = {"What did I miss (last 5 min)?", "Summarize so far",
                                  "List open questions", "Draft a reply"};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        CatchUpViewRig rig(c.width, c.height);
        EXPECT_EQ(rig.shows(QStringLiteral("live.catchUpPrompts")), c.chips);
        if (!c.chips) {
            // Small windows must not create the chips at all, which is stricter than hiding them.
            EXPECT_EQ(rig.item(QStringLiteral("live.catchUpPrompt.0")), nullptr);
            continue;
        }
        // Object names carry the prompt's number and not its place in the row, so the third chip
        // shown is live.catchUpPrompt.3 and pairs with labels[2], "List open questions".
        const int prompts[] = {0, 1, 3, 4};  // the person prompt is the sample library's
        for (int i = 0; i < 4; ++i) {
            QQuickItem* chip = rig.item(QStringLiteral("live.catchUpPrompt.%1").arg(prompts[i]));
            ASSERT_NE(chip, nullptr) << i;
            EXPECT_EQ(chip->property("label").toString(), QString::fromUtf8(labels[i]));
            if (i > 0) {
                QQuickItem* before =
                    rig.item(QStringLiteral("live.catchUpPrompt.%1").arg(prompts[i - 1]));
                // Reading order that allows wrapping: a chip is either on a lower row than the one
                // before it, or on the same row and further right. A check on x alone would fail
                // when the 700 wide window breaks the row.
                EXPECT_TRUE(chip->y() > before->y() ||
                            (chip->y() == before->y() && chip->x() > before->x()));
            }
        }
        rig.harness.click(rig.item(QStringLiteral("live.catchUpPrompt.3")));
        rig.draw();
        // One press must make exactly one call; the size is asserted first because front() on an
        // empty list is undefined.
        ASSERT_EQ(rig.testing.ask->calls.size(), 1u);
        EXPECT_EQ(rig.testing.ask->calls.front().prompt, Model::CatchUpPrompt::oq);
    }
}

// One rig walks through the states by replacing the turn, which also checks that nothing from the
// previous state stays on the card.
TEST(AnswerCardView, ShowsEachStateAndTheFooterOnlyWhenComplete) {
    DesignSystem::EnvironmentOverrides still;
    // Static motion reaches the presenter through the host's catchUp.still binding, so the whole
    // text can be read at once without advancing the clock.
    still.staticMotion = true;
    CatchUpViewRig rig(1100, 780, true, still);
    rig.show(catchUpViewTurn(1));
    EXPECT_TRUE(rig.shows(QStringLiteral("answer.turn.1")));
    EXPECT_EQ(rig.item(QStringLiteral("answer.status"))->property("text").toString(),
              QStringLiteral("Generating"));
    EXPECT_EQ(rig.item(QStringLiteral("answer.thinking"))->property("text").toString(),
              QStringLiteral("Thinking with 0 min of transcript…"));
    EXPECT_FALSE(rig.shows(QStringLiteral("answer.footer")));

    // Keeps id 1, so the same turn moves from generating to failed.
    rig.show(catchUpViewTurn(1, std::nullopt, AIServiceError::nothingToSend()));
    EXPECT_EQ(rig.item(QStringLiteral("answer.status"))->property("text").toString(),
              QStringLiteral("Failed"));
    EXPECT_EQ(rig.item(QStringLiteral("ai.message"))->property("text").toString(),
              QStringLiteral("There is no transcript to send yet."));

    // Carries an answer and an error together to fix which one is shown. The double space in the
    // text shows as one on the card, and the notes label stays hidden although the words mention
    // notes, because it follows the fromNotes flag and not the text.
    rig.show(catchUpViewTurn(1, catchUpViewAnswer("From  your notes."), AIServiceError::aiOff()));
    EXPECT_FALSE(rig.shows(QStringLiteral("answer.status"))) << "the answer wins";
    EXPECT_FALSE(rig.shows(QStringLiteral("ai.message")));
    EXPECT_EQ(rig.item(QStringLiteral("answer.text"))->property("text").toString(),
              QStringLiteral("From your notes."));
    EXPECT_TRUE(rig.shows(QStringLiteral("answer.footer")));
    EXPECT_FALSE(rig.shows(QStringLiteral("answer.fromNotes")));

    rig.show(catchUpViewTurn(2, catchUpViewAnswer("Kept.", {}, false, true)));
    EXPECT_TRUE(rig.shows(QStringLiteral("answer.fromNotes")));
    EXPECT_EQ(rig.item(QStringLiteral("answer.fromNotes"))->property("text").toString(),
              QStringLiteral("From your notes"));
    EXPECT_NE(rig.item(QStringLiteral("answer.suggestion")), nullptr);

    // The cited line's id names the chip, so l4 gives answer.cite.l4, and pressing it must start
    // playback of that same line.
    rig.show(
        catchUpViewTurn(3, catchUpViewAnswer("Cited.", {Model::Citation("l4", "00:42", "m")})));
    // Asserted, not just expected, because the press below needs an existing item.
    ASSERT_TRUE(rig.shows(QStringLiteral("answer.cite.l4")));
    // The chip's own press, as its tap and its accessible action run it: a
    // synthetic click can be taken for a long press when a loaded machine
    // holds the test between the press and the release.
    ASSERT_TRUE(QMetaObject::invokeMethod(rig.item(QStringLiteral("answer.cite.l4")), "press"));
    rig.draw();
    EXPECT_EQ(playbackOf(*rig.testing).playingLineID.get(), std::optional<std::string>("l4"));
    EXPECT_EQ(navigationOf(*rig.testing).screen.get().kind, Model::Screen::Kind::home)
        << "no screen change";
}

// Uses the default environment, so the answer is revealed word by word on the executor's clock.
// The question is really asked, which gives release a call at index 0.
TEST(AnswerCardView, TheStreamHidesTheFooterUntilTheLastWord) {
    CatchUpViewRig rig;
    rig.typeQuestion(QStringLiteral("Why?"));
    rig.pressReturn();
    Answer answer = catchUpViewAnswer("one two three");
    // The answer is complete in the model from here on, yet the card still shows empty text and no
    // footer until the clock moves.
    rig.testing.ask->release(0, answer);
    rig.draw();
    EXPECT_FALSE(rig.shows(QStringLiteral("answer.footer")));
    EXPECT_EQ(rig.item(QStringLiteral("answer.text"))->property("text").toString(), QString());
    // A word is due each 0.045 s; the extra thousandth puts the clock just past the first one.
    rig.testing.executor.advance(0.046);
    rig.draw();
    EXPECT_EQ(rig.item(QStringLiteral("answer.text"))->property("text").toString(),
              QStringLiteral("one"));
    // Brings the total to 0.136 s, just past the third step at 0.135, so all three words are out
    // and the footer may appear.
    rig.testing.executor.advance(0.09);
    rig.draw();
    EXPECT_TRUE(rig.shows(QStringLiteral("answer.footer")));
}

// The buttons depend on the error's kind together with the current AI and account state, so each
// row sets all three.
TEST(AIErrorMessageView, OffersTheFixOfEachCase) {
    struct Case {
        const char* name;
        AIServiceError error;
        bool liveAI;
        AccountState account;
        bool signIn, signInEnabled, review, retry;
    };
    const AccountState out = AccountState::signedOut();
    // The pairs to compare: aiOff offers review while AI is off for the meeting, but retry once it
    // is on again. The budget row also has AI off and still gets retry, so review follows the
    // aiOff error and not the switch alone. The unauthorized row is signed out yet offers no
    // sign-in, which belongs to signInRequired. While signing in, that button stays visible but
    // disabled.
    const std::vector<Case> cases = {
        {"sign-in required", AIServiceError::signInRequired(), true, out, true, true, false, true},
        {"sign-in required while signing in", AIServiceError::signInRequired(), true,
         AccountState::signingIn(), true, false, false, true},
        {"AI off, allowed again", AIServiceError::aiOff(), true, out, false, false, false, true},
        {"AI off, not allowed", AIServiceError::aiOff(), false, out, false, false, true, false},
        {"nothing to send", AIServiceError::nothingToSend(), true, out, false, false, false, true},
        {"budget", AIServiceError::failed("Out of tokens.", AIFailureKind::budgetExceeded), false,
         out, false, false, false, true},
        {"unauthorized", AIServiceError::failed("Nope.", AIFailureKind::unauthorized), true, out,
         false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatchUpViewRig rig(1100, 780, c.liveAI);
        // Set before the turn is shown, and drawn together with it by show().
        rig.testing.account->setAccountState(c.account);
        rig.show(catchUpViewTurn(5, std::nullopt, c.error));
        EXPECT_EQ(rig.item(QStringLiteral("ai.message"))->property("text").toString(),
                  QString::fromStdString(c.error.message()));
        // messageSize belongs to the message's parent item, not to the text itself; the card uses
        // the normal size, not the compact one.
        EXPECT_DOUBLE_EQ(
            rig.item(QStringLiteral("ai.message"))->parentItem()->property("messageSize").toReal(),
            12.5);
        EXPECT_EQ(rig.shows(QStringLiteral("ai.signIn")), c.signIn);
        // Enabled state is read only where the button is expected.
        if (c.signIn) {
            EXPECT_EQ(rig.item(QStringLiteral("ai.signIn"))->isEnabled(), c.signInEnabled);
        }
        EXPECT_EQ(rig.shows(QStringLiteral("ai.reviewAccess")), c.review);
        EXPECT_EQ(rig.shows(QStringLiteral("ai.retry")), c.retry);
    }
}

TEST(AIErrorMessageView, TheFixedTextsAndTheirSizes) {
    EXPECT_EQ(AIServiceError::signInRequired().message(), "Sign in to Orvo to use AI features.");
    EXPECT_EQ(AIServiceError::aiOff().message(),
              "AI is off for this meeting. Turn it on to send transcript text (never audio).");
    EXPECT_EQ(AIServiceError::nothingToSend().message(), "There is no transcript to send yet.");
    // No model or bridge is needed here: the component takes its case and message as plain
    // properties.
    Testing::QmlHarness harness;
    // The aliases on the root let the test reach both variants through property(), with no object
    // names.
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Column {
            width: 400
            property alias normal: normal
            property alias compact: compact
            AIErrorMessage { id: normal; width: 400; errorCase: "aiOff"; message: "Off." }
            AIErrorMessage { id: compact; width: 400; compact: true; errorCase: "aiOff"; message: "Off." }
        })");
    ASSERT_NE(root, nullptr);
    EXPECT_DOUBLE_EQ(root->property("normal").value<QObject*>()->property("messageSize").toReal(),
                     12.5);
    EXPECT_DOUBLE_EQ(root->property("compact").value<QObject*>()->property("messageSize").toReal(),
                     12);
}

// A fresh rig for each block keeps the sheet, access request and calls of one button from being
// mistaken for the work of the next.
TEST(AIErrorMessageView, ButtonsRunTheirFixesAndReviewNeverTurnsAIOff) {
    {
        SCOPED_TRACE("sign in");
        CatchUpViewRig rig;
        rig.show(catchUpViewTurn(5, std::nullopt, AIServiceError::signInRequired()));
        rig.harness.click(rig.item(QStringLiteral("ai.signIn")));
        rig.draw();
        EXPECT_EQ(navigationOf(*rig.testing).sheet.get(),
                  Model::SheetKind::of(Model::SheetKind::Kind::signIn));
        // The trigger records where the sign-in began, so the sheet alone is not enough: it must
        // be marked as coming from an AI prompt.
        EXPECT_EQ(serviceOf(*rig.testing).signInTrigger.get(),
                  Model::AppModelService::AnalyticsEvent::SignInTrigger::aiPrompt);
    }
    {
        SCOPED_TRACE("review access");
        // Starts with AI off, since review is offered only in that state.
        CatchUpViewRig rig(1100, 780, false);
        rig.show(catchUpViewTurn(5, std::nullopt, AIServiceError::aiOff()));
        rig.harness.click(rig.item(QStringLiteral("ai.reviewAccess")));
        rig.draw();
        // Pressing review raises a request and nothing more; the meeting's AI setting must read
        // the same afterwards.
        EXPECT_TRUE(aiAccessOf(*rig.testing).aiAccessRequest.get().has_value());
        EXPECT_FALSE(rig.testing.live->aiEnabled());
    }
    {
        SCOPED_TRACE("retry a typed question");
        CatchUpViewRig rig;
        // Typed and sent, not staged with show(), because retry has to repeat a question the model
        // really asked, and fail needs a call at index 0.
        rig.typeQuestion(QStringLiteral("Who decided?"));
        rig.pressReturn();
        rig.testing.ask->fail(0, std::make_exception_ptr(AIServiceError::nothingToSend()));
        rig.draw();
        // From the keyboard: the button takes focus and Return presses it.
        rig.item(QStringLiteral("ai.retry"))->forceActiveFocus(Qt::TabFocusReason);
        rig.harness.key(Qt::Key_Return);
        rig.draw();
        // The first call is the failed one, so a working retry makes two, and the last must carry
        // the same question although the field was already cleared.
        ASSERT_EQ(rig.testing.ask->calls.size(), 2u);
        EXPECT_EQ(rig.testing.ask->calls.back().question, "Who decided?");
    }
}

// Records the texts in order, so a test can check both what was copied and how many times, and
// leaves the system clipboard untouched.
class CatchUpViewClipboard : public DesignSystem::Clipboard {
  public:
    void setPlainText(const QString& text) override { texts.push_back(text); }
    std::vector<QString> texts;
};

TEST(AnswerCardView, CopyPutsTheWholeTextOnTheClipboardAndNoPinIsOffered) {
    DesignSystem::EnvironmentOverrides still;
    still.staticMotion = true;
    CatchUpViewRig rig(1100, 780, true, still);
    // Shared between the presenter and the test, which reads the texts after the click.
    const auto clipboard = std::make_shared<CatchUpViewClipboard>();
    // The presenter is created inside the host's QML, so it is found through the object tree; the
    // swap must come before the click on copy.
    for (CatchUpPresenter* presenter : rig.root->findChildren<CatchUpPresenter*>()) {
        presenter->setClipboard(clipboard);
    }
    rig.show(catchUpViewTurn(1, catchUpViewAnswer("Runs  of   spaces stay.")));
    rig.harness.click(rig.item(QStringLiteral("answer.copy")));
    rig.draw();
    // Copy takes the answer as the model holds it: the card collapses runs of spaces, the
    // clipboard keeps them. Comparing the whole list also proves that one click writes once.
    EXPECT_EQ(clipboard->texts, std::vector<QString>{QStringLiteral("Runs  of   spaces stay.")});
    for (QQuickItem* item : rig.root->findChildren<QQuickItem*>()) {
        EXPECT_NE(item->property("text").toString(), QStringLiteral("Pin to summary"));
    }
}

// Both ways of closing must clear the turn in the model, not just hide the card. Escape is sent
// without clicking anything first, so it has to work with no focus set by the test.
TEST(AnswerCardView, EscapeAndTheCloseButtonClearTheTurn) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close button");
        CatchUpViewRig rig;
        rig.show(catchUpViewTurn(1, catchUpViewAnswer("Done.")));
        if (escape) {
            rig.harness.key(Qt::Key_Escape);
        } else {
            rig.harness.click(rig.item(QStringLiteral("answer.close")));
        }
        rig.draw();
        EXPECT_FALSE(askOf(*rig.testing).catchUpTurn.get().has_value());
    }
}

TEST(CatchUpViewsPictures, RenderEachStateLightAndDarkNarrowAndWide) {
    platform::testing::TemporaryFolder folder{"orvo-catch-up"};
    const char* kept = std::getenv("ORVO_CATCHUP_PNG");
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path();
    // Creates missing parents for a path given by the variable, does nothing if the folder exists,
    // and throws if it cannot be made.
    std::filesystem::create_directories(out);
    // Account and AI setting travel with the turn so that the surroundings fit the error: the
    // sign-in failure is drawn without a signed-in account and the AI-off failure with AI off.
    struct State {
        const char* name;
        AskTurn turn;
        bool signedIn;
        bool aiOn;
    };
    const Model::Citation cite1("l1", "00:04:12", "live");
    const Model::Citation cite2("l2", "00:07:30", "live");
    // Six states at two widths in two colour schemes make 24 pictures. The name goes into the file
    // name, so two states must not share one.
    const std::vector<State> states = {
        {"asking", catchUpViewTurn(1), true, true},
        {"complete-sources",
         catchUpViewTurn(2, catchUpViewAnswer("Lan agreed to move the launch to the 14th; Minh "
                                              "owns the checklist and will share it by Friday.",
                                              {cite1, cite2})),
         true, true},
        {"not-in-transcript",
         catchUpViewTurn(3, catchUpViewAnswer("Nobody mentioned the budget.", {}, true)), true,
         true},
        {"failed-signin", catchUpViewTurn(4, std::nullopt, AIServiceError::signInRequired()), false,
         true},
        {"failed-aioff", catchUpViewTurn(5, std::nullopt, AIServiceError::aiOff()), true, false},
        {"failed-other",
         catchUpViewTurn(6, std::nullopt,
                         AIServiceError::failed("The Orvo service is busy. Try again in a "
                                                "moment.",
                                                AIFailureKind::rateLimited)),
         true, true},
    };
    for (const State& state : states) {
        // The widths fall on both sides of the chips' 700 limit, but the height of 520 is under
        // their 600, so these pictures show the card and bar without chips.
        for (const int width : {640, 1200}) {
            for (const bool dark : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << state.name << " " << width << (dark ? " dark" : " light"));
                DesignSystem::EnvironmentOverrides look;
                look.colorScheme =
                    dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
                // Without this the picture could be taken before the answer's words are out.
                look.staticMotion = true;
                CatchUpViewRig rig(width, 520, state.aiOn, look);
                if (state.signedIn) {
                    rig.testing.account->setAccountState(
                        AccountState::signedIn("Zofia", "zofia@orvo.app"));
                }
                rig.show(state.turn);
                const QImage image = rig.harness.grab();
                ASSERT_FALSE(image.isNull());
                // For example catchup-asking-640-light.png; width and scheme in the name keep the
                // pictures from overwriting each other.
                const auto file =
                    out / (std::string("catchup-") + state.name + "-" + std::to_string(width) +
                           (dark ? "-dark.png" : "-light.png"));
                EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
            }
        }
    }
}

// Halfway through a stream: the words so far and the caret after them.
TEST(CatchUpViewsPictures, RenderAStreamHalfwayLightAndDark) {
    platform::testing::TemporaryFolder folder{"orvo-catch-up-stream"};
    const char* kept = std::getenv("ORVO_CATCHUP_PNG");
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path();
    std::filesystem::create_directories(out);
    for (const int width : {640, 1200}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(::testing::Message() << width << (dark ? " dark" : " light"));
            DesignSystem::EnvironmentOverrides look;
            look.colorScheme =
                dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
            // Static motion is left off, unlike in the pictures above, because the stream itself
            // is the subject.
            CatchUpViewRig rig(width, 520, true, look);
            rig.typeQuestion(QStringLiteral("What did Lan decide about the launch?"));
            rig.pressReturn();
            rig.testing.ask->release(
                0, catchUpViewAnswer(
                       "Lan moved the launch to the 14th so that the checklist can "
                       "be finished first, and Minh will share it by Friday. Ana asked for the "
                       "release notes to go out on the same day as the launch."));
            rig.draw();
            // Time for 27 words at 0.045 s each, 1.215 s, plus a thousandth to be past the last
            // step. The answer has 38 words, so the text stops at "release" and the footer must
            // still be hidden.
            rig.testing.executor.advance(0.045 * 27 + 0.001);
            // The fade runs on the animation clock, which this picture does not wait for.
            QQuickItem* card = rig.item(
                QStringLiteral("answer.turn.%1").arg(askOf(*rig.testing).catchUpTurn.get()->id));
            // The model chose this turn's id, so the card's name is built from the model's state;
            // the check guards the opacity call that follows.
            ASSERT_NE(card, nullptr);
            card->setOpacity(1);
            rig.draw();
            EXPECT_FALSE(rig.shows(QStringLiteral("answer.footer")));
            const QImage image = rig.harness.grab();
            ASSERT_FALSE(image.isNull());
            const auto file = out / ("catchup-streaming-" + std::to_string(width) +
                                     (dark ? "-dark.png" : "-light.png"));
            EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
        }
    }
}

TEST(CatchUpViewsPictures, TheLiveAnswerScenesRenderAtEveryClass) {
    Testing::QmlHarness harness;  // the process's application
    platform::testing::TemporaryFolder folder{"orvo-live-answer"};
    // Swaps the fixed size for a binding that hands the window's real size to WindowLayout, since
    // these scenes are drawn at several size classes. The replacement also removes both markers,
    // which would not be valid QML if left in.
    const std::string host = QString::fromUtf8(catchUpHost)
                                 .replace(QStringLiteral("width: %1; height: %2"),
                                          QStringLiteral("WindowLayout.size: Qt.size(width, "
                                                         "height)"))
                                 .toStdString();
    // Scenes take their root as a URL, so the host has to be a file on disk, and the folder must
    // live until rendering is done.
    const QUrl root =
        QUrl::fromLocalFile(QString::fromStdString(folder.write("CatchUpHost.qml", host).string()));
    using Snapshot::SnapshotScene;
    const AccountState demo = AccountState::signedIn("Zofia Marsk", "zofia@orvo.app");
    // The inner function keeps its own copy of the turn, because it runs later, when the temporary
    // passed in is gone. It hands on a copy too, so it can stage the same turn again.
    const auto withTurn = [](AskTurn turn) {
        return [turn](Model::AppModel& model, Model::SampleLiveSession&) {
            Staging::set(askOf(model).catchUpTurn, turn);
        };
    };
    const Model::Screen live{Model::Screen::Kind::live};
    // Covers the answered, waiting and sign-in cards; the last one is signed out so that the
    // account agrees with its error.
    const std::vector<SnapshotScene> scenes = {
        SnapshotScene::window(
            "live-answer", live, true, demo, Model::AppUpdateStatus::notChecked(), root,
            withTurn(catchUpViewTurn(
                1, catchUpViewAnswer("The team agreed to ship on Thursday.",
                                     {Model::Citation("l1", "00:03:10", "live")})))),
        SnapshotScene::window("live-answer-generating", live, true, demo,
                              Model::AppUpdateStatus::notChecked(), root,
                              withTurn(catchUpViewTurn(2))),
        SnapshotScene::window(
            "live-answer-signin", live, true, AccountState::signedOut(),
            Model::AppUpdateStatus::notChecked(), root,
            withTurn(catchUpViewTurn(3, std::nullopt, AIServiceError::signInRequired()))),
    };
    const char* kept = std::getenv("ORVO_CATCHUP_PNG");
    // Without the variable the pictures go in a subfolder, apart from the host's QML file.
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path() / "png";
    const auto files = Snapshot::SnapshotRenderer::renderAll(
        out, {Model::allSizeClasses.begin(), Model::allSizeClasses.end()}, std::nullopt, scenes,
        [](std::string_view) {});
    // Three scenes at five size classes with two pictures for each pair make 30; adding a scene or
    // a class means changing this count.
    EXPECT_EQ(files.size(), 3u * 5u * 2u);
    for (const auto& file : files) {
        // Loads each picture back from disk, since a path in the list does not show that the file
        // holds a readable image.
        EXPECT_FALSE(QImage(QString::fromStdString(file.string())).isNull()) << file;
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
