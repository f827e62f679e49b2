// Password sign-in, sign-up, the shared refresh and sign-out against the
// loopback fake of the provider, on the manual executor.

#include "OrvoBackend/Auth/AuthManager.h"
#include "OrvoBackend/Auth/KeychainTokenStore.h"
#include "OrvoBackend/Testing/FakeCognito.h"

#include "Http/testing/ConnectProxy.h"
#include "OrvoBackend/API/HTTP.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "Secrets/testing/PrivateKeyring.h"
#include "TokenTestSupport.h"
#include "testing/Deadline.h"
#include "testing/ErrorOf.h"
#include "testing/LogCapture.h"
#include "testing/ScopedVariable.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>

namespace OrvoBackend::Auth {
namespace {

using Case = AuthError::Case;
using OrvoRuntime::ManualMainExecutor;
using Testing::FakeCognito;

// Kept in lower case without spaces: the tests pass padded or upper-case variants and expect them
// to count as this same name.
const std::string user = "user@x.com";
const std::string password = "Correct-horse-9!";

// A store whose every call fails as the keyring would.
class FailingStore final : public TokenStore {
  public:
    // Both flags are read at each call, so a test can make the store fail or recover while a
    // manager is already using it.
    bool failLoad = false;
    bool failSave = false;
    std::optional<TokenSet> stored;  // what a load that works finds
    // In a coroutine the throw doesn't leave the call itself; it is kept in the task and reaches
    // whoever awaits it.
    QCoro::Task<std::optional<TokenSet>> load() override {
        if (failLoad) throw AuthError::keychain(KeychainStatus::locked);
        co_return stored;
    }
    // A save that works still drops its tokens: `stored` changes only when a test sets it, so a
    // later load doesn't show what was saved.
    QCoro::Task<void> save(TokenSet) override {
        if (failSave) throw AuthError::keychain(KeychainStatus::unavailable);
        co_return;
    }
    // Succeeds whatever the flags say and leaves `stored` alone, so a sign-out can finish even
    // while loads fail.
    QCoro::Task<void> clear() override { co_return; }
};

// Keeps the tokens in memory but, like the keyring, answers every call from
// the background, where a test can hold it.
class BackgroundStore final : public TokenStore {
  public:
    // The executor is held by reference and must outlive the store.
    explicit BackgroundStore(OrvoRuntime::MainExecutor& executor,
                             std::optional<TokenSet> initial = std::nullopt)
        : executor_(executor), state_(std::make_shared<State>()) {
        state_->tokens = std::move(initial);
    }
    // Reads at once on the caller's thread. Only save and clear go through the executor, so a load
    // never adds to the held count the tests check.
    QCoro::Task<std::optional<TokenSet>> load() override { co_return tokens(); }
    // The write happens when the executor runs the call, not when save is called. In held mode the
    // old tokens stay visible until the test releases it, and the awaiting coroutine stays
    // suspended until then.
    QCoro::Task<void> save(TokenSet tokens) override {
        std::function<void()> call = writeCall(state_, std::move(tokens));
        co_await executor_.runInBackground(std::move(call));
    }
    // Clearing is a write of nullopt by the same route, so it can be held just like a save and
    // keeps its place behind one held earlier.
    QCoro::Task<void> clear() override {
        std::function<void()> call = writeCall(state_, std::nullopt);
        co_await executor_.runInBackground(std::move(call));
    }

    // Returns a copy made under the lock, because a background write may run at the same moment.
    std::optional<TokenSet> tokens() const {
        std::lock_guard guard(state_->mutex);
        return state_->tokens;
    }

  private:
    // Shared with the queued writes, so the mutex and tokens stay alive even if the store is
    // destroyed before a held write runs.
    struct State {
        std::mutex mutex;
        std::optional<TokenSet> tokens;
    };
    // Built outside the coroutines (GCC 12 mishandles captures made in one).
    static std::function<void()> writeCall(std::shared_ptr<State> state,
                                           std::optional<TokenSet> tokens) {
        // Both captures are copies: the call may run after the arguments are gone, and
        // std::function needs a callable that can be copied.
        return [state, tokens] {
            std::lock_guard guard(state->mutex);
            state->tokens = tokens;
        };
    }

    OrvoRuntime::MainExecutor& executor_;
    std::shared_ptr<State> state_;
};

class AuthManagerTest : public ::testing::Test {
  protected:
    // The members, including the first manager, are built before this body runs. Adding the user
    // this late is fine, because the manager was given only the fake's address.
    AuthManagerTest() { cognito.addUser(user, password, "Ada"); }

    // The region is deliberately unusable, so requests can reach a provider only through the
    // override. With `withEndpoint` false there is no address to use, and exchanges fail with
    // invalid_configuration.
    Configuration::BackendConfiguration configuration(bool withEndpoint = true) const {
        Configuration::BackendConfiguration value("https://edge.orvo.example", "not a region",
                                                  "client-1");
        if (withEndpoint) value.cognitoEndpointOverride = cognito.endpoint();
        return value;
    }

