// The agent panel on an offscreen window over the real agent session and
// the scripted runner: the intro's sample goals, the steps in order, the
// approval card with its keys (Return only on Allow, Escape denies), Stop
// while a step waits, the goal line, the folders and files popover with a
// fake picker and scripted file dialog, the turn view's answer (inline
// Markdown, chips, copy) and failure, the step rows' looks, Tab through
// every control, and renders in light and dark, narrow and wide (kept in
// ORVO_AGENT_PNG when set).

#include "AgentPanelRig.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Screens/Ask/AgentPanelModel.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "TestMeetings.h"
#include "testing/TemporaryFolder.h"

#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using AgentPanelTesting::AgentScript;
using Model::AgentAction;
using Model::AgentDecision;
using Model::ContractKit::AppModelTesting;

// Holds what a test needs for one panel, from the app model up to the window. Member order
// matters: `bridge` is built from `testing.model`, so `testing` comes first, and since members are
// destroyed in reverse, `harness` goes before the bridge and the model it shows.
struct AgentPanelRig {
    struct Options {
        int width = 900;
        // Tests about scrolling pass 360 here, so that two steps and the approval card no longer
        // fit and the list has to move.
        int height = 700;
        DesignSystem::EnvironmentOverrides environment{};
        bool motion = false;  // the entrances and the eased scroll run
    };

    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    // Shared with the scripted runner. Tests set `asks`, `action`, `citations` and `answer` after
    // construction but before starting a goal, and read `decisions` back afterwards.
    std::shared_ptr<AgentScript> script = std::make_shared<AgentScript>();
    std::shared_ptr<App::ScriptedPicker> picker = std::make_shared<App::ScriptedPicker>();
    std::shared_ptr<AgentPanelTesting::CopiedTexts> clipboard =
        std::make_shared<AgentPanelTesting::CopiedTexts>();
    QObject* root = nullptr;

    AgentPanelRig() : AgentPanelRig(Options{}) {}
    // Sets up in a fixed order: store and runner first, then the environment and the bridge, then
    // the QML that reads them. The picker and clipboard come last because they go to the
    // presenter, which exists only once the QML has loaded.
    explicit AgentPanelRig(Options options) {
        AgentPanelTesting::addCitedMeeting(*testing.store);
        agentOf(*testing.model).runner =
            AgentPanelTesting::agentScriptRunner(testing.executor, script);
        DesignSystem::EnvironmentOverrides environment = options.environment;
        // Overwrites whatever `staticMotion` the caller put in `environment`; `Options::motion` is
        // the one switch for it. Motion is off by default, so positions and frames can be checked
        // without waiting for animations.
        environment.staticMotion = !options.motion;
        harness.setEnvironment(environment);
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(QString(R"(
            import QtQuick
            import Orvo.App
            import Orvo.DesignSystem
            import Orvo.Screens
            Rectangle {
                width: %1; height: %2
                color: Tok.win
                property alias agent: agent
                AskScreenModel { id: screenModel; bridge: AppBridge }
                AgentPanel { id: agent; anchors.fill: parent; presenter: screenModel.agent }
            })")
                                      .arg(options.width)
                                      .arg(options.height)
                                      .toUtf8());
        // A failed load leaves `root` null and the rest of the setup undone. That is why each test
        // asserts on `rig.root` before it touches the panel: `agent()` and `model()` dereference
        // it.
        if (!root) return;
        // Uses the same two numbers as the Rectangle's width and height above. Keep them in step,
        // or the layout context would describe a different size from the one the panel fills.
        DesignSystem::WindowLayout::write(
            *harness.window(),
            Model::LayoutContext(Model::LayoutSize{double(options.width), double(options.height)}));
        model()->setPicker(picker);
        model()->setClipboard(clipboard);
        draw();
    }
    // One round of work without moving the clock. The first settle handles pending interface
    // events, `runQueued` then runs what they put on the executor, and the second settle lets the
    // panel take up the results. Tests call `harness.settle()` alone when they check what happens
    // before the executor runs.
    void draw() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
    }
    // Renders a frame, which lays out what the last changes moved (the
    // offscreen window polishes only when it draws).
    void layOut() {
        harness.grab();
        harness.settle();
    }
    // Moves the executor's time rather than waiting in real time. With the default script the
    // answer is there after 1 second and the run is over after 2, which is why tests advance by
    // those amounts.
    void advance(double seconds) {
        testing.executor.advance(seconds);
        draw();
    }
    QQuickItem* agent() const { return root->property("agent").value<QQuickItem*>(); }
    // The presenter the panel is handed.
    AgentPanelModel* model() const {
        return agent()->property("presenter").value<AgentPanelModel*>();
    }
    Model::AgentSession& session() { return agentOf(*testing.model); }
    QQuickItem* field() const { return harness.findItem("agent.field"); }
    // Depth-first search from the window's content item for the first visible item whose property,
    // read as a string, equals `value`. A hidden item cuts off its whole subtree. Booleans compare
    // as "true" or "false". An item without the property reads as an empty string, so searching
    // for "" would match nearly at once. Visible here does not mean on screen: a row scrolled out
    // of the list is still found.
    QQuickItem* visibleWith(const char* property, const QString& value) const {
        std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* at) -> QQuickItem* {
            if (!at->isVisible()) return nullptr;
            if (at->property(property).toString() == value) return at;
            for (QQuickItem* child : at->childItems())
                if (QQuickItem* found = walk(child)) return found;
            return nullptr;
        };
        return walk(harness.window()->contentItem());
    }
    // Null when the item is missing or hidden, so one check against null covers both cases.
    QQuickItem* shown(const QString& objectName) const {
        return visibleWith("objectName", objectName);
    }
    bool showsText(const QString& text) const { return visibleWith("text", text) != nullptr; }
    // The click gives the field the keyboard focus and leaves it there, so a Return pressed
    // afterwards goes to the field. Nothing is sent by this call itself.
    void typeGoal(const QString& text) {
        harness.click(field());
        harness.type(text);
        draw();
    }
    // Runs until the card shows: a thought, a tool step, then the wait.
    void runToApproval(const QString& goal = QStringLiteral("Find refunds")) {
        model()->start(goal);
        draw();
    }
    // Rectangle of `item` in the list's viewport.
    QRectF inViewport(QQuickItem* item) const {
        auto* list = agent()->property("list").value<QQuickItem*>();
        return item->mapRectToItem(list, QRectF(0, 0, item->width(), item->height()));
    }
    double viewportHeight() const {
        return agent()->property("list").value<QQuickItem*>()->height();
    }
};

