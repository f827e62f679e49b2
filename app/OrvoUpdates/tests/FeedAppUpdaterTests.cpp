/*
 * Drives FeedAppUpdater against a loopback service, a scripted engine and an executor whose work
 * waits until the test releases it. An install goes from an available status through the download
 * token and a HEAD request, whose redirect carries the signed link, to a user check of the engine,
 * which reports back through its delegate. Answers must be scripted before settle() runs the
 * pending work, and whatever holds before settle() happened inside the call itself. Settings,
 * clock and engine script belong to the fixture and are shared by the updaters a test makes.
 */
#include "OrvoUpdates/FeedAppUpdater.h"

#include "ScriptedUpdateEngine.h"
#include "UpdaterTestSupport.h"
#include "UpdatesServiceFake.h"

#include "OrvoUI/Model/ContractKit/ChangeCounter.h"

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
using Topic = OrvoUI::Model::AppUpdater::Topic;

namespace OrvoUI::Model {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// AppUpdateStatus and not in the unnamed one below. With it a failed comparison prints the kind's
// number and the text.
void PrintTo(const AppUpdateStatus& status, std::ostream* out) {
    *out << static_cast<int>(status.kind) << " \"" << status.text() << "\"";
}
}  // namespace OrvoUI::Model

namespace {

constexpr const char* secretQuery = "sig=updater-s3cr3t";
constexpr const char* missingLink =
    "The update\u2019s download link is missing. Check for updates again.";
constexpr const char* signIn = "Sign in to Orvo to install updates.";
constexpr const char* cannotStart =
    "The updater couldn\u2019t start. Try again after reopening Orvo.";

// Two entries decide whether this build may install: without the public key, or with a location
// such as /usr/local, updates are still found but not installed. The build is the string "41" here
// and the number 41 in currentBuild(), so the offered build 42 is newer.
AppBundle installableAppBundle() {
    return AppBundle{
        {{"CFBundleShortVersionString", std::string("1.4.0")},
         {"CFBundleVersion", std::string("41")},
         {"OrvoChannel", std::string("beta")},
         {"OrvoUpdatesPublicKey", platform::crypto::base64(std::vector<std::uint8_t>(32, 1))}},
        "/opt/Orvo.app"};
}

// The coroutine reads the token out of the lambda object, not out of its own frame, so the token
// lives as long as the function that holds it. No token and an empty token are different inputs,
// and both are tested.
FeedAppUpdater::DownloadAuthorization tokenOf(std::optional<std::string> token) {
    return [token]() -> QCoro::Task<std::optional<std::string>> { co_return token; };
}

class FeedAppUpdaterTest : public ::testing::Test {
  protected:
    // A second call within a test acts as a restart: the new updater gets the same settings,
    // service and engine script. Its status changes are not recorded in `statuses`, because SetUp
    // connects the first updater alone.
    std::unique_ptr<FeedAppUpdater> makeUpdater(AppBundle bundle = installableAppBundle()) {
        FeedAppUpdater::Dependencies dependencies;
        dependencies.networkPath = std::make_shared<OrvoUpdates::testing::OnlineNetworkPath>();
        dependencies.makeEngine = OrvoUpdates::testing::scriptedEngines(engine);
        // Reads the member at the moment of the call, so a test moves time for an existing updater
        // by adding to `clock`.
        dependencies.now = [this] { return clock; };
        dependencies.system = [] { return SystemVersion{15, 0, 0}; };
        dependencies.requestTimeout = 5;
        return std::make_unique<FeedAppUpdater>(executor, service.edgeURL(), std::move(bundle),
                                                settings, std::move(dependencies));
    }

    void SetUp() override {
        updater = makeUpdater();
        // The signal names a topic and carries no value, so the status is read back while the
        // signal is being delivered. That keeps short-lived ones such as `checking` in the record.
        QObject::connect(updater.get(), &FeedAppUpdater::changed, [this](Topic topic) {
            if (topic == Topic::status) statuses.push_back(updater->status());
        });
    }

