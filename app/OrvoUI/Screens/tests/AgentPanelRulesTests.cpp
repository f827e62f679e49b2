// The agent panel's plain rules: the access count that tells folders from
// files, the step rows' looks, when a draft may be sent, which picked
// entries join the roots, and the values whose change scrolls the panel.

#include "OrvoUI/Screens/Ask/AgentPanelRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using AgentPanelRules::Root;
using Model::AgentAction;
using Model::AgentEvent;
using Model::AgentSession;
using Paths = std::vector<std::filesystem::path>;

TEST(AgentPanelRules, TheAccessTextCountsFoldersAndFilesApart) {
    const Root folder{"/home/me/Documents", true};
    const Root other{"/home/me/Work", true};
    const Root file{"/home/me/roadmap.md", false};
    const Root file2{"/home/me/notes.txt", false};
    struct Case {
        std::vector<Root> roots;
        const char* text;
    };
    const std::vector<Case> cases = {
        {{}, "No files"},
        {{folder}, "1 folder"},
        {{folder, other}, "2 folders"},
        {{file}, "1 file"},
        {{file, file2}, "2 files"},
        {{folder, file}, "1 folder, 1 file"},
        {{file, folder, other}, "2 folders, 1 file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AgentPanelRules::accessText(c.roots), c.text);
    }
}

TEST(AgentPanelRules, AStepRowShowsThoughtsAndToolStepsByKind) {
    struct Case {
        AgentEvent::Kind kind;
        AgentPanelRules::StepLook look;
    };
    const std::vector<Case> cases = {
        {AgentEvent::Thought{"Check the roadmap"}, {"lightbulb", "t3", "Check the roadmap", true}},
        {AgentEvent::Tool{"readFile", false, "Read roadmap.md"},
         {"check", "localText", "Read roadmap.md", false}},
        {AgentEvent::Tool{"readFile", true, "Read roadmap.md"},
         {"block", "warnText", "Not allowed: Read roadmap.md", false}},
        // A step that ran and failed, or was refused by the app, says so and why.
        {AgentEvent::Tool{"readFile", false, "Read the file /etc/passwd",
                          "not among the files you allowed"},
         {"error", "danger", "Failed: Read the file /etc/passwd — not among the files you allowed",
          false}},
        {AgentEvent::Tool{"readMeeting", false, "Read the meeting “Board”",
                          "AI is off for it, so nothing was sent"},
         {"error", "danger",
          "Failed: Read the meeting “Board” — AI is off for it, so nothing was sent", false}},
        // Denied wins: a refused step never ran.
        {AgentEvent::Tool{"readFile", true, "Read roadmap.md", "nothing is there"},
         {"block", "warnText", "Not allowed: Read roadmap.md", false}},
        {AgentEvent::Failed{"Stopped."}, {"error", "danger", "Stopped.", false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AgentPanelRules::stepLook(AgentEvent::make(c.kind)), c.look) << c.look.text;
    }
}

TEST(AgentPanelRules, ADraftIsSendableWithMoreThanSpacesAndTabs) {
    EXPECT_FALSE(AgentPanelRules::sendable(""));
    EXPECT_FALSE(AgentPanelRules::sendable("  \t "));
    EXPECT_TRUE(AgentPanelRules::sendable(" x "));
    EXPECT_TRUE(AgentPanelRules::sendable("\n"));  // sending trims it; the session refuses it
}

TEST(AgentPanelRules, PickedEntriesJoinAfterTheListedOnesOnceEach) {
    const Paths roots = {"/a", "/b"};
    const auto steps = AgentPanelRules::appended(roots, {"/b", "/c", "/c", "", "/d"});
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], (Paths{"/a", "/b", "/c"}));
    EXPECT_EQ(steps[1], (Paths{"/a", "/b", "/c", "/d"}));
    EXPECT_TRUE(AgentPanelRules::appended(roots, {"/a", "/b"}).empty());
    EXPECT_TRUE(AgentPanelRules::appended(roots, {}).empty());

    EXPECT_EQ(AgentPanelRules::removed({"/a", "/b", "/a"}, "/a"), (Paths{"/b"}));
    EXPECT_FALSE(AgentPanelRules::removed(roots, "/z").has_value());
}

TEST(AgentPanelRules, TheFollowKeyIsTheLastTurnsStepsAndThePendingStep) {
    AgentSession::Turn first{"t1", "goal", {}, std::nullopt, std::nullopt, true};
    first.events = {AgentEvent::make(AgentEvent::Thought{"a"})};
    AgentSession::Turn second = first;
    second.id = "t2";
    const AgentAction action = AgentAction::make(AgentAction::Kind::readFile, "Read", false, false);

    using Key = AgentPanelRules::FollowKey;
    EXPECT_EQ(AgentPanelRules::followKey({}, std::nullopt), (Key{std::nullopt, std::nullopt}));
    EXPECT_EQ(AgentPanelRules::followKey({first}, std::nullopt), (Key{1, std::nullopt}));
    // A new last turn with as many steps as the one before is no change.
    EXPECT_EQ(AgentPanelRules::followKey({first, second}, std::nullopt),
              AgentPanelRules::followKey({first}, std::nullopt));
    EXPECT_EQ(AgentPanelRules::followKey({first}, action), (Key{1, action.id}));
}

}  // namespace
}  // namespace OrvoUI::Screens
