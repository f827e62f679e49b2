// The adapters behind the account, ask and summary contracts, and the
// composition that makes them, over the loopback fakes of the provider and
// the service (and a private keyring for the stored tokens).

#include "OrvoBackend/Adapters/BackendServices.h"

#include "OrvoBackend/API/WireJSON.h"
#include "OrvoBackend/Auth/KeychainTokenStore.h"
#include "OrvoBackend/Configuration/BackendSettings.h"
#include "OrvoBackend/Testing/FakeCognito.h"
#include "OrvoBackend/Testing/FakeOrvoService.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/ContractKit/AIServiceContracts.h"
#include "OrvoUI/Model/ContractKit/AccountServiceContract.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/Settings.h"

#include "Lines.h"
#include "RedirectListener/RedirectListener.h"
#include "RedirectListener/testing/PortProbe.h"
#include "Secrets/testing/PrivateKeyring.h"
#include "SignIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace OrvoBackend::Adapters {
namespace {

using OrvoRuntime::ManualMainExecutor;
using OrvoUI::Model::AccountState;
using OrvoUI::Model::AIFailureKind;
using OrvoUI::Model::CloudRequestLog;
using OrvoUI::Model::LiveSummaryState;
using OrvoUI::Model::SignInFailure;
using OrvoUI::Model::TranscriptLine;
using platform::oauth::testing::portAnswers;
using Testing::FakeAnswer;
using Testing::FakeOrvoService;
using ServiceTopic = OrvoUI::Model::AccountService::Topic;
using ServiceCounter = OrvoUI::Model::ContractKit::ChangeCounter<OrvoUI::Model::AccountService>;
using test::appLine;
using test::ClosingBrowser;
using test::password;
using test::user;

// Notes the URL and whether our listener held the port it names, then
// closes as a user would.
class NotingBrowser final : public Auth::BrowserOpener {
  public:
    explicit NotingBrowser(std::uint16_t port) : port_(port) {}
    bool open(const std::string& url) override {
        opened.push_back(url);
        // Binding the port a second time is the probe. A throw means a listener already sits on
        // it, which during a sign-in is the attempt's own. A bind that succeeds is undone when the
        // probe leaves the try block, so the port is free again.
        try {
            platform::oauth::RedirectListener probe(port_);
            portHeld = false;
        } catch (const platform::Error&) {
            portHeld = true;
        }
        return false;
    }
    std::vector<std::string> opened;
    // Overwritten at each open, so it speaks only of the latest URL, while the list of URLs keeps
    // growing.
    bool portHeld = false;

