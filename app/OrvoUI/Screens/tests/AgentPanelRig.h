#pragma once
// The agent panel's test world: the real `AgentSession` of an application
// model on the manual executor, run by a scripted runner that thinks, takes
// a tool step, waits for a decision on a step, records that step (denied or
// taken), and after one virtual second records its answer (no new step),
// returning it a second later. It records "Stopped." when it finds the stop.
// The meeting its answers cite, and a clipboard that keeps what is copied.

#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/Model/ContractKit/ScriptedMeetingStore.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "TestMeetings.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Screens::AgentPanelTesting {

class CopiedTexts : public DesignSystem::Clipboard {
  public:
    std::vector<QString> texts;
    void setPlainText(const QString& text) override { texts.push_back(text); }
};

// "m1", short title "Sync", with the lines "l1" at 00:00:05 and "l8" at
// 00:12:41.
inline void addCitedMeeting(Model::ContractKit::ScriptedMeetingStore& store) {
    const auto line = [](std::string id, std::string time) {
        Model::TranscriptLine l;
        l.id = std::move(id);
        l.time = std::move(time);
        l.speakerID = "me";
        l.text = "Refunds within 14 days.";
        return l;
    };
    Model::Meeting meeting = TestMeetings::ready("m1", "Weekly sync");
    meeting.short_ = "Sync";
    store.addMeeting(meeting, {line("l1", "00:00:05"), line("l8", "00:12:41")});
}

struct AgentScript {
    Model::AgentAction action = Model::AgentAction::make(
        Model::AgentAction::Kind::readFile, "Read roadmap.md in Documents", true, false);
    std::string answer = "Refunds go out **within 14 days**.\n# Not a heading";
    std::vector<std::string> citations{};
    bool asks = true;
    std::vector<std::string> goals{};
    std::vector<Model::AgentDecision> decisions{};
};

inline Model::AgentSession::Runner agentScriptRunner(OrvoRuntime::ManualMainExecutor& executor,
                                                     std::shared_ptr<AgentScript> script) {
    using Model::AgentEvent;
    using Model::AgentSession;
    return [&executor, script](
               std::string goal,
               AgentSession& session) -> QCoro::Task<std::optional<AgentSession::Result>> {
        script->goals.push_back(goal);
        const std::stop_token stop = session.stopToken();
        const auto stopped = [&session] {
            session.emitEvent(AgentEvent::make(AgentEvent::Failed{"Stopped."}));
        };
        session.emitEvent(AgentEvent::make(AgentEvent::Thought{"Looking for refunds first."}));
        session.emitEvent(
            AgentEvent::make(AgentEvent::Tool{"searchMeetings", false, "Searched 12 meetings"}));
        if (script->asks) {
            const auto decision = co_await session.ask(script->action);
            script->decisions.push_back(decision);
            if (stop.stop_requested()) {
                stopped();
                co_return std::nullopt;
            }
            const bool denied = decision == Model::AgentDecision::deny;
            session.emitEvent(
                AgentEvent::make(AgentEvent::Tool{"readFile", denied, script->action.summary}));
        }
        co_await executor.sleep(1);
        if (stop.stop_requested()) {
            stopped();
            co_return std::nullopt;
        }
        AgentSession::Result result{script->answer, script->citations};
        session.emitEvent(AgentEvent::make(AgentEvent::Final{result.markdown, result.citations}));
        co_await executor.sleep(1);
        co_return result;
    };
}

}  // namespace OrvoUI::Screens::AgentPanelTesting
