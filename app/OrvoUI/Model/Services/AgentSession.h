#pragma once
// The app's side of the agent: the visible conversation of runs, the approval
// mode, the folders and files the agent may read, and the one step that waits
// for the user's decision while the agent loop is suspended. The loop itself
// is the installed runner; the session starts it, records what it reports and
// holds it while the user decides.

#include "OrvoUI/Model/MainThreadBound.h"
#include "OrvoUI/Model/RawValues.h"

#include "OrvoRuntime/MainExecutor.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace OrvoUI::Model {

// Which steps wait for the user's decision.
enum class AgentApprovalMode {
    manual,  // every step
    auto_,   // only steps marked alwaysAsk
};

constexpr auto rawValueTable(AgentApprovalMode) {
    return platform::rawValues<AgentApprovalMode>({
        {AgentApprovalMode::manual, "manual"},
        {AgentApprovalMode::auto_, "auto"},
    });
}

// "Manual" or "Auto".
std::string_view label(AgentApprovalMode mode);

// One step the agent wants to take, as its approval card shows it. Two
// actions are the same action when their ids are equal.
struct AgentAction {
    enum class Kind { searchMeetings, readMeeting, listFiles, readFile, searchFiles };

    std::string id{};
    Kind kind = Kind::searchMeetings;
    std::string summary{};
    bool sendsText = false;  // what the step reads goes to the AI service (redacted)
    bool alwaysAsk = false;  // asked even in auto mode

    // An action with a new id.
    static AgentAction make(Kind kind, std::string summary, bool sendsText, bool alwaysAsk);

    bool operator==(const AgentAction& other) const { return id == other.id; }
};

constexpr auto rawValueTable(AgentAction::Kind) {
    return platform::rawValues<AgentAction::Kind>({
        {AgentAction::Kind::searchMeetings, "searchMeetings"},
        {AgentAction::Kind::readMeeting, "readMeeting"},
        {AgentAction::Kind::listFiles, "listFiles"},
        {AgentAction::Kind::readFile, "readFile"},
        {AgentAction::Kind::searchFiles, "searchFiles"},
    });
}

enum class AgentDecision { allow, deny };

// One entry a run reports.
struct AgentEvent {
    struct Thought {
        std::string text;
        bool operator==(const Thought&) const = default;
    };
    struct Tool {
        std::string name;
        bool denied = false;  // the user refused the step
        std::string detail;
        // Why a step that ran did not do its work, in the user's words; none
        // when it did.
        std::optional<std::string> failure{};
        bool operator==(const Tool&) const = default;
    };
    struct Final {
        std::string markdown;
        std::vector<std::string> citations;
        bool operator==(const Final&) const = default;
    };
    struct Failed {
        std::string text;
        bool operator==(const Failed&) const = default;
    };
    using Kind = std::variant<Thought, Tool, Final, Failed>;

    std::string id{};
    Kind kind{};

    // An event with a new id.
    static AgentEvent make(Kind kind);

    bool operator==(const AgentEvent&) const = default;
};

class AgentSession : public QObject, public virtual MainThreadBound {
    Q_OBJECT

  public:
    enum class Topic { mode, roots, turns, pending, running };
    Q_ENUM(Topic)

    // The answer of a run; citations are transcript-line references as the
    // agent loop reports them.
    struct Result {
        std::string markdown;
        std::vector<std::string> citations;
        bool operator==(const Result&) const = default;
    };

    // One goal and what came of it.
    struct Turn {
        std::string id;
        std::string goal;                // trimmed
        std::vector<AgentEvent> events;  // thoughts and tool steps, as they arrived
        std::optional<Result> result;
        std::optional<std::string> failure;  // the last failure reported
        bool finished = false;
        bool operator==(const Turn&) const = default;
    };

    // Runs the agent loop for a goal on the main thread. It reads
    // `stopToken()` and returns soon after a stop; the run lasts until it does.
    using Runner =
        std::function<QCoro::Task<std::optional<Result>>(std::string goal, AgentSession& session)>;

    explicit AgentSession(OrvoRuntime::MainExecutor& executor, QObject* parent = nullptr);
    ~AgentSession() override;

    AgentApprovalMode mode() const { return mode_; }
    void setMode(AgentApprovalMode mode);
    const std::vector<std::filesystem::path>& roots() const { return roots_; }
    void setRoots(std::vector<std::filesystem::path> roots);
    const std::vector<Turn>& turns() const { return turns_; }
    const std::optional<AgentAction>& pending() const { return pending_; }
    bool running() const { return running_; }

    // Installed once at start-up.
    Runner runner;
    std::function<void()> onChange;  // after mode or roots changed
    std::function<void()> onCancel;  // after stop()
    // A goal refused for want of a runner, so that the user hears why.
    std::function<void()> onUnavailable;

    bool isAvailable() const { return static_cast<bool>(runner); }

    // Starts a run for the trimmed goal; nothing for a blank goal, while a
    // run is in progress or, after onUnavailable, without a runner.
    void start(std::string_view goal);
    // Cancels the run and refuses a waiting step; the run stays `running`
    // until the runner returns.
    void stop();
    // Settles the waiting step with the user's decision.
    void decide(AgentDecision decision);
    // Empties the conversation, only while no run is in progress.
    void newConversation();
    // Records a run's event in the last turn. (Named so because Qt reserves
    // the plain word.)
    void emitEvent(const AgentEvent& event);
    // Shows the step as pending and resumes with the user's decision. A
    // second ask while one waits is refused at once, as the loop asks one
    // step at a time.
    QCoro::Task<AgentDecision> ask(AgentAction action);

    // Fires when the current run is stopped; a fresh token for every run.
    std::stop_token stopToken() const { return stopSource_.get_token(); }

  signals:
    void changed(OrvoUI::Model::AgentSession::Topic topic);

  private:
    struct Waiting {
        std::coroutine_handle<> handle;
        AgentDecision decision = AgentDecision::deny;
    };

    class DecisionAwaiter {
      public:
        DecisionAwaiter(AgentSession& session, AgentAction action)
            : session_(session), action_(std::move(action)) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle);
        AgentDecision await_resume() const { return state_->decision; }

      private:
        AgentSession& session_;
        AgentAction action_;
        std::shared_ptr<Waiting> state_ = std::make_shared<Waiting>();
    };

    void setPending(std::optional<AgentAction> action);
    void setRunning(bool running);
    void resolve(AgentDecision decision);
    void finish(const std::optional<Result>& result);
    // Applies `edit` to the last turn and announces it when it changed.
    void editLastTurn(const std::function<void(Turn&)>& edit);
    static QCoro::Task<void> run(QPointer<AgentSession> session, Runner runner, std::string goal);

    OrvoRuntime::MainExecutor& executor_;
    AgentApprovalMode mode_ = AgentApprovalMode::manual;
    std::vector<std::filesystem::path> roots_;
    std::vector<Turn> turns_;
    std::optional<AgentAction> pending_;
    bool running_ = false;
    std::shared_ptr<Waiting> waiting_;
    std::stop_source stopSource_;
};

}  // namespace OrvoUI::Model
