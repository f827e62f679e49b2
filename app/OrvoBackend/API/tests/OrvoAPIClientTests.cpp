// Request execution against the loopback fake: header fields and the bearer
// token, the one renewal after a 401, the statuses that pass, the failures of
// the token provider, and the log line of each exchange.

#include "ClientTestSupport.h"

#include "OrvoBackend/Auth/AuthError.h"

#include <gmock/gmock.h>

namespace OrvoBackend::API {
namespace {

using ::testing::ElementsAre;
using Testing::FakeAnswer;
using testsupport::ClientFixture;
using testsupport::failureOf;
using Case = OrvoAPIError::Case;

using ClientPerform = ClientFixture;

TEST_F(ClientPerform, SendsTheStandardFieldsTheTokenAndTheBodyAndLogsTheExchange) {
    service.answer("POST", "v1/things",
                   FakeAnswer::json(201, R"({"ok":true})").withHeader("X-Request-Id", "req-77"));
    // The slashes show that the body is sent byte for byte: a pass through a JSON writer that
    // escapes "/" would make the comparison below fail.
    const std::string body = R"({"path":"/v1/chat","a":"b/c"})";
    auto answer = run(OrvoAPIClientTesting::perform(
        client, {.method = "POST",
                 .path = "v1/things?x=1%202",
                 .body = body,
                 .timeout = 20,
                 .ifMatch = "\"v1\"",
                 .ifNoneMatch = "\"v0\"",
                 .headers = {{"Idempotency-Key", "KEY-1"}, {"accept", "text/plain"}}}));

    EXPECT_EQ(answer.status, 201);
    EXPECT_EQ(answer.body, R"({"ok":true})");
    const auto seen = service.requests();
    ASSERT_EQ(seen.size(), 1u);
    const auto& request = seen[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.route, "v1/things");
    // The path was passed with its query already escaped. "%20" arrives as it was written, neither
    // decoded nor escaped a second time.
    EXPECT_EQ(request.query, "x=1%202");
    EXPECT_EQ(request.header("Authorization"), "Bearer token-one");
    // An extra field replaces the standard one of the same name.
    EXPECT_EQ(request.header("Accept"), "text/plain");
    EXPECT_EQ(request.header("If-Match"), "\"v1\"");
    EXPECT_EQ(request.header("If-None-Match"), "\"v0\"");
    EXPECT_EQ(request.header("Idempotency-Key"), "KEY-1");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.body, body);
    // The path gains its leading slash in the log and keeps its query. The time is read from the
    // executor's clock, which does not advance here, so it is 0ms however long the real exchange
    // took.
    EXPECT_THAT(log.lines(), ElementsAre("POST /v1/things?x=1%202 status=201 0ms rid=req-77"));
}

TEST_F(ClientPerform, WithoutABodyOrConditionsOnlyTheStandardFieldsGo) {
    service.answer("GET", "v1/me", FakeAnswer::json(200, "{}"));
    run(OrvoAPIClientTesting::perform(client, {.method = "GET", .path = "v1/me"}));
    // at() throws when no request arrived, where an index would be undefined behaviour.
    const auto request = service.requests().at(0);
    EXPECT_EQ(request.header("Accept"), "application/json");
    // An unset condition must leave the field out altogether. The same goes for Content-Type,
    // which is sent only when there is a body to describe.
    EXPECT_FALSE(request.header("If-Match"));
    EXPECT_FALSE(request.header("If-None-Match"));
    EXPECT_FALSE(request.header("Content-Type"));
    EXPECT_EQ(request.body, "");
    // No X-Request-Id in the answer: the log says "-".
    EXPECT_THAT(log.lines(), ElementsAre("GET /v1/me status=200 0ms rid=-"));
}

TEST_F(ClientPerform, A401IsRepeatedOnceWithTheRenewedTokenAndTheSameRequest) {
    service.answer("POST", "v1/jobs", FakeAnswer::json(202, R"({"job_id":"ab"})"));
    // The rejection takes the first request whatever its route, and the 202 set above is left for
    // the repeat.
    service.rejectNext(1);
    auto answer =
        run(OrvoAPIClientTesting::perform(client, {.method = "POST",
                                                   .path = "v1/jobs",
                                                   .body = "{\"k\":1}",
                                                   .timeout = 20,
                                                   .headers = {{"Idempotency-Key", "SAME"}}}));
    EXPECT_EQ(answer.status, 202);
    EXPECT_EQ(answer.body, R"({"job_id":"ab"})");

    const auto seen = service.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].bearerToken(), "token-one");
    EXPECT_EQ(seen[1].bearerToken(), "token-two");
    // The repeat must be the same request apart from its token. A changed Idempotency-Key would
    // make the service see a second job instead of the same one again.
    for (const auto& request : seen) {
        EXPECT_EQ(request.header("Idempotency-Key"), "SAME");
        EXPECT_EQ(request.body, "{\"k\":1}");
        EXPECT_EQ(request.route, "v1/jobs");
    }
    // The client hands the refused token back to the provider, and the renewal yields the new one.
    // That is why the provider was asked for an access token just once although two tokens were
    // used.
    EXPECT_THAT(tokens->rejectedTokens(), ElementsAre("token-one"));
    EXPECT_EQ(tokens->accessTokenCalls(), 1u);
    // Each exchange gets its own line, so the refused attempt stays visible even though the call
    // as a whole succeeds.
    EXPECT_THAT(log.lines(), ElementsAre("POST /v1/jobs status=401 0ms rid=-",
                                         "POST /v1/jobs status=202 0ms rid=-"));
}

