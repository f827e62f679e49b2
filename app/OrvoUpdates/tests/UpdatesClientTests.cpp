/*
 * Runs UpdatesClient over real HTTP exchanges with a loopback service that answers from a script,
 * and compares the value or UpdatesCheckError that comes back with the expected one. A test
 * scripts the service, starts a call and, in most cases, lets the fixture's executor run the
 * returned task to its end. The table tests then read the recorded requests to check what was sent
 * and how often. Log capture spans each test, so teardown can fail one that logged the signed
 * link's secret.
 */
#include "OrvoUpdates/UpdatesAPI.h"

#include "UpdatesServiceFake.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include "testing/LogCapture.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

using namespace OrvoUpdates;
using OrvoUI::Model::UpdateChannel;
using OrvoUpdates::testing::jsonAnswer;
using OrvoUpdates::testing::ScriptedAnswer;
using OrvoUpdates::testing::UpdatesServiceFake;
using Case = UpdatesCheckError::Case;

namespace {

// Gives the client a fixed verdict on the connection, so the offline cases don't depend on the
// state of the machine running them.
class FixedNetworkPath final : public NetworkPath {
  public:
    explicit FixedNetworkPath(bool offline) : offline_(offline) {}
    bool reportsNoConnection() const override { return offline_; }

  private:
    bool offline_;
};

// Forms the query of the signed link below and is what teardown searches the log for, so it must
// stay a literal part of that link.
constexpr const char* signedSecret = "sig=s3cr3t-signature";

class UpdatesClientTest : public ::testing::Test {
  protected:
    UpdatesClient client(std::string edge, bool offlinePath = false, double timeout = 5) {
        return UpdatesClient(std::move(edge), executor, nullptr,
                             std::make_shared<FixedNetworkPath>(offlinePath), timeout);
    }

    // The outcome of a call: the value, or the error's case and status.
    template <class T>
    std::variant<T, UpdatesCheckError> outcome(QCoro::Task<T> task) {
        // Turns only UpdatesCheckError into a value. Any other exception, such as
        // DownloadLinkRefused, passes through and fails the test, which is why the origin test
        // runs its task directly.
        try {
            return executor.runUntilDone(std::move(task));
        } catch (const UpdatesCheckError& error) {
            return error;
        }
    }

    // Runs before the fixture's members are destroyed, so it covers what was logged up to the end
    // of the test body.
    void TearDown() override {
        for (const auto& record : logs.records()) {
            EXPECT_EQ(record.message.find(signedSecret), std::string::npos) << record.message;
        }
    }

    // Declared first, so it is constructed before the executor and the service and destroyed after
    // them.
    platform::testing::LogCapture logs;
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    UpdatesServiceFake service;
};

using CheckOutcome = std::variant<UpdatesResponse, UpdatesCheckError>;

// Leaves every field but version and build at its default, so comparing with it also checks that
// fields absent from the JSON stay at their defaults.
UpdatesResponse::Release releaseOf(std::int64_t build) {
    UpdatesResponse::Release release;
    release.version = "1.5.0";
    release.build = build;
    return release;
}

TEST_F(UpdatesClientTest, CheckAnswersAndStatuses) {
    // The last row is valid JSON, since trailing spaces are allowed: 26 bytes of object plus
    // maxBodyBytes spaces exceed the limit by 26, so length alone makes it unreadable. In the
    // "size as text" row, one field of the wrong type spoils the whole answer.
    const struct {
        const char* name;
        ScriptedAnswer answer;
        CheckOutcome expected;
    } cases[] = {
        {"available",
         jsonAnswer(R"({"update_available":true,"latest":{"version":"1.5.0","build":52}})"),
         UpdatesResponse{true, releaseOf(52)}},
        {"no latest", jsonAnswer(R"({"update_available":true})"),
         UpdatesResponse{true, std::nullopt}},
        {"null latest", jsonAnswer(R"({"update_available":true,"latest":null})"),
         UpdatesResponse{true, std::nullopt}},
        {"missing verdict", jsonAnswer(R"({"latest":null})"), UpdatesCheckError(Case::unreadable)},
        {"size as text",
         jsonAnswer(R"({"update_available":true,"latest":{"version":"1","build":2,"size":"9"}})"),
         UpdatesCheckError(Case::unreadable)},
        {"not JSON", jsonAnswer("<html>"), UpdatesCheckError(Case::unreadable)},
        {"204 empty", ScriptedAnswer{204, "", {}, false}, UpdatesCheckError(Case::unreadable)},
        {"404", jsonAnswer("{}", 404), UpdatesCheckError(Case::notOffered)},
        {"429", jsonAnswer("{}", 429), UpdatesCheckError(Case::rateLimited)},
        {"503", jsonAnswer("{}", 503), UpdatesCheckError::serverTrouble(503)},
        {"401", jsonAnswer("{}", 401), UpdatesCheckError::unexpectedStatus(401)},
        {"too large",
         jsonAnswer(R"({"update_available":false})" +
                    std::string(UpdatesClient::maxBodyBytes, ' ')),
         UpdatesCheckError(Case::unreadable)},
    };
    // The doubled trailing slash must collapse when the path is joined. The fake's route pattern
    // would match extra slashes too, so only the exact target compared below catches them.
    auto updates = client(service.edgeURL("/edge//"));
    for (const auto& c : cases) {
        // Replaces the previous script. A lone answer stays in the queue, so a repeated request
        // would get it again and show up in the count below.
        service.scriptCheck({c.answer});
        EXPECT_EQ(outcome(updates.latest(UpdateChannel::beta, 41)), c.expected) << c.name;
    }
    EXPECT_EQ(UpdatesCheckError::unexpectedStatus(401).message(),
              "The update service answered with an error (HTTP 401).");

    const auto requests = service.requests();
    // One request per case means that no status is retried, not even 429 or 503.
    ASSERT_EQ(requests.size(), std::size(cases));
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, "/edge/v1/app/updates?channel=beta&build=41");
        EXPECT_EQ(request.header("Accept"), "application/json");
        EXPECT_EQ(request.header("Authorization"), std::nullopt);
        EXPECT_EQ(request.header("Cookie"), std::nullopt);
    }
}