    // The 30 is the refresh leeway in seconds. The clock is read through `this` at every call, so
    // a test moves time by changing `clock`. All managers made here append to the same `heard`, so
    // a test that makes a second one clears the list first if it counts states.
    std::shared_ptr<AuthManager> make(std::shared_ptr<TokenStore> tokenStore,
                                      bool withEndpoint = true) {
        auto made = std::make_shared<AuthManager>(
            executor, configuration(withEndpoint), std::move(tokenStore),
            std::make_shared<API::PlatformHTTPTransport>(executor), 30, [this] { return clock; });
        made->setObserver([this](const AuthState& state) { heard.push_back(state); });
        return made;
    }

    // A stored session whose access token expires `seconds` from now.
    TokenSet session(double seconds) {
        // Whether the next accessToken call refreshes follows from `seconds` and the 30 s leeway:
        // session(10) expires at 1800000010 and is refreshed at once, session(600) is served as it
        // is. The refresh token comes from the fake, so an exchange with it can succeed. It has no
        // expiry; a test that needs one sets it.
        return TokenSet{"access-old", cognito.refreshTokenFor(user),
                        std::nullopt, clock + seconds,
                        std::nullopt, std::nullopt};
    }

    template <class T>
    T run(QCoro::Task<T> task) {
        // Drives the executor until the task ends and hands back its result. The task is moved in,
        // so each one can be run only once. An error of the task comes out of this call as an
        // exception and ends the test; use failure() where one is expected.
        return executor.runUntilDone(std::move(task));
    }
    template <class T>
    AuthError failure(QCoro::Task<T> task) {
        // Turns the expected AuthError into a value to compare. The `cancelled` passed along is a
        // case that no test here expects, so it can't be mistaken for a right answer.
        return platform::testing::errorOf<AuthError>(
            [&] { executor.runUntilDone(std::move(task)); }, AuthError(Case::cancelled));
    }

    // The order of these members matters. They are built from top to bottom, and make() for the
    // last one already uses the fake's endpoint, the executor, the clock and the store. They are
    // destroyed in reverse, so the manager goes before everything it refers to.
    FakeCognito cognito;
    ManualMainExecutor executor{ManualMainExecutor::BackgroundMode::immediate};
    double clock = 1.8e9;
    std::vector<AuthState> heard;
    std::shared_ptr<InMemoryTokenStore> store = std::make_shared<InMemoryTokenStore>();
    std::shared_ptr<AuthManager> manager = make(store);
};

TEST_F(AuthManagerTest, PasswordSignInSendsTheProvidersRequestAndKeepsTheTokens) {
    // The padding is there to be trimmed: the request below must carry the bare name.
    const auto identity = run(manager->signIn(" \n" + user + " \t", password));
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->name, "Ada");
    EXPECT_EQ(identity->email, user);

    const auto requests = cognito.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].contentType, "application/x-amz-json-1.1");
    EXPECT_EQ(requests[0].target, "AWSCognitoIdentityProviderService.InitiateAuth");
    // Parsed before comparing, so the order of the keys doesn't matter, but an extra or missing
    // field fails.
    EXPECT_EQ(nlohmann::json::parse(requests[0].body),
              (nlohmann::json{{"AuthFlow", "USER_PASSWORD_AUTH"},
                              {"ClientId", "client-1"},
                              {"AuthParameters", {{"USERNAME", user}, {"PASSWORD", password}}}}));

    ASSERT_TRUE(store->tokens().has_value());
    // The expiry is reckoned from the injected clock, not the system's: 1800000000 + 3600 =
    // 1800003600.
    EXPECT_EQ(store->tokens()->accessTokenExpiresAt, clock + 3600);
    EXPECT_TRUE(store->tokens()->canRefresh());
    EXPECT_EQ(heard, std::vector<AuthState>{AuthState::signedIn(identity)});
    EXPECT_EQ(run(manager->state()), AuthState::signedIn(identity));
    EXPECT_EQ(run(manager->accessToken()), store->tokens()->accessToken);
    EXPECT_EQ(cognito.requests().size(), 1u);  // a fresh token needs no request
}

TEST_F(AuthManagerTest, ConcurrentCallersShareOneRefresh) {
    // With 10 s left the token is inside the 30 s leeway, so each of the two calls alone would
    // refresh.
    store = std::make_shared<InMemoryTokenStore>(session(10));
    manager = make(store);
    // Both tasks are created before either is run to its end, so the second finds the first one's
    // refresh pending. Running the first to completion before making the second would prove
    // nothing about sharing.
    auto first = manager->accessToken();
    auto second = manager->accessToken();
    const std::string a = run(std::move(first));
    const std::string b = run(std::move(second));
    EXPECT_EQ(cognito.count("InitiateAuth/REFRESH_TOKEN_AUTH"), 1u);
    EXPECT_NE(a, "access-old");
    EXPECT_EQ(a, b);
    EXPECT_EQ(store->tokens()->accessToken, a);
    EXPECT_EQ(store->tokens()->refreshToken, "refresh-1");  // kept from the refreshed set
    EXPECT_TRUE(heard.empty());                             // a refresh changes no state
}

