#pragma once
// The account of UI tests, settings previews and screenshots, simulated in
// memory: every sign-in ends as the demo user after a latency on the main
// executor, except for a blank user name, an empty password and the two
// trigger passwords, which give the canned failures. It never reaches the
// network or the keyring, and the demo credentials grant nothing anywhere.

#include "OrvoUI/Model/Services/AccountService.h"

#include "OrvoRuntime/MainExecutor.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace OrvoUI::Model {

class SampleAccountService final : public AccountService {
    Q_OBJECT

  public:
    struct Setup {
        AccountState state = AccountState::signedOut();
        std::optional<std::string> lastError;
        double signInLatency = 0;     // seconds
        std::function<double()> now;  // seconds since 1970; the system clock when empty
    };

    // The sample's own observable property beside the account's.
    enum class SampleTopic { signInLatency };
    Q_ENUM(SampleTopic)

    static constexpr std::string_view demoName = "Zofia Marsk";
    static constexpr std::string_view demoEmail = "zofia.marsk@orvo.example";
    static constexpr std::string_view wrongPassword = "wrong";
    static constexpr std::string_view lockedPassword = "locked";
    static constexpr std::string_view googlePassword = "google";

    static constexpr std::string_view wrongPasswordMessage = "Wrong username or password.";
    static constexpr std::string_view lockedMessage =
        "Too many attempts. Try again in a few minutes.";
    static constexpr std::string_view invalidEmailMessage = "Enter a valid e-mail address.";
    static constexpr std::string_view weakPasswordMessage =
        "Use at least 12 characters with upper and lower case letters, a number and a symbol.";

    SampleAccountService(OrvoRuntime::MainExecutor& executor, Setup setup);
    ~SampleAccountService() override;

    // The demo usage, its weekly reset three days after `now`.
    static AccountUsage demoUsage(double now);

    AccountState state() const override;
    std::optional<std::string> plan() const override;
    std::optional<AccountUsage> usage() const override;
    std::optional<std::string> lastError() const override;
    std::optional<SignInFailure> lastSignInFailure() const override;
    std::optional<std::int64_t> liveSummaryIntervalSeconds() const override;

    QCoro::Task<void> signIn(std::string username, std::string password) override;
    QCoro::Task<void> registerAccount(std::string email, std::string password) override;
    QCoro::Task<void> signInWithGoogle() override;
    bool offersGoogle() const override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<void> setLiveSummaryInterval(std::int64_t seconds) override;

    double signInLatency() const;
    void setSignInLatency(double seconds);
    // Ends a waiting sign-in early, as cancelling its task would; the
    // sign-in then decides at once.
    void cancelSignInWait();

  signals:
    void sampleChanged(OrvoUI::Model::SampleAccountService::SampleTopic topic);

  private:
    void setState(AccountState state);
    void setFailure(std::optional<std::string> error, std::optional<SignInFailure> failure);
    void signInAsDemoUser();
    void clearAccount();
    double currentTime() const;

    OrvoRuntime::MainExecutor& executor_;
    AccountState state_;
    std::optional<std::string> plan_;
    std::optional<AccountUsage> usage_;
    std::optional<std::string> lastError_;
    std::optional<SignInFailure> lastSignInFailure_;
    std::optional<std::int64_t> liveSummaryIntervalSeconds_;
    double signInLatency_;
    std::function<double()> now_;
    std::stop_source wait_;
};

}  // namespace OrvoUI::Model
