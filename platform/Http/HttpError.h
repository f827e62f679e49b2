#pragma once
// The HTTP client's one error type. Messages name the host at most, never a
// full URL (signed download links carry secrets in their query).

#include "Error/Error.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::http {

class HttpError : public Error {
  public:
    enum class Kind {
        // The URL does not parse, or names no host.
        invalidUrl,
        // Not https, and not plain http to a loopback address.
        insecureUrl,
        // A method or header that cannot be sent as given (line breaks in a
        // value would smuggle extra headers).
        invalidRequest,
        // More redirects than the request allows.
        tooManyRedirects,
        // Nothing arrived for the idle time-out, or the total time-out passed.
        timedOut,
        // Name resolution, connection or TLS set-up failed.
        connectionFailed,
        // The server's certificate did not verify (unknown issuer, self-signed,
        // expired, wrong name).
        untrustedCertificate,
        // The connection broke or the server sent something that is not HTTP.
        transferFailed,
        // The proxy answered the tunnel's CONNECT with a status that is not
        // 2xx (407: it wants a password); the server was never reached.
        proxyRefused,
    };

    // curlCode: the libcurl result behind the failure, 0 when the client
    // itself refused or failed.
    HttpError(Kind kind, const std::string& message, int curlCode = 0);
    // A proxyRefused error with the proxy's status.
    static HttpError proxyRefused(const std::string& message, long proxyStatus, int curlCode = 0);

    Kind kind() const { return kind_; }
    int curlCode() const { return curlCode_; }
    // The proxy's answer to CONNECT of a proxyRefused error; 0 otherwise.
    long proxyStatus() const { return proxyStatus_; }
    // A transfer failure after the connection was made: the peer closed it,
    // sending or receiving broke, or an HTTP/2 stream was reset.
    bool lostConnection() const;

  private:
    HttpError(Kind kind, const std::string& message, int curlCode, long proxyStatus);

    Kind kind_;
    int curlCode_;
    long proxyStatus_ = 0;
};

std::string_view rawValue(HttpError::Kind kind);

// What a proxy's refusal of the tunnel means, in a few words: "the proxy asks
// for a password (HTTP 407)" or "the proxy refused the connection (HTTP n)".
std::string proxyRefusalReason(long proxyStatus);
// The sentence the user reads for it, the same wherever the app tells it.
std::string proxyRefusalText(long proxyStatus);

}  // namespace platform::http
