// The live summary: the outline model, and the updater against the fake
// service with jobs held "running" to keep a request in flight.

#include "OrvoBackend/API/WireJSON.h"
#include "OrvoBackend/Adapters/LiveSummaryUpdater.h"
#include "OrvoBackend/Testing/FakeOrvoService.h"
#include "OrvoBackend/Testing/JobTransport.h"
#include "OrvoBackend/Testing/PlantedSecrets.h"
#include "OrvoBackend/Testing/ScriptedTokenProvider.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/SummaryDocument.h"

#include "testing/LogCapture.h"

#include "Lines.h"

#include <gtest/gtest.h>

#include <atomic>

namespace OrvoBackend::Adapters {
namespace {

using API::CitedActionItem;
using API::CitedPoint;
using API::LiveOutline;
using API::LiveSummaryRequest;
using API::LiveSummaryResponse;
using API::OrvoAPIError;
using Case = OrvoAPIError::Case;
using OrvoUI::Model::CloudRequestLog;
using OrvoUI::Model::LiveSummaryState;
using OrvoUI::Model::TranscriptLine;
using test::appLine;
using test::nameOf;
using Testing::FakeAnswer;
using Testing::FakeOrvoService;

// "l<first>"… with one second between lines.
std::vector<TranscriptLine> liveLines(std::size_t first, std::size_t count, const std::string& text,
                                      const std::string& speaker = "s1") {
    std::vector<TranscriptLine> lines;
    for (std::size_t i = first; i < first + count; ++i) {
        // Every line gets the same time label; only the id and startSeconds tell them apart.
        auto line = appLine("l" + std::to_string(i), "00:00:01", text, speaker);
        line.startSeconds = static_cast<double>(i);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<TranscriptLine> joined(std::vector<TranscriptLine> a,
                                   const std::vector<TranscriptLine>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Decisions and open questions stay empty, since the updater tests need only topics and action
// items.
LiveOutline outline(std::vector<CitedPoint> topics, std::vector<CitedActionItem> actions = {}) {
    return LiveOutline{"1", std::move(topics), {}, {}, std::move(actions)};
}

// Wraps an outline as a successful service answer with fixed model and token counts, which the
// request log tests expect back.
FakeAnswer answering(const LiveOutline& outline) {
    LiveSummaryResponse response;
    response.liveSummary = outline;
    response.verification.schemaValid = true;
    response.verification.citationsVerified = true;
    response.usage = {"fake-model", 10, 5, std::nullopt};
    return FakeAnswer::json(200, API::encode(response));
}

// Runs a real client and updater against the fake service on an executor that the test drives by
// hand, so waiting between polls takes no real time. Members are initialised in the order they are
// declared: the client needs the executor and the service, and the updater needs the client and
// the callbacks' state.
struct Updating : ::testing::Test {
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    FakeOrvoService service;
    std::shared_ptr<API::OrvoAPIClient> client = std::make_shared<API::OrvoAPIClient>(
        service.baseURL(), std::make_shared<Testing::ScriptedTokenProvider>(), executor);
    // Read by the updater through its callback, so a test can turn AI off between calls or, from
    // inside a service answer, in the middle of one.
    std::atomic<bool> aiOn = true;
    std::vector<CloudRequestLog> logged;
    // The clock is a fixed start plus the executor's own time, so a record's timestamp shows
    // exactly how long the polling took.
    LiveSummaryUpdater updater{client,   "m-1",
                               {"Orvo"}, [this] { return aiOn.load(); },
                               nameOf,   [this] { return 1741064767 + executor.now(); }};

    void SetUp() override {
        updater.setRecorder([this](const CloudRequestLog& entry) { logged.push_back(entry); });
    }
    // Lets go of whatever a test still holds, so that a test which stops early leaves no request
    // waiting while the fixture is taken down.
    void TearDown() override {
        service.releaseJobs();
        service.release();
    }

    LiveSummaryUpdater::Snapshot update(const std::vector<TranscriptLine>& lines) {
        return executor.runUntilDone(updater.update(lines));
    }
    // Starts an update whose job stays "running" until releaseJobs().
    QCoro::Task<LiveSummaryUpdater::Snapshot> inFlight(const std::vector<TranscriptLine>& lines) {
        // Jobs must be held before the update starts, or the first one could finish before the
        // test gets to act on it.
        service.holdJobs();
        auto task = updater.update(lines);
        // Carries the update as far as its wait on the held job; the check below proves that it
        // really is in flight.
        executor.drain();
        EXPECT_TRUE(updater.isUpdating());
        return task;
    }
    LiveSummaryUpdater::Snapshot finish(QCoro::Task<LiveSummaryUpdater::Snapshot> task) {
        // Releasing comes first, as the task would otherwise keep polling a job that stays
        // "running".
        service.releaseJobs();
        return executor.runUntilDone(std::move(task));
    }
    // Decodes the bodies of the jobs the service took, oldest first. Failed jobs are included, so
    // indexes in the tests count attempts, not successes.
    std::vector<LiveSummaryRequest> sent() const {
        std::vector<LiveSummaryRequest> requests;
        for (const auto& job : service.jobs()) {
            requests.push_back(API::decode<LiveSummaryRequest>(job.body));
        }
        return requests;
    }
    void answerWith(std::function<FakeAnswer(const LiveSummaryRequest&, std::size_t)> answer) {
        // The counter is shared because the handler is stored as a copyable, unchanging function.
        // It starts at 0 with each answerWith call, so "call == 1" means the second request since
        // then.
        auto calls = std::make_shared<std::size_t>(0);
        service.aiRoute("v1/live-summaries", [answer, calls](const Testing::FakeRequest& inner) {
            return answer(API::decode<LiveSummaryRequest>(inner.body), (*calls)++);
        });
    }
};

TEST_F(Updating, TheFirstRequestWaitsForEnoughFillerFreeTextBeforeRedaction) {
    // 150 units, plus filler that does not count.
    auto first = liveLines(0, 3, std::string(50, 'a') + "{um, uh, like, you know}");
    // Three lines of 50 units make 150, as the words in braces are left out of the count. That is
    // too little for a first request, so the lines are only kept.
    auto snapshot = update(first);
    EXPECT_EQ(snapshot.state, LiveSummaryState::waiting);
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_EQ(updater.requestsSent(), 0);

    // 38 + a 12-unit number that shrinks to "[phone]": 50 before redaction.
    auto more = liveLines(3, 1, std::string(38, 'b') + "0903 123 456");
    // 150 + 38 + 12 = 200 units are enough. Counted after redaction, the number would shrink to 7
    // units and the total to 195, and the request would not go.
    snapshot = update(joined(first, more));
    EXPECT_EQ(snapshot.state, LiveSummaryState::ok);
    ASSERT_EQ(sent().size(), 1u);
    const auto request = sent()[0];
    // The three lines held back earlier go along with the new one.
    ASSERT_EQ(request.lines.size(), 4u);
    EXPECT_EQ(request.lines[3].text, std::string(38, 'b') + "[phone]");
    EXPECT_EQ(request.meetingID, "m-1");
    EXPECT_EQ(request.glossary, std::vector<std::string>{"Orvo"});
    EXPECT_FALSE(request.previous);
    EXPECT_FALSE(request.context);
    EXPECT_EQ(service.jobs()[0].route, "v1/live-summaries");

    // With an outline any line goes, and lines sent before never again.
    snapshot = update(joined(joined(first, more), liveLines(4, 1, "x")));
    ASSERT_EQ(sent().size(), 2u);
    // Only the new line travels; what came before is represented by the previous outline.
    ASSERT_EQ(sent()[1].lines.size(), 1u);
    EXPECT_EQ(sent()[1].lines[0].id, "l4");
    EXPECT_TRUE(sent()[1].previous);
    // A call without new lines makes no request at all.
    update(joined(first, more));
    EXPECT_EQ(sent().size(), 2u);
    EXPECT_EQ(updater.requestsSent(), 2);
}

TEST_F(Updating, OneRecordPerRequestAfterTheAnswer) {
    const std::vector<TranscriptLine> lines = {
        appLine("l1", "00:00:01", "mail a@b.co or c@d.io " + std::string(200, 'x')),
        appLine("l2", "00:00:05", "fine", "s2")};
    // The context goes through redaction like the lines, but its address is not part of the
    // record's count: that stays at 2, for the two addresses in the first line.
    updater.setContext([] { return std::string("agenda from x@y.org"); });
    // Two "running" answers make the client poll twice more, which moves the clock on by two
    // seconds and shows that sentAt is taken after the answer.
    service.scriptNextJob({FakeOrvoService::runningJob(), FakeOrvoService::runningJob()});
    const auto snapshot = update(lines);
    EXPECT_EQ(sent().at(0).context, "agenda from [email]");
    ASSERT_EQ(logged.size(), 1u);
    const auto& entry = logged[0];
    EXPECT_EQ(entry.meetingID, "m-1");
    EXPECT_EQ(entry.kind, OrvoUI::Model::CloudRequestKind::liveSummary);
    EXPECT_EQ(entry.sentAt, 1741064767 + 2);
    EXPECT_EQ(entry.lineCount, 2);
    EXPECT_EQ(entry.charCount, 24 + 200 + 4);  // "mail [email] or [email] x…" and "fine"
    EXPECT_EQ(entry.redactions, 2);
    EXPECT_EQ(entry.meetingCount, 1);
    EXPECT_EQ(entry.model, "fake-model");
    EXPECT_EQ(entry.inputTokens, 10);
    EXPECT_TRUE(entry.succeeded);
    // The hash is taken over the lines as the app holds them, before addresses are replaced.
    EXPECT_EQ(entry.sourceContextHash, OrvoUI::Model::SummaryDocument::contextHash(lines));
    EXPECT_EQ(snapshot.lastUpdated, 1741064767 + 2);
    EXPECT_TRUE(snapshot.serverCitationsVerified);

    // A line cut to the line limit leaves the hash out.
    update({appLine("l3", "00:00:09", std::string(4001, 'y'))});
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_FALSE(logged[1].sourceContextHash);
}

TEST_F(Updating, ACallDuringAFlightOnlyTakesInLines) {
    // 250 units are over the minimum, so this one line starts a request at once.
    auto task = inFlight(liveLines(0, 1, std::string(250, 'a')));
    // The second call returns straight away with the current snapshot instead of starting a second
    // job. Its new line l1 is kept for later.
    const auto during = update(liveLines(0, 2, std::string(250, 'a')));
    EXPECT_EQ(during.state, LiveSummaryState::waiting);
    EXPECT_EQ(service.jobs().size(), 1u);
    EXPECT_EQ(finish(std::move(task)).state, LiveSummaryState::ok);
    // An empty call is enough to send what was taken in during the flight, and l0 is not sent
    // again.
    update({});
    ASSERT_EQ(sent().size(), 2u);
    ASSERT_EQ(sent()[1].lines.size(), 1u);
    EXPECT_EQ(sent()[1].lines[0].id, "l1");
}

TEST_F(Updating, ARenameEditsTheOutlineAndTheNextPreviousOutline) {
    answerWith([](const LiveSummaryRequest& request, std::size_t call) {
        // The second request must fail: a good answer would replace the outline and hide whether
        // the rename lasted.
        if (call == 1) return FakeAnswer::nestedError(502, "provider_error");
        return answering(
            outline({{"Ann opened; Annika listened", {request.lines[0].id}}},
                    {{"Ann", "Ann to send notes", "Friday", std::nullopt, {request.lines[0].id}}}));
    });
    update(liveLines(0, 1, std::string(250, 'a')));
    auto task = inFlight(liveLines(1, 1, "more"));
    // Renaming while a request is in flight changes the held outline at once, both in the texts
    // and in the owners.
    updater.renameSpeaker("Ann", "Anna");
    const auto& renamed = updater.snapshot();
    // Whole words are replaced, so "Annika" is left alone although it begins with "Ann".
    EXPECT_EQ(renamed.outline->topics[0].text, "Anna opened; Annika listened");
    EXPECT_EQ(renamed.outline->actionItems[0].owner, "Anna");
    EXPECT_EQ(renamed.outline->actionItems[0].task, "Anna to send notes");
    const auto& topic = renamed.sections[0].items.at(0);
    EXPECT_EQ(topic.text, "Anna opened; Annika listened");
    // The id keeps the text from before the rename, so the item is still recognised as the same
    // one.
    EXPECT_EQ(topic.id, "topics:Ann opened; Annika listened");
    const auto& action = renamed.sections[3].items.at(0);
    EXPECT_EQ(action.owner, "Anna");
    // The speaker found for the owner stays in place, although the name lookup used here still
    // answers "Ann".
    EXPECT_EQ(action.ownerSpeakerID, "s1");
    const auto before = updater.snapshot();
    // Renaming to the same name leaves the snapshot untouched.
    updater.renameSpeaker("Bo", "Bo");
    EXPECT_EQ(updater.snapshot(), before);

    EXPECT_EQ(finish(std::move(task)).state, LiveSummaryState::error);
    update(liveLines(1, 1, "more"));
    ASSERT_EQ(sent().size(), 3u);
    // The failed line is sent again, this time with the renamed outline as the previous one; the
    // service would otherwise carry the old name on.
    EXPECT_EQ(sent()[2].previous->topics.at(0).text, "Anna opened; Annika listened");
    EXPECT_EQ(sent()[2].previous->actionItems.at(0).owner, "Anna");
}

TEST_F(Updating, LinesSeenWhileAIWasOffAreNeverSentUntilReset) {
    const auto early = liveLines(0, 2, std::string(150, 'a'));
    aiOn = false;
    // These two lines have 300 units, enough for a request, so only the switch holds them back.
    // Being seen while it is off also marks them as not to be sent.
    EXPECT_EQ(update(early).state, LiveSummaryState::off);
    aiOn = true;
    EXPECT_EQ(update(early).state, LiveSummaryState::waiting);
    const auto later = liveLines(2, 2, std::string(150, 'b'));
    // Only the two later lines go, and they reach the minimum by themselves with 300 units.
    update(joined(early, later));
    ASSERT_EQ(sent().size(), 1u);
    ASSERT_EQ(sent()[0].lines.size(), 2u);
    EXPECT_EQ(sent()[0].lines[0].id, "l2");

    // A reset forgets which lines were seen or sent, so all four go in the next request.
    updater.reset();
    EXPECT_EQ(updater.snapshot(), LiveSummaryUpdater::Snapshot{});
    update(joined(early, later));
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(sent()[1].lines.size(), 4u);
    aiOn = false;
    updater.reset();
    EXPECT_EQ(updater.snapshot().state, LiveSummaryState::off);
    // The counter runs on across resets: one request before the first reset and one after it make
    // 2.
    EXPECT_EQ(updater.requestsSent(), 2);
}

TEST_F(Updating, ManyLinesGoAsSequentialBatchesAndAFailureKeepsWhatWasDone) {
    answerWith([](const LiveSummaryRequest& request, std::size_t call) {
        // Fails the second batch of the first run, which leaves one batch done and two still to
        // do.
        if (call == 1) return FakeAnswer::nestedError(502, "provider_error");
        return answering(outline({{"From " + request.lines[0].id, {request.lines[0].id}}}));
    });
    // A request takes at most 20000 lines, so 45000 are split into 20000, 20000 and 5000.
    const auto lines = liveLines(0, 45000, "word");
    auto snapshot = update(lines);
    // The third batch is not tried after the failure, since each batch builds on the outline of
    // the one before.
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(snapshot.state, LiveSummaryState::error);
    EXPECT_EQ(snapshot.outline->topics.at(0).text, "From l0");
    // The failed request is recorded as well.
    EXPECT_EQ(logged.size(), 2u);

    answerWith([](const LiveSummaryRequest& request, std::size_t) {
        return answering(outline({{"From " + request.lines[0].id, {request.lines[0].id}}}));
    });
    // The same lines again: the finished batch is skipped and work goes on at l20000.
    snapshot = update(lines);
    const auto requests = sent();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].lines.size(), 20000u);
    EXPECT_FALSE(requests[0].previous);
    // Requests 1 and 2 are the failed batch and its repeat, equal in lines and in the outline they
    // build on.
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(requests[i].lines.size(), 20000u);
        EXPECT_EQ(requests[i].lines.front().id, "l20000");
        EXPECT_EQ(requests[i].previous->topics.at(0).text, "From l0");
    }
    EXPECT_EQ(requests[3].lines.size(), 5000u);
    EXPECT_EQ(requests[3].lines.front().id, "l40000");
    // The outline from the batch just finished is handed on, not the one the run began with.
    EXPECT_EQ(requests[3].previous->topics.at(0).text, "From l20000");
    EXPECT_EQ(snapshot.outline->topics.at(0).text, "From l40000");
    EXPECT_EQ(snapshot.state, LiveSummaryState::ok);
    EXPECT_FALSE(snapshot.lastError);
    EXPECT_EQ(updater.requestsSent(), 4);
    // The last batch holds only a part of the lines, and its record carries no hash.
    EXPECT_FALSE(logged.back().sourceContextHash);
}

TEST_F(Updating, TurningAIOffStopsASequenceBetweenItsRequests) {
    answerWith([this](const LiveSummaryRequest& request, std::size_t) {
        // Switches AI off while the first batch is being answered, so the updater has to ask again
        // before it sends the second.
        aiOn = false;
        return answering(outline({{"From " + request.lines[0].id, {request.lines[0].id}}}));
    });
    const auto lines = liveLines(0, 25000, "word");
    const auto snapshot = update(lines);
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(snapshot.state, LiveSummaryState::off);
    // The answer already under way is still taken in.
    EXPECT_EQ(snapshot.outline->topics.at(0).text, "From l0");
    aiOn = true;
    update(lines);
    EXPECT_EQ(sent().size(), 2u);
    // Lines taken in while AI was on stay pending when it goes off in between, unlike lines first
    // seen while it was off, so the remaining 5000 are sent now.
    EXPECT_EQ(sent()[1].lines.front().id, "l20000");
}

TEST_F(Updating, FailuresShowInTheSnapshot) {
    const auto lines = liveLines(0, 1, std::string(250, 'a'));
    service.aiRoute("v1/live-summaries", [](const Testing::FakeRequest&) {
        return FakeAnswer::nestedError(429, "rate_limited");
    });
    auto snapshot = update(lines);
    // No Retry-After header is set on this answer, and the wait comes out as 5 seconds.
    EXPECT_EQ(snapshot.retryAfter, 5.0);
    // A rate limit is not shown as an error: without an outline the state is waiting, and with
    // one, as further down, it stays ok.
    EXPECT_EQ(snapshot.state, LiveSummaryState::waiting);
    EXPECT_EQ(snapshot.lastError->errorCase(), Case::rateLimited);
    EXPECT_EQ(logged.size(), 1u);

    service.aiRoute("v1/live-summaries", [](const Testing::FakeRequest& inner) {
        // Cites the first line of the request itself, so the topic survives the citation filter
        // and gives the later failures an outline to keep.
        return answering(
            outline({{"T", {API::decode<LiveSummaryRequest>(inner.body).lines.at(0).id}}}));
    });
    update(lines);
    service.aiRoute("v1/live-summaries", [](const Testing::FakeRequest&) {
        return FakeAnswer::nestedError(429, "rate_limited").withHeader("Retry-After", "30");
    });
    snapshot = update(liveLines(1, 1, "b"));
    EXPECT_EQ(snapshot.state, LiveSummaryState::ok);
    // The header's value takes the place of the 5 seconds.
    EXPECT_EQ(snapshot.retryAfter, 30.0);

    const std::pair<FakeAnswer, LiveSummaryState> table[] = {
        {FakeAnswer::nestedError(402, "budget_exceeded"), LiveSummaryState::budget},
        {FakeAnswer::nestedError(400, "bad_request"), LiveSummaryState::error},
        {FakeAnswer::nestedError(502, "provider_error"), LiveSummaryState::error},
    };
    // l0 and l1 are used up, so each further update brings a line with a new id.
    std::size_t next = 2;
    for (const auto& [answer, state] : table) {
        service.aiRoute("v1/live-summaries",
                        [answer](const Testing::FakeRequest&) { return answer; });
        snapshot = update(liveLines(next++, 1, "c"));
        EXPECT_EQ(snapshot.state, state) << answer.body;
        // A failure changes the state but leaves the last good outline on show.
        EXPECT_EQ(snapshot.outline->topics.at(0).text, "T");
        // These failures bring no wait of their own and do not clear the earlier one.
        EXPECT_EQ(snapshot.retryAfter, 30.0);
    }

    // Timed out: logged without model or tokens; the state turns offline.
    const auto before = logged.size();
    // Far more "running" answers than the client waits for, so it gives up with the job
    // unfinished.
    service.scriptNextJob(std::vector<FakeAnswer>(200, FakeOrvoService::runningJob()));
    snapshot = update(liveLines(next++, 1, "d"));
    EXPECT_EQ(snapshot.state, LiveSummaryState::offline);
    ASSERT_EQ(logged.size(), before + 1);
    EXPECT_FALSE(logged.back().succeeded);
    EXPECT_FALSE(logged.back().model);
    EXPECT_FALSE(logged.back().inputTokens);
    EXPECT_FALSE(logged.back().outputTokens);
}

TEST_F(Updating, OfflineIsNotLogged) {
    // Nothing answers at this base URL, so the connection fails before any line is handed over.
    auto offlineClient = std::make_shared<API::OrvoAPIClient>(
        "http://127.0.0.1:1", std::make_shared<Testing::ScriptedTokenProvider>(), executor);
    LiveSummaryUpdater offline(
        offlineClient, "m-1", {}, [] { return true; }, nameOf);
    offline.setRecorder([this](const CloudRequestLog& entry) { logged.push_back(entry); });
    const auto snapshot =
        executor.runUntilDone(offline.update(liveLines(0, 1, std::string(250, 'a'))));
    EXPECT_EQ(snapshot.state, LiveSummaryState::offline);
    EXPECT_EQ(snapshot.lastError->errorCase(), Case::offline);
    // The log tells which lines reached the service, and none did, yet the attempt still counts in
    // requestsSent.
    EXPECT_TRUE(logged.empty());
    EXPECT_EQ(offline.requestsSent(), 1);
}

// Lost once the service had taken the job: the lines reached it, so they
// are logged.
TEST_F(Updating, OfflineAfterTheServiceTookTheJobIsLogged) {
    auto transport = std::make_shared<Testing::JobTransport>(
        std::make_shared<API::PlatformHTTPTransport>(executor));
    // The job is handed in through the real transport, but the polls for its result are lost.
    transport->losePolls(true);
    LiveSummaryUpdater dropping(
        std::make_shared<API::OrvoAPIClient>(service.baseURL(),
                                             std::make_shared<Testing::ScriptedTokenProvider>(),
                                             executor, transport),
        "m-1", {}, [] { return true; }, nameOf);
    dropping.setRecorder([this](const CloudRequestLog& entry) { logged.push_back(entry); });
    const auto snapshot =
        executor.runUntilDone(dropping.update(liveLines(0, 1, std::string(250, 'a'))));
    EXPECT_EQ(snapshot.state, LiveSummaryState::offline);
    // The service has the job although the updater reports offline, which is why this failure is
    // recorded.
    EXPECT_EQ(service.jobs().size(), 1u);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_FALSE(logged[0].succeeded);
    EXPECT_EQ(logged[0].lineCount, 1);
}

TEST_F(Updating, AnOutlineCitingOnlyUnsentLinesFiltersToNothing) {
    answerWith([](const LiveSummaryRequest&, std::size_t) {
        // Both items cite an id that was in no request, so the filter removes them.
        return answering(outline({{"Elsewhere", {"never-sent"}}},
                                 {{"Bo", "task", std::nullopt, std::nullopt, {"never-sent"}}}));
    });
    const auto snapshot = update(liveLines(0, 1, std::string(250, 'a')));
    EXPECT_EQ(snapshot.state, LiveSummaryState::ok);
    // The request itself succeeded; this flag is what shows that some citations were not found.
    EXPECT_FALSE(snapshot.allCitationsResolved);
    ASSERT_TRUE(snapshot.outline);
    // An empty outline is still an outline, and it keeps the answer's schema version.
    EXPECT_TRUE(snapshot.outline->isEmpty());
    EXPECT_EQ(snapshot.outline->schemaVersion, "1");
    ASSERT_EQ(snapshot.sections.size(), 4u);
    for (const auto& section : snapshot.sections) EXPECT_TRUE(section.items.empty());

    // No minimum any more, and no previous outline to send.
    update(liveLines(1, 1, "b"));
    ASSERT_EQ(sent().size(), 2u);
    // Looking in the raw body shows that the key itself is left out, not sent as null.
    EXPECT_EQ(service.jobs()[1].body.find("\"previous\""), std::string::npos);
}

TEST_F(Updating, AnAnswerArrivingAfterAResetIsDropped) {
    const auto lines = liveLines(0, 1, std::string(250, 'a'));
    auto task = inFlight(lines);
    // The reset comes while the job is still held, so its answer belongs to a session that is over
    // and must not bring the old outline back.
    updater.reset();
    const auto late = finish(std::move(task));
    EXPECT_FALSE(late.outline);
    EXPECT_EQ(late.state, LiveSummaryState::waiting);
    EXPECT_FALSE(updater.isUpdating());
    EXPECT_EQ(logged.size(), 1u);  // the request was made

    // The reset also forgot that the line was sent, so it goes again, and this time the answer is
    // kept.
    update(lines);
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(sent()[1].lines.size(), 1u);
    EXPECT_TRUE(updater.snapshot().outline);
}

TEST_F(Updating, LimitsThatWouldBlockEveryLaterUpdateAreBypassed) {
    platform::testing::LogCapture log(platform::LogLevel::info);
    answerWith([](const LiveSummaryRequest& request, std::size_t) {
        // A topic this long makes the outline too big to send back as the previous one. It is left
        // out, since a refused request would be refused again on each later update.
        return answering(outline({{std::string(70000, 'o'), {request.lines[0].id}}}));
    });
    auto lines = liveLines(0, 1, std::string(250, 'a'));
    // An empty id and one of 129 characters cannot be sent. Both lines are set aside so that the
    // good line beside them still goes.
    lines.push_back(appLine("", "00:00:02", "no id"));
    lines.push_back(appLine(std::string(129, 'i'), "00:00:03", "long id"));
    update(lines);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].lines.size(), 1u);
    // The unusable lines are passed in again and still do not stop the new one.
    const auto snapshot = update(joined(lines, liveLines(1, 1, "b")));
    EXPECT_EQ(snapshot.state, LiveSummaryState::ok);
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_FALSE(sent()[1].previous);
    ASSERT_EQ(sent()[1].lines.size(), 1u);
    EXPECT_EQ(sent()[1].lines[0].id, "l1");
    const auto messages = log.messages(platform::appSubsystem, "api");
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.find("live summary") == 0; }),
              2);
    EXPECT_TRUE(log.contains(platform::LogLevel::error,
                             "live summary: 2 lines with an empty or over-long id left out"));
    // The warning gives a count but never the id itself, as ids come from the content being
    // handled.
    for (const auto& m : messages) EXPECT_EQ(m.find(std::string(129, 'i')), std::string::npos);
}

