// The agent panel's model over the real agent session of an application
// model, run by the scripted runner: a run's turn with its steps, pending
// step, answer and resolved citations; the follow signal; Stop while a step
// waits; the folders and files list with picks that arrive later; copying
// the Markdown source and opening a citation.

#include "AgentPanelRig.h"
#include "OrvoUI/App/AskValues.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Screens/Ask/AgentPanelModel.h"
#include "TestMeetings.h"
#include "testing/TemporaryFolder.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using AgentPanelTesting::AgentScript;
using Model::AgentSession;
using Model::ContractKit::AppModelTesting;

// Members are destroyed in reverse order, so the panel goes before the testing model it was built
// on. The signal handlers capture this, so a rig has to stay where it was constructed.
struct AgentModelRig {
    AppModelTesting testing;
    std::shared_ptr<AgentScript> script = std::make_shared<AgentScript>();
    std::shared_ptr<App::ScriptedPicker> picker = std::make_shared<App::ScriptedPicker>();
    std::shared_ptr<AgentPanelTesting::CopiedTexts> clipboard =
        std::make_shared<AgentPanelTesting::CopiedTexts>();
    std::unique_ptr<AgentPanelModel> panel;
    // Both counters run from construction and are not reset, so the tests compare running totals.
    int follows = 0;
    int dialogs = 0;

    AgentModelRig() {
        AgentPanelTesting::addCitedMeeting(*testing.store);
        // The runner shares the rig's executor, so a run moves forward when a test calls runQueued
        // or advance. That lets a test look at the panel between two stages of the same run.
        session().runner = AgentPanelTesting::agentScriptRunner(testing.executor, script);
        panel = std::make_unique<AgentPanelModel>(testing.model);
        panel->setPicker(picker);
        panel->setClipboard(clipboard);
        QObject::connect(panel.get(), &AgentPanelModel::followRequested, [this] { ++follows; });
        QObject::connect(panel.get(), &AgentPanelModel::folderDialogNeeded, [this] { ++dialogs; });
    }
    AgentSession& session() { return agentOf(*testing.model); }
    // Needs at least one turn, because back() on an empty vector is undefined. Call it again after
    // each executor step instead of keeping the reference, since the rows change as the run goes
    // on.
    const AgentTurnRow& last() const { return panel->turns()->rows().back(); }
};

