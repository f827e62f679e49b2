/*
 * Checks how an analytics client turns a queue of events into HTTP posts, by running the real
 * client and queue against a loopback server with scripted answers. A test fills the queue
 * directly or through `track()`, calls `flush()`, then compares the returned batch count and stop
 * reason with what the server received and what is left in memory and on disk. Time, jitter and
 * tokens come from fixture fields that the client reads through callbacks, so waits and back-off
 * can be stated as exact numbers. The fake service hands out its answers in order of arrival, so a
 * script must be set before the flush that uses it. Tests that depend on another thread first wait
 * for a request, a sleeper or a pending write, and only then move the clock or check results.
 */
#include "OrvoAnalytics/AnalyticsClient.h"

#include "OrvoAnalytics/AnalyticsClock.h"
#include "TestSupport.h"

#include "Clock/ManualClock.h"
#include "Files/Files.h"
#include "Http/testing/LoopbackServer.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>

namespace OrvoAnalytics {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::LogCapture;
using testing::sampleEvent;
using testing::TempDir;
using Stop = AnalyticsClient::Stop;
using FlushResult = AnalyticsClient::FlushResult;
using Ev = AnalyticsEvent;

// Two different ids are needed because a request may carry events of one install only; tests use
// the second to force a split or to mark events added later.
constexpr const char* installA = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa";
constexpr const char* installB = "bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb";
// The instant the sample events occurred at, plus a minute.
const double start = *AnalyticsClock::parse("2025-03-07T14:05:09.042Z") + 60;

// Runs a blocking call on another thread so a hang fails instead of stalling.
template <class F>
auto withDeadline(F&& body, std::chrono::seconds limit = 30s) {
    // Exceptions thrown by the body travel through the future and come out of `get()` in the test
    // thread.
    auto future = std::async(std::launch::async, std::forward<F>(body));
    if (future.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "call did not return in time";
        // Returning after the failure would not help: the destructor of a future from `std::async`
        // waits for its task, so the hung call would stall the test here. Ending the process is
        // the way out.
        std::abort();
    }
    return future.get();
}

// Waits until thread `tid` of this process blocks in a futex wait, which is where a caller
// of a shared result parks; false if it never does within the limit.
bool waitUntilParked(pid_t tid, std::chrono::seconds limit = 30s) {
    // The kernel writes the number of the system call a blocked thread is in as the first field of
    // this file. For a running thread it writes the word "running", so reading a number fails and
    // the loop tries again.
    const auto path = "/proc/self/task/" + std::to_string(tid) + "/syscall";
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Opened anew on each pass, so every read sees the thread's present state.
        std::ifstream in(path);
        long number = -1;
        if (in >> number && number == SYS_futex) return true;
        std::this_thread::yield();
    }
    return false;
}

// The analytics endpoint with scripted answers; 200 when the script is out.
class FakeService {
  public:
    // The constructor is implicit and has defaults throughout, so a script can be as short as
    // `{{503}}`: one answer with that status and the stock body. A default `Answer` is the 200
    // used when the script has run out.
    struct Answer {
        Answer(int status = 200,
               std::string body = R"({"accepted":0,"duplicates":0,"rejected":[]})",
               std::vector<std::pair<std::string, std::string>> headers = {}, bool hang = false)
            : status(status), body(std::move(body)), headers(std::move(headers)), hang(hang) {}
        int status;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        bool hang;  // never answer (until the server is released)
    };
    struct Received {
        nlohmann::json body;
        std::string authorization;
        std::string contentType;
        std::string method;
        std::string path;
    };

    // `/elsewhere` is served only so that a followed redirect would show up in `received()`. The
    // first path is the `/edge` base of `edgeURL()` plus the endpoint path that the client's
    // configuration appends.
    FakeService() {
        for (const char* path : {"/edge/v1/analytics/events", "/elsewhere"}) {
            server_.server().Post(
                path, [this](const httplib::Request& request, httplib::Response& response) {
                    handle(request, response);
                });
        }
    }

    std::string edgeURL() const { return server_.url("/edge"); }
    // Replaces whatever answers are left, but keeps the requests recorded so far. Counts taken
    // after a second script therefore still include the earlier requests.
    void script(std::vector<Answer> answers) {
        std::lock_guard lock(mutex_);
        answers_.assign(answers.begin(), answers.end());
    }
    // Returns a copy made under the lock, since handler threads may add to the list while a test
    // looks at it.
    std::vector<Received> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // One entry per request in order of arrival, retries included. A request without an "events"
    // member makes `at` throw, which fails the test.
    std::vector<std::size_t> batchSizes() {
        std::vector<std::size_t> sizes;
        for (const auto& r : received()) sizes.push_back(r.body.at("events").size());
        return sizes;
    }
    // `count` is the total since this service was built, not the number of new requests: to wait
    // for a second one, pass 2. Gives false after 30 seconds.
    bool waitForRequests(std::size_t count) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, 30s, [&] { return received_.size() >= count; });
    }
    void release() { server_.release(); }

  private:
    // Records the request before answering it, so `waitForRequests` can see a request whose answer
    // is still held back.
    void handle(const httplib::Request& request, httplib::Response& response) {
        Answer answer;
        {
            std::lock_guard lock(mutex_);
            received_.push_back(
                {nlohmann::json::parse(request.body), request.get_header_value("Authorization"),
                 request.get_header_value("Content-Type"), request.method, request.path});
            // Takes the answer under the same lock as the record, so the n-th recorded request
            // after a script gets the n-th answer.
            if (!answers_.empty()) {
                answer = answers_.front();
                answers_.pop_front();
            }
        }
        arrived_.notify_all();
        // Waits with the mutex already released; otherwise `received()` and `waitForRequests()`
        // would block for as long as the answer hangs.
        if (answer.hang) server_.waitForRelease();
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers) response.set_header(name, value);
        response.set_content(answer.body, "application/json");
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Answer> answers_;
    std::vector<Received> received_;
    // Last, so its handler threads have stopped before the fields above go.
    platform::http::testing::LoopbackServer server_;
};

