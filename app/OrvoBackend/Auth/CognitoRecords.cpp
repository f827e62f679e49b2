/*
 * Turns the provider's JSON bodies into typed records and those into a TokenSet. Each decode
 * parses the body, reads members through the strict helpers and turns a DecodeFailure into an
 * empty result, so callers see no exception for a malformed body. An InitiateAuth answer takes one
 * step more: tokenResponse rewrites it as a TokenResponse, whose tokenSet then merges it with the
 * previous set.
 */
#include "OrvoBackend/Auth/CognitoRecords.h"

#include "OrvoBackend/Auth/StrictJSON.h"

#include <vector>

namespace OrvoBackend::Auth {

using namespace detail;

std::optional<TokenResponse> TokenResponse::decode(std::string_view body) {
    const auto json = parseObject(body);
    if (!json) return std::nullopt;
    try {
        return TokenResponse{required(optionalText(*json, "access_token")),
                             optionalText(*json, "token_type"),
                             required(optionalNumber(*json, "expires_in")),
                             optionalText(*json, "refresh_token"),
                             optionalNumber(*json, "refresh_expires_in"),
                             optionalText(*json, "id_token"),
                             optionalText(*json, "scope")};
    } catch (const DecodeFailure&) {
        return std::nullopt;
    }
}

TokenSet TokenResponse::tokenSet(double now, const std::optional<TokenSet>& previous) const {
    TokenSet tokens;
    tokens.accessToken = accessToken;
    tokens.refreshToken = refreshToken ? refreshToken
                          : previous   ? previous->refreshToken
                                       : std::nullopt;
    tokens.idToken = idToken ? idToken : previous ? previous->idToken : std::nullopt;
    // The relative lifetime becomes an instant: with now 1000 and expiresIn 3600 the token expires
    // at 4600.
    tokens.accessTokenExpiresAt = now + expiresIn;
    // A missing, zero or negative lifetime leaves the refresh expiry unset rather than marking the
    // token as already expired.
    if (refreshExpiresIn && *refreshExpiresIn > 0) {
        tokens.refreshTokenExpiresAt = now + *refreshExpiresIn;
    }
    tokens.scope = scope ? scope : previous ? previous->scope : std::nullopt;
    return tokens;
}

std::optional<CognitoAuthResponse> CognitoAuthResponse::decode(std::string_view body) {
    const auto json = parseObject(body);
    if (!json) return std::nullopt;
    try {
        CognitoAuthResponse response;
        if (const Json* result = member(*json, "AuthenticationResult")) {
            if (!result->is_object()) return std::nullopt;
            response.result =
                Result{required(optionalText(*result, "AccessToken")),
                       required(optionalNumber(*result, "ExpiresIn")),
                       optionalText(*result, "RefreshToken"), optionalText(*result, "IdToken"),
                       optionalText(*result, "TokenType")};
        }
        // An answer with a challenge and no result still decodes; tokenResponse is what reports
        // that it holds no tokens.
        response.challengeName = optionalText(*json, "ChallengeName");
        return response;
    } catch (const DecodeFailure&) {
        return std::nullopt;
    }
}

std::optional<TokenResponse> CognitoAuthResponse::tokenResponse() const {
    if (!result || result->accessToken.empty() || !(result->expiresIn > 0)) return std::nullopt;
    // The refresh lifetime and the scope are left empty, so tokenSet sets no refresh expiry and
    // keeps the previous scope.
    return TokenResponse{result->accessToken,  "Bearer",     result->expiresIn,
                         result->refreshToken, std::nullopt, result->idToken,
                         std::nullopt};
}

std::optional<CognitoErrorResponse> CognitoErrorResponse::decode(std::string_view body) {
    const auto json = parseObject(body);
    if (!json) return std::nullopt;
    try {
        // Neither member is required: an empty object decodes to a record with both unset, while a
        // number in either place fails it.
        return CognitoErrorResponse{optionalText(*json, "__type"), optionalText(*json, "message")};
    } catch (const DecodeFailure&) {
        return std::nullopt;
    }
}

std::optional<std::string> CognitoErrorResponse::shortType() const {
    if (!type) return std::nullopt;
    std::vector<std::string> pieces;
    std::size_t from = 0;
    // Splits at each '#' and skips empty pieces. For "a#B" it takes "a" from 0 to 1, then "B" from
    // 2 to 3, and from = 4 ends the loop.
    while (from <= type->size()) {
        const std::size_t to = std::min(type->find('#', from), type->size());
        if (to > from) pieces.push_back(type->substr(from, to - from));
        from = to + 1;
    }
    return pieces.empty() ? *type : pieces.back();
}

}  // namespace OrvoBackend::Auth
