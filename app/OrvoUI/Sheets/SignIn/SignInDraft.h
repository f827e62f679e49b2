#pragma once
// What the sign-in form holds while the user types: the user name, the
// password (in memory only, never logged, stored or shown; dropped after
// every attempt, when the form goes and with the draft), whether it may be
// submitted, and the form's one way to send it. Main thread only. An equal
// assignment notifies nothing.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/Areas/AccountArea.h"

#include <qcoro/qcorotask.h>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>

namespace OrvoUI::Sheets {

class SignInDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    // The user name, trimmed of white space and line breaks, is not empty
    // and the password (never trimmed) is not.
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
    // An attempt of this draft is under way.
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)

  public:
    // What signing in means to the host: the trimmed user name and the
    // password as typed.
    using Action = std::function<QCoro::Task<void>(std::string username, std::string password)>;

    explicit SignInDraft(QObject* parent = nullptr);
    ~SignInDraft() override;

    QString username() const { return username_; }
    void setUsername(const QString& value);
    QString password() const { return password_; }
    void setPassword(const QString& value);
    bool canSubmit() const;
    bool submitting() const { return submitting_; }

    // Refused (nothing called, nothing cleared) unless it can be submitted
    // and no attempt of this draft runs; otherwise awaits `action` and then
    // drops the password, whatever the action achieved. The user name stays.
    QCoro::Task<void> submit(Action action);
    // Overwrites the password's characters, then empties it.
    Q_INVOKABLE void clearPassword();

    // The form's submit path, started and not awaited: refused while the
    // account is signing in; registers through the account when
    // `registering`, else signs in through the model with `trigger`.
    Q_INVOKABLE void send(OrvoUI::App::AccountArea* account, bool registering,
                          OrvoUI::App::AppEnums::SignInTrigger trigger);
    // Google sign-in through the account; the draft is neither read nor
    // cleared.
    Q_INVOKABLE void continueWithGoogle(OrvoUI::App::AccountArea* account);

  signals:
    void usernameChanged();
    void passwordChanged();
    void canSubmitChanged();
    void submittingChanged();

  private:
    void setSubmitting(bool value);
    // Runs `change`, then announces canSubmit if it moved.
    template <class Change>
    void changing(Change&& change);

    QString username_;
    QString password_;
    bool submitting_ = false;
};

}  // namespace OrvoUI::Sheets
