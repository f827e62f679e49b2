/*
 * Records each requested URL, then rewrites the https ones whose host is in the map before the
 * inner transport gets them. Both ways of sending go through reroute first, so requestedURLs tells
 * what the caller asked for, not where it went. The mutex guards only that record; the host map
 * does not change after construction.
 */
#include "OrvoBackend/Testing/LoopbackRoutingTransport.h"

#include "Http/Url.h"

namespace OrvoBackend::Testing {

LoopbackRoutingTransport::LoopbackRoutingTransport(std::shared_ptr<API::HTTPTransport> inner,
                                                   std::map<std::string, std::string> hosts)
    : inner_(std::move(inner)), hosts_(std::move(hosts)) {}

void LoopbackRoutingTransport::reroute(platform::http::Request& request) {
    {
        std::lock_guard lock(mutex_);
        requested_.push_back(request.url);
    }
    const auto schemeEnd = request.url.find("://");
    if (request.url.rfind("https://", 0) != 0 || schemeEnd == std::string::npos) return;
    const auto authorityEnd = request.url.find_first_of("/?#", schemeEnd + 3);
    const auto found = hosts_.find(platform::http::originOf(request.url).host);
    if (found == hosts_.end()) return;
    request.url =
        found->second +
        (authorityEnd == std::string::npos ? std::string("/") : request.url.substr(authorityEnd));
}

QCoro::Task<platform::http::Response> LoopbackRoutingTransport::send(
    platform::http::Request request, std::stop_token stop) {
    reroute(request);
    co_return co_await inner_->send(std::move(request), std::move(stop));
}

QCoro::Task<platform::http::ResponseHead> LoopbackRoutingTransport::sendForHead(
    platform::http::Request request, std::stop_token stop) {
    reroute(request);
    co_return co_await inner_->sendForHead(std::move(request), std::move(stop));
}

std::vector<std::string> LoopbackRoutingTransport::requestedURLs() const {
    std::lock_guard lock(mutex_);
    return requested_;
}

}  // namespace OrvoBackend::Testing
