#pragma once
// The fake account with sign-in scripted on top: a sign-in can be made to
// take time on the executor (signing in meanwhile), the reason of a failed
// sign-in and the state itself are set by the test (a sign-out elsewhere,
// say), and every sign-in call is recorded by its user name only. The
// application model's tests run on it; FakeAccountService itself keeps the
// contract's defaults.

#include "OrvoUI/Model/ContractKit/FakeAccountService.h"

#include "OrvoRuntime/MainExecutor.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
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

    // Registration: every call's e-mail, in order; it signs in as that
    // address after `registerSeconds` (signing in meanwhile), without a
    // sign-in call.
    std::vector<std::string> registerCalls;
    double registerSeconds = 0;
    // Google sign-in is offered when set. An attempt signs in as `googleUser`
    // after `googleSeconds` (signing in meanwhile); without one it fails as
    // the plain fake does. cancelSignIn() during the wait ends it signed out
    // and `cancelled`, as a closed browser page would.
    bool googleOffered = false;
    double googleSeconds = 0;
    std::optional<std::string> googleUser;
    std::size_t googleCalls = 0;

    void setAccountState(AccountState state) { setState(std::move(state)); }
    void setLastErrorText(std::optional<std::string> error) { setLastError(std::move(error)); }
    void setLastSignInFailure(std::optional<SignInFailure> failure);

    // The plan and weekly allowance, announced when they change.
    void setPlan(std::optional<std::string> plan);
    void setUsage(std::optional<AccountUsage> usage);
    std::optional<std::string> plan() const override;
    std::optional<AccountUsage> usage() const override;
    // The seconds of every setLiveSummaryInterval call, in order; each is
    // stored as the plain fake does.
    std::vector<std::int64_t> intervalCalls;
    QCoro::Task<void> setLiveSummaryInterval(std::int64_t seconds) override;

    std::optional<SignInFailure> lastSignInFailure() const override;
    QCoro::Task<void> signIn(std::string username, std::string password) override;
    QCoro::Task<void> registerAccount(std::string email, std::string password) override;
    QCoro::Task<void> signInWithGoogle() override;
    bool offersGoogle() const override;
    void cancelSignIn() override;

  private:
    OrvoRuntime::MainExecutor& executor_;
    std::stop_source googleStop_{std::nostopstate};
    std::optional<SignInFailure> lastSignInFailure_;
    std::optional<std::string> plan_;
    std::optional<AccountUsage> usage_;
};

}  // namespace OrvoUI::Model::ContractKit
