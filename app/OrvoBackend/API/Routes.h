#pragma once
// Where a route of the service lives, and how one failed exchange becomes a
// service error.

#include "OrvoBackend/API/APIError.h"
#include "OrvoBackend/Auth/AuthError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace OrvoBackend::API {

// The route ("v1/me", "v1/app/model-bundles?bundle_id=…", already
// percent-encoded, no leading "/") below the base URL: the base path without
// one trailing "/", then "/" and the route's path; a query in the route
// replaces the base URL's, else the base URL's query stays. None when the
// base URL does not parse.
std::optional<std::string> routeURL(std::string_view baseURL, std::string_view route);

// The failure of one exchange with the service.
struct TransportFailure {
    enum class Kind { offline, untrustedCertificate, timedOut, cancelled, proxyRefused, other };

    Kind kind = Kind::other;
    // for `other`: the URL-loading error code, -1 when none; for
    // `proxyRefused`: the proxy's status
    std::int64_t code = -1;

    static TransportFailure offline() { return {Kind::offline, 0}; }
    static TransportFailure untrustedCertificate() { return {Kind::untrustedCertificate, 0}; }
    static TransportFailure timedOut() { return {Kind::timedOut, 0}; }
    static TransportFailure cancelled() { return {Kind::cancelled, 0}; }
    static TransportFailure proxyRefused(std::int64_t status) {
        return {Kind::proxyRefused, status};
    }
    static TransportFailure other(std::int64_t code) { return {Kind::other, code}; }

    bool operator==(const TransportFailure&) const = default;
};

// The code of a server certificate the system does not accept.
inline constexpr std::int64_t serverCertificateUntrusted = -1202;

OrvoAPIError errorForTransportFailure(const TransportFailure& failure);

// A failure to get an access token: a token service failing with 500 or more
// is the service being unavailable, offline stays offline, an untrusted
// certificate is that transport failure, and everything else means the user
// is not signed in.
OrvoAPIError errorForAuthFailure(const Auth::AuthError& failure);

}  // namespace OrvoBackend::API
