#pragma once
// The application model's view of the signed-in account, its plan and its
// weekly AI allowance, and where sign-in, registration and sign-out start.
// Main thread only. The commands never fail: their outcome is read from
// `state`, `lastError` and `lastSignInFailure` afterwards.
//
// For implementers: after each actual change emit `changed` once with its
// topic, never for an equal value. Members with a body here are defaults.

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/MainThreadBound.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AccountServiceTopic.h"

#include <qcoro/qcorotask.h>

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>

namespace OrvoUI::Model {

class AccountService : public QObject, public virtual MainThreadBound {
    Q_OBJECT

  public:
    // What each `changed` concerns (AccountServiceTopic.h).
    using Topic = AccountServiceTopic;

    explicit AccountService(QObject* parent = nullptr) : QObject(parent) {}

    virtual AccountState state() const = 0;
    virtual std::optional<std::string> plan() const = 0;
    virtual std::optional<AccountUsage> usage() const = 0;
    virtual std::optional<std::string> lastError() const = 0;
    virtual std::optional<SignInFailure> lastSignInFailure() const;
    virtual std::optional<std::int64_t> liveSummaryIntervalSeconds() const = 0;

    virtual QCoro::Task<void> signIn(std::string username, std::string password) = 0;
    virtual QCoro::Task<void> registerAccount(std::string email, std::string password) = 0;
    virtual QCoro::Task<void> signInWithGoogle() = 0;
    virtual bool offersGoogle() const = 0;
    // Ends a sign-in that waits for the user in their browser as closing
    // the sign-in page would: it fails as `cancelled`. Nothing when no such
    // sign-in runs, or when the account's sign-ins never wait on the user.
    virtual void cancelSignIn();
    virtual QCoro::Task<void> signOut() = 0;
    virtual QCoro::Task<void> setLiveSummaryInterval(std::int64_t seconds) = 0;
    virtual QCoro::Task<void> refreshUsage();

    bool isSignedIn() const { return state().isSignedIn(); }

  signals:
    void changed(OrvoUI::Model::AccountService::Topic topic);
};

}  // namespace OrvoUI::Model
