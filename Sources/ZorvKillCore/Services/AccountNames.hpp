#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace zorv {

// The account names shown beside processes, by user id. Looking one up reads the account database
// (/etc/passwd, or what the system's name service asks), so a name is kept from pass to pass and
// looked up again once it is older than `lifetime`: a renamed or new account shows within that time.
// The names are only shown and searched; no act goes by them.
class AccountNames {
public:
    using Lookup = std::function<std::optional<std::string>(std::uint32_t)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds defaultLifetime{60};

    // The system's account database and the steady clock.
    AccountNames();
    AccountNames(Lookup lookup, Clock now, std::chrono::steady_clock::duration lifetime = defaultLifetime);

    // The account's name, repaired to UTF-8; "root" for id 0 and "uid:N" for others when the database
    // has no name for the id.
    std::string nameOf(std::uint32_t uid);

private:
    struct Known {
        std::string name;
        std::chrono::steady_clock::time_point lookedUpAt;
    };

    const Lookup lookup_;
    const Clock now_;
    const std::chrono::steady_clock::duration lifetime_;
    std::mutex lock_; // guards known_
    std::unordered_map<std::uint32_t, Known> known_;
};

} // namespace zorv
