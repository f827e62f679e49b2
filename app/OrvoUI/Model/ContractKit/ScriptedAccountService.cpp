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
    signInCalls.push_back(username);
    if (signInSeconds > 0) {
        setState(AccountState::signingIn());
        co_await executor_.sleep(signInSeconds);
    }
    co_await FakeAccountService::signIn(std::move(username), std::move(password));
}

}  // namespace OrvoUI::Model::ContractKit
