#pragma once
// Every failure of sign-in, token refresh and token storage, each with the
// sentence the user sees.

#include "Error/Error.h"

#include <cstdint>
#include <optional>
#include <string>

namespace OrvoBackend::Auth {

class AuthError : public platform::Error {
  public:
    enum class Case {
        tokenEndpoint,
        keychain,
        notSignedIn,
        invalidCredentials,
        accountLocked,
        accountDisabled,
        sessionExpired,
        offline,
        untrustedCertificate,
        // The proxy refused the tunnel to the token service; status() is
        // the proxy's.
        proxyRefused,
        signInInProgress,
        accountExists,
        weakPassword,
        invalidEmail,
        cancelled,
    };

    // A case without payload.
    explicit AuthError(Case errorCase);
    // The token service's error code (none when it gave none) and the HTTP
    // status of its answer (0 when no request was made).
    static AuthError tokenEndpoint(std::optional<std::string> code, long status);
    // A failure of the keyring, with its status.
    static AuthError keychain(std::int32_t status);
    // The proxy's refusal, with its status.
    static AuthError proxyRefused(long status);

    Case errorCase() const { return case_; }
    const std::optional<std::string>& code() const { return code_; }
    long status() const { return status_; }

    bool operator==(const AuthError& other) const {
        return case_ == other.case_ && code_ == other.code_ && status_ == other.status_;
    }

  private:
    AuthError(Case errorCase, std::optional<std::string> code, long status);

    Case case_;
    std::optional<std::string> code_;
    long status_ = 0;
};

}  // namespace OrvoBackend::Auth
