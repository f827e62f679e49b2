/*
 * Hands out tokens or errors from state the test sets, all of it under one mutex. Both token calls
 * record the call and copy what they need under the lock, then throw or return after releasing it.
 * A successful renewal replaces the current token, so later accessToken calls give the renewed one
 * too.
 */
#include "OrvoBackend/Testing/ScriptedTokenProvider.h"

namespace OrvoBackend::Testing {

ScriptedTokenProvider::ScriptedTokenProvider(std::string current, std::string renewed)
    : current_(std::move(current)), renewed_(std::move(renewed)) {}

QCoro::Task<std::string> ScriptedTokenProvider::accessToken() {
    std::optional<Auth::AuthError> failure;
    std::string token;
    {
        std::lock_guard lock(mutex_);
        // Counted before the failure is looked at, so failed calls are included.
        ++accessCalls_;
        failure = accessFailure_;
        token = current_;
    }
    if (failure) throw *failure;
    co_return token;
}

QCoro::Task<std::string> ScriptedTokenProvider::accessTokenAfterRejection(std::string rejected) {
    std::optional<Auth::AuthError> failure;
    std::string token;
    {
        std::lock_guard lock(mutex_);
        rejected_.push_back(std::move(rejected));
        failure = renewalFailure_;
        // A failed renewal keeps the old token, though the rejection is already recorded.
        if (!failure) current_ = renewed_;
        token = current_;
    }
    if (failure) throw *failure;
    co_return token;
}

void ScriptedTokenProvider::failAccessToken(std::optional<Auth::AuthError> failure) {
    std::lock_guard lock(mutex_);
    // Stays in force for every later call until replaced; nullopt clears it.
    accessFailure_ = std::move(failure);
}

void ScriptedTokenProvider::failRenewal(std::optional<Auth::AuthError> failure) {
    std::lock_guard lock(mutex_);
    renewalFailure_ = std::move(failure);
}

std::size_t ScriptedTokenProvider::accessTokenCalls() const {
    std::lock_guard lock(mutex_);
    return accessCalls_;
}

std::vector<std::string> ScriptedTokenProvider::rejectedTokens() const {
    std::lock_guard lock(mutex_);
    return rejected_;
}

}  // namespace OrvoBackend::Testing