  private:
    std::uint16_t port_;
};

// Opens and leaves the page to the user, who never comes back.
class WaitingBrowser final : public Auth::BrowserOpener {
  public:
    bool open(const std::string& url) override {
        opened.push_back(url);
        // Reporting success leaves the sign-in waiting for a redirect. Nothing here ever sends
        // one, so a test that uses this browser has to end the attempt with cancelSignIn().
        return true;
    }
    std::vector<std::string> opened;
};

// Runs the main thread's queue until the port is free. Bounded, so that a
// wait that never ends fails the test instead of hanging it.
bool portClosesSoon(ManualMainExecutor& executor, std::uint16_t port) {
    // At most 400 looks with a 25 ms pause each, so about ten seconds of sleeping. The queue runs
    // inside the loop because nothing else advances a ManualMainExecutor, and work waiting there
    // may be what closes the port.
    for (int look = 0; look < 400 && portAnswers(port); ++look) {
        executor.runQueued();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // Looks once more instead of trusting the loop's exit, so a port that closes during the last
    // pause still counts as closed.
    return !portAnswers(port);
}

// The fakes and the services over them, made the way the app makes them.
struct Backend {
    // The order of the members matters. The services hold a reference to the executor and are
    // configured with the addresses of both fakes, so these three are declared first and outlive
    // them.
    Testing::FakeCognito cognito;
    FakeOrvoService service;
    ManualMainExecutor executor{ManualMainExecutor::BackgroundMode::immediate};
    // Kept across calls of make(), so a test can store a value here and build the services again
    // to see it picked up at construction.
    std::shared_ptr<OrvoUI::Model::MemorySettings> defaults =
        std::make_shared<OrvoUI::Model::MemorySettings>();
    std::unique_ptr<BackendServices> services;
    // Read only inside make(). A test that puts another browser here must call make() again before
    // the new one is used. The initializer has already run when the constructor body calls make()
    // for the first time.
    std::shared_ptr<Auth::BrowserOpener> opener = std::make_shared<ClosingBrowser>();

    // Without arguments there is no hosted login and the tokens stay in memory. An explicit null
    // store is passed on as it is, which leaves the choice of a store to BackendServices.
    explicit Backend(bool hosted = false, std::shared_ptr<Auth::TokenStore> store =
                                              std::make_shared<Auth::InMemoryTokenStore>()) {
        // The user has to exist before any sign-in. "Ada" is the name the identity carries, which
        // shows when the profile has no display name of its own.
        cognito.addUser(user, password, "Ada");
        make(hosted, std::move(store));
    }
    // Members are destroyed only after this body ends, so the services are dropped by hand first.
    // The fakes then release what they hold with no services left to react to it.
    ~Backend() {
        services.reset();
        service.releaseJobs();
        service.release();
    }
    // The hosted flag adds only the login domain. The Cognito endpoint is overridden with the
    // fake's address in both cases, so sign-in requests stay on the loopback.
    Configuration::BackendConfiguration configuration(bool hosted) const {
        Configuration::BackendConfiguration configuration(
            service.baseURL(), "eu-west-1", "client-1",
            hosted ? std::optional<std::string>("auth.orvo.example") : std::nullopt, "orvoapp");
        configuration.cognitoEndpointOverride = cognito.endpoint();
        return configuration;
    }
    // Builds the services afresh from the present defaults and opener. Adapters fetched earlier
    // came from the old services and have to be fetched again. The new object is complete before
    // the assignment destroys the old one, so both exist for a moment.
    void make(bool hosted, std::shared_ptr<Auth::TokenStore> store) {
        // The listener port is the stored one, as the app reads it.
        Configuration::BackendSettings::Sources sources;
        sources.settings = defaults;
        // The port is read once and copied into the options. A port stored later has no effect
        // until make() runs again.
        const Auth::HostedSignInOptions options{
            .port = Configuration::BackendSettings(std::move(sources)).redirectPort()};
        services = std::make_unique<BackendServices>(executor, configuration(hosted), defaults,
                                                     std::move(store), nullptr, opener, options);
    }
    // Drives the manual executor until the task is done and hands back its result. A task that
    // never finishes would block here, so tests with a waiting sign-in cancel it first.
    template <class T>
    T run(QCoro::Task<T> task) {
        return executor.runUntilDone(std::move(task));
    }
};

// The account contract over the adapter.
struct AdapterAccountFactory {
    // A fresh backend reports the unknown state, so start() runs before the contract sees the
    // service. The backend goes along both in the runner and as the last field, which keeps the
    // fakes alive as long as the subject is used.
    static OrvoUI::Model::ContractKit::AccountServiceSubject make() {
        auto backend = std::make_shared<Backend>();
        backend->run(backend->services->account()->start());
        return {backend->services->accountService(),
                [backend](QCoro::Task<void> task) { backend->run(std::move(task)); }, user,
                password, backend};
    }
};

// Signs in on the model directly, without the account adapter. The outcome is not checked here, so
// a sign-in that failed would first show in the contract tests that use this backend.
std::shared_ptr<Backend> signedIn() {
    auto backend = std::make_shared<Backend>();
    backend->run(backend->services->account()->signIn(user, password));
    return backend;
}

// Captures the shared pointer by value, so the runner keeps the backend alive even after the
// factory has returned.
OrvoUI::Model::ContractKit::TaskRunner runnerOf(const std::shared_ptr<Backend>& backend) {
    return [backend](QCoro::Task<void> task) { backend->run(std::move(task)); };
}

// The first line has 250 characters, like the one in enoughText(), which is enough text for a live
// summary request to be sent.
std::vector<TranscriptLine> someLines() {
    return {appLine("l1", "00:00:01", std::string(250, 'a')), appLine("l2", "00:00:09", "more")};
}

struct AdapterAskFactory {
    static OrvoUI::Model::ContractKit::AskServiceSubject make() {
        auto backend = signedIn();
        // The lookup knows only the meeting "m1" and answers nothing for any other scope. This
        // gives the contract both cases it is handed below: "m1" with a transcript and "empty"
        // without one.
        auto ask = backend->services->uiAskService(
            [](const OrvoUI::Model::AskScope& scope) -> std::optional<AskTranscript> {
                if (scope.id != "m1") return std::nullopt;
                AskTranscript transcript;
                transcript.meetingID = "m1";
                transcript.lines = someLines();
                transcript.speakerName = [](const std::string&) { return std::string("Ann"); };
                transcript.aiEnabled = true;
                return transcript;
            },
            {}, {});
        return {ask, runnerOf(backend), OrvoUI::Model::AskScope::meeting("m1"),
                OrvoUI::Model::AskScope::meeting("empty"), backend};
    }
};

struct AdapterLiveFactory {
    // AI is permanently on here and each speaker is called Ann, so neither the switch nor the
    // naming can affect the outcome of the contract. Switching AI off is tested separately further
    // down.
    static OrvoUI::Model::ContractKit::LiveSummarizerSubject make() {
        auto backend = signedIn();
        auto summarizer = backend->services->liveSummarizer(
            "m1", {}, [] { return true; }, [](const std::string&) { return std::string("Ann"); },
            {});
        return {summarizer, runnerOf(backend), someLines(), backend};
    }
};

struct AdapterMeetingFactory {
    static OrvoUI::Model::ContractKit::MeetingSummarizerSubject make() {
        auto backend = signedIn();
        return {backend->services->meetingSummarizer(), runnerOf(backend), "m1", someLines(),
                backend};
    }
};

}  // namespace
}  // namespace OrvoBackend::Adapters

