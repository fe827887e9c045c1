/*
 * Keeps secrets in the desktop's Secret Service through libsecret, one item for a pair of service
 * and account. Adding, finding and removing build the same attribute table from that pair and pass
 * it with the same schema, so what one call stores the others can match. The calls are synchronous
 * and block until the service answers.
 */
#include "ZorvPlatform/SecretItems.hpp"

#include <libsecret/secret.h>
#include <memory>

namespace zorv::platform {

namespace {

// Items are generic passwords told apart by their service and account attributes.
const SecretSchema* schema() {
    // With no schema flags, libsecret matches on the schema name as well as the attributes, so
    // changing the name or an attribute key would leave items already stored out of reach. The
    // entry with a null name ends the attribute list.
    static const SecretSchema itemSchema = {"com.vantorel.ZorvKit.GenericPassword",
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
                                            nullptr};
    return &itemSchema;
}

struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
struct TableDeleter {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, TableDeleter>;

// A failure always has a code other than 0 (a GLib error code may itself be 0).
SecretItemStatus failure(GError* raw) {
    // Takes ownership of the error, which is freed on return; callers must not use it afterwards.
    // A null error still gives a failure, with code -1.
    std::unique_ptr<GError, ErrorDeleter> error(raw);
    if (!error) {
        return {-1, "The keychain refused the change"};
    }
    return {error->code != 0 ? error->code : -1, error->message != nullptr ? error->message : ""};
}

class SecretServiceItems final : public SecretItems {
public:
    SecretItemStatus add(std::string_view service, std::string_view account, std::string_view secret) override {
        // The views need not end in a zero byte, but the C calls expect texts that do. These
        // copies also back the attribute table, so they must live until the call returns.
        const std::string serviceText(service), accountText(account), secretText(secret);
        const std::string label = serviceText + " (" + accountText + ")";
        GError* error = nullptr;
        // The secret's bytes go as they are, with their length, so nothing is cut at a zero byte.
        SecretValue* value = secret_value_new(secretText.data(), static_cast<gssize>(secretText.size()), "text/plain");
        // Storing under attributes that already exist in the collection replaces that item's
        // secret, so adding twice leaves one item. The temporary table lives until the end of this
        // statement, which covers the whole call.
        gboolean stored =
            secret_password_storev_binary_sync(schema(), attributes(serviceText, accountText).get(),
                                               SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &error);
        secret_value_unref(value);
        if (stored) {
            return {};
        }
        return failure(error);
    }

    // Gives nullopt both when nothing matches and when the lookup fails; the error is freed and
    // not reported.
    std::optional<std::string> find(std::string_view service, std::string_view account) override {
        const std::string serviceText(service), accountText(account);
        GError* error = nullptr;
        SecretValue* value =
            secret_password_lookupv_binary_sync(schema(), attributes(serviceText, accountText).get(), nullptr, &error);
        if (error != nullptr) {
            g_error_free(error);
        }
        if (value == nullptr) {
            return std::nullopt;
        }
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        // The bytes belong to the value, so they are copied before it is released. Using the
        // length keeps zero bytes inside the secret.
        std::string secret(bytes, length);
        secret_value_unref(value);
        return secret;
    }

    SecretItemStatus remove(std::string_view service, std::string_view account) override {
        const std::string serviceText(service), accountText(account);
        GError* error = nullptr;
        // The result is not looked at: it is also false when nothing matched. Only an error counts
        // as failure, so removing an absent item succeeds.
        secret_password_clearv_sync(schema(), attributes(serviceText, accountText).get(), nullptr, &error);
        if (error != nullptr) {
            return failure(error);
        }
        return {};
    }

private:
    // The table holds the texts without copying them; they outlive the call that takes it.
    static Attributes attributes(const std::string& service, const std::string& account) {
        // Made without destroy functions, so releasing the table leaves the borrowed texts alone.
        Attributes table(g_hash_table_new(g_str_hash, g_str_equal));
        g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(service.c_str()));
        g_hash_table_insert(table.get(), const_cast<char*>("account"), const_cast<char*>(account.c_str()));
        return table;
    }
};

} // namespace

SecretItems& SecretItems::standard() {
    static SecretServiceItems items;
    return items;
}

} // namespace zorv::platform
