// The runner between the agent panel's session and the backend agent, with
// the real host and loop against the fake service's step route.

#include "OrvoBackend/Agent/AgentRunner.h"
#include "OrvoBackend/Testing/PlantedSecrets.h"

#include "AgentFakes.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace OrvoBackend::Agent {
namespace {

using namespace test;
using OrvoUI::Model::AgentApprovalMode;
using OrvoUI::Model::AgentSession;
using Testing::FakeOrvoService;
using Json = nlohmann::json;

// Joins a real runner to a session and to the scripted step service. Script replies are queued
// before session.start, and settle() then carries the run to its next question or its end.
struct Runner : ServiceFixture {
    StepScript script{service};
    platform::testing::TemporaryFolder tmp{"orvo-agent-runner"};
    AgentSession session{executor};
    std::shared_ptr<AgentRunner> runner = std::make_shared<AgentRunner>(client, env, executor);

    Runner() {
        env->add("m1", "Board", {line("l1", 0, "board budget")});
        // With AI off for the meeting, reading it needs the user's consent even in auto mode. The
        // tests use this to make a run stop and wait.
        env->aiOff = {"m1"};
        runner->attach(session);
    }

    // Runs everything that can run, timers included, until the run waits
    // for the user or has ended.
    void settle() {
        // The bound turns a run that keeps setting timers into a failure instead of an endless
        // loop.
        for (int i = 0; i < 1000; ++i) {
            executor.drain();
            if (!session.running() || session.pending()) return;
            // With no timer left nothing more can happen, so this returns even if the run is
            // unfinished. Callers therefore check running() or pending() themselves.
            if (!executor.advanceToNextTimer()) return;
        }
        FAIL() << "the run never settled";
    }
    const AgentSession::Turn& turn() const { return session.turns().back(); }
};

TEST_F(Runner, ModeAndRootsAreReadOnceAtTheStart) {
    tmp.write("A/a.txt", "a");
    tmp.write("B/b.txt", "b");
    session.setMode(AgentApprovalMode::auto_);
    session.setRoots({tmp / "A"});
    // The first tool makes the run wait, which gives the test a point in the middle of the run at
    // which to change the mode and the roots.
    script.tool("read_meeting", {{"meeting", "Board"}});
    script.tool("list_files", Json::object());
    script.tool("search_meetings", {{"query", "budget"}});
    script.final("done");

    session.start("  look around ");
    settle();
    ASSERT_TRUE(session.pending());
    EXPECT_EQ(session.pending()->summary, "Read the meeting “Board” (AI is off for it)");
    ASSERT_TRUE(runner->loop());
    // Neither change may reach the current run. If manual mode did, list_files would stop for a
    // question and the run would not be finished after settle().
    session.setMode(AgentApprovalMode::manual);
    session.setRoots({tmp / "B"});
    session.decide(AgentDecision::allow);
    settle();

    // Still auto: nothing more was asked, and the old folder was listed.
    EXPECT_FALSE(session.running());
    EXPECT_TRUE(turn().finished);
    EXPECT_EQ(turn().result, (AgentSession::Result{"done", {}}));
    const auto requests = script.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0]["goal"], "look around");
    // The last request holds three calls and their answers, and index 3 is the answer to
    // list_files. Had the new root been used, it would be b.txt.
    EXPECT_EQ(requests[3]["steps"][3]["content"], "a.txt");
    EXPECT_FALSE(runner->loop());
    // One event for each tool. The final answer is kept in the turn's result, not among its
    // events.
    ASSERT_EQ(turn().events.size(), 3u);
}

TEST_F(Runner, AStopWhileAskingEndsWithStoppedAndClearsTheLoop) {
    script.tool("read_meeting", {{"meeting", "Board"}});
    session.start("read the board meeting");
    settle();
    ASSERT_TRUE(session.pending());
    ASSERT_TRUE(runner->loop());
    session.stop();
    settle();
    EXPECT_FALSE(session.running());
    EXPECT_TRUE(turn().finished);
    EXPECT_EQ(turn().failure, "Stopped.");
    EXPECT_FALSE(turn().result);
    EXPECT_TRUE(turn().events.empty());  // no denial reported
    EXPECT_FALSE(runner->loop());
    // Only the request that led to the question was sent, so the stop was not passed on to the
    // model as a denial.
    EXPECT_EQ(script.bodies().size(), 1u);
    EXPECT_TRUE(env->logged.empty());
}

