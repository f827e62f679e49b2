// The sign-in errors' sentences, payloads and log texts.

#include "OrvoBackend/Auth/AuthError.h"

#include "Http/testing/ProxyRefusals.h"

#include <gtest/gtest.h>

namespace OrvoBackend::Auth {
namespace {

using Case = AuthError::Case;

// The sentence depends on the code and status that come with the error. The listed codes have
// their own sentence, while a code in another spelling or no code at all falls through to the
// general one, which prints the status as it is: 503 gives "HTTP 503", and 0 gives "HTTP 0".
TEST(AuthError, EveryCaseHasItsSentence) {
    const std::pair<AuthError, std::string> cases[] = {
        {AuthError::tokenEndpoint("InvalidParameterException", 400),
         "This Orvo server doesn\u2019t accept sign-in from the app yet."},
        {AuthError::tokenEndpoint("ResourceNotFoundException", 400),
         "This Orvo server doesn\u2019t accept sign-in from the app yet."},
        {AuthError::tokenEndpoint("NEW_PASSWORD_REQUIRED", 200),
         "This account needs a new password. Reset it, then sign in again."},
        {AuthError::tokenEndpoint("invalidparameterexception", 503),
         "Sign-in failed: the server returned an error (HTTP 503). Try again later."},
        {AuthError::tokenEndpoint(std::nullopt, 0),
         "Sign-in failed: the server returned an error (HTTP 0). Try again later."},
        {AuthError::keychain(-25293), "Couldn\u2019t access the keyring (-25293)."},
        {AuthError(Case::notSignedIn), "You\u2019re not signed in to Orvo."},
        {AuthError(Case::invalidCredentials), "Wrong e-mail or password."},
        {AuthError(Case::accountLocked), "Too many attempts. Try again in a few minutes."},
        {AuthError(Case::accountDisabled), "This Orvo account isn\u2019t active yet."},
        {AuthError(Case::sessionExpired), "Your session has expired. Please sign in again."},
        {AuthError(Case::offline),
         "Can\u2019t reach the Orvo server. Check your connection and try again."},
        {AuthError(Case::untrustedCertificate),
         "The Orvo server\u2019s certificate isn\u2019t trusted on this computer."},
        {AuthError(Case::signInInProgress), "Sign-in is already in progress."},
        {AuthError(Case::accountExists),
         "An account with this e-mail already exists. Sign in instead."},
        {AuthError(Case::weakPassword),
         "Use at least 12 characters with upper and lower case letters, a number and a symbol."},
        {AuthError(Case::invalidEmail), "Enter a valid e-mail address."},
        {AuthError(Case::cancelled), "Sign-in was cancelled."},
    };
    // EXPECT rather than ASSERT, so one wrong sentence doesn't hide the others.
    for (const auto& [error, text] : cases) EXPECT_EQ(error.userDescription(), text);
    // Statuses and wording both come from the shared refusal table, so a change of wording there
    // must be matched by AuthError.
    for (const auto& refusal : platform::http::testing::proxyRefusals)
        EXPECT_EQ(AuthError::proxyRefused(refusal.status).userDescription(), refusal.text);
}

// Tests elsewhere compare whole errors with EXPECT_EQ, which proves something only if code and
// status both take part. An absent code also differs from a present one at the same status.
TEST(AuthError, EqualityFollowsCaseAndPayload) {
    EXPECT_EQ(AuthError::tokenEndpoint("X", 500), AuthError::tokenEndpoint("X", 500));
    EXPECT_NE(AuthError::tokenEndpoint("X", 500), AuthError::tokenEndpoint("X", 501));
    EXPECT_NE(AuthError::tokenEndpoint("X", 500), AuthError::tokenEndpoint(std::nullopt, 500));
    EXPECT_NE(AuthError::keychain(1), AuthError::keychain(2));
    EXPECT_NE(AuthError(Case::offline), AuthError(Case::cancelled));
    // what() is the log text: it names the case, code and status, which the sentence for the user
    // leaves out for this kind of error.
    EXPECT_EQ(std::string(AuthError::tokenEndpoint("NotAuthorizedException", 400).what()),
              "sign-in error: tokenEndpoint (NotAuthorizedException, HTTP 400)");
}

}  // namespace
}  // namespace OrvoBackend::Auth
