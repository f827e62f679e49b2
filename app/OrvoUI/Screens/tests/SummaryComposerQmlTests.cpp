// The summary tab's composers and the suggestion card on an offscreen
// window over the bridge and the kit's store: the assistant with chips and
// an open picker (a dimmed meeting among the options), the mention button,
// Return completing and never sending, Tab through every button; the card's
// three states, a refused Save that keeps editing, a kept edit that leaves
// it; both rewrite targets with their checks and the untrimmed send;
// renders light and dark.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "TestMeetings.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;
using TestMeetings::ready;

// The root item records what the composers signal: runs and sends hold "name:words" strings,
// cancels a count. The readonly properties hand the items to C++, which cannot look up an id
// through property(). Handlers assign a new array from concat, because changing a var array in
// place would not notify. The page panel is not bound to aiAllowed or busy, so switching these
// reaches only the assistant and the part panel.
const QByteArray composerPage = R"(
    import QtQuick
    import Orvo.DesignSystem
    import Orvo.App
    import Orvo.Screens
    Rectangle {
        width: 1000; height: 760
        color: Tok.win
        readonly property Item assistant: assistant
        readonly property Item pagePanel: pagePanel
        readonly property Item partPanel: partPanel
        property var runs: []
        property var sends: []
        property int cancels: 0
        property bool aiAllowed: true
        property bool busy: false
        SummaryAssistantComposer {
            id: assistant
            x: 20; y: 20; width: 460
            draft: SummaryAssistantDraft { bridge: AppBridge; meetingID: "loan" }
            selectionCount: 42
            aiAllowed: parent.aiAllowed
            busy: parent.busy
            onRun: (operation, words) => parent.runs = parent.runs.concat([operation + ":" + words])
        }
        Column {
            x: 20; y: 440; width: 460; spacing: 10
            AskScreenModel { id: askScreen; bridge: AppBridge }
            AskTurnPresenter { id: suggestions; bridge: AppBridge }
            Repeater {
                model: askScreen.turns
                delegate: SuggestionCard {
                    id: card
                    width: 460
                    onConfirmRequested: text => suggestions.confirmSuggestion(card.turnID, text)
                    onDismissRequested: suggestions.dismissSuggestion(card.turnID)
                }
            }
        }
        WebRewriteComposer {
            id: pagePanel
            x: 520; y: 20; width: 460
            layout: AppEnums.WebSummaryLayout.Free
            onSend: (instruction) => parent.sends = parent.sends.concat(["page:" + instruction])
            onCancel: parent.cancels++
        }
        WebRewriteComposer {
            id: partPanel
            x: 520; y: 260; width: 460
            part: true
            preview: "Risks: the upload service is not ready for the pilot branches, and the e-KYC vendor has not signed."
            aiAllowed: parent.aiAllowed
            busy: parent.busy
            onSend: (instruction) => parent.sends = parent.sends.concat(["part:" + instruction])
            onCancel: parent.cancels++
        }
    })";

// The question and the answer's text are fixed; only what the card depends on varies. The id ends
// up in the object names the tests look for, so turn 7 has the button suggestion.confirm.7.
Model::AskTurn suggestedTurn(std::int64_t id, Model::AskScope scope, std::string suggestion,
                             Model::Answer::SuggestionState state) {
    Model::AskTurn turn;
    turn.id = id;
    turn.question = "What did we decide about e-KYC?";
    turn.scope = std::move(scope);
    Model::Answer answer;
    answer.text = "It moves to phase two.";
    answer.suggestion = std::move(suggestion);
    answer.suggestionState = state;
    turn.answer = answer;
    return turn;
}

