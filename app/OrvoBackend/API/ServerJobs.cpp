// Every AI request runs as a job on the service: submitted to "v1/jobs" with
// its route, then polled until the stored answer of the route is there. The
// operations' own checks run before anything is sent.

#include "OrvoBackend/API/OrvoAPIClient.h"

#include "OrvoBackend/API/RequestChecks.h"
#include "OrvoBackend/API/WireJSON.h"
#include "OrvoRuntime/MainExecutor.h"

#include "Crypto/Crypto.h"
#include "Text/Text.h"

#include <limits>

namespace OrvoBackend::API {

namespace {

using platform::pub;
using Case = OrvoAPIError::Case;

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The "job_id" of a submission answer, when it is a non-empty run of hex
// digits (it goes into the poll path as it is).
std::optional<std::string> submittedJobID(std::string_view body) {
    // With exceptions off, malformed JSON gives a discarded value that is not an object, so it
    // ends as no id on the next line.
    const Json answer = Json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!answer.is_object()) return std::nullopt;
    const auto found = answer.find("job_id");
    if (found == answer.end() || !found->is_string()) return std::nullopt;
    const auto& id = found->get_ref<const std::string&>();
    if (id.empty()) return std::nullopt;
    for (char c : id) {
        // One wrong character rejects the whole id. That includes "-", "/" and "?", so the id
        // cannot change the shape of the poll path.
        if (!isHexDigit(c)) return std::nullopt;
    }
    return id;
}

// The failures of a poll worth another poll. Deliberately narrower than
// isTransient: a rate limit or a provider failure ends the job at once, and
// so do a proxy's refusal and a certificate that does not verify, which
// stay until someone changes the settings.
bool isRetriedPollFailure(const OrvoAPIError& error) {
    switch (error.errorCase()) {
        case Case::transport:
            // A proxy's refusal and a bad certificate also arrive as transport errors, so they
            // have to be picked out of this case.
            return !error.proxyStatus() && error.number() != serverCertificateUntrusted;
        case Case::serviceUnavailable:
        case Case::offline:
        case Case::timedOut:
            return true;
        default:
            return false;
    }
}

std::optional<long> storedStatus(const Json& value) {
    // Unsigned comes first because the library's integer test is also true for unsigned values;
    // the other way round, a huge number would skip the range test. A fraction such as 200.0, or a
    // string, gives no status.
    if (value.is_number_unsigned()) {
        const auto status = value.get<std::uint64_t>();
        if (status > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) {
            return std::nullopt;
        }
        return static_cast<long>(status);
    }
    if (value.is_number_integer()) return value.get<long>();
    return std::nullopt;
}

platform::http::Headers storedHeaders(const Json& result) {
    platform::http::Headers headers;
    const auto found = result.find("headers");
    if (found == result.end() || !found->is_object()) return headers;
    for (const auto& [name, value] : found->items()) {
        // All or nothing: one value that is not a string drops the whole set, so the error is
        // never built from part of the headers.
        if (!value.is_string()) return platform::http::Headers{};
    }
    for (const auto& [name, value] : found->items()) {
        headers.add(name, value.get<std::string>());
    }
    return headers;
}

// Reports a refused edit in the form of a 400 answer, although no request was sent.
OrvoAPIError editRefused() {
    return OrvoAPIError::invalidResponse(400);
}

OrvoAPIError tooLarge(const RequestLimits::Violation& violation) {
    return OrvoAPIError::requestTooLarge(violation);
}

// A check's first violation, thrown before anything is sent.
void refuseIfViolated(const std::optional<RequestLimits::Violation>& violation) {
    if (violation) throw tooLarge(*violation);
}

}  // namespace

