/*
 * Answers sign-in requests from state kept in memory. API calls arrive at one POST route and are
 * told apart by a header; the hosted pages have two routes of their own, added on request. Each
 * handler records the request before judging it, so refused calls are counted too. Scripted
 * answers come before the normal checks on the API and token routes. Server threads and the test
 * share the users, tokens, codes and queues under one mutex, while issue() builds the token
 * answers and relies on its caller to hold that lock.
 */
#include "OrvoBackend/Testing/FakeCognito.h"

#include "Crypto/Crypto.h"

#include <nlohmann/json.hpp>

namespace OrvoBackend::Testing {

namespace {

using Json = nlohmann::json;

std::string errorBody(const std::string& type, const std::string& message) {
    return Json{{"__type", "com.amazonaws.cognito#" + type}, {"message", message}}.dump();
}

}  // namespace

// Swaps the two characters that differ from plain base64 and drops the padding. A 32-byte digest
// gives 44 characters with one "=", so 43 remain, the length authorize() demands of a challenge.
std::string base64URL(const std::string& bytes) {
    std::string text = platform::crypto::base64(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    for (char& c : text) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    while (!text.empty() && text.back() == '=') text.pop_back();
    return text;
}

// The last piece is the same for each token, so two tokens differ only through their payload. This
// is why issue() puts a serial number into the claims.
std::string jwt(const std::string& payload) {
    return base64URL(R"({"alg":"none"})") + "." + base64URL(payload) + ".c2lnbmF0dXJl";
}

FakeCognito::FakeCognito() {
    server_.server().Post("/", [this](const httplib::Request& request,
                                      httplib::Response& response) { handle(request, response); });
}

void FakeCognito::enableHostedPages(const std::string& clientID, const std::string& username) {
    std::lock_guard lock(mutex_);
    hostedClient_ = clientID;
    hostedUser_ = username;
    server_.server().Get("/oauth2/authorize",
                         [this](const httplib::Request& request, httplib::Response& response) {
                             authorize(request, response);
                         });
    server_.server().Post("/oauth2/token",
                          [this](const httplib::Request& request, httplib::Response& response) {
                              token(request, response);
                          });
}

// The error stays set and goes to each later authorize request until an empty text replaces it.
void FakeCognito::setHostedError(const std::string& error) {
    std::lock_guard lock(mutex_);
    hostedError_ = error;
}

void FakeCognito::authorize(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    // A GET has its parameters in the target, so the target is recorded where other requests have
    // their body.
    requests_.push_back({"authorize", "", "", request.target});
    const auto param = [&](const char* name) { return request.get_param_value(name); };
    const std::string redirect = param("redirect_uri");
    const bool loopback =
        redirect.starts_with("http://127.0.0.1:") && redirect.ends_with("/oauth/callback");
    if (param("client_id") != hostedClient_ || param("response_type") != "code" ||
        param("code_challenge_method") != "S256" || param("code_challenge").size() != 43 ||
        !loopback) {
        response.status = 400;
        response.set_content("bad authorize request", "text/plain");
        return;
    }
    // The parameter was decoded when it was read. It must be encoded again, or a state containing
    // "&" would split into two parameters in the redirect.
    const std::string state = httplib::detail::encode_query_param(param("state"));
    std::string location;
    if (!hostedError_.empty()) {
        location = redirect + "?error=" + hostedError_ + "&state=" + state;
    } else {
        const std::string code = "code-" + std::to_string(++serial_);
        // Keeps the challenge and the redirect URI with the code, because token() must compare
        // both with what the client sends later.
        codes_[code] = Grant{param("code_challenge"), redirect, hostedUser_};
        location = redirect + "?code=" + code + "&state=" + state + "&session_hint=extra";
    }
    response.status = 302;
    response.set_header("Location", location);
}

void FakeCognito::token(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    requests_.push_back({"token", request.get_header_value("Content-Type"), "", request.body});
    // A scripted answer is given before the code is looked at, so the code stays unused and the
    // client can exchange it on a second try.
    if (auto scripted = scripted_.find("token");
        scripted != scripted_.end() && !scripted->second.empty()) {
        const Scripted next = scripted->second.front();
        scripted->second.pop_front();
        response.status = next.status;
        response.set_content(next.body, "application/json");
        return;
    }
    const auto param = [&](const char* name) { return request.get_param_value(name); };
    const auto grant = codes_.find(param("code"));
    const std::string verifier = param("code_verifier");
    // The S256 rule: the challenge sent to authorize() must equal the base64url form of the
    // verifier's SHA-256 digest.
    const auto digest = platform::crypto::sha256(verifier);
    const std::string challenge = base64URL(std::string(digest.begin(), digest.end()));
    // The test for an unknown code stands before the two that read the grant. Reordered, they
    // would dereference the end iterator.
    if (request.get_header_value("Content-Type") != "application/x-www-form-urlencoded" ||
        param("grant_type") != "authorization_code" || param("client_id") != hostedClient_ ||
        grant == codes_.end() || grant->second.redirectURI != param("redirect_uri") ||
        grant->second.challenge != challenge) {
        if (grant != codes_.end()) codes_.erase(grant);  // a code is used once, right or wrong
        response.status = 400;
        response.set_content(R"({"error":"invalid_grant"})", "application/json");
        return;
    }
    // Copied out first, since erasing the code destroys the grant that holds the name.
    const std::string username = grant->second.username;
    codes_.erase(grant);
    // Reuses the answer of the JSON API and gives its fields the names of the OAuth token
    // response. The lock is already held, as issue() requires.
    const Json result = Json::parse(issue(username, true))["AuthenticationResult"];
    response.set_content(Json{{"access_token", result["AccessToken"]},
                              {"id_token", result["IdToken"]},
                              {"refresh_token", result["RefreshToken"]},
                              {"expires_in", result["ExpiresIn"]},
                              {"token_type", "Bearer"}}
                             .dump(),
                         "application/json");
}

// A refresh held in handle() waits on the server, so it is let go before the members are
// destroyed.
FakeCognito::~FakeCognito() {
    server_.release();
}

void FakeCognito::addUser(const std::string& username, const std::string& password,
                          const std::string& name, bool confirmed) {
    std::lock_guard lock(mutex_);
    // The right side is evaluated before the new entry is made, so the first user gets "sub-1".
    // Adding a name again replaces the user.
    users_[username] = User{password, name, "sub-" + std::to_string(users_.size() + 1), confirmed};
}

std::string FakeCognito::refreshTokenFor(const std::string& username) {
    std::lock_guard lock(mutex_);
    // Draws from the same counter as issue(), so the two cannot hand out the same refresh token.
    const std::string token = "refresh-" + std::to_string(++serial_);
    refreshTokens_[token] = username;
    return token;
}

void FakeCognito::setAccessLifetime(double seconds) {
    std::lock_guard lock(mutex_);
    // Changes just the ExpiresIn of later answers. The claims in the token carry no expiry time.
    accessLifetime_ = seconds;
}

void FakeCognito::setSignUpConfirms(bool confirms) {
    std::lock_guard lock(mutex_);
    signUpConfirms_ = confirms;
}

void FakeCognito::failNext(const std::string& kind, const std::string& type, int status) {
    std::lock_guard lock(mutex_);
    // Answers queue up per kind and each serves one request, so two calls make the next two
    // requests of that kind fail.
    scripted_[kind].push_back({status, errorBody(type, "scripted")});
}

void FakeCognito::answerNext(const std::string& kind, int status, const std::string& body) {
    std::lock_guard lock(mutex_);
    // The kind "token" works here too, but authorize() does not look at this queue.
    scripted_[kind].push_back({status, body});
}

void FakeCognito::holdRefreshes() {
    std::lock_guard lock(mutex_);
    holdRefreshes_ = true;
}

// Lets a test wait until a refresh has really arrived before it acts on the held state.
std::size_t FakeCognito::heldRefreshes() const {
    std::lock_guard lock(mutex_);
    return held_;
}

std::size_t FakeCognito::count(const std::string& kind) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& request : requests_) n += request.kind == kind;
    return n;
}