TEST_F(AuthManagerTest, RefreshesOnlyWithinTheLeeway) {
    // One second outside the leeway: 31 s left is more than 30, so the stored token is served.
    // After the clock moves by one, exactly 30 s are left, and that already refreshes, so the
    // limit itself belongs to the leeway.
    store = std::make_shared<InMemoryTokenStore>(session(31));
    manager = make(store);
    EXPECT_EQ(run(manager->accessToken()), "access-old");
    EXPECT_EQ(cognito.count("InitiateAuth/REFRESH_TOKEN_AUTH"), 0u);
    clock += 1;  // now 30 s before expiry
    EXPECT_NE(run(manager->accessToken()), "access-old");
    EXPECT_EQ(cognito.count("InitiateAuth/REFRESH_TOKEN_AUTH"), 1u);
}

TEST_F(AuthManagerTest, ARejectedTokenIsRefreshedOnlyWhenItIsStillTheCachedOne) {
    store = std::make_shared<InMemoryTokenStore>(session(600));
    manager = make(store);
    // With 600 s left the expiry asks for no refresh; the rejection alone causes it. The rejected
    // token is compared with the cached one: here they match, so an exchange runs. In the second
    // call the cache holds the renewed token, and "access-old" no longer matches it.
    const std::string renewed = run(manager->accessTokenAfterRejection("access-old"));
    EXPECT_NE(renewed, "access-old");
    EXPECT_EQ(cognito.count("InitiateAuth/REFRESH_TOKEN_AUTH"), 1u);
    // A caller still holding the old token gets the renewed one at no cost.
    EXPECT_EQ(run(manager->accessTokenAfterRejection("access-old")), renewed);
    EXPECT_EQ(cognito.count("InitiateAuth/REFRESH_TOKEN_AUTH"), 1u);
}

TEST_F(AuthManagerTest, SignOutDuringAHeldRefreshKeepsNothingOfIt) {
    store = std::make_shared<InMemoryTokenStore>(session(10));
    manager = make(store);
    cognito.holdRefreshes();
    auto first = manager->accessToken();
    auto second = manager->accessToken();
    // The fake receives the request on its own time, so the test polls. One held refresh for two
    // callers shows that they share it.
    ASSERT_TRUE(platform::testing::eventually([&] { return cognito.heldRefreshes() == 1; }));

    run(manager->signOut());
    // Waiters of a refresh that a sign-out ended get `offline`; a new request made after the
    // sign-out gets `notSignedIn`.
    EXPECT_EQ(failure(std::move(first)), AuthError(Case::offline));
    EXPECT_EQ(failure(std::move(second)), AuthError(Case::offline));
    EXPECT_EQ(store->tokens(), std::nullopt);
    EXPECT_EQ(heard, std::vector<AuthState>{AuthState::signedOut()});
    EXPECT_EQ(failure(manager->accessToken()), AuthError(Case::notSignedIn));

    // Now the provider's answer arrives late. The drain lets whatever still waits for it run;
    // without it the checks below would pass before a late save had its chance.
    cognito.release();
    ASSERT_TRUE(platform::testing::eventually([&] { return cognito.heldRefreshes() == 0; }));
    executor.drain();
    EXPECT_EQ(store->tokens(), std::nullopt);
    // Zero saves is the stronger check: an empty store alone could also mean that the tokens were
    // saved and then cleared.
    EXPECT_EQ(store->saveCount(), 0);
    EXPECT_EQ(cognito.count("InitiateAuth/REFRESH_TOKEN_AUTH"), 1u);
    EXPECT_EQ(cognito.count("RevokeToken"), 1u);
}