TEST_F(UpdatesClientTest, SignedDownloadReadsOnlyAnHttpsRedirect) {
    const std::string signedURL =
        std::string("https://cdn.example.com/orvo-42.zip?") + signedSecret;
    using Outcome = std::variant<std::string, UpdatesCheckError>;
    // Without a location the header is left out altogether, which differs from sending an empty
    // one.
    auto redirect = [](int status, std::optional<std::string> location) {
        ScriptedAnswer answer{status, "", {}, false};
        if (location) answer.headers.emplace_back("Location", *location);
        return answer;
    };
    const struct {
        const char* name;
        ScriptedAnswer answer;
        Outcome expected;
    } cases[] = {
        {"307 https", redirect(307, signedURL), signedURL},
        {"302 https", redirect(302, signedURL), signedURL},
        {"302 http", redirect(302, "http://cdn.example.com/x"),
         UpdatesCheckError::unexpectedStatus(302)},
        {"302 upper-case scheme", redirect(302, "HTTPS://cdn.example.com/x"),
         UpdatesCheckError::unexpectedStatus(302)},
        {"302 relative", redirect(302, "/elsewhere"), UpdatesCheckError::unexpectedStatus(302)},
        {"302 no location", redirect(302, std::nullopt), UpdatesCheckError::unexpectedStatus(302)},
        {"301 https", redirect(301, signedURL), UpdatesCheckError::unexpectedStatus(301)},
        {"200", redirect(200, std::nullopt), UpdatesCheckError::unexpectedStatus(200)},
        {"401", redirect(401, std::nullopt), UpdatesCheckError(Case::signInRequired)},
        {"403", redirect(403, std::nullopt), UpdatesCheckError(Case::signInRequired)},
        {"404", redirect(404, std::nullopt), UpdatesCheckError(Case::notOffered)},
        {"503", redirect(503, std::nullopt), UpdatesCheckError::serverTrouble(503)},
    };
    auto updates = client(service.edgeURL());
    for (const auto& c : cases) {
        service.scriptRelease({c.answer});
        EXPECT_EQ(outcome(updates.signedDownloadURL(service.releaseURL(), "t")), c.expected)
            << c.name;
    }
    EXPECT_EQ(UpdatesCheckError::unexpectedStatus(302).message(),
              "The update service answered with an error (HTTP 302).");
    EXPECT_EQ(UpdatesCheckError(Case::signInRequired).message(),
              "Sign in to Orvo to install updates.");

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (const auto& request : requests) {
        // HEAD asks for the redirect's headers without fetching a body.
        EXPECT_EQ(request.method, "HEAD");
        EXPECT_EQ(request.path, "/releases/orvo-42.zip");
        EXPECT_EQ(request.header("Authorization"), "Bearer t");
    }
}

