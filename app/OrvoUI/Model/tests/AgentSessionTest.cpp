/*
 * Drives an agent session through whole runs on a manual executor, so queued work and virtual time
 * move only when a test says so. A scripted runner stands in for the agent: it records the goal,
 * emits a thought, may ask for approval, may sleep, and returns a prepared result. A test
 * typically installs it, starts a goal and runs the queue up to the question; decide() or stop()
 * then answers, and running the queue again lets the runner go on. Test and runner share the
 * script, which is how a test sees what happened inside the coroutine.
 */
#include "OrvoUI/Model/Services/AgentSession.h"

#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"

#include <gtest/gtest.h>

#include <memory>

using namespace OrvoUI::Model;
using OrvoRuntime::ManualMainExecutor;
using AgentTopic = AgentSession::Topic;
using Changes = ContractKit::ChangeCounter<AgentSession>;

namespace {

// What a scripted run saw and how it behaves.
struct Script {
    // Filled when the runner's body begins, so its size tells whether a start() led to a run.
    std::vector<std::string> goals;
    std::vector<AgentDecision> decisions;  // one per ask that returned
    bool askFirst = true;
    double holdAfterAsk = 0;  // virtual seconds the run keeps going after the decision
    // The stop state read after the hold, just before the run returns.
    bool sawStop = false;
    std::optional<AgentSession::Result> result = AgentSession::Result{"done", {"m1:l1"}};
};

AgentSession::Runner scripted(ManualMainExecutor& ex, std::shared_ptr<Script> script) {
    return
        [&ex, script](std::string goal,
                      AgentSession& session) -> QCoro::Task<std::optional<AgentSession::Result>> {
            script->goals.push_back(goal);
            session.emitEvent(AgentEvent::make(AgentEvent::Thought{"thinking"}));
            if (script->askFirst) {
                const auto decision = co_await session.ask(
                    AgentAction::make(AgentAction::Kind::readFile, "Read plan.txt", true, false));
                script->decisions.push_back(decision);
                // A refusal is reported as a tool event too, with the denied flag set, so an
                // answered question leaves one such event either way.
                session.emitEvent(AgentEvent::make(
                    AgentEvent::Tool{"readFile", decision == AgentDecision::deny, "plan.txt"}));
            }
            // Copied before the sleep because the session may be gone when the hold ends; a
            // stop_token stays usable without its source.
            const std::stop_token stop = session.stopToken();
            if (script->holdAfterAsk > 0) co_await ex.sleep(script->holdAfterAsk);
            script->sawStop = stop.stop_requested();
            co_return script->result;
        };
}

// The order of the members matters: the session is built on the executor and has to be destroyed
// before it.
struct AgentSessionTest : ::testing::Test {
    ManualMainExecutor ex;
    AgentSession session{ex};
    std::shared_ptr<Script> script = std::make_shared<Script>();

    // Left to each test, because a session without a runner is a case of its own: it is not
    // available and ignores start().
    void install() { session.runner = scripted(ex, script); }
};

}  // namespace

TEST_F(AgentSessionTest, StartDoesNothingForABlankGoalWithoutARunnerOrWhileRunning) {
    EXPECT_FALSE(session.isAvailable());
    session.start("plan the week");
    EXPECT_TRUE(session.turns().empty());

    install();
    EXPECT_TRUE(session.isAvailable());
    Changes changes(session);
    // The em space U+2003 shows that trimming goes beyond ASCII; what is left is empty, so no turn
    // is added and nothing is announced.
    session.start(" \n\t\u2003 ");
    EXPECT_TRUE(session.turns().empty());
    EXPECT_FALSE(session.running());
    EXPECT_EQ(changes.total(), 0u);

    session.start("  plan the week\n");
    ASSERT_EQ(session.turns().size(), 1u);
    EXPECT_EQ(session.turns()[0].goal, "plan the week");
    EXPECT_TRUE(session.running());
    EXPECT_EQ(changes.of(AgentTopic::turns), 1u);
    EXPECT_EQ(changes.of(AgentTopic::running), 1u);
    // The runner starts after start() returned, as a task would.
    EXPECT_TRUE(script->goals.empty());
    ex.runQueued();
    EXPECT_EQ(script->goals, std::vector<std::string>{"plan the week"});

    // The first run still waits for its answer, so this goal is dropped, not queued: running the
    // executor again starts no second run.
    session.start("another goal");
    EXPECT_EQ(session.turns().size(), 1u);
    ex.runQueued();
    EXPECT_EQ(script->goals.size(), 1u);
}

