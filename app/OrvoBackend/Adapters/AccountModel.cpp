/*
 * Runs sign-in, sign-out and the loading of profile and usage as coroutines on the main thread,
 * and turns their outcomes into properties with change signals. The sign-in variants all pass
 * through `attempt`, which uses the `signingIn` status as its lock and loads the account data on
 * success. Changes the manager reports arrive separately through `apply`, once `start` has
 * registered the observer. Since the model can be destroyed during a `co_await`, the coroutines
 * check a QPointer before touching members again, and `generation_` marks answers requested before
 * a sign-out.
 */
#include "OrvoBackend/Adapters/AccountModel.h"

#include "OrvoBackend/API/APIError.h"
#include "OrvoBackend/API/OrvoAPIClient.h"
#include "OrvoBackend/API/WireJSON.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Settings.h"

#include <QPointer>

namespace OrvoBackend::Adapters {

using Kind = AccountModel::Status::Kind;
using Auth::AuthError;

namespace {

// The user-facing text of a failure of the service client.
std::string describe(const std::exception& error) {
    // Only errors derived from `platform::Error` carry a user description; others fall back to
    // `what()`.
    const auto* known = dynamic_cast<const platform::Error*>(&error);
    return known ? known->userDescription() : std::string(error.what());
}

// Missing or undecodable data both yield default settings, so constructing the model does not fail
// on a damaged store.
API::UserSettings storedSettings(const OrvoUI::Model::Settings& defaults) {
    const auto data = defaults.bytes(AccountModel::settingsKey);
    if (!data) return {};
    try {
        return API::decode<API::UserSettings>(
            std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    } catch (const std::exception&) {
        return {};  // left in place until the next change overwrites it
    }
}

}  // namespace

// `settings_` is read through the member `defaults_`, because the parameter has been moved from by
// then. This relies on `defaults_` being declared before `settings_` in the class, and on the
// pointer not being null.
AccountModel::AccountModel(OrvoRuntime::MainExecutor& executor,
                           std::shared_ptr<Auth::AuthManager> auth,
                           std::shared_ptr<API::OrvoAPIClient> client,
                           std::shared_ptr<OrvoUI::Model::Settings> defaults,
                           Auth::HostedSignInOptions hostedOptions, QObject* parent)
    : QObject(parent),
      executor_(executor),
      auth_(std::move(auth)),
      client_(std::move(client)),
      defaults_(std::move(defaults)),
      hostedOptions_(hostedOptions),
      settings_(storedSettings(*defaults_)) {}

// An attempt still waiting for the browser has no one left to tell.
AccountModel::~AccountModel() {
    hostedStop_.request_stop();
}

bool AccountModel::offersHostedSignIn() const {
    return auth_->configuration().hostedLogin().has_value();
}

void AccountModel::setStatus(Status value) {
    // The early return, as in the other setters, lets `apply` and `attempt` report the same state
    // one after the other with a single signal.
    if (value == status_) return;
    status_ = std::move(value);
    emit changed(Topic::status);
}

void AccountModel::setProfile(std::optional<API::Me> value) {
    if (value == profile_) return;
    profile_ = std::move(value);
    emit changed(Topic::profile);
}

void AccountModel::setUsage(std::optional<API::Usage> value) {
    if (value == usage_) return;
    usage_ = std::move(value);
    emit changed(Topic::usage);
}

void AccountModel::setLastError(std::optional<std::string> value) {
    if (value == lastError_) return;
    lastError_ = std::move(value);
    emit changed(Topic::lastError);
}

void AccountModel::setLastSignInError(std::optional<AuthError> value) {
    if (value == lastSignInError_) return;
    lastSignInError_ = std::move(value);
    emit changed(Topic::lastSignInError);
}

void AccountModel::apply(const Auth::AuthState& state) {
    if (state.isSignedIn()) {
        setStatus(Status::signedIn(state.identity()));
        return;
    }
    // A signed-out report during an attempt must not end `signingIn`: that status is what keeps a
    // second attempt out, and `attempt` sets the final one itself.
    if (status_.kind != Kind::signingIn) setStatus({Kind::signedOut, std::nullopt});
    setProfile(std::nullopt);
    setUsage(std::nullopt);
}

QCoro::Task<void> AccountModel::start() {
    // The manager tells on the main thread; each change is applied in a task
    // of its own that finds the model gone or not.
    QPointer<AccountModel> self(this);
    // The executor is captured by reference to the object itself, not through the model, so the
    // observer can still post after the model is gone. It must outlive the observer.
    auth_->setObserver([self, &executor = executor_](const Auth::AuthState& state) {
        executor.post([self, state] {
            if (self) self->apply(state);
        });
    });
    // The observer is in place before the stored state is read, so a change during that read is
    // not missed.
    return applyStoredState();
}

QCoro::Task<void> AccountModel::applyStoredState() {
    QPointer<AccountModel> self(this);
    const Auth::AuthState state = co_await auth_->state();
    if (!self) co_return;
    apply(state);
    if (isSignedIn()) co_await reload();
}

QCoro::Task<void> AccountModel::attempt(Operation operation) {
    // A second attempt returns before it clears any error. Nothing suspends between this check and
    // the status change below, so two attempts cannot both pass.
    if (status_.kind == Kind::signingIn) co_return;
    QPointer<AccountModel> self(this);
    setStatus({Kind::signingIn, std::nullopt});
    setLastError(std::nullopt);
    setLastSignInError(std::nullopt);
    std::optional<Auth::UserIdentity> identity;
    std::optional<AuthError> failure;
    try {
        // The operation lives in this coroutine's frame, which keeps the lambda's captured strings
        // and manager alive until the awaited task ends.
        identity = co_await operation();
    } catch (const AuthError& error) {
        failure = error;
    } catch (const std::exception&) {
        // A failure that is not an `AuthError` is shown as offline. It is only stored here because
        // C++ forbids `co_await` inside a catch handler, and the state query below needs one.
        failure = AuthError(AuthError::Case::offline);
    }
    if (!self) co_return;
    if (!failure) {
        setStatus(Status::signedIn(identity));
        co_await reload();
        co_return;
    }
    const Auth::AuthState state = co_await auth_->state();
    if (!self) co_return;
    // Back to what the manager holds: a session from before, or none.
    if (state.isSignedIn()) {
        // For example, a signed-in user who starts another sign-in and cancels it returns to the
        // old identity, with profile and usage untouched.
        setStatus(Status::signedIn(state.identity()));
    } else {
        setStatus({Kind::signedOut, std::nullopt});
        setProfile(std::nullopt);
        setUsage(std::nullopt);
    }
    // A cancelled attempt shows up in `lastSignInError` but leaves `lastError` empty, so there is
    // no message text for it.
    setLastSignInError(*failure);
    setLastError(failure->errorCase() == AuthError::Case::cancelled
                     ? std::nullopt
                     : std::optional<std::string>(failure->userDescription()));
}

QCoro::Task<void> AccountModel::signIn(std::string username, std::string password) {
    return attempt([auth = auth_, username = std::move(username), password = std::move(password)] {
        return auth->signIn(username, password);
    });
}

QCoro::Task<void> AccountModel::registerAccount(std::string email, std::string password) {
    return attempt([auth = auth_, email = std::move(email), password = std::move(password)] {
        return auth->registerAccount(email, password);
    });
}

namespace {

QCoro::Task<void> nothing() {
    co_return;
}

}  // namespace

QCoro::Task<void> AccountModel::signInWith(std::string provider, Auth::BrowserOpener& opener) {
    // A hosted sign-in needs both a hosted login and a redirect scheme in the configuration.
    // Without them only `lastError` changes; the status stays as it was.
    if (!offersHostedSignIn() || !auth_->configuration().oauthScheme) {
        setLastError("This Orvo build can\u2019t sign in with " + provider + ".");
        return nothing();
    }
    // The stop is made once the attempt starts: one refused because
    // another runs leaves that one's stop in place.
    return attempt([this, provider = std::move(provider), &opener] {
        hostedStop_ = std::stop_source();
        return Auth::signInInBrowser(executor_, auth_, provider, opener, hostedOptions_,
                                     hostedStop_.get_token());
    });
}

void AccountModel::cancelHostedSignIn() {
    // Before the first hosted attempt the source has no stop state, and the request does nothing.
    hostedStop_.request_stop();
}

QCoro::Task<void> AccountModel::signOut() {
    QPointer<AccountModel> self(this);
    // Raised before the wait, so that answers arriving while the sign-out still runs are dropped
    // too. A `reload` that began at 0 finds 1 and stops.
    ++generation_;
    co_await auth_->signOut();
    if (!self) co_return;
    setProfile(std::nullopt);
    setUsage(std::nullopt);
    setLastError(std::nullopt);
    setStatus({Kind::signedOut, std::nullopt});
}

namespace {

// A service call's answer, or the user-facing text of its failure.
template <class T>
struct Fetched {
    std::optional<T> value;
    std::optional<std::string> failure;
};

// Turns an exception into data: exactly one of the two fields is set, and callers test `failure`
// before they use `value`.
template <class T>
QCoro::Task<Fetched<T>> fetched(QCoro::Task<T> call) {
    Fetched<T> out;
    try {
        out.value = co_await std::move(call);
    } catch (const std::exception& error) {
        out.failure = describe(error);
    }
    co_return out;
}

}  // namespace

// Loads the profile first and asks for usage only if that worked. A failed step keeps the values
// already held, and `lastError` is cleared only after both succeed.
QCoro::Task<void> AccountModel::reload() {
    QPointer<AccountModel> self(this);
    const std::uint64_t generation = generation_;
    const auto me = co_await fetched(client_->me());
    if (!self || generation != generation_) co_return;
    if (me.failure) {
        setLastError(me.failure);
        co_return;
    }
    setProfile(me.value);
    const auto usage = co_await fetched(client_->usage());
    if (!self || generation != generation_) co_return;
    if (usage.failure) {
        setLastError(usage.failure);
        co_return;
    }
    setUsage(usage.value);
    setLastError(std::nullopt);
}

QCoro::Task<void> AccountModel::reloadUsage() {
    if (!isSignedIn()) co_return;
    QPointer<AccountModel> self(this);
    const std::uint64_t generation = generation_;
    const auto usage = co_await fetched(client_->usage());
    // A failure is dropped without a trace.
    if (!self || generation != generation_ || usage.failure) co_return;
    setUsage(usage.value);
}

QCoro::Task<void> AccountModel::updateProfile(API::MeUpdate update) {
    QPointer<AccountModel> self(this);
    const auto me = co_await fetched(client_->updateMe(std::move(update)));
    if (!self) co_return;
    if (me.failure) {
        setLastError(me.failure);
        co_return;
    }
    // The profile is taken from the service's answer, not patched from the update that was sent.
    setProfile(me.value);
    setLastError(std::nullopt);
}

// The change takes effect in memory and is signalled before it is stored, so a failed write loses
// it only at the next start.
void AccountModel::updateSettings(const std::function<void(API::UserSettings&)>& change) {
    change(settings_);
    emit changed(Topic::settings);
    try {
        const std::string json = API::encode(settings_);
        defaults_->setBytes(
            settingsKey,
            std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
    } catch (const std::exception&) {
        // Settings that cannot be written are not stored.
    }
}

}  // namespace OrvoBackend::Adapters
