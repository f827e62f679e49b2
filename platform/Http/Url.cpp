#include "Http/Url.h"

#include "Http/HttpError.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace platform::http {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string part(CURLU* url, CURLUPart which, unsigned flags = 0) {
    char* value = nullptr;
    if (curl_url_get(url, which, &value, flags) != CURLUE_OK || value == nullptr) return {};
    std::string result(value);
    curl_free(value);
    return result;
}

UrlHandle parsed(std::string_view text) {
    UrlHandle url(curl_url());
    if (!url) throw std::bad_alloc();
    std::string copy(text);
    if (copy.find_first_of(std::string_view("\r\n\0 ", 4)) != std::string::npos ||
        curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) {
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
        curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), CURLU_URLENCODE) != CURLUE_OK) {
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

std::optional<std::string> linkWithRelation(std::string_view header, std::string_view relation) {
    // link-value = "<" URI ">" *( ";" param ), several separated by commas; a
    // comma may also appear inside the brackets, so split on brackets first.
    std::size_t pos = 0;
    while (true) {
        std::size_t open = header.find('<', pos);
        if (open == std::string_view::npos) return std::nullopt;
        std::size_t close = header.find('>', open + 1);
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view target = header.substr(open + 1, close - open - 1);
        std::size_t next = header.find('<', close + 1);
        std::string_view params = header.substr(
            close + 1, next == std::string_view::npos ? std::string_view::npos : next - close - 1);
        // Look for rel=<value> among the parameters; the value may be quoted
        // and may list several space-separated relations.
        std::size_t cursor = 0;
        while (cursor < params.size()) {
            std::size_t semi = params.find(';', cursor);
            std::string_view param = params.substr(
                cursor, semi == std::string_view::npos ? std::string_view::npos : semi - cursor);
            cursor = semi == std::string_view::npos ? params.size() : semi + 1;
            std::size_t eq = param.find('=');
            if (eq == std::string_view::npos) continue;
            auto trim = [](std::string_view s) {
                while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == ','))
                    s.remove_prefix(1);
                while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == ','))
                    s.remove_suffix(1);
                return s;
            };
            std::string name = lowered(std::string(trim(param.substr(0, eq))));
            if (name != "rel") continue;
            std::string_view value = trim(param.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            std::string values = lowered(std::string(value));
            std::string wanted = lowered(std::string(relation));
            std::size_t start = 0;
            while (start <= values.size()) {
                std::size_t space = values.find(' ', start);
                std::string token = values.substr(
                    start, space == std::string::npos ? std::string::npos : space - start);
                if (token == wanted) return std::string(target);
                if (space == std::string::npos) break;
                start = space + 1;
            }
        }
        if (next == std::string_view::npos) return std::nullopt;
        pos = next;
    }
}

}  // namespace platform::http
