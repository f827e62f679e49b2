// The job protocol against the fake on the manual executor: the envelope and
// its key, the polling cadence, which failures are absorbed, the deadline,
// cancellation, and what stored answers become.

#include "ClientTestSupport.h"
#include "RecordFixtures.h"

#include "OrvoBackend/API/WireJSON.h"
#include "OrvoBackend/Testing/JobTransport.h"

#include <gmock/gmock.h>

#include <regex>

namespace OrvoBackend::API {
namespace {

using fixtures::line;
using ::testing::ElementsAre;
using Testing::FakeAnswer;
using Testing::FakeOrvoService;
using testsupport::ClientFixture;
using testsupport::failureOf;
using Case = OrvoAPIError::Case;

// The slash in the line's text is there for the envelope test, which looks for it unescaped, and
// "line-7" is the citation that test expects back in the answer.
ChatRequest chatRequest() {
    ChatRequest request;
    request.meetingID = "m-1";
    request.lines = {line("We ship on Friday/Monday.", "line-7")};
    request.question = "When do we ship?";
    return request;
}

// Serves in two places: as the direct answer to a poll, and wrapped by doneJob as the stored
// result of a finished job.
FakeAnswer unavailable() {
    return FakeAnswer::nestedError(503, "service_unavailable", "busy", "r");
}

using ServerJobs = ClientFixture;

TEST_F(ServerJobs, TheEnvelopeWrapsTheEncodedRequestAndTheAnswerDecodes) {
    const ChatRequest request = chatRequest();
    const ChatResponse response = run(client.chat(request));
    EXPECT_EQ(response.answer.citations, std::vector<std::string>{"line-7"});

    const auto submissions = service.requestsTo("v1/jobs");
    ASSERT_EQ(submissions.size(), 1u);
    // The encoded request sits in the envelope as a nested object, not as a quoted string, so the
    // body is path, then the exact bytes of encode(request), then one closing brace.
    EXPECT_EQ(submissions[0].body, R"({"path":"/v1/chat","body":)" + encode(request) + "}");
    // The comparison above builds its expectation with encode itself and would still hold if
    // encode wrote the slash as an escape. This check catches that.
    EXPECT_NE(submissions[0].body.find("Friday/Monday"), std::string::npos);
    const auto jobs = service.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].route, "v1/chat");
    // The first poll follows the submission without a wait.
    EXPECT_EQ(jobs[0].polls, 1u);
    // The manual clock still stands at its start, which shows that no timer ran between the
    // submission and the first poll.
    EXPECT_EQ(executor.now(), 0);
    EXPECT_EQ(service.requestsTo("v1/jobs/" + jobs[0].id).size(), 1u);
}