namespace OrvoUI::Model::ContractKit {
// GoogleTest needs a typed suite instantiated in the namespace that defines it, which is why the
// adapters' namespace is closed above and opened again below. The factories can still be named
// from here, since an unnamed namespace is visible through its enclosing one within the same
// source file.
INSTANTIATE_TYPED_TEST_SUITE_P(Backend, AccountServiceContract,
                               ::testing::Types<OrvoBackend::Adapters::AdapterAccountFactory>);
INSTANTIATE_TYPED_TEST_SUITE_P(Backend, AskServiceContract,
                               ::testing::Types<OrvoBackend::Adapters::AdapterAskFactory>);
INSTANTIATE_TYPED_TEST_SUITE_P(Backend, LiveSummarizerContract,
                               ::testing::Types<OrvoBackend::Adapters::AdapterLiveFactory>);
INSTANTIATE_TYPED_TEST_SUITE_P(Backend, MeetingSummarizerContract,
                               ::testing::Types<OrvoBackend::Adapters::AdapterMeetingFactory>);
}  // namespace OrvoUI::Model::ContractKit

namespace OrvoBackend::Adapters {
namespace {

struct AccountAdapter : ::testing::Test {
    Backend backend;
    // Initialized from the backend, so it must stay declared after it. It is also bound to the
    // services of the first make(), and tests on this fixture do not rebuild them.
    std::shared_ptr<AccountServiceAdapter> account = backend.services->accountService();

