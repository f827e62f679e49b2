#pragma once
// The signed-in user's tokens as one value, and the identity their claims
// name. A token never leaves here in printed form: the description is
// redacted, and the store codec is the one JSON form of a token set.

#include <optional>
#include <string>
#include <string_view>

namespace OrvoBackend::Auth {

struct UserIdentity {
    std::string subject;
    std::optional<std::string> name;
    std::optional<std::string> email;
    // "cognito:username", else "preferred_username".
    std::optional<std::string> username;

    // The claims of a JSON Web Token's payload; none for anything that is not
    // one with a text "sub". The signature is not checked: the token came
    // from the provider over TLS and only names the user to the user.
    static std::optional<UserIdentity> fromJWT(const std::optional<std::string>& token);

    // The name, else the e-mail, else the user name, else the subject.
    const std::string& displayName() const;

    bool operator==(const UserIdentity&) const = default;
};

// Instants are seconds since 1970.
struct TokenSet {
    std::string accessToken;
    std::optional<std::string> refreshToken;
    std::optional<std::string> idToken;
    double accessTokenExpiresAt = 0;
    std::optional<double> refreshTokenExpiresAt;
    std::optional<std::string> scope;

    bool canRefresh() const { return refreshToken && !refreshToken->empty(); }
    // True when the access token expires no later than `seconds` after now,
    // already expired included.
    bool accessTokenExpires(double seconds, double now) const {
        return accessTokenExpiresAt - now <= seconds;
    }
    // The id token's claims, else the access token's.
    std::optional<UserIdentity> identity() const;
    // "TokenSet(<redacted>, expires <instant>, refreshable: true)".
    std::string description() const;

    bool operator==(const TokenSet&) const = default;
};

// The stored form: one JSON object with the fields' own names, absent
// optionals left out, instants as seconds since 2001-01-01T00:00:00Z. None
// when a value cannot be written (a non-finite instant, text that is not
// UTF-8).
std::optional<std::string> encodeStoredTokens(const TokenSet& tokens);
// None for anything that is not a stored token set; unknown keys are ignored.
std::optional<TokenSet> decodeStoredTokens(std::string_view data);

}  // namespace OrvoBackend::Auth
