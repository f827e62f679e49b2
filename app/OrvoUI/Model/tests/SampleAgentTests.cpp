/*
 * Runs the sample agent against a real session on a manual clock and compares the full sequence of
 * what the session shows. A log listens to the session's change signal and turns each new event,
 * question, answer, failure and end into one line of text with its virtual time. The tests start a
 * goal, advance the clock past the scripted pause, decide or stop, and then compare the lines.
 * Words in the goal choose the script, and the approval mode chooses which steps ask first.
 */
#include "OrvoUI/Model/SampleData/SampleAgent.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {
namespace {

// The citation joins the two ids given to attach in the rig, "loan" and "l7", with a tilde.
// Changing them there changes this entry.
const std::string answerEntry = "final: " + std::string(SampleAgent::answer) + " [loan~l7]";
const std::string noSearchEntry = "final: " + std::string(SampleAgent::noSearchAnswer) + " []";

// Writes down what the session shows of a run as it happens, with the
// virtual time of each entry: events, questions, the answer, a failure and
// the end of the turn.
class AgentRunLog {
  public:
    AgentRunLog(AgentSession& session, OrvoRuntime::MainExecutor& executor)
        : session_(session), executor_(executor) {
        // The connection has no receiver object and so lasts as long as the session. The log must
        // therefore stay alive while the session can still emit.
        QObject::connect(&session, &AgentSession::changed,
                         [this](AgentSession::Topic topic) { observe(topic); });
    }

    // Parallel lists: entry i was logged at times[i], and both grow together in add.
    std::vector<std::string> entries;
    std::vector<double> times;

    // Gives the time of the first matching entry. The -1 for a missing one cannot be confused with
    // a real time, since the clock starts at 0.
    double timeOf(const std::string& entry) const {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i] == entry) return times[i];
        }
        return -1;
    }

  private:
    void add(std::string entry) {
        entries.push_back(std::move(entry));
        times.push_back(executor_.now());
    }

    // The signal carries only a topic, so this compares the last turn with the copy kept from the
    // previous call and logs what is new. If one signal brings several things at once, they come
    // out as events, answer, failure, end.
    void observe(AgentSession::Topic topic) {
        // The topic also covers a question going away; with none pending there is nothing to log.
        if (topic == AgentSession::Topic::pending && session_.pending()) {
            add("ask: " + session_.pending()->summary);
        }
        if (topic != AgentSession::Topic::turns || session_.turns().empty()) return;
        const AgentSession::Turn& turn = session_.turns().back();
        // A new turn starts from a blank copy with its id, so everything in it counts as new.
        if (!seen_ || seen_->id != turn.id) {
            seen_.emplace();
            seen_->id = turn.id;
        }
        // Relies on events only being appended. With one event seen and three present, those at
        // index 1 and 2 are logged. Kinds other than thoughts and tools leave no entry.
        for (std::size_t i = seen_->events.size(); i < turn.events.size(); ++i) {
            const auto& kind = turn.events[i].kind;
            if (const auto* thought = std::get_if<AgentEvent::Thought>(&kind)) {
                add("thought: " + thought->text);
            } else if (const auto* tool = std::get_if<AgentEvent::Tool>(&kind)) {
                add("tool: " + tool->name + (tool->denied ? " denied" : "") + " (" + tool->detail +
                    ")");
            }
        }
        if (turn.result && turn.result != seen_->result) {
            std::string cites;
            for (const auto& cite : turn.result->citations)
                cites += cites.empty() ? cite : " " + cite;
            add("final: " + turn.result->markdown + " [" + cites + "]");
        }
        if (turn.failure && turn.failure != seen_->failure) add("failed: " + *turn.failure);
        if (turn.finished && !seen_->finished) add("finished");
        // Has to come last, because the comparisons above need the previous copy.
        seen_ = turn;
    }

    AgentSession& session_;
    OrvoRuntime::MainExecutor& executor_;
    std::optional<AgentSession::Turn> seen_;
};

// The order of members matters: the session is built with the executor, and the log takes
// references to both.
struct ScriptedAgentRig {
    OrvoRuntime::ManualMainExecutor executor;
    std::unique_ptr<AgentSession> session = std::make_unique<AgentSession>(executor);
    AgentRunLog log{*session, executor};

    explicit ScriptedAgentRig(AgentApprovalMode mode) {
        SampleAgent::attach(*session, executor, "loan", "l7");
        session->setMode(mode);
    }
    // The session is destroyed while the log it signals to still exists, and leftover work then
    // runs before the executor goes.
    ~ScriptedAgentRig() {
        session.reset();
        executor.runQueued();
    }