// The refresh's answer is back but not yet taken when the user signs out;
// with a held keyring, the sign-out comes while the refresh saves instead.
// Either way nothing of the refresh survives.
TEST_F(AuthManagerTest, ARefreshWhoseAnswerIsBackOrBeingSavedKeepsNothingAfterASignOut) {
    // The first pass signs out between the provider's answer and the refresh taking it. The second
    // lets the refresh go on to its save and signs out while that write is held.
    for (const bool duringSave : {false, true}) {
        heard.clear();
        executor.setBackgroundMode(ManualMainExecutor::BackgroundMode::held);
        // Saves and clears of this store go through the executor, so the test decides when they
        // happen. With 10 s left, the first token request must refresh.
        const auto held = std::make_shared<BackgroundStore>(executor, session(10));
        manager = make(held);
        auto token = manager->accessToken();
        ASSERT_EQ(executor.heldCount(), 1u);  // the provider exchange
        executor.releaseBackground();         // answered; not yet resumed
        if (duringSave) {
            // Resumes the refresh, which takes the answer and moves on to the save. That save is
            // now the one held call.
            executor.runQueued();
            ASSERT_EQ(executor.heldCount(), 1u);  // the refresh's save
        }
        // Started while calls are still held, so in the second pass the sign-out overlaps the
        // pending save. The clear must land after that save, or the refreshed tokens would stay in
        // the store.
        auto signOut = manager->signOut();
        executor.releaseBackground();  // the save, if held, then the sign-out's clear
        // Back to immediate before running to the end, so later background calls of the sign-out
        // aren't held with nobody to release them.
        executor.setBackgroundMode(ManualMainExecutor::BackgroundMode::immediate);
        run(std::move(signOut));
        EXPECT_EQ(failure(std::move(token)), AuthError(Case::offline)) << duringSave;
        executor.drain();
        EXPECT_EQ(held->tokens(), std::nullopt) << duringSave;
        EXPECT_EQ(run(manager->state()), AuthState::signedOut()) << duringSave;
        EXPECT_EQ(failure(manager->accessToken()), AuthError(Case::notSignedIn)) << duringSave;
        EXPECT_EQ(heard, std::vector<AuthState>{AuthState::signedOut()}) << duringSave;
    }
    // The count runs over both passes: one exchange each. The failed token requests after the
    // sign-out add none.
    EXPECT_EQ(cognito.count("InitiateAuth/REFRESH_TOKEN_AUTH"), 2u);
}

// The previous account's refresh answers only after another account signed in.
TEST_F(AuthManagerTest, ASignInEndsTheRefreshOfThePreviousAccount) {
    cognito.addUser("other@x.com", "Other-pass-7!", "Bea");
    store = std::make_shared<InMemoryTokenStore>(session(10));
    manager = make(store);
    cognito.holdRefreshes();
    // Begins the first account's refresh and leaves it waiting at the fake, so its answer can come
    // after the second sign-in.
    auto token = manager->accessToken();
    ASSERT_TRUE(platform::testing::eventually([&] { return cognito.heldRefreshes() == 1; }));

    // Driven by hand: draining would wait for the held refresh as well.
    auto signIn = manager->signIn("other@x.com", "Other-pass-7!");
    // Runs only what is ready on each poll until the observer hears a state. By then the new
    // account has signed in, while the old refresh is still held.
    ASSERT_TRUE(platform::testing::eventually([&] {
        executor.runQueued();
        return !heard.empty();
    }));
    cognito.release();
    ASSERT_TRUE(platform::testing::eventually([&] { return cognito.heldRefreshes() == 0; }));
    executor.drain();
    const auto identity = run(std::move(signIn));
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->name, "Bea");
    // The first account's caller gets an error rather than the second account's token.
    EXPECT_EQ(failure(std::move(token)), AuthError(Case::offline));

    ASSERT_TRUE(store->tokens().has_value());
    // The late answer must not overwrite the new session, neither in the store nor in what the
    // manager serves. The two checks after this one cover the manager's own copy.
    EXPECT_EQ(store->tokens()->identity(), identity);
    EXPECT_EQ(run(manager->state()), AuthState::signedIn(identity));
    EXPECT_EQ(run(manager->accessToken()), store->tokens()->accessToken);
    EXPECT_EQ(heard, std::vector<AuthState>{AuthState::signedIn(identity)});
}

TEST_F(AuthManagerTest, SignOutRevokesNoEmptyRefreshToken) {
    TokenSet tokens = session(600);
    tokens.refreshToken = "";
    store = std::make_shared<InMemoryTokenStore>(tokens);
    manager = make(store);
    // Signing out locally doesn't hang on a revocation: the store is emptied and the observer told
    // although no RevokeToken goes out.
    run(manager->signOut());
    EXPECT_EQ(store->tokens(), std::nullopt);
    EXPECT_EQ(heard, std::vector<AuthState>{AuthState::signedOut()});
    EXPECT_EQ(cognito.count("RevokeToken"), 0u);
}

