// Token sets: the stored form, expiry leeway, redaction and identities.

#include "OrvoBackend/Auth/TokenSet.h"

#include "TokenTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace OrvoBackend::Auth {
namespace {

using testing::jwt;

// Checks TokenSet's stored JSON, its expiry and refresh rules and its printed form, then how a
// UserIdentity is read from a token's claims. Stored instants count seconds from the start of
// 2001, while the struct counts from 1970; the constant is the distance between the two. Most
// cases start from fullSet() and change one field, so a failure points at that field.
constexpr double year2001 = 978307200;

// The fractions .25 and .5 are exact in binary, so instants survive the shift to 2001 and back and
// can be compared for equality.
TokenSet fullSet() {
    return TokenSet{"access-secret-1", "refresh-secret-2", "id-secret-3",
                    year2001 + 123.25, year2001 + 86400.5, "openid email"};
}

TEST(TokenSet, StoredFormCountsInstantsFrom2001AndLeavesOutAbsentFields) {
    const auto full = nlohmann::json::parse(*encodeStoredTokens(fullSet()));
    // The expiry year2001 + 123.25 is stored as 123.25. Both sides are parsed, so the order of the
    // members does not matter.
    EXPECT_EQ(full, nlohmann::json::parse(R"({"accessToken":"access-secret-1",
        "refreshToken":"refresh-secret-2","idToken":"id-secret-3","accessTokenExpiresAt":123.25,
        "refreshTokenExpiresAt":86400.5,"scope":"openid email"})"));
    EXPECT_EQ(decodeStoredTokens(full.dump()), fullSet());

    // An instant half a second before 2001 is stored as -0.5; negative values are valid and read
    // back.
    const TokenSet bare{"a",          std::nullopt, std::nullopt, year2001 - 0.5,
                        std::nullopt, std::nullopt};
    const auto json = nlohmann::json::parse(*encodeStoredTokens(bare));
    EXPECT_EQ(json, nlohmann::json::parse(R"({"accessToken":"a","accessTokenExpiresAt":-0.5})"));
    EXPECT_EQ(decodeStoredTokens(json.dump()), bare);
}

TEST(TokenSet, DataThatIsNotATokenSetReadsAsNone) {
    for (const char* data :
         {"", "{}", "[]", "null", "not json", R"({"accessToken":"a"})",
          R"({"accessTokenExpiresAt":1})", R"({"accessToken":1,"accessTokenExpiresAt":1})",
          R"({"accessToken":"a","accessTokenExpiresAt":"1"})",
          R"({"accessToken":"a","accessTokenExpiresAt":1,"scope":7})"}) {
        EXPECT_EQ(decodeStoredTokens(data), std::nullopt) << data;
    }
    // An optional member that is null reads as absent, and an unknown member is ignored, so data
    // with additional fields still loads.
    const auto extra = decodeStoredTokens(
        R"({"accessToken":"a","accessTokenExpiresAt":1,"refreshToken":null,"future":true})");
    ASSERT_TRUE(extra.has_value());
    EXPECT_EQ(extra->refreshToken, std::nullopt);
}

TEST(TokenSet, UnwritableValuesGiveNoStoredForm) {
    // JSON has no NaN or infinity, and nlohmann's dump would write them as null, which could not
    // be read back as an expiry. The bytes ff fe are not valid UTF-8, so they cannot go into a
    // JSON string either. Each time the whole set is refused.
    auto tokens = fullSet();
    tokens.accessTokenExpiresAt = NAN;
    EXPECT_EQ(encodeStoredTokens(tokens), std::nullopt);
    tokens = fullSet();
    tokens.refreshTokenExpiresAt = INFINITY;
    EXPECT_EQ(encodeStoredTokens(tokens), std::nullopt);
    tokens = fullSet();
    tokens.scope = std::string("\xff\xfe");
    EXPECT_EQ(encodeStoredTokens(tokens), std::nullopt);
}

TEST(TokenSet, ExpiryWithinTheLeewayAndRefreshability) {
    TokenSet tokens = fullSet();
    // Exactly 30 seconds before the expiry already counts as expiring, so the bound is inclusive;
    // one second earlier, with 31 left, does not.
    const double now = tokens.accessTokenExpiresAt - 30;
    EXPECT_TRUE(tokens.accessTokenExpires(30, now));
    EXPECT_FALSE(tokens.accessTokenExpires(30, now - 1));
    EXPECT_TRUE(tokens.accessTokenExpires(30, tokens.accessTokenExpiresAt + 100));
    EXPECT_TRUE(tokens.canRefresh());
    // An empty refresh token is as useless as a missing one.
    for (const std::optional<std::string>& refresh :
         {std::optional<std::string>(""), std::optional<std::string>()}) {
        const TokenSet other{"a", refresh, std::nullopt, 0, std::nullopt, std::nullopt};
        EXPECT_FALSE(other.canRefresh());
    }
}

TEST(TokenSet, DescriptionIsRedacted) {
    auto tokens = fullSet();
    // The 123.25 seconds after the start of 2001 print as 00:02:03, with the fraction dropped.
    EXPECT_EQ(tokens.description(),
              "TokenSet(<redacted>, expires 2001-01-01 00:02:03 +0000, refreshable: true)");
    tokens.refreshToken.reset();
    const std::string text = tokens.description();
    EXPECT_NE(text.find("refreshable: false"), std::string::npos);
    // Pieces of fullSet()'s values. "refresh" cannot be among them, because the text itself
    // contains "refreshable".
    for (const char* secret : {"secret", "access", "id-", "openid"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
}

TEST(UserIdentity, ReadsClaimsFromTheSecondPieceOnly) {
    struct Case {
        std::optional<std::string> token;
        std::optional<UserIdentity> expected;
    };
    // "cognito:username" wins over "preferred_username", but one of the wrong type is skipped for
    // the next. The subject must be a string, or there is no identity. Two pieces are enough, as
    // the signature is not needed for reading the claims.
    const Case cases[] = {
        {jwt(R"({"sub":"s1","cognito:username":"cog","preferred_username":"pref","name":"N"})"),
         UserIdentity{"s1", "N", std::nullopt, "cog"}},
        {jwt(R"({"sub":"s2","preferred_username":"pref","email":"e@x.com"})"),
         UserIdentity{"s2", std::nullopt, "e@x.com", "pref"}},
        {jwt(R"({"sub":"s3","cognito:username":5,"preferred_username":"pref","name":null})"),
         UserIdentity{"s3", std::nullopt, std::nullopt, "pref"}},
        {"x." + testing::base64URL(R"({"sub":"s4"})"), UserIdentity{"s4", {}, {}, {}}},
        {jwt(R"({"sub":12345})"), std::nullopt},
        {jwt(R"({"name":"no subject"})"), std::nullopt},
        {jwt(R"(["sub"])"), std::nullopt},
        {jwt("not json"), std::nullopt},
        {"no-dot-at-all", std::nullopt},
        {"a.b*c.d", std::nullopt},
        // Five characters of base64url leave a remainder of one.
        {"h.abcde.s", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UserIdentity::fromJWT(c.token), c.expected) << c.token.value_or("(none)");
    }
}

TEST(UserIdentity, TokenSetFallsBackToTheAccessTokensClaims) {
    TokenSet tokens = fullSet();
    tokens.idToken.reset();
    tokens.accessToken = jwt(R"({"sub":"from-access"})");
    // Without an ID token, or with one that cannot be read, the access token's claims are used. A
    // readable ID token wins, and when neither can be read there is no identity.
    ASSERT_TRUE(tokens.identity().has_value());
    EXPECT_EQ(tokens.identity()->subject, "from-access");
    tokens.idToken = "unreadable";
    EXPECT_EQ(tokens.identity()->subject, "from-access");
    tokens.idToken = jwt(R"({"sub":"from-id"})");
    EXPECT_EQ(tokens.identity()->subject, "from-id");
    tokens.idToken.reset();
    tokens.accessToken = "opaque";
    EXPECT_EQ(tokens.identity(), std::nullopt);
}

TEST(UserIdentity, DisplayNamePrefersNameThenEmailThenUsername) {
    EXPECT_EQ((UserIdentity{"sub", "Name", "e@x", "user"}.displayName()), "Name");
    EXPECT_EQ((UserIdentity{"sub", std::nullopt, "e@x", "user"}.displayName()), "e@x");
    EXPECT_EQ((UserIdentity{"sub", std::nullopt, std::nullopt, "user"}.displayName()), "user");
    // The subject is the last resort, so there is something to show even for a token with no other
    // claims.
    EXPECT_EQ((UserIdentity{"sub", {}, {}, {}}.displayName()), "sub");
    // An empty name is still a name that is present, so it is shown and the email is not used
    // instead.
    EXPECT_EQ((UserIdentity{"sub", "", "e@x", {}}.displayName()), "");
}

}  // namespace
}  // namespace OrvoBackend::Auth
