/*
 * Holds the typed credentials for one form and runs a sign-in or registration attempt with them.
 * The setters go through changing(), which announces canSubmit when it flips. send() wraps the
 * account call in an Action and spawns submit(), which awaits it, clears the password and passes a
 * failure on. submitting_ refuses a second attempt while one is suspended.
 */
#include "OrvoUI/Sheets/SignIn/SignInDraft.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Services/AccountRecords.h"

#include <QCoreApplication>
#include <QThread>

#include <cassert>
#include <exception>
#include <utility>

namespace OrvoUI::Sheets {

namespace {

void assertMainThread() {
    assert(QThread::currentThread() == QCoreApplication::instance()->thread() &&
           "the sign-in draft lives on the main thread");
}

// Overwrites the characters the string owns before letting it go, so the
// freed buffer does not keep them.
void wipe(QString& text) {
    if (text.isEmpty()) return;
    text.fill(QChar(u'\0'));
    text.clear();
}

}  // namespace

SignInDraft::SignInDraft(QObject* parent) : QObject(parent) {}

SignInDraft::~SignInDraft() {
    wipe(password_);
}

template <class Change>
void SignInDraft::changing(Change&& change) {
    // With a user name present, typing "a" turns canSubmit from false to true and is announced;
    // going on to "ab" leaves it true and is not. The signal comes before the setter's own one.
    const bool before = canSubmit();
    change();
    if (canSubmit() != before) emit canSubmitChanged();
}

void SignInDraft::setUsername(const QString& value) {
    assertMainThread();
    if (value == username_) return;
    changing([&] { username_ = value; });
    emit usernameChanged();
}

void SignInDraft::setPassword(const QString& value) {
    assertMainThread();
    if (value == password_) return;
    changing([&] {
        wipe(password_);
        password_ = value;
    });
    emit passwordChanged();
}

bool SignInDraft::canSubmit() const {
    return !username_.trimmed().isEmpty() && !password_.isEmpty();
}

void SignInDraft::setSubmitting(bool value) {
    if (value == submitting_) return;
    submitting_ = value;
    emit submittingChanged();
}

void SignInDraft::clearPassword() {
    assertMainThread();
    if (password_.isEmpty()) return;
    changing([&] { wipe(password_); });
    emit passwordChanged();
}

// The action is taken by value so that it stays in the coroutine frame: a lambda coroutine reads
// its captures from the closure, which must outlive each suspension.
QCoro::Task<void> SignInDraft::submit(Action action) {
    assertMainThread();
    if (!canSubmit() || submitting_) co_return;
    // The form may go while the attempt runs; the draft with it.
    const QPointer<SignInDraft> self(this);
    setSubmitting(true);
    std::exception_ptr failure;
    try {
        co_await action(username_.trimmed().toStdString(), password_.toStdString());
    } catch (...) {
        // Kept and rethrown at the end, so the state is reset on success and failure alike and the
        // awaiting caller still gets the exception.
        failure = std::current_exception();
    }
    if (self) {
        self->setSubmitting(false);
        self->clearPassword();
    }
    if (failure) std::rethrow_exception(failure);
}

void SignInDraft::send(App::AccountArea* account, bool registering,
                       App::AppEnums::SignInTrigger trigger) {
    assertMainThread();
    if (!account || !canSubmit() || submitting_) return;
    if (account->state() == App::AppEnums::AccountState::SigningIn) return;
    // The account may go before the attempt starts; the action then finishes without one, and
    // submit() still drops the password.
    const QPointer<App::AccountArea> area(account);
    Action action;
    if (registering) {
        action = [area](std::string email, std::string password) -> QCoro::Task<void> {
            if (area) co_await area->registerAttempt(std::move(email), std::move(password));
        };
    } else {
        action = [area, trigger](std::string username, std::string password) -> QCoro::Task<void> {
            if (area)
                co_await area->signInAttempt(std::move(username), std::move(password), trigger);
        };
    }
    OrvoRuntime::spawn(submit(std::move(action)), "sign-in form");
}

void SignInDraft::continueWithGoogle(App::AccountArea* account) {
    assertMainThread();
    if (!account) return;
    OrvoRuntime::spawn(account->googleAttempt(), "google sign-in");
}

}  // namespace OrvoUI::Sheets
