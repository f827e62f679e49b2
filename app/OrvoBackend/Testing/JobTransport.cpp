/*
 * Wraps another transport and disturbs job traffic, which it recognises by method and URL alone.
 * send counts a poll first, then throws for a lost submission or a set poll failure before the
 * inner transport is reached; otherwise it forwards the request. The poll failure is shared under
 * the mutex, while the submission switch and the counter are atomics. sendForHead forwards without
 * any of this.
 */
#include "OrvoBackend/Testing/JobTransport.h"

#include <string_view>

namespace OrvoBackend::Testing {

namespace {

bool isJobPoll(const platform::http::Request& request) {
    // The trailing slash keeps the collection itself out: "/v1/jobs/7" matches, "/v1/jobs" does
    // not.
    return request.method == "GET" && request.url.find("/v1/jobs/") != std::string::npos;
}

bool isSubmission(const platform::http::Request& request) {
    const std::string_view url = request.url;
    // The URL must end here, so "/v1/jobs?x=1" passes as an ordinary request.
    return request.method == "POST" && url.ends_with("/v1/jobs");
}

[[noreturn]] void loseConnection() {
    throw API::TransportError(API::TransportFailure::offline());
}

}  // namespace

JobTransport::JobTransport(std::shared_ptr<API::HTTPTransport> inner) : inner_(std::move(inner)) {}

void JobTransport::losePolls(bool lose) {
    failPolls(lose ? std::optional(API::TransportFailure::offline()) : std::nullopt);
}

void JobTransport::failPolls(std::optional<API::TransportFailure> failure) {
    std::lock_guard lock(mutex_);
    pollFailure_ = failure;
}

QCoro::Task<platform::http::Response> JobTransport::send(platform::http::Request request,
                                                         std::stop_token stop) {
    // Decided up front because the request is moved away before the last use of the answer.
    const bool poll = isJobPoll(request);
    if (poll) ++polls_;
    if (isSubmission(request) && loseSubmissions_) loseConnection();
    if (poll) {
        std::optional<API::TransportFailure> failure;
        {
            // Copied out so that the lock is released before the throw and is never held across
            // the co_await.
            std::lock_guard lock(mutex_);
            failure = pollFailure_;
        }
        if (failure) throw API::TransportError(*failure);
    }
    auto answer = co_await inner_->send(std::move(request), std::move(stop));
    if (poll && afterPoll_) afterPoll_();
    co_return answer;
}

QCoro::Task<platform::http::ResponseHead> JobTransport::sendForHead(platform::http::Request request,
                                                                    std::stop_token stop) {
    co_return co_await inner_->sendForHead(std::move(request), std::move(stop));
}

}  // namespace OrvoBackend::Testing