class AnalyticsClientTest : public ::testing::Test {
  protected:
    // Every test gets its own directory, so a queue file left by one test cannot be loaded by
    // another.
    TempDir home;
    fs::path queueFile = home.path() / "Orvo" / "Analytics" / "queue.json";
    std::shared_ptr<InMemorySettingsStore> store = std::make_shared<InMemorySettingsStore>();
    std::shared_ptr<AnalyticsQueue> queue =
        std::make_shared<AnalyticsQueue>(queueFile, 1000, 524288);
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    // Atomic because the client may ask for the time or the jitter on a thread of its own while
    // the test changes them.
    std::atomic<double> now{start};
    // With a factor of 1 the first back-off is exactly 30 seconds, which several tests rely on.
    std::atomic<double> jitter{1.0};
    // Guards `token` and `tokenRefreshes`, which the token callback reads and changes during a
    // flush.
    std::mutex tokenMutex;
    std::optional<std::string> token = "token-1";
    // The `refresh` argument of each token request in order: false for an ordinary request, true
    // when a new token is asked for.
    std::vector<bool> tokenRefreshes;
    std::unique_ptr<FakeService> service = std::make_unique<FakeService>();
    std::string build = "812";

    AnalyticsClient::Configuration configuration() {
        AnalyticsClient::Configuration c(service->edgeURL());
        return c;
    }

    // The callbacks capture the fixture, so a client must not outlive it; tests hold theirs in
    // local variables. The client also shares `queue` and `store` with the fixture, which lets a
    // test look at both, or build a second client over the same events. `configuration()` takes
    // the address of the current `service`, so a test that replaces the service must do it before
    // calling this.
    std::unique_ptr<AnalyticsClient> makeClient(
        std::optional<AnalyticsClient::Configuration> config = {}, bool defaultJitter = false) {
        return std::make_unique<AnalyticsClient>(
            config ? *config : configuration(), AnalyticsPreferences(store), queue,
            AnalyticsContext("1.4.0", build, "beta", "12.0", "x86_64", "laptop", "en-US"),
            [this](bool refresh, std::stop_token) {
                std::lock_guard lock(tokenMutex);
                tokenRefreshes.push_back(refresh);
                // The number is the count of token requests including this one. A first request
                // with false and a second with true thus give "token-1" and then "token-2". When
                // signed out there is nothing to refresh and the result stays empty.
                if (refresh && token) token = "token-" + std::to_string(tokenRefreshes.size());
                return token;
            },
            [this] { return now.load(); },
            defaultJitter ? std::function<double()>(AnalyticsClient::defaultJitter)
                          : std::function<double()>([this] { return jitter.load(); }),
            clock);
    }

    // Appends straight to the queue, past `track()`, so ids, install and time are known and the
    // client's flush threshold plays no part. Ids are the prefix plus an index from 0; a second
    // fill in the same test uses another prefix where the ids should differ.
    void fill(std::size_t count, const char* install = installA, const std::string& prefix = "e") {
        for (std::size_t i = 0; i < count; ++i) {
            queue->append(
                sampleEvent(prefix + std::to_string(i), "2025-03-07T14:05:09.042Z", install));
        }
    }

    // Reads what is on disk, not what the queue holds in memory. Pending writes are awaited first,
    // and a missing file counts as no events, because the queue removes its file when consent is
    // withdrawn.
    std::vector<std::string> fileIDs() {
        queue->waitForWrites();
        if (!fs::exists(queueFile)) return {};
        const auto json = nlohmann::json::parse(platform::files::readFile(queueFile));
        std::vector<std::string> out;
        for (const auto& e : json.at("events")) out.push_back(e.at("event_id").get<std::string>());
        return out;
    }
};

// Batches

