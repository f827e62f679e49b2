/*
 * Turns a failure of sign-in, token refresh or the keyring into two texts, one for the log and one
 * for the user. Both are worked out once, in the private constructor, from the case, the code and
 * the status, and handed to platform::Error. The factories and the public constructor all end
 * there and differ only in which of the three they fill in.
 */
#include "OrvoBackend/Auth/AuthError.h"

#include "Http/HttpError.h"

#include <fmt/format.h>

namespace OrvoBackend::Auth {

namespace {

using Case = AuthError::Case;

// There is no default branch, so a compiler that checks switches over enums can point out a new
// Case that has no name here. The same holds for message below.
const char* caseName(Case errorCase) {
    switch (errorCase) {
        case Case::tokenEndpoint:
            return "tokenEndpoint";
        case Case::keychain:
            return "keychain";
        case Case::notSignedIn:
            return "notSignedIn";
        case Case::invalidCredentials:
            return "invalidCredentials";
        case Case::accountLocked:
            return "accountLocked";
        case Case::accountDisabled:
            return "accountDisabled";
        case Case::sessionExpired:
            return "sessionExpired";
        case Case::offline:
            return "offline";
        case Case::untrustedCertificate:
            return "untrustedCertificate";
        case Case::proxyRefused:
            return "proxyRefused";
        case Case::signInInProgress:
            return "signInInProgress";
        case Case::accountExists:
            return "accountExists";
        case Case::weakPassword:
            return "weakPassword";
        case Case::invalidEmail:
            return "invalidEmail";
        case Case::cancelled:
            return "cancelled";
    }
    // Reached only by a value that is none of the enumerators; without it the function would end
    // without returning.
    return "unknown";
}

// The code matters only for tokenEndpoint. The status appears in the texts of tokenEndpoint,
// keychain and proxyRefused, and means something different in each.
std::string message(Case errorCase, const std::optional<std::string>& code, long status) {
    switch (errorCase) {
        case Case::tokenEndpoint:
            // An empty optional is unequal to any string, so a missing code passes all three
            // comparisons and ends at the general sentence below.
            if (code == "InvalidParameterException" || code == "ResourceNotFoundException") {
                return "This Orvo server doesn\u2019t accept sign-in from the app yet.";
            }
            if (code == "NEW_PASSWORD_REQUIRED") {
                return "This account needs a new password. Reset it, then sign in again.";
            }
            if (code == "redirect_port_in_use") {
                return "Orvo can’t receive the browser sign-in: the sign-in port set for this "
                       "computer is in use by another program. Close that program or set "
                       "another port, then try again.";
            }
            // With status 503 and a code not handled above, the user reads "(HTTP 503)". The code
            // itself is only in the log.
            return fmt::format(
                "Sign-in failed: the server returned an error (HTTP {}). Try again later.", status);
        case Case::keychain:
            // Here the status is the keyring's own number, not an HTTP status.
            return fmt::format("Couldn\u2019t access the keyring ({}).", status);
        case Case::notSignedIn:
            return "You\u2019re not signed in to Orvo.";
        case Case::invalidCredentials:
            return "Wrong e-mail or password.";
        case Case::accountLocked:
            return "Too many attempts. Try again in a few minutes.";
        case Case::accountDisabled:
            return "This Orvo account isn\u2019t active yet.";
        case Case::sessionExpired:
            return "Your session has expired. Please sign in again.";
        case Case::offline:
            return "Can\u2019t reach the Orvo server. Check your connection and try again.";
        case Case::untrustedCertificate:
            return "The Orvo server\u2019s certificate isn\u2019t trusted on this computer.";
        case Case::proxyRefused:
            return platform::http::proxyRefusalText(status);
        case Case::signInInProgress:
            return "Sign-in is already in progress.";
        case Case::accountExists:
            return "An account with this e-mail already exists. Sign in instead.";
        case Case::weakPassword:
            return "Use at least 12 characters with upper and lower case letters, a number and a "
                   "symbol.";
        case Case::invalidEmail:
            return "Enter a valid e-mail address.";
        case Case::cancelled:
            return "Sign-in was cancelled.";
    }
    return {};
}

// The log text names the case, the code and the status; never a token.
std::string logText(Case errorCase, const std::optional<std::string>& code, long status) {
    std::string text = std::string("sign-in error: ") + caseName(errorCase);
    if (errorCase == Case::tokenEndpoint) {
        // With no code and status 500 the log reads "sign-in error: tokenEndpoint (no code, HTTP
        // 500)".
        text += fmt::format(" ({}, HTTP {})", code.value_or("no code"), status);
    } else if (errorCase == Case::proxyRefused) {
        text += fmt::format(" (HTTP {})", status);
    } else if (errorCase == Case::keychain) {
        text += fmt::format(" ({})", status);
    }
    return text;
}

}  // namespace

// The base is initialised before the members, so both texts are made while code is still whole.
// Only then is it moved into code_.
AuthError::AuthError(Case errorCase, std::optional<std::string> code, long status)
    : platform::Error(logText(errorCase, code, status), message(errorCase, code, status)),
      case_(errorCase),
      code_(std::move(code)),
      status_(status) {}

// Leaves the code empty and the status 0. The cases whose texts show a status have factories for
// that reason.
AuthError::AuthError(Case errorCase) : AuthError(errorCase, std::nullopt, 0) {}

AuthError AuthError::tokenEndpoint(std::optional<std::string> code, long status) {
    return AuthError(Case::tokenEndpoint, std::move(code), status);
}

// The status widens from 32 bits to long, so no value is lost, negative ones included.
AuthError AuthError::keychain(std::int32_t status) {
    return AuthError(Case::keychain, std::nullopt, status);
}

AuthError AuthError::proxyRefused(long status) {
    return AuthError(Case::proxyRefused, std::nullopt, status);
}

}  // namespace OrvoBackend::Auth