TEST_F(AuthManagerTest, RejectedPasswordsAreCountedPerNameUntilASuccess) {
    // Four rejections still read as a wrong password; the fifth in a row for a name becomes
    // `accountLocked`.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(failure(manager->signIn(user, "wrong")), AuthError(Case::invalidCredentials));
    }
    // The fifth try, and it counts toward the same name although padded and in upper case, so
    // names are trimmed and compared without regard to case.
    EXPECT_EQ(failure(manager->signIn(" USER@x.com ", "wrong")), AuthError(Case::accountLocked));
    EXPECT_EQ(failure(manager->signIn(user, "wrong")), AuthError(Case::accountLocked));
    EXPECT_EQ(failure(manager->signIn("other@x.com", "wrong")),  // unknown: counted alike
              AuthError(Case::invalidCredentials));
    // 4 + 1 + 1 + 1 = 7: the tries past the limit also reached the provider. The count only
    // changes which error is told, and the right password still works below.
    EXPECT_EQ(cognito.count("InitiateAuth/USER_PASSWORD_AUTH"), 7u);  // never blocked locally

    // A success sets the count back to zero, so the next wrong password is the first again and not
    // the seventh.
    run(manager->signIn(user, password));
    EXPECT_EQ(failure(manager->signIn(user, "wrong")), AuthError(Case::invalidCredentials));

    for (int i = 0; i < 4; ++i) (void)failure(manager->signIn("ghost@x.com", "x"));
    EXPECT_EQ(failure(manager->signIn("ghost@x.com", "x")), AuthError(Case::accountLocked));

    // The provider's own throttling reads as `accountLocked` too but must not count as a rejected
    // password. If it did, the last of the four tries below would be the fifth and come back
    // locked.
    cognito.failNext("InitiateAuth/USER_PASSWORD_AUTH", "TooManyRequestsException");
    EXPECT_EQ(failure(manager->signIn("fresh@x.com", "x")), AuthError(Case::accountLocked));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(failure(manager->signIn("fresh@x.com", "x")),
                  AuthError(Case::invalidCredentials));
    }
}

TEST_F(AuthManagerTest, ProviderAnswersBecomeTypedErrors) {
    // A name that is blank after trimming, or an empty password, is turned down before any
    // request, as the count of 0 below shows.
    EXPECT_EQ(failure(manager->signIn("  \n", password)), AuthError(Case::invalidCredentials));
    EXPECT_EQ(failure(manager->signIn(user, "")), AuthError(Case::invalidCredentials));
    EXPECT_EQ(cognito.requests().size(), 0u);

    cognito.addUser("new@x.com", password, "New", /*confirmed=*/false);
    EXPECT_EQ(failure(manager->signIn("new@x.com", password)), AuthError(Case::accountDisabled));

    // Status 200 doesn't mean signed in: an answer with a challenge instead of tokens becomes an
    // error that carries the challenge's name.
    cognito.answerNext("InitiateAuth/USER_PASSWORD_AUTH", 200,
                       R"({"ChallengeName":"NEW_PASSWORD_REQUIRED","Session":"s"})");
    EXPECT_EQ(failure(manager->signIn(user, password)),
              AuthError::tokenEndpoint("NEW_PASSWORD_REQUIRED", 200));
    // An unreadable body is treated by its status: with 200 the code becomes invalid_response,
    // with 503 below there is no code and only the status is kept.
    cognito.answerNext("InitiateAuth/USER_PASSWORD_AUTH", 200, "not json");
    EXPECT_EQ(failure(manager->signIn(user, password)),
              AuthError::tokenEndpoint("invalid_response", 200));
    cognito.answerNext("InitiateAuth/USER_PASSWORD_AUTH", 503, "<html>");
    EXPECT_EQ(failure(manager->signIn(user, password)),
              AuthError::tokenEndpoint(std::nullopt, 503));
    cognito.failNext("InitiateAuth/USER_PASSWORD_AUTH", "InternalErrorException", 500);
    EXPECT_EQ(failure(manager->signIn(user, password)),
              AuthError::tokenEndpoint("InternalErrorException", 500));

    // The guard came down after every failure: this one goes through.
    auto first = manager->signIn(user, password);
    // The first sign-in has begun but not finished, so the second is refused at once and must
    // leave the first undisturbed.
    EXPECT_EQ(failure(manager->signIn(user, password)), AuthError(Case::signInInProgress));
    EXPECT_TRUE(run(std::move(first)).has_value());
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(AuthManagerTest, SignUpMapsTheProvidersAnswers) {
    EXPECT_EQ(failure(manager->registerAccount("no-at-sign", password)),
              AuthError(Case::invalidEmail));
    // An empty password is answered with the same `invalidEmail`, also without a request.
    EXPECT_EQ(failure(manager->registerAccount("a@x.com", "")), AuthError(Case::invalidEmail));
    EXPECT_EQ(cognito.requests().size(), 0u);

    // The last row stands for codes without a case of their own: they pass through with code and
    // status.
    const std::pair<std::string, AuthError> table[] = {
        {"UsernameExistsException", AuthError(Case::accountExists)},
        {"InvalidPasswordException", AuthError(Case::weakPassword)},
        {"InvalidParameterException", AuthError(Case::invalidEmail)},
        {"TooManyRequestsException", AuthError(Case::accountLocked)},
        {"LimitExceededException", AuthError(Case::accountLocked)},
        {"CodeDeliveryFailureException",
         AuthError::tokenEndpoint("CodeDeliveryFailureException", 400)},
    };
    for (const auto& [type, expected] : table) {
        cognito.failNext("SignUp", type);
        EXPECT_EQ(failure(manager->registerAccount("a@x.com", password)), expected) << type;
    }

    // The provider accepts the sign-up but wants the account confirmed first. That ends as
    // `accountDisabled`, with no sign-in and nothing told to the observer.
    cognito.setSignUpConfirms(false);
    EXPECT_EQ(failure(manager->registerAccount(" pending@x.com ", password)),
              AuthError(Case::accountDisabled));
    EXPECT_TRUE(heard.empty());
    // The last request is the SignUp itself, which also shows that no sign-in was tried after it.
    // The name and the e-mail attribute are both trimmed.
    const auto body = nlohmann::json::parse(cognito.requests().back().body);
    // The extra braces make UserAttributes an array with one object in it; one pair fewer would
    // make it a plain object.
    EXPECT_EQ(body, (nlohmann::json{
                        {"ClientId", "client-1"},
                        {"Username", "pending@x.com"},
                        {"Password", password},
                        {"UserAttributes", {{{"Name", "email"}, {"Value", "pending@x.com"}}}}}));

    cognito.setSignUpConfirms(true);
    // A confirmed sign-up goes straight on to a sign-in, so the caller gets an identity and the
    // observer hears one state.
    const auto identity = run(manager->registerAccount("fresh@x.com", password));
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->email, "fresh@x.com");
    EXPECT_EQ(heard, std::vector<AuthState>{AuthState::signedIn(identity)});
}

