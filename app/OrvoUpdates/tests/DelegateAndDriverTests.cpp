/*
 * Calls the update engine's delegate and user driver directly, as the engine would during an
 * install, and watches what that does to the updater's status and to the download request. The
 * fixture first takes a real `FeedAppUpdater` through a check, a signed link and the start of an
 * install, against a fake service and a scripted engine, and then picks up the two objects the
 * updater gave that engine. The tests hold them by shared pointers, so they can outlive the
 * updater, which the last test relies on.
 */
#include "OrvoUpdates/FeedAppUpdater.h"
#include "OrvoUpdates/UpdateEngine.h"

#include "ScriptedUpdateEngine.h"
#include "UpdaterTestSupport.h"
#include "UpdatesServiceFake.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include "Crypto/Crypto.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

using namespace OrvoUpdates;
using OrvoUI::Model::AppUpdateStatus;
using OrvoUI::Model::InstallPhase;
using OrvoUpdates::testing::EngineScript;
using OrvoUpdates::testing::jsonAnswer;
using OrvoUpdates::testing::ScriptedAnswer;

namespace {

// Part of the signed link's query, distinctive enough that a log line holding it shows the link
// was logged.
constexpr const char* driverSecretQuery = "sig=driver-s3cr3t";

// An updater in the middle of an install: the scripted engine holds the
// delegate and the driver the updater made, and the signed link of build 42
// is prepared.
class DelegateAndDriverTest : public ::testing::Test {
  protected:
    // The order matters: the check must have found build 42, above the running 41, before an
    // install can start, and each answer is scripted before the call that requests it. Each step
    // is settled before the next one begins.
    void SetUp() override {
        FeedAppUpdater::Dependencies dependencies;
        dependencies.networkPath = std::make_shared<OrvoUpdates::testing::OnlineNetworkPath>();
        dependencies.makeEngine = OrvoUpdates::testing::scriptedEngines(engine);
        // A fixed clock keeps the tests independent of the time they run at.
        dependencies.now = [] { return 1'791'878'400.0; };
        dependencies.system = [] { return SystemVersion{15, 0, 0}; };
        dependencies.requestTimeout = 5;
        updater = std::make_unique<FeedAppUpdater>(
            executor, service.edgeURL(),
            AppBundle{{{"CFBundleShortVersionString", std::string("1.4.0")},
                       {"CFBundleVersion", std::string("41")},
                       {"OrvoChannel", std::string("beta")},
                       {"OrvoUpdatesPublicKey",
                        platform::crypto::base64(std::vector<std::uint8_t>(32, 1))}},
                      "/opt/Orvo.app"},
            std::make_shared<OrvoUI::Model::MemorySettings>(), std::move(dependencies));
        service.scriptCheck({jsonAnswer(R"({"update_available":true,"latest":{"version":"1.5.0",)"
                                        R"("build":42,"url":")" +
                                        service.releaseURL() + "\"}}")});
        updater->checkForUpdates();
        settleDriverTest();
        service.scriptRelease({ScriptedAnswer{307, "", {{"Location", signedURL}}, false}});
        // Set before the install, whose release request needs the token.
        updater->setDownloadAuthorization(
            []() -> QCoro::Task<std::optional<std::string>> { co_return "token"; });
        updater->installUpdate();
        settleDriverTest();
        // A failed assertion here ends SetUp, and the test body is then skipped, so no test runs
        // with the delegate and driver still null.
        ASSERT_EQ(engine->userChecks, 1);
        ASSERT_EQ(updater->signedDownload()->url, signedURL);
        delegate = engine->parties.delegate;
        driver = engine->parties.userDriver;
    }

    // Runs after each test, so every path driven here is also searched for a logged link.
    void TearDown() override {
        OrvoUpdates::testing::expectNoLogLineHolds(logs, driverSecretQuery);
    }

    void settleDriverTest() { OrvoUpdates::testing::settleUpdates(executor); }

    // The version "1.5.0-feed" differs from the service's "1.5.0", and the URL from the signed
    // link, so a test can tell which source a value came from.
    static FeedItem itemOf(const std::string& build) {
        FeedItem item;
        item.buildText = build;
        item.displayVersion = "1.5.0-feed";
        item.url = "https://cdn.example.com/feed-" + build + ".zip";
        item.signature = "c2ln";
        return item;
    }

    std::optional<double> progress() const { return updater->status().progress; }

