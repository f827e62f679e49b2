#pragma once
// The authenticated client of the Orvo service. Every operation sends the
// signed-in user's bearer token, renews it once after the service rejects it,
// logs each exchange, and fails only with OrvoAPIError. It keeps no mutable
// state, so one instance serves every task of the app.

#include "OrvoBackend/API/APIError.h"
#include "OrvoBackend/API/AccountRecords.h"
#include "OrvoBackend/API/AgentRecords.h"
#include "OrvoBackend/API/ChatRecords.h"
#include "OrvoBackend/API/ExtractRecords.h"
#include "OrvoBackend/API/HTTP.h"
#include "OrvoBackend/API/LiveSummaryRecords.h"
#include "OrvoBackend/API/ModelBundleManifest.h"
#include "OrvoBackend/API/SummaryEditRecords.h"
#include "OrvoBackend/API/SummaryRecords.h"
#include "OrvoBackend/API/WebSummaryRecords.h"
#include "OrvoBackend/Auth/AccessTokenProvider.h"

#include "Http/Response.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoBackend::API {

// A decoded answer and the "ETag" it came with.
template <class T>
struct Versioned {
    T value;
    std::optional<std::string> etag;

    bool operator==(const Versioned&) const = default;
};

class OrvoAPIClient {
  public:
    struct Timeouts {
        // The whole of one server job.
        static constexpr double insights = 310;
        // Each account, usage and model-bundle request, and each exchange of a job.
        static constexpr double account = 20;
        static constexpr double health = 10;
    };

    // Seconds since 1970; read when an answer's Retry-After is a date.
    using WallClock = std::function<double()>;
    static double systemWallClock();

    using HeaderFields = std::vector<std::pair<std::string, std::string>>;

    // Without a transport the client builds the platform one on `executor`.
    // Elapsed times come from the executor's continuous clock.
    OrvoAPIClient(std::string baseURL, std::shared_ptr<Auth::AccessTokenProvider> tokens,
                  OrvoRuntime::MainExecutor& executor,
                  std::shared_ptr<HTTPTransport> transport = nullptr,
                  WallClock wallClock = systemWallClock);

    struct ModelBundleFetch {
        // Present exactly when the service sent a new manifest.
        std::optional<ModelBundleManifest> manifest;
        std::optional<std::string> etag;
        bool notModified = false;

        bool operator==(const ModelBundleFetch&) const = default;
    };

    const std::string& baseURL() const { return baseURL_; }

    QCoro::Task<Me> me(std::stop_token stop = {});
    QCoro::Task<Me> updateMe(MeUpdate update, std::stop_token stop = {});
    QCoro::Task<Usage> usage(std::stop_token stop = {});
    // True only for a 200 from "health"; no token is sent, nothing is logged,
    // the body is not read, and every failure is false.
    QCoro::Task<bool> health(std::stop_token stop = {});
    // With the ETag of the manifest the caller holds, a 304 comes back as
    // notModified without a manifest.
    QCoro::Task<ModelBundleFetch> modelBundle(std::string bundleID, std::string platform,
                                              std::optional<std::string> etag,
                                              std::stop_token stop = {});

    // The AI requests: each checks its request, then runs it as a job on the
    // service (submitted, then polled until the stored answer is there).
    QCoro::Task<SummaryResponse> createSummary(SummaryRequest request, std::stop_token stop = {});
    QCoro::Task<WebSummaryResponse> createWebSummary(WebSummaryRequest request,
                                                     std::stop_token stop = {});
    // Edit rules broken: invalidResponse(400), though nothing was sent.
    QCoro::Task<WebEditResponse> editWebSummary(WebSummaryRequest request,
                                                std::stop_token stop = {});
    QCoro::Task<SummaryEditResponse> editSummary(SummaryEditRequest request,
                                                 std::stop_token stop = {});
    // The edit rules those two refuse by, so a caller can tell its own
    // refusal (nothing sent) from a failure of the service.
    static bool acceptsWebEdit(const WebSummaryRequest& request);
    static bool acceptsSummaryEdit(const SummaryEditRequest& request);
    QCoro::Task<ChatResponse> chat(ChatRequest request, std::stop_token stop = {});
    QCoro::Task<LiveSummaryResponse> updateLiveSummary(LiveSummaryRequest request,
                                                       std::stop_token stop = {});
    QCoro::Task<ExtractResponse> extract(ExtractRequest request, std::stop_token stop = {});
    QCoro::Task<AgentStepResponse> agentStep(AgentStepRequest request, std::stop_token stop = {});
    // "(kind) text" of a JPEG picture; a picture without text is
    // invalidResponse(200).
    QCoro::Task<std::string> describePicture(std::vector<std::uint8_t> jpeg, std::string name,
                                             std::stop_token stop = {});

