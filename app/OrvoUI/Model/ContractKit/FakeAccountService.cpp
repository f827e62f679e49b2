#include "OrvoUI/Model/ContractKit/FakeAccountService.h"

namespace OrvoUI::Model::ContractKit {

AccountState FakeAccountService::state() const {
    assertMainThread("FakeAccountService::state");
    return state_;
}

std::optional<std::string> FakeAccountService::plan() const {
    assertMainThread("FakeAccountService::plan");
    return std::nullopt;
}

std::optional<AccountUsage> FakeAccountService::usage() const {
    assertMainThread("FakeAccountService::usage");
    return std::nullopt;
}

std::optional<std::string> FakeAccountService::lastError() const {
    assertMainThread("FakeAccountService::lastError");
    return lastError_;
}

std::optional<std::int64_t> FakeAccountService::liveSummaryIntervalSeconds() const {
    assertMainThread("FakeAccountService::liveSummaryIntervalSeconds");
    return interval_;
}

void FakeAccountService::setState(AccountState state) {
    setIfChanged(state_, std::move(state), [&] { emit changed(Topic::state); });
}

void FakeAccountService::setLastError(std::optional<std::string> error) {
    setIfChanged(lastError_, std::move(error), [&] { emit changed(Topic::lastError); });
}

QCoro::Task<void> FakeAccountService::signIn(std::string username, std::string password) {
    assertMainThread("FakeAccountService::signIn");
    if (username == username_ && password == password_) {
        setLastError(std::nullopt);
        setState(AccountState::signedIn(std::nullopt, username));
    } else {
        setLastError("Incorrect email or password.");
        setState(AccountState::signedOut());
    }
    co_return;
}

QCoro::Task<void> FakeAccountService::registerAccount(std::string email, std::string password) {
    assertMainThread("FakeAccountService::registerAccount");
    username_ = std::move(email);
    password_ = std::move(password);
    co_await signIn(username_, password_);
}

QCoro::Task<void> FakeAccountService::signInWithGoogle() {
    assertMainThread("FakeAccountService::signInWithGoogle");
    setLastError("Google sign-in isn\u2019t offered.");
    co_return;
}

bool FakeAccountService::offersGoogle() const {
    assertMainThread("FakeAccountService::offersGoogle");
    return false;
}

QCoro::Task<void> FakeAccountService::signOut() {
    assertMainThread("FakeAccountService::signOut");
    setState(AccountState::signedOut());
    co_return;
}

QCoro::Task<void> FakeAccountService::setLiveSummaryInterval(std::int64_t seconds) {
    assertMainThread("FakeAccountService::setLiveSummaryInterval");
    setIfChanged(interval_, std::optional<std::int64_t>(seconds),
                 [&] { emit changed(Topic::liveSummaryInterval); });
    co_return;
}

}  // namespace OrvoUI::Model::ContractKit
