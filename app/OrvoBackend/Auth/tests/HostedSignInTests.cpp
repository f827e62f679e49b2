// Hosted sign-in: PKCE, the authorize URL, callbacks, the code exchange and
// whole attempts through the real loopback listener with a scripted browser.

#include "OrvoBackend/API/HTTP.h"
#include "OrvoBackend/Auth/HostedSignIn.h"
#include "OrvoBackend/Auth/PKCE.h"
#include "OrvoBackend/Testing/FakeCognito.h"
#include "OrvoBackend/Testing/LoopbackRoutingTransport.h"

#include "Http/Client.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "RedirectListener/RedirectListener.h"
#include "RedirectListener/testing/PortProbe.h"
#include "TokenTestSupport.h"
#include "testing/ErrorOf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace OrvoBackend::Auth {
namespace {

using Case = AuthError::Case;
using OrvoRuntime::ManualMainExecutor;
using platform::oauth::testing::portAnswers;

// Runs hosted sign-in against a fake Cognito, from single steps up to whole attempts. In a whole
// attempt signInInBrowser hands the authorize URL to TestBrowser, whose thread asks the fake for
// the page and carries the redirect to the loopback listener; the manager then exchanges the code
// and publishes the new state. The fixture owns the fake, the executor, the store and the manager,
// and the tests drive the executor by hand. Browser threads run beside it, so what they record is
// locked and they must be joined before it is read.
const std::string domain = "auth.orvo.example";

TEST(PKCE, MatchesTheRFCExampleAndMakesFreshURLSafeVerifiers) {
    // The pair is the published S256 example of RFC 7636, so a mistake in hashing or encoding
    // cannot hide behind a matching mistake in the test.
    EXPECT_EQ(PKCE::challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string verifier = PKCE::verifier();
        // Forty-three is the shortest verifier the RFC allows. The challenge has the same length
        // because a SHA-256 digest of 32 bytes, 256 bits at six bits a character, takes 43
        // base64url characters without padding.
        EXPECT_EQ(verifier.size(), 43u);
        EXPECT_EQ(verifier.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                             "0123456789-_"),
                  std::string::npos);
        EXPECT_EQ(PKCE::challenge(verifier).size(), 43u);
        seen.insert(verifier);
    }
    EXPECT_EQ(seen.size(), 20u);
}

// Plays the user's browser: visits the authorize URL at the fake's pages and
// follows its redirect to the loopback listener, on a thread of its own.
class TestBrowser final : public BrowserOpener {
  public:
    explicit TestBrowser(std::string pagesBase) : pagesBase_(std::move(pagesBase)) {}
    // The threads use this object's members, and destroying a thread that is still joinable ends
    // the process, so they are joined here while mutex_ and statuses_ still exist.
    ~TestBrowser() override {
        for (auto& thread : threads_) thread.join();
    }

    bool visits = true;
    // Another path is asked for, and other processes call back without the
    // attempt's state, before the browser's own callback.
    bool othersFirst = false;

    // Returns as soon as the thread is started: the visit needs the listener, and the attempt can
    // only go on to serve it once this call has come back. With visits off it still reports
    // success, like a browser whose user does nothing.
    bool open(const std::string& url) override {
        opened.push_back(url);
        if (!visits) return true;
        threads_.emplace_back([this, url] {
            const std::string local = pagesBase_ + url.substr(("https://" + domain).size());
            const auto page = get(local);
            const auto location = page.headers.value("Location");
            if (!location) return;
            const std::string listenerBase = location->substr(0, location->find("/oauth"));
            if (othersFirst) {
                record(statusOf(listenerBase + "/favicon.ico"));
                record(statusOf(listenerBase + "/oauth/callback?code=forged&state=forged"));
                record(statusOf(listenerBase + "/oauth/callback?error=access_denied"));
            }
            // The requests go out one after another on this thread, so the order of the recorded
            // statuses is fixed and tests can compare the whole list.
            record(statusOf(*location));
            record(statusOf(*location));  // a second callback
        });
        return true;
    }

    // Once the visits are over: the last of them may still run when the
    // attempt has ended.
    std::vector<long> statuses() {
        // Joining first makes the list complete. The vector is then cleared because joining the
        // same thread again, here or in the destructor, would throw.
        for (auto& thread : threads_) thread.join();
        threads_.clear();
        std::lock_guard lock(mutex_);
        return statuses_;
    }
    std::vector<std::string> opened;