TEST(AgentPanelQml, ASampleGoalStartsWithItsTextAndHidesTheIntroLeavingTheDraft) {
    AgentPanelRig rig;
    ASSERT_NE(rig.root, nullptr);
    EXPECT_TRUE(rig.showsText("Give the agent a goal"));
    EXPECT_EQ(rig.shown("agent.new"), nullptr);
    rig.typeGoal("my own draft");
    QQuickItem* sample =
        rig.visibleWith("text", "Compare the roadmap file with what the client asked for");
    ASSERT_NE(sample, nullptr);
    // Finds the sample by its text and clicks there, as a user would. Only a settle follows, so
    // the turn has to exist before the executor has run any of the agent's work.
    rig.harness.click(sample);
    rig.harness.settle();
    ASSERT_EQ(rig.session().turns().size(), 1u);
    EXPECT_EQ(rig.session().turns()[0].goal,
              "Compare the roadmap file with what the client asked for");
    EXPECT_FALSE(rig.showsText("Give the agent a goal"));
    // The sample is started as a goal of its own and not written into the field, so a half-typed
    // draft survives.
    EXPECT_EQ(rig.field()->property("text").toString(), "my own draft");
}

TEST(AgentPanelQml, StepsAppearInOrderAndTheApprovalCardIsScrolledTo) {
    AgentPanelRig rig({.height = 360});
    ASSERT_NE(rig.root, nullptr);
    rig.runToApproval();
    rig.layOut();
    QQuickItem* first = rig.shown("agent.step.0");
    QQuickItem* second = rig.shown("agent.step.1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->property("text").toString(), "Looking for refunds first.");
    EXPECT_EQ(second->property("text").toString(), "Searched 12 meetings");
    // `y()` is relative to each item's own parent, so this comparison means order only while the
    // rows share one parent.
    EXPECT_LT(first->y(), second->y());
    EXPECT_EQ(rig.shown("agent.step.2"), nullptr);
    QQuickItem* card = rig.shown("agent.approval");
    ASSERT_NE(card, nullptr);
    const QRectF place = rig.inViewport(card);
    // Together with the next check this puts the whole card inside the viewport, with half a pixel
    // of tolerance for fractional positions. The `contentY` check after it shows that the list
    // really scrolled and the card did not just happen to fit.
    EXPECT_GT(place.top(), 0);
    EXPECT_LE(place.bottom(), rig.viewportHeight() + 0.5);
    EXPECT_GT(rig.agent()->property("list").value<QQuickItem*>()->property("contentY").toDouble(),
              0);
    // The card's removal and the step it leaves follow; the answer alone
    // does not move the list.
    const auto contentY = [&] {
        return rig.agent()->property("list").value<QQuickItem*>()->property("contentY").toDouble();
    };
    // Three scroll positions are compared: with the card, after the taken step replaces it, and
    // after the answer. The first change must move the list, in whichever direction; the second
    // must leave it exactly where it was, so a reader is not pulled away when the answer arrives.
    const double atCard = contentY();
    rig.harness.click(card->property("allowButton").value<QQuickItem*>());
    rig.draw();
    rig.layOut();
    QQuickItem* taken = rig.shown("agent.step.2");
    ASSERT_NE(taken, nullptr);
    EXPECT_LE(rig.inViewport(taken).bottom(), rig.viewportHeight() + 0.5);
    const double atStep = contentY();
    EXPECT_NE(atStep, atCard);
    rig.advance(1);
    rig.layOut();
    ASSERT_NE(rig.shown("agent.answer"), nullptr);
    EXPECT_EQ(contentY(), atStep);
    // A second more ends the first run, so that the next goal starts from an idle session.
    rig.advance(1);
    rig.runToApproval(QStringLiteral("Another goal"));
    rig.layOut();
    card = rig.shown("agent.approval");
    ASSERT_NE(card, nullptr);
    // While it runs: no "New", the field disabled, Stop instead of Send.
    EXPECT_EQ(rig.shown("agent.new"), nullptr);
    EXPECT_FALSE(rig.field()->isEnabled());
    EXPECT_NE(rig.shown("agent.stop"), nullptr);
    EXPECT_EQ(rig.shown("agent.send"), nullptr);
}

TEST(AgentPanelQml, AClickOnAllowDecidesOnceAndTheStepComesBackTaken) {
    AgentPanelRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.runToApproval();
    QQuickItem* allow = rig.shown("agent.allow");
    ASSERT_NE(allow, nullptr);
    rig.harness.click(allow);
    // The second click comes before `draw()` runs the executor's queue, so it tests that a
    // decision already made is not sent twice. The comparison with a one-element vector fails on a
    // second `allow` as well as on none.
    rig.harness.click(allow);
    rig.draw();
    EXPECT_EQ(rig.script->decisions, std::vector<AgentDecision>{AgentDecision::allow});
    EXPECT_EQ(rig.shown("agent.approval"), nullptr);
    ASSERT_NE(rig.shown("agent.step.2"), nullptr);
    EXPECT_EQ(rig.shown("agent.step.2")->property("text").toString(),
              "Read roadmap.md in Documents");
}

TEST(AgentPanelQml, ReturnElsewhereNeverAllowsEscapeDeniesAndReturnOnAllowAllows) {
    {
        // The braces end this rig before the next one is made. Each has its own script, so the
        // `deny` recorded here does not appear among the decisions checked at the end.
        AgentPanelRig rig;
        ASSERT_NE(rig.root, nullptr);
        rig.typeGoal("Find refunds");
        rig.harness.key(Qt::Key_Return);
        rig.draw();
        ASSERT_NE(rig.shown("agent.approval"), nullptr);
        EXPECT_EQ(rig.field()->property("text").toString(), "");
        EXPECT_FALSE(rig.field()->isEnabled());
        // The card took no focus: Return goes nowhere near Allow.
        EXPECT_FALSE(rig.shown("agent.allow")->hasActiveFocus());
        // Return and the keypad's Enter are separate key codes in Qt, so both are tried.
        rig.harness.key(Qt::Key_Return);
        rig.harness.key(Qt::Key_Enter);
        rig.draw();
        EXPECT_TRUE(rig.script->decisions.empty());
        EXPECT_NE(rig.shown("agent.approval"), nullptr);

        // With the folders popover open, Escape closes it and decides nothing.
        rig.harness.click(rig.shown("agent.access"));
        ASSERT_TRUE(rig.agent()->property("showAccess").toBool());
        rig.harness.key(Qt::Key_Escape);
        rig.draw();
        EXPECT_FALSE(rig.agent()->property("showAccess").toBool());
        EXPECT_TRUE(rig.script->decisions.empty());

        rig.harness.key(Qt::Key_Escape);
        rig.draw();
        EXPECT_EQ(rig.script->decisions, std::vector<AgentDecision>{AgentDecision::deny});
        EXPECT_EQ(rig.shown("agent.approval"), nullptr);
        ASSERT_NE(rig.shown("agent.step.2"), nullptr);
        EXPECT_EQ(rig.shown("agent.step.2")->property("text").toString(),
                  "Not allowed: Read roadmap.md in Documents");
        EXPECT_EQ(rig.shown("agent.step.2")->property("icon").toString(), "block");
    }
    AgentPanelRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.runToApproval();
    // Puts the focus on Allow with the reason Tab would give, without depending on how many stops
    // lie before it. Return then counts as a deliberate choice.
    rig.shown("agent.allow")->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Return);
    rig.draw();
    EXPECT_EQ(rig.script->decisions, std::vector<AgentDecision>{AgentDecision::allow});
}

