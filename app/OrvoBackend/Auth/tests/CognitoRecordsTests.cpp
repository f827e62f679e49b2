// The provider's answers: decoding, token sets made from them, error names.

#include "OrvoBackend/Auth/CognitoRecords.h"

#include "TokenTestSupport.h"

#include <gtest/gtest.h>

namespace OrvoBackend::Auth {
namespace {

// Decodes sample JSON answers and compares the results with exact expected values. TokenResponse,
// read from the token endpoint's form, becomes a TokenSet when given an issue instant and an
// optional earlier set. CognitoAuthResponse is first turned into a TokenResponse, which yields
// nothing for a challenge or unusable tokens. CognitoErrorResponse is checked for how it shortens
// its type. The set below stands for the tokens held before a refresh, and each of its values
// differs from those in the answers, so an inherited field can be told from a new one.
const TokenSet previous{"old-access", "old-refresh", "old-id", 10, 5000, "old-scope"};

TEST(TokenResponse, TokenSetCountsFromTheIssueInstantAndInheritsWhatIsMissing) {
    const auto bare = TokenResponse::decode(R"({"access_token":"new","expires_in":3600})");
    ASSERT_TRUE(bare.has_value());
    // The access expiry is 1000 + 3600 = 4600. Missing refresh token, ID token and scope come from
    // the earlier set, but its refresh expiry of 5000 does not: without a fresh lifetime the
    // expiry is unknown.
    const TokenSet refreshed = bare->tokenSet(1000, previous);
    EXPECT_EQ(refreshed,
              (TokenSet{"new", "old-refresh", "old-id", 4600, std::nullopt, "old-scope"}));
    EXPECT_EQ(bare->tokenSet(1000, std::nullopt),
              (TokenSet{"new", std::nullopt, std::nullopt, 4600, std::nullopt, std::nullopt}));

    const auto full = TokenResponse::decode(
        R"({"access_token":"a","token_type":"Bearer","expires_in":60.5,"refresh_token":"r",
            "refresh_expires_in":7200,"id_token":"i","scope":"s","unknown":[1]})");
    ASSERT_TRUE(full.has_value());
    // Fractions of a second survive, 100 + 60.5 = 160.5, and the refresh expiry is 100 + 7200 =
    // 7300. The unknown array member does not spoil decoding.
    EXPECT_EQ(full->tokenSet(100, previous), (TokenSet{"a", "r", "i", 160.5, 7300.0, "s"}));

    // A refresh lifetime of zero or less means no known expiry, not a refresh token that has
    // already run out.
    for (const char* lifetime : {"0", "-5"}) {
        const auto response = TokenResponse::decode(
            std::string(R"({"access_token":"a","expires_in":1,"refresh_expires_in":)") + lifetime +
            "}");
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(response->tokenSet(0, previous).refreshTokenExpiresAt, std::nullopt) << lifetime;
    }
}

TEST(TokenResponse, RequiredMembersOfTheRightTypeOrNothing) {
    // A wrongly typed optional member, here the numeric scope, rejects the whole answer just as a
    // missing required one does.
    for (const char* body : {R"({"expires_in":1})", R"({"access_token":"a"})",
                             R"({"access_token":"a","expires_in":"1"})",
                             R"({"access_token":"a","expires_in":1,"scope":3})", "[]", "junk"}) {
        EXPECT_EQ(TokenResponse::decode(body).has_value(), false) << body;
    }
}

TEST(CognitoAuthResponse, GivesATokenResponseOnlyForUsableTokens) {
    const auto ok = CognitoAuthResponse::decode(
        R"({"AuthenticationResult":{"AccessToken":"a","ExpiresIn":3600,"RefreshToken":"r",
            "IdToken":"i","TokenType":"Other"}})");
    ASSERT_TRUE(ok.has_value());
    const auto response = ok->tokenResponse();
    ASSERT_TRUE(response.has_value());
    // The answer said "Other"; the conversion sets the type itself and does not copy it.
    EXPECT_EQ(response->tokenType, "Bearer");
    EXPECT_EQ(response->accessToken, "a");
    EXPECT_EQ(response->expiresIn, 3600);
    EXPECT_EQ(response->refreshToken, "r");
    EXPECT_EQ(response->idToken, "i");
    EXPECT_EQ(response->refreshExpiresIn, std::nullopt);
    EXPECT_EQ(response->scope, std::nullopt);

    const auto challenge =
        CognitoAuthResponse::decode(R"({"ChallengeName":"NEW_PASSWORD_REQUIRED","Session":"x"})");
    ASSERT_TRUE(challenge.has_value());
    EXPECT_EQ(challenge->challengeName, "NEW_PASSWORD_REQUIRED");
    EXPECT_FALSE(challenge->tokenResponse().has_value());

    // These decode, since both members are present with the right types; the zero lifetime and the
    // empty access token are refused later, by tokenResponse().
    for (const char* result :
         {R"({"AccessToken":"a","ExpiresIn":0})", R"({"AccessToken":"","ExpiresIn":10})"}) {
        const auto decoded =
            CognitoAuthResponse::decode(std::string(R"({"AuthenticationResult":)") + result + "}");
        ASSERT_TRUE(decoded.has_value()) << result;
        EXPECT_FALSE(decoded->tokenResponse().has_value()) << result;
    }
    for (const char* body : {R"({"AuthenticationResult":{"AccessToken":"a"}})",
                             R"({"AuthenticationResult":{"ExpiresIn":1}})",
                             R"({"AuthenticationResult":"a"})", R"({"ChallengeName":1})"}) {
        EXPECT_FALSE(CognitoAuthResponse::decode(body).has_value()) << body;
    }
}

TEST(CognitoErrorResponse, ShortTypeIsTheLastNonEmptyPiece) {
    // The type is split at '#': "a#b#" ends in an empty piece, so "b" is taken. With no non-empty
    // piece at all, as in "###", the text comes back whole.
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {"com.amazonaws#NotAuthorizedException", "NotAuthorizedException"},
        {"UserNotFoundException", "UserNotFoundException"},
        {"a#b#", "b"},
        {"", ""},
        {"###", "###"},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [type, expected] : cases) {
        EXPECT_EQ((CognitoErrorResponse{type, std::nullopt}.shortType()), expected)
            << type.value_or("(none)");
    }
    const auto decoded =
        CognitoErrorResponse::decode(R"({"__type":"x#TooManyRequestsException","message":"m"})");
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->shortType(), "TooManyRequestsException");
    EXPECT_EQ(decoded->message, "m");
    EXPECT_FALSE(CognitoErrorResponse::decode(R"({"__type":5})").has_value());
    EXPECT_FALSE(CognitoErrorResponse::decode("<html>").has_value());
}

}  // namespace
}  // namespace OrvoBackend::Auth