  private:
    static platform::http::Response get(const std::string& url) {
        platform::http::Request request;
        request.url = url;
        // The redirect must come back as an answer so that its Location can be read; a client that
        // followed it would reach the listener by itself.
        request.redirects = platform::http::RedirectPolicy::none;
        return platform::http::Client().send(request);
    }
    // -1 when refused: the listener has closed.
    static long statusOf(const std::string& url) {
        // An exception that left the browser's thread would end the whole test program, so a
        // refused connection becomes a value the tests can expect.
        try {
            return get(url).status;
        } catch (const platform::http::HttpError&) {
            return -1;
        }
    }
    void record(long status) {
        std::lock_guard lock(mutex_);
        statuses_.push_back(status);
    }

    std::string pagesBase_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::vector<long> statuses_;
};

class HostedSignInTest : public ::testing::Test {
  protected:
    HostedSignInTest() {
        cognito.addUser("g@x.com", "unused", "Grace");
        cognito.enableHostedPages("client-1", "g@x.com");
        // The member initialisers have already built the manager by now. Every state it publishes
        // lands in heard, which lets tests check that a failed attempt published nothing.
        manager->setObserver([this](const AuthState& state) { heard.push_back(state); });
    }

    // Builds a manager on the shared executor, store and fake. With hosted false the configuration
    // has no hosted domain, which is how tests get the "invalid_configuration" failures.
    std::shared_ptr<AuthManager> make(bool hosted) {
        Configuration::BackendConfiguration configuration(
            "https://edge.orvo.example", "eu-west-1", "client-1",
            hosted ? std::optional<std::string>(domain) : std::nullopt, "orvoapp");
        configuration.cognitoEndpointOverride = cognito.endpoint();
        // The domain is mapped to the fake's base at the transport, so the manager goes on
        // building its https URLs for the real-looking domain while the token request ends up at
        // the fake.
        auto transport = std::make_shared<Testing::LoopbackRoutingTransport>(
            std::make_shared<API::PlatformHTTPTransport>(executor),
            std::map<std::string, std::string>{{domain, cognito.base()}});
        return std::make_shared<AuthManager>(executor, configuration, store, transport, 30,
                                             [] { return 1.8e9; });
    }

    // Runs the task to its end and gives back the AuthError it threw. No test here expects
    // offline, the value handed over beside the call, so it cannot pass for an expected failure.
    AuthError failure(QCoro::Task<std::optional<UserIdentity>> task) {
        return platform::testing::errorOf<AuthError>(
            [&] { executor.runUntilDone(std::move(task)); }, AuthError(Case::offline));
    }

    Testing::FakeCognito cognito;
    ManualMainExecutor executor{ManualMainExecutor::BackgroundMode::immediate};
    std::shared_ptr<InMemoryTokenStore> store = std::make_shared<InMemoryTokenStore>();
    // The initialiser calls make(), which reads cognito, executor and store. It has to stay
    // declared after them, because members are initialised in the order of declaration.
    std::shared_ptr<AuthManager> manager = make(true);
    std::vector<AuthState> heard;
    const std::string redirect = "http://127.0.0.1:5123/oauth/callback";
};

TEST_F(HostedSignInTest, TheAuthorizeURLCarriesTheEightItemsInOrder) {
    const auto request = manager->hostedSignInURL("Google", redirect);
    ASSERT_TRUE(request.has_value());
    // State and verifier differ from call to call, so the expected text borrows them from the
    // request. Inside the redirect URI ':' becomes %3A and '/' becomes %2F, and the spaces in the
    // scope become %20, not '+'.
    EXPECT_EQ(request->url,
              "https://auth.orvo.example/oauth2/authorize?response_type=code&client_id=client-1"
              "&redirect_uri=http%3A%2F%2F127.0.0.1%3A5123%2Foauth%2Fcallback"
              "&identity_provider=Google"
              "&scope=openid%20email%20profile%20aws.cognito.signin.user.admin&state=" +
                  request->state + "&code_challenge=" + PKCE::challenge(request->verifier) +
                  "&code_challenge_method=S256");
    EXPECT_NE(request->state, request->verifier);
    // A second request with the same arguments gets a state of its own, so a callback meant for
    // one attempt does not match another.
    EXPECT_NE(manager->hostedSignInURL("Google", redirect)->state, request->state);
    EXPECT_EQ(make(false)->hostedSignInURL("Google", redirect), std::nullopt);
}

