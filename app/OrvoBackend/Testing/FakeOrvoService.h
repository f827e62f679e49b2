#pragma once
// The Orvo service as tests meet it: an HTTP server on 127.0.0.1 (plain, or
// TLS with a self-signed certificate) below an optional path prefix. It
// records every request, checks bearer tokens, can reject the next requests
// with 401, answers scripted answers (every error envelope, Retry-After,
// X-Request-Id, stalls and held answers) and the routes tests register, and
// has the health route. Tests of later features add their routes with
// route(); nothing here knows a feature.

#include "OrvoBackend/API/AccountRecords.h"
#include "OrvoBackend/API/ModelBundleManifest.h"

#include "Http/testing/LoopbackServer.h"
#include "testing/TemporaryFolder.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OrvoBackend::Testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct FakeRequest {
    std::string method;
    // Below the prefix, without the leading "/" and still percent-encoded:
    // "v1/me", "v1/jobs/0af3".
    std::string route;
    // The query as sent, "" when none.
    std::string query;
    HeaderList headers;
    std::string body;

    // The first value of a header; names compare without regard to case.
    std::optional<std::string> header(std::string_view name) const;
    // The token of "Authorization: Bearer <token>".
    std::optional<std::string> bearerToken() const;
};

struct FakeAnswer {
    enum class Delivery {
        whole,
        // The body in chunked encoding, so its length is not announced.
        chunked,
        // The head goes out, then nothing until the test releases the service.
        stallAfterHead,
        // Nothing goes out until the test releases the service; then the answer.
        holdUntilReleased,
        // The head, then a space every few milliseconds until the client goes
        // away (counted in droppedConnections()) or the service is released.
        trickleUntilDropped,
        // The head announcing the whole body and its first `stallAt` bytes,
        // then nothing until the test releases the service.
        stallPartWay,
    };

    int status = 200;
    std::string body = "{}";
    std::string contentType = "application/json";
    HeaderList headers;
    Delivery delivery = Delivery::whole;
    std::size_t stallAt = 0;  // for stallPartWay

    static FakeAnswer json(int status, std::string body);
    // {"error":{"code":…,"message":…,"request_id":…}}; a null request id when none.
    static FakeAnswer nestedError(int status, const std::string& code,
                                  const std::string& message = "failed",
                                  std::optional<std::string> requestID = std::nullopt);
    // {"error":code} or {"error":code,"message":message}.
    static FakeAnswer flatError(int status, const std::string& code,
                                std::optional<std::string> message = std::nullopt);
    FakeAnswer& withHeader(std::string name, std::string value);
    FakeAnswer& delivered(Delivery how);
};

class FakeOrvoService {
  public:
    struct Options {
        // "" or a path such as "/api"; the base URL ends with it.
        std::string prefix;
        bool tls = false;
    };

    using Handler = std::function<FakeAnswer(const FakeRequest&)>;

    FakeOrvoService();
    explicit FakeOrvoService(Options options);
    ~FakeOrvoService();
    FakeOrvoService(const FakeOrvoService&) = delete;
    FakeOrvoService& operator=(const FakeOrvoService&) = delete;

    // "http://127.0.0.1:<port>" followed by the prefix ("https" with TLS).
    std::string baseURL() const;
    int port() const;

    // Answers requests to `route` (exact, no query) with `method`. A later
    // registration of the same pair replaces the earlier one.
    void route(const std::string& method, const std::string& route, Handler handler);
    void answer(const std::string& method, const std::string& route, FakeAnswer answer);
    // One-shot answers for whatever authenticated request comes next, in order,
    // before any route.
    void enqueue(FakeAnswer answer);

    // Only requests carrying one of these bearer tokens pass; any token at all
    // passes while none is set. Others get a nested 401 "unauthorized".
    void acceptTokens(std::set<std::string> tokens);
    // The next `count` authenticated requests get 401 whatever their token.
    void rejectNext(std::size_t count);
    // The status of "health" (GET, no token needed); 200 by default.
    void setHealth(FakeAnswer answer);

    // GET "v1/regions" (no token needed): this answer; 404 until one is set.
    void setRegions(FakeAnswer answer);
    // GET "regions/<id>/health" (no token needed), where a routing transport
    // sends a region's host: this answer, else 200. Each probe takes a few
    // milliseconds so that overlapping probes show.
    void setRegionHealth(const std::string& id, FakeAnswer answer);
    // The most region probes that were answered at the same time.
    std::size_t maxConcurrentProbes() const;

