#pragma once
// The app's observable view of the user's account: sign-in status, profile,
// AI usage, the account settings kept on this computer, and the last errors.
// It drives sign-in and sign-out through the sign-in manager and reads the
// profile and usage through the service client; no operation fails, outcomes
// appear in the properties. Main thread only; `changed(topic)` follows every
// real change of a property (`updateSettings` always emits).

#include "OrvoBackend/API/AccountRecords.h"
#include "OrvoBackend/Auth/AuthError.h"
#include "OrvoBackend/Auth/AuthManager.h"
#include "OrvoBackend/Auth/HostedSignIn.h"

#include <qcoro/qcorotask.h>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace OrvoRuntime {
class MainExecutor;
}
namespace OrvoBackend::API {
class OrvoAPIClient;
}
namespace OrvoUI::Model {
class Settings;
}

namespace OrvoBackend::Adapters {

class AccountModel : public QObject {
    Q_OBJECT

  public:
    enum class Topic { status, profile, usage, settings, lastError, lastSignInError };
    Q_ENUM(Topic)

    struct Status {
        enum class Kind { unknown, signingIn, signedIn, signedOut };
        Kind kind = Kind::unknown;
        std::optional<Auth::UserIdentity> identity;  // signedIn only

        static Status signedIn(std::optional<Auth::UserIdentity> identity) {
            return {Kind::signedIn, std::move(identity)};
        }
        bool operator==(const Status&) const = default;
    };

    static constexpr const char* settingsKey = "OrvoAccountSettings";

    AccountModel(OrvoRuntime::MainExecutor& executor, std::shared_ptr<Auth::AuthManager> auth,
                 std::shared_ptr<API::OrvoAPIClient> client,
                 std::shared_ptr<OrvoUI::Model::Settings> defaults,
                 Auth::HostedSignInOptions hostedOptions = {}, QObject* parent = nullptr);
    ~AccountModel() override;

    const Status& status() const { return status_; }
    const std::optional<API::Me>& profile() const { return profile_; }
    const std::optional<API::Usage>& usage() const { return usage_; }
    const API::UserSettings& settings() const { return settings_; }
    const std::optional<std::string>& lastError() const { return lastError_; }
    const std::optional<Auth::AuthError>& lastSignInError() const { return lastSignInError_; }
    bool isSignedIn() const { return status_.kind == Status::Kind::signedIn; }
    bool offersHostedSignIn() const;

    // Applies the stored sign-in and follows the manager's changes.
    QCoro::Task<void> start();
    QCoro::Task<void> signIn(std::string username, std::string password);
    QCoro::Task<void> registerAccount(std::string email, std::string password);
    // Hosted sign-in through `provider` ("Google") in the browser the opener
    // shows; the opener must outlive the attempt.
    QCoro::Task<void> signInWith(std::string provider, Auth::BrowserOpener& opener);
    // Ends the hosted sign-in that waits for the browser, as the user's
    // closing the page would: the attempt fails as `cancelled`. Nothing
    // when none waits.
    void cancelHostedSignIn();
    QCoro::Task<void> signOut();
    QCoro::Task<void> reload();
    QCoro::Task<void> reloadUsage();
    QCoro::Task<void> updateProfile(API::MeUpdate update);
    // Changes the settings in place and stores them; they never leave this
    // computer.
    void updateSettings(const std::function<void(API::UserSettings&)>& change);

  signals:
    void changed(OrvoBackend::Adapters::AccountModel::Topic topic);

  private:
    using Operation = std::function<QCoro::Task<std::optional<Auth::UserIdentity>>()>;

    QCoro::Task<void> attempt(Operation operation);
    QCoro::Task<void> applyStoredState();
    void apply(const Auth::AuthState& state);
    void setStatus(Status value);
    void setProfile(std::optional<API::Me> value);
    void setUsage(std::optional<API::Usage> value);
    void setLastError(std::optional<std::string> value);
    void setLastSignInError(std::optional<Auth::AuthError> value);

    OrvoRuntime::MainExecutor& executor_;
    std::shared_ptr<Auth::AuthManager> auth_;
    std::shared_ptr<API::OrvoAPIClient> client_;
    std::shared_ptr<OrvoUI::Model::Settings> defaults_;
    Auth::HostedSignInOptions hostedOptions_;
    // Stops the running hosted attempt; each attempt gets a new one.
    std::stop_source hostedStop_{std::nostopstate};
    Status status_;
    std::optional<API::Me> profile_;
    std::optional<API::Usage> usage_;
    API::UserSettings settings_;
    std::optional<std::string> lastError_;
    std::optional<Auth::AuthError> lastSignInError_;
    // Bumped by sign-out: profile and usage answers that come back after it
    // are dropped.
    std::uint64_t generation_ = 0;
};

}  // namespace OrvoBackend::Adapters
