/*
 * Classifies failed HTTP exchanges and words them for the user. The constructors choose the user's
 * sentence from the kind, pass the caller's message on beside it, and keep the curl code and proxy
 * status. Both proxy texts are built on one helper, so they name the same cause and status.
 * lostConnection later judges the stored kind and curl code together.
 */
#include "Http/HttpError.h"

#include <curl/curl.h>

namespace platform::http {

namespace {

std::string userText(HttpError::Kind kind, long proxyStatus) {
    switch (kind) {
        case HttpError::Kind::proxyRefused:
            return proxyRefusalText(proxyStatus);
        case HttpError::Kind::timedOut:
            return "The server stopped responding.";
        case HttpError::Kind::connectionFailed:
            return "The server could not be reached.";
        case HttpError::Kind::untrustedCertificate:
            return "The server\u2019s certificate is not trusted.";
        case HttpError::Kind::transferFailed:
            return "The connection to the server was interrupted.";
        // Shared by invalidUrl, insecureUrl, invalidRequest and tooManyRedirects; a new kind also
        // lands here until it gets its own case.
        default:
            return "The request could not be sent.";
    }
}

}  // namespace

// Stores 0 as the proxy status, so a proxy refusal has to come from the factory below or its text
// would say "HTTP 0".
HttpError::HttpError(Kind kind, const std::string& message, int curlCode)
    : HttpError(kind, message, curlCode, 0) {}

// The base class is built before the members, so userText takes the parameters and not kind_ or
// proxyStatus_.
HttpError::HttpError(Kind kind, const std::string& message, int curlCode, long proxyStatus)
    : Error(message, userText(kind, proxyStatus)),
      kind_(kind),
      curlCode_(curlCode),
      proxyStatus_(proxyStatus) {}

HttpError HttpError::proxyRefused(const std::string& message, long proxyStatus, int curlCode) {
    return HttpError(Kind::proxyRefused, message, curlCode, proxyStatus);
}

bool HttpError::lostConnection() const {
    // The kind decides first: CURLE_RECV_ERROR under timedOut, for example, does not count as a
    // lost connection.
    if (kind_ != Kind::transferFailed) return false;
    switch (curlCode_) {
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return true;
        default:
            return false;
    }
}

std::string_view rawValue(HttpError::Kind kind) {
    switch (kind) {
        case HttpError::Kind::invalidUrl:
            return "invalidUrl";
        case HttpError::Kind::insecureUrl:
            return "insecureUrl";
        case HttpError::Kind::invalidRequest:
            return "invalidRequest";
        case HttpError::Kind::tooManyRedirects:
            return "tooManyRedirects";
        case HttpError::Kind::timedOut:
            return "timedOut";
        case HttpError::Kind::connectionFailed:
            return "connectionFailed";
        case HttpError::Kind::untrustedCertificate:
            return "untrustedCertificate";
        case HttpError::Kind::transferFailed:
            return "transferFailed";
        case HttpError::Kind::proxyRefused:
            return "proxyRefused";
    }
    return "unknown";
}

namespace {

// What the proxy did, with its status: "asks for a password (HTTP 407)".
std::string proxyRefusal(long proxyStatus) {
    // 407 means the proxy wants credentials; another status, such as 403, gives "refused the
    // connection (HTTP 403)".
    return std::string(proxyStatus == 407 ? "asks for a password" : "refused the connection") +
           " (HTTP " + std::to_string(proxyStatus) + ")";
}

}  // namespace

std::string proxyRefusalReason(long proxyStatus) {
    return "the proxy " + proxyRefusal(proxyStatus);
}

std::string proxyRefusalText(long proxyStatus) {
    return "Orvo can\u2019t get through this computer\u2019s proxy: it " +
           proxyRefusal(proxyStatus) + ". Check the proxy settings, then try again.";
}

}  // namespace platform::http
