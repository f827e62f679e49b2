#pragma once
// The token set of one client id and region as one item of the desktop's
// keyring (Secret Service). Calls run on one serial worker in the order they
// were made, so a save queued before a clear is cleared after it; callers
// await them on the main executor. Nothing is ever written anywhere else:
// without a keyring, loading fails and sign-in fails at its save.

#include "OrvoBackend/Auth/TokenStore.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OrvoRuntime {
class MainExecutor;
}
namespace OrvoBackend::Configuration {
struct BackendConfiguration;
}

namespace OrvoBackend::Auth {

// Statuses of `AuthError::keychain`.
namespace KeychainStatus {
inline constexpr std::int32_t unavailable = -25291;  // no session bus, or no Secret Service
inline constexpr std::int32_t locked = -25293;       // locked, or its prompt refused
inline constexpr std::int32_t failed = -26276;       // anything else
inline constexpr std::int32_t unencodable = -50;     // the token set cannot be written
}  // namespace KeychainStatus

class KeychainTokenStore final : public TokenStore {
  public:
    // The service name the app's items are kept under. It keeps the macOS
    // name although the log subsystem is "orvoapp.linux": tokens already
    // stored are found by it (scripts/app-log-subsystem exempts it).
    static constexpr const char* appService = "orvoapp.macos.oidc";
    static constexpr const char* itemLabel = "Orvo sign-in";

    KeychainTokenStore(OrvoRuntime::MainExecutor& executor, std::string service,
                       std::string account);
    // The account is the configuration's session key.
    KeychainTokenStore(OrvoRuntime::MainExecutor& executor, std::string service,
                       const Configuration::BackendConfiguration& configuration);
    ~KeychainTokenStore() override;

    const std::string& service() const { return service_; }
    const std::string& account() const { return account_; }

    // A stored item that does not read as a token set loads as none and is
    // left as it is; the next sign-in overwrites it.
    QCoro::Task<std::optional<TokenSet>> load() override;
    QCoro::Task<void> save(TokenSet tokens) override;
    QCoro::Task<void> clear() override;

  private:
    class Worker;

    OrvoRuntime::MainExecutor& executor_;
    std::string service_;
    std::string account_;
    std::shared_ptr<Worker> worker_;
};

}  // namespace OrvoBackend::Auth
