// Profile, usage, health and model-bundle operations against the fake: what
// goes out, what decodes, and what an answer that does not fit becomes.

#include "ClientTestSupport.h"

#include "OrvoBackend/API/RequestChecks.h"
#include "OrvoBackend/API/WireJSON.h"
#include "OrvoBackend/Testing/RawLoopbackPeer.h"

#include <gmock/gmock.h>

namespace OrvoBackend::API {
namespace {

using ::testing::ElementsAre;
using Testing::FakeAnswer;
using testsupport::ClientFixture;
using testsupport::failureOf;
using Case = OrvoAPIError::Case;

using AccountEndpoints = ClientFixture;

// The three calls run in this order because the checks on sent[0] to sent[2] go by position. The
// first profile comparison also has to come before updateMe, which changes the profile the fake
// holds.
TEST_F(AccountEndpoints, ProfileAndUsageDecode) {
    const Me me = run(client.me());
    EXPECT_EQ(me, service.profile());

    const Usage usage = run(client.usage());
    EXPECT_EQ(usage.requests, 12);
    EXPECT_EQ(usage.plan.id, "free");

    // The fake applies the change as well as answering it, so the new name is checked both in the
    // decoded answer and in the stored profile.
    const Me updated = run(client.updateMe(MeUpdate{"Bea", std::nullopt}));
    EXPECT_EQ(updated.displayName, "Bea");
    EXPECT_EQ(service.profile().displayName, "Bea");

    const auto sent = service.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].route, "v1/me");
    EXPECT_EQ(sent[1].route, "v1/usage");
    EXPECT_EQ(sent[2].method, "PATCH");
    // The locale was not set, so its key is left out of the body instead of being written as null.
    // A null here would be a different request.
    EXPECT_EQ(sent[2].body, R"({"display_name":"Bea"})");
    EXPECT_EQ(sent[2].header("Content-Type"), "application/json");
    // One "api" line per exchange: three calls, three lines. An extra log call at info or above in
    // the client would break this count.
    EXPECT_EQ(log.lines().size(), 3u);
}

// A success status is not enough. When the body cannot be read as the record, the call fails with
// invalidResponse carrying the status, and one line at error level names the method and path.
TEST_F(AccountEndpoints, AnAnswerThatDoesNotDecodeIsInvalidAndLogged) {
    // The body is valid JSON but has only "id"; the other keys of Me are required, so the decoding
    // fails and not the parsing.
    service.enqueue(FakeAnswer::json(200, R"({"id":"u"})"));
    auto error = failureOf(executor, client.me());
    EXPECT_EQ(error, OrvoAPIError::invalidResponse(200));

    // An empty 204 cannot become a Usage, so it ends the same way as the broken 200, with its own
    // status kept in the error.
    service.enqueue(FakeAnswer::json(204, ""));
    error = failureOf(executor, client.usage());
    EXPECT_EQ(error, OrvoAPIError::invalidResponse(204));

    const auto records = log.records();
    // The ordinary exchange lines are in the log too, so only error records are collected.
    // ElementsAre then fixes their number, order and exact text.
    std::vector<std::string> errors;
    for (const auto& record : records) {
        if (record.level == platform::LogLevel::error) errors.push_back(record.message);
    }
    EXPECT_THAT(errors, ElementsAre("GET /v1/me undecodable response status=200",
                                    "GET /v1/usage undecodable response status=204"));
}

