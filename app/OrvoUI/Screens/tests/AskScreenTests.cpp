// The Ask screen's rules and screen model over the kit's fakes: scope,
// titles, suggestions and content for the library's states (empty, all
// meetings, a deleted workspace, the demo library), the newest answered
// turn's citations, when the sources panel shows, the composer's chips,
// placeholder and figure, what the suggestions and chips do, and that the
// screen model tells a change only when something it shows moved (a
// workspace deleted in the store included).

#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Screens/Ask/AskScreenModel.h"
#include "OrvoUI/Screens/Ask/AskScreenRules.h"
#include "TestMeetings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::AskScope;
using Model::AskTurn;
using Model::Citation;
using Model::SizeClass;
using Model::ContractKit::AppModelTesting;

// The short title is written over the one from TestMeetings::ready, so that the tables can tell
// which title a rule uses: "Retro of sprint 12" belongs in the toolbar and "Retro" on the chip.
Model::Meeting askMeeting(std::string id, std::string title, std::string shortTitle,
                          std::optional<std::string> folder = std::nullopt) {
    Model::Meeting m = TestMeetings::ready(std::move(id), std::move(title), std::move(folder));
    m.short_ = std::move(shortTitle);
    return m;
}

// Time and speaker are fixed, as the tests here vary only the id and the text.
Model::TranscriptLine askLine(std::string id, std::string text) {
    Model::TranscriptLine line;
    line.id = std::move(id);
    line.time = "00:00:05";
    line.speakerID = "me";
    line.text = std::move(text);
    return line;
}

// The library the tables start from: three meetings, the first in the
// workspace "w1" ("Product"), AI on for all but "m3".
void addAskLibrary(AppModelTesting& testing) {
    testing.store->addFolder(Model::MeetingFolder{
        .id = "w1", .name = "Product", .color = std::nullopt, .icon = std::nullopt, .position = 0});
    // Added first, which makes m1 the scope wherever a case chooses none. The line ids are the
    // ones the citations in later tests name.
    testing.store->addMeeting(askMeeting("m1", "Weekly product sync", "Weekly sync", "w1"),
                              {askLine("l1", "We ship on Friday."), askLine("l2", "Phase 1.")});
    testing.store->addMeeting(askMeeting("m2", "Retro of sprint 12", "Retro"));
    testing.store->addMeeting(askMeeting("m3", "Client call", "Client"));
    testing.store->setAIAllowed("m1", true);
    testing.store->setAIAllowed("m2", true);
    // The one meeting with AI off; choosing it as the scope gives the "AI off" chip and the
    // refused question.
    testing.store->setAIAllowed("m3", false);
}

// Null cites and empty cites mean different things. Null leaves the turn without an answer,
// waiting or, with failed set, in error; an empty list gives an answer that cites nothing.
AskTurn askTurn(std::int64_t id, std::optional<std::vector<Citation>> cites, bool failed = false) {
    AskTurn turn;
    turn.id = id;
    turn.question = "Question " + std::to_string(id);
    turn.scope = AskScope::meeting("m1");
    if (cites) {
        Model::Answer answer;
        answer.text = "Answer";
        answer.cites = *cites;
        turn.answer = answer;
    }
    if (failed) turn.error = Model::AIServiceError::aiOff();
    return turn;
}

// Keeps the view's order, so comparing the result with a list checks order and count as well as
// the words.
std::vector<std::string> questionsOf(const AskScreenView& view) {
    std::vector<std::string> questions;
    for (const auto& suggestion : view.suggestions) questions.push_back(suggestion.question);
    return questions;
}

std::vector<std::string> chipTextsOf(const AskScreenView& view) {
    std::vector<std::string> texts;
    for (const AskChip& chip : view.chips) texts.push_back(chip.text);
    return texts;
}