    void signIn() { backend.run(account->signIn(user, password)); }
};

TEST_F(AccountAdapter, StateNamesThePersonFromTheProfileOrTheIdentity) {
    EXPECT_EQ(account->state(), AccountState::unknown());
    EXPECT_FALSE(account->plan());
    EXPECT_FALSE(account->usage());

    API::Me profile;
    profile.displayName = "Ada L.";
    backend.service.setProfile(profile);
    API::Usage usage;
    usage.plan = {"pro", "Pro", std::nullopt};
    usage.weekly = {1000, 250, 750, 1741000000};
    usage.availableTokens = 750;
    usage.requests = 12;
    backend.service.setUsage(usage);
    // The profile and the usage are set on the fake beforehand because signing in is what fetches
    // them; both are expected right after it, with no further call.
    signIn();
    // Has to stop the test on failure, since the identity is dereferenced two lines below and
    // exists only for a signed-in account.
    ASSERT_TRUE(account->state().isSignedIn());
    EXPECT_EQ(account->state().name, std::optional<std::string>("Ada L."));
    EXPECT_EQ(account->state().email, backend.services->account()->status().identity->email);
    // The plan is shown by its name "Pro". Its ID "pro" appears only within the usage.
    EXPECT_EQ(account->plan(), std::optional<std::string>("Pro"));
    OrvoUI::Model::AccountUsage expected;
    expected.planName = "Pro";
    expected.planID = "pro";
    expected.weeklyLimit = 1000;
    expected.weeklyUsed = 250;
    expected.weeklyResetsAt = 1741000000;
    expected.availableTokens = 750;
    expected.requests = 12;
    EXPECT_EQ(account->usage(), std::optional(expected));

    // An empty display name gives way to the identity's name.
    profile.displayName = "";
    backend.service.setProfile(profile);
    // Changing the fake's profile alone does not reach the model; the reload fetches it again.
    backend.run(backend.services->account()->reload());
    EXPECT_EQ(account->state().name, std::optional<std::string>("Ada"));
}

TEST_F(AccountAdapter, TheIntervalIsAlwaysTheCadenceAndIsStoredClamped) {
    // With nothing stored the cadence is 300 seconds, so callers get a number even before the
    // first setting.
    EXPECT_EQ(account->liveSummaryIntervalSeconds(), std::optional<std::int64_t>(300));
    // Pairs of the value given to the model and the value the adapter shows. The range is 300 to
    // 1200 seconds: 299 is raised to 300, 5000 is lowered to 1200, and values between pass
    // unchanged.
    const std::vector<std::pair<std::int64_t, std::int64_t>> stored = {
        {299, 300}, {600, 600}, {1200, 1200}, {5000, 1200}};
    for (const auto& [value, shown] : stored) {
        backend.services->account()->updateSettings(
            [value](API::UserSettings& settings) { settings.liveSummaryIntervalSeconds = value; });
        EXPECT_EQ(account->liveSummaryIntervalSeconds(), std::optional(shown)) << value;
    }

    // Sets an unrelated field first. The loop below then proves that storing an interval rewrites
    // the settings without losing the others.
    backend.services->account()->updateSettings(
        [](API::UserSettings& settings) { settings.defaultTemplate = API::TemplateID{"standup"}; });
    const std::vector<std::pair<std::int64_t, std::int64_t>> set = {
        {0, 300}, {300, 300}, {301, 301}, {2000, 1200}};
    for (const auto& [value, kept] : set) {
        // The same range holds when writing through the adapter: 0 is kept as 300 and 2000 as
        // 1200. The clamped number is what the model holds, not just what is displayed.
        backend.run(account->setLiveSummaryInterval(value));
        EXPECT_EQ(backend.services->account()->settings().liveSummaryIntervalSeconds,
                  std::optional(kept));
        // Reads the stored bytes back and decodes them, so the check covers what the next start of
        // the app would find and not only the model in memory.
        const auto bytes = backend.defaults->bytes(AccountModel::settingsKey);
        ASSERT_TRUE(bytes);
        const auto settings =
            API::decode<API::UserSettings>(std::string(bytes->begin(), bytes->end()));
        EXPECT_EQ(settings.liveSummaryIntervalSeconds, std::optional(kept));
        EXPECT_EQ(settings.defaultTemplate, std::optional(API::TemplateID{"standup"}));
    }
}

TEST_F(AccountAdapter, OneSignalPerDerivedChange) {
    ServiceCounter changes(*account);
    // The same interval stored again changes nothing the adapter shows.
    backend.run(account->setLiveSummaryInterval(300));
    EXPECT_EQ(changes.total(), 0u);
    // Going from 300 to 600 gives exactly one signal. The total and the count for this topic are
    // both 1, so no other topic fired along with it.
    backend.run(account->setLiveSummaryInterval(600));
    EXPECT_EQ(changes.total(), 1u);
    EXPECT_EQ(changes.of(ServiceTopic::liveSummaryInterval), 1u);

    // Starts counting from zero, so that the numbers below belong to the failed sign-in alone.
    changes.reset();
    backend.run(account->signIn(user, password + "x"));
    EXPECT_EQ(changes.of(ServiceTopic::lastError), 1u);
    EXPECT_EQ(changes.of(ServiceTopic::lastSignInFailure), 1u);
    EXPECT_EQ(account->lastSignInFailure(), std::optional(SignInFailure::invalidGrant));
    // signedOut → signingIn → signedOut.
    EXPECT_EQ(changes.of(ServiceTopic::state), 2u);
    // No plan was known before the failed attempt and none is known after it, so this topic has to
    // stay silent.
    EXPECT_EQ(changes.of(ServiceTopic::plan), 0u);
}

TEST(AccountAdapterHosted, GoogleIsOfferedWithAHostedLoginAndAClosedBrowserIsACancel) {
    Backend plain(false);
    EXPECT_FALSE(plain.services->accountService()->offersGoogle());
    Backend hosted(true);
    auto account = hosted.services->accountService();
    EXPECT_TRUE(account->offersGoogle());
    hosted.run(account->signInWithGoogle());
    EXPECT_EQ(account->lastSignInFailure(), std::optional(SignInFailure::cancelled));
    // A cancel is recorded as a failure kind but leaves no error text, so there is no message to
    // show to someone who simply closed the page.
    EXPECT_FALSE(account->lastError());
    EXPECT_FALSE(account->isSignedIn());
}

// A browser tab cannot be watched: the user who gave up cancels, and the
// attempt ends exactly as a closed page ends it.
TEST(AccountAdapterHosted, CancellingAWaitingBrowserSignInEndsItAsAClosedPageWould) {
    // The temporary listener picks a free port and gives it up at the end of this statement. The
    // number must be known in advance, because the test later probes the port from outside.
    const std::uint16_t port = platform::oauth::RedirectListener().port();
    Backend hosted(true);
    auto browser = std::make_shared<WaitingBrowser>();
    hosted.opener = browser;
    hosted.defaults->setString(Configuration::BackendSettings::redirectPortKey,
                               std::to_string(port));
    hosted.make(true, std::make_shared<Auth::InMemoryTokenStore>());
    auto account = hosted.services->accountService();
    // Nothing waits yet: nothing to cancel.
    const AccountState before = account->state();
    account->cancelSignIn();
    EXPECT_EQ(account->state(), before);
    EXPECT_FALSE(account->lastSignInFailure());

    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // The task is held instead of run to its end, as it would wait for the browser forever.
        // Running the queue brings it just to the point where the page is open and the listener
        // waits.
        auto waiting = account->signInWithGoogle();
        hosted.executor.runQueued();
        // Each attempt waits afresh: the cancel of the one before is spent.
        ASSERT_EQ(account->state(), AccountState::signingIn());
        ASSERT_EQ(browser->opened.size(), static_cast<std::size_t>(attempt));
        EXPECT_TRUE(portAnswers(port));
        account->cancelSignIn();
        // Stops the test if the listener stays open. The run below waits without a limit, so an
        // attempt that ignored the cancel would hang it.
        ASSERT_TRUE(portClosesSoon(hosted.executor, port));
        hosted.run(std::move(waiting));
        EXPECT_EQ(account->lastSignInFailure(), std::optional(SignInFailure::cancelled));
        EXPECT_FALSE(account->lastError());
        EXPECT_EQ(account->state(), AccountState::signedOut());
        // The attempt ended before any code came back, so no token request may have reached the
        // provider, in either round.
        EXPECT_EQ(hosted.cognito.count("token"), 0u);
    }
}

TEST(AccountAdapterHosted, TheStoredRedirectPortIsWhereTheListenerWaits) {
    const std::uint16_t port = platform::oauth::RedirectListener().port();
    // Cuts the parameter out of the URL, from its name up to the next '&', or to the end of the
    // URL if it comes last. The value stays percent-encoded. If the parameter is absent, substr()
    // throws and the test fails.
    const auto redirectURI = [](const std::string& url) {
        const auto start = url.find("redirect_uri=");
        return url.substr(start, url.find('&', start) - start);
    };
    const std::string fixed =
        "redirect_uri=http%3A%2F%2F127.0.0.1%3A" + std::to_string(port) + "%2Foauth%2Fcallback";
    Backend hosted(true);
    auto browser = std::make_shared<NotingBrowser>(port);
    hosted.opener = browser;

    hosted.defaults->setString(Configuration::BackendSettings::redirectPortKey,
                               std::to_string(port));
    hosted.make(true, std::make_shared<Auth::InMemoryTokenStore>());
    hosted.run(hosted.services->accountService()->signInWithGoogle());
    ASSERT_EQ(browser->opened.size(), 1u);
    EXPECT_EQ(redirectURI(browser->opened[0]), fixed);
    // The listener was bound before the browser was told to open, so a fast redirect cannot arrive
    // at a closed port.
    EXPECT_TRUE(browser->portHeld);

    // Not a port an app may take: a free one is used. The first port is
    // held meanwhile, since the system may well hand out a port just freed
    // as the free one.
    hosted.defaults->setString(Configuration::BackendSettings::redirectPortKey, "443");
    hosted.make(true, std::make_shared<Auth::InMemoryTokenStore>());
    {
        // The block ends the hold on the port, which has to be free again for the third part of
        // the test. What the browser notes about the port is not checked for this run, since this
        // listener alone would make it look held.
        const platform::oauth::RedirectListener taken(port);
        hosted.run(hosted.services->accountService()->signInWithGoogle());
    }
    ASSERT_EQ(browser->opened.size(), 2u);
    EXPECT_TRUE(
        redirectURI(browser->opened[1]).starts_with("redirect_uri=http%3A%2F%2F127.0.0.1%3A"));
    EXPECT_NE(redirectURI(browser->opened[1]), fixed);
    EXPECT_EQ(redirectURI(browser->opened[1]).find("%3A443%2F"), std::string::npos);

    // Held by someone else: the attempt fails before any browser opens.
    hosted.defaults->setString(Configuration::BackendSettings::redirectPortKey,
                               std::to_string(port));
    hosted.make(true, std::make_shared<Auth::InMemoryTokenStore>());
    // Taken after the services are made and before the sign-in. Building them succeeds regardless,
    // because the port is bound only when an attempt starts.
    const platform::oauth::RedirectListener holder(port);
    auto account = hosted.services->accountService();
    hosted.run(account->signInWithGoogle());
    EXPECT_EQ(browser->opened.size(), 2u);
    EXPECT_TRUE(account->lastSignInFailure().has_value());
    // A busy port is a real failure and must not look like a cancel: unlike a closed page it
    // leaves an error text, and that text has to mention the port.
    EXPECT_NE(account->lastSignInFailure(), std::optional(SignInFailure::cancelled));
    ASSERT_TRUE(account->lastError().has_value());
    EXPECT_NE(account->lastError()->find("port"), std::string::npos) << *account->lastError();
    EXPECT_FALSE(account->isSignedIn());
}

// Summarizers.

struct Summarizing : ::testing::Test {
    Backend backend;
    std::vector<CloudRequestLog> logged;