  private:
    friend struct OrvoAPIClientTesting;

    // One poll: finished with the response, not finished (neither set), or
    // failed with an error.
    template <class Response>
    struct PollOutcome {
        std::optional<Response> response;
        std::optional<OrvoAPIError> failure;
    };

    template <class Response, class Request>
    QCoro::Task<Response> runJob(std::string route, Request request, std::stop_token stop);
    // The polls of an accepted job until it is done, fails or is stopped.
    template <class Response>
    QCoro::Task<Response> pollUntilDone(std::string jobID, std::string route, std::stop_token stop);
    template <class Response>
    QCoro::Task<PollOutcome<Response>> pollJob(std::string jobID, std::string route,
                                               std::stop_token stop);

    // One request, written with designated initializers so that the three
    // optional texts cannot trade places unseen. A coroutine names the
    // record before its co_await: g++ 12 destroys a braced temporary of a
    // co_await expression twice.
    struct Call {
        std::string method;
        // Already percent-encoded, no leading "/", optionally with "?" and an
        // encoded query.
        std::string path;
        std::optional<std::string> body = std::nullopt;
        double timeout = Timeouts::account;
        std::optional<std::string> ifMatch = std::nullopt;
        std::optional<std::string> ifNoneMatch = std::nullopt;
        HeaderFields headers = {};
    };

    // At most two exchanges, the second only after a 401 with a renewed
    // token. Returns 2xx answers, and a 304 when `ifNoneMatch` was given;
    // everything else throws.
    QCoro::Task<platform::http::Response> perform(Call call, std::stop_token stop);

    // One exchange of a body record, as Call but with the record still to
    // encode; sent with no "If-None-Match" and no extra headers.
    template <class Body>
    struct RecordCall {
        std::string method;
        std::string path;
        std::optional<Body> body = std::nullopt;
        double timeout = Timeouts::account;
        std::optional<std::string> ifMatch = std::nullopt;
        // The most bytes the encoded body may have.
        std::int64_t bodyLimit = 0;
    };

    // One exchange decoded as Response, with the body record encoded and
    // capped at `bodyLimit` bytes first. An answer that does not decode is
    // invalidResponse with its status, after an error log line.
    template <class Response, class Body = MeUpdate>
    QCoro::Task<Versioned<Response>> send(RecordCall<Body> call, std::stop_token stop);

    platform::http::Request buildRequest(const std::string& url, const Call& call,
                                         const std::string& token) const;

    std::string baseURL_;
    std::shared_ptr<Auth::AccessTokenProvider> tokens_;
    OrvoRuntime::MainExecutor& executor_;
    std::shared_ptr<HTTPTransport> transport_;
    WallClock wallClock_;
};

// A request record as compact JSON, refused before sending when it cannot be
// encoded (fieldInvalid "body") or is larger than `limit` bytes.
template <class Record>
std::string encodedBody(const Record& record, std::int64_t limit);

// Every byte outside RFC 3986's unreserved characters as upper-case %XX.
std::string percentEncodedQueryComponent(std::string_view text);

// The "X-Request-Id" as it may appear in a log line: its leading visible
// ASCII characters, at most 64; "-" when that leaves nothing.
std::string loggableRequestID(const std::optional<std::string>& requestID);

}  // namespace OrvoBackend::API

#include "OrvoBackend/API/WireJSON.h"

namespace OrvoBackend::API {

template <class Record>
std::string encodedBody(const Record& record, std::int64_t limit) {
    std::string bytes;
    try {
        bytes = encode(record);
    } catch (const std::exception&) {
        throw OrvoAPIError::requestTooLarge(RequestLimits::Violation::fieldInvalid("body"));
    }
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (size > limit) {
        throw OrvoAPIError::requestTooLarge(RequestLimits::Violation::bodyTooLarge(size, limit));
    }
    return bytes;
}

}  // namespace OrvoBackend::API