// Makes one poll and has three outcomes: a response, a failure, or neither, which means the job is
// not finished. Service errors are put in the outcome and not thrown, so that the polling loop can
// decide whether to try again.
template <class Response>
QCoro::Task<OrvoAPIClient::PollOutcome<Response>> OrvoAPIClient::pollJob(std::string jobID,
                                                                         std::string route,
                                                                         std::stop_token stop) {
    PollOutcome<Response> outcome;
    std::optional<platform::http::Response> answer;
    try {
        Call poll{.method = "GET", .path = "v1/jobs/" + jobID};
        answer = co_await perform(std::move(poll), std::move(stop));
    } catch (const OrvoAPIError& error) {
        outcome.failure = error;
    }
    // The answer is filled only when the request succeeded, so this return must come before the
    // answer is read.
    if (outcome.failure) co_return outcome;

    const Json record = Json::parse(answer->body, nullptr, /*allow_exceptions=*/false);
    // A poll body that is unreadable or empty is not a failure; it counts as not finished and the
    // loop asks again.
    if (!record.is_object() || record.empty()) co_return outcome;
    const auto state = record.find("status");
    // Any status other than "done", or none, also means ask again.
    if (state == record.end() || !state->is_string() || *state != "done") co_return outcome;

    const auto result = record.find("result");
    std::optional<long> status;
    std::optional<std::string> body;
    if (result != record.end() && result->is_object() && !result->empty()) {
        const auto storedCode = result->find("status");
        const auto storedBody = result->find("body");
        if (storedCode != result->end()) status = storedStatus(*storedCode);
        // The stored body must be an object or an array. A string, a number or null leaves it
        // unset, which ends the job as an invalid response below.
        if (storedBody != result->end() && (storedBody->is_object() || storedBody->is_array())) {
            try {
                // Turned back into text because both the decoding and the error building below
                // work on text.
                body = encode(*storedBody);
            } catch (const std::exception&) {
                body.reset();
            }
        }
    }
    if (!status || !body) {
        // Without a usable stored result, the only status to report is that of the poll itself.
        outcome.failure = OrvoAPIError::invalidResponse(answer->status);
        co_return outcome;
    }

    // This is the status stored for the route, not that of the poll: a poll answered with 200 can
    // carry a stored 429.
    if (*status >= 200 && *status <= 299) {
        try {
            outcome.response = decode<Response>(*body);
        } catch (const std::exception&) {
            Log::api().error("job /{} undecodable result", pub(route));
            // A stored success that does not decode is final, since the loop does not retry an
            // invalid response.
            outcome.failure = OrvoAPIError::invalidResponse(*status);
        }
        co_return outcome;
    }
    // Built from the stored status, body and headers, as if the route had answered directly.
    // Reading the result is valid here because a status can only have come from an existing result
    // object.
    outcome.failure = OrvoAPIError::from(*status, *body, storedHeaders(*result), wallClock_());
    co_return outcome;
}

template <class Response>
QCoro::Task<Response> OrvoAPIClient::pollUntilDone(std::string jobID, std::string route,
                                                   std::stop_token stop) {
    // The continuous clock: a wall-clock change cannot cut a job short.
    const double deadline = executor_.now() + Timeouts::insights;
    int waits = 0;
    // Counts failures in a row, not in total; any poll that gets through sets it back to zero.
    int failures = 0;
    while (true) {
        auto outcome = co_await pollJob<Response>(jobID, route, stop);
        // A stop that fired while the last poll was answered ends the job
        // too: the caller has let go of it, so its answer is nobody's.
        if (stop.stop_requested()) throw OrvoAPIError(Case::cancelled);
        // Tested before the deadline, so an answer that arrives late is still returned.
        if (outcome.response) co_return std::move(*outcome.response);
        if (!outcome.failure) {
            failures = 0;
        } else if (isRetriedPollFailure(*outcome.failure) && failures < 4) {
            // Four failures in a row are tolerated. The fifth finds the counter at 4 and is thrown
            // as it stands, as is any failure not worth a retry, even the first.
            ++failures;
        } else {
            throw *outcome.failure;
        }
        // Checked after the poll, so a job is polled at least once, and a wait begun just before
        // the deadline is still followed by one more poll.
        if (executor_.now() >= deadline) throw OrvoAPIError(Case::timedOut);
        ++waits;
        bool cancelled = false;
        try {
            // The counter has already gone up, so waits 1 to 5 last one second and from the sixth
            // on they last two. The stop token can end the wait early.
            co_await executor_.sleep(waits < 6 ? 1.0 : 2.0, stop);
        } catch (const platform::CancellationError&) {
            cancelled = true;
        }
        // Turns the executor's cancellation into the client's own error, so callers meet the same
        // cancelled case whether the stop came during a wait or during a poll.
        if (cancelled) throw OrvoAPIError(Case::cancelled);
    }
}

