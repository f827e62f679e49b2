#pragma once
// A transport for tests of the job protocol's exchanges: it passes each one
// to the transport it wraps, can lose the connection on the submission or
// on every poll (a network that drops before or after the service took the
// job), and can run a step of the test right after a job poll was
// answered, before the caller sees the answer.

#include "OrvoBackend/API/HTTP.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace OrvoBackend::Testing {

class JobTransport final : public API::HTTPTransport {
  public:
    explicit JobTransport(std::shared_ptr<API::HTTPTransport> inner);

    QCoro::Task<platform::http::Response> send(platform::http::Request request,
                                               std::stop_token stop = {}) override;
    QCoro::Task<platform::http::ResponseHead> sendForHead(platform::http::Request request,
                                                          std::stop_token stop = {}) override;

    // While set, each such exchange fails as a lost connection, unsent.
    void loseSubmissions(bool lose) { loseSubmissions_ = lose; }
    void losePolls(bool lose);
    // While set, each poll fails with it, unsent.
    void failPolls(std::optional<API::TransportFailure> failure);
    // Called on the caller's thread after each poll the service answered.
    void afterPoll(std::function<void()> step) { afterPoll_ = std::move(step); }
    // Polls asked for so far, lost ones included.
    std::size_t polls() const { return polls_; }

  private:
    std::shared_ptr<API::HTTPTransport> inner_;
    std::atomic<bool> loseSubmissions_{false};
    std::mutex mutex_;
    std::optional<API::TransportFailure> pollFailure_;
    std::function<void()> afterPoll_;
    std::atomic<std::size_t> polls_{0};
};

}  // namespace OrvoBackend::Testing