TEST_F(Updating, LinesLeftEmptyAreDroppedWithoutARequest) {
    // Without a minimum, length cannot be the reason that no request is made.
    updater.setMinimumFirstUpdateChars(0);
    // Taking out the filler leaves only blanks, so nothing remains to send.
    const auto snapshot = update(liveLines(0, 2, "{um} "));
    EXPECT_EQ(snapshot.state, LiveSummaryState::waiting);
    EXPECT_FALSE(updater.isUpdating());
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(Updating, NoBodyCarriesAPlantedAddressOrNumber) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        const auto planted = Testing::plantedTexts(seed);
        // Each round starts without an outline or seen lines, so its texts go out in a first
        // request again.
        updater.reset();
        updater.setMinimumFirstUpdateChars(0);
        // Planted values go into the context and the glossary as well as the lines, to cover each
        // way text enters a request.
        updater.setContext([planted] {
            return planted.planted.empty() ? std::string() : "ctx " + planted.planted.front();
        });
        updater.setGlossary({"Orvo " + planted.planted.front()});
        std::vector<TranscriptLine> lines;
        for (std::size_t i = 0; i < planted.texts.size(); ++i) {
            // The seed is part of the id, so ids differ between rounds too.
            lines.push_back(appLine("s" + std::to_string(seed) + "-" + std::to_string(i),
                                    "00:00:01", planted.texts[i]));
        }
        update(lines);
        EXPECT_EQ(Testing::leakedSecrets(service, planted.planted), std::vector<std::string>{})
            << "seed " << seed;
    }
    // Guards against an empty pass: without enough jobs there would be no bodies to search for
    // leaks.
    EXPECT_GE(service.jobs().size(), 15u);
}