// Each row is refused before the transport is used. The violation names the field at fault, and
// userDescription turns it into the text shown to the user.
TEST_F(AccountEndpoints, ARefusedUpdateSendsNothing) {
    struct Row {
        MeUpdate update;
        RequestLimits::Violation violation;
        std::string userText;
    };
    const std::string notAccepted = "The request was not accepted.";
    // A leading space spoils the name and an underscore spoils the locale ("en-US" is the accepted
    // form elsewhere in these tests). An update with no field set has no field to blame, so it is
    // reported under "body".
    const Row rows[] = {
        {MeUpdate{" Ann", std::nullopt}, RequestLimits::Violation::fieldInvalid("display_name"),
         notAccepted},
        {MeUpdate{std::nullopt, "en_US"}, RequestLimits::Violation::fieldInvalid("locale"),
         notAccepted},
        {MeUpdate{}, RequestLimits::Violation::fieldInvalid("body"),
         "This meeting is too long to send in one request."},
    };
    for (const auto& row : rows) {
        const auto error = failureOf(executor, client.updateMe(row.update));
        EXPECT_EQ(error, OrvoAPIError::requestTooLarge(row.violation));
        EXPECT_EQ(error.userDescription(), row.userText);
    }
    // Checked after the loop, so one request from any row would fail it.
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(AccountEndpoints, TheBodyLimitCountsEncodedBytes) {
    // {"display_name":"…"} is 19 bytes around the name.
    const std::int64_t limit = RequestLimits::maxAccountBodyBytes;
    // Each 'a' encodes to one byte, so limit - 19 of them plus the 19 fixed bytes give exactly the
    // limit. The assertion below stops the test if the encoding ever changes that sum.
    MeUpdate exact{std::string(static_cast<std::size_t>(limit - 19), 'a'), std::nullopt};
    ASSERT_EQ(encode(exact).size(), static_cast<std::size_t>(limit));
    // sendUpdate calls the client's generic send with a limit passed in, so the size rule is
    // tested without going through updateMe. A body exactly at the limit must still go out: the
    // bound is inclusive.
    run(OrvoAPIClientTesting::sendUpdate(client, exact, limit));
    ASSERT_EQ(service.requestCount(), 1u);
    EXPECT_EQ(service.requests()[0].body.size(), static_cast<std::size_t>(limit));

    // One more letter makes the body limit + 1 bytes. The violation reports both the actual size
    // and the limit.
    MeUpdate over{*exact.displayName + "a", std::nullopt};
    auto error = failureOf(executor, OrvoAPIClientTesting::sendUpdate(client, over, limit));
    EXPECT_EQ(error, OrvoAPIError::requestTooLarge(
                         RequestLimits::Violation::bodyTooLarge(limit + 1, limit)));

    // Text that is not UTF-8 cannot be encoded.
    error = failureOf(
        executor, OrvoAPIClientTesting::sendUpdate(client, MeUpdate{"\xFF", std::nullopt}, limit));
    // The lone 0xFF byte fails in encoding, before there is a size to compare, so the violation is
    // fieldInvalid("body") and not bodyTooLarge.
    EXPECT_EQ(error, OrvoAPIError::requestTooLarge(RequestLimits::Violation::fieldInvalid("body")));
    // Still the one request from the exact-size update; neither refused body reached the service.
    EXPECT_EQ(service.requestCount(), 1u);
}

// A manifest the client accepts, with only the bundle id left to the caller. Tests change one
// field of it, so a refusal can be traced to that field. Keep every value here acceptable, or
// those tests would fail for another reason.
ModelBundleManifest manifest(std::string bundleID) {
    return ModelBundleManifest{std::move(bundleID),
                               "3",
                               812,
                               1024,
                               std::string(64, 'a'),
                               std::string(86, 'A') + "==",
                               "https://cdn.example.com/b.zip",
                               1741064767};
}

TEST_F(AccountEndpoints, ModelBundleFetchIsConditionalAndEncodesItsQuery) {
    // The id and platform hold characters that would change an unencoded query: '&' would start a
    // new parameter, and '+' is commonly read as a space.
    const std::string bundleID = "speech&models v2";
    service.setModelBundle(bundleID, "linux+x86", manifest(bundleID), "\"etag-7\"");

    auto fetched = run(client.modelBundle(bundleID, "linux+x86", std::nullopt));
    ASSERT_TRUE(fetched.manifest);
    EXPECT_EQ(fetched.manifest->bundleID, bundleID);
    EXPECT_EQ(fetched.etag, "\"etag-7\"");
    EXPECT_FALSE(fetched.notModified);

    // Sending back the ETag from the first fetch turns the second into a conditional one. The
    // result then has no manifest, repeats the ETag and sets notModified, so the caller keeps the
    // copy it has.
    auto again = run(client.modelBundle(bundleID, "linux+x86", "\"etag-7\""));
    EXPECT_EQ(again,
              (OrvoAPIClient::ModelBundleFetch{std::nullopt, std::string("\"etag-7\""), true}));

    const auto sent = service.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].route, "v1/app/model-bundles");
    // '&' becomes %26, the space %20 and '+' %2B; the space is not written as '+'.
    EXPECT_EQ(sent[0].query, "bundle_id=speech%26models%20v2&platform=linux%2Bx86");
    // Without an ETag the header is absent altogether, not sent empty.
    EXPECT_FALSE(sent[0].header("If-None-Match"));
    EXPECT_EQ(sent[1].header("If-None-Match"), "\"etag-7\"");
    // Neither exchange logged anything beyond its exchange line.
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(AccountEndpoints, ModelBundleAnswersThatDoNotFit) {
    // A 304 without an ETag asked for is an error of the status.
    service.enqueue(FakeAnswer::json(304, ""));
    auto error = failureOf(executor, client.modelBundle("b", "linux", std::nullopt));
    EXPECT_EQ(error.errorCase(), Case::unexpected);
    // The unexpected case carries the status as its number, so the 304 stays visible to the
    // caller.
    EXPECT_EQ(error.number(), 304);

    // A manifest with a plain-http download is unreadable; nothing extra is logged.
    auto bad = manifest("b");
    // Only the scheme differs from the accepted manifest, so the scheme alone causes the refusal.
    bad.downloadURL = "http://cdn.example.com/b.zip";
    service.enqueue(FakeAnswer::json(200, encode(bad)).withHeader("ETag", "\"e\""));
    error = failureOf(executor, client.modelBundle("b", "linux", std::nullopt));
    EXPECT_EQ(error, OrvoAPIError::invalidResponse(200));

    // A new manifest without an ETag.
    service.enqueue(FakeAnswer::json(200, encode(manifest("b"))));
    // The answer replaces the old manifest but names no ETag. The manifest is still handed over
    // and the etag stays empty; returning "old" would tie the previous tag to the new content.
    const auto fetched = run(client.modelBundle("b", "linux", "\"old\""));
    EXPECT_TRUE(fetched.manifest);
    EXPECT_FALSE(fetched.etag);
    // Unlike the undecodable profile above, the refused manifest leaves no error record, only its
    // failure.
    for (const auto& record : log.records()) EXPECT_NE(record.level, platform::LogLevel::error);
}