TEST_F(AuthManagerTest, AFailingSaveKeepsTheManagerAsItWasButResetsTheCount) {
    auto failing = std::make_shared<FailingStore>();
    manager = make(failing);
    // Four rejections, one short of the lock, so the last check can tell whether the count was
    // reset.
    for (int i = 0; i < 4; ++i) (void)failure(manager->signIn(user, "wrong"));
    failing->failSave = true;
    // The provider accepts the password but the tokens can't be kept, so the sign-in fails as a
    // whole and the manager stays signed out. The password was still right, so the count goes back
    // to zero: the next wrong one is the first, where a fifth would read `accountLocked`.
    EXPECT_EQ(failure(manager->signIn(user, password)),
              AuthError::keychain(KeychainStatus::unavailable));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(run(manager->state()), AuthState::signedOut());
    EXPECT_EQ(failure(manager->signIn(user, "wrong")), AuthError(Case::invalidCredentials));
}

TEST_F(AuthManagerTest, AnUnreadableStoreReadsSignedOutButFailsTokenRequests) {
    auto failing = std::make_shared<FailingStore>();
    failing->failLoad = true;
    manager = make(failing);
    // state() has no error to give and reads an unreadable store as signed out. The token calls
    // pass the keyring's error on, so a locked keyring isn't mistaken for a missing session.
    EXPECT_EQ(run(manager->state()), AuthState::signedOut());
    EXPECT_EQ(failure(manager->accessToken()), AuthError::keychain(KeychainStatus::locked));
    EXPECT_EQ(failure(manager->refresh()), AuthError::keychain(KeychainStatus::locked));
    // Sign-out needs no readable session: the clear works, and the observer is told.
    run(manager->signOut());
    EXPECT_EQ(heard, std::vector<AuthState>{AuthState::signedOut()});
}

// A keyring locked at launch reads signed out; once it is unlocked, the
// next use of the session finds it, and the app hears it is signed in
// rather than using a session it shows as signed out.
TEST_F(AuthManagerTest, ASessionFoundAfterAnUnreadableStoreIsToldOnce) {
    auto failing = std::make_shared<FailingStore>();
    failing->failLoad = true;
    manager = make(failing);
    EXPECT_EQ(run(manager->state()), AuthState::signedOut());
    EXPECT_TRUE(heard.empty());

    // The same manager goes on, so this also shows that a failed load isn't remembered as "no
    // session": the next call loads again.
    failing->failLoad = false;
    failing->stored = session(3600);
    // 3600 s left is far outside the leeway, so the stored token is served without an exchange,
    // and the one state heard comes from the load alone.
    EXPECT_EQ(run(manager->accessToken()), session(3600).accessToken);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard.front(), AuthState::signedIn(session(3600).identity()));
    (void)run(manager->accessToken());
    EXPECT_EQ(run(manager->state()), AuthState::signedIn(session(3600).identity()));
    EXPECT_EQ(heard.size(), 1u) << "told once";

    // Read fine from the start: nothing to tell beyond what `state` said.
    auto readable = std::make_shared<FailingStore>();
    readable->stored = session(3600);
    // The new manager reports into the same list, so the state told by the first one has to go.
    heard.clear();
    manager = make(readable);
    EXPECT_EQ(run(manager->state()), AuthState::signedIn(session(3600).identity()));
    (void)run(manager->accessToken());
    EXPECT_TRUE(heard.empty());
}

