/*
 * Keeps one user's credentials and the account's state in memory and completes every request
 * without waiting on anything outside. The public methods assert the main thread. Changes to the
 * state, the last error and the interval go through setIfChanged, whose callback emits the
 * matching topic. Registering replaces the known user and then takes the ordinary sign-in path.
 */
#include "OrvoUI/Model/ContractKit/FakeAccountService.h"

namespace OrvoUI::Model::ContractKit {

AccountState FakeAccountService::state() const {
    assertMainThread();
    return state_;
}

std::optional<std::string> FakeAccountService::plan() const {
    assertMainThread();
    return std::nullopt;
}

std::optional<AccountUsage> FakeAccountService::usage() const {
    assertMainThread();
    return std::nullopt;
}

std::optional<std::string> FakeAccountService::lastError() const {
    assertMainThread();
    return lastError_;
}

std::optional<std::int64_t> FakeAccountService::liveSummaryIntervalSeconds() const {
    assertMainThread();
    return interval_;
}

void FakeAccountService::setState(AccountState state) {
    setIfChanged(state_, std::move(state), [&] { emit changed(Topic::state); });
}

void FakeAccountService::setLastError(std::optional<std::string> error) {
    setIfChanged(lastError_, std::move(error), [&] { emit changed(Topic::lastError); });
}

QCoro::Task<void> FakeAccountService::signIn(std::string username, std::string password) {
    assertMainThread();
    if (username == username_ && password == password_) {
        // The error is settled before the state, so a listener to the state topic reads a
        // lastError that belongs to this attempt.
        setLastError(std::nullopt);
        setState(AccountState::signedIn(std::nullopt, username));
    } else {
        setLastError("Incorrect email or password.");
        // A failed attempt also ends a session that was signed in before it.
        setState(AccountState::signedOut());
    }
    co_return;
}

QCoro::Task<void> FakeAccountService::registerAccount(std::string email, std::string password) {
    assertMainThread();
    username_ = std::move(email);
    password_ = std::move(password);
    // The credentials were just stored, so this sign-in matches and clears an earlier error. The
    // previous user's no longer work.
    co_await signIn(username_, password_);
}

QCoro::Task<void> FakeAccountService::signInWithGoogle() {
    assertMainThread();
    setLastError("Google sign-in isn\u2019t offered.");
    co_return;
}

bool FakeAccountService::offersGoogle() const {
    assertMainThread();
    return false;
}

QCoro::Task<void> FakeAccountService::signOut() {
    assertMainThread();
    // The last error is left as it was.
    setState(AccountState::signedOut());
    co_return;
}

QCoro::Task<void> FakeAccountService::setLiveSummaryInterval(std::int64_t seconds) {
    assertMainThread();
    // Wrapped in an optional because the interval is empty until first set, so even 0 differs from
    // that.
    setIfChanged(interval_, std::optional<std::int64_t>(seconds),
                 [&] { emit changed(Topic::liveSummaryInterval); });
    co_return;
}

}  // namespace OrvoUI::Model::ContractKit