TEST(AgentPanelQml, StopWithAStepWaitingRemovesTheCardAtOnceAndTheRunEndsStopped) {
    AgentPanelRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.runToApproval();
    ASSERT_NE(rig.shown("agent.approval"), nullptr);
    rig.harness.click(rig.shown("agent.stop"));
    // Settles without running the executor: the card must be gone as soon as Stop is pressed, not
    // when the run gets round to ending. The `draw()` below then lets the run finish.
    rig.harness.settle();
    EXPECT_EQ(rig.shown("agent.approval"), nullptr);
    rig.draw();
    EXPECT_FALSE(rig.session().running());
    ASSERT_NE(rig.shown("agent.failure"), nullptr);
    // A stopped run ends without an answer, so it takes the failure's place in the turn, with this
    // text.
    EXPECT_TRUE(rig.showsText("Stopped."));
    EXPECT_NE(rig.shown("agent.new"), nullptr);
    EXPECT_NE(rig.shown("agent.send"), nullptr);
    EXPECT_TRUE(rig.field()->isEnabled());

    rig.harness.click(rig.shown("agent.new"));
    rig.draw();
    EXPECT_TRUE(rig.showsText("Give the agent a goal"));
    EXPECT_EQ(rig.shown("agent.new"), nullptr);
}