TEST_F(HostedSignInTest, CallbacksAreCheckedBeforeAnyExchange) {
    // Every callback is judged against the expected state "S", with "verifier" as the PKCE
    // verifier.
    const auto complete = [&](const std::string& query) {
        return manager->completeHostedSignIn(redirect + query, "verifier", "S", redirect);
    };
    // A refusal by the user counts as cancelled even when the state is wrong. Other provider
    // errors keep their name, with status 0 because no token request was answered.
    EXPECT_EQ(failure(complete("?error=access_denied&state=wrong")), AuthError(Case::cancelled));
    EXPECT_EQ(failure(complete("?error=server_error&state=S")),
              AuthError::tokenEndpoint("server_error", 0));
    EXPECT_EQ(failure(complete("?code=c&state=other")),
              AuthError::tokenEndpoint("invalid_callback", 0));
    // A missing code, a code without a value and a callback without a query are all the same
    // invalid callback.
    EXPECT_EQ(failure(complete("?state=S")), AuthError::tokenEndpoint("invalid_callback", 0));
    EXPECT_EQ(failure(complete("?code&state=S")), AuthError::tokenEndpoint("invalid_callback", 0));
    EXPECT_EQ(failure(complete("")), AuthError::tokenEndpoint("invalid_callback", 0));
    EXPECT_EQ(cognito.count("token"), 0u);
    EXPECT_EQ(failure(make(false)->completeHostedSignIn(redirect + "?code=c&state=S", "v", "S",
                                                        redirect)),
              AuthError::tokenEndpoint("invalid_configuration", 0));

    // Extra items are fine; the unknown code is refused by the token endpoint.
    EXPECT_EQ(failure(complete("?extra=1&state=S&code=c%2Bd&state=ignored")),
              AuthError::tokenEndpoint("token_exchange", 400));
    // The first state counts and the repeated one is passed over. The code c%2Bd reaches the token
    // endpoint as c%2Bd, so its plus sign has neither turned into a space nor been escaped twice.
    const auto token = cognito.requests().back();
    EXPECT_EQ(token.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(token.body,
              "grant_type=authorization_code&client_id=client-1&code=c%2Bd"
              "&redirect_uri=http%3A%2F%2F127.0.0.1%3A5123%2Foauth%2Fcallback"
              "&code_verifier=verifier");
    // A success status is not enough: an answer without an access token is still a failed
    // exchange, and the error keeps the status 200.
    cognito.answerNext("token", 200, R"({"token_type":"Bearer"})");
    EXPECT_EQ(failure(complete("?state=S&code=c")),
              AuthError::tokenEndpoint("token_exchange", 200));
    // No failure above may publish a state or write to the store.
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(store->saveCount(), 0);
}

TEST_F(HostedSignInTest, AWholeAttemptSignsInPastStrayAndForgedCallbacks) {
    TestBrowser browser(cognito.base());
    browser.othersFirst = true;
    const auto identity =
        executor.runUntilDone(signInInBrowser(executor, manager, "Google", browser));
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->name, "Grace");
    // Comparing the whole list shows that exactly one state was published, despite the stray
    // requests.
    EXPECT_EQ(heard, std::vector<AuthState>{AuthState::signedIn(identity)});
    ASSERT_TRUE(store->tokens().has_value());
    EXPECT_TRUE(store->tokens()->canRefresh());
    // Of the five requests the browser made to the listener, just the genuine callback led to an
    // exchange.
    EXPECT_EQ(cognito.count("token"), 1u);
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_TRUE(browser.opened[0].starts_with("https://auth.orvo.example/oauth2/authorize?"));
    // The stray path got 404, the callbacks without the attempt's state 400,
    // the real one 200, and a second one found the listener closed.
    EXPECT_EQ(browser.statuses(), (std::vector<long>{404, 400, 400, 200, -1}));
}

// A port nobody holds right now (the kernel's pick, released at once).
std::uint16_t freePort() {
    return platform::oauth::RedirectListener().port();
}