TEST_F(AnalyticsClientTest, SendsQueuedEventsInBatchesOfFifty) {
    fill(120);
    auto client = makeClient();
    // The first number of a `FlushResult` counts batches, not events: 120 events leave as 50, 50
    // and 20, which makes 3.
    EXPECT_EQ(withDeadline([&] { return client->flush(); }), (FlushResult{3, Stop::empty()}));
    EXPECT_EQ(service->batchSizes(), (std::vector<std::size_t>{50, 50, 20}));
    EXPECT_EQ(queue->count(), 0u);
    EXPECT_TRUE(fileIDs().empty());

    const auto first = service->received().front();
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.authorization, "Bearer token-1");
    EXPECT_EQ(first.contentType, "application/json");
    EXPECT_EQ(first.body.at("events").at(0),
              nlohmann::json::parse(R"({"event_id":"e0","name":"meeting.started",
                  "at":"2025-03-07T14:05:09.042Z","platform":"linux","app_build":812})"));
    // "events" is the sole member of the body; install, session and device details are not sent
    // beside it.
    EXPECT_EQ(first.body.size(), 1u);
}

TEST_F(AnalyticsClientTest, NeverMixesInstallIDsInOneRequest) {
    queue->append(sampleEvent("a1", "2025-03-07T14:05:09.042Z", installA));
    queue->append(sampleEvent("a2", "2025-03-07T14:05:09.042Z", installA));
    queue->append(sampleEvent("b1", "2025-03-07T14:05:09.042Z", installB));
    auto client = makeClient();
    // Three events would fit in one batch of fifty, so the split into 2 and 1 comes from the
    // change of install id alone.
    EXPECT_EQ(withDeadline([&] { return client->flush(); }), (FlushResult{2, Stop::empty()}));
    EXPECT_EQ(service->batchSizes(), (std::vector<std::size_t>{2, 1}));
    EXPECT_EQ(service->received()[1].body.at("events").at(0).at("event_id"), "b1");
}

TEST_F(AnalyticsClientTest, HalvesABatchWhoseBodyIsTooLarge) {
    fill(50);
    WireBatch twentyFive;
    // Builds the same wire form the client sends, so the limit below follows the real encoding
    // instead of a number that goes stale when a field changes.
    for (const auto& event : queue->peek(25)) twentyFive.events.push_back(*WireEvent::from(event));
    auto config = configuration();
    // Event ids are e0..e49: the widest 25 events fit when the limit allows
    // the ids of two digits.
    config.maxBodyBytes = nlohmann::ordered_json(twentyFive).dump().size() + 25;
    auto client = makeClient(config);
    EXPECT_EQ(withDeadline([&] { return client->flush(); }), (FlushResult{2, Stop::empty()}));
    EXPECT_EQ(service->batchSizes(), (std::vector<std::size_t>{25, 25}));
}

TEST_F(AnalyticsClientTest, DropsAnEventThatCannotFitAlone) {
    LogCapture logs;
    fill(2);
    auto config = configuration();
    // Less than a single encoded event, so no amount of halving helps. The event has to be
    // dropped, or the flush would meet it again at the head of the queue and never reach the ones
    // behind it.
    config.maxBodyBytes = 20;
    auto client = makeClient(config);
    // Zero batches, yet the stop is `empty`: dropped events count as dealt with, not as sent.
    EXPECT_EQ(withDeadline([&] { return client->flush(); }), (FlushResult{0, Stop::empty()}));
    EXPECT_TRUE(service->received().empty());
    EXPECT_EQ(queue->count(), 0u);
    EXPECT_TRUE(
        logs.contains(platform::LogLevel::error, "analytics event too large to send; dropped"));
}

TEST_F(AnalyticsClientTest, EventsWithoutAValidBuildAreNeverPostedAsAnEmptyBatch) {
    LogCapture logs;
    // Neither "0" nor "abc" is accepted as a build number for the wire, where `app_build` is a
    // positive number such as 812.
    queue->append(sampleEvent("zero", "2025-03-07T14:05:09.042Z", installA, "0"));
    queue->append(sampleEvent("abc", "2025-03-07T14:05:09.042Z", installA, "abc"));
    auto client = makeClient();
    EXPECT_EQ(withDeadline([&] { return client->flush(); }), (FlushResult{0, Stop::empty()}));
    EXPECT_TRUE(service->received().empty());
    EXPECT_EQ(queue->count(), 0u);
    // Both events are reported in one message with their count, not one message each.
    EXPECT_TRUE(logs.contains(platform::LogLevel::error,
                              "analytics events not sendable; 2 events dropped"));

    // Mixed with sendable events they leave with the delivered batch.
    queue->append(sampleEvent("zero", "2025-03-07T14:05:09.042Z", installA, "0"));
    queue->append(sampleEvent("good", "2025-03-07T14:05:09.042Z", installA, "812"));
    EXPECT_EQ(withDeadline([&] { return client->flush(); }), (FlushResult{1, Stop::empty()}));
    // The batch holds one event although two were queued, and the queue ends up empty: the
    // unsendable one is removed together with the batch it was taken with.
    ASSERT_EQ(service->batchSizes(), (std::vector<std::size_t>{1}));
    EXPECT_EQ(service->received()[0].body.at("events").at(0).at("event_id"), "good");
    EXPECT_EQ(queue->count(), 0u);
}