TEST_F(AgentSessionTest, ARunAsksAndResumesThroughTheExecutorThenFinishes) {
    install();
    session.start("read the plan");
    ex.runQueued();
    ASSERT_TRUE(session.pending());
    EXPECT_EQ(session.pending()->summary, "Read plan.txt");
    EXPECT_EQ(session.pending()->kind, AgentAction::Kind::readFile);

    Changes changes(session);
    // decide() clears the pending action at once but leaves the resumption to the executor, so the
    // runner's code does not run inside the caller's call.
    session.decide(AgentDecision::allow);
    EXPECT_FALSE(session.pending());
    EXPECT_EQ(changes.of(AgentTopic::pending), 1u);
    EXPECT_TRUE(script->decisions.empty()) << "resumed inside decide()";
    ex.runQueued();
    EXPECT_EQ(script->decisions, std::vector<AgentDecision>{AgentDecision::allow});

    EXPECT_FALSE(session.running());
    const auto& turn = session.turns().back();
    EXPECT_TRUE(turn.finished);
    // The runner's thought and its tool call; the question and the answer add no events of their
    // own.
    ASSERT_EQ(turn.events.size(), 2u);
    EXPECT_EQ(std::get<AgentEvent::Thought>(turn.events[0].kind).text, "thinking");
    EXPECT_EQ(std::get<AgentEvent::Tool>(turn.events[1].kind),
              (AgentEvent::Tool{"readFile", false, "plan.txt"}));
    EXPECT_EQ(turn.result, (AgentSession::Result{"done", {"m1:l1"}}));
    EXPECT_FALSE(script->sawStop);
}

TEST_F(AgentSessionTest, StopRefusesTheWaitingStepAndTheRunLastsUntilTheRunnerReturns) {
    // Five virtual seconds between the refusal and the return keep the request to stop apart from
    // the end of the run.
    script->holdAfterAsk = 5;
    script->result = std::nullopt;
    install();
    int cancels = 0;
    session.onCancel = [&] { ++cancels; };
    session.start("read the plan");
    ex.runQueued();
    // Sent while the question waits, this fills the turn's result and leaves the pending action
    // alone.
    session.emitEvent(AgentEvent::make(AgentEvent::Final{"partial", {}}));
    ASSERT_TRUE(session.pending());

    // One call reports the cancel, answers the waiting question with deny and sets the stop token.
    // It does not end the run: the runner has to return first.
    session.stop();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(session.pending());
    EXPECT_TRUE(session.stopToken().stop_requested());
    ex.runQueued();
    EXPECT_EQ(script->decisions, std::vector<AgentDecision>{AgentDecision::deny});
    EXPECT_TRUE(session.running());
    EXPECT_FALSE(session.turns().back().finished);

    // The hold ends, the runner reads its token and returns, and only now is the turn finished.
    ex.advance(5);
    EXPECT_TRUE(script->sawStop);
    EXPECT_FALSE(session.running());
    EXPECT_TRUE(session.turns().back().finished);
    // A run that returns nothing keeps the answer its events recorded.
    EXPECT_EQ(session.turns().back().result, (AgentSession::Result{"partial", {}}));
    EXPECT_EQ(std::get<AgentEvent::Tool>(session.turns().back().events.back().kind).denied, true);

    // The next run gets a fresh stop token.
    session.start("again");
    EXPECT_FALSE(session.stopToken().stop_requested());
}

TEST_F(AgentSessionTest, ADecisionRacingStopResumesTheStepOnce) {
    install();
    session.start("read the plan");
    ex.runQueued();
    // All three calls come before the executor runs, so the answer is settled while the runner is
    // still suspended. The first answer has to win: resuming the coroutine once for each call
    // would be undefined behaviour.
    session.decide(AgentDecision::allow);
    session.stop();
    session.decide(AgentDecision::deny);
    ex.runQueued();
    EXPECT_EQ(script->decisions, std::vector<AgentDecision>{AgentDecision::allow});
    EXPECT_FALSE(session.running());
}

TEST_F(AgentSessionTest, ASecondAskWhileOneWaitsIsDeniedAtOnce) {
    install();
    session.start("read the plan");
    ex.runQueued();
    const auto first = session.pending()->id;
    // There is room for one waiting question. The second gets its deny without appearing in
    // pending(), and the first keeps its place and can still be allowed.
    const auto second = AgentAction::make(AgentAction::Kind::listFiles, "List Notes", false, false);
    EXPECT_EQ(ex.runUntilDone(session.ask(second)), AgentDecision::deny);
    ASSERT_TRUE(session.pending());
    EXPECT_EQ(session.pending()->id, first);
    session.decide(AgentDecision::allow);
    ex.runQueued();
    EXPECT_EQ(script->decisions, std::vector<AgentDecision>{AgentDecision::allow});
}