// The order of the members matters. The bridge refers to the model in testing, and the harness's
// engine is given the bridge, so each is built after what it uses. Destruction runs the other way
// and takes the page down while the bridge and the model still exist.
struct ComposerRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* page = nullptr;

    // The store and the turns are filled before the page loads, so its first state already shows
    // them. "locked" is never allowed AI, which makes it the dimmed option. When loading fails the
    // page stays null, so each test asserts it before using the rig.
    explicit ComposerRig(DesignSystem::EnvironmentOverrides environment = {}) {
        testing.store->addFolder({"w-sprint", "Sprint team", std::nullopt, std::nullopt, 0});
        testing.store->addMeeting(ready("loan", "Loan Origination"));
        testing.store->addMeeting(ready("plan", "Sprint planning", "w-sprint"));
        testing.store->addMeeting(ready("locked", "Sprint retro"));
        testing.store->setAIAllowed("loan", true);
        testing.store->setAIAllowed("plan", true);
        using State = Model::Answer::SuggestionState;
        // One turn for each outcome of a card: 7 can be kept with its meeting, 8 is live and has
        // no meeting, 9 is already kept, 10 is dismissed, and 11 has an empty suggestion. Turn 7
        // must stay first, as a test reads it back as turns[0].
        Staging::set(askOf(*testing).askTurns,
                     {
                         suggestedTurn(7, Model::AskScope::meeting("loan"),
                                       "e-KYC moves to phase two.", State::open),
                         suggestedTurn(8, Model::AskScope::live(), "Upload first.", State::open),
                         suggestedTurn(9, Model::AskScope::meeting("loan"), "Pilot in May.",
                                       State::confirmed),
                         suggestedTurn(10, Model::AskScope::meeting("loan"), "Drop the PDF export.",
                                       State::dismissed),
                         suggestedTurn(11, Model::AskScope::meeting("loan"), "", State::open),
                     });
        // Set over the caller's copy, so a test can choose the colour scheme but not the motion.
        environment.staticMotion = true;
        harness.setEnvironment(environment);
        // The page's bindings name AppBridge while they are created, so it has to be installed
        // before the load.
        App::AppBridge::install(harness.engine(), bridge);
        page = harness.loadInline(composerPage);
        if (page) sync();
    }
    // Queued model work can change the page, and the settling page can queue more model work, so
    // the two take turns. The count is fixed at three rounds rather than running until idle, so a
    // longer chain of updates would need more. The grab at the end draws a frame from the settled
    // state.
    void sync() {
        for (int round = 0; round < 3; ++round) {
            testing.executor.runQueued();
            harness.settle();
        }
        harness.grab();
    }
    QQuickItem* item(const char* name) const { return page->property(name).value<QQuickItem*>(); }
    QQuickItem* named(const QString& objectName) const { return harness.findItem(objectName); }
    // A missing item and a hidden one both count as not shown, so this also suits items that exist
    // only while a picker or an editor is open. Callers that use named() directly need the item to
    // exist.
    bool shown(const QString& objectName) const {
        QQuickItem* found = named(objectName);
        return found && found->isVisible();
    }
    // The input helpers sync after the event, so the expectation that follows reads the settled
    // page.
    void click(QQuickItem* target) {
        harness.click(target);
        sync();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        harness.key(k, modifiers);
        sync();
    }
    void type(const QString& text) {
        harness.type(text);
        sync();
    }
    // Empty both when nothing has the focus and when the focused item has no object name.
    QString focusedName() const {
        QQuickItem* focused = harness.window()->activeFocusItem();
        return focused ? focused->objectName() : QString();
    }
    QStringList list(const char* name) const { return page->property(name).toStringList(); }
};

