// The Ask screen on an offscreen window over the real model on the kit's
// fakes, the ask service holding each question: sending from the keyboard
// (trimmed, the field emptied only on acceptance), Send off while the field
// is, the history column by width class, suggestions, following the newest
// turn, the mode switch, the scope picker from the keyboard, a workspace
// deleted under the scope, long texts, geometry on both sides of every class
// boundary, the demonstration's citations from the keyboard, and renders in
// light and dark (kept in ORVO_ASK_PNG when set).

#include "EnteredScreenPage.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Screens/Ask/AskScreenModel.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "TestMeetings.h"

#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::AskScope;
using Model::ContractKit::AppModelTesting;

// Builds the meeting through TestMeetings::ready, then overwrites its short title, which ready
// does not take. Title and short title are kept different on purpose: "Weekly product sync" and
// "Weekly sync" let a test tell which of the two a chip or placeholder shows.
Model::Meeting askScreenMeeting(std::string id, std::string title, std::string shortTitle,
                                std::optional<std::string> folder = std::nullopt) {
    Model::Meeting m = TestMeetings::ready(std::move(id), std::move(title), std::move(folder));
    m.short_ = std::move(shortTitle);
    return m;
}

// One test's whole setup. Member order matters: the bridge is built from testing.model, so testing
// comes first, and since destruction runs backwards the harness with its engine goes while the
// bridge and the model still live. A test acts through the harness, calls draw(), then reads
// either the QML items or the model and fakes inside testing.
struct AskScreenRig {
    // Filled with designated initializers, so a test must name the fields in this order, for
    // example sample before setUp before environment.
    struct Options {
        double width = 1100;
        int height = 760;
        bool sample = false;
        // Read only when sample is false; the sample store brings its own meetings.
        bool library = true;
        std::string workspaceName = "Product";
        // Runs after the library is filled and before the page loads, so what it stages is already
        // there when the screen is first shown.
        std::function<void(AppModelTesting&)> setUp{};
        DesignSystem::EnvironmentOverrides environment{};
    };

    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    // Stays null when the page fails to load. Every test asserts it first, because screen() and
    // all that builds on it dereference it unchecked.
    QObject* root = nullptr;

