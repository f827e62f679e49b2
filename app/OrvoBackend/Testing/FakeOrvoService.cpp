/*
 * Runs a scriptable HTTP service on a loopback server for tests. Each request under the prefix
 * goes from handle(), which splits the target, to respond(), which picks an answer from the
 * tables, and then to deliver(), which sends it whole, chunked or stalled. Tests fill those tables
 * and read the recorded requests from their own thread while server threads use them, so both
 * sides go through mutex_. Stalled deliveries wait on releasedChanged_ until release() is called,
 * which the destructor does before it takes the server down.
 */
#include "OrvoBackend/Testing/FakeOrvoService.h"

#include "OrvoBackend/API/WireJSON.h"

#include <nlohmann/json.hpp>

#include <signal.h>
#include <strings.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

namespace OrvoBackend::Testing {

namespace {

// The sizes are compared first and the length is passed on, because a string_view need not end in
// a NUL.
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
    // The scheme must match exactly, including case and the single space. "Bearer abc" gives
    // "abc"; the scheme with nothing after it gives an empty token, which is not the same as none.
    if (!authorization || authorization->rfind(scheme, 0) != 0) return std::nullopt;
    return authorization->substr(scheme.size());
}

// The body is taken as it is and not checked, so it may be empty or not JSON at all.
FakeAnswer FakeAnswer::json(int status, std::string body) {
    FakeAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

FakeAnswer FakeAnswer::nestedError(int status, const std::string& code, const std::string& message,
                                   std::optional<std::string> requestID) {
    nlohmann::ordered_json error{{"code", code}, {"message", message}};
    // The key is written even without an id, as null, whereas flatError() leaves out a missing
    // message altogether.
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
        // The folder is a member because the certificate files live in it while the server is in
        // use.
        certificateFolder_ = std::make_unique<platform::testing::TemporaryFolder>("orvo-fake-tls");
        server_ = std::make_unique<platform::http::testing::LoopbackServer>(
            platform::http::testing::makeSelfSignedCertificate(certificateFolder_->path()));
    } else {
        server_ = std::make_unique<platform::http::testing::LoopbackServer>();
    }
    // The default routes go in before the constructor returns, so a test's own registration for
    // the same route comes later and replaces them.
    installAccountRoutes();
    installJobRoutes();
    // One handler takes every path for these five methods, leaving httplib no routing to do. The
    // lookup happens per request in respond(), so tests can add or change routes while the server
    // is running.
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

// Waiting server threads must be woken first, or stopping the server could hang on them until
// their timeout. The server is then reset by hand because it is declared before mutex_ and
// releasedChanged_: left to member destruction, it would outlive both while its threads still use
// them.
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

// Method and route together form the key, matched exactly. A request already being answered keeps
// the copy of the handler it took.
void FakeOrvoService::route(const std::string& method, const std::string& route, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_[{method, route}] = std::move(handler);
}

void FakeOrvoService::answer(const std::string& method, const std::string& route,
                             FakeAnswer answer) {
    // `this->` is needed because the parameter `route` hides the method. The lambda hands out a
    // copy each time, so the answer repeats for every matching request, unlike one from enqueue().
    this->route(method, route, [answer](const FakeRequest&) { return answer; });
}

// Taken in respond() after the token check, so health, file and region requests and rejected ones
// leave the queue as it is.
void FakeOrvoService::enqueue(FakeAnswer answer) {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(answer));
}

// Replaces the whole set; an empty one goes back to accepting any token.
void FakeOrvoService::acceptTokens(std::set<std::string> tokens) {
    std::lock_guard lock(mutex_);
    acceptedTokens_ = std::move(tokens);
}

// Sets the count and does not add to what is left of an earlier call.
void FakeOrvoService::rejectNext(std::size_t count) {
    std::lock_guard lock(mutex_);
    rejections_ = count;
}

void FakeOrvoService::setHealth(FakeAnswer answer) {
    std::lock_guard lock(mutex_);
    health_ = std::move(answer);
}

void FakeOrvoService::setProfile(API::Me profile) {
    std::lock_guard lock(mutex_);
    profile_ = std::move(profile);
}

// Returns a copy that includes changes made through PATCH "v1/me", so a test can check what an
// update did.
API::Me FakeOrvoService::profile() const {
    std::lock_guard lock(mutex_);
    return profile_;
}

void FakeOrvoService::setUsage(API::Usage usage) {
    std::lock_guard lock(mutex_);
    usage_ = std::move(usage);
}

void FakeOrvoService::setModelBundle(const std::string& bundleID, const std::string& platform,
                                     API::ModelBundleManifest manifest,
                                     std::optional<std::string> etag) {
    std::lock_guard lock(mutex_);
    bundles_[{bundleID, platform}] = Bundle{std::move(manifest), std::move(etag)};
}

void FakeOrvoService::setFile(const std::string& route, FakeAnswer answer) {
    std::lock_guard lock(mutex_);
    files_.insert_or_assign(route, std::move(answer));
}

// Finds the first item with this name and decodes its value: in "a=1&b=x%20y", "b" gives "x y".
// The name is compared undecoded, an item without "=" gives "", and "+" stays a plus sign.
std::optional<std::string> FakeOrvoService::queryValue(const FakeRequest& request,
                                                       std::string_view name) {
    std::string_view rest = request.query;
    while (!rest.empty()) {
        const auto end = rest.find('&');
        // When there is no further "&", `end` is npos and substr() takes everything that is left.
        // The same holds below for an item without "=".
        const std::string_view item = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto equals = item.find('=');
        if (item.substr(0, equals) != name) continue;
        const std::string_view raw =
            equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
        std::string value;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // An escape counts only with two hex digits after it, so stoi cannot throw. Anything
            // else, such as a "%2" at the end, is copied literally.
            if (raw[i] == '%' && i + 2 < raw.size() && std::isxdigit(raw[i + 1]) &&
                std::isxdigit(raw[i + 2])) {
                value +=
                    static_cast<char>(std::stoi(std::string(raw.substr(i + 1, 2)), nullptr, 16));
                // Skips the two digits; the loop's own increment steps past the percent sign.
                i += 2;
            } else {
                value += raw[i];
            }
        }
        return value;
    }
    return std::nullopt;
}

