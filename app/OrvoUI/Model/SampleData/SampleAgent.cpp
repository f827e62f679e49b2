/*
 * Plays a scripted agent run as one coroutine on the main executor. attach stores a runner in the
 * session; calling it hands the goal to run, which emits events, waits, asks for approvals and
 * returns a result or nothing. The session may be destroyed while the run is suspended, so run
 * holds it through a QPointer and tests that pointer after the pauses and after each ask before
 * using it again.
 */
#include "OrvoUI/Model/SampleData/SampleAgent.h"

#include "Error/Error.h"
#include "Text/Text.h"

#include <QPointer>

#include <optional>
#include <utility>

namespace OrvoUI::Model::SampleAgent {

namespace {

// A stop ends the pause early; the run itself notices the stop afterwards.
QCoro::Task<void> pause(OrvoRuntime::MainExecutor& executor, double seconds, std::stop_token stop) {
    try {
        co_await executor.sleep(seconds, std::move(stop));
    } catch (const platform::CancellationError&) {
    }
}

AgentEvent toolEvent(std::string_view name, const AgentAction& action, bool denied) {
    return AgentEvent::make(AgentEvent::Tool{std::string(name), denied, action.summary});
}

QCoro::Task<std::optional<AgentSession::Result>> run(OrvoRuntime::MainExecutor& executor,
                                                     std::string citation, std::string goal,
                                                     QPointer<AgentSession> session) {
    const std::string lowered = platform::text::lowercased(goal);
    const auto mentions = [&](std::string_view word) {
        return lowered.find(word) != std::string::npos;
    };
    // This copy of the token outlives the session, so the second pause can still use it if the
    // session is destroyed during the first.
    const std::stop_token stop = session->stopToken();

    session->emitEvent(AgentEvent::make(AgentEvent::Thought{std::string(thought)}));
    co_await pause(executor, 0.15, stop);
    if (mentions("slow")) co_await pause(executor, 30, stop);
    if (!session) co_return std::nullopt;

    if (stop.stop_requested()) {
        session->emitEvent(AgentEvent::make(AgentEvent::Failed{std::string(stoppedText)}));
        co_return std::nullopt;
    }
    // Tested after the stop, so a "slow fail" goal that is stopped in its long pause reports
    // stoppedText, not failureText.
    if (mentions("fail")) {
        session->emitEvent(AgentEvent::make(AgentEvent::Failed{std::string(failureText)}));
        co_return std::nullopt;
    }

    const AgentAction search = AgentAction::make(AgentAction::Kind::searchMeetings,
                                                 std::string(searchSummary), true, false);
    // Auto mode goes straight to the allowed tool event. In other modes a denial ends the run with
    // an uncited answer, which is still a Result and not a failure.
    if (session->mode() != AgentApprovalMode::auto_) {
        const AgentDecision decision = co_await session->ask(search);
        if (!session) co_return std::nullopt;
        if (decision == AgentDecision::deny) {
            session->emitEvent(toolEvent("search_meetings", search, true));
            session->emitEvent(
                AgentEvent::make(AgentEvent::Final{std::string(noSearchAnswer), {}}));
            co_return AgentSession::Result{std::string(noSearchAnswer), {}};
        }
    }
    session->emitEvent(toolEvent("search_meetings", search, false));

    // This read is asked about in auto mode too. A denial changes just the tool event; the answer
    // and its citation stay the same.
    if (mentions("private")) {
        const AgentAction read =
            AgentAction::make(AgentAction::Kind::readMeeting, std::string(readSummary), true, true);
        const AgentDecision decision = co_await session->ask(read);
        if (!session) co_return std::nullopt;
        session->emitEvent(toolEvent("read_meeting", read, decision == AgentDecision::deny));
    }

    session->emitEvent(AgentEvent::make(AgentEvent::Final{std::string(answer), {citation}}));
    co_return AgentSession::Result{std::string(answer), {citation}};
}

}  // namespace

void attach(AgentSession& session, OrvoRuntime::MainExecutor& executor, std::string meetingID,
            std::string lineID) {
    session.assertMainThread();
    // The citation is joined once and captured by value, because the runner outlives this call:
    // meeting "loan" and line "l7" give "loan~l7".
    session.runner = [&executor, citation = meetingID + "~" + lineID](std::string goal,
                                                                      AgentSession& target) {
        return run(executor, citation, std::move(goal), &target);
    };
    session.onCancel = [] {};
}

}  // namespace OrvoUI::Model::SampleAgent
