#include "OrvoBackend/Configuration/BackendConfiguration.h"

#include <regex>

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

bool isHostName(std::string_view text) {
    static const std::regex pattern("^([a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?\\.)+[a-z]{2,63}$");
    return std::regex_match(text.begin(), text.end(), pattern);
}

bool isAWSRegion(std::string_view text) {
    static const std::regex pattern("^[a-z]{2}(-[a-z]+)+-[0-9]$");
    return std::regex_match(text.begin(), text.end(), pattern);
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
    return clientID + "@cognito-idp." + cognitoRegion;
}

std::optional<std::string> BackendConfiguration::cognitoEndpoint() const {
    if (cognitoEndpointOverride) return cognitoEndpointOverride;
    if (!isAWSRegion(cognitoRegion)) return std::nullopt;
    return "https://cognito-idp." + cognitoRegion + ".amazonaws.com/";
}

std::optional<std::string> BackendConfiguration::oauthCallback() const {
    if (!oauthScheme || !isURLScheme(*oauthScheme)) return std::nullopt;
    return *oauthScheme + "://oauth/callback";
}

std::optional<HostedLogin> BackendConfiguration::hostedLogin() const {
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
