#pragma once
// Connects the agent panel's session to the backend agent: each goal the
// user starts runs as one agent run with a fresh tool host and loop, the
// approval mode and allowed folders read once at its start, approvals and
// events routed to the session, and a stop in the panel reaching the loop.

#include "OrvoBackend/API/OrvoAPIClient.h"
#include "OrvoBackend/Agent/AgentLoop.h"
#include "OrvoBackend/Agent/AgentToolHost.h"
#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Services/AgentSession.h"

#include <memory>
#include <optional>
#include <string>

namespace OrvoBackend::Agent {

class AgentRunner : public std::enable_shared_from_this<AgentRunner> {
  public:
    // `env` is the store-backed environment of the application.
    AgentRunner(std::shared_ptr<API::OrvoAPIClient> client, std::shared_ptr<AgentEnvironment> env,
                OrvoRuntime::MainExecutor& executor);

    // Copied into every run's tool host; absent, pictures are never offered
    // for description.
    PictureReader pictureReader;

    // Installs the session's runner and cancel operations, both holding this
    // runner weakly; attaching again replaces them.
    void attach(OrvoUI::Model::AgentSession& session);

    // Never throws; every failure is a failed event on the session's turn.
    QCoro::Task<std::optional<OrvoUI::Model::AgentSession::Result>> run(
        std::string goal, OrvoUI::Model::AgentSession& session);

    // The loop of the run under way; absent between runs.
    const std::shared_ptr<AgentLoop>& loop() const { return loop_; }

  private:
    std::shared_ptr<API::OrvoAPIClient> client_;
    std::shared_ptr<AgentEnvironment> env_;
    OrvoRuntime::MainExecutor& executor_;
    std::shared_ptr<AgentLoop> loop_;
};

}  // namespace OrvoBackend::Agent
