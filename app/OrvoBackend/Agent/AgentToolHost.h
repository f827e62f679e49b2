#pragma once
// The app's agent host: sends each step request to the service, shapes the
// calls the service makes into actions the user can read and approve,
// applies the approval mode, and runs the five tools, writing their results
// in the forms the tool descriptions promise. Every text that leaves the
// computer through a step request is redacted first, and every meeting whose
// transcript a tool returns is written to the cloud request log.

#include "OrvoBackend/API/OrvoAPIClient.h"
#include "OrvoBackend/Agent/AgentFileAccess.h"
#include "OrvoBackend/Agent/AgentLoop.h"
#include "OrvoRuntime/MainExecutor.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace OrvoBackend::Agent {

// Describes a picture that holds no readable text: (JPEG bytes, file name)
// -> description; may throw.
using PictureReader =
    std::function<QCoro::Task<std::string>(std::vector<std::uint8_t> jpeg, std::string name)>;

class AgentToolHost final : public AgentHost {
  public:
    static constexpr std::size_t maxArgumentChars = 500;
    static constexpr std::size_t maxMeetingsSearched = 8;
    static constexpr std::size_t maxLinesPerMeeting = 5;
    static constexpr std::size_t maxSearchLines = 20;
    static constexpr std::size_t maxMeetingLines = 400;

    using Clock = std::function<double()>;  // seconds since 1970, for the cloud log

    // `stop` ends a step request under way (the session's stop).
    AgentToolHost(std::shared_ptr<API::OrvoAPIClient> client, std::shared_ptr<AgentEnvironment> env,
                  OrvoUI::Model::AgentApprovalMode mode, AgentFileAccess files,
                  OrvoRuntime::MainExecutor& executor, std::stop_token stop = {},
                  Clock now = API::OrvoAPIClient::systemWallClock);

    OrvoUI::Model::AgentApprovalMode mode;
    AgentFileAccess files;
    // Absent: pictures are never offered for description.
    PictureReader pictureReader;

    QCoro::Task<AgentStep> nextStep(std::string goal, std::vector<AgentToolSpec> tools,
                                    std::vector<AgentStepMessage> steps,
                                    std::vector<std::string> knownIDs) override;
    std::optional<OrvoUI::Model::AgentAction> action(const std::string& tool,
                                                     const AnyDecodable::Object& args) override;
    QCoro::Task<AgentToolOutput> run(OrvoUI::Model::AgentAction action, std::string tool,
                                     AnyDecodable::Object args) override;
    QCoro::Task<OrvoUI::Model::AgentDecision> approve(OrvoUI::Model::AgentAction action) override;
    bool isPreApproved(const OrvoUI::Model::AgentAction& action) const override;
    void record(const OrvoUI::Model::AgentEvent& event) override;

  private:
    struct Entry {
        std::string text;
        std::string lineID;
    };
    // The meeting a read_meeting card named, by id, and whether the card
    // said AI was off for it: what the user's allow covers.
    struct ShownRead {
        std::string meetingID;
        bool aiOffShown = false;
    };

    std::optional<OrvoUI::Model::Meeting> findMeeting(const std::string& text) const;
    // The lines of the meeting that have text, in the form the service reads,
    // among the first `limit` transcript lines; `keep` picks lines by their
    // filler-free plain text.
    std::vector<Entry> lineEntries(const OrvoUI::Model::Meeting& meeting, std::size_t limit,
                                   const std::function<bool(const std::string&)>& keep) const;
    void logRead(const std::string& meetingID, std::size_t lines, std::int64_t characters);

    AgentToolOutput searchMeetings(const std::string& query);
    AgentToolOutput readMeeting(const std::string& actionID);
    QCoro::Task<AgentToolOutput> listFiles(std::optional<std::string> path);
    QCoro::Task<AgentToolOutput> readFile(std::string path);
    QCoro::Task<AgentToolOutput> searchFiles(std::string query, std::optional<std::string> path);

    std::shared_ptr<API::OrvoAPIClient> client_;
    std::shared_ptr<AgentEnvironment> env_;
    OrvoRuntime::MainExecutor& executor_;
    std::stop_token stop_;
    Clock now_;
    std::map<std::string, ShownRead> shownReads_;  // by action id
};

}  // namespace OrvoBackend::Agent