TEST(AgentPanelQml, SendIsDisabledForSpacesAndReturnOnThemClearsTheFieldAndStartsNothing) {
    AgentPanelRig rig;
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* send = rig.shown("agent.send");
    ASSERT_NE(send, nullptr);
    EXPECT_FALSE(send->isEnabled());
    rig.typeGoal("   ");
    // Whitespace alone does not count as a goal, so Send stays disabled even though the field has
    // text in it.
    EXPECT_FALSE(send->isEnabled());
    // Return does not go through the disabled button, so it needs its own check: it empties the
    // field but adds no turn.
    rig.harness.key(Qt::Key_Return);
    rig.draw();
    EXPECT_TRUE(rig.session().turns().empty());
    EXPECT_EQ(rig.field()->property("text").toString(), "");
    rig.typeGoal(" x ");
    EXPECT_TRUE(send->isEnabled());
    rig.harness.click(send);
    rig.draw();
    ASSERT_EQ(rig.session().turns().size(), 1u);
    // The spaces around the goal are trimmed before it becomes a turn: " x " is stored as "x".
    EXPECT_EQ(rig.session().turns()[0].goal, "x");
}

TEST(AgentPanelQml, TheAccessPopoverListsAddsAndRemovesFoldersAndFiles) {
    // Uses real folders and a real file on disk, because the session's roots are compared with
    // resolved paths at the end. The folder is declared before the rig and so outlives it.
    platform::testing::TemporaryFolder folder("agent-access");
    std::filesystem::create_directories(folder / "Documents");
    std::filesystem::create_directories(folder / "Work");
    const auto roadmap = folder.write("roadmap.md", "# Roadmap");
    const auto url = [](const std::filesystem::path& p) {
        return QUrl::fromLocalFile(QString::fromStdString(p.string()));
    };

    AgentPanelRig rig;
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* access = rig.shown("agent.access");
    ASSERT_NE(access, nullptr);
    EXPECT_TRUE(rig.showsText("No files"));
    rig.harness.click(access);
    rig.draw();
    EXPECT_TRUE(rig.agent()->property("showAccess").toBool());
    QQuickItem* addFolder = rig.harness.findItem("agent.addFolder");
    ASSERT_NE(addFolder, nullptr);
    // `findItem` is not limited to visible items the way `shown` is, so visibility is asserted
    // separately before the click.
    ASSERT_TRUE(addFolder->isVisible());
    rig.harness.click(addFolder);
    // The click only opens a request. The folder is added once the test answers it, which leaves
    // room to answer with a cancel further down.
    ASSERT_EQ(rig.picker->waiting(), 1);
    rig.picker->answer({App::PickOutcome::Kind::chosen, {url(folder / "Documents")}});
    rig.draw();
    EXPECT_TRUE(rig.showsText("1 folder"));

    // A file through the file dialog's stand-in.
    QJSValue script = rig.harness.engine().evaluate(
        QStringLiteral("(function(folders) { return folders ? [] : ['%1', '%2']; })")
            .arg(url(roadmap).toString(), url(folder / "Documents").toString()));
    rig.agent()->setProperty("chooserScript", QVariant::fromValue(script));
    QQuickItem* addFile = rig.visibleWith("title", "Add file…");
    ASSERT_NE(addFile, nullptr);
    rig.harness.click(addFile);
    rig.draw();
    EXPECT_TRUE(rig.showsText("1 folder, 1 file"));
    EXPECT_EQ(rig.session().roots().size(), 2u);
    EXPECT_TRUE(rig.showsText("roadmap.md"));

    // A cancelled pick changes nothing.
    rig.harness.click(addFolder);
    rig.picker->answer({App::PickOutcome::Kind::cancelled, {}});
    rig.draw();
    EXPECT_EQ(rig.session().roots().size(), 2u);

    // The button in the row of the folder, once the rows are laid out.
    rig.layOut();
    QQuickItem* documents = rig.visibleWith("text", "Documents");
    ASSERT_NE(documents, nullptr);
    QQuickItem* remove = nullptr;
    // There is a remove button for each listed root, so the right one is looked up among the
    // siblings of the "Documents" text. Searching the window for the help text could hit the row
    // of another root.
    for (QQuickItem* sibling : documents->parentItem()->childItems())
        if (sibling->property("help").toString() == "Remove access") remove = sibling;
    ASSERT_NE(remove, nullptr);
    rig.harness.click(remove);
    rig.draw();
    ASSERT_EQ(rig.session().roots().size(), 1u);
    // The session keeps the resolved path. Where the temporary folder lies behind a symbolic link,
    // the plain `roadmap` path would differ from it.
    EXPECT_EQ(rig.session().roots()[0], std::filesystem::canonical(roadmap));
    EXPECT_TRUE(rig.showsText("1 file"));
}