TEST(LiveOutlineModel, CitationFilteringKeepsKnownIDsInOrderWithRepeats) {
    const LiveOutline answer{"2",
                             {{"a", {"x", "l1", "l2", "l1"}}, {"b", {"x"}}, {"c", {}}},
                             {{"d", {"l2"}}},
                             {{"q", {"y"}}},
                             {{"Bo", "t", "soon", "2025-03-07", {"l2", "z"}},
                              {"Bo", "u", std::nullopt, std::nullopt, {}}}};
    // "a" cites x, l1, l2, l1 and keeps l1, l2, l1: unknown ids go, order and repeats stay. Items
    // left without a citation are dropped, including those that had none from the start.
    const auto kept = LiveSummaryUpdater::keepingKnownCitations(answer, {"l1", "l2"});
    EXPECT_EQ(kept, (LiveOutline{"2",
                                 {{"a", {"l1", "l2", "l1"}}},
                                 {{"d", {"l2"}}},
                                 {},
                                 {{"Bo", "t", "soon", "2025-03-07", {"l2"}}}}));
    // Texts come in section order, whatever they cite. An action item gives its task, not its
    // owner or due text.
    EXPECT_EQ(LiveSummaryUpdater::allTexts(answer),
              (std::vector<std::string>{"a", "b", "c", "d", "q", "t", "u"}));
}