    // The order is the contract: fill the store, let the test stage its state, set the
    // environment, install the bridge, load the page, write the layout, and only then mark the
    // page entered and draw.
    explicit AskScreenRig(Options options)
        : testing([&] {
              // The fakes take their options at construction, so they are put together in a lambda
              // called on the spot inside the initializer list.
              AppModelTesting::Options o;
              o.screen = Model::Screen{Model::Screen::Kind::ask};
              o.sampleStore = options.sample;
              return o;
          }()) {
        // Leaves each question waiting in the fake service, so a turn stays unanswered until a
        // test calls release, as the scrolling test does.
        testing.ask->holdCalls = true;
        if (options.library && !options.sample) {
            testing.store->addFolder(Model::MeetingFolder{.id = "w1",
                                                          .name = options.workspaceName,
                                                          .color = std::nullopt,
                                                          .icon = std::nullopt,
                                                          .position = 0});
            // m1 is the first meeting, so it is the scope when a test chooses none. It has AI on
            // and lies in w1; m2 has AI off and no workspace, which makes it the scope for the
            // refusal case.
            testing.store->addMeeting(
                askScreenMeeting("m1", "Weekly product sync", "Weekly sync", "w1"));
            testing.store->addMeeting(askScreenMeeting("m2", "Client call", "Client"));
            testing.store->setAIAllowed("m1", true);
            testing.store->setAIAllowed("m2", false);
            // Puts the real library on its empty state with the suggestion cards. A test that
            // stages turns has to set this back to true in setUp.
            Staging::set(askOf(*testing).askHasAnswer, false);
        }
        // Comes last of the staging so it can name "w1" or "m2" and override what was set above.
        if (options.setUp) options.setUp(testing);
        harness.setEnvironment(options.environment);
        // The bridge is in the engine before the page is loaded, so it is there while the page's
        // items are being created.
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(
            TestPages::enteredScreenPage(options.width, options.height, "AskScreen {}"));
        if (!root) return;
        // The layout context is made from the same width and height as the page, so the width a
        // test passes decides the size class as well, such as 1280 for the one that shows the
        // history column.
        DesignSystem::WindowLayout::write(
            *harness.window(),
            Model::LayoutContext(Model::LayoutSize{options.width, double(options.height)}));
        root->setProperty("entered", true);
        draw();
    }
    // The first settle lets input reach the model, which may queue work; runQueued runs that work;
    // the second settle brings its results into the items. Work queued during the second settle
    // waits for the next draw, so call this after each action and before checking.
    void draw() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
    }
    QQuickItem* screen() const { return root->property("screen").value<QQuickItem*>(); }
    // Two property lookups: the page's screen, then the screen's own model. The screen must exist,
    // while a property of another type would give null.
    AskScreenModel* model() const {
        return screen()->property("screenModel").value<AskScreenModel*>();
    }
    // Reads a property in which the screen exposes one of its parts, unlike item(), which searches
    // by object name. A name the screen does not have gives null, so a misspelt part shows up as a
    // null pointer.
    QQuickItem* part(const char* name) const {
        return screen()->property(name).value<QQuickItem*>();
    }
    QQuickItem* item(const QString& objectName) const { return harness.findItem(objectName); }
    QQuickItem* field() const { return item(QStringLiteral("ask.field")); }
    QString draft() const { return screen()->property("draft").toString(); }
    // The first visible item under `under` whose property holds the value.
    QQuickItem* visibleWith(const char* property, const QString& value,
                            QQuickItem* under = nullptr) const {
        // A std::function rather than a plain lambda, because the walk calls itself. It goes depth
        // first and tests a parent before its children, so a control that repeats its label's text
        // is found before the label.
        std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* at) -> QQuickItem* {
            // A hidden item ends its whole branch, so a match is always something on show.
            if (!at->isVisible()) return nullptr;
            // An item without the property reads as an empty string, so searching for an empty
            // value would match the first visible item that lacks it. Pass a value that is not
            // empty.
            if (at->property(property).toString() == value) return at;
            for (QQuickItem* child : at->childItems())
                if (QQuickItem* found = walk(child)) return found;
            return nullptr;
        };
        return walk(under ? under : screen());
    }
    // The whole text has to match, not a part of it: "Product" does not find a longer text that
    // contains the word.
    bool showsText(const QString& text) const { return visibleWith("text", text) != nullptr; }
    QQuickItem* focused() const { return harness.window()->activeFocusItem(); }
    // Tab until the focus lands on an item for which `is` holds; at most 40
    // presses.
    bool tabTo(const std::function<bool(QQuickItem*)>& is) {
        // Presses Tab before it looks, so a match already holding the focus is left first and
        // repeated calls carry on from the last stop. The cap ends the loop when the focus goes
        // round without ever matching.
        for (int press = 0; press < 40; ++press) {
            harness.key(Qt::Key_Tab);
            harness.settle();
            if (focused() && is(focused())) return true;
        }
        return false;
    }
};

// Climbs from the item through its parents, since the focus may sit on an inner item of the named
// control. A null item gives false.
bool isNamed(QQuickItem* item, const char* objectName) {
    for (QQuickItem* at = item; at; at = at->parentItem()) {
        if (at->objectName() == QLatin1String(objectName)) return true;
    }
    return false;
}

// The first block follows accepted and blank drafts in a scope with AI on; the second follows a
// refused draft. Between them they use both ways to send, Return and the button.
TEST(AskScreenQml, ReturnSendsTheTrimmedDraftAndOnlyAnAcceptedOneEmptiesTheField) {
    {
        AskScreenRig rig({});
        ASSERT_NE(rig.root, nullptr);
        // Set as a property rather than typed, because the draft holds a newline and Return in the
        // field sends. Trimming takes the two leading spaces and the trailing space and newline,
        // leaving "hi".
        rig.screen()->setProperty("draft", QStringLiteral("  hi \n"));
        rig.harness.click(rig.field());
        rig.harness.key(Qt::Key_Return);
        rig.draw();
        // An assertion rather than an expectation, as the next lines index the first call.
        ASSERT_EQ(rig.testing.ask->calls.size(), 1u);
        EXPECT_EQ(rig.testing.ask->calls[0].question, "hi");
        EXPECT_EQ(rig.testing.ask->calls[0].scope, AskScope::meeting("m1"));
        // The screen's draft and the field's own text are both read, because clearing one and not
        // the other would leave the two out of step.
        EXPECT_EQ(rig.draft(), QString());
        EXPECT_EQ(rig.field()->property("text").toString(), QString());

        // Spaces alone hide the placeholder and send nothing.
        rig.harness.type(QStringLiteral("   "));
        rig.draw();
        EXPECT_EQ(rig.draft(), QStringLiteral("   "));
        rig.harness.click(rig.item(QStringLiteral("ask.send")));
        rig.draw();
        // Still the one call from "hi": the blank draft added none, and it stays in the field as
        // typed.
        EXPECT_EQ(rig.testing.ask->calls.size(), 1u);
        EXPECT_EQ(rig.draft(), QStringLiteral("   "));
    }
    // AI off for the scope: the model asks for consent and the draft stays.
    AskScreenRig off({.setUp = [](AppModelTesting& t) {
        // m2 is the meeting the rig left with AI off, so sending has to stop at the consent
        // request.
        Staging::set(askOf(*t).askMeetingID, std::string("m2"));
    }});
    ASSERT_NE(off.root, nullptr);
    off.harness.click(off.field());
    off.harness.type(QStringLiteral(" why friday "));
    off.harness.click(off.item(QStringLiteral("ask.send")));
    off.draw();
    EXPECT_TRUE(off.testing.ask->calls.empty());
    EXPECT_TRUE(aiAccessOf(*off.testing).aiAccessRequest.get().has_value());
    // The outer spaces are still there: trimming applies to the question sent, never to the draft
    // that is kept.
    EXPECT_EQ(off.draft(), QStringLiteral(" why friday "));
}