TEST(AgentPanelQml, TheAnswerIsInlineMarkdownWithChipsOnlyForCitationsThatResolve) {
    struct Case {
        std::vector<std::string> citations;
        std::vector<QString> chips;
    };
    // A citation is written as meeting~line. In the first case none resolves: a line that m1
    // lacks, an unknown meeting, and a string with no separator. In the second the middle one is
    // dropped and the two around it still get their chips.
    const std::vector<Case> cases = {
        {{"m1~missing", "x~l1", "plain"}, {}},
        {{"m1~l8", "m1~nope", "m1~l1"}, {"agent.cite.l8", "agent.cite.l1"}},
    };
    for (const Case& c : cases) {
        AgentPanelRig rig;
        ASSERT_NE(rig.root, nullptr);
        rig.script->asks = false;
        rig.script->citations = c.citations;
        rig.model()->start("Find refunds");
        rig.draw();
        EXPECT_TRUE(rig.showsText("Working…"));
        rig.advance(1);
        // Answered while still running: the working line is gone.
        EXPECT_TRUE(rig.session().running());
        EXPECT_FALSE(rig.showsText("Working…"));
        ASSERT_NE(rig.shown("agent.answer"), nullptr);
        EXPECT_EQ(rig.shown("agent.failure"), nullptr);
        for (const QString& chip : c.chips)
            EXPECT_NE(rig.shown(chip), nullptr) << chip.toStdString();
        // Checks both directions: the play mark is there when at least one citation resolved and
        // absent when none did.
        EXPECT_EQ(rig.visibleWith("showsPlay", "true") != nullptr, !c.chips.empty());

        QQuickItem* text = rig.shown("answer.text");
        ASSERT_NE(text, nullptr);
        // The text item's `text` property would not show how its parts are formatted, so the check
        // goes to the underlying `QTextDocument`.
        QTextDocument* document =
            text->property("textDocument").value<QQuickTextDocument*>()->textDocument();
        // The bold marks are gone from the text while the leading "# " is kept literally: inline
        // Markdown is applied, block Markdown is not.
        EXPECT_EQ(document->toPlainText(), "Refunds go out within 14 days.\n# Not a heading");
        const int bold = document->toPlainText().indexOf("within");
        QTextCursor cursor(document);
        // `charFormat()` describes the character before the cursor, hence the + 1. "within" starts
        // at 15, so position 16 reads the format of its "w".
        cursor.setPosition(bold + 1);
        EXPECT_GE(cursor.charFormat().fontWeight(), QFont::Bold);
        // A heading would be drawn bold, so normal weight here confirms that the line stayed
        // ordinary text.
        cursor.setPosition(document->toPlainText().indexOf("Not a") + 1);
        EXPECT_LT(cursor.charFormat().fontWeight(), QFont::Bold);
        EXPECT_TRUE(text->property("selectByMouse").toBool());

        rig.harness.click(rig.shown("answer.copy"));
        ASSERT_EQ(rig.clipboard->texts.size(), 1u);
        // Copy hands over the answer as the runner gave it, Markdown marks included, not the plain
        // text shown.
        EXPECT_EQ(rig.clipboard->texts[0], QString::fromStdString(rig.script->answer));
        if (!c.chips.empty()) {
            rig.harness.click(rig.shown(c.chips[0]));
            // Clicking a chip starts playback at the cited line, here l8, the first chip of the
            // second case.
            EXPECT_EQ(playbackOf(*rig.testing).playingLineID.get(), "l8");
        }
    }
}