TEST_F(ClientPerform, ASecond401IsMappedAndNotRepeatedAgain) {
    // Both the first request and its repeat are refused. A client that renewed on every 401 would
    // send a third request, and the count of 2 below rules that out.
    service.rejectNext(2);
    const auto error = failureOf(
        executor, OrvoAPIClientTesting::perform(client, {.method = "GET", .path = "v1/me"}));
    EXPECT_EQ(error.errorCase(), Case::unauthorized);
    ASSERT_TRUE(error.serverError());
    EXPECT_EQ(error.serverError()->code, "unauthorized");
    EXPECT_EQ(service.requestCount(), 2u);
    // Only the first refused token is reported for renewal; the second 401 goes straight to the
    // caller with the service's own error attached.
    EXPECT_EQ(tokens->rejectedTokens().size(), 1u);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(ClientPerform, TokenFailuresSendNothingAndLogNothing) {
    using Auth::AuthError;
    using AuthCase = AuthError::Case;
    // Each row pairs a failure of the token provider with the case and number the caller must see.
    // No number is expected except for the certificate failure.
    struct Row {
        AuthError failure;
        Case expected;
        std::optional<std::int64_t> number;
    };
    // The status at the token endpoint matters: a 400 with invalid_grant means the user must sign
    // in again, while a 503 is a fault of the service. A cancelled sign-in counts as not signed
    // in; in the transport tests Case::cancelled comes from the call's own stop token.
    const Row rows[] = {
        {AuthError(AuthCase::notSignedIn), Case::notSignedIn, std::nullopt},
        {AuthError(AuthCase::sessionExpired), Case::notSignedIn, std::nullopt},
        {AuthError::keychain(-25300), Case::notSignedIn, std::nullopt},
        {AuthError::tokenEndpoint("invalid_grant", 400), Case::notSignedIn, std::nullopt},
        {AuthError::tokenEndpoint(std::nullopt, 503), Case::serviceUnavailable, std::nullopt},
        {AuthError(AuthCase::offline), Case::offline, std::nullopt},
        {AuthError(AuthCase::untrustedCertificate), Case::transport, -1202},
        {AuthError(AuthCase::cancelled), Case::notSignedIn, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.failure.what());
        tokens->failAccessToken(row.failure);
        const auto error = failureOf(
            executor, OrvoAPIClientTesting::perform(client, {.method = "GET", .path = "v1/me"}));
        EXPECT_EQ(error.errorCase(), row.expected);
        EXPECT_EQ(error.number(), row.number);
        // The service was not reached, so there is no error body of its own to attach.
        EXPECT_FALSE(error.serverError());
    }
    // Checked after the loop, so a single request or log line from any row is enough to fail here.
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ClientPerform, AFailedRenewalIsMappedAfterTheOneExchange) {
    service.rejectNext(1);
    // The renewal's own failure decides the result: the caller sees offline and not unauthorized,
    // although the service did answer with a 401. Without a new token there is nothing to repeat,
    // so one request and one log line remain.
    tokens->failRenewal(Auth::AuthError(Auth::AuthError::Case::offline));
    const auto error = failureOf(
        executor, OrvoAPIClientTesting::perform(client, {.method = "GET", .path = "v1/me"}));
    EXPECT_EQ(error.errorCase(), Case::offline);
    EXPECT_EQ(service.requestCount(), 1u);
    EXPECT_THAT(log.lines(), ElementsAre("GET /v1/me status=401 0ms rid=-"));
}

TEST_F(ClientPerform, SuccessStatusesAndConditionalAnswers) {
    struct Row {
        int status;
        // Whether the request carries If-None-Match. It decides the two 304 rows: "not modified"
        // is a useful answer only to a caller that named the version it already holds.
        bool conditional;
        bool passes;
    };
    const Row rows[] = {
        {200, false, true}, {202, false, true},  {204, false, true},  {299, false, true},
        {304, true, true},  {304, false, false}, {302, false, false}, {500, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.status) + (row.conditional ? " conditional" : ""));
        FakeAnswer answer = FakeAnswer::json(row.status, row.status == 204 ? "" : "{}");
        // The target is on the same fake, so a client that followed the redirect would leave a
        // request there for the check after the loop to find.
        if (row.status == 302) answer.withHeader("Location", service.baseURL() + "/v1/elsewhere");
        service.enqueue(answer);
        auto task = OrvoAPIClientTesting::perform(
            client,
            {.method = "GET",
             .path = "v1/thing",
             .timeout = 20,
             .ifNoneMatch = row.conditional ? std::optional<std::string>("\"e1\"") : std::nullopt});
        if (row.passes) {
            EXPECT_EQ(run(std::move(task)).status, row.status);
        } else {
            const auto error = failureOf(executor, std::move(task));
            // Here it matters only that the call fails, and not through cancellation. Which case
            // each status maps to is left to other tests.
            EXPECT_NE(error.errorCase(), Case::cancelled);
        }
    }
    // A redirect is not followed.
    EXPECT_TRUE(service.requestsTo("v1/elsewhere").empty());
    // Eight rows must give exactly eight requests, so neither the 302 nor the 500 led to a second
    // one.
    EXPECT_EQ(service.requestCount(), std::size(rows));
}

