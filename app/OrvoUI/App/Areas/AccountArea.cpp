/*
 * Gives QML the account's state, the sign-in trigger and the service region, and passes sign-in
 * actions on to the model. Changes arrive by two routes: the model's service topics through the
 * table, and the account service's own signal through a connection made in the constructor.
 * Sign-in can be started and left to run, or awaited by a caller through the attempt coroutines.
 * Only the typed user name is kept here; the other getters read the model each time.
 */
#include "OrvoUI/App/Areas/AccountArea.h"

#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/AccountService.h"

namespace OrvoUI::App {

namespace {

using Model::AccountService;
using Model::AppModel;
using Model::AppModelService;
using OrvoAnalytics::AnalyticsEvent;
using Topic = Model::AppModelTopic;
using ServiceTopic = Model::AppModelServiceTopic;

}  // namespace

AccountArea::AccountArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("account", std::move(model), parent) {
    // Only the fields held by the model's service part are listed. The signals for state and last
    // error are raised by the connection below, so a row for them does not belong here.
    static constexpr Entry<AccountArea> table[] = {
        {ServiceTopic::requiresAccount, &AccountArea::requiresAccountChanged},
        {ServiceTopic::signInTrigger, &AccountArea::signInTriggerChanged},
        {ServiceTopic::serverPreference, &AccountArea::serverPreferenceChanged},
        {ServiceTopic::serverRegionInUse, &AccountArea::serverRegionInUseChanged},
    };
    setTable(table);
    // The account's own state is the account service's, not a model field.
    act([this](AppModel& m) {
        // Passing this as the context object ends the connection when the area is destroyed, so
        // the captured pointer is not used after that. Topics other than these two raise nothing.
        connect(&accountOf(m), &AccountService::changed, this, [this](AccountService::Topic t) {
            if (t == AccountService::Topic::state) emit stateChanged();
            if (t == AccountService::Topic::lastError) emit lastErrorChanged();
        });
    });
}

// The conversion is by position, so the service's state kinds must keep the order of
// AppEnums::AccountState: the third kind, value 2, is read as SigningIn. A kind inserted in the
// middle of one list alone would shift the ones after it.
AppEnums::AccountState AccountArea::state() const {
    return read<AppEnums::AccountState>([](const AppModel& m) {
        return convertEnum<AppEnums::AccountState>(accountOf(m).state().kind);
    });
}

bool AccountArea::signedIn() const {
    return read<bool>([](const AppModel& m) { return accountOf(m).isSignedIn(); });
}

QString AccountArea::name() const {
    return read<QString>([](const AppModel& m) { return qmlText(accountOf(m).state().name); });
}

QString AccountArea::email() const {
    return read<QString>([](const AppModel& m) { return qmlText(accountOf(m).state().email); });
}

QString AccountArea::lastError() const {
    return read<QString>([](const AppModel& m) { return qmlText(accountOf(m).lastError()); });
}

// Setting the same text again returns early, so a field bound both ways to this property does not
// set off repeated change signals.
void AccountArea::setTypedUsername(const QString& value) {
    if (value == typedUsername_) return;
    typedUsername_ = value;
    emit typedUsernameChanged();
}

bool AccountArea::offersGoogle() const {
    return read<bool>([](const AppModel& m) { return accountOf(m).offersGoogle(); });
}

bool AccountArea::requiresAccount() const {
    return read<bool>([](const AppModel& m) { return serviceOf(m).requiresAccount.get(); });
}

// The fallback is named because the enumeration's zero value is Onboarding, not AiPrompt.
AppEnums::SignInTrigger AccountArea::signInTrigger() const {
    return read<AppEnums::SignInTrigger>(
        [](const AppModel& m) {
            return convertEnum<AppEnums::SignInTrigger>(serviceOf(m).signInTrigger.get());
        },
        AppEnums::SignInTrigger::AiPrompt);
}

QString AccountArea::serverPreference() const {
    return read<QString>(
        [](const AppModel& m) {
            return QString::fromStdString(serviceOf(m).serverPreference.get());
        },
        QStringLiteral("auto"));
}

QString AccountArea::serverRegionInUse() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(serviceOf(m).serverRegionInUse.get()); });
}

void AccountArea::chooseServer(const QString& regionID) {
    act([&regionID](AppModel& m) { serviceOf(m).chooseServer(regionID.toStdString()); });
}

void AccountArea::signIn(AppEnums::SignInTrigger trigger) {
    act([trigger](AppModel& m) {
        serviceOf(m).signIn(convertEnum<AnalyticsEvent::SignInTrigger>(trigger));
    });
}

// Hands the task to the runtime and returns without its outcome. signInAttempt makes the same
// model call for a caller that has to know when it ends.
void AccountArea::signInNow(const QString& username, const QString& password,
                            AppEnums::SignInTrigger trigger) {
    act([&](AppModel& m) {
        OrvoRuntime::spawn(
            serviceOf(m).signInNow(username.toStdString(), password.toStdString(),
                                   convertEnum<AnalyticsEvent::SignInTrigger>(trigger)),
            "sign-in");
    });
}

void AccountArea::cancelSignIn() {
    act([](AppModel& m) { accountOf(m).cancelSignIn(); });
}

// Each task is made while the model is held and awaited without it: the
// model's and the account's own tasks keep what they need.
QCoro::Task<void> AccountArea::signInAttempt(std::string username, std::string password,
                                             AppEnums::SignInTrigger trigger) {
    // The optional stays empty if act has no model to run the lambda with, and the coroutine then
    // finishes without awaiting. The task is awaited after act returns, because a co_await cannot
    // stand inside that plain lambda. The strings are taken by value so that they live in the
    // coroutine and do not depend on the caller's.
    std::optional<QCoro::Task<void>> attempt;
    act([&](AppModel& m) {
        attempt.emplace(
            serviceOf(m).signInNow(std::move(username), std::move(password),
                                   convertEnum<AnalyticsEvent::SignInTrigger>(trigger)));
    });
    if (attempt) co_await std::move(*attempt);
}

// Goes straight to the account service and not through the model's service part as signInAttempt
// does, so there is no trigger to pass.
QCoro::Task<void> AccountArea::registerAttempt(std::string email, std::string password) {
    std::optional<QCoro::Task<void>> attempt;
    act([&](AppModel& m) {
        attempt.emplace(accountOf(m).registerAccount(std::move(email), std::move(password)));
    });
    if (attempt) co_await std::move(*attempt);
}

// Follows the same steps as the other attempts: make the task inside act, then await it outside if
// there is one.
QCoro::Task<void> AccountArea::googleAttempt() {
    std::optional<QCoro::Task<void>> attempt;
    act([&](AppModel& m) { attempt.emplace(accountOf(m).signInWithGoogle()); });
    if (attempt) co_await std::move(*attempt);
}

}  // namespace OrvoUI::App
