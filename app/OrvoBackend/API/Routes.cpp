/*
 * Builds the address of a route below a configurable base URL, and maps two families of
 * lower-level failure, transport and sign-in, onto the one error type that the service's callers
 * handle. The functions keep no state. Both mappings turn an untrusted certificate into the same
 * transport code, so later code can recognise it whichever way it arose.
 */
#include "OrvoBackend/API/Routes.h"

namespace OrvoBackend::API {

// With a base path of "/api/" and a base query of "a=1", the route "v1/me" ends as
// "/api/v1/me?a=1", while "v1/me?b=2" ends as "/api/v1/me?b=2". The two queries are never merged.
std::optional<std::string> routeURL(std::string_view baseURL, std::string_view route) {
    // scheme://authority[/path][?query][#fragment]
    const auto schemeEnd = baseURL.find("://");
    // A separator at position 0 means the scheme is empty.
    if (schemeEnd == std::string_view::npos || schemeEnd == 0) return std::nullopt;
    const auto authorityStart = schemeEnd + 3;
    auto rest = baseURL.substr(authorityStart);
    // The fragment is cut off before the path is looked for, because it may itself contain "/" or
    // "?".
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        rest = rest.substr(0, hash);
    }
    // The query may follow the authority directly, without a path. If neither sign is found, the
    // authority is all that is left.
    const auto pathStart = rest.find_first_of("/?");
    const std::string_view authority = rest.substr(0, pathStart);
    if (authority.empty()) return std::nullopt;
    std::string_view path, query;
    bool hasQuery = false;
    if (pathStart != std::string_view::npos) {
        std::string_view tail = rest.substr(pathStart);
        const auto question = tail.find('?');
        path = tail.substr(0, question);
        if (question != std::string_view::npos) {
            query = tail.substr(question + 1);
            hasQuery = true;
        }
    }
    // A path of just "/" becomes empty here, so the slash added below is not doubled.
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);

    std::string_view routePath = route, routeQuery;
    bool routeHasQuery = false;
    if (const auto question = route.find('?'); question != std::string_view::npos) {
        routePath = route.substr(0, question);
        routeQuery = route.substr(question + 1);
        // A route that ends in a bare "?" counts as having no query, so the base query still
        // applies.
        routeHasQuery = !routeQuery.empty();
    }

    std::string url(baseURL.substr(0, authorityStart));
    url += authority;
    url += path;
    url += "/";
    url += routePath;
    if (routeHasQuery) {
        url += "?";
        url += routeQuery;
    } else if (hasQuery) {
        url += "?";
        url += query;
    }
    return url;
}

OrvoAPIError errorForTransportFailure(const TransportFailure& failure) {
    switch (failure.kind) {
        case TransportFailure::Kind::offline:
            return OrvoAPIError(OrvoAPIError::Case::offline);
        case TransportFailure::Kind::untrustedCertificate:
            return OrvoAPIError::transport(serverCertificateUntrusted);
        case TransportFailure::Kind::timedOut:
            return OrvoAPIError(OrvoAPIError::Case::timedOut);
        case TransportFailure::Kind::cancelled:
            return OrvoAPIError(OrvoAPIError::Case::cancelled);
        case TransportFailure::Kind::proxyRefused:
            return OrvoAPIError::proxyRefused(failure.code);
        case TransportFailure::Kind::other:
            // Leaves the switch for the return below, which keeps the original code.
            break;
    }
    return OrvoAPIError::transport(failure.code);
}

OrvoAPIError errorForAuthFailure(const Auth::AuthError& failure) {
    using Case = Auth::AuthError::Case;
    switch (failure.errorCase()) {
        case Case::tokenEndpoint:
            // Only a token endpoint failing on its own side counts as an outage. A 400 or 401
            // falls through to not signed in.
            if (failure.status() >= 500)
                return OrvoAPIError(OrvoAPIError::Case::serviceUnavailable);
            break;
        case Case::offline:
            return OrvoAPIError(OrvoAPIError::Case::offline);
        case Case::untrustedCertificate:
            return OrvoAPIError::transport(serverCertificateUntrusted);
        case Case::proxyRefused:
            return OrvoAPIError::proxyRefused(failure.status());
        default:
            break;
    }
    return OrvoAPIError(OrvoAPIError::Case::notSignedIn);
}

}  // namespace OrvoBackend::API