    void SetUp() override {
        // The recorder is set before any summarizer is made, because each one takes a copy of it
        // at creation. Summarizers made through live() therefore log into this fixture.
        backend.services->setCloudRecorder(
            [this](const CloudRequestLog& entry) { logged.push_back(entry); });
        backend.run(backend.services->account()->signIn(user, password));
    }
    std::shared_ptr<BackendLiveSummarizer> live(std::function<bool()> aiOn = [] { return true; }) {
        return backend.services->liveSummarizer(
            "m-1", {}, std::move(aiOn), [](const std::string&) { return std::string("Ann"); }, {});
    }
    static std::vector<TranscriptLine> enoughText() {
        return {appLine("l1", "00:00:01", std::string(250, 'a'))};
    }
};

TEST_F(Summarizing, TheIntervalFollowsTheSettingsAtEveryCall) {
    auto summarizer = live();
    // An unset value gives 300, 250 is raised to 300, 900 stays and 3600 is lowered to 1200. One
    // summarizer serves all the cases, so a cadence remembered at creation would fail here.
    const std::vector<std::pair<std::optional<std::int64_t>, double>> cases = {
        {std::nullopt, 300}, {250, 300}, {900, 900}, {3600, 1200}};
    for (const auto& [value, seconds] : cases) {
        backend.services->account()->updateSettings(
            [value](API::UserSettings& settings) { settings.liveSummaryIntervalSeconds = value; });
        EXPECT_EQ(summarizer->interval(), seconds);
    }
}

TEST_F(Summarizing, UpdatesReportWhatTheirRequestsDid) {
    auto summarizer = live();
    std::vector<LiveSummaryReport> reports;
    summarizer->onReport = [&](const LiveSummaryReport& report) { reports.push_back(report); };

    auto update = backend.run(summarizer->update(enoughText()));
    EXPECT_EQ(update.state, LiveSummaryState::ok);
    EXPECT_FALSE(update.failure);
    EXPECT_FALSE(update.error);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].state, LiveSummaryState::ok);
    EXPECT_FALSE(reports[0].failure);
    EXPECT_GE(reports[0].seconds, 0.0);
    EXPECT_EQ(logged.size(), 1u);

    // Replaces the route's answer from here on. The header's 30 seconds have to come out as the
    // update's retryAfter of 30.0, next to the rate limit as the failure.
    backend.service.aiRoute("v1/live-summaries", [](const Testing::FakeRequest&) {
        auto answer = FakeAnswer::nestedError(429, "rate_limited");
        answer.withHeader("Retry-After", "30");
        return answer;
    });
    // Hands over the old line together with a new one of 250 characters, so the second update has
    // fresh text to send.
    update = backend.run(
        summarizer->update({enoughText()[0], appLine("l2", "00:00:05", std::string(250, 'b'))}));
    EXPECT_EQ(update.failure, std::optional(AIFailureKind::rateLimited));
    EXPECT_EQ(update.retryAfter, std::optional(30.0));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].failure, std::optional(AIFailureKind::rateLimited));
}