QUrl agentFileUrl(const std::filesystem::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

TEST(AgentPanelModel, ARunShowsItsStepsThePendingStepAndTheAnswerWithItsCitations) {
    AgentModelRig rig;
    // Two of these references lead to stored lines, l8 and l1. The others fail in different ways:
    // a line that m1 lacks, a meeting that isn't stored, and text without the separator. The
    // repeated m1~l8 checks that duplicates survive.
    rig.script->citations = {"m1~l8", "m1~missing", "other~l1", "no tilde", "m1~l1", "m1~l8"};
    EXPECT_TRUE(rig.panel->available());
    EXPECT_TRUE(rig.panel->showsIntro());
    // The outer spaces are there to be trimmed; the turn's goal is compared without them below.
    rig.panel->start("  What did we decide about refunds?  ");
    EXPECT_FALSE(rig.panel->showsIntro());
    EXPECT_FALSE(rig.panel->showsNew());
    EXPECT_TRUE(rig.panel->running());
    // Runs up to the point where the script waits for a decision. Waiting still counts as running,
    // for the panel and for the turn.
    rig.testing.executor.runQueued();

    // Has to stop the test on failure, since last() reads the final row.
    ASSERT_EQ(rig.panel->turns()->rows().size(), 1u);
    EXPECT_EQ(rig.last().goal, "What did we decide about refunds?");
    EXPECT_EQ(rig.last().events.size(), 2u);
    EXPECT_TRUE(rig.last().running);
    ASSERT_TRUE(rig.panel->hasPending());
    EXPECT_EQ(rig.panel->pendingSummary(), "Read roadmap.md in Documents");
    EXPECT_TRUE(rig.panel->pendingSendsText());
    EXPECT_FALSE(rig.panel->pendingAlwaysAsk());

    rig.panel->allow();
    rig.panel->allow();  // the card is gone after the first
    rig.testing.executor.runQueued();
    // One entry for two calls: the second allow() found no pending step and sent no decision.
    EXPECT_EQ(rig.script->decisions,
              std::vector<Model::AgentDecision>{Model::AgentDecision::allow});
    EXPECT_FALSE(rig.panel->hasPending());
    // The allowed step joins the two earlier ones, 2 + 1 = 3.
    ASSERT_EQ(rig.last().events.size(), 3u);

    rig.testing.executor.advance(1);
    // The answer is in while the run still goes on.
    EXPECT_TRUE(rig.last().answered);
    EXPECT_TRUE(rig.last().running);
    EXPECT_EQ(rig.last().markdown, rig.script->answer);
    std::vector<std::string> cited;
    for (const Model::Citation& cite : rig.last().cites) cited.push_back(cite.lineID);
    // Six references become three citations, in the script's order: l8, l1 and l8 again.
    // Unresolved ones are dropped without leaving a gap, so positions here count resolved
    // citations.
    EXPECT_EQ(cited, (std::vector<std::string>{"l8", "l1", "l8"}));
    EXPECT_EQ(rig.last().cites[0].label, "Sync");

    rig.testing.executor.advance(1);
    EXPECT_FALSE(rig.panel->running());
    EXPECT_FALSE(rig.last().running);
    EXPECT_TRUE(rig.panel->showsNew());
    // Reads the same turn through its model role, as a view does. A role holding another type
    // would convert to an empty list, which the size check catches.
    const auto cites = rig.panel->turns()
                           ->data(rig.panel->turns()->index(0), rig.panel->turns()->role("cites"))
                           .value<QList<App::Citation>>();
    ASSERT_EQ(cites.size(), 3);
    EXPECT_EQ(cites[0].time(), "12:41");
    EXPECT_EQ(cites[0].label(), "Sync");

    rig.panel->newConversation();
    EXPECT_TRUE(rig.panel->showsIntro());
    EXPECT_EQ(rig.panel->turns()->count(), 0);
}

TEST(AgentPanelModel, ItFollowsNewStepsAndApprovalsButNotAnAnswerAlone) {
    AgentModelRig rig;
    rig.panel->start("Find refunds");
    EXPECT_EQ(rig.follows, 1) << "a first turn is a change from no turn";
    rig.testing.executor.runQueued();
    // Two steps, then the pending step.
    EXPECT_EQ(rig.follows, 4);
    // Denying adds two signals to the four so far: one for the card leaving, one for the refused
    // step joining the turn.
    rig.panel->deny();
    rig.testing.executor.runQueued();
    // The card went, and the denied step came in.
    EXPECT_EQ(rig.follows, 6);
    EXPECT_EQ(rig.last().events.back().kind,
              (Model::AgentEvent::Kind{
                  Model::AgentEvent::Tool{"readFile", true, "Read roadmap.md in Documents"}}));
    // Covers both the answer's arrival and the end of the run. Neither adds a signal, so the total
    // stays at 6.
    rig.testing.executor.advance(2);
    EXPECT_TRUE(rig.last().answered);
    EXPECT_FALSE(rig.panel->running());
    EXPECT_EQ(rig.follows, 6);

    // A new model to follow is shown as it is, without a scroll.
    AgentPanelModel other(rig.testing.model);
    int otherFollows = 0;
    QObject::connect(&other, &AgentPanelModel::followRequested, [&] { ++otherFollows; });
    // Both panels watch one session, so clearing it through the first also reaches the second,
    // whose single signal is the change from one turn to none.
    rig.panel->newConversation();
    EXPECT_EQ(otherFollows, 1);
}

TEST(AgentPanelModel, StopWithAStepWaitingRemovesTheCardAtOnceAndTheRunEndsStopped) {
    AgentModelRig rig;
    rig.panel->start("Find refunds");
    rig.testing.executor.runQueued();
    ASSERT_TRUE(rig.panel->hasPending());
    rig.panel->stop();
    // Checked before the executor runs: the card goes inside stop() itself, while the run ends at
    // the next runQueued.
    EXPECT_FALSE(rig.panel->hasPending());
    rig.testing.executor.runQueued();
    EXPECT_FALSE(rig.panel->running());
    // A stopped run is reported through the failure text and doesn't count as answered.
    EXPECT_EQ(rig.last().failure, "Stopped.");
    EXPECT_FALSE(rig.last().answered);
    EXPECT_TRUE(rig.panel->showsNew());
}

TEST(AgentPanelModel, TheModeAndABlankGoalGoThroughTheSession) {
    AgentModelRig rig;
    EXPECT_EQ(rig.panel->mode(), "manual");
    EXPECT_EQ(rig.panel->modeHelp(), "Manual: asks before every action");
    Model::ContractKit::ChangeCounter<AgentSession> changes(rig.session());
    rig.panel->setMode("auto");
    // An unknown mode name is ignored: the mode stays auto and the change count stays at 1.
    rig.panel->setMode("sometimes");
    EXPECT_EQ(rig.session().mode(), Model::AgentApprovalMode::auto_);
    EXPECT_EQ(changes.total(), 1u);
    EXPECT_TRUE(rig.panel->modeHelp().startsWith("Auto: acts on what is already allowed"));

    rig.panel->start(" \t ");
    EXPECT_TRUE(rig.session().turns().empty());
    EXPECT_FALSE(AgentPanelModel::sendable(" \t "));
}

TEST(AgentPanelModel, PicksAddCanonicalNewEntriesOneChangeEachAgainstTheRootsAsTheyAreThen) {
    platform::testing::TemporaryFolder folder("agent-roots");
    std::filesystem::create_directories(folder / "Documents");
    std::filesystem::create_directories(folder / "Work");
    // Shares its last path component with the first folder, so entries must be compared by whole
    // path, not by name.
    std::filesystem::create_directories(folder / "Client" / "Documents");
    std::filesystem::create_symlink(folder / "Documents", folder / "Docs");
    const auto roadmap = folder.write("roadmap.md", "# Roadmap");
    // The temporary folder may itself lie behind a link, so expected paths are resolved too.
    // canonical throws if the entry doesn't exist.
    const auto canonical = [&](const std::string& name) {
        return std::filesystem::canonical(folder / name);
    };

    AgentModelRig rig;
    Model::ContractKit::ChangeCounter<AgentSession> changes(rig.session());
    rig.panel->pickFolders();
    ASSERT_EQ(rig.picker->waiting(), 1);
    EXPECT_EQ(rig.picker->lastAcceptLabel(), "Allow");
    rig.picker->answer({App::PickOutcome::Kind::chosen,
                        {agentFileUrl(folder / "Documents"), agentFileUrl(folder / "Work")}});
    // One change for each added entry, not one for each answered dialog.
    EXPECT_EQ(changes.of(AgentSession::Topic::roots), 2u);
    EXPECT_EQ(rig.panel->accessText(), "2 folders");

    // While the dialog is open a file is added; the answer comes later and
    // repeats an entry through a link.
    rig.panel->pickFolders();
    rig.panel->addChosen({agentFileUrl(roadmap)});
    // Of these four, one is added. Docs resolves to the listed Documents, missing doesn't exist,
    // and the web address isn't a local file. With the roadmap file the changes go 2 + 1 + 1 = 4.
    rig.picker->answer({App::PickOutcome::Kind::chosen,
                        {agentFileUrl(folder / "Docs"), agentFileUrl(folder / "Client/Documents"),
                         agentFileUrl(folder / "missing"), QUrl("https://example.com/x")}});
    // Entries keep the order in which they were added, so the roadmap file precedes the folder
    // from the later answer.
    const std::vector<std::filesystem::path> expected = {canonical("Documents"), canonical("Work"),
                                                         canonical("roadmap.md"),
                                                         canonical("Client/Documents")};
    EXPECT_EQ(rig.session().roots(), expected);
    EXPECT_EQ(changes.of(AgentSession::Topic::roots), 4u);
    EXPECT_EQ(rig.panel->accessText(), "3 folders, 1 file");
    const QList<AgentRootFace> rows = rig.panel->roots();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].name(), "Documents");
    // Names show just the last component, so two rows read alike and the path tells them apart.
    EXPECT_EQ(rows[3].name(), "Documents");
    EXPECT_EQ(rows[3].path(), QString::fromStdString(canonical("Client/Documents").string()));
    EXPECT_TRUE(rows[0].isDirectory());
    EXPECT_FALSE(rows[2].isDirectory());

    // A cancel changes nothing; no portal asks the view for its dialog.
    rig.panel->pickFolders();
    rig.picker->answer({App::PickOutcome::Kind::cancelled, {}});
    rig.panel->pickFolders();
    rig.picker->answer({App::PickOutcome::Kind::unavailable, {}});
    EXPECT_EQ(rig.dialogs, 1);
    EXPECT_EQ(changes.of(AgentSession::Topic::roots), 4u);

    // Removal goes by the canonical path text. The unlisted path after it causes no change, so the
    // count rises from 4 to 5.
    rig.panel->removeRoot(QString::fromStdString(canonical("Work").string()));
    rig.panel->removeRoot("/not/listed");
    EXPECT_EQ(changes.of(AgentSession::Topic::roots), 5u);
    EXPECT_EQ(rig.session().roots(),
              (std::vector<std::filesystem::path>{canonical("Documents"), canonical("roadmap.md"),
                                                  canonical("Client/Documents")}));
    EXPECT_EQ(rig.panel->accessText(), "2 folders, 1 file");
}