TEST(AgentPanelQml, AFailureShowsOnlyWithoutAnAnswer) {
    AgentPanelRig rig;
    ASSERT_NE(rig.root, nullptr);
    // With no approval to wait for, the scripted run carries on by itself. The failure is emitted
    // into the session from outside while that run is under way, so its answer still arrives
    // later.
    rig.script->asks = false;
    rig.model()->start("Find refunds");
    rig.draw();
    // A failure reported before the answer gives way to it.
    rig.session().emitEvent(
        Model::AgentEvent::make(Model::AgentEvent::Failed{"The AI service is busy."}));
    rig.draw();
    EXPECT_NE(rig.shown("agent.failure"), nullptr);
    EXPECT_TRUE(rig.showsText("The AI service is busy."));
    rig.advance(2);
    EXPECT_NE(rig.shown("agent.answer"), nullptr);
    EXPECT_EQ(rig.shown("agent.failure"), nullptr);
}

TEST(AgentPanelQml, StepRowsShowTheirKindAndOnlyTheLastOfAFinishedRunClosesTheTimeline) {
    AgentPanelRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.runToApproval();
    // `i` must be a row that is currently shown, as the result of `shown` is used without a null
    // check. The same holds for `label` below.
    const auto connector = [&](int i) {
        return rig.shown(QStringLiteral("agent.step.%1").arg(i))
            ->property("connector")
            .value<QQuickItem*>()
            ->isVisible();
    };
    const auto label = [&](int i) {
        return rig.shown(QStringLiteral("agent.step.%1").arg(i))
            ->property("label")
            .value<QQuickItem*>();
    };
    // Step 0 is the agent's thought, set in italics with a light bulb; step 1 is a tool call,
    // upright with a check.
    EXPECT_TRUE(label(0)->property("font").value<QFont>().italic());
    EXPECT_FALSE(label(1)->property("font").value<QFont>().italic());
    EXPECT_EQ(rig.shown("agent.step.0")->property("icon").toString(), "lightbulb");
    EXPECT_EQ(rig.shown("agent.step.1")->property("icon").toString(), "check");
    // Running: none is last.
    EXPECT_TRUE(connector(0));
    EXPECT_TRUE(connector(1));
    rig.harness.click(rig.shown("agent.allow"));
    rig.draw();
    rig.advance(2);
    EXPECT_FALSE(rig.session().running());
    // The connector is the line leading on to the next step. After the run has ended, steps 0 and
    // 1 still lead somewhere and step 2, the last, does not.
    EXPECT_TRUE(connector(0));
    EXPECT_TRUE(connector(1));
    EXPECT_FALSE(connector(2));
}

TEST(AgentPanelQml, AStepTheAppRefusedShowsTheFailureMarkAndWhy) {
    AgentPanelRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.script->asks = false;
    rig.model()->start("Find refunds");
    rig.draw();
    // The thought and the search already occupy rows 0 and 1, so this event becomes
    // `agent.step.2`. The `false` marks the tool call as failed, and the last string is the reason
    // the row has to show.
    rig.session().emitEvent(Model::AgentEvent::make(
        Model::AgentEvent::Tool{"read_file", false, "Read the file ../outside/secret.txt",
                                "not among the files you allowed"}));
    rig.draw();
    QQuickItem* row = rig.shown("agent.step.2");
    ASSERT_NE(row, nullptr);
    const QString text =
        "Failed: Read the file ../outside/secret.txt — not among the files you allowed";
    EXPECT_EQ(row->property("icon").toString(), "error");
    EXPECT_EQ(row->property("tone").toString(), "danger");
    // The visible label and the accessible name must both carry the full sentence, so that a
    // screen reader user also hears why the step failed and does not depend on the icon or colour.
    EXPECT_EQ(row->property("label").value<QQuickItem*>()->property("text").toString(), text);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(row);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), text);
    // The step the app did carry out keeps its check.
    EXPECT_EQ(rig.shown("agent.step.1")->property("icon").toString(), "check");
}

