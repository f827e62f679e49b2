#pragma once
// An account that provides only the required members: one user with a known
// password, no network. Unknown names and wrong passwords fail the sign-in
// with a message, as a real account reports them.

#include "OrvoUI/Model/Services/AccountService.h"

namespace OrvoUI::Model::ContractKit {

class FakeAccountService : public AccountService {
  public:
    FakeAccountService(std::string username, std::string password)
        : username_(std::move(username)), password_(std::move(password)) {}

    AccountState state() const override;
    std::optional<std::string> plan() const override;
    std::optional<AccountUsage> usage() const override;
    std::optional<std::string> lastError() const override;
    std::optional<std::int64_t> liveSummaryIntervalSeconds() const override;
    QCoro::Task<void> signIn(std::string username, std::string password) override;
    QCoro::Task<void> registerAccount(std::string email, std::string password) override;
    QCoro::Task<void> signInWithGoogle() override;
    bool offersGoogle() const override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<void> setLiveSummaryInterval(std::int64_t seconds) override;

  protected:
    void setState(AccountState state);
    void setLastError(std::optional<std::string> error);

  private:
    std::string username_;
    std::string password_;
    AccountState state_ = AccountState::signedOut();
    std::optional<std::string> lastError_;
    std::optional<std::int64_t> interval_;
};

}  // namespace OrvoUI::Model::ContractKit
