#pragma once
// What the sign-in provider answers: the OAuth token endpoint's answer (also
// the common form of the JSON API's), the JSON API's InitiateAuth answer and
// its error body. Only read, never written; a required member that is
// missing or of another JSON type makes the whole record undecodable (none).

#include "OrvoBackend/Auth/TokenSet.h"

#include <optional>
#include <string>
#include <string_view>

namespace OrvoBackend::Auth {

struct TokenResponse {
    std::string accessToken;
    std::optional<std::string> tokenType;
    double expiresIn = 0;
    std::optional<std::string> refreshToken;
    std::optional<double> refreshExpiresIn;
    std::optional<std::string> idToken;
    std::optional<std::string> scope;

    static std::optional<TokenResponse> decode(std::string_view body);

    // Expiries count from `now`, the instant the request was issued. What the
    // answer leaves out (refresh token, id token, scope) carries over from
    // the set it replaces; a refresh expiry never does.
    TokenSet tokenSet(double now, const std::optional<TokenSet>& previous) const;
};

struct CognitoAuthResponse {
    struct Result {
        std::string accessToken;
        double expiresIn = 0;
        std::optional<std::string> refreshToken;
        std::optional<std::string> idToken;
        std::optional<std::string> tokenType;
    };

    std::optional<Result> result;
    std::optional<std::string> challengeName;

    static std::optional<CognitoAuthResponse> decode(std::string_view body);

    // None without usable tokens (a challenge, an empty token, no lifetime).
    std::optional<TokenResponse> tokenResponse() const;
};

struct CognitoErrorResponse {
    std::optional<std::string> type;
    std::optional<std::string> message;

    static std::optional<CognitoErrorResponse> decode(std::string_view body);

    // The exception name without its namespace ("…#NotAuthorizedException").
    std::optional<std::string> shortType() const;
};

}  // namespace OrvoBackend::Auth
