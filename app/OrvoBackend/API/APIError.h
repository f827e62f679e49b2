#pragma once
// The one error of every service client operation: the service's error
// payload, the mapping of a non-success answer (status, body, headers) to a
// case, the Retry-After reading, which failures are worth retrying, and the
// sentence the user sees for each case.

#include "OrvoBackend/API/RequestLimits.h"
#include "OrvoBackend/API/WireJSONFwd.h"

#include "Error/Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::http {
class Headers;
}

namespace OrvoBackend::API {

struct ServerError {
    std::string code;       // e.g. "rate_limited"
    std::string message;    // the service's own words; never shown by this layer
    std::string requestID;  // empty when there is none

    static ServerError read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const ServerError&) const = default;
};

class OrvoAPIError : public platform::Error {
  public:
    enum class Case {
        badRequest,
        unauthorized,
        budgetExceeded,
        forbidden,
        notFound,
        conflict,
        payloadTooLarge,
        rateLimited,
        invalidModelOutput,
        providerError,
        providerTimeout,
        serviceUnavailable,
        internalError,
        unexpected,
        requestTooLarge,
        notSignedIn,
        aiDisabled,
        emptyTranscript,
        offline,
        timedOut,
        cancelled,
        invalidResponse,
        transport,
    };

    // A case without payload, or with an optional server error only.
    explicit OrvoAPIError(Case errorCase, std::optional<ServerError> serverError = std::nullopt);
    static OrvoAPIError rateLimited(std::optional<double> retryAfter,
                                    std::optional<ServerError> serverError);
    static OrvoAPIError unexpected(std::int64_t status, std::optional<ServerError> serverError);
    static OrvoAPIError requestTooLarge(RequestLimits::Violation violation);
    static OrvoAPIError invalidResponse(std::int64_t status);
    static OrvoAPIError transport(std::int64_t code);
    // A `transport` failure where the proxy refused the tunnel with `status`.
    static OrvoAPIError proxyRefused(std::int64_t status);

    // Never fails: a body in neither error form falls back to the status.
    static OrvoAPIError from(long status, std::string_view body,
                             const platform::http::Headers& headers, double now);
    static std::string defaultCode(long status);
    // Seconds to wait: a non-negative number, or the time to an HTTP date
    // (0 when it has passed); none when absent or unreadable.
    static std::optional<double> retryAfter(const platform::http::Headers& headers, double now);

    Case errorCase() const { return case_; }
    const std::optional<ServerError>& serverError() const { return serverError_; }
    std::optional<std::string> requestID() const;
    std::optional<double> retryAfterSeconds() const { return retryAfter_; }
    // The HTTP status of `unexpected` and `invalidResponse`, the URL-error
    // code of `transport`.
    std::optional<std::int64_t> number() const { return number_; }
    const std::optional<RequestLimits::Violation>& violation() const { return violation_; }
    // The proxy's status of a `transport` failure the proxy refused.
    std::optional<std::int64_t> proxyStatus() const { return proxyStatus_; }

    bool isTransient() const;
    std::string userDescription() const override;

    // Whether the service had already accepted the request as a job when
    // this ended it: the request reached the service whatever the case
    // says, even `offline` or `cancelled`. Not part of equality, which is
    // about what went wrong.
    bool jobAccepted() const { return jobAccepted_; }
    void markJobAccepted() { jobAccepted_ = true; }

    bool operator==(const OrvoAPIError& other) const;

  private:
    static std::string logText(Case errorCase);

    Case case_;
    std::optional<ServerError> serverError_;
    std::optional<double> retryAfter_;
    std::optional<std::int64_t> number_;
    std::optional<RequestLimits::Violation> violation_;
    std::optional<std::int64_t> proxyStatus_;
    bool jobAccepted_ = false;
};

std::string_view caseName(OrvoAPIError::Case errorCase);

}  // namespace OrvoBackend::API
