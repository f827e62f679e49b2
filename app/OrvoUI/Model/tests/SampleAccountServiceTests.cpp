/*
 * Exercises the sample account service on a manual executor, where time moves only when a test
 * advances it. A rig owns the executor and the service; commands are either run to their end or
 * started and left waiting, so the state during the latency can be inspected. Successful sign-ins
 * end in one fixed demo account, and refusals leave an error text and a failure kind. Change
 * counters check that calls without effect announce nothing. The same rig, wrapped in a factory,
 * also runs the shared contract suite for account services.
 */
#include "OrvoUI/Model/ContractKit/AccountServiceContract.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/SampleData/SampleAccountService.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace OrvoUI::Model {
namespace {

using AccountTopic = AccountService::Topic;
using AccountChanges = ContractKit::ChangeCounter<AccountService>;

// The fixed wall clock handed to the service, in seconds. It is separate from the executor's
// virtual time, which the latency runs on.
constexpr double accountClock = 1'700'000'000;

// The executor is declared first because the service is built with it; members are destroyed in
// reverse, so it also outlives the service. With the default latency of 0 a command can be run
// without advancing time.
struct SampleAccountRig {
    OrvoRuntime::ManualMainExecutor executor;
    std::shared_ptr<SampleAccountService> account;

    explicit SampleAccountRig(AccountState state = AccountState::signedOut(), double latency = 0,
                              std::optional<std::string> lastError = std::nullopt)
        : account(std::make_shared<SampleAccountService>(
              executor, SampleAccountService::Setup{state, std::move(lastError), latency,
                                                    [] { return accountClock; }})) {}
    // The service goes first and the queue is drained after it, so work that its release leaves
    // behind still runs while the executor exists.
    ~SampleAccountRig() {
        account.reset();
        executor.runQueued();
    }

    void run(QCoro::Task<void> task) { executor.runUntilDone(std::move(task)); }