    // Runs after each test, a failed one included, so a log line that quotes the signed link is
    // caught wherever it was written.
    void TearDown() override { OrvoUpdates::testing::expectNoLogLineHolds(logs, secretQuery); }

    void settle() { OrvoUpdates::testing::settleUpdates(executor); }

    // The host differs from the service's on purpose: the same-origin rule binds the link in the
    // offer, not the redirect that the service answers with.
    std::string signedURL() const {
        return std::string("https://cdn.example.com/orvo-42.zip?") + secretQuery;
    }

    static ScriptedAnswer offer(const std::optional<std::string>& url) {
        // The object stays open so that the url can be appended; the closing "}}" ends both it and
        // the outer one. Without a url the `latest` object is {"version":"1.5.0","build":42}. The
        // url is pasted in unescaped, so it must hold no quote or backslash.
        std::string release = R"({"version":"1.5.0","build":42)";
        if (url) release += R"(,"url":")" + *url + "\"";
        return jsonAnswer(R"({"update_available":true,"latest":)" + release + "}}");
    }

    // A user check that finds build 42 offered at `url`.
    void findUpdate(const std::optional<std::string>& url) {
        service.scriptCheck({offer(url)});
        updater->checkForUpdates();
        settle();
        // A fatal assertion leaves this helper, not the test that called it, so after a failure
        // here the test's later expectations fail as well.
        ASSERT_EQ(updater->status(), AppUpdateStatus::available("1.5.0", 42));
    }
    void findUpdate() { findUpdate(service.releaseURL()); }

    // Installs up to the engine's user check, the HEAD answered `redirect`.
    void installWithSignedLink() {
        // The updater has to be at an available status by now, or the install ends before the
        // HEAD. The Location value is what signedDownload() returns afterwards.
        service.scriptRelease({ScriptedAnswer{307, "", {{"Location", signedURL()}}, false}});
        updater->setDownloadAuthorization(tokenOf("t"));
        updater->installUpdate();
        settle();
    }

    // Counts from the start of the test, as the service's record is not cleared between steps.
    // Each comparison adds 0 or 1.
    std::size_t requestsOf(const std::string& method) const {
        std::size_t count = 0;
        for (const auto& request : service.requests()) count += request.method == method;
        return count;
    }

    platform::testing::LogCapture logs;
    OrvoRuntime::ManualMainExecutor executor;
    OrvoUpdates::testing::UpdatesServiceFake service;
    // Held by the fixture as well as by the updater, so the stored check time survives the updater
    // and can be read by the next one.
    std::shared_ptr<OrvoUI::Model::MemorySettings> settings =
        std::make_shared<OrvoUI::Model::MemorySettings>();
    // Works in both directions: tests set failingStarts, canCheck and inSession to steer the
    // engine, and read created, started, userChecks and parties to see what the updater did with
    // it.
    std::shared_ptr<EngineScript> engine = std::make_shared<EngineScript>();
    // Stands still unless a test moves it, which is why check times can be compared for exact
    // equality.
    double clock = 1'791'878'400;
    // Declared after the executor, service, settings, engine script and clock, so it is destroyed
    // before them; its callbacks reach into the fixture.
    std::unique_ptr<FeedAppUpdater> updater;
    std::vector<AppUpdateStatus> statuses;
};

// MARK: - Checks

