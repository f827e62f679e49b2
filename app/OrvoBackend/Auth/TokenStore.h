#pragma once
// Where the token set is kept between runs. Operations are awaited: the
// keyring blocks on D-Bus or an unlock prompt, so it never runs on the main
// thread. Each fails with AuthError (as a rule `keychain(status)`).

#include "OrvoBackend/Auth/TokenSet.h"

#include <qcoro/qcorotask.h>

#include <mutex>
#include <optional>

namespace OrvoBackend::Auth {

class TokenStore {
  public:
    virtual ~TokenStore() = default;

    virtual QCoro::Task<std::optional<TokenSet>> load() = 0;
    virtual QCoro::Task<void> save(TokenSet tokens) = 0;
    virtual QCoro::Task<void> clear() = 0;
};

// Keeps the token set in memory only: end-to-end runs against the real
// service use it so they never touch the user's keyring. Never fails; safe
// from any thread.
class InMemoryTokenStore final : public TokenStore {
  public:
    explicit InMemoryTokenStore(std::optional<TokenSet> initial = std::nullopt);

    QCoro::Task<std::optional<TokenSet>> load() override;
    QCoro::Task<void> save(TokenSet tokens) override;
    QCoro::Task<void> clear() override;

    std::optional<TokenSet> tokens() const;
    // How many saves ran; clears do not count.
    int saveCount() const;

  private:
    mutable std::mutex lock_;
    std::optional<TokenSet> tokens_;
    int saves_ = 0;
};

}  // namespace OrvoBackend::Auth
