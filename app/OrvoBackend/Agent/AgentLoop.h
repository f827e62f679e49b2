#pragma once
// The agent's step loop: the service picks each next step, the host shapes,
// approves and runs the tool calls, and the loop keeps the history it sends
// back, guards against repeated and invalid calls and reports every outcome
// as an event. Everything runs on the main executor.

#include "OrvoBackend/API/AgentRecords.h"
#include "OrvoUI/Model/CloudRequestLog.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OrvoBackend::Agent {

using API::AgentStep;
using API::AgentStepMessage;
using API::AgentToolSpec;
using API::AnyDecodable;

struct AgentToolOutput {
    std::string text;                  // the result, or the reason of a failure
    std::vector<std::string> lineIDs;  // "<meetingID>~<lineID>" the text mentions
    bool failed = false;
    // A failure as the step row tells it; the text stands in when empty.
    std::string words{};
    bool operator==(const AgentToolOutput&) const = default;
};

// What the loop needs of its host.
class AgentHost {
  public:
    virtual ~AgentHost() = default;
    virtual QCoro::Task<AgentStep> nextStep(std::string goal, std::vector<AgentToolSpec> tools,
                                            std::vector<AgentStepMessage> steps,
                                            std::vector<std::string> knownIDs) = 0;
    virtual std::optional<OrvoUI::Model::AgentAction> action(const std::string& tool,
                                                             const AnyDecodable::Object& args) = 0;
    // Never throws: a failure is an output with `failed` set.
    virtual QCoro::Task<AgentToolOutput> run(OrvoUI::Model::AgentAction action, std::string tool,
                                             AnyDecodable::Object args) = 0;
    virtual QCoro::Task<OrvoUI::Model::AgentDecision> approve(
        OrvoUI::Model::AgentAction action) = 0;
    virtual bool isPreApproved(const OrvoUI::Model::AgentAction& action) const = 0;
    virtual void record(const OrvoUI::Model::AgentEvent& event) = 0;
};

// What the agent may see and do in the application.
class AgentEnvironment {
  public:
    virtual ~AgentEnvironment() = default;
    virtual std::vector<OrvoUI::Model::Meeting> meetings() const = 0;
    virtual std::vector<OrvoUI::Model::TranscriptLine> transcript(
        const std::string& meetingID) const = 0;
    virtual std::string speakerName(const std::string& speakerID,
                                    const std::string& meetingID) const = 0;
    virtual bool isAIAllowed(const std::string& meetingID) const = 0;
    virtual std::vector<std::string> searchMeetings(const std::string& query,
                                                    std::size_t limit) const = 0;
    virtual QCoro::Task<OrvoUI::Model::AgentDecision> ask(OrvoUI::Model::AgentAction action) = 0;
    // (Named so because Qt reserves the plain word.)
    virtual void emitEvent(const OrvoUI::Model::AgentEvent& event) = 0;
    virtual void logCloud(const OrvoUI::Model::CloudRequestLog& entry) = 0;
};

class AgentLoop {
  public:
    static constexpr std::size_t maxSteps = 12;
    static constexpr std::size_t maxToolResultChars = 60'000;
    static constexpr int maxRepeatedCalls = 2;
    static constexpr std::size_t maxFailureChars = 400;

    struct Answer {
        std::string markdown;
        std::vector<std::string> citations;
        bool operator==(const Answer&) const = default;
    };

    AgentLoop(std::shared_ptr<AgentHost> host, std::vector<AgentToolSpec> tools);

    // Noticed at the next check point; a request or tool under way goes on.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }

    // Never throws; every outcome is reported to the host as an event.
    QCoro::Task<std::optional<Answer>> run(std::string goal);

    static std::string words(std::exception_ptr error);
    // The history entry of a tool call: compact JSON, sorted keys.
    static std::string encode(const AnyDecodable::Object& args, std::string_view name);
    // The string as a JSON string literal.
    static std::string json(std::string_view text);
    // "<name>|<sorted compact arguments>", the key repeats are counted by.
    static std::string callKey(const AnyDecodable::Object& args, std::string_view name);

  private:
    std::shared_ptr<AgentHost> host_;
    std::vector<AgentToolSpec> tools_;
    bool cancelled_ = false;
};

}  // namespace OrvoBackend::Agent
