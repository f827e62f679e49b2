// The account model over a real sign-in manager and service client, against
// the loopback fakes of the provider and the service.

#include "OrvoBackend/API/HTTP.h"
#include "OrvoBackend/API/OrvoAPIClient.h"
#include "OrvoBackend/Adapters/AccountModel.h"
#include "OrvoBackend/Testing/FakeCognito.h"
#include "OrvoBackend/Testing/FakeOrvoService.h"

#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/Settings.h"

#include "SignIn.h"

#include <gtest/gtest.h>

namespace OrvoBackend::Adapters {
namespace {

using Auth::AuthError;
using Kind = AccountModel::Status::Kind;
using OrvoRuntime::ManualMainExecutor;
using Topic = AccountModel::Topic;
using Counter = OrvoUI::Model::ContractKit::ChangeCounter<AccountModel>;
using test::ClosingBrowser;
using test::password;
using test::user;

// The members' order matters: the initialiser of `model` calls makeModel(), which uses the fakes,
// the executor, the store and the defaults and assigns `auth` and `client`, so all of these must
// be declared before it. The constructor body adds the user once they exist.
class AccountModelTest : public ::testing::Test {
  protected:
    AccountModelTest() { cognito.addUser(user, password, "Ada"); }

    // Each call makes a new manager and client over the same token store and defaults, which is
    // how a test imitates a restart. `auth` and `client` then point to the newest pair, no longer
    // to those an earlier model was given. Without `hosted` the configuration has no hosted
    // sign-in domain.
    std::unique_ptr<AccountModel> makeModel(bool hosted = false) {
        Configuration::BackendConfiguration configuration(
            service.baseURL(), "eu-west-1", "client-1",
            hosted ? std::optional<std::string>("auth.orvo.example") : std::nullopt, "orvoapp");
        configuration.cognitoEndpointOverride = cognito.endpoint();
        auto transport = std::make_shared<API::PlatformHTTPTransport>(executor);
        auth = std::make_shared<Auth::AuthManager>(executor, configuration, store, transport);
        client = std::make_shared<API::OrvoAPIClient>(service.baseURL(), auth, executor, transport);
        return std::make_unique<AccountModel>(executor, auth, client, defaults);
    }
    void run(QCoro::Task<void> task) { executor.runUntilDone(std::move(task)); }
    // Counts from the start of the test, so a check on one step compares with a figure taken
    // before it.
    std::size_t requestsTo(const std::string& route) const {
        return service.requestsTo(route).size();
    }

