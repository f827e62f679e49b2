#include "Secrets/SecretService.h"

#include "Secrets/SecretLibrary.h"

#include <memory>

namespace platform::secrets {

namespace {

using Kind = SecretsError::Kind;

// Opened by the first keyring call (SecretLibrary.h).
const SecretLibrary& libsecret() {
    return secretLibrary();
}

// Items are told apart by these two attributes only, so a schema name of
// another program cannot hide or shadow them.
const SecretSchema& schema() {
    static const SecretSchema value = {
        "orvoapp.GenericPassword",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return value;
}

struct ObjectUnref {
    void operator()(gpointer object) const { libsecret().g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, ObjectUnref>;

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using OwnedError = std::unique_ptr<GError, ErrorFree>;

bool isBusUnreachable(const GError* error) {
    if (error->domain == libsecret().g_io_error_quark())
        return true;  // no bus address, or no socket
    if (error->domain != libsecret().g_dbus_error_quark()) return false;
    switch (error->code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_TIMED_OUT:
            return true;
        default:
            return false;
    }
}

// The message names what failed and how; it carries no secret (libsecret's
// texts name objects and D-Bus errors only).
[[noreturn]] void fail(const char* what, GError* raw) {
    OwnedError error(raw);
    const std::string detail = error ? error->message : "no detail";
    Kind kind = Kind::other;
    if (error) {
        if (error->domain == libsecret().secret_error_get_quark() &&
            error->code == SECRET_ERROR_IS_LOCKED) {
            kind = Kind::locked;
        } else if (g_error_matches(error.get(), libsecret().g_io_error_quark(),
                                   G_IO_ERROR_CANCELLED)) {
            // A dismissed unlock prompt ends the call as cancelled.
            kind = Kind::locked;
        } else if (isBusUnreachable(error.get())) {
            kind = Kind::unavailable;
        }
    }
    throw SecretsError(kind, std::string("keyring: ") + what + ": " + detail);
}

Owned<SecretService> openService() {
    GError* error = nullptr;
    // A service of our own rather than libsecret's shared one, so the
    // connection goes away with it.
    SecretService* service =
        libsecret().secret_service_open_sync(libsecret().secret_service_get_type(), nullptr,
                                             SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service) {
        OwnedError owned(error);
        throw SecretsError(Kind::unavailable, std::string("keyring: no Secret Service: ") +
                                                  (owned ? owned->message : "no detail"));
    }
    return Owned<SecretService>(service);
}

std::unique_ptr<GHashTable, HashTableUnref> attributes(const ItemName& item) {
    return std::unique_ptr<GHashTable, HashTableUnref>(libsecret().secret_attributes_build(
        &schema(), "service", item.service.c_str(), "account", item.account.c_str(), nullptr));
}

// The default keyring, unlocked through its prompt when it is locked. A
// locked keyring hides its items from a search, so no operation may pass it
// by as if the item were absent. None when there is no default keyring.
Owned<SecretCollection> unlockedDefaultCollection(SecretService* service) {
    GError* error = nullptr;
    SecretCollection* found = libsecret().secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    if (error) fail("default keyring", error);
    Owned<SecretCollection> collection(found);
    if (!collection || !libsecret().secret_collection_get_locked(collection.get()))
        return collection;
    GList* objects = g_list_append(nullptr, collection.get());
    GList* unlocked = nullptr;
    libsecret().secret_service_unlock_sync(service, objects, nullptr, &unlocked, &error);
    g_list_free(objects);
    g_list_free_full(unlocked, libsecret().g_object_unref);
    if (error) fail("unlock", error);
    if (libsecret().secret_collection_get_locked(collection.get())) {
        throw SecretsError(Kind::locked, "keyring: the default keyring stays locked");
    }
    return collection;
}

}  // namespace

SecretsError::SecretsError(Kind kind, const std::string& message) : Error(message), kind_(kind) {}

std::optional<std::string> lookUp(const ItemName& item) {
    auto service = openService();
    unlockedDefaultCollection(service.get());
    auto query = attributes(item);
    GError* error = nullptr;
    GList* items = libsecret().secret_service_search_sync(
        service.get(), &schema(), query.get(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
        &error);
    // Items hold the service and its connection: all are dropped before
    // returning.
    std::unique_ptr<GList, void (*)(GList*)> owned(
        items, [](GList* list) { g_list_free_full(list, libsecret().g_object_unref); });
    if (error) fail("look-up", error);
    if (!items) return std::nullopt;
    auto* first = static_cast<SecretItem*>(items->data);
    if (libsecret().secret_item_get_locked(first)) {
        throw SecretsError(Kind::locked, "keyring: the item stays locked");
    }
    SecretValue* value = libsecret().secret_item_get_secret(first);
    if (!value) fail("look-up", nullptr);
    gsize length = 0;
    const gchar* bytes = libsecret().secret_value_get(value, &length);
    std::string secret(bytes, length);
    libsecret().secret_value_unref(value);
    return secret;
}

void store(const ItemName& item, const std::string& label, std::string_view secret) {
    auto service = openService();
    if (!unlockedDefaultCollection(service.get())) {
        // Making a first keyring needs a prompt for its password.
        throw SecretsError(Kind::locked, "keyring: there is no default keyring");
    }
    auto query = attributes(item);
    SecretValue* value = libsecret().secret_value_new(
        secret.data(), static_cast<gssize>(secret.size()), "application/octet-stream");
    GError* error = nullptr;
    const gboolean stored = libsecret().secret_service_store_sync(
        service.get(), &schema(), query.get(), SECRET_COLLECTION_DEFAULT, label.c_str(), value,
        nullptr, &error);
    libsecret().secret_value_unref(value);
    if (!stored) fail("store", error);
}

void clear(const ItemName& item) {
    auto service = openService();
    unlockedDefaultCollection(service.get());
    auto query = attributes(item);
    GError* error = nullptr;
    // False without an error means there was nothing to remove.
    libsecret().secret_service_clear_sync(service.get(), &schema(), query.get(), nullptr, &error);
    if (error) fail("clear", error);
}

}  // namespace platform::secrets