TEST_F(ClientPerform, ErrorAnswersGoThroughTheServiceErrorMapping) {
    // The error body comes in two shapes, nested here and flat in the next step. Both must lead to
    // rateLimited, and Retry-After is read from the header in each.
    service.enqueue(FakeAnswer::nestedError(429, "rate_limited", "slow down", "rid-9")
                        .withHeader("Retry-After", "30"));
    auto error = failureOf(
        executor, OrvoAPIClientTesting::perform(client, {.method = "GET", .path = "v1/usage"}));
    EXPECT_EQ(error.errorCase(), Case::rateLimited);
    EXPECT_EQ(error.retryAfterSeconds(), 30);
    EXPECT_EQ(error.requestID(), "rid-9");

    // A date 90 s after the injected wall clock.
    service.enqueue(FakeAnswer::flatError(429, "rate_limited")
                        .withHeader("Retry-After", "Tue, 04 Mar 2025 05:07:37 GMT"));
    error = failureOf(executor,
                      OrvoAPIClientTesting::perform(client, {.method = "GET", .path = "v1/usage"}));
    EXPECT_EQ(error.errorCase(), Case::rateLimited);
    // The date form becomes a distance from the wall clock: 05:07:37 less 05:06:07 is 90 s. The
    // header's date and the fixture's clock therefore have to change together.
    EXPECT_EQ(error.retryAfterSeconds(), 90);

    // The body cannot be parsed and the status has no case of its own, so the status itself
    // becomes the number of the unexpected error.
    service.enqueue(FakeAnswer::json(418, "not json"));
    error = failureOf(executor,
                      OrvoAPIClientTesting::perform(client, {.method = "GET", .path = "v1/usage"}));
    EXPECT_EQ(error.errorCase(), Case::unexpected);
    EXPECT_EQ(error.number(), 418);
}