// Sets the starting state without the lock, which works because the constructor calls this before
// it registers the handlers that let requests in.
void FakeOrvoService::installAccountRoutes() {
    profile_ = API::Me{"user-1", "subject-1", "Ann", "en-US", 1741064767};
    usage_.plan = {"free", "Free", std::nullopt};
    // The figures agree with each other: 100000 less 2500 is 97500, which availableTokens repeats.
    // setUsage() replaces the record as given and does not recompute any of them.
    usage_.weekly = {100000, 2500, 97500, 1741669567};
    usage_.availableTokens = 97500;
    usage_.requests = 12;
    // profile() takes the lock itself, so this handler must not hold it. The PATCH handler below
    // does hold it and therefore uses profile_ directly.
    route("GET", "v1/me",
          [this](const FakeRequest&) { return FakeAnswer::json(200, API::encode(profile())); });
    route("PATCH", "v1/me", [this](const FakeRequest& request) {
        API::MeUpdate update;
        try {
            // Decoded before anything is changed, so a bad body leaves the profile as it was.
            update = API::decode<API::MeUpdate>(request.body);
        } catch (const std::exception&) {
            return FakeAnswer::nestedError(400, "bad_request", "not a profile update",
                                           "fake-request");
        }
        std::lock_guard lock(mutex_);
        // Fields absent from the update keep their value. The reply is encoded under the same
        // lock, so it shows exactly the result of this update.
        if (update.displayName) profile_.displayName = *update.displayName;
        if (update.locale) profile_.locale = *update.locale;
        return FakeAnswer::json(200, API::encode(profile_));
    });
    route("GET", "v1/usage", [this](const FakeRequest&) {
        std::lock_guard lock(mutex_);
        return FakeAnswer::json(200, API::encode(usage_));
    });
    route("GET", "v1/app/model-bundles", [this](const FakeRequest& request) {
        const auto bundleID = queryValue(request, "bundle_id");
        const auto platform = queryValue(request, "platform");
        std::lock_guard lock(mutex_);
        const auto found = bundles_.find({bundleID.value_or(""), platform.value_or("")});
        // A missing parameter is looked up as "", so its presence is tested separately; otherwise
        // a bundle registered under an empty name would match a request that names none.
        if (!bundleID || !platform || found == bundles_.end()) {
            return FakeAnswer::nestedError(404, "not_found", "no such bundle", "fake-request");
        }
        // A reference into bundles_, valid because the lock is held until the handler returns.
        const auto& bundle = found->second;
        FakeAnswer answer = FakeAnswer::json(200, API::encode(bundle.manifest));
        // The stored ETag is tested first, as two empty optionals compare equal and a request
        // without the header would otherwise get 304. The comparison is of the whole header text,
        // so a list of tags does not match.
        if (bundle.etag && request.header("If-None-Match") == bundle.etag) {
            answer = FakeAnswer::json(304, "");
        }
        // Added after the choice between 200 and 304, so both carry the ETag.
        if (bundle.etag) answer.withHeader("ETag", *bundle.etag);
        return answer;
    });
}