// Sending the same body again after a 400 or 413 would be refused again, so the client gives up
// the batch instead of backing off. Later events must not suffer for it.
TEST_F(AnalyticsClientTest, ARefusedBatchIsDroppedAndTheLoopGoesOn) {
    for (const int status : {400, 413}) {
        SCOPED_TRACE(status);
        LogCapture logs;
        // A new service starts with an empty request list, so the sizes checked below belong to
        // this status alone.
        service = std::make_unique<FakeService>();
        queue->removeAll();
        fill(60);
        service->script({{status}});
        auto client = makeClient();
        // The refused batch is counted too: 50 refused and 10 accepted make 2. The script has one
        // answer, so the second request gets the stock 200.
        EXPECT_EQ(withDeadline([&] { return client->flush(); }), (FlushResult{2, Stop::empty()}));
        EXPECT_EQ(service->batchSizes(), (std::vector<std::size_t>{50, 10}));
        EXPECT_EQ(queue->count(), 0u);
        EXPECT_TRUE(logs.contains(
            platform::LogLevel::error,
            "analytics batch refused (HTTP " + std::to_string(status) + "); 50 events dropped"));
    }
}

TEST_F(AnalyticsClientTest, ARateLimitWaitsForTheServersDelayWithinBounds) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        double delay;
        const char* log;
    };
    // The delay is held between 1 and 3600 seconds: 0.5 becomes 1 and 7200 becomes 3600. The date
    // form, here long before `start`, gives the lower bound, and a missing header gives 60. A
    // fraction is kept for the wait itself, while the log shows whole seconds, so 90.7 is logged
    // as 90.
    const std::vector<Case> cases = {
        {{{"Retry-After", "0.5"}}, 1, "analytics rate limited; next try in 1 s"},
        {{{"Retry-After", "7200"}}, 3600, "analytics rate limited; next try in 3600 s"},
        {{{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}},
         1,
         "analytics rate limited; next try in 1 s"},
        {{{"Retry-After", "90.7"}}, 90.7, "analytics rate limited; next try in 90 s"},
        {{}, 60, "analytics rate limited; next try in 60 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        LogCapture logs;
        service = std::make_unique<FakeService>();
        queue->removeAll();
        fill(3);
        service->script({{429, "", c.headers}});
        auto client = makeClient();
        // The stop carries the absolute time of the next try, not the length of the wait.
        EXPECT_EQ(withDeadline([&] { return client->flush(); }),
                  (FlushResult{0, Stop::rateLimited(start + c.delay)}));
        EXPECT_TRUE(logs.contains(platform::LogLevel::info, c.log));
        EXPECT_EQ(queue->count(), 3u);
        // Until then nothing is sent.
        now = start + c.delay - 0.001;
        // One millisecond early, the flush answers `waiting` instead of `rateLimited` and makes no
        // request. At exactly the stated time, checked next, it sends again.
        EXPECT_EQ(withDeadline([&] { return client->flush(); }),
                  (FlushResult{0, Stop::waiting(start + c.delay)}));
        EXPECT_EQ(service->received().size(), 1u);
        now = start + c.delay;
        EXPECT_EQ(withDeadline([&] { return client->flush(); }), (FlushResult{1, Stop::empty()}));
        // The expected times of the next case are counted from `start`, so the clock has to go
        // back.
        now = start;
    }
}

TEST_F(AnalyticsClientTest, FailuresBackOffExponentiallyWithJitter) {
    fill(3);
    service->script({{503}});
    auto client = makeClient({}, /*defaultJitter=*/true);
    const auto first = withDeadline([&] { return client->flush(); });
    ASSERT_EQ(first.stop.kind, Stop::Kind::backoff);
    // The first delay is 30 seconds times a jitter between 0.8 and 1.2, hence 24 to 36. The second
    // doubles to 60 and gives 48 to 72.
    EXPECT_GE(*first.stop.until, start + 24);
    EXPECT_LE(*first.stop.until, start + 36);

    // The next try meets no server at all.
    service.reset();
    // Past the first wait, so this flush really tries to connect. A refused connection must count
    // as a second failure just as the 503 counted as the first.
    now = *first.stop.until + 1;
    const auto second = withDeadline([&] { return client->flush(); });
    ASSERT_EQ(second.stop.kind, Stop::Kind::backoff);
    EXPECT_GE(*second.stop.until, now + 48);
    EXPECT_LE(*second.stop.until, now + 72);
    EXPECT_EQ(queue->count(), 3u);
    // The file is checked as well as memory: events from a failed send have to survive a restart.
    EXPECT_EQ(fileIDs().size(), 3u);
}

TEST_F(AnalyticsClientTest, BackOffDoublesUpToTheCeilingBeforeJitter) {
    fill(1);
    std::vector<FakeService::Answer> failures(9, FakeService::Answer{500});
    service->script(failures);
    // At the largest factor the order of capping and jitter becomes visible; with 1 both orders
    // would give the same delays.
    jitter = 1.2;
    auto client = makeClient();
    std::vector<double> delays;
    for (int i = 0; i < 9; ++i) {
        const auto result = withDeadline([&] { return client->flush(); });
        ASSERT_EQ(result.stop.kind, Stop::Kind::backoff);
        delays.push_back(*result.stop.until - now.load());
        // Moves to the exact end of the wait, so the next flush sends and fails instead of
        // returning `waiting`.
        now = *result.stop.until;
    }
    // The base runs 30, 60, 120 and so on up to 1920, and 1920 × 1.2 is 2304. The eighth would be
    // 3840, is cut to 3600, and then becomes 4320. The final wait can therefore exceed 3600
    // seconds.
    EXPECT_EQ(delays, (std::vector<double>{36, 72, 144, 288, 576, 1152, 2304, 4320, 4320}));
    // A success resets the count.
    EXPECT_EQ(withDeadline([&] { return client->flush(); }), (FlushResult{1, Stop::empty()}));
    fill(1, installA, "later");
    service->script({{500}});
    // Back to 30 × 1.2 = 36, not a further 4320.
    EXPECT_EQ(withDeadline([&] { return client->flush(); }).stop, Stop::backoff(now + 36));
}

