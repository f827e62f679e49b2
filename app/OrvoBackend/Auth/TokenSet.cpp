/*
 * Reads identities out of token claims and converts token sets to and from their stored JSON.
 * Identity lookups are lenient, treating a claim of the wrong type as absent, while the store
 * codec is strict and rejects the whole record. In memory instants count from 1970, in the store
 * from 2001, so encode subtracts the same offset that decode adds.
 */
#include "OrvoBackend/Auth/TokenSet.h"

#include "OrvoBackend/Auth/StrictJSON.h"

#include "Crypto/Crypto.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>

namespace OrvoBackend::Auth {

namespace {

using namespace detail;

// Seconds from 1970 to 2001-01-01T00:00:00Z, the stored instants' origin.
constexpr double storedEpoch = 978307200;

// A claim that is present but not text counts as absent.
std::optional<std::string> textClaim(const Json& claims, std::string_view key) {
    const Json* value = member(claims, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// "2001-01-01 00:00:00 +0000".
std::string instantText(double seconds) {
    if (!std::isfinite(seconds)) return "(invalid)";
    // floor rounds down before 1970 too: -0.5 becomes -1, the last second of 1969.
    const std::time_t whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm utc{};
    if (!gmtime_r(&whole, &utc)) return "(invalid)";
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return std::string(text, n);
}

}  // namespace

std::optional<UserIdentity> UserIdentity::fromJWT(const std::optional<std::string>& token) {
    if (!token) return std::nullopt;
    const std::size_t firstDot = token->find('.');
    if (firstDot == std::string::npos) return std::nullopt;
    const std::size_t secondDot = token->find('.', firstDot + 1);
    // Takes the text between the first two dots, or up to the end if there is only one. In "h.p.s"
    // the dots are at 1 and 3, so the length is 3 - 1 - 1 = 1 and the payload is "p".
    std::string payload =
        token->substr(firstDot + 1, secondDot == std::string::npos ? std::string::npos
                                                                   : secondDot - firstDot - 1);
    // Tokens use the URL-safe alphabet without padding; the decoder is given the standard form, so
    // a payload of 43 characters gains one '='.
    for (char& c : payload) {
        if (c == '-') c = '+';
        if (c == '_') c = '/';
    }
    while (payload.size() % 4 != 0) payload += '=';
    const auto bytes = platform::crypto::fromBase64(payload);
    if (!bytes) return std::nullopt;
    const Json claims = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (claims.is_discarded() || !claims.is_object()) return std::nullopt;
    auto subject = textClaim(claims, "sub");
    if (!subject) return std::nullopt;
    auto username = textClaim(claims, "cognito:username");
    if (!username) username = textClaim(claims, "preferred_username");
    return UserIdentity{std::move(*subject), textClaim(claims, "name"), textClaim(claims, "email"),
                        std::move(username)};
}

// Returns a reference into this identity, valid only while the object lives and the chosen field
// is unchanged.
const std::string& UserIdentity::displayName() const {
    if (name) return *name;
    if (email) return *email;
    if (username) return *username;
    return subject;
}

std::optional<UserIdentity> TokenSet::identity() const {
    // The access token is tried not only when the id token is missing but also when it yields no
    // identity.
    if (auto fromID = UserIdentity::fromJWT(idToken)) return fromID;
    return UserIdentity::fromJWT(accessToken);
}

std::string TokenSet::description() const {
    return fmt::format("TokenSet(<redacted>, expires {}, refreshable: {})",
                       instantText(accessTokenExpiresAt), canRefresh() ? "true" : "false");
}

std::optional<std::string> encodeStoredTokens(const TokenSet& tokens) {
    // JSON has no form for NaN or infinity and the library writes them as null, which would read
    // back as a missing expiry; such a set is refused here.
    if (!std::isfinite(tokens.accessTokenExpiresAt) ||
        (tokens.refreshTokenExpiresAt && !std::isfinite(*tokens.refreshTokenExpiresAt))) {
        return std::nullopt;
    }
    Json json = Json::object();
    json["accessToken"] = tokens.accessToken;
    if (tokens.refreshToken) json["refreshToken"] = *tokens.refreshToken;
    if (tokens.idToken) json["idToken"] = *tokens.idToken;
    // An instant of 978307260 is stored as 60.
    json["accessTokenExpiresAt"] = tokens.accessTokenExpiresAt - storedEpoch;
    if (tokens.refreshTokenExpiresAt) {
        json["refreshTokenExpiresAt"] = *tokens.refreshTokenExpiresAt - storedEpoch;
    }
    if (tokens.scope) json["scope"] = *tokens.scope;
    try {
        return json.dump();
    } catch (const Json::type_error&) {
        return std::nullopt;  // text that is not UTF-8
    }
}

std::optional<TokenSet> decodeStoredTokens(std::string_view data) {
    const auto json = parseObject(data);
    if (!json) return std::nullopt;
    try {
        TokenSet tokens;
        tokens.accessToken = required(optionalText(*json, "accessToken"));
        tokens.refreshToken = optionalText(*json, "refreshToken");
        tokens.idToken = optionalText(*json, "idToken");
        // Both this and the access token are required; without either the record decodes to none.
        tokens.accessTokenExpiresAt =
            required(optionalNumber(*json, "accessTokenExpiresAt")) + storedEpoch;
        // The offset is added only to a value that is present, so an absent refresh expiry stays
        // absent.
        if (auto refreshExpiry = optionalNumber(*json, "refreshTokenExpiresAt")) {
            tokens.refreshTokenExpiresAt = *refreshExpiry + storedEpoch;
        }
        tokens.scope = optionalText(*json, "scope");
        return tokens;
    } catch (const DecodeFailure&) {
        return std::nullopt;
    }
}

}  // namespace OrvoBackend::Auth
