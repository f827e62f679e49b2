#pragma once
// One secret per {service, account} in the desktop's Secret Service (the
// keyring), reached on the session bus through libsecret. Every call blocks
// on D-Bus, and on an unlock prompt when the keyring is locked, so callers
// run them on a worker. Each call opens its own connection and drops it, so a
// keyring that starts after the app is found and none is held open. Nothing
// is ever written anywhere else.

#include "Error/Error.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::secrets {

class SecretsError : public Error {
  public:
    enum class Kind {
        // No session bus, or nothing on it provides the Secret Service.
        unavailable,
        // The keyring is locked, or its unlock prompt was refused or could
        // not be shown.
        locked,
        // Anything else the service or the bus reported.
        other,
    };

    SecretsError(Kind kind, const std::string& message);
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

struct ItemName {
    std::string service;
    std::string account;
};

// The item's secret, or none when there is no such item.
std::optional<std::string> lookUp(const ItemName& item);
// Creates the item in the default keyring with this label, or replaces the
// secret and label of the one that exists; never a second item.
void store(const ItemName& item, const std::string& label, std::string_view secret);
// Removes the item; no item is not an error.
void clear(const ItemName& item);

}  // namespace platform::secrets