TEST_F(FeedAppUpdaterTest, ChecksStartOnlyWhereNothingElseRuns) {
    updater->checkForUpdates();
    EXPECT_EQ(updater->status(), AppUpdateStatus::checking());
    // One piece of held work is the one check. The count staying at 1 below shows that neither the
    // second user check nor the background check was put in line behind it.
    EXPECT_EQ(executor.heldCount(), 1u);
    updater->checkForUpdates();
    updater->checkInBackground();
    EXPECT_EQ(executor.heldCount(), 1u);
    // Scripting the answer this late works because the request is not sent until settle() releases
    // the held work.
    service.scriptCheck({jsonAnswer(R"({"update_available":false})")});
    settle();
    EXPECT_EQ(updater->status(), AppUpdateStatus::upToDate());

    // setStatus() puts the updater into a state without running a check, so the held count must
    // stay at zero for the background check to have been refused.
    for (const auto& busy : {AppUpdateStatus::checking(), AppUpdateStatus::updating("1.5.0"),
                             AppUpdateStatus::installing("1.5.0", InstallPhase::extracting, 0.5)}) {
        updater->setStatus(busy);
        updater->checkInBackground();
        EXPECT_EQ(executor.heldCount(), 0u) << busy.text();
    }
    EXPECT_EQ(service.requestCount(), 1u);

    // The guard of a user check asks the engine, which exists only once an
    // install started it; until then an `updating` status does not hold it.
    updater->setStatus(AppUpdateStatus::updating("1.5.0"));
    updater->checkForUpdates();
    EXPECT_EQ(updater->status(), AppUpdateStatus::checking());
    settle();
    // A user check during an install takes the status over.
    updater->setStatus(AppUpdateStatus::installing("1.5.0", InstallPhase::downloading, 0.25));
    updater->checkForUpdates();
    EXPECT_EQ(updater->status(), AppUpdateStatus::checking());
    settle();
    EXPECT_EQ(updater->status(), AppUpdateStatus::upToDate());
}

TEST_F(FeedAppUpdaterTest, ABackgroundAnswerArrivingDuringAUserCheckIsDropped) {
    // The answers are given out in the order of the requests: the background check gets the offer
    // and the user check the 503. Were the late offer not dropped, an available status would turn
    // up in `statuses`.
    service.scriptCheck({offer(service.releaseURL()), jsonAnswer("{}", 503)});
    updater->checkInBackground();
    EXPECT_EQ(updater->status(), AppUpdateStatus::notChecked());
    updater->checkForUpdates();
    settle();
    // Both requests are sent; the background check loses its say when its answer arrives, not
    // before.
    EXPECT_EQ(service.requestCount(), 2u);
    const auto failed = AppUpdateStatus::failed(
        "The update service isn\u2019t working right now. Try again later.");
    EXPECT_EQ(statuses, (std::vector{AppUpdateStatus::checking(), failed}));
    // The dropped offer left nothing to install.
    updater->installUpdate();
    EXPECT_EQ(updater->status(), failed);
}

TEST_F(FeedAppUpdaterTest, AQuietCheckShowsItsAnswerAndStoresTheTime) {
    service.scriptCheck({offer(service.releaseURL())});
    updater->checkInBackground();
    settle();
    // A single entry means that the quiet check went straight to its result, without passing
    // through `checking` as a user check does.
    EXPECT_EQ(statuses, (std::vector{AppUpdateStatus::available("1.5.0", 42)}));
    EXPECT_EQ(updater->lastChecked(), clock);
    EXPECT_EQ(settings->number(FeedAppUpdater::lastCheckedKey), clock);
    const auto request = service.requests().at(0);
    EXPECT_EQ(request.target, "/v1/app/updates?channel=beta&build=41");
}

TEST_F(FeedAppUpdaterTest, AFailedUserCheckCountsAndAFailedQuietOneDoesNot) {
    // This one answer serves the three checks of the test, so the differences below come from who
    // asked and not from what the service said.
    service.scriptCheck({jsonAnswer("{}", 429)});
    updater->checkInBackground();
    settle();
    EXPECT_EQ(updater->status(), AppUpdateStatus::notChecked());
    EXPECT_EQ(updater->lastChecked(), std::nullopt);
    EXPECT_FALSE(settings->contains(FeedAppUpdater::lastCheckedKey));

    updater->checkForUpdates();
    settle();
    const auto failed =
        AppUpdateStatus::failed("Too many checks for now. Try again in a few minutes.");
    EXPECT_EQ(updater->status(), failed);
    EXPECT_EQ(updater->serverStatus(), failed);
    EXPECT_EQ(updater->lastChecked(), clock);
    EXPECT_EQ(settings->number(FeedAppUpdater::lastCheckedKey), clock);

    // The status would read the same whether or not this quiet failure counted, since it is the
    // same 429. Moving the clock makes the difference visible: a counted check would have stored
    // the new time.
    clock += 60;
    updater->checkInBackground();
    settle();
    EXPECT_EQ(updater->status(), failed);
    EXPECT_EQ(updater->lastChecked(), clock - 60);
}

