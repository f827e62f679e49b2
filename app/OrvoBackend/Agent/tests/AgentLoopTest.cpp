/*
 * Runs AgentLoop to its end against a host that plays back prepared steps, then checks what the
 * loop requested, ran and reported. A test fills the script, drives the coroutine with the manual
 * executor, and reads the host's requests, log and events. A tool step that does not end the run
 * adds two messages to the history, the call and its answer, so calls sit at even indexes of a
 * request's steps and answers at odd ones. The text helpers json and words are tested without a
 * run.
 */
#include "OrvoBackend/Agent/AgentLoop.h"

#include "OrvoBackend/API/APIError.h"
#include "OrvoRuntime/ManualMainExecutor.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>

namespace OrvoBackend::Agent {
namespace {

using OrvoUI::Model::AgentAction;
using OrvoUI::Model::AgentDecision;
using OrvoUI::Model::AgentEvent;

// Builds a step as if it had been decoded: string arguments are copied into the Tool's map, while
// rawArgs keeps all of them with their types. A number such as limit = 3 is therefore found in
// rawArgs only.
AgentStep toolStep(std::string name, AnyDecodable::Object args,
                   std::optional<std::string> thought = {}) {
    AgentStep step;
    std::map<std::string, std::string> strings;
    for (const auto& m : args)
        if (auto* s = std::get_if<std::string>(&m.value.value)) strings[m.key] = *s;
    step.kind = AgentStep::Tool{std::move(name), std::move(strings)};
    step.thought = std::move(thought);
    // Moved last, because the loop above reads args to fill the string map.
    step.rawArgs = std::move(args);
    return step;
}

AgentStep finalStep(std::string markdown, std::vector<std::string> citations,
                    std::optional<std::string> thought = {}) {
    AgentStep step;
    step.kind = AgentStep::Final{std::move(markdown), std::move(citations)};
    step.thought = std::move(thought);
    return step;
}

AnyDecodable::Object query(std::string q) {
    return {{"query", AnyDecodable{std::move(q)}}};
}

// What one nextStep call received. It is a copy, so later growth of the loop's history does not
// change an earlier record.
struct Request {
    std::vector<AgentStepMessage> steps;
    std::vector<std::string> knownIDs;
};

// Scripted per step; records every request and event in one log so the
// order of events against tool runs shows.
class ScriptedHost : public AgentHost {
  public:
    // Functions instead of finished steps, so that a test can cancel the loop, change the host or
    // throw at the moment the step is asked for.
    std::deque<std::function<AgentStep()>> script;
    std::vector<Request> requests;
    std::vector<std::string> log;  // "event:<kind>" and "ran:<tool>"
    std::vector<AgentEvent> events;
    bool preApproved = true;
    std::function<AgentDecision()> decide = [] { return AgentDecision::allow; };
    // By default each tool result carries the citation m1~l1, which makes that ID known to the
    // loop from the first completed run on.
    std::function<AgentToolOutput(const std::string&)> output = [](const std::string& tool) {
        return AgentToolOutput{"result of " + tool, {"m1~l1"}, false};
    };

    QCoro::Task<AgentStep> nextStep(std::string, std::vector<AgentToolSpec>,
                                    std::vector<AgentStepMessage> steps,
                                    std::vector<std::string> knownIDs) override {
        // Recorded before the script is checked, so a request that finds the script empty is still
        // counted.
        requests.push_back({steps, knownIDs});
        if (script.empty()) throw std::runtime_error("script ran out");
        // Taken out of the queue before it is called, so the function runs from its own copy
        // whatever it does to the host.
        auto next = script.front();
        script.pop_front();
        co_return next();
    }
    std::optional<AgentAction> action(const std::string& tool,
                                      const AnyDecodable::Object&) override {
        // No action means the arguments were not valid. "rejected" is listed among the tools, so
        // the loop gets as far as asking the host about it.
        if (tool == "rejected") return std::nullopt;
        return AgentAction::make(AgentAction::Kind::searchMeetings, "do " + tool, true, false);
    }
    QCoro::Task<AgentToolOutput> run(AgentAction, std::string tool, AnyDecodable::Object) override {
        log.push_back("ran:" + tool);
        co_return output(tool);
    }
    QCoro::Task<AgentDecision> approve(AgentAction) override {
        log.push_back("asked");
        co_return decide();
    }
    bool isPreApproved(const AgentAction&) const override { return preApproved; }
    void record(const AgentEvent& event) override {
        // Indexed by the variant's position, so the order must match the alternatives of
        // AgentEvent::Kind. If that order changes, the log entries get wrong names without any
        // compile error.
        static constexpr const char* names[] = {"thought", "tool", "final", "failed"};
        log.push_back(std::string("event:") + names[event.kind.index()]);
        events.push_back(event);
    }
};

const std::vector<AgentToolSpec> tools{{"search", "finds"}, {"rejected", "never valid"}};

struct AgentLoopRun : ::testing::Test {
    // Members are built in this order and destroyed in reverse: the host must exist before the
    // loop that takes it, and the executor outlives both.
    OrvoRuntime::ManualMainExecutor executor;
    std::shared_ptr<ScriptedHost> host = std::make_shared<ScriptedHost>();
    AgentLoop loop{host, tools};

