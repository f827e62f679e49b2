#pragma once
// The authenticated client of the Orvo service. Every operation sends the
// signed-in user's bearer token, renews it once after the service rejects it,
// logs each exchange, and fails only with OrvoAPIError. It keeps no mutable
// state, so one instance serves every task of the app.

#include "OrvoBackend/API/APIError.h"
#include "OrvoBackend/API/HTTP.h"
#include "OrvoBackend/Auth/AccessTokenProvider.h"

#include "Http/Response.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoBackend::API {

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

    const std::string& baseURL() const { return baseURL_; }

  private:
    friend struct OrvoAPIClientTesting;

    // One request to a route (already percent-encoded, no leading "/",
    // optionally with "?" and an encoded query): at most two exchanges, the
    // second only after a 401 with a renewed token. Returns 2xx answers, and a
    // 304 when `ifNoneMatch` was given; everything else throws.
    QCoro::Task<platform::http::Response> perform(std::string method, std::string path,
                                                  std::optional<std::string> body, double timeout,
                                                  std::optional<std::string> ifMatch,
                                                  std::optional<std::string> ifNoneMatch,
                                                  HeaderFields headers, std::stop_token stop);

    platform::http::Request buildRequest(const std::string& url, const std::string& method,
                                         const std::optional<std::string>& body, double timeout,
                                         const std::optional<std::string>& ifMatch,
                                         const std::optional<std::string>& ifNoneMatch,
                                         const HeaderFields& headers,
                                         const std::string& token) const;

    std::string baseURL_;
    std::shared_ptr<Auth::AccessTokenProvider> tokens_;
    OrvoRuntime::MainExecutor& executor_;
    std::shared_ptr<HTTPTransport> transport_;
    WallClock wallClock_;
};

// The "X-Request-Id" as it may appear in a log line: its leading visible
// ASCII characters, at most 64; "-" when that leaves nothing.
std::string loggableRequestID(const std::optional<std::string>& requestID);

}  // namespace OrvoBackend::API