// One session in which each step builds on the text and chips left by the step before, so the
// order of the blocks matters.
TEST(SummaryAssistantComposerQml, MentionsByTypingAndReturnNeverSends) {
    ComposerRig rig;
    ASSERT_NE(rig.page, nullptr);
    QQuickItem* assistant = rig.item("assistant");
    EXPECT_EQ(rig.focusedName(), "summary.assistantInstruction");
    EXPECT_FALSE(rig.named("summary.refineSelection")->isEnabled());

    // The trailing "@spr" is the query and the words before it are the instruction. That is why
    // the picker opens and Refine becomes enabled at the same time.
    rig.type("Compare with last week @spr");
    EXPECT_TRUE(rig.shown("summary.mention.option.folder:w-sprint"));
    EXPECT_FALSE(rig.named("summary.mention.option.meeting:locked")->isEnabled());  // AI off
    EXPECT_TRUE(rig.named("summary.refineSelection")->isEnabled());
    // Return goes to the first available option, here the folder. The query is cut, the chip
    // appears and the runs stay empty, even though the instruction is filled and Refine could be
    // pressed.
    rig.key(Qt::Key_Return);
    EXPECT_TRUE(rig.shown("summary.mention.chip.folder:w-sprint"));
    EXPECT_FALSE(rig.shown("summary.mention.chooseFile"));  // the picker closed
    EXPECT_EQ(rig.focusedName(), "summary.assistantInstruction");
    EXPECT_TRUE(rig.list("runs").isEmpty());

    // The button opens the picker; a click adds and closes it.
    rig.click(rig.named("summary.mention.button"));
    EXPECT_TRUE(rig.shown("summary.mention.chooseFile"));
    rig.click(rig.named("summary.mention.option.meeting:plan"));
    EXPECT_TRUE(rig.shown("summary.mention.chip.meeting:plan"));
    EXPECT_FALSE(rig.shown("summary.mention.chooseFile"));

    rig.click(rig.named("summary.refineSelection"));
    // The run carries the words trimmed, without the space that was left in front of the cut
    // query. The mentions are not part of the string.
    EXPECT_EQ(rig.list("runs"), QStringList{"refine:Compare with last week"});
    // Sending leaves the text as it was.
    EXPECT_EQ(assistant->property("draft").value<QObject*>()->property("text").toString(),
              "Compare with last week ");

    rig.click(rig.named("summary.mention.remove.folder:w-sprint"));
    EXPECT_FALSE(rig.shown("summary.mention.chip.folder:w-sprint"));
    EXPECT_TRUE(rig.shown("summary.mention.chip.meeting:plan"));

    // The instruction is still filled, so only the flag can disable the button. Busy is cleared
    // before AI is forbidden, which shows that either flag is enough by itself.
    rig.page->setProperty("busy", true);
    rig.sync();
    EXPECT_FALSE(rig.named("summary.askSelection")->isEnabled());
    rig.page->setProperty("busy", false);
    rig.page->setProperty("aiAllowed", false);
    rig.sync();
    EXPECT_FALSE(rig.named("summary.askSelection")->isEnabled());
}

// Checks that the buttons can be reached, not their order: eight steps leave room for other stops
// beside the six names. The dimmed "locked" option is not among those expected.
TEST(SummaryAssistantComposerQml, TabReachesEveryButton) {
    ComposerRig rig;
    ASSERT_NE(rig.page, nullptr);
    // The word in front fills the instruction, so Ask and Refine are enabled and can take the
    // focus. The bare @ opens the picker with an empty query, which puts the folder and the
    // meeting in the walk.
    rig.type("Summarize @");
    QStringList walked;
    for (int i = 0; i < 8; ++i) {
        rig.key(Qt::Key_Tab);
        walked << rig.focusedName();
    }
    for (const char* name : {"summary.mention.button", "summary.mention.option.folder:w-sprint",
                             "summary.mention.option.meeting:plan", "summary.mention.chooseFile",
                             "summary.askSelection", "summary.refineSelection"}) {
        EXPECT_TRUE(walked.contains(name)) << name << " in " << walked.join(" ").toStdString();
    }
}

// The actions go from the card through the page's handlers to the presenter and on to the model,
// so the buttons are tested together with the rule that accepts or refuses an edit.
TEST(SuggestionCardQml, StatesAndEditing) {
    ComposerRig rig;
    ASSERT_NE(rig.page, nullptr);
    // No suggestion, no card.
    EXPECT_EQ(rig.named("suggestion.card.11"), nullptr);
    EXPECT_TRUE(rig.shown("suggestion.confirm.7"));
    EXPECT_FALSE(rig.shown("suggestion.confirm.9"));   // kept: no actions
    EXPECT_FALSE(rig.shown("suggestion.dismiss.10"));  // dismissed: none either

    // No meeting to keep it with: the model refuses, the draft stays.
    rig.click(rig.named("suggestion.edit.8"));
    EXPECT_TRUE(rig.shown("suggestion.field.8"));
    QQuickItem* save = rig.named("suggestion.save.8");
    // Spaces and a line break alone count as no text, so Save is disabled before the model is
    // asked.
    rig.named("suggestion.field.8")->setProperty("text", "   \n ");
    rig.sync();
    EXPECT_FALSE(save->isEnabled());
    // Now Save is enabled and the click reaches the model. The refused draft keeps its outer
    // spaces, because trimming is done to what is kept and not to the field.
    rig.named("suggestion.field.8")->setProperty("text", "  Upload comes first.  ");
    rig.sync();
    rig.click(save);
    EXPECT_TRUE(rig.shown("suggestion.field.8"));
    EXPECT_EQ(rig.named("suggestion.field.8")->property("text").toString(),
              "  Upload comes first.  ");

    // With its meeting the edit is kept, trimmed, and editing ends.
    rig.click(rig.named("suggestion.edit.7"));
    rig.named("suggestion.field.7")->setProperty("text", "  e-KYC is phase two.  ");
    rig.sync();
    rig.click(rig.named("suggestion.save.7"));
    EXPECT_FALSE(rig.shown("suggestion.field.7"));
    EXPECT_FALSE(rig.shown("suggestion.confirm.7"));
    // The list is read from the model rather than the card, which proves that the edit was stored.
    // Index 0 is turn 7, the first one staged.
    const auto& turns = askOf(*rig.testing).askTurns.get();
    EXPECT_EQ(turns[0].answer->suggestionState, Model::Answer::SuggestionState::confirmed);
    EXPECT_EQ(turns[0].answer->suggestion, "e-KYC is phase two.");
}