TEST_F(Summarizing, AnUpdateThatSentNothingReportsNothingButKeepsTheErrorText) {
    bool aiOn = true;
    // The switch is captured by reference and asked at each update, so changing the variable below
    // takes effect on the summarizer that already exists.
    auto summarizer = live([&] { return aiOn; });
    std::size_t reports = 0;
    summarizer->onReport = [&](const LiveSummaryReport&) { ++reports; };
    backend.service.aiRoute("v1/live-summaries", [](const Testing::FakeRequest&) {
        return FakeAnswer::nestedError(502, "provider_error");
    });
    auto update = backend.run(summarizer->update(enoughText()));
    EXPECT_EQ(update.failure, std::optional(AIFailureKind::providerError));
    EXPECT_EQ(reports, 1u);
    const auto text = update.error;
    ASSERT_TRUE(text);

    aiOn = false;
    update = backend.run(summarizer->update(enoughText()));
    EXPECT_EQ(update.state, LiveSummaryState::off);
    // The text of the earlier 502 stays for display, while failure and retry time are empty,
    // because those describe only what this update's own request did.
    EXPECT_EQ(update.error, text);
    EXPECT_FALSE(update.failure);
    EXPECT_FALSE(update.retryAfter);
    EXPECT_EQ(reports, 1u);
    // Still the single job of the first update, so with AI off nothing reached the service.
    EXPECT_EQ(backend.service.jobs().size(), 1u);
}

