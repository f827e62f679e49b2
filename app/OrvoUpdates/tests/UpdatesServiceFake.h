#pragma once
// The update service on 127.0.0.1 for tests: the update check under
// "/v1/app/updates" and release links under "/releases/", each answering
// from a script, and every request recorded with its method, target and
// headers.

#include "Http/testing/LoopbackServer.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OrvoUpdates::testing {

struct ScriptedAnswer {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Holds the answer until the server is released.
    bool stall = false;
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string target;
    httplib::Headers headers;

    std::optional<std::string> header(const std::string& name) const {
        auto found = headers.find(name);
        if (found == headers.end()) return std::nullopt;
        return found->second;
    }
};

inline ScriptedAnswer jsonAnswer(std::string body, int status = 200) {
    return ScriptedAnswer{status, std::move(body), {}, false};
}

class UpdatesServiceFake {
  public:
    UpdatesServiceFake() { install(); }
    explicit UpdatesServiceFake(const platform::http::testing::TLSFiles& tls) : server_(tls) {
        install();
    }

    // The edge URL, with the service below `prefix`.
    std::string edgeURL(const std::string& prefix = "/") const { return server_.url(prefix); }
    std::string releaseURL(const std::string& name = "orvo-42.zip") const {
        return server_.url("/releases/" + name);
    }
    platform::http::testing::LoopbackServer& loopback() { return server_; }

    // Answers in order; the last one stays once the others are used.
    void scriptCheck(std::vector<ScriptedAnswer> answers) { script(checks_, std::move(answers)); }
    void scriptRelease(std::vector<ScriptedAnswer> answers) {
        script(releases_, std::move(answers));
    }

    std::vector<RecordedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::size_t requestCount() const {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }
    // Blocks until `count` requests arrived or the guard ran out; true when
    // they arrived.
    bool waitForRequests(std::size_t count,
                         std::chrono::milliseconds guard = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, guard, [&] { return requests_.size() >= count; });
    }

  private:
    void script(std::deque<ScriptedAnswer>& queue, std::vector<ScriptedAnswer> answers) {
        std::lock_guard lock(mutex_);
        queue.assign(answers.begin(), answers.end());
    }

    void install() {
        auto handler = [this](std::deque<ScriptedAnswer>& queue) {
            return [this, &queue](const httplib::Request& request, httplib::Response& response) {
                ScriptedAnswer answer;
                {
                    std::lock_guard lock(mutex_);
                    requests_.push_back(
                        {request.method, request.path, request.target, request.headers});
                    if (!queue.empty()) {
                        answer = queue.front();
                        if (queue.size() > 1) queue.pop_front();
                    } else {
                        answer.status = 500;
                    }
                }
                arrived_.notify_all();
                if (answer.stall) server_.waitForRelease();
                response.status = answer.status;
                for (const auto& [name, value] : answer.headers) response.set_header(name, value);
                if (!answer.body.empty()) response.set_content(answer.body, "application/json");
            };
        };
        // HEAD requests reach the GET handlers.
        server_.server().Get("/.*/v1/app/updates", handler(checks_));
        server_.server().Get("/v1/app/updates", handler(checks_));
        server_.server().Get("/releases/.*", handler(releases_));
    }

    platform::http::testing::LoopbackServer server_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<ScriptedAnswer> checks_;
    std::deque<ScriptedAnswer> releases_;
    std::vector<RecordedRequest> requests_;
};

}  // namespace OrvoUpdates::testing