TEST(LiveOutlineModel, ItemIDsAreKindAndTextWithNumbersForRepeats) {
    std::unordered_set<std::string> used;
    // This text happens to look like a numbered id, and it takes "topics:A#2" before the real
    // repeat comes along.
    EXPECT_EQ(LiveSummaryUpdater::uniqueID(OutlineSectionKind::topics, "A#2", used), "topics:A#2");
    EXPECT_EQ(LiveSummaryUpdater::uniqueID(OutlineSectionKind::topics, "A", used), "topics:A");
    // The second "A" would be "#2", which is taken, so counting goes on to "#3".
    EXPECT_EQ(LiveSummaryUpdater::uniqueID(OutlineSectionKind::topics, "A", used), "topics:A#3");
    // The kind is part of the id, so equal texts in different sections do not clash.
    EXPECT_EQ(LiveSummaryUpdater::uniqueID(OutlineSectionKind::decisions, "A", used),
              "decisions:A");
    // Spaces and case are kept as they are in the text.
    EXPECT_EQ(LiveSummaryUpdater::uniqueID(OutlineSectionKind::openQuestions, " a ", used),
              "questions: a ");
    EXPECT_EQ(LiveSummaryUpdater::uniqueID(OutlineSectionKind::actionItems, "A", used),
              "actions:A");
}