TEST_F(ClientPerform, AnUnusableBaseURLIsATransportFailure) {
    OrvoAPIClient broken("not a url", tokens, executor);
    const auto error = failureOf(
        executor, OrvoAPIClientTesting::perform(broken, {.method = "GET", .path = "v1/me"}));
    EXPECT_EQ(error.errorCase(), Case::transport);
    EXPECT_EQ(error.number(), -1000);
    // A line is written even though no request could be sent. This differs from a token failure,
    // which ends the call before the log is reached.
    EXPECT_THAT(log.lines(), ElementsAre("GET /v1/me transport failure"));
}

TEST_F(ClientPerform, NoLineHoldsATokenOrABody) {
    // The first request draws a 401 and the repeat takes the queued 400, so the question is sent
    // twice and both kinds of log line have a chance to leak it.
    service.rejectNext(1);
    service.enqueue(FakeAnswer::nestedError(400, "bad_request", "secret-answer-text"));
    failureOf(executor, OrvoAPIClientTesting::perform(
                            client, {.method = "POST",
                                     .path = "v1/chat",
                                     .body = R"({"question":"secret-question-text"})"}));
    const auto lines = log.lines();
    // Guards the loop below, which would pass without checking anything if no line had been
    // logged.
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& record : log.records()) {
        EXPECT_EQ(record.message.find("secret-"), std::string::npos) << record.message;
    }
}

TEST(LoggableRequestID, KeepsTheLeadingVisibleASCIIUpTo64Characters) {
    const std::string long64(64, 'a');
    struct Row {
        std::optional<std::string> id;
        std::string shown;
    };
    // The id is cut at the first character that is not visible ASCII, and then at 64. A line feed
    // would otherwise let an answer start a false log line. An id that begins with such a
    // character leaves nothing, which is shown as "-" just like a missing one.
    const Row rows[] = {
        {std::nullopt, "-"},
        {"", "-"},
        {"req-1", "req-1"},
        {long64 + "bcd", long64},
        {"abc\nGET /v1/me status=200", "abc"},
        {"abc def", "abc"},
        {"\x1b[31mred", "-"},
        {"caf\xc3\xa9", "caf"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(loggableRequestID(row.id), row.shown) << row.id.value_or("<none>");
    }
}

// A transport that takes virtual time, so the elapsed milliseconds show.
class SlowTransport final : public HTTPTransport {
  public:
    explicit SlowTransport(OrvoRuntime::MainExecutor& executor) : executor_(executor) {}
    QCoro::Task<platform::http::Response> send(platform::http::Request,
                                               std::stop_token stop) override {
        // This waits on the executor's clock and not in real time. 0.2509 s is 250.9 ms, chosen so
        // that truncating gives 250 while rounding would give 251.
        co_await executor_.sleep(0.2509, stop);
        platform::http::Response response;
        response.status = 200;
        co_return response;
    }

  private:
    // Not owned; the executor must outlive the transport and any send still in flight.
    OrvoRuntime::MainExecutor& executor_;
};

TEST(ClientElapsedTime, IsTheExecutorsClockInWholeMillisecondsTruncated) {
    testsupport::CapturedLog log;
    // Declared before the client and its transport, which hold references to it, so it is
    // destroyed after them.
    OrvoRuntime::ManualMainExecutor executor;
    auto tokens = std::make_shared<Testing::ScriptedTokenProvider>();
    OrvoAPIClient client("https://api.example.com", tokens, executor,
                         std::make_shared<SlowTransport>(executor));
    // Driving the executor until the task is done lets the sleep elapse in virtual time, so the
    // test does not really wait.
    executor.runUntilDone(
        OrvoAPIClientTesting::perform(client, {.method = "GET", .path = "v1/me"}));
    EXPECT_THAT(log.lines(), ElementsAre("GET /v1/me status=200 250ms rid=-"));
}

}  // namespace
}  // namespace OrvoBackend::API