// One rejected submission makes three in total for two calls: numbers 0 and 1 belong to the first
// call and share a key, so a server can tell the repeat from a new job, and number 2 is the second
// call with a new key.
TEST_F(ServerJobs, EachCallHasItsOwnKeyAndTheRepeatAfterA401KeepsIt) {
    service.rejectNext(1);
    run(client.chat(chatRequest()));
    run(client.chat(chatRequest()));
    const auto submissions = service.requestsTo("v1/jobs");
    ASSERT_EQ(submissions.size(), 3u);
    const auto first = submissions[0].header("Idempotency-Key").value_or("");
    // The pattern is an upper-case version 4 UUID: the third group starts with 4 and the fourth
    // with 8, 9, A or B. A missing header becomes an empty string, which fails the match.
    EXPECT_TRUE(std::regex_match(
        first, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << first;
    EXPECT_EQ(submissions[1].header("Idempotency-Key"), first);
    EXPECT_NE(submissions[2].header("Idempotency-Key"), first);
}

TEST_F(ServerJobs, TheWaitsAreOneSecondFiveTimesThenTwo) {
    // Polls at 0, 1, 2, 3, 4, 5, 7, 9, …: the job is done at poll `running + 1`.
    const std::pair<std::size_t, double> rows[] = {{0, 0}, {1, 1}, {5, 5}, {6, 7}, {8, 11}};
    // With 6 running answers, five waits of 1 s bring poll 6 to second 5, and one wait of 2 s puts
    // poll 7 at second 7. With 8, three waits of 2 s follow the first five, so poll 9 comes at 5 +
    // 6 = 11.
    for (const auto& [running, finishedAt] : rows) {
        SCOPED_TRACE(running);
        service.scriptNextJob(std::vector<FakeAnswer>(running, FakeOrvoService::runningJob()));
        // The clock runs on from row to row, so each row measures from its own start.
        const double start = executor.now();
        run(client.chat(chatRequest()));
        EXPECT_EQ(executor.now() - start, finishedAt);
        EXPECT_EQ(service.jobs().back().polls, running + 1);
    }
}

TEST_F(ServerJobs, FourTransientFailuresInARowAreAbsorbedAndTheFifthEndsTheJob) {
    const FakeAnswer storedUnavailable = FakeOrvoService::doneJob(unavailable());
    // The script is 4 direct failures, 1 running answer and 4 stored failures, and the job is done
    // at the next poll: 4 + 1 + 4 + 1 = 10 polls.
    std::vector<FakeAnswer> survivable(4, unavailable());
    // The running answer between the two groups resets the count. Without it there would be eight
    // failures in a row, and the fifth would end the job.
    survivable.push_back(FakeOrvoService::runningJob());
    survivable.insert(survivable.end(), 4, storedUnavailable);
    service.scriptNextJob(survivable);
    EXPECT_EQ(run(client.chat(chatRequest())).answer.answer, "The answer.");
    EXPECT_EQ(service.jobs().back().polls, 10u);

    // Failures of the poll itself and failures stored in a done record share one count. Mixed
    // here, the fifth in a row ends the job, so the running answer in sixth place is not fetched.
    service.scriptNextJob({unavailable(), unavailable(), storedUnavailable, unavailable(),
                           storedUnavailable, FakeOrvoService::runningJob()});
    const auto error = failureOf(executor, client.chat(chatRequest()));
    EXPECT_EQ(error.errorCase(), Case::serviceUnavailable);
    EXPECT_EQ(service.jobs().back().polls, 5u);
}

// A proxy that refuses the tunnel, or a certificate that does not verify,
// stays so between polls: told at once. A link that drops is polled again.
TEST_F(ServerJobs, AProxysRefusalOrAnUntrustedCertificateEndsThePollAtOnce) {
    // This client shares the fixture's tokens and executor but gets a transport of its own,
    // because the test has to make polls fail below the HTTP level, where the fake service cannot
    // answer.
    auto transport =
        std::make_shared<Testing::JobTransport>(std::make_shared<PlatformHTTPTransport>(executor));
    OrvoAPIClient polled{service.baseURL(), tokens, executor, transport,
                         testsupport::fixedWallClock};
    struct Row {
        const char* name;
        TransportFailure failure;
        OrvoAPIError error;
        // A value of 1 means the first failed poll ended the job; 5 means the failure was absorbed
        // like a 503 until the fifth in a row.
        std::size_t polls;
    };
    const Row rows[] = {
        {"proxy asks for a password", TransportFailure::proxyRefused(407),
         OrvoAPIError::proxyRefused(407), 1},
        {"proxy refuses", TransportFailure::proxyRefused(403), OrvoAPIError::proxyRefused(403), 1},
        {"untrusted certificate", TransportFailure::untrustedCertificate(),
         OrvoAPIError::transport(serverCertificateUntrusted), 1},
        {"offline", TransportFailure::offline(), OrvoAPIError(Case::offline), 5},
        {"connection lost", TransportFailure::other(-1005), OrvoAPIError::transport(-1005), 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        transport->failPolls(row.failure);
        // The transport counts polls across the rows, so each row takes the difference.
        const std::size_t before = transport->polls();
        const OrvoAPIError error = failureOf(executor, polled.chat(chatRequest()));
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(transport->polls() - before, row.polls);
    }
}

// Unlike a 503, a 429 is not absorbed, even once. The job ends at the first poll and the 30
// seconds go to the caller with the error, whether the limit was stored as the job's result or met
// by the poll.
TEST_F(ServerJobs, ARateLimitEndsTheJobAtOnceWithItsDelay) {
    const FakeAnswer limited =
        FakeAnswer::nestedError(429, "rate_limited", "slow", "r").withHeader("Retry-After", "30");
    // Stored by the route's handler, and answered by the poll itself.
    service.aiRoute("v1/chat", [&](const Testing::FakeRequest&) { return limited; });
    auto error = failureOf(executor, client.chat(chatRequest()));
    EXPECT_EQ(error.errorCase(), Case::rateLimited);
    EXPECT_EQ(error.retryAfterSeconds(), 30);
    EXPECT_EQ(service.jobs().back().polls, 1u);

    service.scriptNextJob({limited});
    error = failureOf(executor, client.chat(chatRequest()));
    EXPECT_EQ(error.errorCase(), Case::rateLimited);
    EXPECT_EQ(error.retryAfterSeconds(), 30);
    EXPECT_EQ(service.jobs().back().polls, 1u);
}

TEST_F(ServerJobs, RecordsThatAreNotDoneKeepPollingUntilTheDeadline) {
    // The status must be exactly "done", in lower case and as a string. A 200 answer that is not a
    // readable record counts as still running, not as a transient failure; otherwise the fifth
    // would end the job long before the deadline.
    for (const char* record : {R"({"status":"DONE"})", "{}", "not json", R"({"status":7})"}) {
        SCOPED_TRACE(record);
        // 200 answers are more than the 159 polls that fit before the deadline, so the script
        // cannot run out and let the job finish.
        service.scriptNextJob(std::vector<FakeAnswer>(200, FakeAnswer::json(200, record)));
        const double start = executor.now();
        const auto error = failureOf(executor, client.chat(chatRequest()));
        EXPECT_EQ(error.errorCase(), Case::timedOut);
        // The 159 polls are 6 by second 5 and 153 more at 2 s each, so the last comes at 5 + 306 =
        // 311 seconds, inside the range checked here.
        const double elapsed = executor.now() - start;
        EXPECT_GE(elapsed, 310);
        EXPECT_LE(elapsed, 312);
        // 6 polls in the first 5 s, then one every 2 s, the last at the deadline.
        EXPECT_EQ(service.jobs().back().polls, 159u);
    }
}

TEST_F(ServerJobs, ADoneRecordWithoutAUsableResultCarriesThePollsStatus) {
    // A usable result needs an integer status and a structured body: a missing status, "200" as
    // text and 200.5 are refused, and so are text, null and a number as the body.
    const char* records[] = {
        R"({"status":"done"})",
        R"({"status":"done","result":{}})",
        R"({"status":"done","result":{"status":200,"body":"text"}})",
        R"({"status":"done","result":{"status":200,"body":null}})",
        R"({"status":"done","result":{"status":200,"body":12}})",
        R"({"status":"done","result":{"status":"200","body":{}}})",
        R"({"status":"done","result":{"status":200.5,"body":{}}})",
        R"({"status":"done","result":{"body":{}}})",
    };
    for (const char* record : records) {
        SCOPED_TRACE(record);
        // The poll answers 203 while the records inside say 200, so the error shows which of the
        // two statuses it carries.
        service.scriptNextJob({FakeAnswer::json(203, record)});
        EXPECT_EQ(failureOf(executor, client.chat(chatRequest())),
                  OrvoAPIError::invalidResponse(203));
    }
}

// Here the stored result is well formed and its body fails to decode as a chat answer, so the
// error carries the stored 201. The poll's own status is used when the record has no usable
// result.
TEST_F(ServerJobs, AStoredAnswerThatDoesNotDecodeIsLoggedWithItsStatus) {
    service.aiRoute("v1/chat", [](const Testing::FakeRequest&) {
        return FakeAnswer::json(201, R"({"answer":{"schema_version":"1"}})");
    });
    EXPECT_EQ(failureOf(executor, client.chat(chatRequest())), OrvoAPIError::invalidResponse(201));
    std::vector<std::string> errors;
    for (const auto& record : log.records()) {
        if (record.level == platform::LogLevel::error) errors.push_back(record.message);
    }
    // There must be exactly one error record, and its message is matched in full, so no part of
    // the answer's body can slip into the message unnoticed.
    EXPECT_THAT(errors, ElementsAre("job /v1/chat undecodable result"));
}

// The stored error has the flat shape, where the other tests use the nested one, and its code
// still reaches the caller. A 404 is final at the first poll and is not counted as transient.
TEST_F(ServerJobs, StoredErrorsAreMappedLikeDirectOnes) {
    service.aiRoute("v1/chat", [](const Testing::FakeRequest&) {
        return FakeAnswer::flatError(404, "not_found", "gone");
    });
    const auto error = failureOf(executor, client.chat(chatRequest()));
    EXPECT_EQ(error.errorCase(), Case::notFound);
    ASSERT_TRUE(error.serverError());
    EXPECT_EQ(error.serverError()->code, "not_found");
    EXPECT_EQ(service.jobs().back().polls, 1u);
}

TEST_F(ServerJobs, CancellingDuringAWaitSendsNothingMore) {
    service.holdJobs();
    std::stop_source stop;
    auto task = client.chat(chatRequest(), stop.get_token());
    // Draining runs what is ready without moving the clock. That sends the submission and the
    // first poll, two requests, and leaves one timer: the wait before the second poll.
    executor.drain();
    ASSERT_EQ(executor.timerCount(), 1u);
    const auto sent = service.requestCount();
    EXPECT_EQ(sent, 2u);
    stop.request_stop();
    EXPECT_EQ(failureOf(executor, std::move(task)).errorCase(), Case::cancelled);
    EXPECT_EQ(service.requestCount(), sent);
    // The clock has not moved, so the stop cut the wait short; the task did not sleep it out and
    // notice the stop afterwards.
    EXPECT_EQ(executor.now(), 0);
}

TEST_F(ServerJobs, AStopThatFiresWhileAPollIsAnsweredEndsTheJob) {
    auto transport =
        std::make_shared<Testing::JobTransport>(std::make_shared<PlatformHTTPTransport>(executor));
    OrvoAPIClient stoppable{service.baseURL(), tokens, executor, transport,
                            testsupport::fixedWallClock};
    std::stop_source stop;
    // The stop arrives with the answer already in hand, so the client has to check the token again
    // after a poll. Without that check the finished job's answer would be returned as a success.
    transport->afterPoll([&stop] { stop.request_stop(); });
    // The job is done at its first poll, whose answer the stop overtook.
    EXPECT_EQ(failureOf(executor, stoppable.chat(chatRequest(), stop.get_token())).errorCase(),
              Case::cancelled);
    EXPECT_EQ(transport->polls(), 1u);
    EXPECT_EQ(service.jobs().back().polls, 1u);
}

TEST_F(ServerJobs, SubmissionAnswersWithoutAUsableJobID) {
    // A usable id is a non-empty string of hex digits under "job_id". The hyphen in "12-34", the
    // bare number 1234 and the wrong key "id" each fail, before an id could become part of a
    // poll's path.
    const char* answers[] = {R"({"job_id":""})",   R"({"job_id":"12-34"})",
                             R"({"job_id":1234})", R"({"id":"ab"})",
                             "not json",           R"(["ab"])"};
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        // The queued answer takes the place of the fake's own reply to the submission, so the fake
        // creates no job, which is why its job list is still empty after the loop.
        service.enqueue(FakeAnswer::json(200, answer));
        EXPECT_EQ(failureOf(executor, client.chat(chatRequest())),
                  OrvoAPIError::invalidResponse(200));
    }
    EXPECT_TRUE(service.jobs().empty());

    // Mixed-case hex is used as it is.
    service.enqueue(FakeAnswer::json(202, R"({"job_id":"AbC123"})"));
    // The fake knows no job by this id, so the poll ends in notFound. What matters is the path
    // checked next, which shows that the id kept its mixed case.
    EXPECT_EQ(failureOf(executor, client.chat(chatRequest())).errorCase(), Case::notFound);
    EXPECT_EQ(service.requestsTo("v1/jobs/AbC123").size(), 1u);
}

TEST_F(ServerJobs, TheEncodedRequestIsCappedBeforeSending) {
    AgentStepRequest request;
    request.goal = "g";
    request.steps = {AgentStepMessage{"tool", ""}};
    // With empty content the encoding has its smallest size. Each "x" adds exactly one byte, as it
    // needs no escape, so limit - bare of them make the encoding exactly as long as the limit.
    const auto bare = static_cast<std::int64_t>(encode(request).size());
    const std::int64_t limit = RequestLimits::maxInsightsBodyBytes;
    request.steps[0].content = std::string(static_cast<std::size_t>(limit - bare), 'x');
    ASSERT_EQ(static_cast<std::int64_t>(encode(request).size()), limit);
    const auto answer = run(client.agentStep(request));
    EXPECT_TRUE(std::holds_alternative<AgentStep::Final>(answer.step.kind));
    ASSERT_EQ(service.jobs().size(), 1u);
    // The limit applies to the encoded request alone: at exactly the limit it is accepted,
    // although the envelope around it makes the submitted body longer.
    EXPECT_EQ(static_cast<std::int64_t>(service.jobs()[0].body.size()), limit);

    // One byte more is refused on the client's side. The error carries limit + 1 and limit, and
    // the count of submissions stays at the one from the first call.
    request.steps[0].content += "x";
    EXPECT_EQ(
        failureOf(executor, client.agentStep(request)),
        OrvoAPIError::requestTooLarge(RequestLimits::Violation::bodyTooLarge(limit + 1, limit)));
    EXPECT_EQ(service.requestsTo("v1/jobs").size(), 1u);
}

}  // namespace
}  // namespace OrvoBackend::API
