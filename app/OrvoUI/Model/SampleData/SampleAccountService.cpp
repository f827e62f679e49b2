/*
 * Plays an account service from memory, with sign-in as a coroutine that may wait on the main
 * executor before it decides. Registration and the Google route both end in the same sign-in path,
 * so latency and outcome are handled in one place. Changes made after construction go through
 * setters paired with the signal for their topic. Public calls belong on the main thread, and a
 * sign-in already in progress turns further sign-in and registration attempts away.
 */
#include "OrvoUI/Model/SampleData/SampleAccountService.h"

#include "Error/Error.h"
#include "Text/Text.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <utility>

namespace OrvoUI::Model {

namespace {

// Equals the lowest interval that setLiveSummaryInterval accepts.
constexpr std::int64_t demoInterval = 300;
// Three days: 3 × 86,400 seconds.
constexpr double weekResetAfterSeconds = 259'200;

}  // namespace

// Starting values are written directly, with no signals, as nothing can be connected yet. A state
// that begins signed in also gets the plan, usage and interval that a completed sign-in would set.
SampleAccountService::SampleAccountService(OrvoRuntime::MainExecutor& executor, Setup setup)
    : executor_(executor),
      state_(std::move(setup.state)),
      lastError_(std::move(setup.lastError)),
      signInLatency_(setup.signInLatency),
      now_(std::move(setup.now)) {
    if (state_.isSignedIn()) {
        plan_ = "Pro";
        usage_ = demoUsage(currentTime());
        liveSummaryIntervalSeconds_ = demoInterval;
    }
}

SampleAccountService::~SampleAccountService() {
    // Ends a pending wait early; the coroutine can outlive this object and relies on its own guard
    // afterwards.
    wait_.request_stop();
}

AccountUsage SampleAccountService::demoUsage(double now) {
    return AccountUsage::make("Pro", std::nullopt, 10'000'000, 6'700'000,
                              now + weekResetAfterSeconds, 3'550'000, 128);
}

double SampleAccountService::currentTime() const {
    // A supplied clock makes the usage reset time predictable, as the demo usage is computed from
    // it.
    if (now_) return now_();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

AccountState SampleAccountService::state() const {
    assertMainThread();
    return state_;
}

std::optional<std::string> SampleAccountService::plan() const {
    assertMainThread();
    return plan_;
}

std::optional<AccountUsage> SampleAccountService::usage() const {
    assertMainThread();
    return usage_;
}

std::optional<std::string> SampleAccountService::lastError() const {
    assertMainThread();
    return lastError_;
}

std::optional<SignInFailure> SampleAccountService::lastSignInFailure() const {
    assertMainThread();
    return lastSignInFailure_;
}

std::optional<std::int64_t> SampleAccountService::liveSummaryIntervalSeconds() const {
    assertMainThread();
    return liveSummaryIntervalSeconds_;
}

double SampleAccountService::signInLatency() const {
    assertMainThread();
    return signInLatency_;
}

void SampleAccountService::setSignInLatency(double seconds) {
    assertMainThread();
    setIfChanged(signInLatency_, seconds,
                 [this] { emit sampleChanged(SampleTopic::signInLatency); });
}

void SampleAccountService::cancelSignInWait() {
    assertMainThread();
    wait_.request_stop();
    // A stop source stays stopped once used, so a new one is needed or the next sign-in would not
    // wait at all.
    wait_ = std::stop_source();
}

void SampleAccountService::setState(AccountState state) {
    setIfChanged(state_, std::move(state), [this] { emit changed(Topic::state); });
}

// The message and its kind are set together so that neither is left over from an earlier attempt;
// passing none for both clears them.
void SampleAccountService::setFailure(std::optional<std::string> error,
                                      std::optional<SignInFailure> failure) {
    setIfChanged(lastError_, std::move(error), [this] { emit changed(Topic::lastError); });
    setIfChanged(lastSignInFailure_, failure, [this] { emit changed(Topic::lastSignInFailure); });
}

void SampleAccountService::signInAsDemoUser() {
    setState(AccountState::signedIn(std::string(demoName), std::string(demoEmail)));
    setIfChanged(plan_, std::optional<std::string>("Pro"), [this] { emit changed(Topic::plan); });
    setIfChanged(usage_, std::optional<AccountUsage>(demoUsage(currentTime())),
                 [this] { emit changed(Topic::usage); });
    setIfChanged(liveSummaryIntervalSeconds_, std::optional<std::int64_t>(demoInterval),
                 [this] { emit changed(Topic::liveSummaryInterval); });
}

// Undoes what a demo sign-in sets apart from the state, which the caller changes itself.
void SampleAccountService::clearAccount() {
    setIfChanged(plan_, std::nullopt, [this] { emit changed(Topic::plan); });
    setIfChanged(usage_, std::nullopt, [this] { emit changed(Topic::usage); });
    setIfChanged(liveSummaryIntervalSeconds_, std::nullopt,
                 [this] { emit changed(Topic::liveSummaryInterval); });
}

QCoro::Task<void> SampleAccountService::signIn(std::string username, std::string password) {
    assertMainThread();
    // A second call during the wait returns without touching the state or the error, leaving the
    // first to finish.
    if (state_.kind == AccountState::Kind::signingIn) co_return;
    setState(AccountState::signingIn());
    setFailure(std::nullopt, std::nullopt);

    if (signInLatency_ > 0) {
        // The service may be destroyed while the coroutine is suspended, so it is watched through
        // a guarded pointer.
        QPointer<SampleAccountService> self(this);
        try {
            co_await executor_.sleep(signInLatency_, wait_.get_token());
        } catch (const platform::CancellationError&) {
            // A cancelled wait only ends early; the sign-in still decides.
        }
        // Must come before any member is used again. The user name and password are still valid
        // here, being held by the coroutine itself.
        if (!self) co_return;
    }

    // White space is trimmed from the user name only; a password of spaces counts as filled in.
    const bool refused = platform::text::trimmedWhiteSpace(username).empty() || password.empty() ||
                         password == wrongPassword || password == lockedPassword;
    if (!refused) {
        signInAsDemoUser();
        co_return;
    }
    setState(AccountState::signedOut());
    // An empty password or a blank user name gets the same message as the wrong password; only the
    // locked trigger has its own.
    setFailure(std::string(password == lockedPassword ? lockedMessage : wrongPasswordMessage),
               SignInFailure::invalidGrant);
}

// Checks the address first, then the password, and stops at the first failure, so a bad address
// hides a short password. Neither failure passes through the signing-in state or waits.
QCoro::Task<void> SampleAccountService::registerAccount(std::string email, std::string password) {
    assertMainThread();
    if (state_.kind == AccountState::Kind::signingIn) co_return;
    setFailure(std::nullopt, std::nullopt);
    if (email.find('@') == std::string::npos) {
        setFailure(std::string(invalidEmailMessage), SignInFailure::invalidGrant);
        co_return;
    }
    // Only the length counts, in characters as the user typed them.
    if (platform::text::graphemeCount(password) < 12) {
        setFailure(std::string(weakPasswordMessage), SignInFailure::invalidGrant);
        co_return;
    }
    // An accepted registration signs in at once, with the e-mail as the user name and the usual
    // latency.
    co_await signIn(std::move(email), std::move(password));
}

QCoro::Task<void> SampleAccountService::signInWithGoogle() {
    assertMainThread();
    // This password is not one of the triggers, so the route succeeds once the wait is over.
    co_await signIn(std::string(demoEmail), std::string(googlePassword));
}

bool SampleAccountService::offersGoogle() const {
    assertMainThread();
    return true;
}

// Finishes without suspending; it is a coroutine only to fit the interface.
QCoro::Task<void> SampleAccountService::signOut() {
    assertMainThread();
    setState(AccountState::signedOut());
    clearAccount();
    setFailure(std::nullopt, std::nullopt);
    co_return;
}

QCoro::Task<void> SampleAccountService::setLiveSummaryInterval(std::int64_t seconds) {
    assertMainThread();
    // Out-of-range values are moved to the nearest bound: 60 becomes 300 and 3600 becomes 1200.
    setIfChanged(liveSummaryIntervalSeconds_,
                 std::optional<std::int64_t>(std::clamp<std::int64_t>(seconds, 300, 1200)),
                 [this] { emit changed(Topic::liveSummaryInterval); });
    co_return;
}

}  // namespace OrvoUI::Model
