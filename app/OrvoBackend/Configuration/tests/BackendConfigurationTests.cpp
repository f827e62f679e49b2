// Session keys, provider endpoints and the hosted-login switch.

#include "OrvoBackend/Configuration/BackendConfiguration.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

namespace OrvoBackend::Configuration {
namespace {

// Pins down how a backend configuration turns its raw fields into a session key, a provider
// endpoint and hosted-login addresses, and when it yields nothing instead. Most tests build a
// value through this helper, which fixes the edge URL and client id so that only region, login
// domain and scheme vary. The later tests call the host and region name checks directly, then show
// through the endpoint and hosted login that over-long names are refused there too.
BackendConfiguration make(std::string region, std::optional<std::string> domain = std::nullopt,
                          std::optional<std::string> scheme = std::nullopt) {
    return BackendConfiguration("https://edge.orvo.example", std::move(region), "client",
                                std::move(domain), std::move(scheme));
}

// The constructor takes edge URL, region, then client id, so in the second value " Client X " is
// the region and "EU West " the client. The key puts the client first and keeps every space and
// capital; trimming or lower-casing would change the key that stored sessions are filed under.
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
    // Each text breaks the region shape in one way: capitals, a two-digit ending, no hyphens, no
    // middle word, nothing at all, a trailing space, a one-letter prefix, a dot. None yields an
    // endpoint, yet an override is returned as given, because it is used without looking at the
    // region.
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
    // The callback here is a loopback address without a port, not the scheme's own callback,
    // although a usable scheme is still required for any hosted login to exist.
    const auto hosted = make("ap-southeast-1", "auth.orvo.example", "orvoapp").hostedLogin();
    ASSERT_TRUE(hosted.has_value());
    EXPECT_EQ(hosted->authorize, "https://auth.orvo.example/oauth2/authorize");
    EXPECT_EQ(hosted->token, "https://auth.orvo.example/oauth2/token");
    EXPECT_EQ(hosted->callback, "http://127.0.0.1/oauth/callback");
    EXPECT_TRUE(make("x", "a-b.c9.example", "orvoapp").hostedLogin().has_value());

    // The value must be a bare host name: no scheme, port, path or final dot. The last label needs
    // at least two letters and no digits, which is why "c0m" and "e" fail, and a single label such
    // as "localhost" is not enough.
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

// The scheme's callback needs no login domain, unlike hosted login. A scheme starts with a letter
// and may go on with digits, dots, plus signs and hyphens, so "1orvo" and "orvo:" give no
// callback.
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
    // Equality covers the override as well, and tells an absent login domain from an empty one, so
    // neither difference can be lost in a comparison with the unconfigured value.
    auto changed = value;
    changed.cognitoEndpointOverride = "http://127.0.0.1:1/";
    EXPECT_NE(changed, value);
    EXPECT_NE(make("a", std::nullopt, std::nullopt), make("a", std::string(), std::nullopt));
}

// The two checks agree with the anchored patterns they stand for on short
// texts made of the characters that matter, and stay within a DNS name's
// and a region name's length.
TEST(BackendConfiguration, NameChecksAgreeWithTheirPatterns) {
    const std::regex host("^([a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?\\.)+[a-z]{2,63}$");
    const std::regex region("^[a-z]{2}(-[a-z]+)+-[0-9]$");
    std::vector<std::string> texts = {"ap-southeast-1",
                                      "us-gov-west-1",
                                      "ab-c-1",
                                      "ab-c-d-9",
                                      "ab--c-1",
                                      "ab-c--1",
                                      "ab-c-",
                                      "a.bc",
                                      "x-1.y2.example",
                                      "a-.bc",
                                      "a..bc",
                                      ".bc",
                                      "a.b",
                                      "a.bc.",
                                      "9.bc",
                                      "a.b9"};
    const std::string alphabet = "abz09-.A _";
    // The fixed seed gives the same 20000 texts, each 0 to 15 characters long, on every run, so a
    // mismatch can be reproduced.
    std::mt19937 random(211);
    for (int i = 0; i < 20000; ++i) {
        std::string text(random() % 16, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        texts.push_back(std::move(text));
    }
    for (const auto& text : texts) {
        EXPECT_EQ(isHostName(text), std::regex_match(text, host)) << text;
        EXPECT_EQ(isAWSRegion(text), std::regex_match(text, region)) << text;
    }

    const std::string label(63, 'a');
    // Three labels of 63 letters, three dots and a last label of 61 make 3 * 63 + 3 + 61 = 253
    // characters, exactly the limit.
    const std::string longest = label + "." + label + "." + label + "." + std::string(61, 'b');
    ASSERT_EQ(longest.size(), maxHostNameLength);
    EXPECT_TRUE(isHostName(longest));
    // The extra letter breaks two limits at once, a 64-letter first label and 254 characters in
    // all. The next check has a short total, so there the label limit alone refuses.
    EXPECT_FALSE(isHostName("a" + longest));
    EXPECT_FALSE(isHostName(label + "a.example"));
    // "ap-" and "-1" take five characters, so the filler brings the name exactly to the limit. One
    // more letter keeps the shape valid, leaving length as the only reason to refuse.
    const std::string longRegion = "ap-" + std::string(maxAWSRegionLength - 5, 'x') + "-1";
    ASSERT_EQ(longRegion.size(), maxAWSRegionLength);
    EXPECT_TRUE(isAWSRegion(longRegion));
    EXPECT_FALSE(isAWSRegion("ap-x" + longRegion.substr(3)));
}

// Fields far longer than any real name are refused at once; a matcher that
// recursed per character ran out of stack on them.
TEST(BackendConfiguration, VeryLongNamesAreRefused) {
    // Both long texts have a valid shape, 30005 characters for the region and 24007 for the host,
    // so it is their length that must refuse them.
    const std::string words = "ap-" + std::string(30000, 's') + "-1";
    EXPECT_FALSE(isAWSRegion(words));
    EXPECT_EQ(make(words).cognitoEndpoint(), std::nullopt);
    std::string labels;
    for (int i = 0; i < 12000; ++i) labels += "a.";
    EXPECT_FALSE(isHostName(labels + "example"));
    EXPECT_EQ(make("ap-southeast-1", labels + "example", "orvoapp").hostedLogin(), std::nullopt);
}

}  // namespace
}  // namespace OrvoBackend::Configuration
