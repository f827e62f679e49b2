#pragma once
// `AppBridge.account`: the account as the views see it (its state, follows
// the account service), whether the app needs one, the sign-in sheet's
// trigger, and the service regions. signInNow is started and not awaited:
// its outcome comes back as the account's state and the sheet's closing.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/Areas/BridgeArea.h"
#include "OrvoUI/Model/Services/AccountRecords.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <string>

namespace OrvoUI::App {

class AccountArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(OrvoUI::App::AppEnums::AccountState state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
    // "" unless signed in.
    Q_PROPERTY(QString name READ name NOTIFY stateChanged)
    Q_PROPERTY(QString email READ email NOTIFY stateChanged)
    // The last failure's message, "" for none.
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    // Read again with each state change; the service announces no change of it.
    Q_PROPERTY(bool offersGoogle READ offersGoogle NOTIFY stateChanged)
    Q_PROPERTY(bool requiresAccount READ requiresAccount NOTIFY requiresAccountChanged)
    Q_PROPERTY(OrvoUI::App::AppEnums::SignInTrigger signInTrigger READ signInTrigger NOTIFY
                   signInTriggerChanged)
    // The user name last typed in a sign-in form, in memory for the session
    // only, so that a form opened again (after a failed attempt, or a page
    // left and come back to) starts with it. Never stored; a password has no
    // such place.
    Q_PROPERTY(
        QString typedUsername READ typedUsername WRITE setTypedUsername NOTIFY typedUsernameChanged)
    // A region's id or "auto".
    Q_PROPERTY(QString serverPreference READ serverPreference NOTIFY serverPreferenceChanged)
    // "" while not known.
    Q_PROPERTY(QString serverRegionInUse READ serverRegionInUse NOTIFY serverRegionInUseChanged)

  public:
    explicit AccountArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    AppEnums::AccountState state() const;
    bool signedIn() const;
    QString name() const;
    QString email() const;
    QString lastError() const;
    bool offersGoogle() const;
    bool requiresAccount() const;
    AppEnums::SignInTrigger signInTrigger() const;
    QString typedUsername() const { return typedUsername_; }
    void setTypedUsername(const QString& value);
    QString serverPreference() const;
    QString serverRegionInUse() const;

    Q_INVOKABLE void chooseServer(const QString& regionID);
    // Opens the sign-in sheet, unless signed in.
    Q_INVOKABLE void signIn(OrvoUI::App::AppEnums::SignInTrigger trigger);
    Q_INVOKABLE void signInNow(const QString& username, const QString& password,
                               OrvoUI::App::AppEnums::SignInTrigger trigger);
    // Ends a sign-in waiting for the user's browser, as a closed sign-in
    // page would; nothing for any other.
    Q_INVOKABLE void cancelSignIn();

    // The sign-in form's attempts, awaited by its draft so that it can drop
    // the password once each is over. Each does nothing once the model is gone.
    QCoro::Task<void> signInAttempt(std::string username, std::string password,
                                    AppEnums::SignInTrigger trigger);
    QCoro::Task<void> registerAttempt(std::string email, std::string password);
    QCoro::Task<void> googleAttempt();

  signals:
    void stateChanged();
    void lastErrorChanged();
    void requiresAccountChanged();
    void signInTriggerChanged();
    void typedUsernameChanged();
    void serverPreferenceChanged();
    void serverRegionInUseChanged();

  private:
    QString typedUsername_;
};

}  // namespace OrvoUI::App
