#include "OrvoBackend/Testing/FakeOrvoService.h"

#include <nlohmann/json.hpp>

#include <signal.h>
#include <strings.h>
#include <chrono>
#include <thread>

namespace OrvoBackend::Testing {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::optional<std::string> FakeRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) return value;
    }
    return std::nullopt;
}

std::optional<std::string> FakeRequest::bearerToken() const {
    const auto authorization = header("Authorization");
    constexpr std::string_view scheme = "Bearer ";
    if (!authorization || authorization->rfind(scheme, 0) != 0) return std::nullopt;
    return authorization->substr(scheme.size());
}

FakeAnswer FakeAnswer::json(int status, std::string body) {
    FakeAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

FakeAnswer FakeAnswer::nestedError(int status, const std::string& code, const std::string& message,
                                   std::optional<std::string> requestID) {
    nlohmann::ordered_json error{{"code", code}, {"message", message}};
    error["request_id"] = requestID ? nlohmann::ordered_json(*requestID) : nullptr;
    return json(status, nlohmann::ordered_json{{"error", error}}.dump());
}

FakeAnswer FakeAnswer::flatError(int status, const std::string& code,
                                 std::optional<std::string> message) {
    nlohmann::ordered_json body{{"error", code}};
    if (message) body["message"] = *message;
    return json(status, body.dump());
}

FakeAnswer& FakeAnswer::withHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

FakeAnswer& FakeAnswer::delivered(Delivery how) {
    delivery = how;
    return *this;
}

FakeOrvoService::FakeOrvoService() : FakeOrvoService(Options{}) {}

FakeOrvoService::FakeOrvoService(Options options)
    : options_(std::move(options)), health_(FakeAnswer::json(200, R"({"status":"ok"})")) {
    // Writing to a client that went away must fail the write, not end the
    // test process.
    signal(SIGPIPE, SIG_IGN);
    if (options_.tls) {
        certificateFolder_ = std::make_unique<platform::testing::TemporaryFolder>("orvo-fake-tls");
        server_ = std::make_unique<platform::http::testing::LoopbackServer>(
            platform::http::testing::makeSelfSignedCertificate(certificateFolder_->path()));
    } else {
        server_ = std::make_unique<platform::http::testing::LoopbackServer>();
    }
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    auto& server = server_->server();
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Patch(".*", handler);
    server.Delete(".*", handler);
}

FakeOrvoService::~FakeOrvoService() {
    release();
    server_.reset();
}

std::string FakeOrvoService::baseURL() const {
    return server_->url("") + options_.prefix;
}

int FakeOrvoService::port() const {
    return server_->port();
}

void FakeOrvoService::route(const std::string& method, const std::string& route, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_[{method, route}] = std::move(handler);
}

void FakeOrvoService::answer(const std::string& method, const std::string& route,
                             FakeAnswer answer) {
    this->route(method, route, [answer](const FakeRequest&) { return answer; });
}

void FakeOrvoService::enqueue(FakeAnswer answer) {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(answer));
}

void FakeOrvoService::acceptTokens(std::set<std::string> tokens) {
    std::lock_guard lock(mutex_);
    acceptedTokens_ = std::move(tokens);
}

void FakeOrvoService::rejectNext(std::size_t count) {
    std::lock_guard lock(mutex_);
    rejections_ = count;
}

void FakeOrvoService::setHealth(FakeAnswer answer) {
    std::lock_guard lock(mutex_);
    health_ = std::move(answer);
}

std::vector<FakeRequest> FakeOrvoService::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t FakeOrvoService::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

std::vector<FakeRequest> FakeOrvoService::requestsTo(const std::string& route) const {
    std::lock_guard lock(mutex_);
    std::vector<FakeRequest> matching;
    for (const auto& request : requests_) {
        if (request.route == route) matching.push_back(request);
    }
    return matching;
}

std::size_t FakeOrvoService::droppedConnections() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

void FakeOrvoService::release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    releasedChanged_.notify_all();
    if (server_) server_->release();
}

bool FakeOrvoService::waitForRelease() {
    std::unique_lock lock(mutex_);
    // A guard against a test that forgets to release.
    return releasedChanged_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
}

FakeAnswer FakeOrvoService::respond(const FakeRequest& request) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (request.method == "GET" && request.route == "health") return health_;
        if (rejections_ > 0) {
            --rejections_;
            return FakeAnswer::nestedError(401, "unauthorized", "token rejected", "fake-request");
        }
        const auto token = request.bearerToken();
        if (!token || (!acceptedTokens_.empty() && !acceptedTokens_.contains(*token))) {
            return FakeAnswer::nestedError(401, "unauthorized", "token rejected", "fake-request");
        }
        if (!queued_.empty()) {
            FakeAnswer next = std::move(queued_.front());
            queued_.pop_front();
            return next;
        }
        const auto found = routes_.find({request.method, request.route});
        if (found != routes_.end()) handler = found->second;
    }
    // Outside the lock: a handler may call back into the service.
    if (handler) return handler(request);
    return FakeAnswer::nestedError(404, "not_found", "no such route", "fake-request");
}

void FakeOrvoService::handle(const httplib::Request& raw, httplib::Response& response) {
    FakeRequest request;
    request.method = raw.method;
    std::string_view target = raw.target;
    const auto question = target.find('?');
    std::string_view path = target.substr(0, question);
    if (question != std::string_view::npos)
        request.query = std::string(target.substr(question + 1));
    if (path.rfind(options_.prefix + "/", 0) != 0) {
        deliver(FakeAnswer::nestedError(404, "not_found", "outside the prefix", "fake-request"),
                response);
        return;
    }
    request.route = std::string(path.substr(options_.prefix.size() + 1));
    for (const auto& [name, value] : raw.headers) request.headers.emplace_back(name, value);
    request.body = raw.body;
    deliver(respond(request), response);
}

void FakeOrvoService::deliver(const FakeAnswer& answer, httplib::Response& response) {
    using Delivery = FakeAnswer::Delivery;
    if (answer.delivery == Delivery::holdUntilReleased) waitForRelease();
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) response.set_header(name, value);
    switch (answer.delivery) {
        case Delivery::whole:
        case Delivery::holdUntilReleased:
            response.set_content(answer.body, answer.contentType.c_str());
            return;
        case Delivery::chunked:
            response.set_chunked_content_provider(
                answer.contentType.c_str(),
                [body = answer.body](std::size_t, httplib::DataSink& sink) {
                    if (!body.empty()) sink.write(body.data(), body.size());
                    sink.done();
                    return true;
                });
            return;
        case Delivery::stallAfterHead:
            response.set_content_provider(answer.body.size() + 1, answer.contentType.c_str(),
                                          [this](std::size_t, std::size_t, httplib::DataSink&) {
                                              waitForRelease();
                                              return false;
                                          });
            return;
        case Delivery::trickleUntilDropped:
            response.set_chunked_content_provider(
                answer.contentType.c_str(), [this](std::size_t, httplib::DataSink& sink) {
                    while (true) {
                        {
                            std::unique_lock lock(mutex_);
                            if (releasedChanged_.wait_for(lock, std::chrono::milliseconds(10),
                                                          [this] { return released_; })) {
                                return false;
                            }
                        }
                        if (!sink.write(" ", 1)) {
                            std::lock_guard lock(mutex_);
                            ++dropped_;
                            return false;
                        }
                    }
                });
            return;
    }
}

}  // namespace OrvoBackend::Testing
