/*
 * Drives an account through sign-in, sign-out and a refused password, and checks the state it
 * settles in and the changes it announces. Commands go through the subject's runner, so they have
 * ended before the assertions read the account. The last test covers thread use instead and needs
 * a build without NDEBUG.
 */
#pragma once
// The typed suite every AccountService implementation passes; the factory
// gives `static AccountServiceSubject make();` with a signed-out account
// that accepts the subject's credentials.

#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/Services/AccountService.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace OrvoUI::Model::ContractKit {

struct AccountServiceSubject {
    std::shared_ptr<AccountService> account;
    std::function<void(QCoro::Task<void>)> run;  // drives a command to its end
    std::string username;
    std::string password;
    std::shared_ptr<void> keepAlive;
    // A password the account refuses for `username`; the password with an
    // "x" appended when none is given.
    std::optional<std::string> wrongPassword{};
};

template <class Factory>
class AccountServiceContract : public ::testing::Test {
  protected:
    AccountServiceSubject subject = Factory::make();
    // Bound to the object `subject` owns, so it must stay declared after `subject`: members are
    // initialized in declaration order.
    AccountService& account = *subject.account;
};

TYPED_TEST_SUITE_P(AccountServiceContract);

TYPED_TEST_P(AccountServiceContract, SignInAndOutSettleTheStateAndAnnounceOnlyChanges) {
    AccountService& account = this->account;
    // Signs out before the counter exists, so whatever this first call announces is not counted.
    this->subject.run(account.signOut());
    EXPECT_EQ(account.state(), AccountState::signedOut());
    EXPECT_FALSE(account.isSignedIn());

    ChangeCounter<AccountService> changes(account);
    this->subject.run(account.signOut());
    // Signing out while signed out must announce nothing on any topic.
    EXPECT_EQ(changes.total(), 0u);

    this->subject.run(account.signIn(this->subject.username, this->subject.password));
    EXPECT_TRUE(account.isSignedIn());
    // At least one, which leaves room for states passed through on the way in; the sign-out below
    // must announce exactly one.
    EXPECT_GE(changes.of(AccountService::Topic::state), 1u);

    changes.reset();
    this->subject.run(account.signOut());
    EXPECT_EQ(account.state(), AccountState::signedOut());
    EXPECT_EQ(changes.of(AccountService::Topic::state), 1u);
}

TYPED_TEST_P(AccountServiceContract, AWrongPasswordLeavesTheUserSignedOutWithAReason) {
    AccountService& account = this->account;
    // With the password "abc" and no refused one given, "abcx" is tried.
    const std::string wrong = this->subject.wrongPassword.value_or(this->subject.password + "x");
    this->subject.run(account.signIn(this->subject.username, wrong));
    EXPECT_FALSE(account.isSignedIn());
    EXPECT_TRUE(account.lastError());
}

TYPED_TEST_P(AccountServiceContract, CallsOffTheMainThreadStopDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the main-thread check runs in debug builds only";
#else
    // The "threadsafe" style runs the test binary anew for the child process instead of continuing
    // from a bare fork, which suits statements that start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AccountService& account = this->account;
    // The read happens on a second thread inside the death test's child process, so the abort does
    // not end the test run. The text must appear in the child's error output.
    EXPECT_DEATH(std::thread([&] { (void)account.state(); }).join(), "off the main thread");
    EXPECT_DEATH(std::thread([&] { (void)account.lastSignInFailure(); }).join(),
                 "off the main thread");
#endif
}

REGISTER_TYPED_TEST_SUITE_P(AccountServiceContract,
                            SignInAndOutSettleTheStateAndAnnounceOnlyChanges,
                            AWrongPasswordLeavesTheUserSignedOutWithAReason,
                            CallsOffTheMainThreadStopDebugBuilds);

}  // namespace OrvoUI::Model::ContractKit
