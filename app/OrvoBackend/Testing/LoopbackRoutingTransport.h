#pragma once
// A transport for tests of code that talks to named https hosts (the sign-in
// service, the Orvo service by its real name): requests to a listed host go
// to a loopback base URL instead, path and query kept; others pass unchanged.

#include "OrvoBackend/API/HTTP.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OrvoBackend::Testing {

class LoopbackRoutingTransport final : public API::HTTPTransport {
  public:
    // hosts: lower-case host name → "http://127.0.0.1:<port>" (a prefix path
    // may follow; the request's path is appended to it).
    LoopbackRoutingTransport(std::shared_ptr<API::HTTPTransport> inner,
                             std::map<std::string, std::string> hosts);

    QCoro::Task<platform::http::Response> send(platform::http::Request request,
                                               std::stop_token stop = {}) override;
    QCoro::Task<platform::http::ResponseHead> sendForHead(platform::http::Request request,
                                                          std::stop_token stop = {}) override;

    // The URLs as the caller gave them, in order.
    std::vector<std::string> requestedURLs() const;

  private:
    void reroute(platform::http::Request& request);

    std::shared_ptr<API::HTTPTransport> inner_;
    std::map<std::string, std::string> hosts_;
    mutable std::mutex mutex_;
    std::vector<std::string> requested_;
};

}  // namespace OrvoBackend::Testing
