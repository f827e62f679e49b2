#pragma once
// URL checks shared by the client and its callers: which URLs may be fetched,
// relative references and origins.

#include <optional>
#include <string>
#include <string_view>

namespace platform::http {

struct Origin {
    std::string scheme;  // lower case
    std::string host;    // lower case, IPv6 in brackets
    long port = 0;       // explicit or the scheme's default
    bool operator==(const Origin&) const = default;
};

// Parses an absolute http or https URL; throws HttpError(invalidUrl).
Origin originOf(std::string_view url);

bool isLoopbackHost(std::string_view host);

// Throws HttpError unless the URL is https, or plain http to 127.0.0.1, ::1
// or localhost.
void checkFetchable(std::string_view url);

// Resolves a reference (absolute, or relative such as a Location header) against
// a base URL; throws HttpError(invalidUrl).
std::string resolveUrl(std::string_view base, std::string_view reference);

// Every byte except ASCII letters, digits and those in `kept` as upper-case
// %XX: "-._~" gives a query component (RFC 3986's unreserved set).
std::string percentEncoded(std::string_view text, std::string_view kept);

// Same scheme, host and port; false when either does not parse.
bool sameOrigin(std::string_view a, std::string_view b);

}  // namespace platform::http
