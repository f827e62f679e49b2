// Session keys, provider endpoints and the hosted-login switch.

#include "OrvoBackend/Configuration/BackendConfiguration.h"

#include <gtest/gtest.h>

namespace OrvoBackend::Configuration {
namespace {

BackendConfiguration make(std::string region, std::optional<std::string> domain = std::nullopt,
                          std::optional<std::string> scheme = std::nullopt) {
    return BackendConfiguration("https://edge.orvo.example", std::move(region), "client",
                                std::move(domain), std::move(scheme));
}

TEST(BackendConfiguration, SessionKeyKeepsClientAndRegionVerbatim) {
    EXPECT_EQ(make("ap-southeast-1").sessionKey(), "client@cognito-idp.ap-southeast-1");
    BackendConfiguration odd(" e ", " Client X ", "EU West ");
    EXPECT_EQ(odd.sessionKey(), "EU West @cognito-idp. Client X ");
}

TEST(BackendConfiguration, EndpointComesFromAnAWSRegionUnlessOverridden) {
    EXPECT_EQ(make("ap-southeast-1").cognitoEndpoint(),
              "https://cognito-idp.ap-southeast-1.amazonaws.com/");
    EXPECT_EQ(make("us-gov-west-1").cognitoEndpoint(),
              "https://cognito-idp.us-gov-west-1.amazonaws.com/");
    for (const char* region : {"AP-SOUTHEAST-1", "ap-southeast-12", "apsoutheast", "ap-1", "",
                               "ap-southeast-1 ", "a-southeast-1", "ap-south.east-1"}) {
        EXPECT_EQ(make(region).cognitoEndpoint(), std::nullopt) << region;
        auto overridden = make(region);
        overridden.cognitoEndpointOverride = "http://127.0.0.1:9/";
        EXPECT_EQ(overridden.cognitoEndpoint(), "http://127.0.0.1:9/") << region;
    }
    auto overridden = make("ap-southeast-1");
    overridden.cognitoEndpointOverride = "http://127.0.0.1:9/";
    EXPECT_EQ(overridden.cognitoEndpoint(), "http://127.0.0.1:9/");
}

TEST(BackendConfiguration, HostedLoginNeedsABareLowerCaseDomainAndAScheme) {
    const auto hosted = make("ap-southeast-1", "auth.orvo.example", "orvoapp").hostedLogin();
    ASSERT_TRUE(hosted.has_value());
    EXPECT_EQ(hosted->authorize, "https://auth.orvo.example/oauth2/authorize");
    EXPECT_EQ(hosted->token, "https://auth.orvo.example/oauth2/token");
    EXPECT_EQ(hosted->callback, "http://127.0.0.1/oauth/callback");
    EXPECT_TRUE(make("x", "a-b.c9.example", "orvoapp").hostedLogin().has_value());

    for (const char* domain :
         {"Auth.orvo.example", "auth.orvo.example.", "localhost", "auth.orvo.example:443",
          "https://auth.orvo.example", "-auth.orvo.example", "auth-.orvo.example",
          "auth.orvo.example/path", "auth..orvo.example", "auth.orvo.c0m", "auth.orvo.e",
          "auth orvo.example", ""}) {
        EXPECT_EQ(make("ap-southeast-1", domain, "orvoapp").hostedLogin(), std::nullopt) << domain;
    }
    EXPECT_EQ(make("ap-southeast-1", "auth.orvo.example").hostedLogin(), std::nullopt);
    EXPECT_EQ(make("ap-southeast-1", "auth.orvo.example", "not a scheme").hostedLogin(),
              std::nullopt);
}

TEST(BackendConfiguration, CallbackIsTheSchemeWithTheFixedPath) {
    EXPECT_EQ(make("x", std::nullopt, "orvoapp").oauthCallback(), "orvoapp://oauth/callback");
    EXPECT_EQ(make("x", std::nullopt, "orvo.app+dev-1").oauthCallback(),
              "orvo.app+dev-1://oauth/callback");
    EXPECT_EQ(make("x", std::nullopt, "orvoapp").hostedLogin(), std::nullopt);
    EXPECT_EQ(make("x").oauthCallback(), std::nullopt);
    for (const char* scheme : {"", "1orvo", "orvo app", "orvo:"}) {
        EXPECT_EQ(make("x", std::nullopt, scheme).oauthCallback(), std::nullopt) << scheme;
    }
}

TEST(BackendConfiguration, UnconfiguredIsAnOrdinaryValue) {
    const auto& value = BackendConfiguration::unconfigured();
    EXPECT_EQ(value, BackendConfiguration("https://localhost", "ap-southeast-1", "unconfigured"));
    EXPECT_EQ(value.hostedLogin(), std::nullopt);
    EXPECT_EQ(value.cognitoEndpointOverride, std::nullopt);
    auto changed = value;
    changed.cognitoEndpointOverride = "http://127.0.0.1:1/";
    EXPECT_NE(changed, value);
    EXPECT_NE(make("a", std::nullopt, std::nullopt), make("a", std::string(), std::nullopt));
}

}  // namespace
}  // namespace OrvoBackend::Configuration
