/*
 * Plays out sign-in attempts on the executor's time: each call is logged first, may then show
 * signing in while it sleeps, and finally sets its own outcome or hands over to
 * FakeAccountService. Only the Google wait can be cancelled, through a stop source shared by
 * signInWithGoogle() and cancelSignIn(). A delay of 0 skips both the signing-in state and the
 * sleep.
 */
#include "OrvoUI/Model/ContractKit/ScriptedAccountService.h"

namespace OrvoUI::Model::ContractKit {

void ScriptedAccountService::setLastSignInFailure(std::optional<SignInFailure> failure) {
    setIfChanged(lastSignInFailure_, failure, [&] { emit changed(Topic::lastSignInFailure); });
}

std::optional<SignInFailure> ScriptedAccountService::lastSignInFailure() const {
    assertMainThread();
    return lastSignInFailure_;
}

QCoro::Task<void> ScriptedAccountService::signIn(std::string username, std::string password) {
    assertMainThread();
    // Copied here because the name is moved into the base call below.
    signInCalls.push_back(username);
    if (signInSeconds > 0) {
        setState(AccountState::signingIn());
        co_await executor_.sleep(signInSeconds);
    }
    co_await FakeAccountService::signIn(std::move(username), std::move(password));
}

// The password is left unnamed since registration accepts any; this path never reaches the base
// sign-in.
QCoro::Task<void> ScriptedAccountService::registerAccount(std::string email, std::string) {
    assertMainThread();
    registerCalls.push_back(email);
    if (registerSeconds > 0) {
        setState(AccountState::signingIn());
        co_await executor_.sleep(registerSeconds);
    }
    setLastError(std::nullopt);
    setState(AccountState::signedIn(std::nullopt, std::move(email)));
}

QCoro::Task<void> ScriptedAccountService::signInWithGoogle() {
    assertMainThread();
    ++googleCalls;
    if (googleSeconds > 0) {
        setState(AccountState::signingIn());
        // A stop request cannot be withdrawn, so each waiting attempt needs a new source; with the
        // old one, a cancelled attempt would cancel the next at once.
        googleStop_ = std::stop_source();
        bool cancelled = false;
        try {
            co_await executor_.sleep(googleSeconds, googleStop_.get_token());
        } catch (const platform::CancellationError&) {
            cancelled = true;
        }
        if (cancelled) {
            // The reason is set before the state turns signed out, so whoever reacts to the state
            // can already read it.
            setLastSignInFailure(SignInFailure::cancelled);
            setLastError(std::nullopt);
            setState(AccountState::signedOut());
            co_return;
        }
    }
    if (!googleUser) {
        // Ends the signing-in state left by the wait before the base attempt runs; without a wait,
        // the state is left alone.
        if (state().kind == AccountState::Kind::signingIn) setState(AccountState::signedOut());
        co_await FakeAccountService::signInWithGoogle();
        co_return;
    }
    setLastError(std::nullopt);
    setState(AccountState::signedIn(std::nullopt, *googleUser));
}

void ScriptedAccountService::cancelSignIn() {
    assertMainThread();
    // Before the first waiting attempt the source has no stop state, so the request does nothing.
    googleStop_.request_stop();
}

bool ScriptedAccountService::offersGoogle() const {
    assertMainThread();
    return googleOffered;
}

void ScriptedAccountService::setPlan(std::optional<std::string> plan) {
    setIfChanged(plan_, std::move(plan), [&] { emit changed(Topic::plan); });
}

void ScriptedAccountService::setUsage(std::optional<AccountUsage> usage) {
    setIfChanged(usage_, std::move(usage), [&] { emit changed(Topic::usage); });
}

std::optional<std::string> ScriptedAccountService::plan() const {
    assertMainThread();
    return plan_;
}

std::optional<AccountUsage> ScriptedAccountService::usage() const {
    assertMainThread();
    return usage_;
}

QCoro::Task<void> ScriptedAccountService::setLiveSummaryInterval(std::int64_t seconds) {
    intervalCalls.push_back(seconds);
    co_await FakeAccountService::setLiveSummaryInterval(seconds);
}

}  // namespace OrvoUI::Model::ContractKit