// The two panels are the same component and differ by their part flag, so the titles show which
// target each one has.
TEST(WebRewriteComposerQml, TargetsChecksAndTheUntrimmedSend) {
    ComposerRig rig;
    ASSERT_NE(rig.page, nullptr);
    QQuickItem* pagePanel = rig.item("pagePanel");
    QQuickItem* partPanel = rig.item("partPanel");
    // The page title names the layout it is given. The part panel is given none, and its title
    // does not mention one.
    EXPECT_EQ(pagePanel->property("title").toString(), "Rewrite the Free layout page");
    EXPECT_EQ(partPanel->property("title").toString(), "Change the selected part");

    QQuickItem* field = partPanel->property("field").value<QQuickItem*>();
    // The page opens with the focus in the assistant's field, so typing would go there without
    // this.
    field->forceActiveFocus();
    // Two spaces are not an instruction, so Return sends nothing, but they stay in the field. The
    // next typing is added behind them, giving "  shorter  ", and the send carries both pairs of
    // spaces.
    rig.type("  ");
    rig.key(Qt::Key_Return);
    EXPECT_TRUE(rig.list("sends").isEmpty());
    rig.type("shorter  ");
    rig.key(Qt::Key_Return);
    EXPECT_EQ(rig.list("sends"), QStringList{"part:  shorter  "});

    rig.page->setProperty("busy", true);
    rig.sync();
    EXPECT_FALSE(partPanel->property("canSend").toBool());
    rig.key(Qt::Key_Escape);
    EXPECT_EQ(rig.page->property("cancels").toInt(), 1);  // still cancels while busy
}

// The folder and the names are fixed, so a new run replaces the pictures of the last one.
QString savedComposerRender(const QImage& image, const QString& name) {
    const QString folder = QDir::tempPath() + "/orvo-summary-composers";
    QDir().mkpath(folder);
    const QString path = folder + "/" + name + ".png";
    image.save(path);
    return path;
}

// No pixels are compared. The test fails when the page does not load or the picture is empty; the
// saved files are there to be looked at.
TEST(SummaryComposerRenders, ComposersAndCardsInLightAndDark) {
    for (const auto scheme : {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
        DesignSystem::EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        // A fresh rig for each scheme, because the environment is handed over before the page
        // loads.
        ComposerRig rig(environment);
        ASSERT_NE(rig.page, nullptr);
        rig.type("Compare with @spr");
        rig.key(Qt::Key_Return);
        // The first click opens the picker, choosing the meeting closes it, and the last click
        // opens it again. The picture therefore has a folder chip, a meeting chip and an open
        // picker at once.
        rig.click(rig.named("summary.mention.button"));
        rig.click(rig.named("summary.mention.option.meeting:plan"));
        rig.click(rig.named("summary.mention.button"));
        const QImage image = rig.harness.grab();
        ASSERT_FALSE(image.isNull());
        savedComposerRender(image, scheme == DesignSystem::ColorScheme::dark ? "dark" : "light");
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