    std::optional<AgentLoop::Answer> run() { return executor.runUntilDone(loop.run("goal")); }
    // Also checks the kind of the last event, as std::get throws when it is not Failed. At least
    // one event must have been recorded.
    std::string lastFailure() const {
        return std::get<AgentEvent::Failed>(host->events.back().kind).text;
    }
};

TEST_F(AgentLoopRun, FirstRequestIsEmptyAndHistoryIsSortedCompactJSON) {
    // Keys are given out of order on both levels, so the expected JSON shows that sorting reaches
    // nested objects. It also shows that null is kept, numbers stay numbers and the slash is not
    // escaped.
    AnyDecodable::Object args{{"query", AnyDecodable{std::string("a/b")}},
                              {"limit", AnyDecodable{std::int64_t{3}}},
                              {"deep", AnyDecodable{AnyDecodable::Object{{"z", AnyDecodable{true}},
                                                                         {"a", AnyDecodable{}}}}}};
    host->script = {[&] { return toolStep("search", args, std::string("looking")); },
                    [] {
                        // x~y came from no tool result, so it must be dropped, while the repeated
                        // m1~l1 must stay twice.
                        return finalStep("done", {"m1~l1", "x~y", "m1~l1"});
                    }};
    auto answer = run();
    ASSERT_EQ(host->requests.size(), 2u);
    EXPECT_TRUE(host->requests[0].steps.empty());
    EXPECT_TRUE(host->requests[0].knownIDs.empty());
    const std::vector<AgentStepMessage> expected{
        {"assistant",
         R"({"args":{"deep":{"a":null,"z":true},"limit":3,"query":"a/b"},"tool":"search","type":"tool"})"},
        {"tool", "result of search"}};
    EXPECT_EQ(host->requests[1].steps, expected);
    EXPECT_EQ(host->requests[1].knownIDs, std::vector<std::string>{"m1~l1"});
    // The thought first, the tool event after the tool ran; repeats of a
    // known citation stay, unknown ones go.
    EXPECT_EQ(host->log, (std::vector<std::string>{"event:thought", "ran:search", "event:tool",
                                                   "event:final"}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->citations, (std::vector<std::string>{"m1~l1", "m1~l1"}));
    EXPECT_EQ(host->events.back().kind,
              AgentEvent::Kind(AgentEvent::Final{"done", {"m1~l1", "m1~l1"}}));
}

TEST_F(AgentLoopRun, FinalOnFirstStepDropsEveryCitationAndEmptyThoughtIsSilent) {
    // No tool has run yet, so even m1~l1 is unknown here and is removed. The empty thought must
    // produce no event.
    host->script = {[] { return finalStep("hi", {"m1~l1"}, std::string("")); }};
    auto answer = run();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->citations.empty());
    EXPECT_EQ(host->log, std::vector<std::string>{"event:final"});
}

TEST_F(AgentLoopRun, ThirdIdenticalCallInAnyKeyOrderIsRefusedWithoutEvent) {
    // The same arguments in two key orders. They have to count as one call, which works only if
    // calls are compared in a form that ignores key order.
    AnyDecodable::Object ab{{"a", AnyDecodable{std::string("1")}},
                            {"b", AnyDecodable{std::string("2")}}};
    AnyDecodable::Object ba{{"b", AnyDecodable{std::string("2")}},
                            {"a", AnyDecodable{std::string("1")}}};
    host->script = {[&] { return toolStep("search", ab); }, [&] { return toolStep("search", ba); },
                    [&] { return toolStep("search", ba); },
                    [&] { return toolStep("search", query("new")); },
                    [] { return finalStep("x", {}); }};
    run();
    // The fifth request follows four tool steps, so it holds 4 * 2 = 8 messages. Indexes 4 and 5
    // are the third call and its refusal, 6 and 7 the new query and its result.
    const auto& steps = host->requests[4].steps;
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[4].content, R"({"args":{"a":"1","b":"2"},"tool":"search","type":"tool"})");
    EXPECT_EQ(steps[5].content, R"({"error":"this call was already made; use its result"})");
    EXPECT_EQ(steps[7].content, "result of search");
    // Two runs of the repeated call plus one of the new query. The refused call neither runs nor
    // reports an event, but the model still gets an answer to it.
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "ran:search"), 3);
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "event:tool"), 3);
}

