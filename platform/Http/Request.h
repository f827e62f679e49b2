#pragma once
// What to send: a method, a URL, headers, a body, and the rules for
// credentials, redirects and time-outs.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::http {

enum class RedirectPolicy {
    // Follow 3xx answers with a Location, dropping the bearer token and any
    // Authorization, Proxy-Authorization or Cookie header from the next hop.
    followWithoutCredentials,
    // Hand the 3xx answer back to the caller.
    none,
};

struct Request {
    std::string method = "GET";
    std::string url;
    // Sent as given, except that credential headers never follow a redirect.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Sent as "Authorization: Bearer <token>" to the request's own URL only.
    std::optional<std::string> bearerToken;
    RedirectPolicy redirects = RedirectPolicy::followWithoutCredentials;
    int maxRedirects = 10;
    double connectTimeout = 30;
    // Once connected, the transfer fails when no byte moves for this long;
    // a slow but live transfer is never cut off.
    double idleTimeout = 60;
    // A limit on the whole exchange, for callers that need one.
    std::optional<double> totalTimeout;
};

}  // namespace platform::http
