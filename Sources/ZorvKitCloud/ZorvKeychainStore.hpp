#pragma once

#include "ZorvPlatform/SecretItems.hpp"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// A secret could not be added to the keychain. `status()` is the keychain's own code (never 0);
// `what()` is the English/Turkish text in the language in force when it was made.
class ZorvKeychainError : public std::exception {
public:
    ZorvKeychainError(int status, std::string reason);

    int status() const { return status_; }
    const std::string& reason() const { return reason_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    int status_;
    std::string reason_;
    std::string description_;
};

// One secret text per service and account in the user's keychain (the desktop's Secret Service), for
// secrets such as a provider's API key. Every call blocks until the keychain has answered, so callers
// run them off the interface thread. Without a keychain saving fails with its error: a secret is never
// written anywhere else. No lock is taken; callers that save one pair from several threads serialise
// those saves themselves.
class ZorvKeychainStore {
public:
    // Replaces the pair's item: removes any old one (whatever comes of that), then adds the new one.
    // Throws ZorvKeychainError when the addition fails, which leaves the pair without an item.
    static void save(std::string_view secret, std::string_view service, std::string_view account,
                     platform::SecretItems& items = platform::SecretItems::standard());
    // The pair's secret; none when there is no item, the keychain cannot be read, or the bytes are not
    // UTF-8. Never throws.
    static std::optional<std::string> load(std::string_view service, std::string_view account,
                                           platform::SecretItems& items = platform::SecretItems::standard());
    // Removes the pair's items; a missing item or a failure is not reported.
    static void deleteItem(std::string_view service, std::string_view account,
                           platform::SecretItems& items = platform::SecretItems::standard());
};

} // namespace zorv
