// The configuration the app runs with: deployment values, the end-to-end
// overrides, and the region store with the keyring's sessions.

#include "OrvoBackend/Configuration/BackendSettings.h"

#include "OrvoBackend/Auth/KeychainTokenStore.h"
#include "OrvoBackend/Auth/TokenSet.h"
#include "Secrets/testing/PrivateKeyring.h"
#include "testing/LogCapture.h"
#include "testing/TemporaryFolder.h"

#include "RegionFixtures.h"

#include <gtest/gtest.h>

namespace OrvoBackend::Configuration {
namespace {

using Json = nlohmann::json;
using OrvoUI::Model::MemorySettings;

// Checks how deployment values, environment variables, the settings store and saved sessions
// combine into the configuration the app uses. The first test covers edge URL clean-up alone; the
// others share a fixture whose values and environment a test edits before asking for a fresh
// settings object. Required values decide whether there is a service at all, the end-to-end mode
// replaces them from the environment, and otherwise the stored region directory, the preference
// and the sessions pick the region. The last test swaps the fixture's session stub for a real
// private keyring.
TEST(BackendSettingsURL, Normalisation) {
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
        {" \thttps://edge.orvo.example/v1/ \t", "https://edge.orvo.example/v1"},
        {"https://edge.orvo.example///", "https://edge.orvo.example"},
        {"HTTPS://edge.orvo.example", "https://edge.orvo.example"},
        {"https://edge.orvo.example:8443/a/?q=1#f", "https://edge.orvo.example:8443/a?q=1#f"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {"http://localhost", "http://localhost"},
        {"http://[::1]:9000/x", "http://[::1]:9000/x"},
        {"http://edge.orvo.example", std::nullopt},
        {"ftp://edge.orvo.example", std::nullopt},
        {"https://", std::nullopt},
        {"https:///path", std::nullopt},
        {"edge.orvo.example", std::nullopt},
        {"https://edge orvo.example", std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [text, url] : cases)
        EXPECT_EQ(BackendSettings::httpURL(text), url) << text.value_or("<none>");
}

// The store is shared by every settings object a test builds, so a directory or preference saved
// through one is seen by the next. Values and environment are plain members to edit between calls.
struct Settings : ::testing::Test {
    platform::testing::TemporaryFolder tmp{"orvo-backend-settings"};
    std::shared_ptr<MemorySettings> store = std::make_shared<MemorySettings>();
    Json values = {{"OrvoEdgeURL", "https://sg.api.orvo.example/"},
                   {"OrvoCognitoRegion", "ap-southeast-1"},
                   {"OrvoCognitoClientID", test::ourClient},
                   {"OrvoCognitoDomain", "login.sg.orvo.example"},
                   {"OrvoOAuthScheme", "orvo"}};
    BackendSettings::Environment environment;
    // Edge URLs in the order the session test was asked about them; an empty list proves that no
    // session lookup took place.
    std::vector<std::string> sessionsAsked;
    std::string sessionIn;  // the edge URL of the configuration with a session

    // Each call writes the current values to the file again and copies the environment, so an edit
    // reaches only settings objects built afterwards. The session test captures the fixture, so a
    // returned object must not outlive it.
    BackendSettings settings() {
        BackendSettings::Sources sources;
        sources.environment = environment;
        sources.valuesFile = tmp.write("share/orvo/Info.json", values.dump());
        sources.settings = store;
        sources.hasSession = [this](const BackendConfiguration& c) {
            sessionsAsked.push_back(c.edgeURL);
            return c.edgeURL == sessionIn;
        };
        sources.allowedSuffix = test::suffix;
        return BackendSettings(std::move(sources));
    }
    // The directory goes in through the region store's own save, so it passes the same route as a
    // downloaded one. The assertion ends only this helper, not the calling test.
    void storeDirectory() {
        const std::string text = test::directoryJSON().dump();
        ASSERT_TRUE(settings().regions().save(std::vector<std::uint8_t>(text.begin(), text.end())));
    }
};

// What the fixture's untouched values produce, with the edge URL's final slash removed. Its URL,
// client and login domain equal those of "sg" in the fixture directory, so tests can compare with
// it before and after a directory is stored.
const BackendConfiguration builtIn("https://sg.api.orvo.example", "ap-southeast-1", test::ourClient,
                                   std::string("login.sg.orvo.example"), std::string("orvo"));

TEST_F(Settings, DeploymentValuesAndPlaceholders) {
    EXPECT_EQ(settings().configuration(), builtIn);
    EXPECT_EQ(settings().baked("OrvoOAuthScheme"), "orvo");

    // An unreplaced placeholder and a value that is not text both count as absent. Domain and
    // scheme are optional, so only the hosted-login fields are lost and the configuration still
    // stands.
    values["OrvoCognitoDomain"] = "__ORVO_COGNITO_DOMAIN__";
    values["OrvoOAuthScheme"] = 7;
    const auto withoutHosted = settings().configuration();
    EXPECT_FALSE(withoutHosted.loginDomain);
    EXPECT_FALSE(withoutHosted.oauthScheme);

    for (const auto& [key, value] :
         std::vector<std::pair<std::string, Json>>{{"OrvoEdgeURL", "  "},
                                                   {"OrvoEdgeURL", "http://sg.api.orvo.example"},
                                                   {"OrvoCognitoClientID", ""},
                                                   {"OrvoCognitoRegion", "__ORVO_COGNITO_REGION__"},
                                                   {"OrvoCognitoRegion", nullptr}}) {
        // Putting the values back after each case means one required value is bad at a time. A
        // single bad one discards the whole configuration rather than leaving it half filled.
        Json saved = values;
        values[key] = value;
        EXPECT_EQ(settings().configuration(), BackendConfiguration::unconfigured()) << key;
        values = saved;
    }
    BackendSettings::Sources missing;
    missing.valuesFile = tmp / "nothing/Info.json";
    missing.settings = store;
    EXPECT_EQ(BackendSettings(missing).configuration(), BackendConfiguration::unconfigured());
    EXPECT_EQ(BackendSettings::installedValuesFile().filename(), "Info.json");
}

TEST_F(Settings, ABuildNamesItsServiceOnlyWithEveryRequiredValue) {
    const Json placeholders = {{"OrvoEdgeURL", "__ORVO_EDGE_URL__"},
                               {"OrvoCognitoRegion", "__ORVO_COGNITO_REGION__"},
                               {"OrvoCognitoClientID", "__ORVO_COGNITO_CLIENT_ID__"},
                               {"OrvoCognitoDomain", "__ORVO_COGNITO_DOMAIN__"},
                               {"OrvoOAuthScheme", "__ORVO_OAUTH_SCHEME__"}};
    const BackendSettings::Environment service = {
        {"ORVO_EDGE_URL", "https://eu.api.orvo.example"},
        {"ORVO_COGNITO_REGION", "eu-west-1"},
        {"ORVO_COGNITO_CLIENT_ID", "e2eclient0123456789ab"}};
    // The variables come by value, so the shared service map stays unchanged between cases. A null
    // flag leaves the mode variable out altogether, which differs from setting it to an empty
    // text.
    auto with = [](BackendSettings::Environment variables, const char* e2e) {
        if (e2e) variables["ORVO_REAL_E2E"] = e2e;
        return variables;
    };
    struct Case {
        const char* name;
        Json values;
        BackendSettings::Environment environment;
        bool configured;
    };
    // A copy is needed because the loop below overwrites the fixture's values for each case, and
    // the end of the test goes back to the full set.
    const Json full = values;
    Json hostedOnlyMissing = full;
    hostedOnlyMissing["OrvoCognitoDomain"] = "__ORVO_COGNITO_DOMAIN__";
    hostedOnlyMissing.erase("OrvoOAuthScheme");
    Json noEdge = full;
    noEdge["OrvoEdgeURL"] = "__ORVO_EDGE_URL__";
    Json clearTextEdge = full;
    clearTextEdge["OrvoEdgeURL"] = "http://sg.api.orvo.example";
    // The last case shows that in end-to-end mode a variable that is present but empty still
    // replaces the installed value: the good installed client id is not used and the build counts
    // as unconfigured.
    const std::vector<Case> cases{
        {"installed values", full, {}, true},
        {"hosted sign-in missing", hostedOnlyMissing, {}, true},
        {"placeholders", placeholders, {}, false},
        {"no values file entries", Json::object(), {}, false},
        {"placeholder edge URL", noEdge, {}, false},
        {"edge URL in clear text", clearTextEdge, {}, false},
        {"placeholders, the service in an end-to-end environment", placeholders, with(service, "1"),
         true},
        // Outside the end-to-end mode the environment names nothing.
        {"placeholders, the service in a plain environment", placeholders, with(service, nullptr),
         false},
        {"placeholders, the service with the mode spelt true", placeholders, with(service, "true"),
         false},
        {"installed values, an empty client id in an end-to-end environment", full,
         with({{"ORVO_COGNITO_CLIENT_ID", ""}}, "1"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        values = c.values;
        environment = c.environment;
        EXPECT_EQ(settings().isConfigured(), c.configured);
        // The same answer the configuration gives, without a keyring read.
        sessionsAsked.clear();
        EXPECT_EQ(settings().isConfigured(),
                  !(settings().configuration() == BackendConfiguration::unconfigured()));
    }
    sessionsAsked.clear();
    values = full;
    environment = {};
    EXPECT_TRUE(settings().isConfigured());
    EXPECT_TRUE(sessionsAsked.empty());
}

TEST_F(Settings, TheRedirectPortIsAStoredPortFrom1024OrAnyFreeOne) {
    EXPECT_EQ(settings().redirectPort(), 0);
    // Only plain decimal digits count, with outer blanks trimmed, so a sign, a hexadecimal prefix
    // or an inner space gives 0. The edges are 1023 and 65536, just outside the accepted range,
    // and the eleven-digit text shows that a number too big for the type is refused, not wrapped.
    const std::vector<std::pair<std::string, std::uint16_t>> cases = {
        {"5123", 5123}, {" 5123\t", 5123}, {"1024", 1024}, {"65535", 65535},   {"1023", 0},
        {"65536", 0},   {"0", 0},          {"-1", 0},      {"+5123", 0},       {"5123x", 0},
        {"0x1403", 0},  {"51 23", 0},      {"", 0},        {"99999999999", 0},
    };
    for (const auto& [text, port] : cases) {
        store->setString(BackendSettings::redirectPortKey, text);
        EXPECT_EQ(settings().redirectPort(), port) << text;
    }
    // A stored boolean is not read as a port, so the result is the same as with nothing stored.
    store->setBoolean(BackendSettings::redirectPortKey, true);
    EXPECT_EQ(settings().redirectPort(), 0);

    // A bad value is reported once however often it is read.
    platform::testing::LogCapture log;
    store->setString(BackendSettings::redirectPortKey, "80");
    const BackendSettings read = settings();
    // The copy shares the record of what was already reported: three reads over two objects leave
    // one message. A copy with its own record would log a second.
    const BackendSettings copy = read;
    EXPECT_EQ(read.redirectPort(), 0);
    EXPECT_EQ(copy.redirectPort(), 0);
    EXPECT_EQ(read.redirectPort(), 0);
    EXPECT_EQ(log.messages(platform::appSubsystem, "configuration").size(), 1u);
    store->setString(BackendSettings::redirectPortKey, "5123");
    // A valid port adds no message, so the count stays at one from the bad value before it.
    EXPECT_EQ(settings().redirectPort(), 5123);
    EXPECT_EQ(log.messages(platform::appSubsystem, "configuration").size(), 1u);
}

TEST_F(Settings, EndToEndModeTakesTheEnvironmentAndIgnoresTheStore) {
    storeDirectory();
    // With "eu" fixed in the store, the edge URL shows which source won: eu.api.orvo.example means
    // the store, the loopback address means the environment.
    settings().regions().setPreference(RegionPreference::fixed("eu"));
    environment = {{"ORVO_EDGE_URL", "http://127.0.0.1:9000/"},
                   {"ORVO_COGNITO_REGION", "eu-west-1"},
                   {"ORVO_COGNITO_CLIENT_ID", "e2eclient0123456789ab"},
                   {"ORVO_COGNITO_DOMAIN", ""}};
    // Only the exact text "1" turns the mode on. With these spellings the environment's service is
    // ignored and the stored preference still applies.
    for (const char* flag : {"true", "yes", "01", ""}) {
        environment["ORVO_REAL_E2E"] = flag;
        EXPECT_EQ(settings().configuration().edgeURL, "https://eu.api.orvo.example") << flag;
    }
    environment["ORVO_REAL_E2E"] = "1";
    // The calls above may have asked about sessions, so the list is emptied to make the later
    // check cover the end-to-end read alone.
    sessionsAsked.clear();
    // The empty domain variable replaces the installed domain and stays an empty text, not an
    // absent one, while the scheme has no variable and keeps its installed value "orvo".
    EXPECT_EQ(settings().configuration(),
              BackendConfiguration("http://127.0.0.1:9000", "eu-west-1", "e2eclient0123456789ab",
                                   std::string(""), std::string("orvo")));
    EXPECT_TRUE(sessionsAsked.empty());

    // An unusable edge URL falls back to the installed one; an empty region
    // or client id does not.
    environment["ORVO_EDGE_URL"] = "ftp://x";
    EXPECT_EQ(settings().configuration().edgeURL, "https://sg.api.orvo.example");
    // The edge URL is still the unusable one here, but its fallback cannot rescue the result: the
    // empty region is taken as given, and a required value without content makes everything
    // unconfigured.
    environment["ORVO_COGNITO_REGION"] = "";
    EXPECT_EQ(settings().configuration(), BackendConfiguration::unconfigured());
}

TEST_F(Settings, TheStoredChoiceMovesTheApp) {
    storeDirectory();
    EXPECT_EQ(settings().configuration(), builtIn);
    // No preference is stored, so the session alone moves the choice from "sg" to "us". The
    // fixture lists "us" under maintenance, which shows that a region holding a session is kept
    // even when it is not active.
    sessionIn = "https://us.api.orvo.example";
    EXPECT_EQ(settings().configuration().edgeURL, "https://us.api.orvo.example");
}

TEST_F(Settings, ASessionInTheKeyringChoosesItsRegion) {
    using platform::secrets::testing::PrivateKeyring;
    // The test needs a real secret service; where none can be started it is skipped with the
    // reason instead of failing.
    if (auto reason = PrivateKeyring::unavailableReason()) GTEST_SKIP() << *reason;
    PrivateKeyring keyring(PrivateKeyring::Mode::unlocked);
    storeDirectory();
    // No session test is set here, unlike in the fixture's helper, so the settings fall back to
    // their own, which reads the private keyring.
    BackendSettings::Sources sources;
    sources.valuesFile = tmp.write("share/orvo/Info.json", values.dump());
    sources.settings = store;
    sources.allowedSuffix = test::suffix;
    const BackendSettings real(sources);  // the keyring's session test
    EXPECT_EQ(real.configuration(), builtIn);

    // These fields must match the fixture's "eu" entry exactly, since the session key is built
    // from them: clienteu0123456789abcd@cognito-idp.ap-southeast-1. The fixture regions share one
    // provider region, so the client id is what separates their keys. The scheme comes from the
    // installed values because a directory entry has none.
    const BackendConfiguration eu("https://eu.api.orvo.example", "ap-southeast-1",
                                  "clienteu0123456789abcd", std::string("login.eu.orvo.example"),
                                  std::string("orvo"));
    // Something that is not a token set is no session.
    platform::secrets::store({Auth::KeychainTokenStore::appService, eu.sessionKey()}, "x",
                             "not tokens");
    EXPECT_EQ(real.configuration(), builtIn);
    Auth::TokenSet tokens;
    tokens.accessToken = "access";
    tokens.accessTokenExpiresAt = 2'000'000'000;
    platform::secrets::store({Auth::KeychainTokenStore::appService, eu.sessionKey()}, "x",
                             *Auth::encodeStoredTokens(tokens));
    // The same settings object now gives another answer, so the keyring is consulted when the
    // configuration is asked for and not just once at construction.
    EXPECT_EQ(real.configuration(), eu);
}

}  // namespace
}  // namespace OrvoBackend::Configuration