using Health = ClientFixture;

TEST_F(Health, OnlyA200IsHealthy) {
    struct Row {
        FakeAnswer answer;
        bool healthy;
    };
    // Success in general is not the test: a 204 is unhealthy too.
    const Row rows[] = {
        {FakeAnswer::json(200, "{}"), true},
        {FakeAnswer::json(204, ""), false},
        {FakeAnswer::json(503, "{}"), false},
        // The body is never read, so one that would stall does not matter.
        {FakeAnswer::json(200, "{}").delivered(FakeAnswer::Delivery::stallAfterHead), true},
    };
    for (const auto& row : rows) {
        service.setHealth(row.answer);
        EXPECT_EQ(run(client.health()), row.healthy) << row.answer.status;
    }
    const auto sent = service.requests();
    ASSERT_EQ(sent.size(), std::size(rows));
    for (const auto& request : sent) {
        EXPECT_EQ(request.route, "health");
        EXPECT_EQ(request.header("Accept"), "application/json");
        // The probe goes out without credentials. The zero count of token calls below shows that
        // the provider is not even asked, so a probe cannot set off a token refresh.
        EXPECT_FALSE(request.header("Authorization"));
    }
    EXPECT_EQ(tokens->accessTokenCalls(), 0u);
    // Other operations log a line per exchange; probes leave no record at all at info or above.
    EXPECT_TRUE(log.records().empty());
}

// A probe answers false instead of throwing, whether the peer accepts the connection and gives no
// answer or nothing accepts it.
TEST_F(Health, FailuresAreUnhealthy) {
    Testing::RawLoopbackPeer closing("");
    OrvoAPIClient closed(closing.baseURL(), tokens, executor);
    EXPECT_FALSE(run(closed.health()));
    // One connection means the failed probe was not tried again.
    EXPECT_EQ(closing.connections(), 1u);

    // This relies on nothing listening on port 1 of the loopback address.
    OrvoAPIClient refused("http://127.0.0.1:1", tokens, executor);
    EXPECT_FALSE(run(refused.health()));
    EXPECT_TRUE(log.records().empty());
}

// The base URL may end in a slash or not. Both forms must reach the same route, without a doubled
// or missing slash.
TEST_F(Health, OneSlashBeforeHealth) {
    for (const std::string suffix : {"", "/"}) {
        OrvoAPIClient probe(service.baseURL() + suffix, tokens, executor);
        EXPECT_TRUE(run(probe.health())) << suffix;
    }
    const auto sent = service.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].route, "health");
    EXPECT_EQ(sent[1].route, "health");
}

// Records what it was asked to send and fails as told.
class FailingTransport final : public HTTPTransport {
  public:
    QCoro::Task<platform::http::Response> send(platform::http::Request request,
                                               std::stop_token) override {
        // Recorded before the throw, so the test can inspect a request that failed.
        requests.push_back(request);
        throw TransportError(TransportFailure::timedOut());
        // Never reached, but the co_return makes this function a coroutine. The exception
        // therefore travels through the task to whoever awaits it, and does not leave the call to
        // send itself.
        co_return platform::http::Response{};
    }
    std::vector<platform::http::Request> requests;
};

// The transport is passed in, so no network is used and no real time passes: the wait is read from
// the recorded request.
TEST(HealthProbe, ATimeOutIsUnhealthyAndTheProbeWaitsTenSeconds) {
    OrvoRuntime::ManualMainExecutor executor;
    auto transport = std::make_shared<FailingTransport>();
    OrvoAPIClient client("https://api.example.com/base/",
                         std::make_shared<Testing::ScriptedTokenProvider>(), executor, transport);
    EXPECT_FALSE(executor.runUntilDone(client.health()));
    ASSERT_EQ(transport->requests.size(), 1u);
    const auto& request = transport->requests[0];
    // The path "/base" of the base URL is kept, and its trailing slash is not doubled.
    EXPECT_EQ(request.url, "https://api.example.com/base/health");
    EXPECT_EQ(request.idleTimeout, 10);
    EXPECT_FALSE(request.bearerToken);
}

}  // namespace
}  // namespace OrvoBackend::API
