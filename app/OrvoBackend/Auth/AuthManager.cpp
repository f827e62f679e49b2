/*
 * Turns the provider's answers to a password, a sign-up or a hosted callback into one cached token
 * set, and hands out its access token. Both kinds of sign-in end in `keepSignIn`; token reads go
 * through `current`, which reads the store until a read succeeds, and then, for an expiring or
 * rejected token, through `refreshed`, which joins or starts the shared `Refresh`. The coroutines
 * share `cached_`, `loaded_`, `refresh_` and `generation_` without a lock, so another operation
 * may change them at a `co_await`. That is why a refresh compares its generation with the current
 * one before it signs out or caches anything.
 */
#include "OrvoBackend/Auth/AuthManager.h"

#include "OrvoBackend/API/HTTP.h"
#include "OrvoBackend/Auth/PKCE.h"

#include "Http/Request.h"
#include "Http/Response.h"
#include "Http/Url.h"
#include "Log/Log.h"
#include "OrvoRuntime/MainExecutor.h"
#include "Text/Text.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <coroutine>
#include <utility>
#include <vector>

namespace OrvoBackend::Auth {

namespace {

using Case = AuthError::Case;
using Json = nlohmann::json;
using platform::pub;

const platform::Logger& log() {
    return API::Log::auth();
}

// Clears the password sign-in guard on every way out, a destroyed task too.
struct GuardReset {
    // Refers to the manager's own member, so the manager must outlive the guard. `signIn` declares
    // `self` before the guard, and locals are destroyed in reverse order.
    bool& flag;
    ~GuardReset() { flag = false; }
};

}  // namespace

// The refresh in flight: one provider exchange whose result every caller
// shares. Its starter forgets it once it has the result; a sign-out finishes
// it early with `offline`, and so does a sign-in.
struct AuthManager::Refresh {
    // Shared by the awaiter in the suspended frame and by the refresh, so `gone` can still be read
    // after that frame is destroyed.
    struct Waiter {
        std::coroutine_handle<> handle;
        // Set once the awaiter is destroyed; the handle must not be resumed after that.
        bool gone = false;
    };

    // The manager's `generation_` when this refresh began; a difference later means a sign-in or
    // sign-out came between.
    std::uint64_t generation = 0;
    // The set being refreshed.
    TokenSet original;
    // Its token goes to the provider exchange, so that `endRefresh` can ask for that to stop.
    std::stop_source stop;
    // Set once, by `finish`. From then on exactly one of `value` and `failure` is set and neither
    // changes.
    bool finished = false;
    std::optional<TokenSet> value;
    std::exception_ptr failure;
    std::vector<std::shared_ptr<Waiter>> waiters;
};

// Waits for a refresh without owning it: a waiter whose task is destroyed is
// dropped, and the refresh goes on for the others.
class AuthManager::RefreshAwaiter {
  public:
    explicit RefreshAwaiter(std::shared_ptr<Refresh> flight) : flight_(std::move(flight)) {}
    // Copied only before it waits (the promise may take its own copy).
    RefreshAwaiter(const RefreshAwaiter& other) : flight_(other.flight_) {}
    RefreshAwaiter& operator=(const RefreshAwaiter&) = delete;
    ~RefreshAwaiter() {
        if (waiter_) waiter_->gone = true;
    }

    // A finished refresh must be read without suspending: `finish` has already gone through its
    // waiters and would not wake a later one.
    bool await_ready() const noexcept { return flight_->finished; }
    void await_suspend(std::coroutine_handle<> handle) {
        waiter_ = std::make_shared<Refresh::Waiter>();
        waiter_->handle = handle;
        flight_->waiters.push_back(waiter_);
    }
    // The failure is tested first because `value` is empty whenever there is one. Each waiter gets
    // its own copy of the tokens.
    TokenSet await_resume() {
        if (flight_->failure) {
            try {
                std::rethrow_exception(flight_->failure);
            } catch (const AuthError&) {
                throw;
            } catch (...) {
                // Something other than an `AuthError`, such as an exception from saving the
                // tokens, reaches the waiters as `offline`, so they have one error type to handle.
                throw AuthError(Case::offline);
            }
        }
        return *flight_->value;
    }

