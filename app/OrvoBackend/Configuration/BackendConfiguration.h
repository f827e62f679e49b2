#pragma once
// Where the sign-in layer and the service client go: the service's edge URL,
// the identity provider's region and app client, and optionally the hosted
// login domain with the callback scheme that together offer browser sign-in.
// A plain value; derived values are computed on every read and never fail.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace OrvoBackend::Configuration {

// The three endpoints of hosted sign-in.
struct HostedLogin {
    std::string authorize;
    std::string token;
    // Browser sign-in returns to a loopback listener; each attempt puts its
    // own port into this URL.
    std::string callback;

    bool operator==(const HostedLogin&) const = default;
};

// The longest text either check accepts: a DNS name's limit, and room to
// spare over every region name in use.
inline constexpr std::size_t maxHostNameLength = 253;
inline constexpr std::size_t maxAWSRegionLength = 32;

// Lower-case DNS names of at least two labels whose last label is letters.
bool isHostName(std::string_view text);
// "ap-southeast-1": two letters, hyphenated lower-case words, a digit.
bool isAWSRegion(std::string_view text);

struct BackendConfiguration {
    std::string edgeURL;
    std::string cognitoRegion;
    std::string clientID;
    std::optional<std::string> loginDomain;
    std::optional<std::string> oauthScheme;
    // Replaces the regional provider endpoint; nothing in the app sets it,
    // tests point it at a local fake.
    std::optional<std::string> cognitoEndpointOverride;

    // Nothing is trimmed, lower-cased or checked here.
    BackendConfiguration(std::string edgeURL, std::string cognitoRegion, std::string clientID,
                         std::optional<std::string> loginDomain = std::nullopt,
                         std::optional<std::string> oauthScheme = std::nullopt);

    // Names the stored session of this client id and region.
    std::string sessionKey() const;
    // The provider's JSON API: the override, else the region's public
    // endpoint; none for a region that is not an AWS region.
    std::optional<std::string> cognitoEndpoint() const;
    // "<scheme>://oauth/callback"; none without a scheme or for one that
    // cannot begin a URL.
    std::optional<std::string> oauthCallback() const;
    // Present only with a valid login domain and a callback scheme; the
    // switch that offers hosted and Google sign-in.
    std::optional<HostedLogin> hostedLogin() const;

    // Used when the launch settings are incomplete: requests go to the local
    // host and to the provider with the client id "unconfigured", and fail.
    static const BackendConfiguration& unconfigured();

    bool operator==(const BackendConfiguration&) const = default;
};

}  // namespace OrvoBackend::Configuration