std::vector<FakeRequest> FakeOrvoService::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t FakeOrvoService::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// Compares the whole route and ignores the method: "v1/jobs" finds submissions but not polls such
// as "v1/jobs/000000a0".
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

// The flag is set under the lock so that a thread between testing it and going to sleep cannot
// miss the wake-up. It is not set back, so later waits return at once.
void FakeOrvoService::release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    releasedChanged_.notify_all();
    if (server_) server_->release();
}

// Returns false if the time ran out. deliver() ignores the result, so a held answer still goes out
// after 30 seconds without a release.
bool FakeOrvoService::waitForRelease() {
    std::unique_lock lock(mutex_);
    // A guard against a test that forgets to release.
    return releasedChanged_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
}

void FakeOrvoService::setRegions(FakeAnswer answer) {
    std::lock_guard lock(mutex_);
    regions_ = std::move(answer);
}

void FakeOrvoService::setRegionHealth(const std::string& id, FakeAnswer answer) {
    std::lock_guard lock(mutex_);
    regionHealth_.insert_or_assign(id, std::move(answer));
}

std::size_t FakeOrvoService::maxConcurrentProbes() const {
    std::lock_guard lock(mutex_);
    return maxProbesInFlight_;
}

// Runs before respond() does its own recording, so it records the requests it answers and returns
// nullopt for the others, which keeps each request in the list once.
std::optional<FakeAnswer> FakeOrvoService::regionAnswer(const FakeRequest& request) {
    if (request.method != "GET") return std::nullopt;
    std::unique_lock lock(mutex_);
    if (request.route == "v1/regions") {
        requests_.push_back(request);
        return regions_.value_or(
            FakeAnswer::nestedError(404, "not_found", "no region directory", "fake-request"));
    }
    constexpr std::string_view prefix = "regions/";
    constexpr std::string_view suffix = "/health";
    const std::string_view route = request.route;
    if (!route.starts_with(prefix) || !route.ends_with(suffix)) return std::nullopt;
    requests_.push_back(request);
    // For "regions/eu/health" the length is 17 - 8 - 7 = 2, which leaves "eu".
    const std::string id(route.substr(prefix.size(), route.size() - prefix.size() - suffix.size()));
    const auto found = regionHealth_.find(id);
    FakeAnswer answer =
        found == regionHealth_.end() ? FakeAnswer::json(200, R"({"status":"ok"})") : found->second;
    // Counts this probe in before comparing: if one is already in flight, the count becomes 2 and
    // so does a lower maximum.
    maxProbesInFlight_ = std::max(maxProbesInFlight_, ++probesInFlight_);
    // The lock must be dropped while sleeping, or probes would queue on it and the maximum would
    // never exceed 1. The answer was copied beforehand, so a change during the sleep does not
    // affect it.
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    lock.lock();
    --probesInFlight_;
    return answer;
}