// Each case changes the library or the staged scope, builds the view once and compares everything
// that depends on the scope: titles, AI button, suggestions and the empty state's texts.
TEST(AskScreenRules, ScopeTitlesSuggestionsAndTheAIButtonFollowTheLibrary) {
    // The three lists belong to the three kinds of scope, and a case names the list it expects.
    // Order counts, because suggest() picks by index.
    const std::vector<std::string> allQuestions = {
        "What did we decide about the deadline?", "Which open questions keep coming back?",
        "What did I commit to this week?", "Where did we discuss the budget?"};
    const std::vector<std::string> meetingQuestions = {
        "What was decided?", "List the open questions", "Who owns which action items?",
        "Summarize the meeting"};
    const std::vector<std::string> workspaceQuestions = {
        "What did we decide?", "Which open questions are still open?",
        "What changed since the last meeting?", "Who owes what?"};
    struct Case {
        const char* name;
        bool library;
        std::function<void(AppModelTesting&)> setUp;
        std::string title;
        std::string toolbarTitle;
        bool aiButton;
        std::vector<std::string> questions;
        std::string label;  // of every suggestion
        std::string subtitle;
    };
    const std::string recordFirst = "Record a meeting first; answers cite the exact lines it said.";
    const std::string cite = "Answers cite the exact line and play the audio from that moment.";
    // The empty library appears twice because choosing all meetings still gives it a title, yet
    // neither an AI button nor suggestions.
    const std::vector<Case> cases = {
        {"empty library", false, [](AppModelTesting&) {}, "", "", false, {}, "", recordFirst},
        {"empty library, all meetings",
         false,
         [](AppModelTesting& t) { Staging::set(askOf(*t).askAllMeetings, true); },
         "All meetings",
         "All meetings",
         false,
         {},
         "",
         recordFirst},
        {"all meetings", true,
         [](AppModelTesting& t) { Staging::set(askOf(*t).askAllMeetings, true); }, "All meetings",
         "All meetings", true, allQuestions, "All meetings", cite},
        {"the first meeting by default", true, [](AppModelTesting&) {}, "Weekly product sync",
         "Weekly product sync", true, meetingQuestions, "Weekly sync", cite},
        {"a workspace", true,
         [](AppModelTesting& t) { Staging::set(askOf(*t).askFolderID, std::string("w1")); },
         "Product", "Product", true, workspaceQuestions, "Product", cite},
        {"a deleted workspace falls back", true,
         [](AppModelTesting& t) {
             // The workspace is chosen and then deleted, so askFolderID was staged with an id the
             // store no longer has. The view has to treat that as no workspace and use the first
             // meeting.
             Staging::set(askOf(*t).askFolderID, std::string("w1"));
             t.store->deleteFolder("w1");
         },
         "Weekly product sync", "Weekly product sync", true, meetingQuestions, "Weekly sync", cite},
        {"a chosen meeting", true,
         [](AppModelTesting& t) { Staging::set(askOf(*t).askMeetingID, std::string("m2")); },
         "Retro of sprint 12", "Retro of sprint 12", true, meetingQuestions, "Retro", cite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting testing;
        if (c.library) addAskLibrary(testing);
        c.setUp(testing);
        // The view is computed straight from the model, with no window: size class m, and history
        // not opened.
        const AskScreenView view = askScreenView(*testing, SizeClass::m, false);
        EXPECT_FALSE(view.sampleMode);
        EXPECT_EQ(view.scopeTitle, c.title);
        EXPECT_EQ(view.toolbarTitle, c.toolbarTitle);
        EXPECT_EQ(view.showsAIStatus, c.aiButton);
        // Any library yields a scope meeting, even when the scope is all meetings or a workspace;
        // only an empty one yields none.
        EXPECT_EQ(view.scopeMeeting.has_value(), c.library);
        EXPECT_EQ(questionsOf(view), c.questions);
        // Every suggestion carries the same scope label: the short title for a meeting, the name
        // for a workspace. An empty list passes without a check, which is what the empty library
        // cases need.
        for (const auto& suggestion : view.suggestions) EXPECT_EQ(suggestion.scope, c.label);
        EXPECT_EQ(view.emptySubtitle, c.subtitle);
        EXPECT_EQ(view.emptyTitle, "Ask about your meetings");
    }
}

// One model taken through three states: the prepared answer, a new chat, then a chosen workspace.
// The view is a snapshot, so it is computed again after each change.
TEST(AskScreenRules, TheDemoLibraryShowsItsAnswerUntilAWorkspaceIsChosen) {
    AppModelTesting testing(AppModelTesting::Options{.sampleStore = true});
    AskScreenView view = askScreenView(*testing, SizeClass::l, false);
    EXPECT_TRUE(view.sampleMode);
    EXPECT_EQ(view.content, AskContent::demonstration);
    EXPECT_EQ(view.toolbarTitle, "Client decision on document upload");
    EXPECT_EQ(view.emptyTitle, "Ask across your meetings");
    EXPECT_EQ(view.suggestions, Model::SampleData::askSuggestions());
    ASSERT_EQ(view.historyRows.size(), Model::SampleData::chatHistory().size());
    // Row 0 is a heading and row 1 the chat whose answer is on show, which is why only row 1 is
    // expected to be selected.
    EXPECT_TRUE(view.historyRows[0].header);
    EXPECT_TRUE(view.historyRows[1].selected);
    EXPECT_TRUE(view.historyRows[1].pressable);
    EXPECT_FALSE(view.historyRows[2].selected);

    // The demo client call the demonstration names is one of the demo
    // library's meetings, the one whose AI is off.
    bool named = false;
    for (const Model::Meeting& m : testing.sampleStore->meetings()) {
        if (m.title == askDemoClientCall) {
            named = true;
            EXPECT_FALSE(testing.sampleStore->isAIAllowed(m.id));
        }
    }
    // Without this the loop would pass when no meeting carried the title.
    EXPECT_TRUE(named);

    // A new chat: the empty state with the demo suggestions and nothing
    // selected in the history.
    askOf(*testing).newAskChat();
    view = askScreenView(*testing, SizeClass::l, false);
    EXPECT_EQ(view.content, AskContent::empty);
    EXPECT_FALSE(view.historyRows[1].selected);

    // A chosen workspace ends the special treatment: titles and suggestions are the ordinary
    // workspace ones, though the store is still the sample store.
    Staging::set(askOf(*testing).askFolderID, std::string("f-kelvara"));
    view = askScreenView(*testing, SizeClass::l, false);
    EXPECT_EQ(view.scopeTitle, "Client — Kelvara");
    EXPECT_EQ(view.toolbarTitle, "Client — Kelvara");
    ASSERT_EQ(view.suggestions.size(), 4u);
    EXPECT_EQ(view.suggestions[0].question, "What did we decide?");
    EXPECT_EQ(view.suggestions[3].scope, "Client — Kelvara");
}

// The citations come from the latest turn that has an answer, whatever came after it.
TEST(AskScreenRules, LastCitesComeFromTheNewestAnsweredTurn) {
    const Citation a("l1", "00:01", "m1");
    const Citation b("l2", "00:02", "m1");
    struct Case {
        const char* name;
        std::vector<AskTurn> turns;
        std::vector<Citation> cites;
    };
    // In the fourth case turn 3 is waiting and turn 2 failed, so turn 1 supplies a and b. In the
    // last case turn 2 has an answer that cites nothing, so the result is empty and turn 1 is not
    // consulted.
    const std::vector<Case> cases = {
        {"no turns", {}, {}},
        {"waiting only", {askTurn(1, std::nullopt)}, {}},
        {"newest answered", {askTurn(1, std::vector{a}), askTurn(2, std::vector{b})}, {b}},
        {"a failed and a waiting turn are skipped",
         {askTurn(1, std::vector{a, b}), askTurn(2, std::nullopt, true), askTurn(3, std::nullopt)},
         {a, b}},
        {"an answer without citations decides",
         {askTurn(1, std::vector{a}), askTurn(2, std::vector<Citation>{})},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting testing;
        addAskLibrary(testing);
        Staging::set(askOf(*testing).askTurns, c.turns);
        EXPECT_EQ(askScreenView(*testing, SizeClass::l, false).lastCites, c.cites);
    }
}

// Four conditions have to hold together: size class l or xl, an answer, the open inspector and
// citations. The demo library needs no citations from a turn.
TEST(AskScreenRules, SourcesNeedAWideWindowAnAnswerTheInspectorAndCitations) {
    const Citation a("l1", "00:01", "m1");
    struct Case {
        const char* name;
        bool sample;
        SizeClass sizeClass;
        bool hasAnswer;
        bool inspector;
        bool cites;
        bool shows;
    };
    // Two rows meet every condition, and each of the next five breaks just one, so a failing row
    // points at the condition that went wrong.
    const std::vector<Case> cases = {
        {"l, all three", false, SizeClass::l, true, true, true, true},
        {"xl, all three", false, SizeClass::xl, true, true, true, true},
        {"m", false, SizeClass::m, true, true, true, false},
        {"xs", false, SizeClass::xs, true, true, true, false},
        {"no answer yet", false, SizeClass::l, false, true, true, false},
        {"inspector closed", false, SizeClass::xl, true, false, true, false},
        {"no citations", false, SizeClass::xl, true, true, false, false},
        {"demo library before asking", true, SizeClass::l, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting testing(AppModelTesting::Options{.sampleStore = c.sample});
        // The demo row stages no turns, as its sources belong to the prepared answer.
        if (!c.sample) {
            addAskLibrary(testing);
            // The turn is answered in every row; without cites it gets an empty list, so that row
            // tests missing citations and not a missing answer.
            Staging::set(askOf(*testing).askTurns,
                         {askTurn(1, c.cites ? std::vector{a} : std::vector<Citation>{})});
        }
        Staging::set(askOf(*testing).askHasAnswer, c.hasAnswer);
        std::set<Model::Panel> open;
        if (c.inspector) open.insert(Model::Panel::askSources);
        Staging::set(layoutOf(*testing).openInspectors, open);
        EXPECT_EQ(askScreenView(*testing, c.sizeClass, false).showsSources, c.shows);
    }
}

// The last argument of askScreenView says whether the user opened the history. It matters only at
// m: l and xl show the column either way, and the two narrower classes never do.
TEST(AskScreenRules, HistoryShowsByWidthClassAndListsQuestionsNewestFirst) {
    AppModelTesting testing;
    addAskLibrary(testing);
    for (SizeClass sizeClass : Model::allSizeClasses) {
        SCOPED_TRACE(static_cast<int>(sizeClass));
        const bool wide = sizeClass == SizeClass::l || sizeClass == SizeClass::xl;
        EXPECT_EQ(askScreenView(*testing, sizeClass, false).showsHistory, wide);
        EXPECT_EQ(askScreenView(*testing, sizeClass, true).showsHistory,
                  wide || sizeClass == SizeClass::m);
    }
    // With no turns there is no "Today" heading either; the heading comes with the first question.
    EXPECT_TRUE(askScreenView(*testing, SizeClass::l, false).historyRows.empty());
    // Two waiting turns: a question is listed before it has an answer. Turn 2 has to come out
    // above turn 1.
    Staging::set(askOf(*testing).askTurns, {askTurn(1, std::nullopt), askTurn(2, std::nullopt)});
    const auto rows = askScreenView(*testing, SizeClass::l, false).historyRows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (AskHistoryRow{"Today", true, false, false}));
    EXPECT_EQ(rows[1].label, "Question 2");
    EXPECT_EQ(rows[2].label, "Question 1");
    // Rows of a real conversation only list its questions, unlike the demo's selected row, which
    // can be pressed.
    EXPECT_FALSE(rows[1].pressable);
}

// Every case stages agent mode, so the setting and the runner alone decide between the agent
// content and the conversation.
TEST(AskScreenRules, AgentContentNeedsTheSwitchAndARunner) {
    struct Case {
        const char* name;
        bool enabled;
        bool runner;
        bool switchShown;
        AskContent content;
    };
    const std::vector<Case> cases = {
        {"enabled with a runner", true, true, true, AskContent::agent},
        {"no runner", true, false, false, AskContent::conversation},
        {"not enabled", false, true, false, AskContent::conversation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting testing;
        addAskLibrary(testing);
        // One waiting turn makes the fallback the conversation; without it the fallback would be
        // the empty state.
        Staging::set(askOf(*testing).askTurns, {askTurn(1, std::nullopt)});
        Staging::set(askOf(*testing).agentEnabled, c.enabled);
        if (c.runner) {
            // Only its presence counts here: the rules look at whether a runner is set, and the
            // test never starts a session.
            agentOf(*testing).runner = [](std::string, Model::AgentSession&)
                -> QCoro::Task<std::optional<Model::AgentSession::Result>> {
                co_return std::nullopt;
            };
        }
        Staging::set(askOf(*testing).askMode, Model::AskMode::agent);
        const AskScreenView view = askScreenView(*testing, SizeClass::l, false);
        EXPECT_EQ(view.showsModeSwitch, c.switchShown);
        EXPECT_EQ(view.content, c.content);
        // The chosen mode is kept even where the content falls back, so the view's mode alone does
        // not tell what is on screen.
        EXPECT_EQ(view.mode, Model::AskMode::agent);
    }
}

// The chips, placeholder and figure all come from the same scope, so each case checks them
// together.
TEST(AskComposerRules, ChipsPlaceholderAndFigureFollowTheScope) {
    struct Case {
        const char* name;
        bool sample;
        bool library;
        std::function<void(AppModelTesting&)> setUp;
        std::vector<std::string> chips;
        // Null where the second chip's tone is not checked, as when there is only one chip or
        // none.
        std::optional<AskChipTone> secondTone;
        std::string placeholder;
        std::string figure;
        bool fieldEnabled;
    };
    const std::string allContext = "Meetings with AI on · matching lines only";
    const std::string workspaceContext =
        "Meetings with AI on in this workspace · matching lines only";
    const std::vector<Case> cases = {
        {"one meeting, AI on",
         false,
         true,
         [](AppModelTesting&) {},
         {"Weekly sync"},
         std::nullopt,
         "Ask about Weekly sync…",
         "estimate of m1",
         true},
        {"one meeting, AI off",
         false,
         true,
         [](AppModelTesting& t) { Staging::set(askOf(*t).askMeetingID, std::string("m3")); },
         {"Client", "AI off"},
         AskChipTone::local,
         "Ask about Client…",
         "estimate of m3",
         true},
        {"all meetings",
         false,
         true,
         [](AppModelTesting& t) { Staging::set(askOf(*t).askAllMeetings, true); },
         {"All meetings", allContext},
         AskChipTone::fill,
         "Ask across your meetings…",
         "top 5 meetings",
         true},
        {"a workspace",
         false,
         true,
         [](AppModelTesting& t) {
             // Both are staged, and the workspace wins over all meetings.
             Staging::set(askOf(*t).askAllMeetings, true);
             Staging::set(askOf(*t).askFolderID, std::string("w1"));
         },
         {"Product", workspaceContext},
         AskChipTone::fill,
         "Ask across Product…",
         "top 5 meetings in workspace",
         true},
        {"empty library",
         false,
         false,
         [](AppModelTesting&) {},
         {},
         std::nullopt,
         "Ask about a meeting…",
         "",
         false},
        {"demo library",
         true,
         false,
         [](AppModelTesting&) {},
         {"Last 30 days", "#loan-app", "@Zofia Marsk"},
         AskChipTone::accent,
         "Ask anything · @meeting or @person · #tag",
         "≈ 14.6k tokens",
         true},
        {"demo library in a workspace",
         true,
         false,
         [](AppModelTesting& t) { Staging::set(askOf(*t).askFolderID, std::string("f-kelvara")); },
         {"Client — Kelvara", workspaceContext},
         AskChipTone::fill,
         "Ask across Client — Kelvara…",
         "top 5 meetings in workspace",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting testing(AppModelTesting::Options{.sampleStore = c.sample});
        if (c.library) addAskLibrary(testing);
        c.setUp(testing);
        const AskScreenView view =
            askScreenView(*testing, SizeClass::m, false,
                          [](const std::string& id) { return "estimate of " + id; });
        EXPECT_EQ(chipTextsOf(view), c.chips);
        // Only the first chip may have an action. Starting at 1 also leaves an empty or single
        // list with nothing to check.
        for (std::size_t at = 1; at < view.chips.size(); ++at)
            EXPECT_EQ(view.chips[at].action, AskChipAction::none) << at;
        if (c.secondTone) {
            ASSERT_GE(view.chips.size(), 2u);
            EXPECT_EQ(view.chips[1].tone, *c.secondTone);
        }
        EXPECT_EQ(view.placeholder, c.placeholder);
        EXPECT_EQ(view.figure, c.figure);
        // The field stays on for the meeting with AI off; the refusal comes when the question is
        // sent. Only a library with nothing to ask about turns it off.
        EXPECT_EQ(view.fieldEnabled, c.fieldEnabled);
    }
}

// The first chip's action depends on the library: in a real one it opens the scope picker, in a
// demo workspace it leaves the workspace. The second half presses the chips through the screen
// model.
TEST(AskComposerRules, TheScopeButtonOpensThePickerAndTheDemoWorkspaceButtonLeaves) {
    {
        AppModelTesting testing;
        addAskLibrary(testing);
        const AskScreenView view = askScreenView(*testing, SizeClass::m, false);
        ASSERT_FALSE(view.chips.empty());
        EXPECT_EQ(view.chips[0], (AskChip{"Weekly sync", "expand_more", AskChipTone::accent,
                                          AskChipAction::scopePicker}));
        // Its accessible value is the full title.
        EXPECT_EQ(view.scopeValue, "Weekly product sync");
    }
    AppModelTesting demo(AppModelTesting::Options{.sampleStore = true});
    Staging::set(askOf(*demo).askFolderID, std::string("f-kelvara"));
    // Declared after the fakes, so it is destroyed before the model it follows.
    AskScreenModel screen;
    screen.setModel(demo.model);
    ASSERT_EQ(screen.view().chips[0].action, AskChipAction::leaveWorkspace);
    EXPECT_EQ(screen.view().chips[0].icon, "close");
    // The demonstration chips do nothing.
    screen.pressChip(1);
    EXPECT_EQ(askOf(*demo).askFolderID.get(), std::optional<std::string>("f-kelvara"));
    screen.pressChip(0);
    EXPECT_EQ(askOf(*demo).askFolderID.get(), std::nullopt);
    // Leaving the workspace brings the three demonstration chips back at once, with no new
    // setModel call.
    EXPECT_EQ(screen.view().chips.size(), 3u);
    const auto before = askOf(*demo).askFolderID.get();
    screen.pressChip(2);
    // Compares with the value read just before the press, already null by then, so chip 2 must not
    // choose a workspace again.
    EXPECT_EQ(askOf(*demo).askFolderID.get(), before);
}

TEST(AskComposerRules, SidePaddingAndSuggestionColumnsByWidthClass) {
    // One pair per size class, in the order of Model::allSizeClasses; the loop indexes both lists,
    // so a new class needs a row here. Two columns of suggestions start at the third class, m.
    const std::vector<std::pair<double, int>> expected = {
        {16, 1}, {16, 1}, {20, 2}, {24, 2}, {24, 2}};
    for (std::size_t at = 0; at < Model::allSizeClasses.size(); ++at) {
        SCOPED_TRACE(at);
        EXPECT_EQ(askComposerSidePadding(Model::allSizeClasses[at]), expected[at].first);
        EXPECT_EQ(askSuggestionColumns(Model::allSizeClasses[at]), expected[at].second);
    }
}

// The same call, suggest(), takes two paths in the demo library: outside a workspace it shows the
// prepared answer, inside one it asks a question.
TEST(AskScreenModelActions, ADemoSuggestionBeforeAskingOnlyShowsTheAnswer) {
    AppModelTesting testing(AppModelTesting::Options{.sampleStore = true});
    AskScreenModel screen;
    screen.setModel(testing.model);
    // The demo library starts with its answer on show; a new chat hides it, so that the suggestion
    // has something to bring back.
    askOf(*testing).newAskChat();
    screen.suggest(0);
    EXPECT_TRUE(askOf(*testing).askHasAnswer.get());
    // askHasAnswer is true with no turn behind it, and that pairing is what the demonstration
    // content stands for.
    EXPECT_TRUE(askOf(*testing).askTurns.get().empty());
    EXPECT_TRUE(testing.ask->calls.empty());
    EXPECT_EQ(screen.content(), QStringLiteral("demonstration"));

    // In a workspace the suggestion is asked for real, in the current scope.
    testing.ask->holdCalls = true;
    Staging::set(askOf(*testing).askFolderID, std::string("f-kelvara"));
    // The index goes into the suggestions now in the view, which became the workspace's own as
    // soon as the workspace was staged.
    screen.suggest(1);
    ASSERT_EQ(askOf(*testing).askTurns.get().size(), 1u);
    EXPECT_EQ(askOf(*testing).askTurns.get()[0].question, "Which open questions are still open?");
    EXPECT_EQ(askOf(*testing).askTurns.get()[0].scope, AskScope::folder("f-kelvara"));
    // Past the list: nothing.
    screen.suggest(9);
    // The workspace offers four suggestions, so index 9 lies past the end and must be ignored.
    EXPECT_EQ(askOf(*testing).askTurns.get().size(), 1u);
}

// A suggestion goes through the same consent check as a typed question, so the refusal is tried
// with both.
TEST(AskScreenModelActions, ARealSuggestionAsksInTheCurrentScopeAndARefusalChangesNothing) {
    AppModelTesting testing;
    addAskLibrary(testing);
    testing.ask->holdCalls = true;
    askOf(*testing).newAskChat();
    AskScreenModel screen;
    screen.setModel(testing.model);
    screen.suggest(0);
    ASSERT_EQ(askOf(*testing).askTurns.get().size(), 1u);
    EXPECT_EQ(askOf(*testing).askTurns.get()[0].question, "What was decided?");
    EXPECT_EQ(askOf(*testing).askTurns.get()[0].scope, AskScope::meeting("m1"));
    // True as soon as the question is accepted, though the service still holds it; the flag does
    // not wait for the answer.
    EXPECT_TRUE(askOf(*testing).askHasAnswer.get());

    // AI off for the scope: the model asks for consent, nothing is added.
    Staging::set(askOf(*testing).askMeetingID, std::string("m3"));
    screen.suggest(0);
    // Still the one turn from before, so the refused question left no trace in the conversation.
    EXPECT_EQ(askOf(*testing).askTurns.get().size(), 1u);
    EXPECT_TRUE(aiAccessOf(*testing).aiAccessRequest.get().has_value());
    // The false result is how a caller learns that the question was not accepted and its draft has
    // to stay.
    EXPECT_FALSE(screen.send(QStringLiteral("Why?")));
}

// The screen model signals only when its view really differs from the last one. The spy's running
// count shows which steps moved something: none for the first two, then one each for the deleted
// workspace and the opened history.
TEST(AskScreenModelNotifications, TellsOnlyWhatMovedAndFollowsTheStore) {
    AppModelTesting testing;
    addAskLibrary(testing);
    Staging::set(askOf(*testing).askFolderID, std::string("w1"));
    AskScreenModel screen;
    screen.setModel(testing.model);
    // Created after setModel, so the count starts at 0 and leaves out whatever the first view
    // told.
    QSignalSpy changed(&screen, &AskScreenModel::changed);
    ASSERT_EQ(screen.view().chips[0].text, "Product");

    // A change the screen does not show tells nothing.
    Staging::set(navigationOf(*testing).searchQuery, "budget");
    EXPECT_EQ(changed.count(), 0);
    screen.setSizeClass(static_cast<int>(SizeClass::m));
    // With the history closed, size class m shows nothing different here, so setting it tells
    // nothing.
    EXPECT_EQ(changed.count(), 0);

    // The workspace goes in the store alone: the chip falls back at once.
    testing.store->deleteFolder("w1");
    // Chip, placeholder, title and suggestions all change with the workspace, yet they arrive as
    // one signal.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(screen.view().chips[0].text, "Weekly sync");
    EXPECT_EQ(screen.placeholder(), QStringLiteral("Ask about Weekly sync…"));

    // History opened at m shows the column; at xs it does not.
    screen.setHistoryOpen(true);
    EXPECT_TRUE(screen.showsHistory());
    EXPECT_EQ(changed.count(), 2);
    screen.setSizeClass(static_cast<int>(SizeClass::xs));
    // The history is still marked open; the size class alone hides the column.
    EXPECT_FALSE(screen.showsHistory());
}

}  // namespace
}  // namespace OrvoUI::Screens
