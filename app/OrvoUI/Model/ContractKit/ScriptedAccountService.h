#pragma once
// The fake account with sign-in scripted on top: a sign-in can be made to
// take time on the executor (signing in meanwhile), the reason of a failed
// sign-in and the state itself are set by the test (a sign-out elsewhere,
// say), and every sign-in call is recorded by its user name only. The
// application model's tests run on it; FakeAccountService itself keeps the
// contract's defaults.

#include "OrvoUI/Model/ContractKit/FakeAccountService.h"

#include "OrvoRuntime/MainExecutor.h"

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model::ContractKit {

class ScriptedAccountService : public FakeAccountService {
  public:
    ScriptedAccountService(OrvoRuntime::MainExecutor& executor, std::string username,
                           std::string password)
        : FakeAccountService(std::move(username), std::move(password)), executor_(executor) {}

    // Virtual seconds a sign-in stays signing in before it decides; 0 decides
    // at once.
    double signInSeconds = 0;
    // The user name of every signIn call, in order.
    std::vector<std::string> signInCalls;

    void setAccountState(AccountState state) { setState(std::move(state)); }
    void setLastErrorText(std::optional<std::string> error) { setLastError(std::move(error)); }
    void setLastSignInFailure(std::optional<SignInFailure> failure);

    std::optional<SignInFailure> lastSignInFailure() const override;
    QCoro::Task<void> signIn(std::string username, std::string password) override;

  private:
    OrvoRuntime::MainExecutor& executor_;
    std::optional<SignInFailure> lastSignInFailure_;
};

}  // namespace OrvoUI::Model::ContractKit