// The order of the checks is the contract: regions, health and files need no token; then come
// forced rejections, the token check, queued answers, registered routes and job polls, and last a
// 404. Moving a step changes which requests use up rejections or queued answers.
FakeAnswer FakeOrvoService::respond(const FakeRequest& request) {
    if (auto region = regionAnswer(request)) return *region;
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (request.method == "GET" && request.route == "health") return health_;
        if (request.method == "GET") {
            const auto file = files_.find(request.route);
            if (file != files_.end()) return file->second;
        }
        // Counted down before the token is looked at, so a request without a token uses one up as
        // well.
        if (rejections_ > 0) {
            --rejections_;
            return FakeAnswer::nestedError(401, "unauthorized", "token rejected", "fake-request");
        }
        const auto token = request.bearerToken();
        // An empty set accepts any token, but there still has to be one.
        if (!token || (!acceptedTokens_.empty() && !acceptedTokens_.contains(*token))) {
            return FakeAnswer::nestedError(401, "unauthorized", "token rejected", "fake-request");
        }
        // A queued answer takes the place of the route, so a job submission answered from here
        // creates no job.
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
    // Reached only when no exact route matched, so a test can override the polls of one job by
    // registering its full path. pollJob() locks mutex_ itself and so has to be called outside the
    // block above.
    constexpr std::string_view jobs = "v1/jobs/";
    if (request.method == "GET" && request.route.rfind(jobs, 0) == 0) {
        return pollJob(request.route.substr(jobs.size()));
    }
    return FakeAnswer::nestedError(404, "not_found", "no such route", "fake-request");
}

// Splits the raw target instead of using httplib's decoded path, so that the route stays
// percent-encoded. With the prefix "/api", "/api/v1/usage?x=1" gives the route "v1/usage" and the
// query "x=1".
void FakeOrvoService::handle(const httplib::Request& raw, httplib::Response& response) {
    FakeRequest request;
    request.method = raw.method;
    std::string_view target = raw.target;
    const auto question = target.find('?');
    std::string_view path = target.substr(0, question);
    if (question != std::string_view::npos)
        request.query = std::string(target.substr(question + 1));
    // The added slash keeps "/apiv1/me" from matching the prefix "/api"; with an empty prefix it
    // is just the leading slash. Requests turned away here do not reach respond() and are not
    // recorded.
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

// httplib calls the content providers after this method has returned and `answer` is gone, so the
// lambdas that need the body hold their own copy.
void FakeOrvoService::deliver(const FakeAnswer& answer, httplib::Response& response) {
    using Delivery = FakeAnswer::Delivery;
    // Blocks this server thread before anything is set on the response, so the client does not
    // even see the status line until the wait ends.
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
                    // A zero-length chunk marks the end of a chunked body, so an empty body writes
                    // nothing and leaves the ending to done().
                    if (!body.empty()) sink.write(body.data(), body.size());
                    sink.done();
                    return true;
                });
            return;
        case Delivery::stallAfterHead:
            // Announces one byte more than the body has, 3 for "{}", so that even an empty body
            // leaves the client something to wait for. No byte is written, and returning false
            // then breaks off the transfer.
            response.set_content_provider(answer.body.size() + 1, answer.contentType.c_str(),
                                          [this](std::size_t, std::size_t, httplib::DataSink&) {
                                              waitForRelease();
                                              return false;
                                          });
            return;
        case Delivery::stallPartWay:
            response.set_content_provider(
                answer.body.size(), answer.contentType.c_str(),
                [this, body = answer.body, stallAt = std::min(answer.stallAt, answer.body.size())](
                    std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // With a 10-byte body and stallAt 4, the head announces 10, the first call
                    // writes 4 bytes and the next, at offset 4, waits and then aborts. stallAt is
                    // capped at the body size, so a larger value sends the whole body without a
                    // stall.
                    if (offset < stallAt) {
                        return sink.write(body.data() + offset, stallAt - offset);
                    }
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
                            // Serves as both the 10 ms pause and the check for release. A release
                            // ends the answer without counting it as dropped.
                            if (releasedChanged_.wait_for(lock, std::chrono::milliseconds(10),
                                                          [this] { return released_; })) {
                                return false;
                            }
                        }
                        // A failed write is how a departed client is noticed, and it may take
                        // several writes to show. The lock above is out of scope by now, so a slow
                        // write does not block other requests and the count below can lock again.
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
