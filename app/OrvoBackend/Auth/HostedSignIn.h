#pragma once
// Hosted sign-in in the user's browser: a loopback listener on 127.0.0.1
// receives the provider's redirect (RFC 8252), the system browser shows the
// provider's pages, and the code is exchanged with PKCE.

#include "OrvoBackend/Auth/AuthManager.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoBackend::Auth {

// Shows a URL to the user; false when it could not be shown.
class BrowserOpener {
  public:
    virtual ~BrowserOpener() = default;
    virtual bool open(const std::string& url) = 0;
};

// The desktop's browser through xdg-open, started without a shell and
// detached so that a browser that stays open holds nothing of ours.
class SystemBrowserOpener final : public BrowserOpener {
  public:
    bool open(const std::string& url) override;
};

struct HostedSignInOptions {
    // 0 takes a free port; providers that match redirect ports exactly need a
    // fixed one.
    std::uint16_t port = 0;
    // Executor seconds after which an unanswered attempt ends as cancelled.
    double timeout = 300;
};

// One attempt: listener, authorize URL, browser, callback, exchange. Fails
// with AuthError: `cancelled` when the browser could not be shown, no
// callback with the attempt's state came in time (others are ignored) or
// `cancel` fired while it waited (the user gave up, as if they had closed
// the page; the listener closes its port), `tokenEndpoint("redirect_port_in_use", 0)` when the
// fixed port is another program's, `tokenEndpoint("invalid_configuration", 0)` without a hosted
// login or a port to listen on, and the exchange's errors.
QCoro::Task<std::optional<UserIdentity>> signInInBrowser(
    OrvoRuntime::MainExecutor& executor, std::shared_ptr<AuthManager> manager, std::string provider,
    BrowserOpener& opener, HostedSignInOptions options = {}, std::stop_token cancel = {});

}  // namespace OrvoBackend::Auth
