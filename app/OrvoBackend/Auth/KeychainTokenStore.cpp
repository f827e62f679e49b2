/*
 * Stores the token set in the keyring without blocking the caller. Each public call builds a
 * closure and queues it on the worker thread at once, then returns a task that waits for the
 * shared future in the background. Keyring failures become AuthError on the worker, travel through
 * the future and are thrown again where the task is awaited.
 */
#include "OrvoBackend/Auth/KeychainTokenStore.h"

#include "OrvoBackend/API/HTTP.h"
#include "OrvoBackend/Auth/AuthError.h"
#include "OrvoBackend/Configuration/BackendConfiguration.h"

#include "Log/Log.h"
#include "OrvoRuntime/MainExecutor.h"
#include "Secrets/SecretService.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <thread>

namespace OrvoBackend::Auth {

namespace {

namespace secrets = platform::secrets;

const platform::Logger& logger() {
    return API::Log::auth();
}

// The switch names each kind without a default; the return after it covers a value outside them.
std::int32_t statusOf(const secrets::SecretsError& error) {
    switch (error.kind()) {
        case secrets::SecretsError::Kind::unavailable:
            return KeychainStatus::unavailable;
        case secrets::SecretsError::Kind::locked:
            return KeychainStatus::locked;
        case secrets::SecretsError::Kind::other:
            return KeychainStatus::failed;
    }
    return KeychainStatus::failed;
}

// Runs a keyring call, turning its failure into the typed status.
template <class F>
auto keyring(const char* operation, F&& call) {
    // Only SecretsError is translated; any other exception passes through unchanged. The log line
    // carries the operation and the status, no token text.
    try {
        return call();
    } catch (const secrets::SecretsError& error) {
        const std::int32_t status = statusOf(error);
        logger().error("keyring {} failed: status {}", platform::pub(operation),
                       platform::pub(status));
        throw AuthError::keychain(status);
    }
}

}  // namespace

// One thread that runs the store's calls in the order they were queued.
class KeychainTokenStore::Worker {
  public:
    Worker() : thread_([this] { run(); }) {}
    ~Worker() {
        {
            std::lock_guard guard(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        // Joining blocks the destroying thread until the queue is empty.
        thread_.join();  // queued calls still run, so no waiter is left hanging
    }

    template <class R>
    std::shared_future<R> submit(std::function<R()> call) {
        // A packaged_task can only be moved, but std::function needs a copyable target, so the job
        // holds it by shared pointer. The task also catches what the call throws and hands it to
        // the future, which keeps exceptions from ending the worker thread.
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(call));
        std::shared_future<R> result = task->get_future().share();
        {
            std::lock_guard guard(mutex_);
            jobs_.push_back([task] { (*task)(); });
        }
        wake_.notify_one();
        return result;
    }

  private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                // Reached with no jobs only when stopping, so a stop request takes effect after
                // everything queued has run.
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Runs with the mutex released, so submit need not wait for a slow keyring call.
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    // Declared last on purpose: members are initialised in this order, and the thread starts using
    // the mutex, queue and flag as soon as it exists.
    std::thread thread_;
};

KeychainTokenStore::KeychainTokenStore(OrvoRuntime::MainExecutor& executor, std::string service,
                                       std::string account)
    : executor_(executor),
      service_(std::move(service)),
      account_(std::move(account)),
      worker_(std::make_shared<Worker>()) {}

KeychainTokenStore::KeychainTokenStore(OrvoRuntime::MainExecutor& executor, std::string service,
                                       const Configuration::BackendConfiguration& configuration)
    : KeychainTokenStore(executor, std::move(service), configuration.sessionKey()) {}

// Releases the worker; when its last owner lets go, pending keyring calls finish before
// destruction does.
KeychainTokenStore::~KeychainTokenStore() = default;

namespace {

// Only the wait is a coroutine: the calls are built and queued by plain
// functions, in the order they are made.
// GCC 12 destroys a lambda temporary with captures twice when it stands in
// a co_await expression, so the wait is a named variable.
template <class R>
QCoro::Task<R> awaitResult(OrvoRuntime::MainExecutor& executor, std::shared_future<R> result) {
    // get() blocks, so it runs in the background and not on the main executor; it also rethrows
    // the failure of the call.
    std::function<R()> wait = [result] { return result.get(); };
    if constexpr (std::is_void_v<R>) {
        co_await executor.runInBackground(std::move(wait));
    } else {
        co_return co_await executor.runInBackground(std::move(wait));
    }
}

// The co_return after the throw makes this a coroutine, so the error is delivered when the task is
// awaited and not thrown out of save itself.
QCoro::Task<void> failWith(AuthError error) {
    throw error;
    co_return;
}

}  // namespace

QCoro::Task<std::optional<TokenSet>> KeychainTokenStore::load() {
    const secrets::ItemName item{service_, account_};
    // The item is captured by value, so the queued call reads nothing from the store object.
    std::function<std::optional<TokenSet>()> call = [item]() -> std::optional<TokenSet> {
        const auto data = keyring("load", [&] { return secrets::lookUp(item); });
        if (!data) return std::nullopt;
        auto tokens = decodeStoredTokens(*data);
        if (!tokens) logger().notice("stored tokens do not read; signed out");
        return tokens;
    };
    return awaitResult(executor_, worker_->submit(std::move(call)));
}

QCoro::Task<void> KeychainTokenStore::save(TokenSet tokens) {
    // Encoding happens before queueing: a set that cannot be written never reaches the worker, and
    // the item already stored stays untouched.
    const auto data = encodeStoredTokens(tokens);
    if (!data) return failWith(AuthError::keychain(KeychainStatus::unencodable));
    const secrets::ItemName item{service_, account_};
    std::function<void()> call = [item, secret = *data] {
        keyring("save", [&] { secrets::store(item, itemLabel, secret); });
    };
    return awaitResult(executor_, worker_->submit(std::move(call)));
}

QCoro::Task<void> KeychainTokenStore::clear() {
    const secrets::ItemName item{service_, account_};
    std::function<void()> call = [item] { keyring("clear", [&] { secrets::clear(item); }); };
    return awaitResult(executor_, worker_->submit(std::move(call)));
}

}  // namespace OrvoBackend::Auth