TEST_F(AgentSessionTest, StopAndDecideWithoutARunOnlyClearPending) {
    int cancels = 0;
    session.onCancel = [&] { ++cancels; };
    Changes changes(session);
    // Even without a run stop() calls onCancel, but with nothing pending there is no change to
    // announce.
    session.stop();
    session.decide(AgentDecision::allow);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(changes.total(), 0u);
    EXPECT_TRUE(session.turns().empty());
}

TEST_F(AgentSessionTest, EventsLandInTheLastTurnWhateverItsState) {
    // With no turn to hold it, the event is dropped; it does not create one.
    session.emitEvent(AgentEvent::make(AgentEvent::Thought{"nobody listens"}));
    EXPECT_TRUE(session.turns().empty());

    script->askFirst = false;
    script->holdAfterAsk = 1;
    install();
    session.start("goal");
    ex.runQueued();
    // Failed and Final set fields of the turn instead of joining its event list, and a later
    // failure replaces the earlier one.
    session.emitEvent(AgentEvent::make(AgentEvent::Failed{"first"}));
    session.emitEvent(AgentEvent::make(AgentEvent::Failed{"second"}));
    session.emitEvent(AgentEvent::make(AgentEvent::Final{"early", {"a"}}));
    EXPECT_EQ(session.turns().back().failure, "second");
    EXPECT_EQ(session.turns().back().events.size(), 1u);  // the runner's thought only
    EXPECT_EQ(session.turns().back().result, (AgentSession::Result{"early", {"a"}}));

    // Ignored while the run goes on; the same call empties the turns once the run has finished.
    session.newConversation();
    EXPECT_EQ(session.turns().size(), 1u) << "cleared during a run";
    ex.advance(1);
    // The runner's result replaces the one an event stored.
    EXPECT_EQ(session.turns().back().result, (AgentSession::Result{"done", {"m1:l1"}}));

    // A finished turn still takes events: its list grows from one to two and it stays finished.
    session.emitEvent(AgentEvent::make(AgentEvent::Thought{"late"}));
    EXPECT_EQ(session.turns().back().events.size(), 2u);
    EXPECT_TRUE(session.turns().back().finished);

    session.newConversation();
    EXPECT_TRUE(session.turns().empty());
}

TEST_F(AgentSessionTest, ModeRootsAndPendingAnnounceOnlyRealChanges) {
    int saved = 0;
    session.onChange = [&] { ++saved; };
    Changes changes(session);
    // Manual mode and no roots are the starting values, so setting them is no change and onChange
    // stays silent.
    session.setMode(AgentApprovalMode::manual);
    session.setRoots({});
    EXPECT_EQ(saved, 0);
    session.setMode(AgentApprovalMode::auto_);
    session.setRoots({"/home/u/Notes", "/home/u/plan.txt"});
    // The same list again does not count, which leaves two saves: one for the mode, one for the
    // roots.
    session.setRoots({"/home/u/Notes", "/home/u/plan.txt"});
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(changes.of(AgentTopic::mode), 1u);
    EXPECT_EQ(changes.of(AgentTopic::roots), 1u);
    EXPECT_EQ(session.roots().size(), 2u);

    EXPECT_EQ(rawValue(AgentApprovalMode::auto_), "auto");
    EXPECT_EQ(label(AgentApprovalMode::manual), "Manual");
    // The raw value is lower-case and matched exactly; the underscore exists only in the C++ name,
    // since auto is a keyword.
    EXPECT_FALSE(fromRawValue<AgentApprovalMode>("Auto"));
    EXPECT_EQ(fromRawValue<AgentAction::Kind>("searchFiles"), AgentAction::Kind::searchFiles);
    EXPECT_FALSE(fromRawValue<AgentAction::Kind>("deleteFile"));

    // Actions are the same action by id alone.
    auto action = AgentAction::make(AgentAction::Kind::readFile, "a", false, false);
    auto edited = action;
    edited.summary = "b";
    EXPECT_EQ(action, edited);
    // Each call to make() gives a new id, so equal contents do not make two actions equal.
    EXPECT_NE(action, AgentAction::make(AgentAction::Kind::readFile, "a", false, false));
}

TEST(AgentSession, AResultArrivingAfterTheSessionWentIsDropped) {
    ManualMainExecutor ex;
    auto script = std::make_shared<Script>();
    script->askFirst = false;
    script->holdAfterAsk = 2;
    // Held by pointer so that the test can destroy the session in the middle of a run.
    auto session = std::make_unique<AgentSession>(ex);
    session->runner = scripted(ex, script);
    session->start("goal");
    ex.runQueued();
    // The run is asleep here, two virtual seconds before its result; advance() then lets it end
    // with no session left to store it.
    session.reset();
    ex.advance(2);
    EXPECT_EQ(script->goals.size(), 1u);
}