TEST(LiveSummarizerUpdates, ErrorTextsAndFailureKindsOfASnapshot) {
    LiveSummaryUpdater::Snapshot snapshot;
    snapshot.state = LiveSummaryState::off;
    snapshot.lastError = API::OrvoAPIError(API::OrvoAPIError::Case::aiDisabled);
    // The second argument tells whether this update sent a request. Only then is the snapshot's
    // last error turned into a failure; being off has no kind of its own and becomes unknown.
    auto update = BackendLiveSummarizer::updateOf(snapshot, true);
    EXPECT_EQ(update.error, std::optional<std::string>(
                                "AI is off for this meeting. Turn it on to send transcript text "
                                "(never audio)."));
    EXPECT_EQ(update.failure, std::optional(AIFailureKind::unknown));

    // A cancelled request is no failure, though its report names one.
    snapshot.state = LiveSummaryState::error;
    snapshot.lastError = API::OrvoAPIError(API::OrvoAPIError::Case::cancelled);
    update = BackendLiveSummarizer::updateOf(snapshot, true);
    EXPECT_FALSE(update.failure);
    EXPECT_TRUE(update.error);
    // The same snapshot gives no failure as an update but an unknown one as a report. The duration
    // is passed through unchanged.
    const auto report = BackendLiveSummarizer::reportOf(snapshot, 1.5);
    EXPECT_EQ(report, (LiveSummaryReport{LiveSummaryState::error, AIFailureKind::unknown, 1.5}));

    // A retry time only goes with a rate limit of this update.
    snapshot.lastError = API::OrvoAPIError::rateLimited(30, std::nullopt);
    snapshot.retryAfter = 30;
    // One snapshot, read both ways. With a request sent, the 30 seconds are given as 30.0; without
    // one, both the retry time and the failure are dropped, although the snapshot still holds the
    // rate limit.
    EXPECT_EQ(BackendLiveSummarizer::updateOf(snapshot, true).retryAfter, std::optional(30.0));
    EXPECT_FALSE(BackendLiveSummarizer::updateOf(snapshot, false).retryAfter);
    EXPECT_FALSE(BackendLiveSummarizer::updateOf(snapshot, false).failure);
}