TEST(AgentPanelQml, TheCardsTitleAndNoticeFollowTheStep) {
    struct Case {
        bool alwaysAsk;
        bool sendsText;
        const char* title;
        const char* icon;
    };
    // The flags vary together: a step that must always be asked about gets the permission title
    // and the lock, an ordinary one gets the question and the shield. Only the second sends text,
    // so only it should show the notice.
    const std::vector<Case> cases = {
        {true, false, "Needs your permission", "lock"},
        {false, true, "Allow this step?", "shield"},
    };
    const QString notice = QStringLiteral(
        "Its text goes to the model, redacted. Audio and the original file never leave this "
        "computer.");
    for (const Case& c : cases) {
        AgentPanelRig rig;
        ASSERT_NE(rig.root, nullptr);
        // Mind the order of the two booleans: `make` takes `sendsText` before `alwaysAsk`, while
        // `Case` lists them the other way round. Swapping them would still compile.
        rig.script->action =
            AgentAction::make(AgentAction::Kind::searchFiles, "Search Documents for “refund”",
                              c.sendsText, c.alwaysAsk);
        rig.runToApproval();
        ASSERT_NE(rig.shown("agent.approval"), nullptr);
        EXPECT_TRUE(rig.showsText(c.title)) << c.title;
        EXPECT_NE(rig.visibleWith("icon", c.icon), nullptr) << c.icon;
        EXPECT_TRUE(rig.showsText("Search Documents for “refund”"));
        // Compares for equality, so the notice has to be missing when no text is sent as well as
        // present when it is.
        EXPECT_EQ(rig.showsText(notice), c.sendsText);
    }
}

TEST(AgentPanelQml, TabReachesEveryControlAndEachHasAName) {
    AgentPanelRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.script->asks = false;
    rig.script->citations = {"m1~l8"};
    rig.model()->start("Find refunds");
    rig.draw();
    rig.advance(2);
    // Send takes no focus while disabled, so the field needs a goal before Send can be reached by
    // Tab. The typing also leaves the focus in the field, which is where the tabbing starts.
    rig.typeGoal("next goal");
    std::vector<QString> reached;
    // Twenty presses are more than the eight controls looked for, so the focus can wrap round and
    // come back to the field it started from.
    for (int i = 0; i < 20; ++i) {
        rig.harness.key(Qt::Key_Tab);
        QQuickItem* focused = rig.harness.window()->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        const QString name = focused->property("objectName").toString();
        // Controls without an object name are recorded by their text, so that a failure message
        // still says which one lacked an accessible name.
        reached.push_back(name.isEmpty() ? focused->property("text").toString() : name);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(focused);
        ASSERT_NE(face, nullptr);
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty()) << reached.back().toStdString();
    }
    for (const QString& wanted :
         {QStringLiteral("agent.mode.manual"), QStringLiteral("agent.mode.auto"),
          QStringLiteral("agent.access"), QStringLiteral("agent.new"),
          QStringLiteral("agent.cite.l8"), QStringLiteral("answer.copy"),
          QStringLiteral("agent.field"), QStringLiteral("agent.send")}) {
        EXPECT_NE(std::find(reached.begin(), reached.end(), wanted), reached.end())
            << wanted.toStdString();
    }
    // Return on the auto segment switches the mode.
    rig.shown("agent.mode.auto")->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Return);
    EXPECT_EQ(rig.session().mode(), Model::AgentApprovalMode::auto_);

    // While a step waits: the card's buttons and Stop.
    rig.script->asks = true;
    rig.harness.click(rig.shown("agent.send"));
    rig.draw();
    ASSERT_NE(rig.shown("agent.approval"), nullptr);
    std::vector<QString> waiting;
    for (int i = 0; i < 20; ++i) {
        rig.harness.key(Qt::Key_Tab);
        QQuickItem* focused = rig.harness.window()->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        waiting.push_back(focused->objectName());
    }
    for (const QString& wanted : {QStringLiteral("agent.allow"), QStringLiteral("agent.deny"),
                                  QStringLiteral("agent.stop")}) {
        EXPECT_NE(std::find(waiting.begin(), waiting.end(), wanted), waiting.end())
            << wanted.toStdString();
    }
    // The field is disabled during a run, so Tab has to pass it by.
    EXPECT_EQ(std::find(waiting.begin(), waiting.end(), QStringLiteral("agent.field")),
              waiting.end());
}