TEST_F(FeedAppUpdaterTest, TellsOnlyOfRealChanges) {
    OrvoUI::Model::ContractKit::ChangeCounter<OrvoUI::Model::AppUpdater> counter(*updater);
    service.scriptCheck({jsonAnswer(R"({"update_available":false})")});
    updater->checkInBackground();
    settle();
    // Same answer at the same clock value: neither the status nor the time differs from what is
    // held, so neither topic is signalled. The later step of 5 changes the time alone, which takes
    // lastChecked to 2 and leaves status at 1.
    updater->checkInBackground();
    settle();
    EXPECT_EQ(counter.of(Topic::status), 1u);
    EXPECT_EQ(counter.of(Topic::lastChecked), 1u);
    clock += 5;
    updater->checkInBackground();
    settle();
    EXPECT_EQ(counter.of(Topic::status), 1u);
    EXPECT_EQ(counter.of(Topic::lastChecked), 2u);
    updater->setStatus(AppUpdateStatus::upToDate());
    EXPECT_EQ(counter.of(Topic::status), 1u);
    EXPECT_EQ(counter.of(Topic::installBlockedReason), 0u);
}

// MARK: - Installing

TEST_F(FeedAppUpdaterTest, InstallsOnlyAnAvailableUpdateOnAnInstallableBuild) {
    // With a token in place, a missing sign-in cannot be what stops the installs below; a wrong
    // path would end in a changed status.
    updater->setDownloadAuthorization(tokenOf("t"));
    for (const auto& status :
         {AppUpdateStatus::notChecked(), AppUpdateStatus::upToDate(),
          AppUpdateStatus::needsNewerMacOS("1.5.0", "16"), AppUpdateStatus::failed("x"),
          AppUpdateStatus::installing("1.5.0", InstallPhase::downloading, std::nullopt)}) {
        updater->setStatus(status);
        updater->installUpdate();
        settle();
        EXPECT_EQ(updater->status(), status) << status.text();
    }

    AppBundle commandLine = installableAppBundle();
    // The blocked build still checks and shows the offer. Its install request is dropped without a
    // failure, so the status stays available and no link is asked for.
    commandLine.url = "/usr/local";
    updater = makeUpdater(commandLine);
    findUpdate();
    updater->setDownloadAuthorization(tokenOf("t"));
    updater->installUpdate();
    settle();
    EXPECT_EQ(updater->status(), AppUpdateStatus::available("1.5.0", 42));
    EXPECT_EQ(requestsOf("HEAD"), 0u);
    EXPECT_EQ(engine->created, 0);
}

TEST_F(FeedAppUpdaterTest, ALinkOffTheServiceOriginIsMissingAndNeverRequested) {
    const std::string port = std::to_string(service.loopback().port());
    // Apart from the missing and the unreadable link, each entry departs from the service's origin
    // in one part: host name, port or scheme. "localhost" is refused although it names the same
    // machine, because the origin is compared as written.
    const std::optional<std::string> links[] = {
        std::nullopt,
        "http://localhost:" + port + "/releases/x.zip",
        "http://127.0.0.1:1/releases/x.zip",
        "https://127.0.0.1:" + port + "/releases/x.zip",
        "not a link",
    };
    for (const auto& link : links) {
        findUpdate(link);
        updater->setDownloadAuthorization(tokenOf("t"));
        updater->installUpdate();
        // Checked before settle(): the link is judged inside installUpdate(), ahead of the token
        // and of any request.
        EXPECT_EQ(updater->status(), AppUpdateStatus::failed(missingLink)) << link.value_or("none");
        settle();
    }
    EXPECT_EQ(requestsOf("HEAD"), 0u);
    EXPECT_EQ(engine->created, 0);
}