TEST_F(AgentLoopRun, UnknownOrInvalidCallsAreNotAvailableAndStillCounted) {
    // "missing" is not in the tool list, while "rejected" is listed but gets no action from the
    // host. Both must look the same to the model and in the events.
    for (const std::string name : {"missing", "rejected"}) {
        auto fresh = std::make_shared<ScriptedHost>();
        AgentLoop each{fresh, tools};
        fresh->script = {[&] { return toolStep(name, {}); }, [&] { return toolStep(name, {}); },
                         [&] { return toolStep(name, {}); }, [] { return finalStep("x", {}); }};
        executor.runUntilDone(each.run("goal"));
        const auto& steps = fresh->requests[3].steps;
        EXPECT_EQ(steps[1].content, R"({"error":"unknown or invalid tool call"})") << name;
        EXPECT_EQ(fresh->events[0].kind,
                  AgentEvent::Kind(AgentEvent::Tool{name, true, "Not available."}));
        // Invalid calls never reach the repeat check: all three report.
        EXPECT_EQ(fresh->events.size(), 4u) << name;
        EXPECT_TRUE(std::find(fresh->log.begin(), fresh->log.end(), "ran:" + name) ==
                    fresh->log.end());
    }
}

TEST_F(AgentLoopRun, TwelveToolStepsRunTheTwelfthThenStop) {
    // Each query differs, or the repeat check would refuse the calls from the third on. The
    // thirteenth step is there to show that it is never asked for.
    for (int i = 0; i < 13; ++i)
        host->script.push_back([i] { return toolStep("search", query(std::to_string(i))); });
    EXPECT_FALSE(run());
    EXPECT_EQ(host->requests.size(), 12u);
    // The twelfth request carries the eleven steps before it, 11 * 2 = 22 messages. The twelfth
    // tool still runs, but its result is sent to nobody.
    EXPECT_EQ(host->requests.back().steps.size(), 22u);
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "ran:search"), 12);
    EXPECT_EQ(lastFailure(), "The agent took too many steps. Try a narrower question.");
}

TEST_F(AgentLoopRun, StopDuringApprovalEndsWithStoppedAndNoDenial) {
    host->preApproved = false;
    // The stop arrives while the loop waits for the decision, and a denial follows it. The stop
    // must win: had the denial been handled first, a tool event would show in the log.
    host->decide = [&] {
        loop.cancel();
        return AgentDecision::deny;
    };
    host->script = {[] { return toolStep("search", query("q")); }};
    EXPECT_FALSE(run());
    EXPECT_EQ(host->log, (std::vector<std::string>{"asked", "event:failed"}));
    EXPECT_EQ(lastFailure(), "Stopped.");
}

TEST_F(AgentLoopRun, DenialIsAnsweredAndTheRunGoesOn) {
    host->preApproved = false;
    host->decide = [] { return AgentDecision::deny; };
    host->script = {[] { return toolStep("search", query("q")); },
                    [] { return finalStep("x", {}); }};
    EXPECT_TRUE(run());
    // The first request after the denial holds the call and this answer. The tool itself does not
    // run, yet its event is reported with the summary made by action().
    EXPECT_EQ(host->requests[1].steps[1].content, R"({"denied":true})");
    EXPECT_EQ(host->events[0].kind,
              AgentEvent::Kind(AgentEvent::Tool{"search", true, "do search"}));
}