// The path shared by all the operations below: encode the request, submit it under a fresh key,
// read the job id, then poll until the answer decodes as the response type. Callers must have run
// their own checks before.
template <class Response, class Request>
QCoro::Task<Response> OrvoAPIClient::runJob(std::string route, Request request,
                                            std::stop_token stop) {
    // The limit covers the request alone; the envelope's few bytes are added afterwards.
    const std::string encoded = encodedBody(request, RequestLimits::maxInsightsBodyBytes);
    // Spliced around the encoded bytes, so the request is encoded only once.
    std::string envelope;
    // The fixed pieces take 10 + 9 + 1 = 20 bytes, so 21 is enough to build the envelope in one
    // allocation. Update it when the pieces change.
    envelope.reserve(encoded.size() + route.size() + 21);
    envelope += R"({"path":"/)";
    // The route goes in without escaping, so it must not contain a quote, a backslash or a control
    // character. "v1/chat" becomes the path "/v1/chat".
    envelope += route;
    envelope += R"(","body":)";
    envelope += encoded;
    envelope += '}';
    // Made once per call, so running the same request again gets a new key and is a new
    // submission.
    const std::string key = platform::text::uppercased(platform::crypto::randomUUID());
    HeaderFields headers;
    headers.emplace_back("Idempotency-Key", key);
    Call submission{.method = "POST",
                    .path = "v1/jobs",
                    .body = std::move(envelope),
                    .headers = std::move(headers)};
    // The token is copied here, not moved, because the polling below still needs it. An error
    // thrown here is outside the try block and so is not marked as accepted.
    const platform::http::Response submitted = co_await perform(std::move(submission), stop);
    const auto jobID = submittedJobID(submitted.body);
    // The answer's own status, so a 200 without a job id does not pass for 202.
    if (!jobID) throw OrvoAPIError::invalidResponse(submitted.status);

    // From here on the service holds the request: however the job ends,
    // its failure says so, and the request log counts it as sent.
    try {
        co_return co_await pollUntilDone<Response>(*jobID, route, stop);
    } catch (OrvoAPIError& error) {
        // Caught by reference and rethrown with a bare throw, so the mark stays on the very error
        // that the caller receives. Catching by value would lose it.
        error.markJobAccepted();
        throw;
    }
}

QCoro::Task<SummaryResponse> OrvoAPIClient::createSummary(SummaryRequest request,
                                                          std::stop_token stop) {
    // This is a coroutine, so a refusal reaches the caller when the task is awaited, not from the
    // call itself. The same holds for the operations below.
    refuseIfViolated(RequestLimits::check(request));
    co_return co_await runJob<SummaryResponse>("v1/summaries", std::move(request), std::move(stop));
}

QCoro::Task<WebSummaryResponse> OrvoAPIClient::createWebSummary(WebSummaryRequest request,
                                                                std::stop_token stop) {
    // The limits are checked on the plain summary form of the request, but the web request itself
    // is what gets sent.
    refuseIfViolated(RequestLimits::check(request.asSummaryRequest()));
    co_return co_await runJob<WebSummaryResponse>("v1/summaries-web", std::move(request),
                                                  std::move(stop));
}

// The optional fields are tested before they are read, so the order of the conditions matters. The
// instruction is counted in user-perceived characters, the document and the selection in bytes,
// where "é" in its two-byte form counts 2. The selection must occur in the document byte for byte,
// so one differing space is enough to refuse it.
bool OrvoAPIClient::acceptsWebEdit(const WebSummaryRequest& request) {
    using RequestLimits::graphemeLength;
    using RequestLimits::utf8Length;
    return request.operation == "edit" && request.instruction && !request.instruction->empty() &&
           graphemeLength(*request.instruction) <= 2000 && request.document &&
           utf8Length(*request.document) <= 120000 && request.selection &&
           !request.selection->empty() && utf8Length(*request.selection) <= 60000 &&
           request.document->find(*request.selection) != std::string::npos;
}

