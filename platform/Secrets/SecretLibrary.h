#pragma once
// libsecret, opened the first time the keyring is used rather than linked:
// with GIO and the libraries GIO brings (mount tables, SELinux, FFI) it
// would add eight libraries to every start of the program, which reads no
// secret before the window is up. The members keep the libraries' names;
// GLib itself stays linked, as Qt links it anyway.

#include <libsecret/secret.h>

namespace platform::secrets {

struct SecretLibrary {
    decltype(&::secret_attributes_build) secret_attributes_build = nullptr;
    decltype(&::secret_collection_for_alias_sync) secret_collection_for_alias_sync = nullptr;
    decltype(&::secret_collection_get_locked) secret_collection_get_locked = nullptr;
    decltype(&::secret_error_get_quark) secret_error_get_quark = nullptr;
    decltype(&::secret_item_get_locked) secret_item_get_locked = nullptr;
    decltype(&::secret_item_get_secret) secret_item_get_secret = nullptr;
    decltype(&::secret_service_clear_sync) secret_service_clear_sync = nullptr;
    decltype(&::secret_service_get_type) secret_service_get_type = nullptr;
    decltype(&::secret_service_open_sync) secret_service_open_sync = nullptr;
    decltype(&::secret_service_search_sync) secret_service_search_sync = nullptr;
    decltype(&::secret_service_store_sync) secret_service_store_sync = nullptr;
    decltype(&::secret_service_unlock_sync) secret_service_unlock_sync = nullptr;
    decltype(&::secret_value_get) secret_value_get = nullptr;
    decltype(&::secret_value_new) secret_value_new = nullptr;
    decltype(&::secret_value_unref) secret_value_unref = nullptr;
    decltype(&::g_dbus_error_quark) g_dbus_error_quark = nullptr;
    decltype(&::g_io_error_quark) g_io_error_quark = nullptr;
    decltype(&::g_object_unref) g_object_unref = nullptr;
};

// The process's libsecret (with the GObject and GIO functions the keyring
// code calls, found through it), opened on the first call and kept open.
// Throws SecretsError (unavailable) naming the library and why when it
// cannot be opened or lacks a function; a later call tries again.
const SecretLibrary& secretLibrary();

}  // namespace platform::secrets