TEST_F(AuthManagerTest, RefreshesThatCannotWorkSignOut) {
    struct Case_ {
        // `name` labels a failing row. `scriptedType` is the provider's refusal; where it is
        // empty, the manager must give up by itself without a request.
        const char* name;
        TokenSet stored;
        std::optional<std::string> scriptedType;
    };
    const TokenSet noRefresh{"a",       std::nullopt, std::nullopt,
                             clock + 5, std::nullopt, std::nullopt};
    TokenSet expiredRefresh = session(5);
    // Equal to the current time, which already counts as expired.
    expiredRefresh.refreshTokenExpiresAt = clock;
    const Case_ cases[] = {
        {"no refresh token", noRefresh, std::nullopt},
        {"refresh token expired", expiredRefresh, std::nullopt},
        {"rejected", session(5), "NotAuthorizedException"},
        {"user gone", session(5), "UserNotFoundException"},
        {"user unconfirmed", session(5), "UserNotConfirmedException"},
    };
    for (const auto& c : cases) {
        heard.clear();
        store = std::make_shared<InMemoryTokenStore>(c.stored);
        manager = make(store);
        // The fake counts over the whole test, so each row compares with the count before it.
        const auto before = cognito.count("InitiateAuth/REFRESH_TOKEN_AUTH");
        if (c.scriptedType) cognito.failNext("InitiateAuth/REFRESH_TOKEN_AUTH", *c.scriptedType);
        EXPECT_EQ(failure(manager->accessToken()), AuthError(Case::sessionExpired)) << c.name;
        EXPECT_EQ(store->tokens(), std::nullopt) << c.name;
        EXPECT_EQ(heard, std::vector<AuthState>{AuthState::signedOut()}) << c.name;
        EXPECT_EQ(cognito.count("InitiateAuth/REFRESH_TOKEN_AUTH") - before,
                  c.scriptedType ? 1u : 0u)
            << c.name;
        // The expiry is told once: the session is gone now, so the next request reads
        // `notSignedIn` rather than `sessionExpired`.
        EXPECT_EQ(failure(manager->accessToken()), AuthError(Case::notSignedIn)) << c.name;
    }
}

TEST_F(AuthManagerTest, ARefreshThatFailsOtherwiseKeepsTheSessionForTheNextTry) {
    store = std::make_shared<InMemoryTokenStore>(session(5));
    manager = make(store);
    // Unlike the refusals that end a session, throttling and a server error say nothing about the
    // refresh token, so the stored tokens stay. Each scripted failure serves one request, which is
    // why the third try succeeds.
    cognito.failNext("InitiateAuth/REFRESH_TOKEN_AUTH", "TooManyRequestsException");
    EXPECT_EQ(failure(manager->accessToken()), AuthError(Case::accountLocked));
    cognito.failNext("InitiateAuth/REFRESH_TOKEN_AUTH", "InternalErrorException", 500);
    EXPECT_EQ(failure(manager->accessToken()),
              AuthError::tokenEndpoint("InternalErrorException", 500));
    EXPECT_EQ(store->tokens()->accessToken, "access-old");
    EXPECT_TRUE(heard.empty());
    EXPECT_NE(run(manager->accessToken()), "access-old");
}

TEST_F(AuthManagerTest, WithoutAnEndpointExchangesFailButSignOutSignsOut) {
    // With 5 s left a token request needs an exchange, so it runs into the missing endpoint
    // instead of being served from the store.
    store = std::make_shared<InMemoryTokenStore>(session(5));
    manager = make(store, /*withEndpoint=*/false);
    const auto invalid = AuthError::tokenEndpoint("invalid_configuration", 0);
    EXPECT_EQ(failure(manager->signIn(user, password)), invalid);
    EXPECT_EQ(failure(manager->registerAccount(user, password)), invalid);
    EXPECT_EQ(failure(manager->accessToken()), invalid);
    EXPECT_EQ(store->tokens()->accessToken, "access-old");
    // No revocation can be sent either, yet the sign-out succeeds and clears the store.
    run(manager->signOut());
    EXPECT_EQ(store->tokens(), std::nullopt);
    EXPECT_EQ(heard, std::vector<AuthState>{AuthState::signedOut()});
    EXPECT_EQ(cognito.requests().size(), 0u);
}

TEST_F(AuthManagerTest, SignOutRevokesAndAnUnreachableProviderChangesNothingLocally) {
    run(manager->signIn(user, password));
    // Copied before the sign-out, which empties the store.
    const auto refreshToken = *store->tokens()->refreshToken;
    run(manager->signOut());
    EXPECT_TRUE(cognito.revoked(refreshToken));

    // The provider gone: a port nothing listens on.
    std::string deadEndpoint;
    {
        // The inner scope ends the fake and leaves only its address, so a connection to it is
        // refused.
        FakeCognito gone;
        deadEndpoint = gone.endpoint();
    }
    auto offline = configuration();
    offline.cognitoEndpointOverride = deadEndpoint;
    store = std::make_shared<InMemoryTokenStore>(session(5));
    heard.clear();
    // Built by hand because make() would point the manager at the live fake.
    manager = std::make_shared<AuthManager>(executor, offline, store,
                                            std::make_shared<API::PlatformHTTPTransport>(executor),
                                            30, [this] { return clock; });
    manager->setObserver([this](const AuthState& state) { heard.push_back(state); });
    // Out of reach isn't a refusal: the session stays for a later try. The sign-out below ends it
    // even though its revocation can't be delivered.
    EXPECT_EQ(failure(manager->accessToken()), AuthError(Case::offline));
    EXPECT_EQ(store->tokens()->accessToken, "access-old");
    run(manager->signOut());
    EXPECT_EQ(store->tokens(), std::nullopt);
    EXPECT_EQ(heard, std::vector<AuthState>{AuthState::signedOut()});
}