TEST_F(FeedAppUpdaterTest, WithoutATokenTheUserIsAskedToSignIn) {
    auto throwing = []() -> QCoro::Task<std::optional<std::string>> {
        throw std::runtime_error("nobody is signed in");
        // Not reached, but a co_return is what makes this lambda a coroutine. The exception
        // therefore travels in the task and surfaces where the updater awaits it, not at the call.
        co_return std::nullopt;
    };
    const struct {
        const char* name;
        FeedAppUpdater::DownloadAuthorization authorization;
    } cases[] = {
        {"never set", nullptr},
        {"none", tokenOf(std::nullopt)},
        {"empty", tokenOf(std::string())},
        {"fails", throwing},
    };
    for (const auto& c : cases) {
        // A fresh check for each case, because the failure left by the one before is not a status
        // that can be installed from.
        findUpdate();
        updater->setDownloadAuthorization(c.authorization);
        updater->installUpdate();
        settle();
        EXPECT_EQ(updater->status(), AppUpdateStatus::failed(signIn)) << c.name;
    }
    EXPECT_EQ(requestsOf("HEAD"), 0u);
}

TEST_F(FeedAppUpdaterTest, ARefusedSignedDownloadShowsTheServiceError) {
    const std::pair<int, std::string> cases[] = {
        {401, signIn},
        {403, signIn},
        {503, "The update service isn\u2019t working right now. Try again later."},
        {200, "The update service answered with an error (HTTP 200)."},
    };
    for (const auto& [status, message] : cases) {
        findUpdate();
        service.scriptRelease({ScriptedAnswer{status, "", {}, false}});
        updater->setDownloadAuthorization(tokenOf("t"));
        updater->installUpdate();
        settle();
        EXPECT_EQ(updater->status(), AppUpdateStatus::failed(message)) << status;
        EXPECT_EQ(updater->signedDownload(), std::nullopt);
    }
    EXPECT_EQ(engine->created, 0);
}

TEST_F(FeedAppUpdaterTest, ASignedLinkStartsOneUserCycleOfTheEngine) {
    findUpdate();
    installWithSignedLink();
    // The build is kept beside the link, so the link can be matched to the build that the engine
    // finds in its feed.
    EXPECT_EQ(updater->signedDownload(), (FeedAppUpdater::SignedDownload{42, signedURL()}));
    EXPECT_EQ(updater->status(),
              AppUpdateStatus::installing("1.5.0", InstallPhase::downloading, std::nullopt));
    EXPECT_EQ(engine->created, 1);
    EXPECT_EQ(engine->started, 1);
    EXPECT_EQ(engine->userChecks, 1);
    EXPECT_EQ(engine->automaticChecks, false);
    EXPECT_EQ(engine->automaticDownloads, false);
    EXPECT_EQ(engine->parties.bundle, "/opt/Orvo.app");
    ASSERT_TRUE(engine->parties.delegate && engine->parties.userDriver);
    EXPECT_EQ(engine->parties.userDriver->owner(), updater.get());
    EXPECT_EQ(engine->parties.delegate->feedURL(),
              service.edgeURL() + "v1/app/appcast.xml?channel=beta");
    const auto heads = service.requests();
    // Stops the test before heads[1] is read. The first request is the check, the second the HEAD
    // with the token.
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[1].header("Authorization"), "Bearer t");

    // A busy engine is not asked again; the one engine is reused.
    engine->parties.delegate->didFinishUpdateCycle(std::nullopt);
    EXPECT_EQ(updater->status(), AppUpdateStatus::available("1.5.0", 42));
    engine->canCheck = false;
    installWithSignedLink();
    engine->canCheck = true;
    engine->inSession = true;
    engine->parties.delegate->didFinishUpdateCycle(std::nullopt);
    installWithSignedLink();
    EXPECT_EQ(updater->status(),
              AppUpdateStatus::installing("1.5.0", InstallPhase::downloading, std::nullopt));
    engine->inSession = false;
    engine->parties.delegate->didFinishUpdateCycle(std::nullopt);
    // Of the four installs the second meets canCheck false and the third an open session, so the
    // engine is asked by the first and this one: 2 user checks. The HEAD goes out before the
    // engine is consulted, hence 4 of them.
    installWithSignedLink();
    EXPECT_EQ(engine->created, 1);
    EXPECT_EQ(engine->started, 1);
    EXPECT_EQ(engine->userChecks, 2);
    EXPECT_EQ(requestsOf("HEAD"), 4u);
}