TEST_F(AgentLoopRun, StopBeforeStartAndAfterResponse) {
    // A cancel made before the run must not be forgotten when the run starts. Nothing is
    // requested, but the failure is still reported, so the run has a visible end.
    loop.cancel();
    EXPECT_FALSE(run());
    EXPECT_TRUE(host->requests.empty());
    EXPECT_EQ(lastFailure(), "Stopped.");

    auto other = std::make_shared<ScriptedHost>();
    AgentLoop second{other, tools};
    other->script = {[&] {
        // Cancels while the response is being produced. The final step does arrive, but it must be
        // thrown away: no final event and no answer.
        second.cancel();
        return finalStep("late", {});
    }};
    EXPECT_FALSE(executor.runUntilDone(second.run("goal")));
    EXPECT_EQ(other->log, std::vector<std::string>{"event:failed"});
}

TEST_F(AgentLoopRun, ToolResultsAreCutAndFailuresEscaped) {
    // Longer than the 60,000 characters of a tool result that are passed on.
    const std::string big(70'000, 'x');
    // Five characters, two of which need escaping, and 500 more, 505 in all. The reason is cut to
    // 400 before it is escaped, so 400 - 5 = 395 of the y remain in the message.
    const std::string failure = std::string("a\"b\\c") + std::string(500, 'y');
    host->output = [&](const std::string& tool) {
        return tool == "search" ? AgentToolOutput{big, {}, false} : AgentToolOutput{};
    };
    host->script = {[] { return toolStep("search", query("1")); },
                    [&] {
                        // Put in place when the second step is asked for, which is after the first
                        // tool has run. The first call therefore gets the long result and the
                        // second the failure.
                        host->output = [&](const std::string&) {
                            return AgentToolOutput{failure, {}, true};
                        };
                        return toolStep("search", query("2"));
                    },
                    [] { return finalStep("x", {}); }};
    run();
    const auto& steps = host->requests[2].steps;
    EXPECT_EQ(steps[1].content, std::string(60'000, 'x'));
    EXPECT_EQ(steps[3].content, "{\"error\":\"a\\\"b\\\\c" + std::string(395, 'y') + "\"}");
    // The rows: the first step did its work; the second failed, and with no
    // words of the host's its whole reason is told.
    ASSERT_EQ(host->events.size(), 3u);
    EXPECT_EQ(std::get<AgentEvent::Tool>(host->events[0].kind).failure, std::nullopt);
    // The event keeps all 505 characters; the cut applies only to what the model is sent.
    EXPECT_EQ(std::get<AgentEvent::Tool>(host->events[1].kind).failure, failure);
}

TEST(AgentLoopText, JSONLiteral) {
    EXPECT_EQ(AgentLoop::json("no such meeting"), "\"no such meeting\"");
    EXPECT_EQ(AgentLoop::json("a/b\n"), "\"a/b\\n\"");
    // Text that is not valid UTF-8 becomes an empty literal instead of an exception.
    EXPECT_EQ(AgentLoop::json("\xff"), "\"\"");
}

TEST(AgentLoopText, WordsForEveryErrorClass) {
    using API::OrvoAPIError;
    using Case = OrvoAPIError::Case;
    // Kept as a variable so the expected words come from the same error: offline has no wording of
    // its own in the loop and passes its description through.
    const OrvoAPIError offline(Case::offline);
    const std::vector<std::pair<std::exception_ptr, std::string>> cases{
        {std::make_exception_ptr(OrvoAPIError(Case::unauthorized)),
         "Sign in to Orvo to use AI features."},
        {std::make_exception_ptr(OrvoAPIError(Case::notSignedIn)),
         "Sign in to Orvo to use AI features."},
        {std::make_exception_ptr(OrvoAPIError(Case::aiDisabled)),
         "AI is off for this meeting. Turn it on to send transcript text (never audio)."},
        {std::make_exception_ptr(OrvoAPIError(Case::emptyTranscript)),
         "There is no transcript to send yet."},
        {std::make_exception_ptr(offline), offline.userDescription()},
        {std::make_exception_ptr(std::runtime_error("boom")),
         "The agent could not continue. Try again."},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(AgentLoop::words(error), text);
}

TEST_F(AgentLoopRun, RequestFailureEndsTheRunWithItsWords) {
    // The return type is written out because a body that only throws would be deduced as void,
    // which does not fit the script's function type.
    host->script = {
        []() -> AgentStep { throw API::OrvoAPIError(API::OrvoAPIError::Case::notSignedIn); }};
    EXPECT_FALSE(run());
    EXPECT_EQ(lastFailure(), "Sign in to Orvo to use AI features.");
}

}  // namespace
}  // namespace OrvoBackend::Agent