TEST_F(AnalyticsClientTest, ARefusedTokenIsRefreshedOnceBeforeBackingOff) {
    for (const int status : {401, 403}) {
        SCOPED_TRACE(status);
        service = std::make_unique<FakeService>();
        queue->removeAll();
        // The callback numbers new tokens by the length of this list, so it must be empty for the
        // refreshed one to be "token-2".
        tokenRefreshes.clear();
        token = "token-1";
        fill(2);
        service->script({{status}});
        auto client = makeClient();
        // The two requests carry the same batch, first refused and then accepted, and so count as
        // one.
        EXPECT_EQ(withDeadline([&] { return client->flush(); }), (FlushResult{1, Stop::empty()}));
        ASSERT_EQ(service->received().size(), 2u);
        EXPECT_EQ(service->received()[0].authorization, "Bearer token-1");
        EXPECT_EQ(service->received()[1].authorization, "Bearer token-2");
        EXPECT_EQ(tokenRefreshes, (std::vector<bool>{false, true}));

        // A fresh token refused as well: back off like any other failure.
        fill(1, installA, "again");
        service->script({{status}, {status}});
        const auto result = withDeadline([&] { return client->flush(); });
        // One refresh per attempt is the limit; a second refusal ends the flush. The wait is a
        // first back-off of 30 seconds because the delivery before it left no failures on record.
        EXPECT_EQ(result.stop, Stop::backoff(start + 30));
        // Two requests from the first flush and two from this one. A client that kept refreshing
        // would show more.
        EXPECT_EQ(service->received().size(), 4u);
        EXPECT_EQ(queue->count(), 1u);
    }
}

TEST_F(AnalyticsClientTest, TheTokenNeverFollowsARedirectNorGoesOverPlainHTTP) {
    fill(1);
    service->script({{307, "", {{"Location", "/elsewhere"}}}});
    auto client = makeClient();
    // A redirect is handled as a failed send. Had it been followed, the fake would have recorded a
    // second request at `/elsewhere`, which the next check would catch.
    EXPECT_EQ(withDeadline([&] { return client->flush(); }).stop, Stop::backoff(start + 30));
    ASSERT_EQ(service->received().size(), 1u);
    EXPECT_EQ(service->received()[0].path, "/edge/v1/analytics/events");
    EXPECT_EQ(queue->count(), 1u);

    // Plain http to a host that is not this machine is refused before any
    // connection: a failed send, the events kept.
    auto insecure = makeClient(AnalyticsClient::Configuration("http://analytics.example.invalid"));
    now = start + 3600;
    // The other client begins with a failure count of its own, so its first wait is again 30
    // seconds, counted from the new time.
    EXPECT_EQ(withDeadline([&] { return insecure->flush(); }).stop,
              Stop::backoff(start + 3600 + 30));
    EXPECT_EQ(queue->count(), 1u);
}

TEST_F(AnalyticsClientTest, StopsWithoutATokenOrConsent) {
    fill(2);
    token.reset();
    auto client = makeClient();
    // Being signed out is not a failure: the events stay for a later sign-in and no back-off time
    // is set.
    EXPECT_EQ(withDeadline([&] { return client->flush(); }), (FlushResult{0, Stop::notSignedIn()}));
    EXPECT_EQ(queue->count(), 2u);
    client->setEnabled(false);
    // There is still no token here, so this also shows that consent is checked ahead of the token.
    EXPECT_EQ(withDeadline([&] { return client->flush(); }), (FlushResult{0, Stop::disabled()}));
    EXPECT_TRUE(service->received().empty());
}

TEST_F(AnalyticsClientTest, DropsEventsPastTheMaximumAgeUnsent) {
    // The default maximum age is 604800 seconds, which is 7 days. This event is about 34 days
    // older than `start`, the other one a minute.
    queue->append(sampleEvent("old", "2025-02-01T00:00:00.000Z"));
    queue->append(sampleEvent("new", "2025-03-07T14:05:09.042Z"));
    auto client = makeClient();
    EXPECT_EQ(withDeadline([&] { return client->flush(); }), (FlushResult{1, Stop::empty()}));
    EXPECT_EQ(service->received().at(0).body.at("events").size(), 1u);
    EXPECT_EQ(service->received().at(0).body.at("events").at(0).at("event_id"), "new");
}

