#pragma once
// A token provider whose tokens and failures the test decides: the current
// token, the token a renewal gives, and an AuthError for either call. It
// records every token it was told had been rejected.

#include "OrvoBackend/Auth/AccessTokenProvider.h"
#include "OrvoBackend/Auth/AuthError.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace OrvoBackend::Testing {

class ScriptedTokenProvider final : public Auth::AccessTokenProvider {
  public:
    explicit ScriptedTokenProvider(std::string current = "token-1",
                                   std::string renewed = "token-2");

    QCoro::Task<std::string> accessToken() override;
    // Gives the renewed token, which becomes the current one.
    QCoro::Task<std::string> accessTokenAfterRejection(std::string rejected) override;

    void failAccessToken(std::optional<Auth::AuthError> failure);
    void failRenewal(std::optional<Auth::AuthError> failure);

    std::size_t accessTokenCalls() const;
    std::vector<std::string> rejectedTokens() const;

  private:
    mutable std::mutex mutex_;
    std::string current_;
    std::string renewed_;
    std::optional<Auth::AuthError> accessFailure_;
    std::optional<Auth::AuthError> renewalFailure_;
    std::size_t accessCalls_ = 0;
    std::vector<std::string> rejected_;
};

}  // namespace OrvoBackend::Testing