TEST_F(FeedAppUpdaterTest, AnEngineThatCannotStartIsTriedAgainOnTheNextInstall) {
    engine->failingStarts = 1;
    findUpdate();
    installWithSignedLink();
    EXPECT_EQ(updater->status(), AppUpdateStatus::failed(cannotStart));
    EXPECT_TRUE(logs.contains(platform::LogLevel::error,
                              "updater failed to start: the install folder is not writable"));
    EXPECT_EQ(logs.messages("orvoapp.linux", "updates").size(), 1u);
    EXPECT_EQ(engine->userChecks, 0);

    findUpdate();
    installWithSignedLink();
    // An engine that failed to start is thrown away and a new one is made, so 2 are created while
    // 1 counts as started.
    EXPECT_EQ(engine->created, 2);
    EXPECT_EQ(engine->started, 1);
    EXPECT_EQ(engine->userChecks, 1);

    // No engine at all is a start that fails every time.
    FeedAppUpdater::Dependencies none;
    none.networkPath = std::make_shared<OrvoUpdates::testing::OnlineNetworkPath>();
    updater = std::make_unique<FeedAppUpdater>(executor, service.edgeURL(), installableAppBundle(),
                                               settings, std::move(none));
    findUpdate();
    installWithSignedLink();
    EXPECT_EQ(updater->status(), AppUpdateStatus::failed(cannotStart));
}

// MARK: - End of a cycle

TEST_F(FeedAppUpdaterTest, TheEndOfACycleShowsAFailureOrReturnsToTheCheck) {
    const auto available = AppUpdateStatus::available("1.5.0", 42);
    const auto installing = AppUpdateStatus::installing("1.5.0", InstallPhase::extracting, 0.5);
    const std::string domain(UpdateEngineError::engineDomain);
    // In the engine's own domain the codes 1001, 4007 and 4008 end a cycle quietly, while 2002 and
    // 5000 are shown as failures. The last row repeats 1001 under another domain to pin down that
    // a code means something only together with its domain.
    const struct {
        const char* name;
        AppUpdateStatus before;
        std::optional<UpdateEngineError> error;
        AppUpdateStatus after;
    } cases[] = {
        {"no update found", installing, UpdateEngineError{domain, 1001, "None."}, available},
        {"cancelled", installing, UpdateEngineError{domain, 4007, "Cancelled."}, available},
        {"put off", installing, UpdateEngineError{domain, 4008, "Later."}, available},
        {"no error", installing, std::nullopt, available},
        {"updating", AppUpdateStatus::updating("1.5.0"), std::nullopt, available},
        {"no error, not installing", AppUpdateStatus::upToDate(), std::nullopt,
         AppUpdateStatus::upToDate()},
        {"quiet, not installing", AppUpdateStatus::failed("x"),
         UpdateEngineError{domain, 1001, "None."}, AppUpdateStatus::failed("x")},
        {"refused check", installing,
         UpdateEngineError{domain, 5000, "Orvo checks for updates only when asked."},
         AppUpdateStatus::failed(
             "The update couldn\u2019t be installed: Orvo checks for updates only when asked.")},
        {"download failed", AppUpdateStatus::upToDate(),
         UpdateEngineError{domain, 2002, "The download stopped."},
         AppUpdateStatus::failed("The update couldn\u2019t be installed: The download stopped.")},
        {"another domain", installing, UpdateEngineError{"Elsewhere", 1001, "Odd."},
         AppUpdateStatus::failed("The update couldn\u2019t be installed: Odd.")},
    };
    findUpdate();
    installWithSignedLink();
    auto& delegate = *engine->parties.delegate;
    for (const auto& c : cases) {
        updater->setStatus(c.before);
        delegate.didFinishUpdateCycle(c.error);
        EXPECT_EQ(updater->status(), c.after) << c.name;
        // The captured lines pile up over the cases, so a case that should log needs a description
        // of its own. "None." may appear twice because both of its cases are silent.
        const bool logged =
            logs.contains(platform::LogLevel::error,
                          "update failed: " + (c.error ? c.error->description : std::string()));
        // The case that starts and ends as failed is left out on the right-hand side: its old
        // failure merely stays, so nothing is logged.
        EXPECT_EQ(logged, c.after.kind == AppUpdateStatus::Kind::failed &&
                              c.before.kind != AppUpdateStatus::Kind::failed)
            << c.name;
    }
}

