/*
 * Connects a session to agent runs through callbacks that hold the runner weakly, and builds each
 * run from fresh parts: an environment wrapper, a tool host and a loop. Through the wrapper, data
 * queries and cloud log entries go to the application's environment, while questions and events go
 * to the session. The runner keeps the loop of the latest run in loop_, which is how a cancel from
 * the session reaches it.
 */
#include "OrvoBackend/Agent/AgentRunner.h"

#include "OrvoBackend/Agent/AgentTools.h"

#include <QPointer>

#include <utility>

namespace OrvoBackend::Agent {

namespace {

using OrvoUI::Model::AgentAction;
using OrvoUI::Model::AgentDecision;
using OrvoUI::Model::AgentEvent;
using OrvoUI::Model::AgentSession;

// The application's environment for one run, with approvals and events
// going to that run's session.
class SessionEnvironment final : public AgentEnvironment {
  public:
    SessionEnvironment(std::shared_ptr<AgentEnvironment> base, AgentSession& session)
        : base_(std::move(base)), session_(&session) {}

    std::vector<OrvoUI::Model::Meeting> meetings() const override { return base_->meetings(); }
    std::vector<OrvoUI::Model::TranscriptLine> transcript(
        const std::string& meetingID) const override {
        return base_->transcript(meetingID);
    }
    std::string speakerName(const std::string& speakerID,
                            const std::string& meetingID) const override {
        return base_->speakerName(speakerID, meetingID);
    }
    bool isAIAllowed(const std::string& meetingID) const override {
        return base_->isAIAllowed(meetingID);
    }
    std::vector<std::string> searchMeetings(const std::string& query,
                                            std::size_t limit) const override {
        return base_->searchMeetings(query, limit);
    }
    QCoro::Task<AgentDecision> ask(AgentAction action) override {
        // A session gone with its panel can approve nothing.
        QPointer<AgentSession> session = session_;
        if (!session) co_return AgentDecision::deny;
        co_return co_await session->ask(std::move(action));
    }
    void emitEvent(const AgentEvent& event) override {
        // Once the session is gone, events are dropped without disturbing the run.
        if (session_) session_->emitEvent(event);
    }
    void logCloud(const OrvoUI::Model::CloudRequestLog& entry) override { base_->logCloud(entry); }

  private:
    std::shared_ptr<AgentEnvironment> base_;
    // Becomes null when the session is destroyed, and does not keep it alive.
    QPointer<AgentSession> session_;
};

// Keeps the runner alive for the run it started, and only for that.
QCoro::Task<std::optional<AgentSession::Result>> runIfAlive(std::weak_ptr<AgentRunner> weak,
                                                            std::string goal,
                                                            AgentSession& session) {
    // This strong reference stays in the coroutine frame until run returns; run needs it because
    // it touches loop_ after its await.
    auto runner = weak.lock();
    if (!runner) co_return std::nullopt;
    co_return co_await runner->run(std::move(goal), session);
}

}  // namespace

AgentRunner::AgentRunner(std::shared_ptr<API::OrvoAPIClient> client,
                         std::shared_ptr<AgentEnvironment> env, OrvoRuntime::MainExecutor& executor)
    : client_(std::move(client)), env_(std::move(env)), executor_(executor) {}

void AgentRunner::attach(AgentSession& session) {
    // The runner must be owned by a shared_ptr here; otherwise the weak pointer is empty and both
    // callbacks do nothing.
    std::weak_ptr<AgentRunner> weak = weak_from_this();
    session.runner = [weak](std::string goal, AgentSession& session) {
        return runIfAlive(weak, std::move(goal), session);
    };
    session.onCancel = [weak] {
        // Between runs loop_ is empty, so a cancel has no effect on the next run.
        if (auto runner = weak.lock(); runner && runner->loop_) runner->loop_->cancel();
    };
}

QCoro::Task<std::optional<AgentSession::Result>> AgentRunner::run(std::string goal,
                                                                  AgentSession& session) {
    auto env = std::make_shared<SessionEnvironment>(env_, session);
    // Read once: changes in the panel apply to the next run.
    auto host = std::make_shared<AgentToolHost>(client_, env, session.mode(),
                                                AgentFileAccess(session.roots()), executor_,
                                                session.stopToken());
    host->pictureReader = pictureReader;
    auto loop = std::make_shared<AgentLoop>(host, AgentTools::specs());
    // The local pointer keeps this loop alive even if a later run replaces loop_.
    loop_ = loop;
    auto answer = co_await loop->run(std::move(goal));
    // Clears just its own loop: if run B started while A was waiting, loop_ is B's, and resetting
    // it would cut B off from cancel.
    if (loop_ == loop) loop_.reset();
    // The loop has already reported the reason as a Failed event.
    if (!answer) co_return std::nullopt;
    co_return AgentSession::Result{std::move(answer->markdown), std::move(answer->citations)};
}

}  // namespace OrvoBackend::Agent