// With no meeting to ask about, the field takes nothing and Send beside it
// is off and drawn so.
TEST(AskScreenQml, SendIsOffAndLooksItWhileTheFieldIs) {
    // The library case is the control. The same draft and click send one question there, so the
    // zero for the empty library comes from Send being off and not from a click that missed.
    for (const bool library : {true, false}) {
        SCOPED_TRACE(library ? "a library" : "an empty library");
        AskScreenRig rig({.library = library});
        ASSERT_NE(rig.root, nullptr);
        QQuickItem* send = rig.item(QStringLiteral("ask.send"));
        ASSERT_TRUE(send && rig.field());
        EXPECT_EQ(rig.field()->isEnabled(), library);
        EXPECT_EQ(send->isEnabled(), library);
        // Opacity is compared with 1 only, so the test fixes that an off button is dimmed and
        // leaves the exact amount open.
        EXPECT_EQ(send->opacity() < 1, !library);
        // Even a draft left from before goes nowhere.
        rig.screen()->setProperty("draft", QStringLiteral("why friday"));
        rig.draw();
        rig.harness.click(send);
        rig.draw();
        EXPECT_EQ(rig.testing.ask->calls.size(), library ? 1u : 0u);
    }
}

TEST(AskScreenQml, HistoryOpensTheColumnOnlyAtM) {
    // columnBefore is the history column before any press, button is whether a History button is
    // on show, and columnAfter is the column once that button, if there is one, was pressed. At
    // 960 this reads closed, shown, open; at 1280 the column is open from the start and there is
    // no button.
    struct Case {
        double width;
        bool columnBefore;
        bool button;
        bool columnAfter;
    };
    // The widths sit on both sides of the two limits that matter: 959 and 960, where the button
    // starts to open the column, and 1279 and 1280, where the column stands open by itself.
    const std::vector<Case> cases = {
        {699, false, true, false}, {959, false, true, false}, {960, false, true, true},
        {1279, false, true, true}, {1280, true, false, true}, {1680, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        AskScreenRig rig({.width = c.width});
        ASSERT_NE(rig.root, nullptr);
        QQuickItem* history = rig.part("history");
        EXPECT_EQ(history->isVisible(), c.columnBefore);
        QQuickItem* button = rig.visibleWith("title", QStringLiteral("History"));
        EXPECT_EQ(button != nullptr, c.button);
        // From 1280 there is no button to press, so columnAfter then checks only that the column
        // stays.
        if (button) {
            rig.harness.click(button);
            rig.draw();
        }
        // At 699 and 959 the button is there and pressed, yet the column must stay closed.
        EXPECT_EQ(history->isVisible(), c.columnAfter);
        if (history->isVisible()) {
            EXPECT_DOUBLE_EQ(history->width(), 220);
            // The column took the toolbar's place of the History button and
            // the title.
            EXPECT_EQ(rig.visibleWith("title", QStringLiteral("History")), nullptr);
            EXPECT_NE(rig.item(QStringLiteral("ask.newChat")), nullptr);
        }
    }
}

// Both halves press a suggestion card. In the real library that asks the service; in the
// demonstration it only brings back the prepared answer.
TEST(AskScreenQml, SuggestionsAskInTheCurrentScopeAndTheDemoOnesOnlyShowTheAnswer) {
    {
        AskScreenRig rig({});
        ASSERT_NE(rig.root, nullptr);
        QQuickItem* card = rig.visibleWith("text", QStringLiteral("List the open questions"));
        ASSERT_NE(card, nullptr);
        rig.harness.click(card);
        rig.draw();
        ASSERT_EQ(rig.testing.ask->calls.size(), 1u);
        EXPECT_EQ(rig.testing.ask->calls[0].question, "List the open questions");
        EXPECT_EQ(rig.testing.ask->calls[0].scope, AskScope::meeting("m1"));
        // The service still holds the question here, so a waiting turn is enough to move from the
        // empty state to the conversation. The draft stays empty because a suggestion does not
        // pass through the field.
        EXPECT_EQ(rig.model()->content(), QStringLiteral("conversation"));
        EXPECT_EQ(rig.draft(), QString());
    }
    // The demo library opens on its prepared answer, so a new chat is needed first to bring up the
    // empty state and its cards.
    AskScreenRig demo(
        {.sample = true, .setUp = [](AppModelTesting& t) { askOf(*t).newAskChat(); }});
    ASSERT_NE(demo.root, nullptr);
    EXPECT_TRUE(demo.showsText(QStringLiteral("Ask across your meetings")));
    QQuickItem* card = demo.visibleWith(
        "text", QString::fromStdString(Model::SampleData::askSuggestions()[0].question));
    ASSERT_NE(card, nullptr);
    demo.harness.click(card);
    demo.draw();
    // No call and no turn: the prepared answer is shown without the service or the list of turns
    // taking part.
    EXPECT_TRUE(demo.testing.ask->calls.empty());
    EXPECT_TRUE(askOf(*demo.testing).askTurns.get().empty());
    EXPECT_TRUE(demo.showsText(QStringLiteral("CONTEXT SENT · 3 meetings · 14.6k tokens · $0.04")));
}

// The screen's scrolls property counts how often it moved to the newest turn. It should go up
// once, for the question sent, and stay there for the first showing, the answer and the emptied
// conversation.
TEST(AskScreenQml, ANewTurnScrollsAndAnAnswerDoesNot) {
    // With motion static, contentY can be read at its final value after one draw instead of
    // somewhere along an animation.
    DesignSystem::EnvironmentOverrides still;
    still.staticMotion = true;
    // Six long answers in a window only 560 high make the conversation taller than its view,
    // without which there would be nothing to scroll.
    AskScreenRig rig({.width = 1300,
                      .height = 560,
                      .setUp =
                          [](AppModelTesting& t) {
                              std::vector<Model::AskTurn> turns;
                              for (int id = 1; id <= 6; ++id) {
                                  Model::AskTurn turn;
                                  turn.id = 100 + id;
                                  turn.question = "Question " + std::to_string(id);
                                  turn.scope = AskScope::meeting("m1");
                                  Model::Answer answer;
                                  answer.text = std::string(400, 'a');
                                  turn.answer = answer;
                                  turns.push_back(turn);
                              }
                              Staging::set(askOf(*t).askTurns, turns);
                              // Needed because the rig sets this to false before setUp runs.
                              Staging::set(askOf(*t).askHasAnswer, true);
                          },
                      .environment = still});
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* conversation = rig.part("conversation");
    ASSERT_TRUE(conversation->isVisible());
    // Not on the first showing.
    EXPECT_EQ(rig.screen()->property("scrolls").toInt(), 0);
    // Opening a conversation that already has turns leaves it at the top.
    EXPECT_DOUBLE_EQ(conversation->property("contentY").toDouble(), 0);

    rig.harness.click(rig.field());
    rig.harness.type(QStringLiteral("And then?"));
    rig.harness.key(Qt::Key_Return);
    rig.draw();
    ASSERT_EQ(rig.testing.ask->calls.size(), 1u);
    EXPECT_EQ(rig.screen()->property("scrolls").toInt(), 1);
    // The furthest the view can scroll: content 2000 high in a view 400 high would end at 1600.
    const double end = conversation->property("contentHeight").toDouble() - conversation->height();
    // Without this check a conversation that fits its view would have its end at 0 and pass the
    // next line with no scroll at all.
    EXPECT_GT(end, 0);
    EXPECT_NEAR(conversation->property("contentY").toDouble(), end, 0.5);

    // The answer arrives in place: no scroll.
    Model::Answer answer;
    answer.text = "Friday.";
    // Answers the held question at index 0, the only one sent; the draw after it lets the answer
    // reach the turn.
    rig.testing.ask->release(0, answer);
    rig.draw();
    EXPECT_EQ(rig.screen()->property("scrolls").toInt(), 1);

    // Emptying the turns does not scroll either.
    rig.harness.click(rig.item(QStringLiteral("ask.newChat")));
    rig.draw();
    EXPECT_TRUE(askOf(*rig.testing).askTurns.get().empty());
    EXPECT_EQ(rig.screen()->property("scrolls").toInt(), 1);
    EXPECT_EQ(rig.model()->content(), QStringLiteral("empty"));
}

// Agent mode needs a runner as well as the setting. The first block stages the mode without one,
// the second adds one and works the switch by hand.
TEST(AskScreenQml, TheModeSwitchNeedsARunnerAndAgentModeShowsThePanelSlot) {
    {
        // Agent chosen without a runner: the ask content, no switch.
        AskScreenRig rig({.setUp = [](AppModelTesting& t) {
            Staging::set(askOf(*t).agentEnabled, true);
            Staging::set(askOf(*t).askMode, Model::AskMode::agent);
        }});
        ASSERT_NE(rig.root, nullptr);
        // Both outcomes count as no switch: the item was not created, or it exists and is hidden.
        QQuickItem* ask = rig.item(QStringLiteral("ask.mode.ask"));
        EXPECT_TRUE(ask == nullptr || !ask->isVisible());
        EXPECT_TRUE(rig.part("composer")->isVisible());
        EXPECT_EQ(rig.model()->content(), QStringLiteral("empty"));
    }
    AskScreenRig rig({.setUp = [](AppModelTesting& t) {
        Staging::set(askOf(*t).agentEnabled, true);
        // Its presence is what makes the switch appear; no agent session is started in this test.
        // The co_return makes the lambda a coroutine, which the Task return type needs.
        agentOf(*t).runner = [](std::string, Model::AgentSession&)
            -> QCoro::Task<std::optional<Model::AgentSession::Result>> { co_return std::nullopt; };
    }});
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* ask = rig.item(QStringLiteral("ask.mode.ask"));
    QQuickItem* agent = rig.item(QStringLiteral("ask.mode.agent"));
    ASSERT_NE(ask, nullptr);
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(ask->isVisible());
    rig.harness.click(agent);
    rig.draw();
    EXPECT_EQ(askOf(*rig.testing).askMode.get(), Model::AskMode::agent);
    // The composer belongs to the ask content, so it hides in agent mode and has to return when
    // Ask is pressed below.
    EXPECT_FALSE(rig.part("composer")->isVisible());
    // The same mode again changes nothing.
    rig.harness.click(agent);
    rig.draw();
    EXPECT_EQ(askOf(*rig.testing).askMode.get(), Model::AskMode::agent);
    rig.harness.click(ask);
    rig.draw();
    EXPECT_EQ(askOf(*rig.testing).askMode.get(), Model::AskMode::ask);
    EXPECT_TRUE(rig.part("composer")->isVisible());
}

// Each tabTo goes on from the stop before it. The wide rig has the history column open, and with
// it no History button, so a narrower rig covers that button.
TEST(AskScreenQml, TabReachesEveryControlAndThePickerOpensWithSpaceAndClosesWithEscape) {
    AskScreenRig rig({.width = 1300});
    ASSERT_NE(rig.root, nullptr);
    EXPECT_TRUE(rig.tabTo([](QQuickItem* at) { return isNamed(at, "ask.newChat"); }));
    // A suggestion card.
    EXPECT_TRUE(rig.tabTo([](QQuickItem* at) {
        // The cards are recognised by the type of their model data, not by an object name.
        return at->property("modelData").metaType() == QMetaType::fromType<AskSuggestionFace>();
    }));
    EXPECT_TRUE(rig.tabTo([](QQuickItem* at) { return isNamed(at, "ask.scope"); }));
    rig.harness.key(Qt::Key_Space);
    rig.draw();
    EXPECT_TRUE(rig.screen()->property("scopePickerOpen").toBool());
    // The same pointer is read again after Escape, so closing the picker has to hide this item.
    QQuickItem* picker = rig.item(QStringLiteral("askScope.picker"));
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    // Writes the open picker to the folder named by the variable; when it is unset, nothing is
    // written and the checks are the same.
    if (const char* kept = std::getenv("ORVO_ASK_PNG")) {
        QDir().mkpath(QString::fromLocal8Bit(kept));
        rig.harness.grab().save(QString::fromLocal8Bit(kept) + "/picker-l-light.png");
    }
    rig.harness.key(Qt::Key_Escape);
    rig.draw();
    EXPECT_FALSE(rig.screen()->property("scopePickerOpen").toBool());
    EXPECT_FALSE(picker->isVisible());

    // Closing the picker must leave the keyboard able to go on to the field and to Send.
    EXPECT_TRUE(rig.tabTo([](QQuickItem* at) { return isNamed(at, "ask.field"); }));
    EXPECT_TRUE(rig.tabTo([](QQuickItem* at) { return isNamed(at, "ask.send"); }));

    // At s the History button is on the path.
    AskScreenRig narrow({.width = 800});
    ASSERT_NE(narrow.root, nullptr);
    EXPECT_TRUE(narrow.tabTo([](QQuickItem* at) {
        return at->property("title").toString() == QStringLiteral("History");
    }));
}

// The demonstration answer's citations are runs of its points' text, not
// items: the keys still stop at each point's chip, in order and inside the
// focus ring, and Return opens the sample meeting's transcript as a click
// does.
TEST(AskScreenQml, TabReachesEachCitationOfTheDemoAnswerAndReturnOpensItsTranscript) {
    AskScreenRig rig({.sample = true});
    ASSERT_NE(rig.root, nullptr);
    ASSERT_EQ(rig.model()->content(), QStringLiteral("demonstration"));
    // The citation text whose chip has the keys, or null.
    const auto citationText = [](QQuickItem* at) -> QQuickItem* {
        // The focus lies on the chip, a child of the citation text, so the text is looked for one
        // level up.
        QQuickItem* text = at ? at->parentItem() : nullptr;
        // A QML type's class name can carry a generated suffix, so only its beginning is compared.
        const bool is = text && QString::fromLatin1(text->metaObject()->className())
                                    .startsWith(QLatin1String("CitationText"));
        return is ? text : nullptr;
    };
    // The stop found here is the first point's chip, which is why the loop below presses Tab only
    // from the second point on.
    ASSERT_TRUE(rig.tabTo([&](QQuickItem* at) { return citationText(at) != nullptr; }));
    std::vector<QQuickItem*> reached;
    for (std::size_t point = 0; point < Model::SampleData::askPoints().size(); ++point) {
        if (point > 0) {
            rig.harness.key(Qt::Key_Tab);
            rig.draw();
        }
        QQuickItem* text = citationText(rig.focused());
        ASSERT_NE(text, nullptr) << "point " << point;
        EXPECT_TRUE(Testing::showsFocusRing(text)) << "point " << point;
        reached.push_back(text);
    }
    // The set drops duplicates, so equal sizes mean each press reached a different point. A Tab
    // that stayed within one point would make the set smaller.
    EXPECT_EQ(std::set<QQuickItem*>(reached.begin(), reached.end()).size(), reached.size())
        << "one stop per point";
    // Needs at least two points, since with one the first text would still hold the focus and its
    // ring.
    EXPECT_FALSE(Testing::showsFocusRing(reached.front())) << "the ring goes with the keys";

    // The keys are on the last point's chip by now, so this follows the last citation.
    rig.harness.key(Qt::Key_Return);
    rig.draw();
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(),
              Model::Screen::detail("loan", Model::DetailTab::transcript));
}