// MARK: - Lifetime

TEST_F(FeedAppUpdaterTest, ARestartKeepsOnlyTheLastCheckTime) {
    findUpdate();
    EXPECT_EQ(updater->lastChecked(), clock);
    updater = makeUpdater();
    EXPECT_EQ(updater->status(), AppUpdateStatus::notChecked());
    EXPECT_EQ(updater->serverStatus(), AppUpdateStatus::notChecked());
    EXPECT_EQ(updater->lastChecked(), clock);
    EXPECT_EQ(updater->signedDownload(), std::nullopt);
    // Nothing was carried over to install.
    updater->setStatus(AppUpdateStatus::available("1.5.0", 42));
    updater->installUpdate();
    EXPECT_EQ(updater->status(), AppUpdateStatus::failed(missingLink));

    settings->setString(FeedAppUpdater::lastCheckedKey, "yesterday");
    // A stored value that is not a number reads as never checked and does not stop the updater
    // from being built.
    EXPECT_EQ(makeUpdater()->lastChecked(), std::nullopt);
    EXPECT_EQ(service.requestCount(), 1u);
    EXPECT_EQ(engine->created, 0);
    EXPECT_EQ(executor.heldCount() + executor.queuedCount(), 0u);
}

TEST_F(FeedAppUpdaterTest, FactsComeFromTheBundleAndABlockedBuildSaysWhyOnce) {
    EXPECT_EQ(updater->currentVersion(), "1.4.0");
    EXPECT_EQ(updater->currentBuild(), 41);
    EXPECT_EQ(updater->channel(), OrvoUI::Model::UpdateChannel::beta);
    EXPECT_EQ(updater->installBlockedReason(), std::nullopt);
    EXPECT_EQ(updater->versionDescription(), "1.4.0 (41)");
    EXPECT_TRUE(logs.messages("orvoapp.linux", "updates").empty());

    AppBundle noKey = installableAppBundle();
    noKey.info.erase("OrvoUpdatesPublicKey");
    updater = makeUpdater(noKey);
    const std::string reason =
        "This build has no update signing key, so it can\u2019t install updates.";
    EXPECT_EQ(updater->installBlockedReason(), reason);
    // One line, although the reason was also asked for just above: asking again does not log
    // again.
    EXPECT_EQ(logs.messages("orvoapp.linux", "updates"),
              std::vector<std::string>{"updates can't be installed by this build: " + reason});
    EXPECT_TRUE(logs.contains(platform::LogLevel::info,
                              "updates can't be installed by this build: " + reason));
}

TEST_F(FeedAppUpdaterTest, TheEngineOutlivingTheUpdaterReachesNothing) {
    findUpdate();
    installWithSignedLink();
    // These copies keep both objects alive past the updater, as an engine would. They have to
    // notice by themselves that their owner is gone.
    auto delegate = engine->parties.delegate;
    auto driver = engine->parties.userDriver;
    updater.reset();
    EXPECT_EQ(delegate->feedURL(), std::nullopt);
    EXPECT_EQ(driver->owner(), nullptr);
    // There is nothing to compare: the call passes by returning without reaching the destroyed
    // updater.
    delegate->didFinishUpdateCycle(UpdateEngineError{"OrvoUpdater", 2002, "x"});

    // A check whose updater went away ends without touching it.
    updater = makeUpdater();
    updater->checkForUpdates();
    updater.reset();
    settle();
}

}  // namespace