TEST(LiveOutlineModel, SectionsResolveCitationsOwnersAndNewItems) {
    CitationResolver resolver{"m-1", {}};
    resolver.add({appLine("l1", "00:00:05"), appLine("l2", "01:00:00", "", "s2")});
    const SpeakerDirectory directory({"s1", "s2"}, nameOf);
    const LiveOutline current{"1",
                              {{"X", {"l2", "l1", "l2"}}, {"X", {"l1"}}},
                              {{"Old topic", {"l1"}}},
                              {{"x", {"l1"}}},
                              {{"bo", "Send", "Friday", std::nullopt, {"l1"}},
                               {"Carol", "Call", std::nullopt, std::nullopt, {"l1"}}}};
    // Holds "Old topic" under another kind and "Send" under another owner, to show what counts as
    // the same item.
    const LiveOutline previous{"1", {{"Old topic", {"l1"}}}, {}, {}, {{"Ann", "Send", {}, {}, {}}}};

    const auto sections = LiveSummaryUpdater::sections(current, previous, resolver, directory);
    ASSERT_EQ(sections.size(), 4u);
    const OutlineSectionKind order[] = {OutlineSectionKind::topics, OutlineSectionKind::decisions,
                                        OutlineSectionKind::openQuestions,
                                        OutlineSectionKind::actionItems};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(sections[i].kind, order[i]);
    EXPECT_EQ(sections[2].id(), "questions");
    const auto& topics = sections[0].items;
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics[0].id, "topics:X");
    EXPECT_EQ(topics[1].id, "topics:X#2");
    // The repeated l2 is resolved once, and the order is that of first mention, not of time.
    EXPECT_EQ(topics[0].citations,
              (std::vector<ResolvedCitation>{{"l2", "01:00:00", "m-1"}, {"l1", "00:05", "m-1"}}));
    EXPECT_TRUE(topics[0].isNew);
    EXPECT_FALSE(topics[0].owner);
    // A topic that became a decision is not new; a change of case is.
    EXPECT_FALSE(sections[1].items[0].isNew);
    EXPECT_TRUE(sections[2].items[0].isNew);
    const auto& actions = sections[3].items;
    ASSERT_EQ(actions.size(), 2u);
    // "bo" finds speaker s2 whatever its case, while the owner is shown as the service wrote it.
    // The item is not new although "Send" belonged to Ann before, since the owner plays no part in
    // the comparison.
    EXPECT_EQ(actions[0],
              (OutlineItem{
                  "actions:Send", "Send", {{"l1", "00:05", "m-1"}}, "s2", "bo", "Friday", false}));
    // An owner who is not a speaker keeps the name and gets no speaker id.
    EXPECT_EQ(actions[1].owner, "Carol");
    EXPECT_FALSE(actions[1].ownerSpeakerID);
    EXPECT_TRUE(actions[1].isNew);

    // Without a previous outline nothing is new; empty sections stay.
    const auto fresh = LiveSummaryUpdater::sections(LiveOutline{"1", {{"X", {"l1"}}}, {}, {}, {}},
                                                    std::nullopt, resolver, directory);
    ASSERT_EQ(fresh.size(), 4u);
    EXPECT_FALSE(fresh[0].items[0].isNew);
    EXPECT_TRUE(fresh[3].items.empty());
}