TEST(AgentPanelModel, CopyPutsTheMarkdownSourceAndAChipOpensItsLine) {
    AgentModelRig rig;
    // Without a question the script needs no decision, and the run reaches its answer by executor
    // steps alone.
    rig.script->asks = false;
    rig.script->citations = {"m1~l8"};
    rig.panel->start("Find refunds");
    rig.testing.executor.runQueued();
    rig.testing.executor.advance(2);
    const QString turnID = QString::fromStdString(rig.last().id);
    rig.panel->copyAnswer(turnID);
    rig.panel->copyAnswer("unknown");
    // An unknown turn id copies nothing, so one text is expected from two calls.
    ASSERT_EQ(rig.clipboard->texts.size(), 1u);
    EXPECT_EQ(rig.clipboard->texts[0], QString::fromStdString(rig.script->answer));

    // Positions start at 0 and the turn has one citation, so 1 is out of range and is ignored. It
    // comes first, while no line is playing yet, so an unwanted effect would show.
    rig.panel->openCitation(turnID, 1);
    EXPECT_FALSE(playbackOf(*rig.testing).playingLineID.get().has_value());
    rig.panel->openCitation(turnID, 0);
    EXPECT_EQ(playbackOf(*rig.testing).playingLineID.get(), "l8");
    // Opening a citation both plays the line and moves to the meeting's transcript.
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(),
              Model::Screen::detail("m1", Model::DetailTab::transcript));
}

}  // namespace
}  // namespace OrvoUI::Screens