// Looser than the web edit: all three texts are counted in user-perceived characters, empty ones
// pass, and the selection is not looked up in the document.
bool OrvoAPIClient::acceptsSummaryEdit(const SummaryEditRequest& request) {
    using RequestLimits::graphemeLength;
    return graphemeLength(request.instruction) <= 2000 &&
           graphemeLength(request.document) <= 160000 && graphemeLength(request.selection) <= 16000;
}

QCoro::Task<WebEditResponse> OrvoAPIClient::editWebSummary(WebSummaryRequest request,
                                                           std::stop_token stop) {
    // Comes before the transcript check, so a request that fails both is reported as a refused
    // edit and not as too large.
    if (!acceptsWebEdit(request)) throw editRefused();
    refuseIfViolated(RequestLimits::check(request.asSummaryRequest()));
    // Uses the same route as a new web summary; what differs is the "edit" operation required
    // above and the type the answer is decoded as.
    co_return co_await runJob<WebEditResponse>("v1/summaries-web", std::move(request),
                                               std::move(stop));
}

QCoro::Task<SummaryEditResponse> OrvoAPIClient::editSummary(SummaryEditRequest request,
                                                            std::stop_token stop) {
    if (!acceptsSummaryEdit(request)) throw editRefused();
    co_return co_await runJob<SummaryEditResponse>("v1/summary-edits", std::move(request),
                                                   std::move(stop));
}

QCoro::Task<ChatResponse> OrvoAPIClient::chat(ChatRequest request, std::stop_token stop) {
    refuseIfViolated(RequestLimits::check(request));
    co_return co_await runJob<ChatResponse>("v1/chat", std::move(request), std::move(stop));
}

QCoro::Task<LiveSummaryResponse> OrvoAPIClient::updateLiveSummary(LiveSummaryRequest request,
                                                                  std::stop_token stop) {
    refuseIfViolated(RequestLimits::check(request));
    co_return co_await runJob<LiveSummaryResponse>("v1/live-summaries", std::move(request),
                                                   std::move(stop));
}

QCoro::Task<ExtractResponse> OrvoAPIClient::extract(ExtractRequest request, std::stop_token stop) {
    const auto characters = RequestLimits::graphemeLength(request.image);
    // An empty image and one that is too long give the same violation.
    if (characters == 0 ||
        characters > static_cast<std::int64_t>(ExtractRequest::maxImageCharacters)) {
        throw tooLarge(RequestLimits::Violation::fieldInvalid("image"));
    }
    co_return co_await runJob<ExtractResponse>("v1/extractions", std::move(request),
                                               std::move(stop));
}

QCoro::Task<AgentStepResponse> OrvoAPIClient::agentStep(AgentStepRequest request,
                                                        std::stop_token stop) {
    // Four upper limits share the one name "agent", so the error does not say which was broken.
    // There are no lower limits: an empty goal or an empty tool list passes.
    if (RequestLimits::graphemeLength(request.goal) > 8000 || request.tools.size() > 16 ||
        request.steps.size() > 24 || request.knownIDs.size() > 5000) {
        throw tooLarge(RequestLimits::Violation::fieldInvalid("agent"));
    }
    co_return co_await runJob<AgentStepResponse>("v1/agent/step", std::move(request),
                                                 std::move(stop));
}

QCoro::Task<std::string> OrvoAPIClient::describePicture(std::vector<std::uint8_t> jpeg,
                                                        std::string name, std::stop_token stop) {
    // Goes through the extraction above, so its image check applies here too. The answer stays in
    // a named local because the trimmed text below is a view.
    ExtractResponse answer =
        co_await extract(ExtractRequest::fromJPEG(jpeg, std::move(name)), std::move(stop));
    const std::string_view text = platform::text::trimmedWhiteSpace(answer.extraction.text);
    // The exchange itself succeeded, hence the fixed 200, but a text of nothing but white space is
    // no description.
    if (text.empty()) throw OrvoAPIError::invalidResponse(200);
    // A kind of "chart" with the text " Sales " gives "(chart) Sales".
    co_return "(" + answer.extraction.kind + ") " + std::string(text);
}

}  // namespace OrvoBackend::API
