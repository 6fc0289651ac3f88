#include "platform/linux/secret_service_store.hpp"

#include "platform/linux/glib_ptr.hpp"

#include <libsecret/secret.h>

#include <memory>

namespace tarvello::platform {

namespace {

struct ItemListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using ItemList = std::unique_ptr<GList, ItemListFree>;

constexpr std::string_view kWriteRefused = "write_refused";
constexpr const char* kItemLabel = "Tarvello session";

// Items are matched by their attributes alone, so the entry is found whatever schema name a
// tool like secret-tool stored or looks it up with.
const SecretSchema* credential_schema()
{
    static const SecretSchema schema = {
        "example.tarvello.desktop.Credential",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

GHashTable* attributes_for(const std::string& service, const std::string& account)
{
    return secret_attributes_build(credential_schema(), "service", service.c_str(), "account", account.c_str(), nullptr);
}

// Sorts libsecret's and GDBus's failures into the store's three kinds; the message is GLib's
// own description, which never holds the secret.
Error to_store_error(const GError* error)
{
    std::string message = error && error->message ? error->message : "unknown failure";
    if (error && (error->domain == G_IO_ERROR || error->domain == G_DBUS_ERROR)) {
        bool unreachable = error->domain == G_IO_ERROR
            || error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER
            || error->code == G_DBUS_ERROR_NO_SERVER || error->code == G_DBUS_ERROR_DISCONNECTED
            || error->code == G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND || error->code == G_DBUS_ERROR_SPAWN_EXEC_FAILED
            || error->code == G_DBUS_ERROR_SPAWN_CHILD_EXITED || error->code == G_DBUS_ERROR_SPAWN_FAILED;
        if (unreachable)
            return make_error(std::string(kNoSecretService), std::move(message));
    }
    if (error && error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
        return make_error(std::string(kCredentialStoreLocked), std::move(message));
    return make_error(std::string(kWriteRefused), std::move(message));
}

Result<GObjectPtr<SecretService>> connect()
{
    g_autoptr(GError) error = nullptr;
    GObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error));
    if (!service)
        return to_store_error(error);
    return service;
}

}

Result<std::optional<std::string>> SecretServiceStore::read(const std::string& service_name, const std::string& account)
{
    auto service = connect();
    if (!service)
        return service.error();
    g_autoptr(GHashTable) attributes = attributes_for(service_name, account);
    g_autoptr(GError) error = nullptr;
    // Without SECRET_SEARCH_UNLOCK a locked item comes back without its secret instead of
    // raising an unlock prompt.
    ItemList items(secret_service_search_sync(service->get(), credential_schema(), attributes, SECRET_SEARCH_LOAD_SECRETS, nullptr, &error));
    if (error)
        return to_store_error(error);
    for (GList* entry = items.get(); entry; entry = entry->next) {
        g_autoptr(SecretValue) value = secret_item_get_secret(SECRET_ITEM(entry->data));
        const gchar* text = value ? secret_value_get_text(value) : nullptr;
        if (text)
            return std::optional<std::string>(text);
    }
    return std::optional<std::string>();
}

Result<void> SecretServiceStore::write(const std::string& service_name, const std::string& account, const std::string& secret)
{
    auto service = connect();
    if (!service)
        return service.error();
    g_autoptr(GError) error = nullptr;
    // Storing into a missing or locked collection would raise a prompt; look first.
    GObjectPtr<SecretCollection> collection(
        secret_collection_for_alias_sync(service->get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
    if (error)
        return to_store_error(error);
    // A Secret Service that was only started on demand, with no keyring set up, can keep
    // nothing: the same as having none, so the session lives in memory for the run.
    if (!collection)
        return make_error(std::string(kNoSecretService), "the Secret Service has no default keyring");
    if (secret_collection_get_locked(collection.get()))
        return make_error(std::string(kCredentialStoreLocked), "the default keyring is locked");
    g_autoptr(GHashTable) attributes = attributes_for(service_name, account);
    g_autoptr(SecretValue) value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
    const gchar* path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(collection.get()));
    if (!secret_service_store_sync(service->get(), credential_schema(), attributes, path, kItemLabel, value, nullptr, &error))
        return to_store_error(error);
    return {};
}

Result<void> SecretServiceStore::erase(const std::string& service_name, const std::string& account)
{
    auto service = connect();
    if (!service)
        return service.error();
    g_autoptr(GHashTable) attributes = attributes_for(service_name, account);
    g_autoptr(GError) error = nullptr;
    // FALSE without an error means there was nothing to delete.
    if (!secret_service_clear_sync(service->get(), credential_schema(), attributes, nullptr, &error) && error)
        return to_store_error(error);
    return {};
}

}