    // Draining the queue runs the script up to its first pause without moving the clock, so the
    // thought is logged at time 0.
    void start(std::string_view goal) {
        session->start(goal);
        executor.runQueued();
    }
};

// These entries must match the format that the log writes, down to the word "denied" between tool
// name and summary; a change to one side needs the same change to the other.
const std::string thoughtEntry = "thought: " + std::string(SampleAgent::thought);
const std::string searchEntry =
    "tool: search_meetings (" + std::string(SampleAgent::searchSummary) + ")";
const std::string deniedSearchEntry =
    "tool: search_meetings denied (" + std::string(SampleAgent::searchSummary) + ")";
const std::string askSearchEntry = "ask: " + std::string(SampleAgent::searchSummary);
const std::string askReadEntry = "ask: " + std::string(SampleAgent::readSummary);

// Only the thought appears before the pause of 0.15 seconds ends. Then search, answer and end
// follow at the same virtual time, with no question asked in auto mode.
TEST(SampleAgent, AutoModeSearchesAndAnswersWithTheCitationAfterThePause) {
    ScriptedAgentRig rig(AgentApprovalMode::auto_);
    EXPECT_TRUE(rig.session->isAvailable());
    rig.start("What was decided?");
    EXPECT_EQ(rig.log.entries, std::vector<std::string>{thoughtEntry});
    rig.executor.advanceTo(0.1499);
    EXPECT_EQ(rig.log.entries.size(), 1u);
    rig.executor.advanceTo(0.15);
    EXPECT_EQ(rig.log.entries,
              (std::vector<std::string>{thoughtEntry, searchEntry, answerEntry, "finished"}));
    EXPECT_EQ(rig.log.timeOf(answerEntry), 0.15);
    const auto& turn = rig.session->turns().back();
    EXPECT_EQ(turn.result, (AgentSession::Result{std::string(SampleAgent::answer), {"loan~l7"}}));
    EXPECT_FALSE(rig.session->running());
}

// Here the search waits for a decision. A denial does not fail the turn: it ends with the other
// answer and without citations, because nothing was searched.
TEST(SampleAgent, ManualModeAsksAboutTheSearch) {
    struct Case {
        AgentDecision decision;
        std::vector<std::string> entries;
        AgentSession::Result result;
    };
    const Case cases[] = {
        {AgentDecision::allow,
         {thoughtEntry, askSearchEntry, searchEntry, answerEntry, "finished"},
         {std::string(SampleAgent::answer), {"loan~l7"}}},
        {AgentDecision::deny,
         {thoughtEntry, askSearchEntry, deniedSearchEntry, noSearchEntry, "finished"},
         {std::string(SampleAgent::noSearchAnswer), {}}},
    };
    for (const auto& c : cases) {
        ScriptedAgentRig rig(AgentApprovalMode::manual);
        rig.start("What was decided?");
        rig.executor.advance(0.15);
        ASSERT_TRUE(rig.session->pending());
        EXPECT_EQ(rig.session->pending()->kind, AgentAction::Kind::searchMeetings);
        EXPECT_TRUE(rig.session->pending()->sendsText);
        // The search sends text but is not marked as always asking, which is why auto mode can go
        // ahead without a question.
        EXPECT_FALSE(rig.session->pending()->alwaysAsk);
        EXPECT_EQ(rig.log.timeOf(askSearchEntry), 0.15);
        rig.session->decide(c.decision);
        rig.executor.runQueued();
        EXPECT_EQ(rig.log.entries, c.entries);
        EXPECT_EQ(rig.session->turns().back().result, c.result);
    }
}

// The word is recognised in upper case too. The search still runs unasked, but the read that
// follows is marked as always asking. Denying it changes only the tool entry; the answer stays the
// same.
TEST(SampleAgent, APrivateGoalAsksAboutTheReadEvenInAutoMode) {
    const std::string readEntry =
        "tool: read_meeting (" + std::string(SampleAgent::readSummary) + ")";
    const std::string deniedReadEntry =
        "tool: read_meeting denied (" + std::string(SampleAgent::readSummary) + ")";
    for (AgentDecision decision : {AgentDecision::allow, AgentDecision::deny}) {
        ScriptedAgentRig rig(AgentApprovalMode::auto_);
        rig.start("Anything from the PRIVATE sync?");
        rig.executor.advance(0.15);
        ASSERT_TRUE(rig.session->pending());
        EXPECT_EQ(rig.session->pending()->kind, AgentAction::Kind::readMeeting);
        EXPECT_TRUE(rig.session->pending()->alwaysAsk);
        rig.session->decide(decision);
        rig.executor.runQueued();
        EXPECT_EQ(
            rig.log.entries,
            (std::vector<std::string>{thoughtEntry, searchEntry, askReadEntry,
                                      decision == AgentDecision::deny ? deniedReadEntry : readEntry,
                                      answerEntry, "finished"}));
    }
}

