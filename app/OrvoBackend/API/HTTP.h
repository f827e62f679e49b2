#pragma once
// One HTTPS exchange with the service (or the sign-in service) and the two
// loggers of the backend package. Every failure of an exchange is thrown as a
// TransportError carrying one of the failure kinds the client maps.

#include "OrvoBackend/API/Routes.h"

#include "Error/Error.h"
#include "Http/Client.h"
#include "Http/HttpError.h"
#include "Http/Request.h"
#include "Http/Response.h"
#include "Log/Log.h"

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoBackend::API {

class TransportError : public platform::Error {
  public:
    explicit TransportError(TransportFailure failure);
    const TransportFailure& failure() const { return failure_; }

  private:
    TransportFailure failure_;
};

class HTTPTransport {
  public:
    using Failure = TransportFailure;

    virtual ~HTTPTransport() = default;

    // The final answer of any status; throws TransportError. A fired stop
    // token ends the exchange with `cancelled`.
    virtual QCoro::Task<platform::http::Response> send(platform::http::Request request,
                                                       std::stop_token stop = {}) = 0;
    // The answer's status and header fields only; the body is left unread
    // where the transport can stop at the head.
    virtual QCoro::Task<platform::http::ResponseHead> sendForHead(platform::http::Request request,
                                                                  std::stop_token stop = {});
};

// The transport of the app: the platform client on a background thread of
// the executor. It never follows a redirect (a 3xx reaches the caller's error
// mapping), limits each exchange to 330 s in all, and refuses a body larger
// than 16 MiB with `other(-1103)`. The request's idle time-out is its own.
class PlatformHTTPTransport final : public HTTPTransport {
  public:
    static constexpr double resourceTimeout = 330;
    static constexpr std::size_t maxBodyBytes = 16 * 1024 * 1024;

    explicit PlatformHTTPTransport(OrvoRuntime::MainExecutor& executor,
                                   std::size_t bodyLimit = maxBodyBytes);

    QCoro::Task<platform::http::Response> send(platform::http::Request request,
                                               std::stop_token stop = {}) override;
    QCoro::Task<platform::http::ResponseHead> sendForHead(platform::http::Request request,
                                                          std::stop_token stop = {}) override;

  private:
    template <class Result, class Exchange>
    QCoro::Task<Result> exchange(Exchange work, std::stop_token stop);

    OrvoRuntime::MainExecutor& executor_;
    std::shared_ptr<const platform::http::Client> client_;
    std::size_t bodyLimit_;
};

// The codes of the failures that carry one (the URL-loading codes the
// service's other clients report too).
namespace TransportCode {
inline constexpr std::int64_t unknown = -1;
inline constexpr std::int64_t badURL = -1000;
inline constexpr std::int64_t badServerResponse = -1011;
inline constexpr std::int64_t appTransportSecurity = -1022;
inline constexpr std::int64_t dataLengthExceedsMaximum = -1103;
}  // namespace TransportCode

// A failure of the platform client as a transport failure.
TransportFailure classify(const platform::http::HttpError& error);

struct Log {
    // Requests to the service.
    static const platform::Logger& api();
    // Sign-in and token requests.
    static const platform::Logger& auth();
};

}  // namespace OrvoBackend::API