// Sign-in behind a proxy that refuses the tunnel says so, not that the
// server is out of reach.
TEST_F(AuthManagerTest, AProxysRefusalIsToldWithItsStatus) {
    // Proxy settings of the machine running the test are set aside: an exemption could bypass the
    // test's proxy, and an upper-case variable could name another one.
    platform::testing::ScopedVariable noProxy("no_proxy", std::nullopt);
    platform::testing::ScopedVariable noProxyUpper("NO_PROXY", std::nullopt);
    platform::testing::ScopedVariable upper("HTTPS_PROXY", std::nullopt);
    for (long status : {407L, 403L}) {
        SCOPED_TRACE(status);
        platform::http::testing::ConnectProxy proxy(1, static_cast<int>(status));
        // Declared after the proxy and so restored before the proxy goes away. The endpoint below
        // is https, so the client must ask the proxy for a tunnel, and that request is what gets
        // refused.
        platform::testing::ScopedVariable https("https_proxy", proxy.url());
        auto behind = configuration();
        behind.cognitoEndpointOverride = "https://idp.orvo.test/";
        manager = std::make_shared<AuthManager>(
            executor, behind, store, std::make_shared<API::PlatformHTTPTransport>(executor), 30,
            [this] { return clock; });
        const AuthError error = failure(manager->signIn(user, password));
        EXPECT_EQ(error, AuthError::proxyRefused(status));
        EXPECT_NE(error.userDescription().find("(HTTP " + std::to_string(status) + ")"),
                  std::string::npos)
            << error.userDescription();
        // One request line: the refusal is final for this sign-in and isn't tried again.
        EXPECT_EQ(proxy.requestLines().size(), 1u);
    }
}

TEST_F(AuthManagerTest, NoLogLineHoldsAPasswordAUserNameOrAToken) {
    // Started before the first call, so every exchange below is captured.
    platform::testing::LogCapture log;
    run(manager->signIn(user, password));
    // Copied now, since the refresh replaces these tokens and the sign-out clears them, and the
    // search below needs all of them.
    const TokenSet signedIn = *store->tokens();
    (void)failure(manager->signIn(user, "wrong-pass"));
    run(manager->accessTokenAfterRejection(signedIn.accessToken));
    const TokenSet refreshed = *store->tokens();
    run(manager->signOut());
    cognito.failNext("SignUp", "UsernameExistsException");
    (void)failure(manager->registerAccount(user, password));

    const auto records = log.records();
    // Without a single record the loop below would check nothing and still pass.
    EXPECT_FALSE(records.empty());
    for (const auto& record : records) {
        const std::string& line = record.message;
        // "user@" is searched as well, so a name cut short or logged without its domain is found
        // too.
        for (const std::string& secret :
             {password, std::string("wrong-pass"), user, std::string("user@"), signedIn.accessToken,
              *signedIn.refreshToken, *signedIn.idToken, refreshed.accessToken}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

TEST_F(AuthManagerTest, TokensSurviveARestartInTheKeyring) {
    using platform::secrets::testing::PrivateKeyring;
    // Skipped rather than failed where no Secret Service can run, as the test needs a real one to
    // talk to.
    if (auto reason = PrivateKeyring::unavailableReason()) {
        GTEST_SKIP() << "no Secret Service can be started here: " << *reason;
    }
    PrivateKeyring keyring(PrivateKeyring::Mode::unlocked);
    const auto config = configuration();
    manager = make(
        std::make_shared<KeychainTokenStore>(executor, KeychainTokenStore::appService, config));
    const auto identity = run(manager->signIn(user, password));
    const std::string token = run(manager->accessToken());

    // A new store and a new manager share no memory with the first ones, so what they find must
    // come from the keyring. Service and configuration have to be the same for the entry to be
    // found again.
    auto restarted = make(
        std::make_shared<KeychainTokenStore>(executor, KeychainTokenStore::appService, config));
    // The identity has to come back too, not only the access token.
    EXPECT_EQ(run(restarted->state()), AuthState::signedIn(identity));
    EXPECT_EQ(run(restarted->accessToken()), token);
    run(restarted->signOut());
    // A third pair shows that the sign-out removed the entry itself and not just the second
    // manager's copy.
    auto third = make(
        std::make_shared<KeychainTokenStore>(executor, KeychainTokenStore::appService, config));
    EXPECT_EQ(run(third->state()), AuthState::signedOut());
}

}  // namespace
}  // namespace OrvoBackend::Auth
