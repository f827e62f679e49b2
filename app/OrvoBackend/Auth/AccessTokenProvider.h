#pragma once
// Where the service client gets its bearer tokens: the current one, and one
// to repeat a request with after the service rejected a token. Both fail
// with AuthError. Implementations share one refresh among callers.

#include <qcoro/qcorotask.h>

#include <string>

namespace OrvoBackend::Auth {

class AccessTokenProvider {
  public:
    virtual ~AccessTokenProvider() = default;

    virtual QCoro::Task<std::string> accessToken() = 0;
    // A stored token other than the rejected one that is still fresh comes
    // back without a refresh; otherwise the tokens are refreshed.
    virtual QCoro::Task<std::string> accessTokenAfterRejection(std::string rejected) = 0;
};

}  // namespace OrvoBackend::Auth