TEST_F(Summarizing, TheMeetingSummarizerResolvesTemplateContextAndLength) {
    auto summarizer = backend.services->meetingSummarizer();
    // An unknown name first falls back to the built-in template, and to the user's default once
    // one is set. The same summarizer gives both answers, so the default is looked up at each
    // call.
    EXPECT_EQ(summarizer->resolveTemplate("no such template").rawValue, "requirement-workshop");
    backend.services->account()->updateSettings(
        [](API::UserSettings& settings) { settings.defaultTemplate = API::TemplateID{"standup"}; });
    EXPECT_EQ(summarizer->resolveTemplate("no such template").rawValue, "standup");

    // The last argument is the speaker's ID. "a" and "a2" are both named "A" below, so three
    // speakers give two attendees: duplicates are removed by name, not by ID.
    const std::vector<TranscriptLine> lines = {appLine("l1", "00:00:01", "alpha", "a"),
                                               appLine("l2", "00:00:02", "beta", "a2"),
                                               appLine("l3", "00:00:03", "gamma", "b")};
    const auto names = [](const std::string& id) { return id == "b" ? "B" : "A"; };
    EXPECT_EQ(BackendMeetingSummarizer::attendees(lines, names),
              (std::vector<std::string>{"A", "B"}));

    OrvoUI::Model::SummaryContext context;
    context.title = "Plan";
    // The context has a title but no start time, which is not enough for the request to carry a
    // meeting. The length of 90 seconds becomes the end of the last line.
    backend.run(summarizer->summarize("m-1", "no such template", lines, names, 90, context));
    auto request = API::decode<API::SummaryRequest>(backend.service.jobs().back().body);
    EXPECT_FALSE(request.meeting);
    EXPECT_EQ(request.template_.rawValue, "standup");
    EXPECT_EQ(request.lines.back().end, 90.0);

    context.startedAt = 1741325400;
    // With a start time the meeting is sent, attendees included. Without a length the last line
    // ends where it starts, at 00:00:03, hence 3.0.
    backend.run(summarizer->summarize("m-1", "", lines, names, std::nullopt, context));
    request = API::decode<API::SummaryRequest>(backend.service.jobs().back().body);
    ASSERT_TRUE(request.meeting);
    EXPECT_EQ(request.meeting->attendees, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(request.lines.back().end, 3.0);
    EXPECT_EQ(logged.size(), 2u);

    // Errors reach the app as its own.
    try {
        backend.run(summarizer->summarize("m-1", "", {}, names, std::nullopt, context));
        // Reached only if nothing was thrown; without it the test would pass silently. An
        // exception of another type is not caught here and fails the test as well.
        ADD_FAILURE() << "expected a failure";
    } catch (const OrvoUI::Model::AIServiceError& error) {
        EXPECT_EQ(error.errorCase(), OrvoUI::Model::AIServiceError::Case::nothingToSend);
    }
}

// Composition.

TEST(Composition, RecordersAreCopiedIntoEachServiceWhenItIsMade) {
    Backend backend;
    backend.run(backend.services->account()->signIn(user, password));
    auto before = backend.services->meetingSummarizer();
    std::vector<CloudRequestLog> logged;
    backend.services->setCloudRecorder(
        [&](const CloudRequestLog& entry) { logged.push_back(entry); });
    auto after = backend.services->meetingSummarizer();
    const std::vector<TranscriptLine> lines = {appLine("l1", "00:00:01", "alpha")};
    const auto names = [](const std::string&) { return std::string("A"); };
    // This summarizer was made before the recorder was set, so its request goes unlogged even
    // though the recorder exists by now.
    backend.run(before->summarize("m-1", "", lines, names, std::nullopt, {}));
    EXPECT_TRUE(logged.empty());
    backend.run(after->summarize("m-1", "", lines, names, std::nullopt, {}));
    EXPECT_EQ(logged.size(), 1u);

    auto first = backend.services->accountService();
    auto second = backend.services->accountService();
    // Each call makes a new adapter, but both stand on the same model, so a sign-in through one is
    // seen by the other.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->model(), second->model());
}

TEST(Composition, SettingsStoredBeforeConstructionAreVisibleAtOnce) {
    Backend backend;
    const std::string json = R"({"default_template":"standup","live_summary_interval_s":600})";
    backend.defaults->setBytes(
        AccountModel::settingsKey,
        std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
    // The constructor already made services over empty settings, so they are built again now that
    // the bytes are stored. Neither start() nor a sign-in follows: the values must be there from
    // construction alone.
    backend.make(false, std::make_shared<Auth::InMemoryTokenStore>());
    EXPECT_EQ(backend.services->account()->settings().liveSummaryIntervalSeconds,
              std::optional<std::int64_t>(600));
    EXPECT_EQ(backend.services->accountService()->liveSummaryIntervalSeconds(),
              std::optional<std::int64_t>(600));
}

TEST(Composition, ASignInThenASummaryEndToEndWithTokensInTheKeyring) {
    using platform::secrets::testing::PrivateKeyring;
    if (auto reason = PrivateKeyring::unavailableReason()) {
        GTEST_SKIP() << "no Secret Service can be started here: " << *reason;
    }
    // Declared before the backend, so that it is running when the services make their token store
    // and is still there when they are destroyed.
    PrivateKeyring keyring(PrivateKeyring::Mode::unlocked);
    // The null store replaces the in-memory one the tests otherwise use, which makes the
    // composition create its own, as the next line confirms.
    Backend backend(false, nullptr);
    EXPECT_EQ(backend.services->tokenStore().get() != nullptr, true);
    std::vector<CloudRequestLog> logged;
    backend.services->setCloudRecorder(
        [&](const CloudRequestLog& entry) { logged.push_back(entry); });
    auto account = backend.services->accountService();
    backend.run(account->signIn(user, password));
    ASSERT_TRUE(account->isSignedIn());

    auto summarizer = backend.services->meetingSummarizer();
    const auto draft = backend.run(
        summarizer->summarize("m-1", "", {appLine("l1", "00:00:01", "alpha")},
                              [](const std::string&) { return std::string("A"); }, 30, {}));
    EXPECT_FALSE(draft.sections.empty());
    EXPECT_EQ(logged.size(), 1u);

    // The tokens went to the keyring item the configuration names.
    Auth::KeychainTokenStore stored(backend.executor, Auth::KeychainTokenStore::appService,
                                    backend.configuration(false));
    // A second store, opened under the same service name and configuration, reads the tokens
    // independently. Finding them shows they were really written to the keyring and not just held
    // in the memory of the signed-in backend.
    EXPECT_TRUE(backend.run(stored.load()).has_value());
}

}  // namespace
}  // namespace OrvoBackend::Adapters