TEST(LiveOutlineModel, KindsAndTitles) {
    // The raw values also start the item ids, so changing one would change the ids of all items of
    // that kind.
    const auto& raw = platform::allRawValues<OutlineSectionKind>();
    EXPECT_EQ(std::vector<std::string_view>(raw.begin(), raw.end()),
              (std::vector<std::string_view>{"topics", "decisions", "questions", "actions"}));
    EXPECT_EQ(title(OutlineSectionKind::topics), "Topics");
    EXPECT_EQ(title(OutlineSectionKind::decisions), "Decisions");
    EXPECT_EQ(title(OutlineSectionKind::openQuestions), "Open questions");
    EXPECT_EQ(title(OutlineSectionKind::actionItems), "Action items");
    EXPECT_EQ(fromRawValue<OutlineSectionKind>("questions"), OutlineSectionKind::openQuestions);
    // The enumerator's own name is not accepted, only its raw value "questions".
    EXPECT_FALSE(fromRawValue<OutlineSectionKind>("openQuestions"));
}

TEST(LiveSummaryInterval, ClampedToTheCadences) {
    EXPECT_EQ(LiveSummaryUpdater::cadences, (std::array<double, 3>{300, 600, 1200}));
    const auto interval = [](std::optional<std::int64_t> seconds) {
        return LiveSummaryUpdater::interval(API::UserSettings{std::nullopt, seconds});
    };
    // Having no settings at all gives the same result as settings without an interval: the
    // shortest cadence.
    EXPECT_EQ(LiveSummaryUpdater::interval(std::nullopt), 300);
    // Values outside the range move to its nearer end: 299 and -5 become 300, and 5000 becomes
    // 1200.
    const std::pair<std::optional<std::int64_t>, double> table[] = {
        {std::nullopt, 300}, {0, 300},     {299, 300},   {300, 300},
        {600, 600},          {1200, 1200}, {5000, 1200}, {-5, 300}};
    for (const auto& [seconds, expected] : table) EXPECT_EQ(interval(seconds), expected);
}

}  // namespace
}  // namespace OrvoBackend::Adapters
