/*
 * Parses URLs with libcurl's URL API and decides which may be fetched. An owned handle from parsed
 * feeds originOf, whose scheme, host and port are what checkFetchable and sameOrigin judge;
 * resolveUrl instead applies a second URL to that handle. Input that does not parse ends in an
 * HttpError, which sameOrigin turns into false.
 */
#include "Http/Url.h"

#include "Http/HttpError.h"

#include "Http/CurlLibrary.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace platform::http {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl().url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

std::string lowered(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for the negative values
    // a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// An empty result means either that the part is absent or that libcurl could not give it; originOf
// checks for this where it matters.
std::string part(CURLU* url, CURLUPart which, unsigned flags = 0) {
    char* value = nullptr;
    if (curl().url_get(url, which, &value, flags) != CURLUE_OK || value == nullptr) return {};
    std::string result(value);
    // libcurl allocated the text, so it goes back through libcurl's own free, after the copy is
    // made.
    curl().free(value);
    return result;
}

UrlHandle parsed(std::string_view text) {
    UrlHandle url(curl().url());
    if (!url) throw std::bad_alloc();
    std::string copy(text);
    // The explicit length 4 keeps the null byte and the space in the set. A null inside the text
    // would otherwise end c_str() early, and a shorter URL than the caller's would be parsed.
    if (copy.find_first_of(std::string_view("\r\n\0 ", 4)) != std::string::npos ||
        curl().url_set(url.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) {
        throw HttpError(HttpError::Kind::invalidUrl, "malformed URL");
    }
    return url;
}

}  // namespace

Origin originOf(std::string_view text) {
    UrlHandle url = parsed(text);
    Origin origin;
    origin.scheme = lowered(part(url.get(), CURLUPART_SCHEME));
    origin.host = lowered(part(url.get(), CURLUPART_HOST));
    // libcurl can parse schemes such as ftp, so these get past parsed and are refused here.
    if (origin.scheme != "http" && origin.scheme != "https") {
        throw HttpError(HttpError::Kind::insecureUrl,
                        "only http and https URLs are fetched, not " + origin.scheme);
    }
    if (origin.host.empty()) throw HttpError(HttpError::Kind::invalidUrl, "URL without a host");
    std::string port = part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    try {
        origin.port = std::stol(port);
    } catch (const std::exception&) {
        throw HttpError(HttpError::Kind::invalidUrl, "URL with an unusable port");
    }
    return origin;
}

bool isLoopbackHost(std::string_view host) {
    std::string name = lowered(std::string(host));
    return name == "127.0.0.1" || name == "[::1]" || name == "::1" || name == "localhost";
}

void checkFetchable(std::string_view url) {
    Origin origin = originOf(url);
    if (origin.scheme == "https") return;
    if (!isLoopbackHost(origin.host)) {
        throw HttpError(HttpError::Kind::insecureUrl,
                        "refusing plain http to " + origin.host + "; https is required");
    }
}

std::string resolveUrl(std::string_view base, std::string_view reference) {
    UrlHandle url = parsed(base);
    std::string copy(reference);
    if (copy.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos ||
        curl().url_set(url.get(), CURLUPART_URL, copy.c_str(), CURLU_URLENCODE) != CURLUE_OK) {
        throw HttpError(HttpError::Kind::invalidUrl, "malformed URL reference");
    }
    return part(url.get(), CURLUPART_URL);
}

bool sameOrigin(std::string_view a, std::string_view b) {
    try {
        return originOf(a) == originOf(b);
    } catch (const HttpError&) {
        return false;
    }
}

std::string percentEncoded(std::string_view text, std::string_view kept) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') ||
                          (c != '\0' && kept.find(static_cast<char>(c)) != std::string_view::npos);
        if (keep) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            // High four bits first: a space, 0x20, becomes %20. The unsigned type keeps both
            // indexes within 0 to 15.
            encoded += digits[c >> 4];
            encoded += digits[c & 0xF];
        }
    }
    return encoded;
}

}  // namespace platform::http
