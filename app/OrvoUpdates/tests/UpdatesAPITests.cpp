/*
 * Checks the update service's client side without a network: the URLs it asks, the JSON it decodes
 * and the status a person ends up seeing. An answer goes from UpdatesResponse::decode to
 * UpdateStatusMapping::status, which weighs the offered build and minimum system against the
 * running ones. Failures take another path: an HTTP status or a transport error becomes an
 * UpdatesCheckError, and its message becomes the text of a failed status. Most tests are tables
 * whose label, input or URL is printed when a case fails.
 */
#include "OrvoUpdates/UpdatesAPI.h"

#include "Http/HttpError.h"
#include "Http/testing/ProxyRefusals.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

using namespace OrvoUpdates;
using OrvoUI::Model::AppUpdateStatus;
using OrvoUI::Model::UpdateChannel;
using Case = UpdatesCheckError::Case;

namespace {

TEST(UpdatesEndpoints, BuildsOneSlashBeforeThePathAndOnlyTheGivenQuery) {
    const struct {
        std::string edge;
        std::string expected;
    } cases[] = {
        {"https://h/base//?x=1#f", "https://h/base/v1/app/updates?channel=dev&build=42"},
        {"https://h", "https://h/v1/app/updates?channel=dev&build=42"},
        {"https://h/", "https://h/v1/app/updates?channel=dev&build=42"},
        {"https://h:8443/a/b///", "https://h:8443/a/b/v1/app/updates?channel=dev&build=42"},
        {"http://127.0.0.1:5000/edge",
         "http://127.0.0.1:5000/edge/v1/app/updates?channel=dev&build=42"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdatesEndpoints::updatesURL(c.edge, UpdateChannel::dev, 42), c.expected)
            << c.edge;
    }
    // A negative build is written out as it is; building the URL does no range check.
    EXPECT_EQ(UpdatesEndpoints::updatesURL("https://h/", UpdateChannel::release, -3),
              "https://h/v1/app/updates?channel=release&build=-3");
    EXPECT_EQ(UpdatesEndpoints::feedURL("https://h/base/?q=1", UpdateChannel::beta),
              "https://h/base/v1/app/appcast.xml?channel=beta");
}

// A raw & or = inside a value would split the query into other items, so both are escaped, as is
// the slash. A space becomes %20 and not a plus sign, and é becomes its two UTF-8 bytes, %C3%A9.
// An empty value keeps its name and equals sign.
TEST(UpdatesEndpoints, EncodesQueryItemsAndKeepsAnUnbuildableEdge) {
    EXPECT_EQ(UpdatesEndpoints::url("https://h/x", "v1/p", {{"channel", "a b&c=d/é"}, {"n", ""}}),
              "https://h/x/v1/p?channel=a%20b%26c%3Dd%2F%C3%A9&n=");
    // With no query items there is no trailing question mark either.
    EXPECT_EQ(UpdatesEndpoints::url("https://h/x#frag", "v1/p", {}), "https://h/x/v1/p");
    // Not a URL at all: built from nothing, a path alone.
    EXPECT_EQ(UpdatesEndpoints::url("http://[::1", "v1/p", {{"a", "1"}}), "/v1/p?a=1");
}

// Parts left out count as 0, so "15" equals 15.0.0. Spaces and tabs around the text are dropped,
// but a newline is not and makes it unreadable. Each part may carry one sign, which is why "+3.-1"
// gives 3 and -1 while "+-1" gives nothing. An empty part, a fourth part or a number too large to
// hold also gives nothing.
TEST(UpdateStatusMapping, ParsesOneToThreeDecimalParts) {
    const struct {
        std::string text;
        std::optional<SystemVersion> expected;
    } cases[] = {
        {"15", SystemVersion{15, 0, 0}},
        {"14.4", SystemVersion{14, 4, 0}},
        {"14.7.1", SystemVersion{14, 7, 1}},
        {" \t12.1 ", SystemVersion{12, 1, 0}},
        {"+3.-1", SystemVersion{3, -1, 0}},
        {"15.1.2.3", std::nullopt},
        {"15.", std::nullopt},
        {".15", std::nullopt},
        {"15a", std::nullopt},
        {"15\n", std::nullopt},
        {"", std::nullopt},
        {"+-1", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(UpdateStatusMapping::parse(c.text), c.expected) << c.text;
}

// Builds an answer that says an update is available, with just the version, the build and, if
// given, the minimum system set. Cases that need another flag or no release put their own response
// together.
UpdatesResponse offering(std::int64_t build, std::optional<std::string> minimum = std::nullopt) {
    UpdatesResponse::Release release;
    release.version = "2.0";
    release.build = build;
    release.minimumSystem = std::move(minimum);
    return UpdatesResponse{true, release};
}

// An offer needs the flag, a release and a build above the running 41. The minimum system can then
// turn it into needsNewerMacOS, which carries the minimum as it was sent: " 14.8" is compared as
// 14.8 but keeps its space. A minimum that can't be parsed, or an unknown system, does not hold
// the update back.
TEST(UpdateStatusMapping, OffersANewerBuildTheSystemCanRun) {
    // The patch part matters here: a minimum of 14.7.2 is above this system by the patch alone.
    const SystemVersion system{14, 7, 1};
    const struct {
        const char* name;
        UpdatesResponse response;
        std::optional<SystemVersion> system;
        AppUpdateStatus expected;
    } cases[] = {
        {"one build above", offering(42), system, AppUpdateStatus::available("2.0", 42)},
        {"equal build", offering(41), system, AppUpdateStatus::upToDate()},
        {"lower build", offering(40), system, AppUpdateStatus::upToDate()},
        {"not offered", UpdatesResponse{false, offering(42).latest}, system,
         AppUpdateStatus::upToDate()},
        {"no release", UpdatesResponse{true, std::nullopt}, system, AppUpdateStatus::upToDate()},
        {"minimum met", offering(42, "15"), SystemVersion{15, 0, 0},
         AppUpdateStatus::available("2.0", 42)},
        {"minimum above", offering(42, "15"), system,
         AppUpdateStatus::needsNewerMacOS("2.0", "15")},
        {"minimum kept as sent", offering(42, " 14.8"), system,
         AppUpdateStatus::needsNewerMacOS("2.0", " 14.8")},
        {"minimum patch above", offering(42, "14.7.2"), system,
         AppUpdateStatus::needsNewerMacOS("2.0", "14.7.2")},
        {"unreadable minimum", offering(42, "15\n"), system, AppUpdateStatus::available("2.0", 42)},
        {"four-part minimum", offering(42, "15.1.2.3"), system,
         AppUpdateStatus::available("2.0", 42)},
        {"system unknown", offering(42, "99"), std::nullopt, AppUpdateStatus::available("2.0", 42)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateStatusMapping::status(c.response, 41, c.system), c.expected) << c.name;
    }
}

// The same text must come out of message(), userDescription() and the failed status. Server
// trouble leaves its number out of the text, while an unexpected status names it. The apostrophes
// are the curly U+2019, so a straight one in a message fails the comparison.
TEST(UpdatesCheckError, EveryMessageWordForWord) {
    const std::pair<UpdatesCheckError, std::string> cases[] = {
        {UpdatesCheckError::serverTrouble(503),
         "The update service isn\u2019t working right now. Try again later."},
        {UpdatesCheckError::unexpectedStatus(302),
         "The update service answered with an error (HTTP 302)."},
        {UpdatesCheckError(Case::offline),
         "You\u2019re offline. Connect to the internet and try again."},
        {UpdatesCheckError(Case::unreachable),
         "Can\u2019t reach the Orvo update service. Try again later."},
        {UpdatesCheckError(Case::untrustedCertificate),
         "This computer doesn\u2019t trust the update service\u2019s certificate."},
        {UpdatesCheckError(Case::rateLimited),
         "Too many checks for now. Try again in a few minutes."},
        {UpdatesCheckError(Case::notOffered), "This Orvo service doesn\u2019t offer updates."},
        {UpdatesCheckError(Case::unreadable),
         "The update service sent an answer Orvo can\u2019t read."},
        {UpdatesCheckError(Case::signInRequired), "Sign in to Orvo to install updates."},
    };
    for (const auto& [error, message] : cases) {
        EXPECT_EQ(error.message(), message);
        EXPECT_EQ(error.userDescription(), message);
        EXPECT_EQ(UpdateStatusMapping::status(error), AppUpdateStatus::failed(message));
    }
    // DownloadLinkRefused is a type of its own and not one of the cases above, so its text is
    // checked apart.
    EXPECT_EQ(DownloadLinkRefused().userDescription(),
              "The update\u2019s download link is missing. Check for updates again.");
}

// 429 and 404 have cases of their own, and 500 to 599 are server trouble, with both ends tested.
// Others, such as 600 and 401, are unexpected statuses; a 401 does not turn into signInRequired.
TEST(UpdatesCheckError, StatusesAndTransportFailuresMapToOneCase) {
    EXPECT_EQ(UpdatesCheckError::forStatus(429), UpdatesCheckError(Case::rateLimited));
    EXPECT_EQ(UpdatesCheckError::forStatus(404), UpdatesCheckError(Case::notOffered));
    EXPECT_EQ(UpdatesCheckError::forStatus(500), UpdatesCheckError::serverTrouble(500));
    EXPECT_EQ(UpdatesCheckError::forStatus(599), UpdatesCheckError::serverTrouble(599));
    EXPECT_EQ(UpdatesCheckError::forStatus(600), UpdatesCheckError::unexpectedStatus(600));
    EXPECT_EQ(UpdatesCheckError::forStatus(401), UpdatesCheckError::unexpectedStatus(401));
    // The status takes part in equality, even though both errors show the same message.
    EXPECT_NE(UpdatesCheckError::serverTrouble(500), UpdatesCheckError::serverTrouble(503));

    using Kind = platform::http::HttpError::Kind;
    // Each error is mapped twice, once with a working network path and once with one that reports
    // no connection. The kind alone does not decide: three rows share transferFailed, yet with a
    // working path a receive error or a partial file means offline, while a weird server reply
    // means unreachable. A certificate failure stays what it is on either path.
    const struct {
        platform::http::HttpError error;
        Case online;
        Case offlinePath;
    } cases[] = {
        {{Kind::untrustedCertificate, "x", CURLE_PEER_FAILED_VERIFICATION},
         Case::untrustedCertificate,
         Case::untrustedCertificate},
        {{Kind::transferFailed, "x", CURLE_RECV_ERROR}, Case::offline, Case::offline},
        {{Kind::transferFailed, "x", CURLE_PARTIAL_FILE}, Case::offline, Case::offline},
        {{Kind::transferFailed, "x", CURLE_WEIRD_SERVER_REPLY}, Case::unreachable, Case::offline},
        {{Kind::connectionFailed, "x", CURLE_COULDNT_CONNECT}, Case::unreachable, Case::offline},
        {{Kind::connectionFailed, "x", CURLE_COULDNT_RESOLVE_HOST},
         Case::unreachable,
         Case::offline},
        {{Kind::timedOut, "x", CURLE_OPERATION_TIMEDOUT}, Case::unreachable, Case::offline},
        {{Kind::insecureUrl, "x"}, Case::unreachable, Case::offline},
        // The proxy answered: not offline, whatever the system says.
        {platform::http::HttpError::proxyRefused("x", 407, CURLE_RECV_ERROR), Case::unreachable,
         Case::unreachable},
    };
    for (const auto& c : cases) {
        // The second argument says whether the system reports no connection; false here stands for
        // a working path.
        EXPECT_EQ(UpdatesCheckError::from(c.error, false).errorCase(), c.online)
            << platform::http::rawValue(c.error.kind()) << " " << c.error.curlCode();
        EXPECT_EQ(UpdatesCheckError::from(c.error, true).errorCase(), c.offlinePath)
            << platform::http::rawValue(c.error.kind()) << " " << c.error.curlCode();
    }
}

// The statuses and their texts come from the shared proxyRefusals table, so a new row there is
// tested here too. The path is reported as down on purpose, because the proxy's answer must win
// over it.
TEST(UpdatesCheckError, AProxysRefusalIsToldWithItsStatus) {
    for (const auto& c : platform::http::testing::proxyRefusals) {
        SCOPED_TRACE(c.status);
        const auto error = UpdatesCheckError::from(
            platform::http::HttpError::proxyRefused("x", c.status, CURLE_RECV_ERROR), true);
        EXPECT_EQ(error, UpdatesCheckError::proxyRefused(c.status));
        EXPECT_EQ(error.message(), c.text);
        EXPECT_EQ(UpdateStatusMapping::status(error), AppUpdateStatus::failed(c.text));
    }
    // errorCase() is unreachable for both, as the table in the test above shows, so equality has
    // to look at more than the case.
    EXPECT_NE(UpdatesCheckError::proxyRefused(407), UpdatesCheckError(Case::unreachable));
}

// The flag must be a JSON boolean, and a release needs a string version and an integer build. The
// remaining members may be missing, but one of the wrong type makes the whole answer unreadable
// instead of being skipped.
TEST(UpdatesResponse, DecodesStrictlyAndIgnoresUnknownMembers) {
    // The values are matched to the fields by position, so reordering the fields of Release could
    // swap two strings here without a compile error.
    UpdatesResponse::Release full{"1.5.0", 52,     "beta",  "2026-10-13T08:00:00Z",
                                  "Notes", "14.4", 1234567, "https://h/releases/52.zip"};
    EXPECT_EQ(UpdatesResponse::decode(R"({"update_available":true,"extra":[1],"latest":{
        "version":"1.5.0","build":52,"channel":"beta","published_at":"2026-10-13T08:00:00Z",
        "notes":"Notes","minimum_system":"14.4","size":1234567,
        "url":"https://h/releases/52.zip","other":{}}})"),
              (UpdatesResponse{true, full}));
    UpdatesResponse::Release bare;
    bare.version = "1";
    // This is the largest signed 64-bit number. The unreadable bodies below hold the number one
    // above it, which must be refused and not wrapped or rounded.
    bare.build = 9223372036854775807;
    // A null for an optional member reads as if it were missing, so the notes stay unset as they
    // are in bare.
    EXPECT_EQ(
        UpdatesResponse::decode(
            R"({"update_available":false,"latest":{"version":"1","build":9223372036854775807,"notes":null}})"),
        (UpdatesResponse{false, bare}));
    // A null release and a missing one give the same result, an answer without a release, which
    // the status mapping turns into upToDate even when the flag is true.
    EXPECT_EQ(UpdatesResponse::decode(R"({"update_available":true,"latest":null})"),
              (UpdatesResponse{true, std::nullopt}));
    EXPECT_EQ(UpdatesResponse::decode(R"({"update_available":true})"),
              (UpdatesResponse{true, std::nullopt}));

    // Apart from the first three, which are no JSON object, each body breaks one rule. A build of
    // 2.0 is refused although its value is whole.
    const char* unreadable[] = {
        "",
        "not json",
        "[]",
        R"({"latest":null})",
        R"({"update_available":null})",
        R"({"update_available":"true"})",
        R"({"update_available":1})",
        R"({"update_available":true,"latest":[]})",
        R"({"update_available":true,"latest":{"build":1}})",
        R"({"update_available":true,"latest":{"version":"1"}})",
        R"({"update_available":true,"latest":{"version":"1","build":"2"}})",
        R"({"update_available":true,"latest":{"version":"1","build":2.0}})",
        R"({"update_available":true,"latest":{"version":"1","build":9223372036854775808}})",
        R"({"update_available":true,"latest":{"version":1,"build":2}})",
        R"({"update_available":true,"latest":{"version":"1","build":2,"size":"10"}})",
        R"({"update_available":true,"latest":{"version":"1","build":2,"url":3}})",
        R"({"update_available":true,"latest":{"version":"1","build":2,"notes":false}})",
    };
    for (const char* body : unreadable) {
        try {
            UpdatesResponse::decode(body);
            // Reached only when decode returns. The failure is recorded without ending the test,
            // so the remaining bodies are still tried.
            ADD_FAILURE() << "decoded " << body;
        } catch (const UpdatesCheckError& error) {
            // Just UpdatesCheckError is caught, so a JSON library's own exception leaking out of
            // decode would fail the test.
            EXPECT_EQ(error, UpdatesCheckError(Case::unreadable)) << body;
        }
    }
}

}  // namespace