    // Starts a command and leaves it waiting on the executor.
    static QCoro::Task<void> started(QCoro::Task<void> task, bool& done) {
        // Callers drop the returned task, so the flag is the only sign of completion. It is
        // written through a reference and must outlive the coroutine.
        co_await std::move(task);
        done = true;
    }
};

struct SampleAccountFactory {
    static ContractKit::AccountServiceSubject make() {
        auto rig = std::make_shared<SampleAccountRig>(AccountState::signedOut(), 0.3);
        // This shared pointer points at the service but owns the whole rig. Whoever holds the
        // account therefore keeps the executor alive too, and the rig's destructor runs only after
        // the last holder lets go.
        std::shared_ptr<AccountService> account(rig, rig->account.get());
        return {account,
                [rig](QCoro::Task<void> task) { rig->run(std::move(task)); },
                "ann@example.com",
                "correct horse",
                rig,
                std::string(SampleAccountService::wrongPassword)};
    }
};

// Serves as the expected result of a sign-in and as the starting state of rigs that begin signed
// in.
AccountState demoUser() {
    return AccountState::signedIn("Zofia Marsk", "zofia.marsk@orvo.example");
}

// Expects a service that was built with accountClock and whose interval has not been changed,
// since the reset time and the 300 seconds are compared exactly.
void expectDemoAccount(const SampleAccountService& account, const std::string& what) {
    EXPECT_EQ(account.state(), demoUser()) << what;
    EXPECT_EQ(account.plan(), "Pro") << what;
    // A failed assertion here leaves only this helper, which is enough to protect the dereference
    // below; the calling test goes on.
    ASSERT_TRUE(account.usage()) << what;
    const AccountUsage usage = *account.usage();
    EXPECT_EQ(usage.planName, "Pro");
    EXPECT_EQ(usage.planID, "pro");
    EXPECT_EQ(usage.weeklyLimit, 10'000'000);
    EXPECT_EQ(usage.weeklyUsed, 6'700'000);
    // Three days of 86,400 seconds after the fixed clock, so 1,700,259,200.
    EXPECT_EQ(usage.weeklyResetsAt, accountClock + 3 * 86'400);
    // This is a figure of its own and not the limit minus the use, which would be 3,300,000.
    EXPECT_EQ(usage.availableTokens, 3'550'000);
    EXPECT_EQ(usage.requests, 128);
    EXPECT_EQ(account.liveSummaryIntervalSeconds(), 300) << what;
    EXPECT_EQ(account.lastError(), std::nullopt) << what;
    EXPECT_EQ(account.lastSignInFailure(), std::nullopt) << what;
}

// The username is refused when it is empty or only whitespace; the password is compared exactly
// and not trimmed. So "wrong" and "locked" are refused, while "Wrong", " locked" and a single
// space are accepted. The name given does not matter beyond that: other users become the same demo
// user.
TEST(SampleAccountService, SignInOutcomes) {
    struct Case {
        const char* username;
        const char* password;
        const char* error;  // none: signed in as the demo user
    };
    const Case cases[] = {
        {"", "correct horse", "Wrong username or password."},
        {" \t\n ", "correct horse", "Wrong username or password."},
        {"ann", "", "Wrong username or password."},
        {"ann", "wrong", "Wrong username or password."},
        {"ann", "locked", "Too many attempts. Try again in a few minutes."},
        {"ann", "correct horse", nullptr},
        {"ann", "Wrong", nullptr},
        {"ann", " locked", nullptr},
        {"ann", " ", nullptr},
        {"somebody else", "wrongish", nullptr},
    };
    for (const auto& c : cases) {
        SampleAccountRig rig;
        rig.run(rig.account->signIn(c.username, c.password));
        const std::string what = std::string("'") + c.username + "' / '" + c.password + "'";
        if (!c.error) {
            expectDemoAccount(*rig.account, what);
            continue;
        }
        EXPECT_EQ(rig.account->state(), AccountState::signedOut()) << what;
        EXPECT_EQ(rig.account->lastError(), c.error) << what;
        // Both error texts share one failure kind, so only the text tells a lockout from a wrong
        // password.
        EXPECT_EQ(rig.account->lastSignInFailure(), SignInFailure::invalidGrant) << what;
        EXPECT_EQ(rig.account->plan(), std::nullopt) << what;
        EXPECT_EQ(rig.account->usage(), std::nullopt) << what;
    }
}

// Follows one attempt through its 0.3 seconds. Calls made meanwhile must return at once, without
// an error and without a change, and must not disturb the attempt already under way.
TEST(SampleAccountService, ASignInWaitsItsLatencyAndASecondOneChangesNothing) {
    SampleAccountRig rig(AccountState::signedOut(), 0.3, "Wrong username or password.");
    SampleAccountService& account = *rig.account;
    bool first = false;
    SampleAccountRig::started(account.signIn("ann", "correct horse"), first);
    EXPECT_EQ(account.state(), AccountState::signingIn());
    EXPECT_EQ(account.lastError(), std::nullopt) << "an attempt clears the last failure";

    // The counter is attached after the first attempt has begun, so the changes of that start are
    // not counted and the totals below must stay at zero.
    AccountChanges changes(account);
    bool second = false;
    SampleAccountRig::started(account.signIn("ann", "wrong"), second);
    EXPECT_TRUE(second) << "returns at once";
    EXPECT_EQ(changes.total(), 0u);
    bool registered = false;
    // Both arguments would be refused on their own. No change is announced here, so the running
    // attempt is noticed before an error could be stored.
    SampleAccountRig::started(account.registerAccount("no at sign", "short"), registered);
    EXPECT_TRUE(registered);
    EXPECT_EQ(changes.total(), 0u);

    // Just short of the latency nothing has happened; the step to 0.3 completes the attempt.
    rig.executor.advanceTo(0.2999);
    EXPECT_EQ(account.state(), AccountState::signingIn());
    EXPECT_FALSE(first);
    rig.executor.advanceTo(0.3);
    EXPECT_TRUE(first);
    expectDemoAccount(account, "after the wait");
}

// Cancelling cuts the wait short but not the attempt: its outcome is the same as after the full
// latency.
TEST(SampleAccountService, ACancelledWaitStillSignsIn) {
    SampleAccountRig rig(AccountState::signedOut(), 0.3);
    bool done = false;
    SampleAccountRig::started(rig.account->signIn("ann", "correct horse"), done);
    rig.executor.advanceTo(0.1);
    rig.account->cancelSignInWait();
    rig.executor.runQueued();
    EXPECT_TRUE(done);
    // Virtual time still stands at 0.1, so it was the cancel and not the timer due at 0.3 that let
    // the sign-in finish.
    EXPECT_EQ(rig.executor.now(), 0.1);
    expectDemoAccount(*rig.account, "cancelled");

    // A refused sign-in is refused all the same.
    rig.run(rig.account->signOut());
    // The flag is still true from the first attempt and has to be cleared, or the check below
    // would pass without a second completion.
    done = false;
    SampleAccountRig::started(rig.account->signIn("ann", "locked"), done);
    rig.account->cancelSignInWait();
    rig.executor.runQueued();
    EXPECT_TRUE(done);
    EXPECT_EQ(rig.account->lastError(), "Too many attempts. Try again in a few minutes.");
}

// The address needs an at sign, and "@" alone is enough. Of the password only the length counts,
// in characters and not bytes: "elevenchars" is one short, while "twelve chars" passes with its
// space counted, as do twelve equal letters.
TEST(SampleAccountService, RegistrationChecksTheAddressAndThePasswordLength) {
    struct Case {
        AccountState before;
        const char* email;
        std::string password;
        const char* error;  // none: signed in as the demo user
    };
    const Case cases[] = {
        {AccountState::signedOut(), "ann.example.com", "long enough pass",
         "Enter a valid e-mail address."},
        {demoUser(), "ann.example.com", "long enough pass", "Enter a valid e-mail address."},
        {AccountState::signedOut(), "ann@example.com", "elevenchars",
         "Use at least 12 characters with upper and lower case letters, a number and a symbol."},
        // Eleven characters in twenty-two bytes are still eleven.
        {AccountState::signedOut(), "ann@example.com",
         "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
         "\u00e9\u00e9\u00e9\u00e9",
         "Use at least 12 characters with upper and lower case letters, a number and a symbol."},
        {AccountState::signedOut(), "ann@example.com", "twelve chars", nullptr},
        {AccountState::signedOut(), "@", "aaaaaaaaaaaa", nullptr},
    };
    for (const auto& c : cases) {
        SampleAccountRig rig(c.before);
        rig.run(rig.account->registerAccount(c.email, c.password));
        const std::string what = std::string(c.email) + " / " + c.password;
        if (!c.error) {
            expectDemoAccount(*rig.account, what);
            continue;
        }
        // A refusal puts the account back where it was. A user who was signed in stays signed in
        // and merely gains the error.
        EXPECT_EQ(rig.account->state(), c.before) << what;
        EXPECT_EQ(rig.account->lastError(), c.error) << what;
        EXPECT_EQ(rig.account->lastSignInFailure(), SignInFailure::invalidGrant) << what;
    }
}

// The provider sign-in goes through the same signingIn state and the same latency as one with a
// password.
TEST(SampleAccountService, GoogleSignsInAsTheDemoUserAfterTheLatency) {
    SampleAccountRig rig(AccountState::signedOut(), 0.3);
    EXPECT_TRUE(rig.account->offersGoogle());
    bool done = false;
    SampleAccountRig::started(rig.account->signInWithGoogle(), done);
    EXPECT_EQ(rig.account->state(), AccountState::signingIn());
    rig.executor.advance(0.3);
    EXPECT_TRUE(done);
    expectDemoAccount(*rig.account, "google");
}

// The limits are 300 and 1200 seconds. 60 and -5 are raised to 300, 5000 is cut to 1200, and the
// limits themselves pass unchanged. The fresh rigs are signed out, so setting an interval does not
// need a sign-in.
TEST(SampleAccountService, TheIntervalIsClampedToFiveToTwentyMinutes) {
    const std::pair<std::int64_t, std::int64_t> cases[] = {{60, 300},  {5000, 1200}, {600, 600},
                                                           {300, 300}, {1200, 1200}, {-5, 300}};
    for (const auto& [given, stored] : cases) {
        SampleAccountRig rig;
        rig.run(rig.account->setLiveSummaryInterval(given));
        EXPECT_EQ(rig.account->liveSummaryIntervalSeconds(), stored) << given;
    }
    SampleAccountRig rig(demoUser());
    AccountChanges changes(*rig.account);
    // 200 is clamped to 300, which the demo user already has. The comparison is made after
    // clamping, so nothing is announced.
    rig.run(rig.account->setLiveSummaryInterval(200));
    EXPECT_EQ(changes.total(), 0u) << "300 was stored already";
}

// The first rig is loaded with an error, a failure kind and a changed interval to show that
// sign-out clears them all. The second starts clean, so the number of announcements can be counted
// exactly.
TEST(SampleAccountService, SignOutClearsEverythingAndASecondOneTellsNobody) {
    SampleAccountRig rig(demoUser(), 0, "Wrong username or password.");
    EXPECT_EQ(rig.account->plan(), "Pro");
    // An error passed in at construction brings no failure kind with it, so a real refusal is
    // needed to have one to clear.
    rig.run(rig.account->signIn("ann", "wrong"));
    ASSERT_TRUE(rig.account->lastSignInFailure());
    rig.run(rig.account->setLiveSummaryInterval(900));

    AccountChanges changes(*rig.account);
    rig.run(rig.account->signOut());
    EXPECT_EQ(rig.account->state(), AccountState::signedOut());
    EXPECT_EQ(rig.account->lastError(), std::nullopt);
    EXPECT_EQ(rig.account->lastSignInFailure(), std::nullopt);
    EXPECT_EQ(rig.account->liveSummaryIntervalSeconds(), std::nullopt);
    EXPECT_EQ(changes.of(AccountTopic::lastError), 1u);
    EXPECT_EQ(changes.of(AccountTopic::liveSummaryInterval), 1u);

    SampleAccountRig signedIn(demoUser());
    AccountChanges once(*signedIn.account);
    signedIn.run(signedIn.account->signOut());
    EXPECT_EQ(signedIn.account->plan(), std::nullopt);
    EXPECT_EQ(signedIn.account->usage(), std::nullopt);
    // There was no error to clear in this rig, so that topic is silent and four remain. The total
    // is kept to show that a second sign-out adds nothing.
    const std::size_t first = once.total();
    EXPECT_EQ(first, 4u) << "state, plan, usage and interval";
    signedIn.run(signedIn.account->signOut());
    EXPECT_EQ(once.total(), first);
}

// An error given at construction is kept as text only, with no failure kind, and neither a
// signed-out nor an unknown state gets account figures.
TEST(SampleAccountService, ABuilderKeepsItsErrorAndTheLatencyIsSettable) {
    SampleAccountRig rig(AccountState::signedOut(), 0, "Wrong username or password.");
    EXPECT_EQ(rig.account->lastError(), "Wrong username or password.");
    EXPECT_EQ(rig.account->lastSignInFailure(), std::nullopt);
    EXPECT_EQ(rig.account->plan(), std::nullopt);

    SampleAccountRig unknown(AccountState::unknown());
    EXPECT_EQ(unknown.account->state(), AccountState::unknown());
    EXPECT_EQ(unknown.account->usage(), std::nullopt);

    // The latency is changed before the sign-in starts. Time begins at 0, so the attempt is still
    // waiting at 1.4 and done at 1.5.
    unknown.account->setSignInLatency(1.5);
    EXPECT_EQ(unknown.account->signInLatency(), 1.5);
    bool done = false;
    SampleAccountRig::started(unknown.account->signIn("ann", "pw"), done);
    unknown.executor.advanceTo(1.4);
    EXPECT_FALSE(done);
    unknown.executor.advanceTo(1.5);
    EXPECT_TRUE(done);
}

// The waiting command has to end by itself once its service is gone, without touching it.
TEST(SampleAccountService, AServiceReleasedDuringASignInIsLeftAlone) {
    OrvoRuntime::ManualMainExecutor executor;
    auto account = std::make_shared<SampleAccountService>(
        executor, SampleAccountService::Setup{AccountState::signedOut(), std::nullopt, 0.3, {}});
    bool done = false;
    SampleAccountRig::started(account->signIn("ann", "pw"), done);
    // Drops the test's only reference in the middle of the 0.3 second wait.
    account.reset();
    executor.runQueued();
    EXPECT_TRUE(done);
    // Time was not advanced, so the command did not end through its timer, and the timer has been
    // withdrawn as well.
    EXPECT_EQ(executor.timerCount(), 0u);
}

}  // namespace
}  // namespace OrvoUI::Model

namespace OrvoUI::Model::ContractKit {
// A typed suite has to be instantiated in the namespace that defines it, hence the reopened
// namespace and the qualified factory name. The factory sits in an unnamed namespace but can still
// be reached through the enclosing one within this source file.
INSTANTIATE_TYPED_TEST_SUITE_P(Sample, AccountServiceContract,
                               ::testing::Types<OrvoUI::Model::SampleAccountFactory>);
}  // namespace OrvoUI::Model::ContractKit