    // Members are destroyed in reverse order: the log capture covers the whole life of the others,
    // and the executor and the service outlive the updater that uses them.
    platform::testing::LogCapture logs;
    OrvoRuntime::ManualMainExecutor executor;
    OrvoUpdates::testing::UpdatesServiceFake service;
    std::shared_ptr<EngineScript> engine = std::make_shared<EngineScript>();
    std::unique_ptr<FeedAppUpdater> updater;
    std::shared_ptr<FeedUpdaterDelegate> delegate;
    std::shared_ptr<InPlaceUserDriver> driver;
    const std::string signedURL =
        std::string("https://cdn.example.com/orvo-42.zip?") + driverSecretQuery;
};

// Walks through one install in the engine's order: found, download, extraction, ready. Each new
// phase starts without a progress value.
TEST_F(DelegateAndDriverTest, ProgressIsTheShareReceivedOfTheAnnouncedLength) {
    const auto started =
        AppUpdateStatus::installing("1.5.0", InstallPhase::downloading, std::nullopt);
    EXPECT_EQ(updater->status(), started);
    // The version of the install the updater started stays.
    EXPECT_EQ(driver->showUpdateFound(itemOf("42")), UpdateChoice::install);
    EXPECT_EQ(updater->status(), started);
    // In the updating state no install has set a version yet, so the one of the feed's item is
    // taken.
    updater->setStatus(AppUpdateStatus::updating("1.5.0"));
    EXPECT_EQ(driver->showUpdateFound(itemOf("42")), UpdateChoice::install);
    EXPECT_EQ(updater->status(),
              AppUpdateStatus::installing("1.5.0-feed", InstallPhase::downloading, std::nullopt));
    updater->setStatus(started);

    driver->showDownloadInitiated();
    // An announced length of 0 gives no share to compute, so progress stays empty whatever
    // arrives.
    driver->showDownloadDidReceiveExpectedContentLength(0);
    driver->showDownloadDidReceiveData(500);
    EXPECT_EQ(progress(), std::nullopt);

    // A new download must clear the 500 bytes counted before; otherwise the first 250 of 1000
    // would show as 0.75.
    driver->showDownloadInitiated();
    EXPECT_EQ(driver->received(), 0u);
    // A row with a length announces it, the others deliver data, and the bytes add up: 250 of 1000
    // is 0.25, 500 is 0.5. The next 1000 make 1500, more than announced, and the share is held at
    // 1 there and after.
    const struct {
        std::optional<std::uint64_t> expected;
        std::uint64_t data;
        double progress;
    } steps[] = {{1000, 0, 0},
                 {std::nullopt, 250, 0.25},
                 {std::nullopt, 250, 0.5},
                 {std::nullopt, 1000, 1},
                 {std::nullopt, 10, 1}};
    for (const auto& step : steps) {
        if (step.expected) {
            driver->showDownloadDidReceiveExpectedContentLength(*step.expected);
        } else {
            driver->showDownloadDidReceiveData(step.data);
        }
        EXPECT_EQ(updater->status(),
                  AppUpdateStatus::installing("1.5.0", InstallPhase::downloading, step.progress));
    }

    driver->showDownloadDidStartExtractingUpdate();
    EXPECT_EQ(updater->status(),
              AppUpdateStatus::installing("1.5.0", InstallPhase::extracting, std::nullopt));
    // Extraction reports a finished share, which is passed on as it is.
    driver->showExtractionReceivedProgress(0.4);
    EXPECT_EQ(updater->status(),
              AppUpdateStatus::installing("1.5.0", InstallPhase::extracting, 0.4));
    EXPECT_EQ(driver->showReadyToInstallAndRelaunch(), UpdateChoice::install);
    EXPECT_EQ(updater->status(),
              AppUpdateStatus::installing("1.5.0", InstallPhase::installing, std::nullopt));
}

// The driver's calls may move only an install that is under way. A late one must not hide a
// failure's sentence or turn a check into an install, so the whole sequence is played against both
// states.
TEST_F(DelegateAndDriverTest, ProgressWhileCheckingOrFailedChangesNothing) {
    for (const auto& status : {AppUpdateStatus::checking(),
                               AppUpdateStatus::failed("The update couldn’t be installed: x")}) {
        updater->setStatus(status);
        driver->showDownloadInitiated();
        driver->showDownloadDidReceiveExpectedContentLength(1000);
        driver->showDownloadDidReceiveData(250);
        driver->showDownloadDidStartExtractingUpdate();
        driver->showExtractionReceivedProgress(0.5);
        driver->showReadyToInstallAndRelaunch();
        driver->showInstallingUpdate();
        EXPECT_EQ(updater->status(), status);
    }
}

// The item's build is compared as a number, so "+42" also matches the prepared build 42. "4x2" and
// an empty text do not read as numbers, and 43 is another build; these keep the feed's own URL.
TEST_F(DelegateAndDriverTest, TheSignedLinkReplacesOnlyTheDownloadOfItsBuild) {
    const struct {
        const char* build;
        bool signedLink;
    } cases[] = {{"42", true}, {"+42", true}, {"43", false}, {"4x2", false}, {"", false}};
    for (const auto& c : cases) {
        const FeedItem item = itemOf(c.build);
        platform::http::Request request;
        request.url = item.url;
        delegate->willDownloadUpdate(item, request);
        EXPECT_EQ(request.url, c.signedLink ? signedURL : item.url) << c.build;
        // The access token is only for the service and must not travel with the download.
        EXPECT_TRUE(request.headers.empty());
        EXPECT_FALSE(request.bearerToken);
    }
}

// Scheduled checks and probes are refused with an error, and the permission answers decline
// automatic checks and the system profile.
TEST_F(DelegateAndDriverTest, OnlyUserChecksMayRunAndNoUpdateMeansUpToDate) {
    EXPECT_EQ(delegate->mayPerformUpdateCheck(UpdateCheckKind::userInitiated), std::nullopt);
    for (const auto kind : {UpdateCheckKind::scheduled, UpdateCheckKind::probe}) {
        EXPECT_EQ(
            delegate->mayPerformUpdateCheck(kind),
            (UpdateEngineError{"OrvoUpdater", 5000, "Orvo checks for updates only when asked."}));
    }
    EXPECT_FALSE(delegate->shouldPromptForPermissionToCheck());
    const auto permission = driver->showUpdatePermissionRequest();
    EXPECT_FALSE(permission.automaticChecks);
    EXPECT_FALSE(permission.sendSystemProfile);

    const auto started = updater->status();
    // An install already started keeps its version; from the updating state, the same call starts
    // one with the feed's version.
    delegate->didFindValidUpdate(itemOf("42"));
    EXPECT_EQ(updater->status(), started);
    updater->setStatus(AppUpdateStatus::updating("1.5.0"));
    delegate->didFindValidUpdate(itemOf("42"));
    EXPECT_EQ(updater->status(),
              AppUpdateStatus::installing("1.5.0-feed", InstallPhase::downloading, std::nullopt));
    delegate->didNotFindUpdate();
    EXPECT_EQ(updater->status(), AppUpdateStatus::upToDate());
    EXPECT_EQ(updater->serverStatus(), AppUpdateStatus::upToDate());
    // The engine reports a cycle without an update as an error, which must not turn the up-to-date
    // status into a failure.
    delegate->didFinishUpdateCycle(UpdateEngineError{"OrvoUpdater", 1001, "No update was found."});
    EXPECT_EQ(updater->status(), AppUpdateStatus::upToDate());
}

// The delegate and driver outlive the updater here and must cope without it. Their fixed answers
// stay the same, while whatever needs the updater becomes empty or does nothing.
TEST_F(DelegateAndDriverTest, WithTheUpdaterGoneOnlyTheAnswersRemain) {
    updater.reset();
    EXPECT_EQ(delegate->feedURL(), std::nullopt);
    EXPECT_EQ(driver->showUpdateFound(itemOf("42")), UpdateChoice::install);
    EXPECT_EQ(driver->showReadyToInstallAndRelaunch(), UpdateChoice::install);
    EXPECT_FALSE(driver->showUpdatePermissionRequest().automaticChecks);
    platform::http::Request request;
    request.url = "https://cdn.example.com/feed-42.zip";
    delegate->willDownloadUpdate(itemOf("42"), request);
    // The same build got the signed link while the updater lived; now the feed's URL stays.
    EXPECT_EQ(request.url, "https://cdn.example.com/feed-42.zip");
    // Nothing is left to observe from here on; the calls only have to return without touching the
    // destroyed updater.
    driver->showDownloadInitiated();
    driver->showDownloadDidReceiveExpectedContentLength(10);
    driver->showDownloadDidReceiveData(5);
    delegate->didFindValidUpdate(itemOf("42"));
    delegate->didNotFindUpdate();
    delegate->didFinishUpdateCycle(std::nullopt);
}

}  // namespace