// The word "fail" ends the turn in an error instead of an answer, in either case of letters.
// "slow" adds a pause of 30 seconds to the usual 0.15, so the failure is due at 30.15 and only the
// thought is there at 30.14.
TEST(SampleAgent, FailGoalsFailAfterTheirPauses) {
    const std::string failed = "failed: " + std::string(SampleAgent::failureText);
    {
        ScriptedAgentRig rig(AgentApprovalMode::auto_);
        rig.start("please FAIL");
        rig.executor.advance(0.15);
        EXPECT_EQ(rig.log.entries, (std::vector<std::string>{thoughtEntry, failed, "finished"}));
        EXPECT_EQ(rig.log.timeOf(failed), 0.15);
        EXPECT_EQ(rig.session->turns().back().result, std::nullopt);
    }
    ScriptedAgentRig rig(AgentApprovalMode::manual);
    rig.start("slow fail");
    rig.executor.advanceTo(30.14);
    EXPECT_EQ(rig.log.entries.size(), 1u);
    rig.executor.advanceTo(0.15 + 30);
    EXPECT_EQ(rig.log.entries, (std::vector<std::string>{thoughtEntry, failed, "finished"}));
    EXPECT_FALSE(rig.session->pending()) << "a failure asks nothing";
}

// The stop at 2 seconds must wake the run at once, so the end is logged at 2, and the timer of the
// abandoned pause must be gone.
TEST(SampleAgent, AStopEndsTheLongPauseAtOnce) {
    ScriptedAgentRig rig(AgentApprovalMode::auto_);
    rig.start("slow please");
    rig.executor.advanceTo(2);
    rig.session->stop();
    rig.executor.runQueued();
    EXPECT_EQ(
        rig.log.entries,
        (std::vector<std::string>{thoughtEntry, "failed: " + std::string("Stopped."), "finished"}));
    EXPECT_EQ(rig.log.timeOf("finished"), 2);
    EXPECT_EQ(rig.executor.timerCount(), 0u);
}

// A stop during a pause ends in "Stopped.", but one during a question answers it with a denial and
// the script runs on to its answer.
TEST(SampleAgent, AStopDuringAQuestionEndsLikeADenial) {
    {
        ScriptedAgentRig rig(AgentApprovalMode::manual);
        rig.start("What was decided?");
        rig.executor.advance(0.15);
        rig.session->stop();
        rig.executor.runQueued();
        EXPECT_EQ(rig.log.entries,
                  (std::vector<std::string>{thoughtEntry, askSearchEntry, deniedSearchEntry,
                                            noSearchEntry, "finished"}));
    }
    ScriptedAgentRig rig(AgentApprovalMode::auto_);
    rig.start("private notes");
    rig.executor.advance(0.15);
    rig.session->stop();
    rig.executor.runQueued();
    EXPECT_EQ(rig.log.entries.back(), "finished");
    // Denying the read leaves the search result in place, so the entry before the end is the full
    // answer with its citation.
    EXPECT_EQ(rig.log.entries[rig.log.entries.size() - 2], answerEntry);
}

// The session starts out with its own runner and cancel hook, and both must be out of use after
// attach.
TEST(SampleAgent, AttachReplacesTheRunnerAndSilencesTheCancelHook) {
    OrvoRuntime::ManualMainExecutor executor;
    AgentSession session(executor);
    bool oldRunnerRan = false;
    bool cancelled = false;
    session.runner = [&](std::string,
                         AgentSession&) -> QCoro::Task<std::optional<AgentSession::Result>> {
        oldRunnerRan = true;
        co_return std::nullopt;
    };
    session.onCancel = [&] { cancelled = true; };
    SampleAgent::attach(session, executor, "plan", "rm4");
    session.setMode(AgentApprovalMode::auto_);
    session.start("What was decided?");
    executor.advance(0.15);
    EXPECT_FALSE(oldRunnerRan);
    ASSERT_TRUE(session.turns().back().result);
    // The citation is made of the ids passed to this attach call, which shows that they are not
    // fixed in the script.
    EXPECT_EQ(session.turns().back().result->citations, std::vector<std::string>{"plan~rm4"});
    session.stop();
    EXPECT_FALSE(cancelled);
    // Runs what is still queued before the session and the flags captured by reference go out of
    // scope.
    executor.runQueued();
}

}  // namespace
}  // namespace OrvoUI::Model