TEST_F(Runner, AStopDuringAStepRequestEndsItThroughTheStopToken) {
    // Keeps the step request unanswered, so the stop below meets a run that is waiting for the
    // service and not for the user.
    service.holdJobs();
    session.start("wait");
    // A few rounds by hand get the request under way; settle() is meant for runs that can come to
    // rest.
    for (int i = 0; i < 3; ++i) {
        executor.drain();
        executor.advanceToNextTimer();
    }
    ASSERT_TRUE(session.running());
    session.stop();
    settle();
    EXPECT_FALSE(session.running());
    // The words are those of the cancelled request, not the loop's own "Stopped.", which shows
    // that the stop ended the request itself.
    EXPECT_EQ(turn().failure,
              API::OrvoAPIError(API::OrvoAPIError::Case::cancelled).userDescription());
    EXPECT_FALSE(runner->loop());
}

TEST_F(Runner, AReleasedRunnerFinishesTheTurnWithNoResult) {
    // Drops the test's owning pointer after attach. The session must not keep the runner alive,
    // and a start without one must still finish the turn so the panel does not wait forever.
    runner.reset();
    session.start("anything");
    settle();
    ASSERT_EQ(session.turns().size(), 1u);
    EXPECT_TRUE(turn().finished);
    EXPECT_FALSE(turn().result);
    EXPECT_FALSE(turn().failure);
    EXPECT_EQ(service.requestCount(), 0u);
    session.stop();  // a cancel with nothing running does nothing
}

TEST_F(Runner, NoPlantedAddressOrNumberLeavesInAnyStepRequest) {
    // Fixed seeds make a failure repeatable, and the trace names the one that failed. Each seed
    // gets its own service, so the leak check sees the requests of that round only.
    for (std::uint32_t seed : {3u, 17u, 29u}) {
        SCOPED_TRACE(seed);
        FakeOrvoService fresh;
        StepScript steps{fresh};
        auto freshClient = std::make_shared<API::OrvoAPIClient>(
            fresh.baseURL(), std::make_shared<Testing::ScriptedTokenProvider>(), executor);
        auto planted = Testing::plantedTexts(seed, 8);
        auto environment = std::make_shared<FakeEnvironment>();
        std::vector<TranscriptLine> lines;
        for (std::size_t i = 0; i < planted.texts.size(); ++i)
            lines.push_back(line("l" + std::to_string(i), static_cast<std::int64_t>(i) * 5,
                                 planted.texts[i], i % 2 ? "s2" : "s1"));
        // Planted texts go wherever user text can enter a request: speaker names, the meeting
        // title, transcript lines, file contents and the goal.
        environment->names = {{"s1", "Ann " + planted.texts[0]}, {"s2", planted.texts[1]}};
        environment->add("m1", "Call with " + planted.texts[2], lines);
        platform::testing::TemporaryFolder files{"orvo-agent-planted"};
        std::string fileText;
        for (const auto& text : planted.texts) fileText += text + "\n";
        files.write("notes.txt", fileText);
        files.write("sub/notes.md", fileText);
        files.write("mail ann.lee@corp.example.txt", "x");
        // This address is part of a file name and did not come from plantedTexts, so it has to be
        // added to the list by hand.
        planted.planted.push_back("ann.lee@corp.example");

        AgentSession own{executor};
        own.setMode(AgentApprovalMode::auto_);
        own.setRoots({files.path()});
        auto ownRunner = std::make_shared<AgentRunner>(freshClient, environment, executor);
        ownRunner->attach(own);
        // Each tool returns text from a different source, and its answer is part of the requests
        // that follow.
        steps.tool("search_meetings", {{"query", "point"}});
        steps.tool("read_meeting", {{"meeting", "m1"}});
        steps.tool("list_files", Json::object());
        steps.tool("read_file", {{"path", "notes.txt"}});
        steps.tool("search_files", {{"query", "point"}});
        steps.final("done");
        own.start("Summarise for " + planted.texts[3]);
        for (int i = 0; i < 1000 && own.running(); ++i) {
            executor.drain();
            if (own.running() && !executor.advanceToNextTimer()) break;
        }
        ASSERT_FALSE(own.running());
        // Five tool steps and the final one.
        ASSERT_EQ(steps.bodies().size(), 6u);
        // The texts were sent, redacted.
        const std::string last = steps.bodies().back();
        EXPECT_NE(last.find("point 7"), std::string::npos);
        EXPECT_NE(last.find("notes.md:"), std::string::npos);
        EXPECT_EQ(Testing::leakedSecrets(fresh, planted.planted), std::vector<std::string>{});
        fresh.release();
    }
}

}  // namespace
}  // namespace OrvoBackend::Agent
