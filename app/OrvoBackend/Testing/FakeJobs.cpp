// The job routes of the fake service and its default AI route handlers.

#include "OrvoBackend/Testing/FakeOrvoService.h"

#include "OrvoBackend/API/AgentRecords.h"
#include "OrvoBackend/API/ChatRecords.h"
#include "OrvoBackend/API/ExtractRecords.h"
#include "OrvoBackend/API/LiveSummaryRecords.h"
#include "OrvoBackend/API/RequestChecks.h"
#include "OrvoBackend/API/SummaryEditRecords.h"
#include "OrvoBackend/API/SummaryRecords.h"
#include "OrvoBackend/API/WebSummaryRecords.h"
#include "OrvoBackend/API/WireJSON.h"

#include <fmt/format.h>

namespace OrvoBackend::Testing {

namespace {

using OrderedJson = nlohmann::ordered_json;

OrderedJson usage() {
    return OrderedJson{{"model", "fake-model"}, {"input_tokens", 10}, {"output_tokens", 5}};
}

OrderedJson verification() {
    return OrderedJson{{"schema_valid", true}, {"repaired", false}, {"citations_verified", true}};
}

OrderedJson cited(const std::string& text, const std::vector<std::string>& citations) {
    return OrderedJson{{"text", text}, {"citations", citations}};
}

// An empty transcript gives an empty citation list; without the check, front() on an empty vector
// would be undefined.
std::vector<std::string> firstLine(const std::vector<API::APITranscriptLine>& lines) {
    if (lines.empty()) return {};
    return {lines.front().id};
}

// The 200 here is the status of the AI answer itself. It ends up inside the job result, apart from
// the HTTP status of the poll that carries it.
FakeAnswer stored(const OrderedJson& body) {
    return FakeAnswer::json(200, body.dump());
}

// Decodes the inner request as Record, checks it as the service would and
// answers with `answer` of it.
template <class Record, class Answer>
FakeOrvoService::AIHandler handlerFor(Answer answer) {
    // Captures `answer` by value, because the returned handler is kept in aiRoutes_ long after
    // handlerFor() has returned.
    return [answer](const FakeRequest& inner) {
        std::optional<Record> request;
        try {
            request = API::decode<Record>(inner.body);
        } catch (const std::exception&) {
            // Returned as an answer and not thrown, so submitJob() stores it like a success: the
            // submission still gets 202 and the 400 shows up in the finished job.
            return FakeAnswer::nestedError(400, "bad_request", "not a valid request", "fake-job");
        }
        // Compiled in only for records that RequestLimits::check accepts. Other record types go
        // straight from decoding to the answer, so adding an overload for one switches its 413 on
        // here.
        if constexpr (requires { API::RequestLimits::check(*request); }) {
            if (API::RequestLimits::check(*request)) {
                return FakeAnswer::nestedError(413, "payload_too_large", "over the limits",
                                               "fake-job");
            }
        }
        return answer(*request);
    };
}

}  // namespace

FakeAnswer FakeOrvoService::runningJob() {
    return FakeAnswer::json(200, R"({"status":"running"})");
}

// Wraps an answer as the result of a finished job. A stored 413 becomes
// {"status":"done","result":{"status":413,"body":{…}}} under an outer HTTP 200, so a client has to
// read the inner status to see the failure.
FakeAnswer FakeOrvoService::doneJob(const FakeAnswer& answer) {
    OrderedJson result{{"status", answer.status}};
    // With exceptions turned off, a body that is not JSON parses to a discarded value, and the
    // next line then embeds the raw text as a JSON string.
    const OrderedJson body = OrderedJson::parse(answer.body, nullptr, false);
    result["body"] = body.is_discarded() ? OrderedJson(answer.body) : body;
    if (!answer.headers.empty()) {
        OrderedJson headers = OrderedJson::object();
        // Assignment by name means that a repeated header keeps its last value. The "headers" key
        // is left out when the answer has none.
        for (const auto& [name, value] : answer.headers) headers[name] = value;
        result["headers"] = headers;
    }
    return FakeAnswer::json(200, OrderedJson{{"status", "done"}, {"result", result}}.dump());
}

// The route is written without a leading slash, as submitJob() strips it before the lookup.
// Replacing a handler affects later submissions only, since earlier jobs already hold their stored
// answer.
void FakeOrvoService::aiRoute(const std::string& route, AIHandler handler) {
    std::lock_guard lock(mutex_);
    aiRoutes_[route] = std::move(handler);
}

// Replaces a script that no job has taken yet. The next accepted submission takes the whole list,
// and jobs after it have none unless this is called again.
void FakeOrvoService::scriptNextJob(std::vector<FakeAnswer> polls) {
    std::lock_guard lock(mutex_);
    nextScript_ = std::move(polls);
}

// Applies to all jobs, old and new. Polls made while held leave the scripts untouched, so after
// releaseJobs() a script goes on from where it stood.
void FakeOrvoService::holdJobs() {
    std::lock_guard lock(mutex_);
    jobsHeld_ = true;
}

void FakeOrvoService::releaseJobs() {
    std::lock_guard lock(mutex_);
    jobsHeld_ = false;
}

// Copies taken under the lock, in submission order; the poll counts are those of this moment and
// do not move afterwards.
std::vector<FakeOrvoService::SubmittedJob> FakeOrvoService::jobs() const {
    std::lock_guard lock(mutex_);
    std::vector<SubmittedJob> out;
    for (const auto& job : jobs_) out.push_back(job.submitted);
    return out;
}

// Runs the AI handler during the submission and stores what it returns, so polling only plays back
// a finished answer. Only a malformed envelope fails the submission itself; an unknown AI route
// still gets 202, with a stored 404.
FakeAnswer FakeOrvoService::submitJob(const FakeRequest& request) {
    const OrderedJson envelope = OrderedJson::parse(request.body, nullptr, false);
    // The order matters: a discarded parse is not an object and stops at the first test, and
    // operator[] on a const object must not be used for a missing key, so contains() comes before
    // it.
    if (!envelope.is_object() || !envelope.contains("path") || !envelope["path"].is_string() ||
        !envelope.contains("body")) {
        return FakeAnswer::nestedError(400, "bad_request", "not a job envelope", "fake-request");
    }
    const std::string path = envelope["path"].get<std::string>();
    FakeRequest inner;
    inner.method = "POST";
    // Drops one leading slash so that "/v1/chat" finds the handler registered as "v1/chat".
    inner.route = path.rfind('/', 0) == 0 ? path.substr(1) : path;
    // The handler sees the headers of the outer request, including its Authorization and
    // Idempotency-Key.
    inner.headers = request.headers;
    // Serialised again from the parsed envelope: ordered_json keeps the order of the keys, but the
    // client's whitespace is gone.
    inner.body = envelope["body"].dump();
    AIHandler handler;
    {
        std::lock_guard lock(mutex_);
        // The handler is copied under the lock and called after it is dropped, because mutex_ is
        // not recursive and a handler may use the service's own methods.
        const auto found = aiRoutes_.find(inner.route);
        if (found != aiRoutes_.end()) handler = found->second;
    }
    const FakeAnswer answer =
        handler ? handler(inner)
                : FakeAnswer::nestedError(404, "not_found", "no such AI route", "fake-job");
    std::lock_guard lock(mutex_);
    Job job;
    // The id comes from the number of jobs so far: the first is "000000a0", the second "000000a1".
    // It stays unique because jobs are not removed and the count is read under the same lock as
    // the push_back below.
    job.submitted.id = fmt::format("{:08x}", jobs_.size() + 0xa0);
    job.submitted.route = inner.route;
    job.submitted.body = inner.body;
    // The key is recorded for tests to inspect; a second submission with the same key makes
    // another job.
    job.submitted.idempotencyKey = request.header("Idempotency-Key").value_or("");
    if (nextScript_) {
        job.script.assign(nextScript_->begin(), nextScript_->end());
        // Cleared so that just one job plays the script.
        nextScript_.reset();
    }
    job.stored = answer;
    // Copied first, since the job is moved into jobs_ before the reply is built.
    const std::string id = job.submitted.id;
    jobs_.push_back(std::move(job));
    return FakeAnswer::json(202, OrderedJson{{"job_id", id}}.dump());
}

// Holding wins over the script, and the script over the stored answer. With a script of two
// running answers, polls one and two return those, and the third and later polls return the done
// record.
FakeAnswer FakeOrvoService::pollJob(const std::string& id) {
    std::lock_guard lock(mutex_);
    for (auto& job : jobs_) {
        if (job.submitted.id != id) continue;
        // Counted before the hold is looked at, so polls answered "running" during a hold count
        // too.
        ++job.submitted.polls;
        if (jobsHeld_) return runningJob();
        if (!job.script.empty()) {
            FakeAnswer next = std::move(job.script.front());
            job.script.pop_front();
            return next;
        }
        return doneJob(job.stored);
    }
    return FakeAnswer::nestedError(404, "not_found", "no such job", "fake-request");
}

void FakeOrvoService::installJobRoutes() {
    // Only the submission is registered. A poll has the job id in its path, which the exact route
    // table cannot match, so respond() passes it to pollJob().
    route("POST", "v1/jobs", [this](const FakeRequest& request) { return submitJob(request); });
    aiRoute("v1/summaries", handlerFor<API::SummaryRequest>([](const API::SummaryRequest& r) {
                const auto lines = firstLine(r.lines);
                return stored(OrderedJson{{"summary",
                                           {{"schema_version", "1"},
                                            {"template", r.template_.rawValue},
                                            {"topics", OrderedJson::array({cited("Topic", lines)})},
                                            {"decisions", OrderedJson::array()},
                                            {"open_questions", OrderedJson::array()},
                                            {"action_items", OrderedJson::array()}}},
                                          {"verification", verification()},
                                          {"usage", usage()}});
            }));
    aiRoute("v1/summaries-web",
            handlerFor<API::WebSummaryRequest>([](const API::WebSummaryRequest& r) {
                const auto lines = firstLine(r.lines);
                // Any operation other than "edit" is answered as a new page, under the
                // "web_summary" key instead of "web_edit".
                if (r.operation == "edit") {
                    return stored(OrderedJson{{"web_edit",
                                               {{"schema_version", "web-2"},
                                                {"html", "<p>Edited</p>"},
                                                {"citations", lines}}},
                                              {"verification", verification()},
                                              {"usage", usage()}});
                }
                return stored(OrderedJson{{"web_summary",
                                           {{"schema_version", "web-2"},
                                            {"template", r.template_.rawValue},
                                            {"layout", r.layout},
                                            {"title", "Summary"},
                                            {"html", "<p>Summary</p>"},
                                            {"citations", lines}}},
                                          {"verification", verification()},
                                          {"usage", usage()}});
            }));
    aiRoute("v1/summary-edits",
            handlerFor<API::SummaryEditRequest>([](const API::SummaryEditRequest& r) {
                // Unlike the summary and chat answers, this record has no "verification" part.
                return stored(OrderedJson{
                    {"document", {{"markdown", "# Edited"}, {"citations", firstLine(r.lines)}}},
                    {"usage", usage()}});
            }));
    aiRoute("v1/chat", handlerFor<API::ChatRequest>([](const API::ChatRequest& r) {
                return stored(OrderedJson{{"answer",
                                           {{"schema_version", "1"},
                                            {"status", "answered"},
                                            {"answer", "The answer."},
                                            {"citations", firstLine(r.lines)}}},
                                          {"verification", verification()},
                                          {"usage", usage()}});
            }));
    aiRoute("v1/live-summaries",
            handlerFor<API::LiveSummaryRequest>([](const API::LiveSummaryRequest& r) {
                return stored(OrderedJson{
                    {"live_summary",
                     {{"schema_version", "1"},
                      {"topics", OrderedJson::array({cited("Topic", firstLine(r.lines))})},
                      {"decisions", OrderedJson::array()},
                      {"open_questions", OrderedJson::array()},
                      {"action_items", OrderedJson::array()}}},
                    {"verification", verification()},
                    {"usage", usage()}});
            }));
    // The content of the request does not change the answer, but it must still decode as the
    // record, or the job stores a 400.
    aiRoute("v1/extractions", handlerFor<API::ExtractRequest>([](const API::ExtractRequest&) {
                return stored(
                    OrderedJson{{"extraction", {{"kind", "photo"}, {"text", "A whiteboard."}}},
                                {"usage", usage()}});
            }));
    // Each step request gets a step of type "final", with an empty citation list whatever the
    // request holds.
    aiRoute(
        "v1/agent/step", handlerFor<API::AgentStepRequest>([](const API::AgentStepRequest&) {
            return stored(OrderedJson{
                {"step",
                 {{"type", "final"}, {"markdown", "Done."}, {"citations", OrderedJson::array()}}},
                {"usage", usage()}});
        }));
}

}  // namespace OrvoBackend::Testing
