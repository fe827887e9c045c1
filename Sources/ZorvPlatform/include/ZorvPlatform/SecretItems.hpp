#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorv::platform {

// The outcome of one change to the user's keychain: code 0 on success, otherwise a code other than
// 0 and the system's reason.
struct SecretItemStatus {
    int code = 0;
    std::string description;

    bool succeeded() const { return code == 0; }
    bool operator==(const SecretItemStatus&) const = default;
};

// The user's keychain of password items, each named by a service and an account. Every call blocks
// until the keychain has answered, so callers run them off the interface thread. There is no fallback:
// without a keychain, adding fails and finding finds nothing; secrets are never kept anywhere else.
class SecretItems {
public:
    virtual ~SecretItems() = default;

    // Adds an item; an item of the same service and account that is still there stays beside it.
    virtual SecretItemStatus add(std::string_view service, std::string_view account, std::string_view secret) = 0;
    // The secret bytes of the item; none when there is none or the keychain cannot be read.
    virtual std::optional<std::string> find(std::string_view service, std::string_view account) = 0;
    // Removes every item of the service and account.
    virtual SecretItemStatus remove(std::string_view service, std::string_view account) = 0;

    // The Secret Service of the session bus (the desktop's keyring), in its default collection.
    static SecretItems& standard();
};

} // namespace zorv::platform
