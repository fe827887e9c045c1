/*
 * Replaces, reads and removes secrets by passing each call on to the given SecretItems and keeping
 * nothing itself. Only a failed addition in save() reaches the caller as an exception, and load()
 * turns an unreadable secret into none.
 */
#include "ZorvKitCloud/ZorvKeychainStore.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

namespace zorv {

ZorvKeychainError::ZorvKeychainError(int status, std::string reason)
    : status_(status), reason_(std::move(reason)),
      description_(zorvText("The secret could not be saved in the keychain (status " + std::to_string(status) + ").",
                            "Gizli bilgi anahtar zincirine kaydedilemedi (durum " + std::to_string(status) + ").")) {}

void ZorvKeychainStore::save(std::string_view secret, std::string_view service, std::string_view account,
                             platform::SecretItems& items) {
    (void)items.remove(service, account);
    // The old item is already gone here, so when this addition fails the caller still holds the
    // only copy of the secret this call knows of.
    auto status = items.add(service, account, secret);
    if (!status.succeeded()) {
        throw ZorvKeychainError(status.code, status.description);
    }
}

std::optional<std::string> ZorvKeychainStore::load(std::string_view service, std::string_view account,
                                                   platform::SecretItems& items) {
    auto secret = items.find(service, account);
    // Repairing valid UTF-8 changes nothing, so any difference means the stored bytes are not
    // text.
    if (!secret || text::repairUtf8(*secret) != *secret) {
        return std::nullopt;
    }
    return secret;
}

void ZorvKeychainStore::deleteItem(std::string_view service, std::string_view account, platform::SecretItems& items) {
    (void)items.remove(service, account);
}

} // namespace zorv
