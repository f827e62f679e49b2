#include "OrvoBackend/Testing/JobTransport.h"

namespace OrvoBackend::Testing {

namespace {

bool isJobPoll(const platform::http::Request& request) {
    return request.method == "GET" && request.url.find("/v1/jobs/") != std::string::npos;
}

}  // namespace

JobTransport::JobTransport(std::shared_ptr<API::HTTPTransport> inner) : inner_(std::move(inner)) {}

QCoro::Task<platform::http::Response> JobTransport::send(platform::http::Request request,
                                                         std::stop_token stop) {
    const bool poll = isJobPoll(request);
    if (poll) ++polls_;
    auto answer = co_await inner_->send(std::move(request), std::move(stop));
    if (poll && afterPoll_) afterPoll_();
    co_return answer;
}

QCoro::Task<platform::http::ResponseHead> JobTransport::sendForHead(platform::http::Request request,
                                                                    std::stop_token stop) {
    co_return co_await inner_->sendForHead(std::move(request), std::move(stop));
}

}  // namespace OrvoBackend::Testing