TEST_F(AnalyticsClientTest, KeepsTheSummaryOfTheLastAcceptedBatch) {
    LogCapture logs;
    fill(3);
    // Each of the three events meets a different fate: one accepted, one duplicate, one rejected.
    // The unknown member "x" has to be ignored so that the service can extend its answer.
    service->script(
        {{200,
          R"({"accepted":1,"duplicates":1,"rejected":[{"index":2,"reason":"too_old"}],"x":1})"}});
    auto client = makeClient();
    EXPECT_EQ(withDeadline([&] { return client->flush(); }), (FlushResult{1, Stop::empty()}));
    EXPECT_EQ(client->lastIngest(), (AnalyticsClient::IngestSummary{1, 1, {"too_old"}}));
    EXPECT_TRUE(
        logs.contains(platform::LogLevel::error, "analytics batch: 1 of 3 rejected (too_old)"));

    fill(1, installA, "next");
    // The status alone decides delivery: a 202 with an unreadable body still removes the events.
    // The summary then becomes empty, so that the earlier one is not taken for this batch.
    service->script({{202, "not json"}});
    EXPECT_EQ(withDeadline([&] { return client->flush(); }), (FlushResult{1, Stop::empty()}));
    EXPECT_EQ(client->lastIngest(), std::nullopt);
    EXPECT_EQ(queue->count(), 0u);
}

TEST_F(AnalyticsClientTest, ConcurrentFlushesShareOneUpload) {
    fill(3);
    service->script({{200, R"({"accepted":3,"duplicates":0,"rejected":[]})", {}, /*hang=*/true}});
    auto client = makeClient();
    // This upload hangs in the fake service, which keeps the flush in progress while the second
    // caller arrives.
    auto first = std::async(std::launch::async, [&] { return client->flush(); });
    ASSERT_TRUE(service->waitForRequests(1));
    std::atomic<pid_t> caller{0};
    auto second = std::async(std::launch::async, [&] {
        // Publishes the kernel's thread id, the one used for entries under `/proc/self/task`.
        caller = ::gettid();
        return client->flush();
    });
    while (caller == 0) std::this_thread::yield();
    // Release the upload only once the second caller waits on it; on a loaded machine a
    // late caller would otherwise start a flush of its own after the first one ended.
    const bool parked = waitUntilParked(caller);
    service->release();
    // Checked only after the release. A failed assertion leaves the test at once, and the futures'
    // destructors would then wait for an upload that was still hanging.
    ASSERT_TRUE(parked);
    ASSERT_EQ(first.wait_for(30s), std::future_status::ready);
    ASSERT_EQ(second.wait_for(30s), std::future_status::ready);
    const auto a = first.get();
    EXPECT_EQ(a, (FlushResult{1, Stop::empty()}));
    // The second caller gets the result of the shared upload. A flush of its own would have found
    // an empty queue and reported 0 batches.
    EXPECT_EQ(second.get(), a);
    EXPECT_EQ(service->received().size(), 1u);
}

// Ingest and consent

TEST_F(AnalyticsClientTest, QueuesOnlyTheEventsTheServiceKnows) {
    LogCapture logs;
    auto config = configuration();
    // Set far above the number of events tracked, so no flush starts and empties the queue before
    // it is examined.
    config.flushThreshold = 1000;
    auto client = makeClient(config);
    now = start + 0.25;
    client->track(Ev::SearchUsed{Ev::CountBucket::zero, {}});
    client->track(Ev::RecordingStarted{Ev::Sources::micOnly, true, Ev::RecordingTrigger::shortcut});
    client->track(Ev::AppLaunched{true, std::nullopt, false, std::nullopt});
    // `track()` hands events to a worker, so the queue can be examined only after that worker has
    // caught up.
    client->waitForPendingEvents();
    const auto events = queue->all();
    // Three events were tracked; `SearchUsed` is the one left out.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "recording_started");
    EXPECT_EQ(events[1].name, "app_launched");
    EXPECT_NE(events[0].eventID, events[1].eventID);
    // The time is that of the `track()` call in wire format, taken from the injected clock.
    EXPECT_EQ(events[0].occurredAt, AnalyticsClock::format(start + 0.25));
    EXPECT_EQ(events[0].installID, *client->installID());
    EXPECT_EQ(events[0].sessionID, client->sessionID());
    EXPECT_EQ(events[0].app, (QueuedEvent::App{"1.4.0", "812", "beta"}));
    EXPECT_EQ(events[0].os, (QueuedEvent::OS{"linux", "12.0", "x86_64"}));
    EXPECT_EQ(events[0].deviceClass, "laptop");
    EXPECT_EQ(events[0].locale, "en-US");
    EXPECT_EQ(events[0].properties,
              (Ev(Ev::RecordingStarted{Ev::Sources::micOnly, true, Ev::RecordingTrigger::shortcut})
                   .properties()));
    // Dropping an event the service does not know is routine: no message.
    EXPECT_TRUE(logs.records().empty());
}

