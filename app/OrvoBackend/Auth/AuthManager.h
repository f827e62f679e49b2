#pragma once
// The one owner of the signed-in user's tokens: password sign-in and sign-up
// against the provider's JSON API, access tokens for the service client with
// one refresh shared by every caller, rejected-password counts, and sign-out
// (locally first, then revocation). Confined to the main executor: state is
// decided on the main thread between awaits, exchanges run in the
// background through the transport, store calls are awaited. Held in a
// shared_ptr; an operation in flight keeps it alive.

#include "OrvoBackend/Auth/AccessTokenProvider.h"
#include "OrvoBackend/Auth/AuthError.h"
#include "OrvoBackend/Auth/CognitoRecords.h"
#include "OrvoBackend/Auth/TokenSet.h"
#include "OrvoBackend/Auth/TokenStore.h"
#include "OrvoBackend/Configuration/BackendConfiguration.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>

namespace OrvoBackend::API {
class HTTPTransport;
}
namespace OrvoRuntime {
class MainExecutor;
}
namespace platform::http {
struct Request;
struct Response;
}  // namespace platform::http

namespace OrvoBackend::Auth {

// Signed in (with the tokens' identity when their claims read) or out.
class AuthState {
  public:
    static AuthState signedOut() { return AuthState(false, std::nullopt); }
    static AuthState signedIn(std::optional<UserIdentity> identity) {
        return AuthState(true, std::move(identity));
    }

    bool isSignedIn() const { return signedIn_; }
    const std::optional<UserIdentity>& identity() const { return identity_; }

    bool operator==(const AuthState&) const = default;

  private:
    AuthState(bool signedIn, std::optional<UserIdentity> identity)
        : signedIn_(signedIn), identity_(std::move(identity)) {}

    bool signedIn_;
    std::optional<UserIdentity> identity_;
};

// One hosted sign-in attempt's authorize URL with its verifier and state,
// which only the caller keeps.
struct HostedSignInRequest {
    std::string url;
    std::string verifier;
    std::string state;
};

class AuthManager final : public AccessTokenProvider,
                          public std::enable_shared_from_this<AuthManager> {
  public:
    // The kind of an InitiateAuth exchange; it also picks the error mapping.
    enum class Grant { password, refresh };

    // The rejection of a name's password that reports `accountLocked`.
    static constexpr int lockoutThreshold = 5;

    // The current instant in seconds since 1970.
    using Clock = std::function<double()>;
    using Observer = std::function<void(const AuthState&)>;

    static double systemNow();

    AuthManager(OrvoRuntime::MainExecutor& executor,
                Configuration::BackendConfiguration configuration,
                std::shared_ptr<TokenStore> store, std::shared_ptr<API::HTTPTransport> transport,
                double refreshLeeway = 30, Clock now = systemNow);
    ~AuthManager() override;

    const Configuration::BackendConfiguration& configuration() const { return configuration_; }

    // Told of every sign-in and sign-out, on the main thread, before the
    // operation returns; and of the session a read finds after `state`
    // could not read the store.
    void setObserver(Observer observer);

    // Signed out also when the store cannot be read; never contacts the
    // provider.
    QCoro::Task<AuthState> state();

    QCoro::Task<std::optional<UserIdentity>> signIn(std::string username, std::string password);
    // Registers the account and, once the provider confirms it, signs in.
    QCoro::Task<std::optional<UserIdentity>> registerAccount(std::string email,
                                                             std::string password);

    // The provider's authorize URL for a hosted sign-in through `provider`
    // ("Google") returning to `redirectURI` (the attempt's loopback
    // listener); none without a hosted login. Reads only the configuration.
    std::optional<HostedSignInRequest> hostedSignInURL(const std::string& provider,
                                                       const std::string& redirectURI) const;
    // Whether a callback URL carries the attempt's state: only such a
    // callback may end the attempt, whatever else it holds.
    static bool isCallbackOf(const std::string& callback, const std::string& state);
    // Checks the callback the browser brought back and exchanges its code
    // for tokens with the same redirect URI; then signed in as after a
    // password sign-in.
    QCoro::Task<std::optional<UserIdentity>> completeHostedSignIn(std::string callback,
                                                                  std::string verifier,
                                                                  std::string state,
                                                                  std::string redirectURI);

    QCoro::Task<std::string> accessToken() override;
    QCoro::Task<std::string> accessTokenAfterRejection(std::string rejected) override;
    // Forces a refresh through the shared one.
    QCoro::Task<TokenSet> refresh();
    // Never fails.
    QCoro::Task<void> signOut();

    // The provider's error for a type (without namespace) and status.
    static AuthError error(const std::optional<std::string>& shortType, long status, Grant grant);

  private:
    struct Refresh;
    class RefreshAwaiter;

    QCoro::Task<std::optional<TokenSet>> current();
    QCoro::Task<TokenSet> refreshed();
    QCoro::Task<void> runRefresh(std::shared_ptr<Refresh> flight);
    QCoro::Task<TokenSet> performRefresh(std::shared_ptr<Refresh> flight);
    void finish(const std::shared_ptr<Refresh>& flight, std::optional<TokenSet> value,
                std::exception_ptr failure);
    bool isStale(const Refresh& flight) const;
    // Ends the refresh in flight (its callers fail with `offline`) and makes
    // any refresh begun before now keep nothing: a sign-in or sign-out
    // decides the tokens from here on.
    void endRefresh();
    // Saves a sign-in's tokens, makes them current and tells the observer.
    QCoro::Task<std::optional<UserIdentity>> keepSignIn(TokenSet tokens, const char* logLine);
    QCoro::Task<void> signOutLocally(const char* reason);
    QCoro::Task<TokenResponse> initiateAuth(std::map<std::string, std::string> parameters,
                                            Grant grant, std::stop_token stop);
    std::optional<platform::http::Request> cognitoRequest(const std::string& target,
                                                          const std::string& jsonBody) const;
    // One exchange; a transport failure is `untrustedCertificate` or
    // `offline`, logged with `notReached` when given.
    QCoro::Task<platform::http::Response> send(platform::http::Request request,
                                               std::stop_token stop, const char* notReached);
    void notify(const AuthState& state) const;

    OrvoRuntime::MainExecutor& executor_;
    const Configuration::BackendConfiguration configuration_;
    std::shared_ptr<TokenStore> store_;
    std::shared_ptr<API::HTTPTransport> transport_;
    Clock now_;
    double refreshLeeway_;
    std::optional<TokenSet> cached_;
    bool loaded_ = false;
    // `state` answered signed out because the store could not be read.
    bool unreadWhenAsked_ = false;
    std::shared_ptr<Refresh> refresh_;
    bool signingIn_ = false;
    std::unordered_map<std::string, int> failedAttempts_;
    Observer observer_;
    // Bumped by every sign-in and sign-out; a refresh begun before it keeps
    // nothing.
    std::uint64_t generation_ = 0;
};

}  // namespace OrvoBackend::Auth
