/*
 * Loads libsecret at run time and fills a table of function pointers that the keyring code calls
 * through. openSecret opens the library and looks up every function by name, and secretLibrary
 * hands out the one table that openedOnce keeps. A failure to open or to find a function leaves
 * here as a SecretsError, so callers have no loader errors to handle.
 */
#include "Secrets/SecretLibrary.h"

#include "Modules/Modules.h"
#include "Secrets/SecretService.h"

#include <string>

namespace platform::secrets {

namespace {

// The library the headers describe (libsecret's ABI 0).
constexpr const char* fileName = "libsecret-1.so.0";

SecretLibrary openSecret() {
    SecretLibrary library;
    try {
        // Kept open: GObject types registered through it live until the
        // process ends. Its own GObject and GIO are found through it.
        const modules::SystemLibrary opened(fileName);
        // The string decides which function is looked up and the member how it is called, so the
        // two must name the same function. A new member of SecretLibrary needs a line here, or it
        // stays null.
        opened.resolve("secret_attributes_build", library.secret_attributes_build);
        opened.resolve("secret_collection_for_alias_sync",
                       library.secret_collection_for_alias_sync);
        opened.resolve("secret_collection_get_locked", library.secret_collection_get_locked);
        opened.resolve("secret_error_get_quark", library.secret_error_get_quark);
        opened.resolve("secret_item_get_locked", library.secret_item_get_locked);
        opened.resolve("secret_item_get_secret", library.secret_item_get_secret);
        opened.resolve("secret_service_clear_sync", library.secret_service_clear_sync);
        opened.resolve("secret_service_get_type", library.secret_service_get_type);
        opened.resolve("secret_service_open_sync", library.secret_service_open_sync);
        opened.resolve("secret_service_search_sync", library.secret_service_search_sync);
        opened.resolve("secret_service_store_sync", library.secret_service_store_sync);
        opened.resolve("secret_service_unlock_sync", library.secret_service_unlock_sync);
        opened.resolve("secret_value_get", library.secret_value_get);
        opened.resolve("secret_value_new", library.secret_value_new);
        opened.resolve("secret_value_unref", library.secret_value_unref);
        opened.resolve("g_dbus_error_quark", library.g_dbus_error_quark);
        opened.resolve("g_io_error_quark", library.g_io_error_quark);
        opened.resolve("g_object_unref", library.g_object_unref);
    } catch (const modules::ModuleError& error) {
        // Thrown before the table is returned, so no caller gets one that is only partly filled.
        throw SecretsError(
            SecretsError::Kind::unavailable,
            std::string("keyring: ") + fileName + " could not be used: " + error.reason());
    }
    return library;
}

}  // namespace

const SecretLibrary& secretLibrary() {
    return modules::openedOnce<SecretLibrary, openSecret>();
}

}  // namespace platform::secrets
