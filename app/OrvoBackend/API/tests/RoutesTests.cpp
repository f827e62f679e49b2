// Route URLs below the service's base URL, and transport failures as
// service errors.

#include "OrvoBackend/API/Routes.h"

#include <gtest/gtest.h>

namespace OrvoBackend::API {
namespace {

TEST(RouteURL, JoinsTheBasePathAndRouteWithOneSlash) {
    struct Case {
        const char* base;
        const char* route;
        std::optional<std::string> expected;
    };
    // The escaped ampersand in bundle_id=a%26b has to come through as written. Decoded, it would
    // read as a separator and split the value into two parameters. The bare "v1/me?" shows that an
    // empty query leaves no question mark behind, and a fragment on the base is dropped.
    const Case cases[] = {
        {"https://api.example.com", "v1/me", "https://api.example.com/v1/me"},
        {"https://api.example.com/", "v1/me", "https://api.example.com/v1/me"},
        {"https://api.example.com/api/", "v1/me", "https://api.example.com/api/v1/me"},
        {"https://api.example.com/api", "v1/me", "https://api.example.com/api/v1/me"},
        // Only one trailing slash is dropped.
        {"https://api.example.com/api//", "v1/me", "https://api.example.com/api//v1/me"},
        {"http://127.0.0.1:8080/p", "v1/app/model-bundles?bundle_id=a%26b&platform=linux",
         "http://127.0.0.1:8080/p/v1/app/model-bundles?bundle_id=a%26b&platform=linux"},
        // A route's query replaces the base URL's; without one, the base's stays.
        {"https://api.example.com/api?region=eu", "v1/me?x=1",
         "https://api.example.com/api/v1/me?x=1"},
        {"https://api.example.com/api?region=eu", "v1/me",
         "https://api.example.com/api/v1/me?region=eu"},
        {"https://api.example.com?region=eu", "v1/me", "https://api.example.com/v1/me?region=eu"},
        {"https://api.example.com/api", "v1/me?", "https://api.example.com/api/v1/me"},
        {"https://api.example.com/api#top", "v1/me", "https://api.example.com/api/v1/me"},
        {"api.example.com", "v1/me", std::nullopt},
        {"https://", "v1/me", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(routeURL(c.base, c.route), c.expected) << c.base << " + " << c.route;
    }
}

TEST(TransportFailure, EachKindBecomesItsServiceError) {
    using Case = OrvoAPIError::Case;
    // Offline, timed out and cancelled keep a case of their own, while an untrusted certificate
    // and other failures arrive as a transport error that carries a number. Code that wants to
    // recognise the certificate failure therefore has to compare the number.
    EXPECT_EQ(errorForTransportFailure(TransportFailure::offline()), OrvoAPIError(Case::offline));
    EXPECT_EQ(errorForTransportFailure(TransportFailure::untrustedCertificate()),
              OrvoAPIError::transport(-1202));
    EXPECT_EQ(errorForTransportFailure(TransportFailure::timedOut()), OrvoAPIError(Case::timedOut));
    EXPECT_EQ(errorForTransportFailure(TransportFailure::cancelled()),
              OrvoAPIError(Case::cancelled));
    EXPECT_EQ(errorForTransportFailure(TransportFailure::other(-1011)),
              OrvoAPIError::transport(-1011));
    EXPECT_EQ(errorForTransportFailure(TransportFailure::other(-1)), OrvoAPIError::transport(-1));
    // Two failures of the same kind with different numbers must differ, so equality has to look at
    // the number as well as the kind.
    EXPECT_NE(TransportFailure::other(-1), TransportFailure::other(-1011));
}

TEST(AuthFailure, OnlyServerTroubleOfflineAndCertificatesAreToldApart) {
    using Auth::AuthError;
    using AuthCase = AuthError::Case;
    using Case = OrvoAPIError::Case;
    // The token endpoint's status decides, with or without an error code beside it: 500 and 503
    // are the server's trouble, and 499, just under the boundary, already counts as not signed in.
    EXPECT_EQ(errorForAuthFailure(AuthError::tokenEndpoint("X", 500)),
              OrvoAPIError(Case::serviceUnavailable));
    EXPECT_EQ(errorForAuthFailure(AuthError::tokenEndpoint(std::nullopt, 503)),
              OrvoAPIError(Case::serviceUnavailable));
    EXPECT_EQ(errorForAuthFailure(AuthError::tokenEndpoint("X", 499)),
              OrvoAPIError(Case::notSignedIn));
    EXPECT_EQ(errorForAuthFailure(AuthError(AuthCase::offline)), OrvoAPIError(Case::offline));
    EXPECT_EQ(errorForAuthFailure(AuthError(AuthCase::untrustedCertificate)),
              OrvoAPIError::transport(-1202));
    // These cases collapse into notSignedIn, the cancelled one included. That differs from a
    // cancelled transport, which keeps its own case in the test above.
    for (auto other : {AuthCase::notSignedIn, AuthCase::invalidCredentials, AuthCase::accountLocked,
                       AuthCase::accountDisabled, AuthCase::sessionExpired,
                       AuthCase::signInInProgress, AuthCase::accountExists, AuthCase::weakPassword,
                       AuthCase::invalidEmail, AuthCase::cancelled}) {
        EXPECT_EQ(errorForAuthFailure(AuthError(other)), OrvoAPIError(Case::notSignedIn));
    }
    // The keychain's status number is lost in the mapping; the result equals a plain notSignedIn.
    EXPECT_EQ(errorForAuthFailure(AuthError::keychain(-25291)), OrvoAPIError(Case::notSignedIn));
}

}  // namespace
}  // namespace OrvoBackend::API