TEST_F(AnalyticsClientTest, TheFiftiethEventStartsAFlush) {
    auto client = makeClient();
    for (int i = 0; i < 49; ++i)
        client->track(Ev::RecordingStarted{Ev::Sources::micOnly, false, {}});
    client->waitForPendingEvents();
    // At 49 nothing may have been sent, or the count would be lower. This pins the threshold to
    // the fiftieth event exactly.
    EXPECT_EQ(queue->count(), 49u);
    client->track(Ev::RecordingStarted{Ev::Sources::micOnly, false, {}});
    ASSERT_TRUE(service->waitForRequests(1));
    EXPECT_EQ(service->batchSizes().front(), 50u);
}

TEST_F(AnalyticsClientTest, WithoutConsentNothingIsQueuedAndNoIdentityKept) {
    // Written before the client is built, because the constructor is what acts on a stored
    // refusal: it empties the queue and forgets the stored install id.
    store->setValue("OrvoShareDiagnostics", false);
    store->setValue("OrvoAnalyticsInstallID", std::string(installA));
    fill(2);
    auto client = makeClient();
    EXPECT_FALSE(client->isEnabled());
    EXPECT_EQ(queue->count(), 0u);
    EXPECT_EQ(client->installID(), std::nullopt);
    client->track(Ev::RecordingStarted{Ev::Sources::micOnly, false, {}});
    client->waitForPendingEvents();
    EXPECT_EQ(queue->count(), 0u);
    EXPECT_EQ(client->installID(), std::nullopt);

    const std::string session = client->sessionID();
    client->setEnabled(true);
    EXPECT_EQ(store->value("OrvoShareDiagnostics"), SettingValue(true));
    client->track(Ev::RecordingStarted{Ev::Sources::micOnly, false, {}});
    client->waitForPendingEvents();
    ASSERT_EQ(queue->count(), 1u);
    ASSERT_TRUE(client->installID().has_value());
    // Consent given again starts a new identity; the id stored before the refusal must not come
    // back, or the two periods could be linked.
    EXPECT_NE(*client->installID(), installA);
    // The session id belongs to the running client and is unaffected by switching consent on.
    EXPECT_EQ(client->sessionID(), session);
}

TEST_F(AnalyticsClientTest, WithdrawingConsentEmptiesTheQueueAndItsFile) {
    auto config = configuration();
    config.flushThreshold = 1000;
    auto client = makeClient(config);
    for (int i = 0; i < 3; ++i)
        client->track(Ev::RecordingStarted{Ev::Sources::micOnly, false, {}});
    client->waitForPendingEvents();
    EXPECT_EQ(fileIDs().size(), 3u);
    client->setEnabled(false);
    EXPECT_EQ(queue->count(), 0u);
    // The queue writes its file in the background, so the removal must be awaited before looking
    // for the file.
    queue->waitForWrites();
    EXPECT_FALSE(fs::exists(queueFile));
    EXPECT_EQ(client->installID(), std::nullopt);
    EXPECT_EQ(store->value("OrvoShareDiagnostics"), SettingValue(false));
}

TEST_F(AnalyticsClientTest, EventsTrackedJustBeforeAWithdrawalOrResetAreNeverQueued) {
    auto config = configuration();
    // Above the 1000 events tracked here, so an empty queue can only mean the events were
    // discarded, not sent.
    config.flushThreshold = 100000;
    auto client = makeClient(config);
    // Many events, so that most still wait on the ingest worker when the
    // switch happens.
    for (int i = 0; i < 500; ++i)
        client->track(Ev::RecordingStarted{Ev::Sources::micOnly, false, {}});
    client->setEnabled(false);
    // Switching back on at once is the hard case: a worker that looked only at the present setting
    // would let in events tracked before the withdrawal.
    client->setEnabled(true);
    client->waitForPendingEvents();
    EXPECT_EQ(queue->count(), 0u);
    EXPECT_EQ(client->installID(), std::nullopt);

    const std::string session = client->sessionID();
    for (int i = 0; i < 500; ++i)
        client->track(Ev::RecordingStarted{Ev::Sources::micOnly, false, {}});
    client->resetIdentity();
    client->waitForPendingEvents();
    EXPECT_EQ(queue->count(), 0u);
    EXPECT_EQ(client->installID(), std::nullopt);
    EXPECT_TRUE(client->isEnabled());
    // Unlike a change of consent, a reset also starts a new session.
    EXPECT_NE(client->sessionID(), session);
    EXPECT_TRUE(fileIDs().empty());

    // Afterwards events are taken in again, under a new install id.
    client->track(Ev::RecordingStarted{Ev::Sources::micOnly, false, {}});
    client->waitForPendingEvents();
    EXPECT_EQ(queue->count(), 1u);
    EXPECT_EQ(queue->all()[0].sessionID, client->sessionID());
}

TEST_F(AnalyticsClientTest, AResetOrAWithdrawalClearsTheBackOff) {
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "reset" : "withdrawal");
        service = std::make_unique<FakeService>();
        // No time passes in this test, so a wait that survived would make the second flush return
        // `waiting`.
        fill(1);
        service->script({{503}});
        auto client = makeClient();
        EXPECT_EQ(withDeadline([&] { return client->flush(); }).stop.kind, Stop::Kind::backoff);
        if (reset) {
            client->resetIdentity();
        } else {
            client->setEnabled(false);
            client->setEnabled(true);
        }
        // Uses the other install so that a leftover first event would need a request of its own
        // and make the count 2. The expected 1 thus also shows that the queue was emptied.
        fill(1, installB);
        EXPECT_EQ(withDeadline([&] { return client->flush(); }), (FlushResult{1, Stop::empty()}));
    }
}

