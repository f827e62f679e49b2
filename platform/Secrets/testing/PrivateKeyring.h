#pragma once
// A private session bus for tests, optionally with a keyring daemon on it,
// so Secret Service code runs against the real protocol without touching the
// user's keyring. The bus has no service folders, so nothing starts on it by
// itself. One bus serves the whole test process (the process's shared
// connection to a bus cannot be moved to another): the first keyring starts
// it and points DBUS_SESSION_BUS_ADDRESS at it, and it ends with the
// process. Each keyring has its own daemon and folders, which the destructor
// ends by pid and removes.

#include "Secrets/SecretService.h"

#include <sys/types.h>
#include <filesystem>
#include <optional>
#include <string>

namespace platform::secrets::testing {

class PrivateKeyring {
  public:
    enum class Mode {
        // A bus on which nothing provides the Secret Service.
        busOnly,
        // A keyring daemon whose login keyring is unlocked.
        unlocked,
        // A keyring daemon whose login keyring exists but was never
        // unlocked in this session (its prompt cannot be shown).
        locked,
    };

    // Why no keyring can be made here (a daemon is not installed), or none
    // when one can. Tests skip with this reason.
    static std::optional<std::string> unavailableReason();

    // Throws platform::Error when a daemon does not come up.
    explicit PrivateKeyring(Mode mode);
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    const std::string& busAddress() const { return address_; }
    // Items of any label under this name in every keyring of the daemon.
    std::size_t itemCount(const ItemName& item) const;
    // The label of the first such item, or none.
    std::optional<std::string> label(const ItemName& item) const;

  private:
    void startKeyring(bool unlock);
    void stopKeyring();

    std::filesystem::path folder_;
    std::string address_;
    pid_t keyring_ = -1;
};

}  // namespace platform::secrets::testing