// The demo points cite "<meeting> · <time>": the pointer reaches each chip
// as the keys do, and a click opens the sample meeting's transcript.
TEST(AskScreenQml, EachChipOfTheDemoAnswerIsALinkThatOpensItsTranscript) {
    AskScreenRig rig({.sample = true});
    ASSERT_NE(rig.root, nullptr);
    std::vector<QQuickItem*> texts = rig.harness.itemsOfType(QStringLiteral("CitationText"));
    // The type search can return hidden texts too; they are dropped so that the count below
    // compares only those on show with the demo points.
    std::erase_if(texts, [](QQuickItem* text) { return !text->isVisible(); });
    ASSERT_EQ(texts.size(), Model::SampleData::askPoints().size());
    for (QQuickItem* text : texts)
        EXPECT_GE(Testing::firstLinkPoint(text).x(), 0)
            << text->property("passage").toString().toStdString();
    // The point is in the text's own coordinates, which is how click takes it together with the
    // item. A negative x is read as no link found.
    const QPointF chip = Testing::firstLinkPoint(texts.front());
    ASSERT_GE(chip.x(), 0);
    rig.harness.click(texts.front(), chip);
    rig.draw();
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(),
              Model::Screen::detail("loan", Model::DetailTab::transcript));
}

TEST(AskScreenQml, AWorkspaceDeletedInTheStoreChangesTheChipAtOnce) {
    AskScreenRig rig({.setUp = [](AppModelTesting& t) {
        Staging::set(askOf(*t).askFolderID, std::string("w1"));
    }});
    ASSERT_NE(rig.root, nullptr);
    EXPECT_TRUE(rig.showsText(QStringLiteral("Product")));
    EXPECT_TRUE(rig.showsText(
        QStringLiteral("Meetings with AI on in this workspace · matching lines only")));
    // Goes straight to the store and not through the model's own actions, so the screen has to
    // notice by following the store. askFolderID was staged as "w1" and is not touched by the
    // test.
    rig.testing.store->deleteFolder("w1");
    rig.draw();
    // The scope falls back to m1, a single meeting with AI on, which has no context chip beside
    // its name.
    EXPECT_FALSE(rig.showsText(
        QStringLiteral("Meetings with AI on in this workspace · matching lines only")));
    EXPECT_TRUE(rig.showsText(QStringLiteral("Weekly sync")));
    EXPECT_EQ(rig.field()->property("placeholderText").toString(),
              QStringLiteral("Ask about Weekly sync…"));
}