    Testing::FakeCognito cognito;
    Testing::FakeOrvoService service;
    ManualMainExecutor executor{ManualMainExecutor::BackgroundMode::immediate};
    std::shared_ptr<Auth::InMemoryTokenStore> store = std::make_shared<Auth::InMemoryTokenStore>();
    std::shared_ptr<OrvoUI::Model::MemorySettings> defaults =
        std::make_shared<OrvoUI::Model::MemorySettings>();
    std::shared_ptr<Auth::AuthManager> auth;
    std::shared_ptr<API::OrvoAPIClient> client;
    std::unique_ptr<AccountModel> model = makeModel();
};

TEST_F(AccountModelTest, ASignInLoadsProfileAndUsageAndSignalsEachChangeOnce) {
    // Attached before the sign-in, so that both status changes are counted.
    Counter counter(*model);
    EXPECT_EQ(model->status().kind, Kind::unknown);
    run(model->signIn(user, password));
    EXPECT_TRUE(model->isSignedIn());
    ASSERT_TRUE(model->status().identity.has_value());
    EXPECT_EQ(model->status().identity->name, "Ada");
    EXPECT_EQ(model->profile(), service.profile());
    ASSERT_TRUE(model->usage().has_value());
    EXPECT_EQ(counter.of(Topic::status), 2u);  // signingIn, signedIn
    EXPECT_EQ(counter.of(Topic::profile), 1u);
    EXPECT_EQ(counter.of(Topic::usage), 1u);
    EXPECT_EQ(counter.of(Topic::lastError), 0u);  // absent all along

    // Equal values are silent; reloadUsage sends and changes nothing.
    counter.reset();
    run(model->reload());
    run(model->reloadUsage());
    EXPECT_EQ(counter.total(), 0u);
    // One request came from the sign-in, one from reload and one from reloadUsage; the silence
    // above is therefore not for want of asking.
    EXPECT_EQ(requestsTo("v1/usage"), 3u);
}

TEST_F(AccountModelTest, ASecondAttemptWhileOneRunsDoesNothing) {
    // Holding the background work keeps the first attempt open, so the other two calls meet a
    // model that is still signing in.
    executor.setBackgroundMode(ManualMainExecutor::BackgroundMode::held);
    auto first = model->signIn(user, password);
    EXPECT_EQ(model->status().kind, Kind::signingIn);
    // Made after the first attempt has set its status, so the zero below speaks only for the two
    // refused calls.
    Counter counter(*model);
    auto second = model->signIn(user, "other");
    auto third = model->registerAccount("new@x.com", password);
    // Both tasks are finished without the executor having run, so the refusal happens within the
    // call itself.
    EXPECT_TRUE(second.isReady());
    EXPECT_TRUE(third.isReady());
    EXPECT_EQ(counter.total(), 0u);
    EXPECT_EQ(executor.heldCount(), 1u);  // only the first sends
    // The mode changes before the release, so that the profile and usage requests that follow the
    // sign-in are not held in their turn.
    executor.setBackgroundMode(ManualMainExecutor::BackgroundMode::immediate);
    executor.releaseBackground();
    run(std::move(first));
    EXPECT_TRUE(model->isSignedIn());
    EXPECT_EQ(cognito.count("InitiateAuth/USER_PASSWORD_AUTH"), 1u);
    EXPECT_EQ(cognito.count("SignUp"), 0u);
}

TEST_F(AccountModelTest, AFailedAttemptFallsBackToTheSessionTheManagerHolds) {
    run(model->signIn(user, password));
    // Taken before the failing attempt, to show that the model returns to the same identity and
    // not merely to being signed in.
    const auto identity = model->status().identity;
    run(model->signIn(user, "wrong"));
    EXPECT_EQ(model->status(), AccountModel::Status::signedIn(identity));
    EXPECT_EQ(model->lastSignInError(), AuthError(AuthError::Case::invalidCredentials));
    EXPECT_EQ(model->lastError(), "Wrong e-mail or password.");
    EXPECT_TRUE(model->profile().has_value());

    run(model->signOut());
    EXPECT_EQ(model->status().kind, Kind::signedOut);
    EXPECT_FALSE(model->profile().has_value());
    EXPECT_EQ(model->lastError(), std::nullopt);
    // Signing out clears the error text but not the typed sign-in error, so the two must not be
    // taken as one state.
    EXPECT_TRUE(model->lastSignInError().has_value());  // kept

    // The same failure, now with no session left in the manager, so the fallback is signedOut.
    run(model->signIn(user, "wrong"));
    EXPECT_EQ(model->status().kind, Kind::signedOut);
}

TEST_F(AccountModelTest, HostedSignInThatIsUnavailableOrClosedReportsNoError) {
    Counter counter(*model);
    ClosingBrowser browser;
    run(model->signInWith("Google", browser));
    EXPECT_EQ(model->lastError(), "This Orvo build can\u2019t sign in with Google.");
    EXPECT_EQ(model->status().kind, Kind::unknown);
    EXPECT_EQ(model->lastSignInError(), std::nullopt);
    // The single change is the error text. Without a hosted domain no attempt begins, so the
    // status never leaves unknown.
    EXPECT_EQ(counter.total(), 1u);

    model = makeModel(/*hosted=*/true);
    run(model->signInWith("Google", browser));
    // A closed browser is recorded as cancelled in the typed error, while the text stays absent.
    // Here an attempt did run, so the status settles on what the manager holds, which is no
    // session.
    EXPECT_EQ(model->lastSignInError(), AuthError(AuthError::Case::cancelled));
    EXPECT_EQ(model->lastError(), std::nullopt);
    EXPECT_EQ(model->status().kind, Kind::signedOut);
}

TEST_F(AccountModelTest, StartAppliesTheStoredSessionAndFollowsTheManager) {
    run(model->start());
    EXPECT_EQ(model->status().kind, Kind::signedOut);
    // With an empty token store, start has no session to load a profile for.
    EXPECT_EQ(requestsTo("v1/me"), 0u);

    executor.runUntilDone(auth->signIn(user, password));  // outside the model
    // The manager's notification reaches the model through the executor, so the queue is drained
    // before the model is looked at.
    executor.drain();
    EXPECT_TRUE(model->isSignedIn());
    EXPECT_FALSE(model->profile().has_value());  // a notification never reloads

    // A second model over the same store finds the session saved by the sign-in above. Unlike a
    // notification, start with a stored session also loads the profile.
    auto restarted = makeModel();
    run(restarted->start());
    EXPECT_TRUE(restarted->isSignedIn());
    EXPECT_TRUE(restarted->profile().has_value());
}

TEST_F(AccountModelTest, ASignOutNotificationDuringAnAttemptClearsProfileButKeepsSigningIn) {
    run(model->start());
    run(model->signIn(user, password));
    ASSERT_TRUE(model->profile().has_value());
    executor.setBackgroundMode(ManualMainExecutor::BackgroundMode::held);
    auto attempt = model->signIn(user, password);
    auto signOut = auth->signOut();  // a sign-out the model did not ask for
    // Runs what is queued while the background work is still held, so the model hears of the
    // sign-out in the middle of its own attempt.
    executor.runQueued();
    EXPECT_EQ(model->status().kind, Kind::signingIn);
    // The old session's data goes at once, although the status stays with the attempt; otherwise
    // the former profile would show until the new sign-in ended.
    EXPECT_FALSE(model->profile().has_value());
    EXPECT_FALSE(model->usage().has_value());
    executor.setBackgroundMode(ManualMainExecutor::BackgroundMode::immediate);
    executor.releaseBackground();
    run(std::move(signOut));
    run(std::move(attempt));
    EXPECT_TRUE(model->isSignedIn());
}

TEST_F(AccountModelTest, ReloadStopsAtTheFirstFailure) {
    run(model->signIn(user, password));
    service.answer("GET", "v1/usage",
                   Testing::FakeAnswer::nestedError(500, "internal_error", "down", "r-1"));
    // The changed name tells a newly loaded profile from the one the sign-in had already fetched.
    API::Me renamed = service.profile();
    renamed.displayName = "Ada L.";
    service.setProfile(renamed);
    run(model->reload());
    EXPECT_EQ(model->profile(), renamed);  // the new profile stays
    EXPECT_TRUE(model->lastError().has_value());

    // Taken after the first failed reload, which did ask for usage; an unchanged figure after the
    // next reload shows that it stopped at the profile.
    const auto usageRequests = requestsTo("v1/usage");
    service.answer("GET", "v1/me",
                   Testing::FakeAnswer::nestedError(500, "internal_error", "down", "r-2"));
    run(model->reload());
    EXPECT_EQ(requestsTo("v1/usage"), usageRequests);  // not asked after the profile failed
    EXPECT_EQ(model->profile(), renamed);

    // A failed usage refresh leaves no trace.
    const auto error = model->lastError();
    run(model->reloadUsage());
    EXPECT_EQ(model->lastError(), error);
}

TEST_F(AccountModelTest, UsageIsRefreshedOnlyWhenSignedIn) {
    run(model->reloadUsage());  // unknown
    // The attempt is started but not yet run to its end, so the refresh on the next line meets the
    // signingIn state.
    auto attempt = model->signIn(user, password);
    run(model->reloadUsage());  // signingIn
    run(std::move(attempt));
    const auto before = requestsTo("v1/usage");
    run(model->signOut());
    run(model->reloadUsage());  // signedOut
    EXPECT_EQ(requestsTo("v1/usage"), before);
    // The one request is the sign-in's own, so the refreshes made while unknown and signingIn sent
    // nothing.
    EXPECT_EQ(before, 1u);
}

TEST_F(AccountModelTest, AReloadAnsweredAfterASignOutIsDropped) {
    run(model->signIn(user, password));
    // The task starts when it is called, so the reload is already under way when the sign-out
    // runs. Its answer belongs to a session that has ended and must not bring the profile back.
    auto reload = model->reload();
    run(model->signOut());
    run(std::move(reload));
    EXPECT_FALSE(model->profile().has_value());
    EXPECT_FALSE(model->usage().has_value());
}

TEST_F(AccountModelTest, AProfileUpdateReplacesTheProfileOrReportsItsFailure) {
    run(model->signIn(user, password));
    API::MeUpdate update;
    update.displayName = "Ada L.";
    run(model->updateProfile(update));
    EXPECT_EQ(model->profile()->displayName, "Ada L.");
    EXPECT_EQ(model->lastError(), std::nullopt);
    service.answer("PATCH", "v1/me",
                   Testing::FakeAnswer::nestedError(500, "internal_error", "down", "r-3"));
    update.displayName = "Other";
    run(model->updateProfile(update));
    // The failed update leaves the last accepted name in place; the requested one is not shown
    // ahead of the service's answer.
    EXPECT_EQ(model->profile()->displayName, "Ada L.");
    EXPECT_TRUE(model->lastError().has_value());
}

TEST_F(AccountModelTest, SettingsLiveInTheDefaultsAsJSONBytes) {
    const auto bytesOf = [](const std::string& text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    // Bytes that are not JSON and an object with only unknown keys both give empty settings. A
    // missing key leaves just its own field unset, as the row with 90 shows.
    const std::pair<std::string, API::UserSettings> stored[] = {
        {"not json", {}},
        {R"({"other":1})", {}},
        {R"({"live_summary_interval_s":90})", {std::nullopt, 90}},
        {R"({"default_template":"standup","live_summary_interval_s":30})",
         {API::TemplateID{"standup"}, 30}},
    };
    for (const auto& [text, expected] : stored) {
        // The bytes are stored before the model for that row is built, so each row is read by a
        // fresh model.
        defaults->setBytes(AccountModel::settingsKey, bytesOf(text));
        EXPECT_EQ(makeModel()->settings(), expected) << text;
    }

    defaults->setBytes(AccountModel::settingsKey, bytesOf("not json"));
    model = makeModel();
    Counter counter(*model);
    // An update that changes nothing still writes, so the unreadable bytes are replaced by an
    // empty object.
    model->updateSettings([](API::UserSettings&) {});
    EXPECT_EQ(counter.of(Topic::settings), 1u);  // always told
    EXPECT_EQ(defaults->bytes(AccountModel::settingsKey), bytesOf("{}"));
    model->updateSettings([](API::UserSettings& s) { s.liveSummaryIntervalSeconds = 45; });
    // The template was never set and its key is left out altogether, not written as null.
    EXPECT_EQ(defaults->bytes(AccountModel::settingsKey),
              bytesOf(R"({"live_summary_interval_s":45})"));
    EXPECT_EQ(counter.of(Topic::settings), 2u);
}

}  // namespace
}  // namespace OrvoBackend::Adapters