std::vector<FakeCognito::Request> FakeCognito::requests() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can read it while server threads add more.
    return requests_;
}

bool FakeCognito::revoked(const std::string& refreshToken) const {
    std::lock_guard lock(mutex_);
    return std::find(revoked_.begin(), revoked_.end(), refreshToken) != revoked_.end();
}

// Called with the lock held.
std::string FakeCognito::issue(const std::string& username, bool withRefresh) {
    // Throws for an unknown name. refreshTokenFor() does not check its name, so the user must
    // exist before that token is used.
    const User& user = users_.at(username);
    const int serial = ++serial_;
    const Json claims = {
        {"sub", user.subject}, {"name", user.name}, {"email", username}, {"serial", serial}};
    Json result = {{"AccessToken", jwt(claims.dump())},
                   {"ExpiresIn", accessLifetime_},
                   {"IdToken", jwt(claims.dump())},
                   {"TokenType", "Bearer"}};
    if (withRefresh) {
        const std::string refresh = "refresh-" + std::to_string(serial);
        refreshTokens_[refresh] = username;
        result["RefreshToken"] = refresh;
    }
    return Json{{"AuthenticationResult", result}, {"ChallengeParameters", Json::object()}}.dump();
}

void FakeCognito::handle(const httplib::Request& request, httplib::Response& response) {
    const std::string target = request.get_header_value("X-Amz-Target");
    const std::string prefix = "AWSCognitoIdentityProviderService.";
    // With exceptions off, broken JSON gives a discarded value that is not an object, and the
    // request is refused below as malformed.
    const Json body = Json::parse(request.body, nullptr, false);
    std::string kind = target.starts_with(prefix) ? target.substr(prefix.size()) : target;
    if (kind == "InitiateAuth" && body.is_object() && body.contains("AuthFlow") &&
        body["AuthFlow"].is_string()) {
        // Separates the two flows of one operation, as in "InitiateAuth/USER_PASSWORD_AUTH", so
        // each can be counted and scripted alone.
        kind += "/" + body["AuthFlow"].get<std::string>();
    }
    const auto answer = [&](int status, const std::string& text) {
        response.status = status;
        response.set_content(text, "application/x-amz-json-1.1");
    };

    std::unique_lock lock(mutex_);
    requests_.push_back({kind, request.get_header_value("Content-Type"), target, request.body});
    if (kind == "InitiateAuth/REFRESH_TOKEN_AUTH" && holdRefreshes_) {
        ++held_;
        // The lock must be free while waiting, or other requests and even heldRefreshes() would
        // block. What follows sees the state after the wait, so a token revoked or an answer
        // scripted meanwhile takes effect.
        lock.unlock();
        server_.waitForRelease();
        lock.lock();
        --held_;
    }
    if (auto scripted = scripted_.find(kind);
        scripted != scripted_.end() && !scripted->second.empty()) {
        const Scripted next = scripted->second.front();
        scripted->second.pop_front();
        return answer(next.status, next.body);
    }
    if (request.get_header_value("Content-Type") != "application/x-amz-json-1.1" ||
        !body.is_object() || !body.contains("ClientId")) {
        return answer(400, errorBody("InvalidParameterException", "malformed request"));
    }
    // A missing key or a value that is not text reads as empty, so bad parameters end in the
    // ordinary error answers instead of an exception.
    const auto text = [&](const Json& object, const char* key) {
        return object.is_object() && object.contains(key) && object[key].is_string()
                   ? object[key].get<std::string>()
                   : std::string();
    };
    if (kind == "InitiateAuth/USER_PASSWORD_AUTH") {
        const Json parameters = body.value("AuthParameters", Json::object());
        const auto user = users_.find(text(parameters, "USERNAME"));
        if (user == users_.end()) return answer(400, errorBody("UserNotFoundException", "no user"));
        // The password is checked before the confirmation, so an unconfirmed account is reported
        // only to a caller who knows its password.
        if (user->second.password != text(parameters, "PASSWORD")) {
            return answer(400, errorBody("NotAuthorizedException", "wrong password"));
        }
        if (!user->second.confirmed) {
            return answer(400, errorBody("UserNotConfirmedException", "not confirmed"));
        }
        return answer(200, issue(user->first, true));
    }
    if (kind == "InitiateAuth/REFRESH_TOKEN_AUTH") {
        const Json parameters = body.value("AuthParameters", Json::object());
        const std::string token = text(parameters, "REFRESH_TOKEN");
        const auto owner = refreshTokens_.find(token);
        if (owner == refreshTokens_.end() ||
            std::find(revoked_.begin(), revoked_.end(), token) != revoked_.end()) {
            return answer(400, errorBody("NotAuthorizedException", "invalid refresh token"));
        }
        // No new refresh token is issued; the one just used stays valid until it is revoked.
        return answer(200, issue(owner->second, false));
    }
    if (kind == "SignUp") {
        const std::string username = text(body, "Username");
        if (users_.count(username)) {
            return answer(400, errorBody("UsernameExistsException", "exists"));
        }
        users_[username] = User{text(body, "Password"), "New User",
                                "sub-" + std::to_string(users_.size() + 1), signUpConfirms_};
        return answer(
            200,
            Json{{"UserConfirmed", signUpConfirms_}, {"UserSub", users_[username].subject}}.dump());
    }
    if (kind == "RevokeToken") {
        // Unknown tokens are accepted as well. The token keeps its entry in refreshTokens_, and
        // the refresh branch refuses it because of this list.
        revoked_.push_back(text(body, "Token"));
        return answer(200, "{}");
    }
    return answer(400, errorBody("UnknownOperationException", "unknown target"));
}

}  // namespace OrvoBackend::Testing