// An origin is scheme, host and port together. The first three URLs each differ from the service
// in just one of these, and the last two have no origin to compare.
TEST_F(UpdatesClientTest, ATokenNeverLeavesTheServiceOrigin) {
    // Both servers listen at once on the same address, so their ports must differ.
    UpdatesServiceFake other;
    auto updates = client(service.edgeURL());
    const std::string sameHostOtherPort = other.releaseURL();
    const std::string otherHost =
        "http://localhost:" + std::to_string(service.loopback().port()) + "/releases/orvo-42.zip";
    const std::string otherScheme =
        "https://127.0.0.1:" + std::to_string(service.loopback().port()) + "/releases/orvo-42.zip";
    for (const std::string& url :
         {sameHostOtherPort, otherHost, otherScheme, std::string("not a url"), std::string()}) {
        EXPECT_FALSE(updates.acceptsDownloadURL(url)) << url;
        EXPECT_THROW(executor.runUntilDone(updates.signedDownloadURL(url, "t")),
                     DownloadLinkRefused)
            << url;
    }
    // Zero on both servers shows that the refusal comes before anything is sent, not after a
    // failed exchange.
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_EQ(other.requestCount(), 0u);
    // Without this, a client that refused every URL would pass the checks above.
    EXPECT_TRUE(updates.acceptsDownloadURL(service.releaseURL()));
}

TEST_F(UpdatesClientTest, TransportFailures) {
    // Nothing listens on port 1 of the loopback.
    EXPECT_EQ(outcome(client("http://127.0.0.1:1/").latest(UpdateChannel::dev, 1)),
              CheckOutcome(UpdatesCheckError(Case::unreachable)));
    // The same refused connection as above; only the path's verdict turns unreachable into
    // offline. The temporary client lives until the full expression ends, so it outlasts the task
    // that outcome runs.
    EXPECT_EQ(outcome(client("http://127.0.0.1:1/", true).latest(UpdateChannel::dev, 1)),
              CheckOutcome(UpdatesCheckError(Case::offline)));
    // The link shares the edge's origin, so it passes the origin check and gets as far as the
    // connection.
    EXPECT_EQ(outcome(client("http://127.0.0.1:1/", true)
                          .signedDownloadURL("http://127.0.0.1:1/releases/x", "t")),
              (std::variant<std::string, UpdatesCheckError>(UpdatesCheckError(Case::offline))));

    // The answer is held until release, so the 0.3 time-out must end the call.
    service.scriptCheck({ScriptedAnswer{200, "{}", {}, true}});
    EXPECT_EQ(outcome(client(service.edgeURL(), false, 0.3).latest(UpdateChannel::dev, 1)),
              CheckOutcome(UpdatesCheckError(Case::unreachable)));
    service.loopback().release();

    // Declared before the server that uses its certificate files, so the folder is removed only
    // after that server is gone.
    platform::testing::TemporaryFolder folder("orvo-updates-tls");
    UpdatesServiceFake secure(platform::http::testing::makeSelfSignedCertificate(folder.path()));
    secure.scriptCheck({jsonAnswer(R"({"update_available":false})")});
    // Over plain HTTP no certificate would be presented, and the check below would prove nothing.
    ASSERT_EQ(secure.edgeURL().rfind("https://", 0), 0u);
    // The path claims to be offline here, yet the certificate error must win over that verdict.
    EXPECT_EQ(outcome(client(secure.edgeURL(), true).latest(UpdateChannel::dev, 1)),
              CheckOutcome(UpdatesCheckError(Case::untrustedCertificate)));
}

// What a quit does while the service holds the check: the app's executor
// goes away, and its stop token ends the exchange long before the
// request's own time-out would, so the process can end.
TEST_F(UpdatesClientTest, GoingAwayStopsACheckTheServiceHolds) {
    service.scriptCheck({ScriptedAnswer{200, "{}", {}, true}});
    // Separate from the fixture's executor because this test has to destroy it in the middle of a
    // request.
    auto owned = std::make_unique<OrvoRuntime::ManualMainExecutor>(
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate);
    // The time-out of 600 far exceeds the 20-second wait below, so an exchange that ends in time
    // can't owe it to the time-out.
    UpdatesClient updates(service.edgeURL(), *owned, nullptr,
                          std::make_shared<FixedNetworkPath>(false), 600);
    auto check = updates.latest(UpdateChannel::dev, 1);
    // The exchange must have reached the service before the executor goes away, or there would be
    // nothing held to stop.
    ASSERT_TRUE(service.waitForRequests(1));

    // Destroying it on another thread keeps a blocked destructor from hanging the test before it
    // can release the service.
    auto gone = std::async(std::launch::async, [&owned] { owned.reset(); });
    // Read before the release below, so an executor that gets free only through that release still
    // counts as a failure.
    const bool ended = gone.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Lets a held exchange finish, so that a failing run still ends.
    service.loopback().release();
    gone.wait();
    EXPECT_TRUE(ended) << "the executor waited for the held exchange";
}

}  // namespace