// Timer and quit

TEST_F(AnalyticsClientTest, TheTimerFlushesOnceAMinute) {
    fill(2);
    auto client = makeClient();
    client->start();
    // A second start must not add a second timer; the sleeper count below would then be 2.
    client->start();
    ASSERT_TRUE(clock->waitForSleepers(1));
    EXPECT_EQ(clock->sleeperCount(), 1u);
    clock->advance(59);
    EXPECT_TRUE(service->received().empty());
    clock->advance(1);
    ASSERT_TRUE(service->waitForRequests(1));
    fill(1, installA, "more");
    // The timer has to be asleep again before the clock moves, otherwise this minute would pass
    // before its next sleep had begun.
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(60);
    ASSERT_TRUE(service->waitForRequests(2));
    client->stop();
    // Once `stop()` has returned, no timer is left waiting on the clock.
    EXPECT_EQ(clock->sleeperCount(), 0u);
}

TEST_F(AnalyticsClientTest, TheQuitFlushAbandonsAnUnansweredRequestAfterItsTimeOut) {
    fill(3);
    service->script({{200, "", {}, /*hang=*/true}});
    auto client = makeClient();
    std::atomic<bool> returned{false};
    // Runs on its own thread because `flushBeforeQuit` blocks until the test moves the clock.
    auto quitting = std::async(std::launch::async, [&] {
        client->flushBeforeQuit(1);
        returned = true;
    });
    ASSERT_TRUE(service->waitForRequests(1));
    // Both conditions matter: the request is on its way and the time-out is counting. Advancing
    // earlier would not count towards the time-out.
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(0.999);
    EXPECT_FALSE(returned.load());
    clock->advance(0.001);
    ASSERT_EQ(quitting.wait_for(30s), std::future_status::ready);
    // Without an answer the client cannot know whether the events arrived, so they stay in the
    // file and in memory for the next run.
    EXPECT_EQ(fileIDs(), (std::vector<std::string>{"e0", "e1", "e2"}));
    EXPECT_EQ(queue->count(), 3u);
}

TEST_F(AnalyticsClientTest, TheQuitFlushOnTheSystemClockEndsAfterAboutASecond) {
    fill(1);
    service->script({{200, "", {}, /*hang=*/true}});
    // Built by hand because `makeClient` always passes the manual clock; here the jitter and clock
    // arguments are left at their defaults.
    auto client = std::make_unique<AnalyticsClient>(
        configuration(), AnalyticsPreferences(store), queue,
        AnalyticsContext("1.4.0", "812", "beta", "12.0", "x86_64", "laptop", "en-US"),
        [](bool, std::stop_token) { return std::optional<std::string>("token"); },
        [this] { return now.load(); });
    const auto began = std::chrono::steady_clock::now();
    withDeadline([&] { client->flushBeforeQuit(1); });
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // The lower bound of 0.9 leaves some room below the one second asked for. Above, only the
    // limit of `withDeadline` applies, so a slow machine does not fail the test.
    EXPECT_GE(elapsed, 0.9);
    EXPECT_EQ(fileIDs(), (std::vector<std::string>{"e0"}));
}

TEST_F(AnalyticsClientTest, TheQuitFlushReturnsAsSoonAsTheUploadEnds) {
    fill(3);
    auto client = makeClient();
    // The manual clock is never advanced, so the time-out cannot expire. Returning at all proves
    // that the end of the upload wakes the caller.
    withDeadline([&] { client->flushBeforeQuit(1); });
    EXPECT_TRUE(fileIDs().empty());
    EXPECT_EQ(service->received().size(), 1u);
}

TEST(AnalyticsClientConfigurationTest, AppendsTheEndpointPath) {
    EXPECT_EQ(AnalyticsClient::Configuration("https://edge.example").endpoint,
              "https://edge.example/v1/analytics/events");
    // A base that ends in a slash must not produce a double slash in the endpoint.
    EXPECT_EQ(AnalyticsClient::Configuration("https://edge.example/base/").endpoint,
              "https://edge.example/base/v1/analytics/events");
    const AnalyticsClient::Configuration c("https://edge.example");
    EXPECT_EQ(c.flushInterval, 60);
    EXPECT_EQ(c.flushThreshold, 50u);
    EXPECT_EQ(c.maxBatchEvents, 50u);
    EXPECT_EQ(c.maxBodyBytes, 262144u);
    EXPECT_EQ(c.maxEventAge, 604800);
    EXPECT_EQ(c.requestTimeout, 20);
    // Repeated because the factor varies from call to call; one draw would say little about the
    // bounds. The assertions stop at the first value outside them.
    for (int i = 0; i < 1000; ++i) {
        const double j = AnalyticsClient::defaultJitter();
        ASSERT_GE(j, 0.8);
        ASSERT_LE(j, 1.2);
    }
}

}  // namespace
}  // namespace OrvoAnalytics