    // The state behind the account routes: GET and PATCH "v1/me" (a body
    // that is not a profile update gets 400) and GET "v1/usage".
    void setProfile(API::Me profile);
    API::Me profile() const;
    void setUsage(API::Usage usage);
    // GET "v1/app/model-bundles?bundle_id=…&platform=…": the manifest with
    // its ETag, 304 when If-None-Match names that ETag, 404 for other bundles.
    void setModelBundle(const std::string& bundleID, const std::string& platform,
                        API::ModelBundleManifest manifest, std::optional<std::string> etag);
    // GET "<route>" needing no token, as a file download goes out: this
    // answer (a file's bytes, or an error). Recorded like every request.
    void setFile(const std::string& route, FakeAnswer answer);

    // Jobs. POST "v1/jobs" takes {"path":"/<route>","body":…}: the AI route's
    // handler answers the inner request at once (its route and body in the
    // FakeRequest) and the answer is stored under a new job id. GET
    // "v1/jobs/<id>" plays the job's poll script, then answers "done" with
    // the stored answer. Every AI route has a default handler that decodes
    // the request as its record (else a stored 400), applies the service's
    // limits (a stored 413) and answers a canned record citing the
    // request's first line id.
    using AIHandler = std::function<FakeAnswer(const FakeRequest& inner)>;
    void aiRoute(const std::string& route, AIHandler handler);
    // The poll answers the next submitted job gives before it is done.
    void scriptNextJob(std::vector<FakeAnswer> polls);
    // Until releaseJobs(), every poll answers "running".
    void holdJobs();
    void releaseJobs();

    struct SubmittedJob {
        std::string id;
        std::string route;
        std::string body;  // the inner request as sent
        std::string idempotencyKey;
        std::size_t polls = 0;
    };
    std::vector<SubmittedJob> jobs() const;

    // {"status":"running"}, and a "done" record around a stored answer.
    static FakeAnswer runningJob();
    static FakeAnswer doneJob(const FakeAnswer& stored);

    // The decoded value of a query parameter of a request.
    static std::optional<std::string> queryValue(const FakeRequest& request, std::string_view name);

    std::vector<FakeRequest> requests() const;
    std::size_t requestCount() const;
    // Requests to one route, in arrival order.
    std::vector<FakeRequest> requestsTo(const std::string& route) const;
    std::size_t droppedConnections() const;

    // Lets stalled and held answers go on (for good: later ones are not held).
    void release();

  private:
    void installAccountRoutes();
    void installJobRoutes();
    FakeAnswer submitJob(const FakeRequest& request);
    FakeAnswer pollJob(const std::string& id);
    FakeAnswer respond(const FakeRequest& request);
    // An answer of the unauthenticated region routes, if the request is one.
    std::optional<FakeAnswer> regionAnswer(const FakeRequest& request);
    void deliver(const FakeAnswer& answer, httplib::Response& response);
    void handle(const httplib::Request& request, httplib::Response& response);
    bool waitForRelease();

    Options options_;
    std::unique_ptr<platform::testing::TemporaryFolder> certificateFolder_;
    std::unique_ptr<platform::http::testing::LoopbackServer> server_;

    mutable std::mutex mutex_;
    std::condition_variable releasedChanged_;
    bool released_ = false;
    std::vector<FakeRequest> requests_;
    std::map<std::pair<std::string, std::string>, Handler> routes_;
    std::deque<FakeAnswer> queued_;
    std::set<std::string> acceptedTokens_;
    std::size_t rejections_ = 0;
    FakeAnswer health_;
    std::size_t dropped_ = 0;
    API::Me profile_;
    API::Usage usage_;
    struct Bundle {
        API::ModelBundleManifest manifest;
        std::optional<std::string> etag;
    };
    std::map<std::pair<std::string, std::string>, Bundle> bundles_;
    std::map<std::string, FakeAnswer> files_;
    struct Job {
        SubmittedJob submitted;
        std::deque<FakeAnswer> script;
        FakeAnswer stored;
    };
    std::vector<Job> jobs_;
    std::map<std::string, AIHandler> aiRoutes_;
    std::optional<std::vector<FakeAnswer>> nextScript_;
    std::optional<FakeAnswer> regions_;
    std::map<std::string, FakeAnswer> regionHealth_;
    std::size_t probesInFlight_ = 0;
    std::size_t maxProbesInFlight_ = 0;
    bool jobsHeld_ = false;
};

}  // namespace OrvoBackend::Testing
