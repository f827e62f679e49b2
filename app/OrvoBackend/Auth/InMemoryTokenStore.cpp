/*
 * Keeps the token set in memory and counts the saves. Every access to the set or the count holds
 * the one lock; load takes it through tokens().
 */
#include "OrvoBackend/Auth/TokenStore.h"

namespace OrvoBackend::Auth {

InMemoryTokenStore::InMemoryTokenStore(std::optional<TokenSet> initial)
    : tokens_(std::move(initial)) {}

QCoro::Task<std::optional<TokenSet>> InMemoryTokenStore::load() {
    co_return tokens();
}

QCoro::Task<void> InMemoryTokenStore::save(TokenSet tokens) {
    std::lock_guard guard(lock_);
    tokens_ = std::move(tokens);
    ++saves_;
    co_return;
}

QCoro::Task<void> InMemoryTokenStore::clear() {
    std::lock_guard guard(lock_);
    tokens_.reset();
    co_return;
}

std::optional<TokenSet> InMemoryTokenStore::tokens() const {
    std::lock_guard guard(lock_);
    return tokens_;
}

// Counts calls to save only; clear leaves the number as it was.
int InMemoryTokenStore::saveCount() const {
    std::lock_guard guard(lock_);
    return saves_;
}

}  // namespace OrvoBackend::Auth
