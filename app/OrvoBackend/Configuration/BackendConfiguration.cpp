/*
 * Checks host and region names, and derives the stored session's key and the sign-in URLs from one
 * set of plain settings. The constructor takes any text; the region, login domain and scheme are
 * checked only when a URL is built from them, and a bad one gives no value instead of an error.
 * Hosted sign-in also needs a usable callback scheme, so a missing or malformed scheme switches it
 * off. The same two name checks also judge the regions of a downloaded directory.
 */
#include "OrvoBackend/Configuration/BackendConfiguration.h"

namespace OrvoBackend::Configuration {

namespace {

// RFC 3986: a letter, then letters, digits, "+", "-" or ".".
bool isURLScheme(std::string_view text) {
    if (text.empty()) return false;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(text.front())) return false;
    for (char c : text) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

}  // namespace

// Both checks walk the text once: a backtracking pattern engine recursed once
// per character, and a long field of a downloaded region directory ran it
// out of stack.
bool isHostName(std::string_view text) {
    if (text.size() > maxHostNameLength) return false;
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t labels = 0;
    // Each round takes one label off the front; only the label with no dot after it must be all
    // letters. "api.example" passes: "api" counts as one label, then "example" ends the loop.
    // "localhost" fails with no label before it, and a trailing dot leaves an empty last label,
    // which fails too.
    for (;;) {
        const std::size_t dot = text.find('.');
        const std::string_view label = text.substr(0, dot);
        if (dot == std::string_view::npos) {
            // The last label: 2 to 63 letters, after at least one other.
            if (labels == 0 || label.size() < 2 || label.size() > 63) return false;
            for (char c : label)
                if (!lower(c)) return false;
            return true;
        }
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!lower(c) && !digit(c) && c != '-') return false;
        ++labels;
        text.remove_prefix(dot + 1);
    }
}

bool isAWSRegion(std::string_view text) {
    if (text.size() > maxAWSRegionLength) return false;
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    // Two letters, one or more "-" and letters, then "-" and one digit.
    if (text.size() < 6 || !lower(text[0]) || !lower(text[1])) return false;
    const char last = text.back();
    if (last < '0' || last > '9' || text[text.size() - 2] != '-') return false;
    // For "ap-southeast-1", 14 characters, this is the 10 from index 2, "-southeast". The minimum
    // length of 6 above leaves at least two characters here, so front() and back() are valid.
    const std::string_view words = text.substr(2, text.size() - 4);
    if (words.front() != '-' || words.back() == '-') return false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == '-') {
            if (i + 1 == words.size() || words[i + 1] == '-') return false;
        } else if (!lower(words[i])) {
            return false;
        }
    }
    return true;
}

BackendConfiguration::BackendConfiguration(std::string edgeURL, std::string cognitoRegion,
                                           std::string clientID,
                                           std::optional<std::string> loginDomain,
                                           std::optional<std::string> oauthScheme)
    : edgeURL(std::move(edgeURL)),
      cognitoRegion(std::move(cognitoRegion)),
      clientID(std::move(clientID)),
      loginDomain(std::move(loginDomain)),
      oauthScheme(std::move(oauthScheme)) {}

std::string BackendConfiguration::sessionKey() const {
    // Stored tokens are looked up under this exact text, so a changed format would leave sessions
    // stored under the old one unfound.
    return clientID + "@cognito-idp." + cognitoRegion;
}

std::optional<std::string> BackendConfiguration::cognitoEndpoint() const {
    // The override comes before the region check, so it applies whatever the region text is.
    if (cognitoEndpointOverride) return cognitoEndpointOverride;
    if (!isAWSRegion(cognitoRegion)) return std::nullopt;
    return "https://cognito-idp." + cognitoRegion + ".amazonaws.com/";
}

std::optional<std::string> BackendConfiguration::oauthCallback() const {
    if (!oauthScheme || !isURLScheme(*oauthScheme)) return std::nullopt;
    return *oauthScheme + "://oauth/callback";
}

std::optional<HostedLogin> BackendConfiguration::hostedLogin() const {
    // The scheme's callback is only tested for presence here; the URL handed out below is the
    // loopback one.
    if (!loginDomain || !isHostName(*loginDomain) || !oauthCallback()) return std::nullopt;
    return HostedLogin{"https://" + *loginDomain + "/oauth2/authorize",
                       "https://" + *loginDomain + "/oauth2/token",
                       "http://127.0.0.1/oauth/callback"};
}

const BackendConfiguration& BackendConfiguration::unconfigured() {
    static const BackendConfiguration value("https://localhost", "ap-southeast-1", "unconfigured");
    return value;
}

}  // namespace OrvoBackend::Configuration