  private:
    std::shared_ptr<Refresh> flight_;
    std::shared_ptr<Refresh::Waiter> waiter_;
};

// Keeps the fraction of a second: 1500 ms after the epoch gives 1.5. The wall clock is used
// because a token's expiry is an instant in calendar time, which `steady_clock` cannot express.
double AuthManager::systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Neither reads the store nor contacts the provider; `loaded_` stays false until an operation
// needs the tokens. The object must be owned by a `shared_ptr` before its first operation, since
// `shared_from_this` throws otherwise.
AuthManager::AuthManager(OrvoRuntime::MainExecutor& executor,
                         Configuration::BackendConfiguration configuration,
                         std::shared_ptr<TokenStore> store,
                         std::shared_ptr<API::HTTPTransport> transport, double refreshLeeway,
                         Clock now)
    : executor_(executor),
      configuration_(std::move(configuration)),
      store_(std::move(store)),
      transport_(std::move(transport)),
      now_(std::move(now)),
      refreshLeeway_(refreshLeeway) {}

AuthManager::~AuthManager() = default;

// Replaces the previous observer, and an empty function turns the notices off. The new observer is
// not told of the present state; `state` answers that.
void AuthManager::setObserver(Observer observer) {
    executor_.assertMainThread();
    observer_ = std::move(observer);
}

// If the save throws, `cached_` and `loaded_` stay as they were and the observer hears nothing,
// but the refresh in flight has already been ended.
QCoro::Task<std::optional<UserIdentity>> AuthManager::keepSignIn(TokenSet tokens,
                                                                 const char* logLine) {
    // Before the save: a refresh of the previous account that saved later
    // would leave its tokens in the store.
    endRefresh();
    co_await store_->save(tokens);
    cached_ = tokens;
    loaded_ = true;
    log().info("{}", pub(std::string(logLine)));
    const auto identity = tokens.identity();
    notify(AuthState::signedIn(identity));
    co_return identity;
}

// Runs the observer inside the operation that calls it. Callers set `cached_` and `loaded_` first,
// so an observer that asks for the state at once gets the new one.
void AuthManager::notify(const AuthState& state) const {
    if (observer_) observer_(state);
}

AuthError AuthManager::error(const std::optional<std::string>& shortType, long status,
                             Grant grant) {
    // The same type means a wrong password for one grant and a dead refresh token for the other;
    // `performRefresh` relies on `sessionExpired` to sign out. An absent type equals none of these
    // strings and falls through to the last line.
    if (shortType == "NotAuthorizedException") {
        return AuthError(grant == Grant::password ? Case::invalidCredentials
                                                  : Case::sessionExpired);
    }
    // An unknown name gives the same case as a wrong password, so `signIn` counts it as well. For
    // a refresh the type is kept in the `tokenEndpoint` error, where `performRefresh` looks for
    // it.
    if (shortType == "UserNotFoundException" && grant == Grant::password) {
        return AuthError(Case::invalidCredentials);
    }
    if (shortType == "UserNotConfirmedException" && grant == Grant::password) {
        return AuthError(Case::accountDisabled);
    }
    if (shortType == "TooManyRequestsException" || shortType == "LimitExceededException") {
        return AuthError(Case::accountLocked);
    }
    return AuthError::tokenEndpoint(shortType, status);
}

QCoro::Task<AuthState> AuthManager::state() {
    executor_.assertMainThread();
    // Keeps the manager alive while this coroutine is suspended, so it has to be taken before the
    // first `co_await`.
    const auto self = shared_from_this();
    if (!loaded_) {
        try {
            co_await current();
        } catch (...) {
            // Told of once a later read finds a session (a keyring
            // unlocked after launch), which the app then uses.
            unreadWhenAsked_ = true;
            co_return AuthState::signedOut();
        }
    }
    // Reads `cached_` again instead of the result of `current`, so the answer is the latest state
    // after the wait.
    co_return cached_ ? AuthState::signedIn(cached_->identity()) : AuthState::signedOut();
}

// An empty store counts as read: `loaded_` becomes true with no tokens, and the store is not asked
// again. A load that throws leaves `loaded_` false, so the next call tries once more. Callers that
// arrive during a load start their own; the first to return decides and the others drop theirs.
QCoro::Task<std::optional<TokenSet>> AuthManager::current() {
    if (!loaded_) {
        std::optional<TokenSet> stored = co_await store_->load();
        // A sign-in or sign-out during the load decided the state already.
        if (!loaded_) {
            cached_ = std::move(stored);
            loaded_ = true;
            // The state said signed out for a store that could not be read;
            // its session is in use from now on, so the app hears of it.
            if (std::exchange(unreadWhenAsked_, false) && cached_)
                notify(AuthState::signedIn(cached_->identity()));
        }
    }
    // A copy: QCoro moves from a non-const lvalue given to co_return.
    co_return std::optional<TokenSet>(cached_);
}

// None when the configuration has no endpoint. The sign-in, sign-up and refresh paths report that
// as an invalid configuration, while `signOut` just skips the revocation.
std::optional<platform::http::Request> AuthManager::cognitoRequest(
    const std::string& target, const std::string& jsonBody) const {
    const auto endpoint = configuration_.cognitoEndpoint();
    if (!endpoint) return std::nullopt;
    platform::http::Request request;
    request.method = "POST";
    request.url = *endpoint;
    // The operation is chosen by the header, not the URL: "SignUp" is sent as
    // "AWSCognitoIdentityProviderService.SignUp" to the same endpoint as the others.
    request.headers = {{"Content-Type", "application/x-amz-json-1.1"},
                       {"X-Amz-Target", "AWSCognitoIdentityProviderService." + target}};
    request.body = jsonBody;
    // The body can hold a password or a refresh token, which following a redirect could send on to
    // another address.
    request.redirects = platform::http::RedirectPolicy::none;
    request.idleTimeout = 30;
    return request;
}

namespace {

// None for a body that cannot be written (text that is not UTF-8).
std::optional<std::string> serialised(const Json& body) {
    // `dump` throws on a string that is not valid UTF-8, for instance a password holding the byte
    // 0xFF. Uncaught, that would leave `signIn` as something other than an `AuthError`.
    try {
        return body.dump();
    } catch (const Json::type_error&) {
        return std::nullopt;
    }
}

AuthError invalidConfiguration() {
    // Status 0 marks an error found without any HTTP answer; the callback checks use it the same
    // way.
    return AuthError::tokenEndpoint("invalid_configuration", 0);
}

}  // namespace

QCoro::Task<platform::http::Response> AuthManager::send(platform::http::Request request,
                                                        std::stop_token stop,
                                                        const char* notReached) {
    // Stays empty when the exception was not a `TransportError`, which then ends in `offline`
    // below.
    std::optional<API::TransportFailure> failed;
    try {
        co_return co_await transport_->send(std::move(request), std::move(stop));
    } catch (const API::TransportError& failure) {
        failed = failure.failure();
    } catch (const std::exception&) {
        // Any other failure to exchange reads as not reached.
    }
    // A null `notReached` keeps the failure out of the log; sign-up and the hosted exchange pass
    // null.
    if (notReached) log().error("{}", pub(std::string(notReached)));
    if (failed && failed->kind == API::TransportFailure::Kind::untrustedCertificate)
        throw AuthError(Case::untrustedCertificate);
    if (failed && failed->kind == API::TransportFailure::Kind::proxyRefused)
        throw AuthError::proxyRefused(static_cast<long>(failed->code));
    throw AuthError(Case::offline);
}

// Throws an `AuthError` for each failure it recognises, so callers choose by case. A body that
// cannot be written and a missing endpoint both give the invalid configuration error.
QCoro::Task<TokenResponse> AuthManager::initiateAuth(std::map<std::string, std::string> parameters,
                                                     Grant grant, std::stop_token stop) {
    Json body = {
        {"AuthFlow", grant == Grant::password ? "USER_PASSWORD_AUTH" : "REFRESH_TOKEN_AUTH"},
        {"ClientId", configuration_.clientID},
        {"AuthParameters", parameters},
    };
    const auto text = serialised(body);
    std::optional<platform::http::Request> request;
    if (text) request = cognitoRequest("InitiateAuth", *text);
    if (!request) throw invalidConfiguration();
    const platform::http::Response response =
        co_await send(std::move(*request), std::move(stop), "Cognito not reached");
    // Status 200 does not yet mean tokens: the provider may answer with a further challenge. Its
    // name then becomes the error's code, and a body with neither tokens nor a challenge gives
    // "invalid_response".
    if (response.status == 200) {
        const auto decoded = CognitoAuthResponse::decode(response.body);
        if (decoded) {
            if (auto tokens = decoded->tokenResponse()) co_return *tokens;
        }
        throw AuthError::tokenEndpoint(
            decoded && decoded->challengeName ? *decoded->challengeName : "invalid_response", 200);
    }
    const auto decoded = CognitoErrorResponse::decode(response.body);
    const auto type = decoded ? decoded->shortType() : std::nullopt;
    log().error("Cognito status={} error={}", pub(response.status), pub(type.value_or("-")));
    throw error(type, response.status, grant);
}

// The arguments are taken by value because the coroutine's frame can outlive the caller's strings.
// Empty input is refused before the guard is touched, and so leaves the rejection count alone.
QCoro::Task<std::optional<UserIdentity>> AuthManager::signIn(std::string username,
                                                             std::string password) {
    executor_.assertMainThread();
    const auto self = shared_from_this();
    // Only the name is trimmed; the password is sent exactly as given, spaces included.
    const std::string user(platform::text::trimmedWhiteSpace(username));
    if (user.empty() || password.empty()) throw AuthError(Case::invalidCredentials);
    // A second attempt is refused, not queued. This test must stay above the guard, or the refused
    // call would clear the flag of the one still running.
    if (signingIn_) throw AuthError(Case::signInInProgress);
    signingIn_ = true;
    const GuardReset guard{signingIn_};
    // Names differing only in case or outer spaces share one count, as "Ana" and " ana" do. The
    // provider still gets the name with its case as typed.
    const std::string key = platform::text::lowercased(user);
    // Taken before the exchange, so time on the network counts against the tokens' life: a request
    // sent at 1000 and answered at 1004 is reckoned from 1000.
    const double issued = now_();
    std::optional<TokenResponse> response;
    bool rejected = false;
    std::map<std::string, std::string> parameters{{"USERNAME", user}, {"PASSWORD", password}};
    try {
        response = co_await initiateAuth(std::move(parameters), Grant::password, {});
    } catch (const AuthError& failure) {
        // Only a rejected password counts; an unreachable provider or a rate limit leaves the
        // count unchanged.
        if (failure.errorCase() != Case::invalidCredentials) throw;
        rejected = true;
    }
    if (rejected) {
        // A new name starts at 0, so with a threshold of 5 the first four rejections report
        // `invalidCredentials` and the fifth `accountLocked`. The count changes only the reported
        // case: a later attempt is still sent. It is kept in memory alone.
        const int count = ++failedAttempts_[key];
        log().info("sign-in rejected: invalid credentials ({} in a row)", pub(count));
        throw AuthError(count >= lockoutThreshold ? Case::accountLocked : Case::invalidCredentials);
    }
    // Makes the count one of consecutive rejections. It is cleared before the save, so a store
    // failure does not bring it back.
    failedAttempts_.erase(key);
    co_return co_await keepSignIn(response->tokenSet(issued, std::nullopt), "signed in");
}

QCoro::Task<std::optional<UserIdentity>> AuthManager::registerAccount(std::string email,
                                                                      std::string password) {
    executor_.assertMainThread();
    const auto self = shared_from_this();
    const std::string address(platform::text::trimmedWhiteSpace(email));
    if (address.find('@') == std::string::npos || password.empty()) {
        throw AuthError(Case::invalidEmail);
    }
    // The address serves as both the username and the email attribute. `Json::array` makes the
    // attributes a list holding one object.
    const Json body = {
        {"ClientId", configuration_.clientID},
        {"Username", address},
        {"Password", password},
        {"UserAttributes", Json::array({{{"Name", "email"}, {"Value", address}}})},
    };
    const auto text = serialised(body);
    std::optional<platform::http::Request> request;
    if (text) request = cognitoRequest("SignUp", *text);
    if (!request) throw invalidConfiguration();
    const platform::http::Response response = co_await send(std::move(*request), {}, nullptr);
    if (response.status == 200) {
        // With exceptions off, an unreadable body gives a discarded value, which is not an object
        // and so reads as not confirmed.
        const Json answer = Json::parse(response.body, nullptr, false);
        const bool confirmed = answer.is_object() && answer.contains("UserConfirmed") &&
                               answer["UserConfirmed"].is_boolean() &&
                               answer["UserConfirmed"].get<bool>();
        // The account exists but still awaits confirmation, so no sign-in is tried. This is the
        // case `signIn` reports for an unconfirmed user.
        if (!confirmed) throw AuthError(Case::accountDisabled);
        log().info("registered");
        // The checks of `signIn` apply here too: while another sign-in runs, this throws
        // `signInInProgress` although the account has been created.
        co_return co_await signIn(address, password);
    }
    const auto decoded = CognitoErrorResponse::decode(response.body);
    const auto type = decoded ? decoded->shortType() : std::nullopt;
    log().error("SignUp status={} error={}", pub(response.status), pub(type.value_or("-")));
    // Sign-up has error types of its own, which `error` does not know, so they are mapped here;
    // unlisted ones keep their type and status.
    if (type == "UsernameExistsException") throw AuthError(Case::accountExists);
    if (type == "InvalidPasswordException") throw AuthError(Case::weakPassword);
    if (type == "InvalidParameterException") throw AuthError(Case::invalidEmail);
    if (type == "TooManyRequestsException" || type == "LimitExceededException") {
        throw AuthError(Case::accountLocked);
    }
    throw AuthError::tokenEndpoint(type, response.status);
}

namespace {

std::string queryValue(std::string_view text) {
    // These four marks are the ones RFC 3986 leaves unreserved besides letters and digits. A raw
    // "&" or "=" in a value would otherwise split the field.
    return platform::http::percentEncoded(text, "-._~");
}

// Gives 0 to 15, or -1 for anything else, which `percentDecoded` uses as its test: 'b' is 1 + 10 =
// 11.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX decoded; a "%" not followed by two hex digits stays as it is.
std::string percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test comes first, so nothing is read past the end: in "%4" at position 0, 2 <
        // 2 is false and the "%" is copied.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            // "%2F" gives 2 * 16 + 15 = 47, which is "/". The two digits are then skipped here and
            // the "%" by the loop's own step.
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The first value of each name in the URL's query; an item without "="
// has no value.
std::map<std::string, std::string> queryItems(std::string_view url) {
    std::map<std::string, std::string> items;
    const auto question = url.find('?');
    if (question == std::string_view::npos) return items;
    std::string_view query = url.substr(question + 1);
    // Drops the fragment; without a "#", `find` gives `npos` and the whole query is kept.
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        // Splits at the first "=" only, so "code=ab==" keeps "ab==" as its value.
        const auto equals = item.find('=');
        if (equals != std::string_view::npos) {
            // `emplace` leaves an existing name alone: "a=1&a=2&b" gives just a = 1. Decoding
            // comes after the splitting, so an encoded "&" stays inside its value.
            items.emplace(percentDecoded(item.substr(0, equals)),
                          percentDecoded(item.substr(equals + 1)));
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return items;
}

std::string formEncoded(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Each field adds at least its "=", so an empty `out` means the first field, even if its
        // name and value are empty.
        if (!out.empty()) out += '&';
        out += queryValue(name) + "=" + queryValue(value);
    }
    return out;
}

}  // namespace

std::optional<HostedSignInRequest> AuthManager::hostedSignInURL(
    const std::string& provider, const std::string& redirectURI) const {
    const auto hosted = configuration_.hostedLogin();
    if (!hosted) return std::nullopt;
    // Two separate calls, so the state reveals nothing of the verifier: the state travels in the
    // URL, while the verifier appears there only as its challenge.
    HostedSignInRequest request{"", PKCE::verifier(), PKCE::verifier()};
    // Cuts off a query already present in the configured URL, so that the "?" added below is the
    // only one.
    const std::string authorize = hosted->authorize.substr(0, hosted->authorize.find('?'));
    request.url = authorize + "?" +
                  formEncoded({{"response_type", "code"},
                               {"client_id", configuration_.clientID},
                               {"redirect_uri", redirectURI},
                               {"identity_provider", provider},
                               {"scope", "openid email profile aws.cognito.signin.user.admin"},
                               {"state", request.state},
                               {"code_challenge", PKCE::challenge(request.verifier)},
                               {"code_challenge_method", "S256"}});
    return request;
}

bool AuthManager::isCallbackOf(const std::string& callback, const std::string& state) {
    const auto items = queryItems(callback);
    const auto returned = items.find("state");
    // A callback without a state does not match.
    return returned != items.end() && returned->second == state;
}

QCoro::Task<std::optional<UserIdentity>> AuthManager::completeHostedSignIn(
    std::string callback, std::string verifier, std::string state, std::string redirectURI) {
    executor_.assertMainThread();
    const auto self = shared_from_this();
    const auto hosted = configuration_.hostedLogin();
    if (!hosted) throw invalidConfiguration();
    const auto items = queryItems(callback);
    // Looked at before the code, because an OAuth refusal carries none. The user's own refusal
    // becomes `cancelled`; other errors keep their name as the code.
    if (const auto error = items.find("error"); error != items.end()) {
        if (error->second == "access_denied") throw AuthError(Case::cancelled);
        throw AuthError::tokenEndpoint(error->second, 0);
    }
    const auto returnedState = items.find("state");
    const auto code = items.find("code");
    // A wrong state is refused here, before the code is sent anywhere.
    if (returnedState == items.end() || returnedState->second != state || code == items.end()) {
        throw AuthError::tokenEndpoint("invalid_callback", 0);
    }
    platform::http::Request request;
    request.method = "POST";
    request.url = hosted->token;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // The provider compares these with the authorize request: the redirect URI has to be the same
    // one, and the verifier has to hash to the challenge sent then.
    request.body = formEncoded({{"grant_type", "authorization_code"},
                                {"client_id", configuration_.clientID},
                                {"code", code->second},
                                {"redirect_uri", redirectURI},
                                {"code_verifier", verifier}});
    request.redirects = platform::http::RedirectPolicy::none;
    request.idleTimeout = 30;
    const double issued = now_();
    const platform::http::Response response = co_await send(std::move(request), {}, nullptr);
    const auto decoded =
        response.status == 200 ? TokenResponse::decode(response.body) : std::nullopt;
    if (!decoded) {
        log().error("hosted sign-in token status={}", pub(response.status));
        throw AuthError::tokenEndpoint("token_exchange", response.status);
    }
    // No earlier set is passed in, so nothing of a previous account's tokens carries over.
    co_return co_await keepSignIn(decoded->tokenSet(issued, std::nullopt), "signed in (hosted)");
}

QCoro::Task<std::string> AuthManager::accessToken() {
    executor_.assertMainThread();
    const auto self = shared_from_this();
    const auto tokens = co_await current();
    if (!tokens) throw AuthError(Case::notSignedIn);
    if (tokens->accessTokenExpires(refreshLeeway_, now_())) {
        const TokenSet fresh = co_await refreshed();
        co_return fresh.accessToken;
    }
    co_return tokens->accessToken;
}

QCoro::Task<std::string> AuthManager::accessTokenAfterRejection(std::string rejected) {
    executor_.assertMainThread();
    const auto self = shared_from_this();
    const auto tokens = co_await current();
    if (!tokens) throw AuthError(Case::notSignedIn);
    // Say two calls are both rejected with token A and the first refreshes to B. The second
    // arrives with A, finds B cached and takes it without another exchange.
    if (tokens->accessToken != rejected && !tokens->accessTokenExpires(refreshLeeway_, now_())) {
        co_return tokens->accessToken;  // another caller refreshed already
    }
    const TokenSet fresh = co_await refreshed();
    co_return fresh.accessToken;
}

QCoro::Task<TokenSet> AuthManager::refresh() {
    executor_.assertMainThread();
    const auto self = shared_from_this();
    co_return co_await refreshed();
}

// Joins the refresh in flight or starts one. `refresh_` is tested again after `current`, because
// that may suspend while the store is read.
QCoro::Task<TokenSet> AuthManager::refreshed() {
    // A refresh whose starter went away before forgetting it is over.
    if (refresh_ && refresh_->finished) refresh_.reset();
    if (refresh_) {
        // The awaiter holds its own reference, so the refresh outlives a reset of `refresh_`
        // during the wait.
        RefreshAwaiter joined(refresh_);
        co_return co_await joined;
    }
    const auto tokens = co_await current();
    if (!tokens) throw AuthError(Case::notSignedIn);
    if (refresh_ && !refresh_->finished) {
        // Another caller started one while the store was read.
        RefreshAwaiter joined(refresh_);
        co_return co_await joined;
    }
    auto flight = std::make_shared<Refresh>();
    flight->generation = generation_;
    // A copy, since `cached_` may be replaced or cleared while the exchange runs.
    flight->original = *tokens;
    // Set before `runRefresh` is called: a QCoro task runs at once up to its first suspension, and
    // a caller reached from there must find this refresh.
    refresh_ = flight;
    // Runs as a task of its own, so destroying the starter's task does not take the exchange away
    // from the other waiters.
    OrvoRuntime::spawn(runRefresh(flight), "auth refresh");
    std::optional<TokenSet> result;
    std::exception_ptr failure;
    try {
        RefreshAwaiter started(flight);
        result = co_await started;
    } catch (...) {
        // Held back so that `refresh_` is forgotten on failure too, before the error goes on.
        failure = std::current_exception();
    }
    // By now a sign-in may have ended this refresh and a later caller begun another, which must
    // not be dropped.
    if (refresh_ == flight) refresh_.reset();
    if (failure) std::rethrow_exception(failure);
    co_return *result;
}

// Passes success and failure alike to `finish`; an exception that escaped here would leave the
// waiters suspended.
QCoro::Task<void> AuthManager::runRefresh(std::shared_ptr<Refresh> flight) {
    const auto self = shared_from_this();
    std::optional<TokenSet> result;
    std::exception_ptr failure;
    try {
        result = co_await performRefresh(flight);
    } catch (...) {
        failure = std::current_exception();
    }
    finish(flight, std::move(result), failure);
}

void AuthManager::finish(const std::shared_ptr<Refresh>& flight, std::optional<TokenSet> value,
                         std::exception_ptr failure) {
    // `endRefresh` may have finished it already, in which case the late result is dropped and
    // nobody is resumed twice.
    if (flight->finished) return;
    flight->finished = true;
    flight->value = std::move(value);
    flight->failure = failure;
    for (const auto& waiter : flight->waiters) {
        // `gone` is tested inside the posted call, because a waiter's task may be destroyed
        // between the post and its run. The lambda's own reference keeps the waiter valid after
        // the list is cleared.
        executor_.post([waiter] {
            if (!waiter->gone) waiter->handle.resume();
        });
    }
    flight->waiters.clear();
}

// The generation test is needed besides `finished`, because `signOutLocally` raises the number
// without finishing the refresh: one begun at 4 is stale once the manager is at 5.
bool AuthManager::isStale(const Refresh& flight) const {
    return flight.finished || flight.generation != generation_;
}

void AuthManager::endRefresh() {
    ++generation_;
    if (!refresh_) return;
    // Taken out of `refresh_` before the stop, since `request_stop` runs its callbacks at once and
    // they should find no refresh in flight.
    const auto flight = std::move(refresh_);
    refresh_.reset();
    flight->stop.request_stop();
    finish(flight, std::nullopt, std::make_exception_ptr(AuthError(Case::offline)));
}

QCoro::Task<TokenSet> AuthManager::performRefresh(std::shared_ptr<Refresh> flight) {
    // Refers into the refresh, which this coroutine's own `flight` parameter keeps alive across
    // the waits.
    const TokenSet& tokens = flight->original;
    if (!tokens.canRefresh()) {
        co_await signOutLocally("no refresh token");
        throw AuthError(Case::sessionExpired);
    }
    // An expiry equal to the current instant counts as expired. With no known expiry the token is
    // tried, and the provider decides.
    if (tokens.refreshTokenExpiresAt && *tokens.refreshTokenExpiresAt <= now_()) {
        co_await signOutLocally("refresh token expired");
        throw AuthError(Case::sessionExpired);
    }
    const double issued = now_();
    std::optional<TokenResponse> response;
    // Noted here and acted on later, because signing out needs `co_await`, which C++ does not
    // allow in a catch handler.
    bool rejected = false;
    std::map<std::string, std::string> parameters{{"REFRESH_TOKEN", *tokens.refreshToken}};
    try {
        response =
            co_await initiateAuth(std::move(parameters), Grant::refresh, flight->stop.get_token());
    } catch (const AuthError& failure) {
        // A refresh token the provider no longer knows (its user gone or
        // unconfirmed) is as dead as a rejected one.
        const bool gone = failure.errorCase() == Case::tokenEndpoint &&
                          (failure.code() == "UserNotFoundException" ||
                           failure.code() == "UserNotConfirmedException");
        // Other failures, such as being offline or rate limited, go to the waiters and leave the
        // session in place.
        if (failure.errorCase() != Case::sessionExpired && !gone) throw;
        rejected = true;
    }
    // Signed out, or in again, meanwhile: nothing of this refresh is kept.
    if (isStale(*flight)) throw AuthError(Case::offline);
    // Must follow the stale check, or the rejection of an old account's token would sign out the
    // account that has since replaced it.
    if (rejected) {
        co_await signOutLocally("refresh rejected");
        throw AuthError(Case::sessionExpired);
    }
    // The old set is passed along because a refresh answer may come without a new refresh token;
    // OAuth makes it optional.
    const TokenSet next = response->tokenSet(issued, tokens);
    // Saved before it is cached: if the save throws, `cached_` keeps the old set and the waiters
    // fail.
    co_await store_->save(next);
    // A sign-in or sign-out queued its own store call after this save, so
    // the store ends as that left it.
    if (isStale(*flight)) throw AuthError(Case::offline);
    // The observer is not told, since the user was signed in before and still is.
    cached_ = next;
    loaded_ = true;
    log().info("access token refreshed");
    co_return next;
}

// Memory is cleared before the wait, so a token read during the deletion already finds nobody
// signed in. It leaves `refresh_` alone: called from `performRefresh`, its waiters then get the
// `sessionExpired` thrown next, not the `offline` of `endRefresh`.
QCoro::Task<void> AuthManager::signOutLocally(const char* reason) {
    cached_.reset();
    loaded_ = true;
    ++generation_;
    try {
        co_await store_->clear();
    } catch (...) {
        // A failed deletion is only logged, and the sign-out still completes and is announced.
        log().error("could not delete the stored tokens");
    }
    log().info("signed out: {}", pub(std::string(reason)));
    notify(AuthState::signedOut());
}

QCoro::Task<void> AuthManager::signOut() {
    executor_.assertMainThread();
    const auto self = shared_from_this();
    std::optional<TokenSet> previous;
    try {
        // Read first, because the local sign-out erases the refresh token that the revocation
        // needs.
        previous = co_await current();
    } catch (...) {
        // An unreadable store still signs out.
    }
    // Done before the store is cleared, so the save of a refresh still under way does not come
    // after the deletion.
    endRefresh();
    co_await signOutLocally("user signed out");
    // An empty token names nothing to revoke.
    if (!previous || !previous->canRefresh()) co_return;
    const Json body = {{"Token", *previous->refreshToken}, {"ClientId", configuration_.clientID}};
    const auto text = serialised(body);
    std::optional<platform::http::Request> request;
    if (text) request = cognitoRequest("RevokeToken", *text);
    if (!request) co_return;
    bool reached = true;
    long status = 0;
    try {
        // Calls the transport directly instead of `send`, as a failure here is just logged: the
        // user is already signed out and the observer told. The task still ends only after this
        // exchange.
        const platform::http::Response response =
            co_await transport_->send(std::move(*request), {});
        status = response.status;
    } catch (...) {
        reached = false;
    }
    if (reached) {
        log().info("refresh token revoke status={}", pub(status));
    } else {
        log().info("refresh token revoke not reached; local sign-out done");
    }
}

}  // namespace OrvoBackend::Auth