TEST(AgentPanelQml, WithMotionTheEntrancesAndTheEasedScrollRunWithoutWarnings) {
    // The one rig that leaves animations on; the low height makes the list scroll to the card. The
    // checks concern the end state, since positions halfway through an animation depend on timing.
    AgentPanelRig rig({.height = 360, .motion = true});
    ASSERT_NE(rig.root, nullptr);
    rig.runToApproval();
    rig.layOut();
    ASSERT_NE(rig.shown("agent.approval"), nullptr);
    // By the keys: a press on the list while it eases would only stop it.
    rig.shown("agent.allow")->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Return);
    rig.advance(2);
    rig.layOut();
    EXPECT_NE(rig.shown("agent.answer"), nullptr);
    EXPECT_FALSE(rig.session().running());
}

TEST(AgentPanelQml, RendersEachStateInLightAndDarkNarrowAndWide) {
    platform::testing::TemporaryFolder files("agent-render");
    std::filesystem::create_directories(files / "Documents");
    // Two chosen folders share the name Documents, and the roadmap file has a long name, so the
    // popover is drawn with equal and overlong entries, also at the narrow width.
    std::filesystem::create_directories(files / "Client" / "Documents");
    const auto roadmap = files.write("Product roadmap 2026 (final, shared with client).md", "#");
    const auto fileURL = [](const std::filesystem::path& p) {
        return QUrl::fromLocalFile(QString::fromStdString(p.string()));
    };
    // Without the variable the images go to a fixed folder under the temporary path. Their names
    // repeat from run to run, so each run replaces the images of the one before.
    const char* kept = std::getenv("ORVO_AGENT_PNG");
    const QString folder = kept ? QString::fromUtf8(kept) : QDir::tempPath() + "/orvo-agent-panel";
    QDir().mkpath(folder);
    // Two widths, two colour schemes and six states make 24 images. Each gets a fresh rig, so no
    // turn, folder or scroll position carries over from one state to the next.
    for (const int width : {520, 1100}) {
        for (const auto scheme :
             {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
            const bool dark = scheme == DesignSystem::ColorScheme::dark;
            DesignSystem::EnvironmentOverrides environment;
            environment.colorScheme = scheme;
            for (const char* state :
                 {"intro", "access", "approval", "alwaysAsk", "answer", "failed"}) {
                AgentPanelRig rig({.width = width, .height = 820, .environment = environment});
                ASSERT_NE(rig.root, nullptr);
                const std::string name = state;
                rig.script->citations = {"m1~l1", "m1~l8"};
                rig.script->answer =
                    "Refunds go out **within 14 days** of the request; the client asked for "
                    "*10*. See `refund-policy.md`.\n# Open: the partial refunds";
                // The action has to be replaced before the goal starts below, since the card shows
                // the step the script asks about.
                if (name == "alwaysAsk") {
                    rig.script->action = AgentAction::make(AgentAction::Kind::readMeeting,
                                                           "Read the meeting “Client kickoff”, "
                                                           "which has AI turned off",
                                                           false, true);
                }
                if (name == "access") {
                    // Hands the URLs straight to the presenter, as picking is covered by the
                    // popover's own test.
                    rig.model()->addChosen({fileURL(files / "Documents"),
                                            fileURL(files / "Client/Documents"), fileURL(roadmap)});
                    rig.agent()->setProperty("showAccess", true);
                    rig.draw();
                    rig.layOut();
                }
                // The four remaining states share this start and come to rest at the approval
                // card. "alwaysAsk" is drawn right there; the others go on from it.
                if (name != "intro" && name != "access") {
                    rig.model()->start("What did we decide about refunds across all meetings?");
                    rig.draw();
                }
                if (name == "answer" || name == "failed") {
                    // One step denied, one more allowed, before the answer.
                    rig.model()->deny();
                    rig.draw();
                    // Both branches continue from the denied step. Stopping before any time passes
                    // leaves the turn without an answer, so the failure shows; advancing 2 seconds
                    // lets the answer arrive and the run end.
                    if (name == "failed") {
                        rig.model()->stop();
                        rig.advance(1);
                    } else {
                        rig.advance(2);
                    }
                }
                if (name == "approval") {
                    // A second goal's approval under a finished first turn is the
                    // same card; this one shows a denied step above it too.
                    rig.session().emitEvent(Model::AgentEvent::make(
                        Model::AgentEvent::Tool{"listFiles", true, "List the files in Downloads"}));
                    rig.draw();
                }
                const QImage image = rig.harness.grab();
                // All that is asserted is that a frame was drawn. How it looks is left to whoever
                // opens the saved images, named for example "intro-520-light.png".
                EXPECT_FALSE(image.isNull());
                image.save(
                    folder +
                    QString("/%1-%2-%3.png").arg(state).arg(width).arg(dark ? "dark" : "light"));
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