TEST(AskScreenQml, TheDemoWorkspaceButtonLeavesTheWorkspaceAndOpensNoPicker) {
    AskScreenRig rig({.sample = true, .setUp = [](AppModelTesting& t) {
                          Staging::set(askOf(*t).askFolderID, std::string("f-kelvara"));
                      }});
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* button = rig.item(QStringLiteral("ask.scope"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    // The same object name opens the picker in a real library. In a demo workspace the press
    // clears the workspace instead, and the picker has to stay shut.
    rig.harness.click(button);
    rig.draw();
    EXPECT_EQ(askOf(*rig.testing).askFolderID.get(), std::nullopt);
    EXPECT_FALSE(rig.screen()->property("scopePickerOpen").toBool());
    // Back to the demonstration chips, which have no button.
    EXPECT_TRUE(rig.showsText(QStringLiteral("#loan-app")));
    // The button still exists after the press and is only hidden, so it can be looked up and
    // asked.
    EXPECT_FALSE(rig.item(QStringLiteral("ask.scope"))->isVisible());
}

TEST(AskScreenQml, LongTextsStayOnOneLineInTheChipAndWrapWithinTheColumn) {
    // One long word of wide letters, with no space at which a label could wrap.
    const std::string longName(60, 'W');
    AskScreenRig rig({.width = 1800, .workspaceName = longName, .setUp = [](AppModelTesting& t) {
                          Staging::set(askOf(*t).askFolderID, std::string("w1"));
                          Model::AskTurn turn;
                          turn.id = 1;
                          turn.question = "Long?";
                          turn.scope = AskScope::folder("w1");
                          Model::Answer answer;
                          // Two hundred words give 1400 characters with plenty of places to break,
                          // far more than one line of the column holds.
                          for (int word = 0; word < 200; ++word) answer.text += "answer ";
                          turn.answer = answer;
                          Staging::set(askOf(*t).askTurns, {turn});
                          Staging::set(askOf(*t).askHasAnswer, true);
                      }});
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* chipText = nullptr;
    QQuickItem* scope = rig.item(QStringLiteral("ask.scope"));
    ASSERT_NE(scope, nullptr);
    // The chip, then its label.
    QQuickItem* chip = rig.visibleWith("text", QString::fromStdString(longName), scope);
    ASSERT_NE(chip, nullptr);
    // The chip carries the text as its own property and exposes the label that draws it; line
    // count and width have to be read from the label.
    chipText = chip->property("label").value<QQuickItem*>();
    ASSERT_NE(chipText, nullptr);
    EXPECT_EQ(chipText->property("lineCount").toInt(), 1);
    // A label at least as wide as its implicit width is neither cut nor shortened with dots. The
    // half pixel allows for rounding.
    EXPECT_GE(chipText->width(), chipText->property("implicitWidth").toDouble() - 0.5);

    QQuickItem* composer = rig.part("composer");
    QQuickItem* card = composer->property("card").value<QQuickItem*>();
    // The window is 1800 wide, so it is the column's limit that holds the card at 720 here.
    EXPECT_LE(card->width(), 720);
    QQuickItem* conversation = rig.part("conversation");
    QQuickItem* answer = rig.item(QStringLiteral("answer.text"));
    ASSERT_NE(answer, nullptr);
    const QPointF left = answer->mapToItem(conversation, QPointF(0, 0));
    // The answer's right edge, measured inside the conversation: at most 28 of left offset plus
    // the 720 of the column, so 748.
    EXPECT_LE(left.x() + answer->width(), 28 + 720);
    // Taller than a line or so, which shows that the answer wrapped and was not cut off at the
    // column's edge.
    EXPECT_GT(answer->height(), 40);
}

TEST(AskScreenQml, GeometryOnBothSidesOfEveryWidthClassBoundary) {
    struct Case {
        double width;
        double padding;
        bool history;
        bool sources;
    };
    // Pairs around 700, 960, 1280 and 1680. The padding steps from 16 to 20 at 960 and to 24 at
    // 1280, and history and sources both appear at 1280; crossing 700 or 1680 changes none of
    // them.
    const std::vector<Case> cases = {
        {699, 16, false, false}, {700, 16, false, false},  {959, 16, false, false},
        {960, 20, false, false}, {1279, 20, false, false}, {1280, 24, true, true},
        {1679, 24, true, true},  {1680, 24, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        AskScreenRig rig({.width = c.width, .setUp = [](AppModelTesting& t) {
                              Model::AskTurn turn;
                              turn.id = 1;
                              turn.question = "When?";
                              turn.scope = AskScope::meeting("m1");
                              Model::Answer answer;
                              answer.text = "Friday.";
                              // One citation, a staged answer and the open inspector meet every
                              // other condition for the sources panel at each width, so only the
                              // width decides whether it shows.
                              answer.cites = {Model::Citation("l1", "00:05", "m1")};
                              turn.answer = answer;
                              Staging::set(askOf(*t).askTurns, {turn});
                              Staging::set(askOf(*t).askHasAnswer, true);
                              Staging::set(layoutOf(*t).openInspectors, {Model::Panel::askSources});
                          }});
        ASSERT_NE(rig.root, nullptr);
        QQuickItem* card = rig.part("composer")->property("card").value<QQuickItem*>();
        EXPECT_DOUBLE_EQ(card->x(), c.padding);
        EXPECT_LE(card->width(), 720);
        EXPECT_EQ(rig.part("history")->isVisible(), c.history);
        const bool sourcesShown = rig.visibleWith("text", QStringLiteral("Sources")) != nullptr;
        EXPECT_EQ(sourcesShown, c.sources);
        // Nothing runs past the window's right edge.
        const QRectF cardRect = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        EXPECT_LE(cardRect.right(), c.width);
    }
}

TEST(AskScreenQml, RendersLightAndDarkAtEachWidth) {
    // When the variable is unset this is null: each picture is still rendered and checked, but not
    // saved.
    const char* kept = std::getenv("ORVO_ASK_PNG");
    struct Case {
        const char* name;
        double width;
        bool sample;
        // An empty function is allowed, as the rig calls setUp only when it holds something.
        std::function<void(AppModelTesting&)> setUp;
    };
    const std::vector<Case> cases = {
        {"empty-s", 800, false, {}},
        {"empty-m", 1100, false, {}},
        {"workspace-l", 1400, false,
         [](AppModelTesting& t) { Staging::set(askOf(*t).askFolderID, std::string("w1")); }},
        {"demo-xl", 1700, true,
         [](AppModelTesting& t) {
             Staging::set(layoutOf(*t).openInspectors, {Model::Panel::askSources});
         }},
        {"demo-xs", 600, true, {}},
    };
    for (const Case& c : cases) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : " light"));
            DesignSystem::EnvironmentOverrides environment;
            environment.colorScheme =
                dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
            // Every picture gets its own rig, because the environment is set before the page
            // loads. Five cases in two schemes make ten rigs.
            AskScreenRig rig({.width = c.width,
                              .sample = c.sample,
                              .setUp = c.setUp,
                              .environment = environment});
            ASSERT_NE(rig.root, nullptr);
            const QImage image = rig.harness.grab();
            ASSERT_FALSE(image.isNull());
            // A grabbed image counts device pixels, so this holds for a window drawn at a pixel
            // ratio of 1.
            EXPECT_EQ(image.width(), static_cast<int>(c.width));
            if (kept) {
                QDir().mkpath(QString::fromLocal8Bit(kept));
                // Case and scheme make up the name, for example demo-xl-dark.png.
                image.save(QString::fromLocal8Bit(kept) + "/" + c.name +
                           (dark ? "-dark" : "-light") + ".png");
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