TEST_F(HostedSignInTest, AFixedPortIsTheListenersAndTheRedirectURIsAndAHeldOneFails) {
    const std::uint16_t port = freePort();
    {
        // The block ends this browser, and with it its threads, before the same port is taken by
        // the holder further down.
        TestBrowser browser(cognito.base());
        const auto identity = executor.runUntilDone(
            signInInBrowser(executor, manager, "Google", browser, {.port = port}));
        ASSERT_TRUE(identity.has_value());
        ASSERT_EQ(browser.opened.size(), 1u);
        const std::string redirectURI = "redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
                                        std::to_string(port) + "%2Foauth%2Fcallback&";
        EXPECT_NE(browser.opened[0].find(redirectURI), std::string::npos) << browser.opened[0];
        EXPECT_EQ(browser.statuses(), (std::vector<long>{200, -1}));
        // The token request has to repeat the redirect URI of the authorize request, since OAuth
        // servers compare the two.
        EXPECT_NE(cognito.requests().back().body.find(redirectURI), std::string::npos);
    }

    // Someone else listens there: no browser opens, nothing is exchanged,
    // and the failure names the port, not the server.
    const platform::oauth::RedirectListener holder(port);
    TestBrowser browser(cognito.base());
    const AuthError taken =
        failure(signInInBrowser(executor, manager, "Google", browser, {.port = port}));
    EXPECT_EQ(taken, AuthError::tokenEndpoint("redirect_port_in_use", 0));
    EXPECT_NE(taken.userDescription().find("port"), std::string::npos) << taken.userDescription();
    EXPECT_TRUE(browser.opened.empty());
    // The single exchange counted here belongs to the successful attempt above.
    EXPECT_EQ(cognito.count("token"), 1u);
}

TEST_F(HostedSignInTest, ADeclinedSignInIsCancelled) {
    // The fake now answers the authorize page with a refusal in place of a code, so the attempt
    // ends at the callback and nothing is exchanged.
    cognito.setHostedError("access_denied");
    TestBrowser browser(cognito.base());
    EXPECT_EQ(failure(signInInBrowser(executor, manager, "Google", browser)),
              AuthError(Case::cancelled));
    EXPECT_EQ(cognito.count("token"), 0u);
}

TEST_F(HostedSignInTest, AnAttemptNobodyFinishesEndsAfterItsTimeout) {
    TestBrowser browser(cognito.base());
    browser.visits = false;
    auto attempt = signInInBrowser(executor, manager, "Google", browser);
    // Runs the attempt up to its wait, so that its timer exists before time is moved.
    executor.runQueued();
    executor.advance(299);
    // At 299 the timer is still pending; one more step brings it to 300, where it fires and ends
    // the attempt.
    EXPECT_EQ(executor.timerCount(), 1u);
    executor.advance(1);
    EXPECT_EQ(failure(std::move(attempt)), AuthError(Case::cancelled));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(store->tokens(), std::nullopt);
}

// The user who gave up on the browser ends the wait at once, as closing
// the page would; a cancel that comes after the callback changes nothing.
TEST_F(HostedSignInTest, ACancelledWaitEndsAtOnceAndClosesThePort) {
    // The port is chosen beforehand so that the test can knock on it from outside and see whether
    // the listener is open.
    const std::uint16_t port = freePort();
    TestBrowser browser(cognito.base());
    browser.visits = false;
    std::stop_source cancel;
    auto attempt =
        signInInBrowser(executor, manager, "Google", browser, {.port = port}, cancel.get_token());
    // The attempt must have opened the browser and be waiting before the stop is requested, or the
    // test would cover a cancel before the start instead.
    executor.runQueued();
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_TRUE(portAnswers(port));
    cancel.request_stop();
    // Bounded: a cancel that never reaches the wait fails here instead of
    // hanging the test.
    for (int look = 0; look < 400 && portAnswers(port); ++look) {
        // The queue has to be run on each look, because whatever the cancel hands to the main
        // executor moves no other way. With 400 looks of 25 ms the loop gives up after about ten
        // seconds of sleeping.
        executor.runQueued();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // An assertion that stops the test, because running an attempt that is still waiting to its
    // end could block below.
    ASSERT_FALSE(portAnswers(port));
    EXPECT_EQ(failure(std::move(attempt)), AuthError(Case::cancelled));
    // A cancel has to take the timeout's timer away too, or it would fire later for an attempt
    // that is gone.
    EXPECT_EQ(executor.timerCount(), 0u);
    EXPECT_EQ(cognito.count("token"), 0u);
    EXPECT_TRUE(heard.empty());

    TestBrowser visiting(cognito.base());
    std::stop_source late;
    const auto identity = executor.runUntilDone(
        signInInBrowser(executor, manager, "Google", visiting, {}, late.get_token()));
    // The attempt has already delivered its identity, so this stop finds nothing left to end.
    late.request_stop();
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->name, "Grace");
}

TEST_F(HostedSignInTest, WithoutAHostedLoginNoBrowserOpens) {
    TestBrowser browser(cognito.base());
    EXPECT_EQ(failure(signInInBrowser(executor, make(false), "Google", browser)),
              AuthError::tokenEndpoint("invalid_configuration", 0));
    EXPECT_TRUE(browser.opened.empty());
}

}  // namespace
}  // namespace OrvoBackend::Auth
